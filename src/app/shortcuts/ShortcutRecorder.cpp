#include "shortcuts/ShortcutRecorder.h"

#include "settings/KeyCodeMap.h"
#include "settings/Localization.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>

namespace {
// The characters AppKit reports for keys without a printable one.
QChar appKitCharacter(int qtKey)
{
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F20)
        return QChar(0xf704 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
    case Qt::Key_Up: return QChar(0xf700);
    case Qt::Key_Down: return QChar(0xf701);
    case Qt::Key_Left: return QChar(0xf702);
    case Qt::Key_Right: return QChar(0xf703);
    case Qt::Key_Delete: return QChar(0xf728);
    case Qt::Key_Home: return QChar(0xf729);
    case Qt::Key_End: return QChar(0xf72b);
    case Qt::Key_PageUp: return QChar(0xf72c);
    case Qt::Key_PageDown: return QChar(0xf72d);
    case Qt::Key_Clear: return QChar(0xf739);
    case Qt::Key_Help: return QChar(0xf746);
    case Qt::Key_Return: return QChar(0x0d);
    case Qt::Key_Enter: return QChar(0x03);
    case Qt::Key_Tab: return QChar(0x09);
    case Qt::Key_Backspace: return QChar(0x7f);
    case Qt::Key_Escape: return QChar(0x1b);
    default: return {};
    }
}
} // namespace

ShortcutRecorder::ShortcutRecorder(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setFixedSize(sizeHint());
}

QString ShortcutRecorder::charactersIgnoringModifiers(int qtKey, bool keypad)
{
    if (!KeyCodeMap::forQtKey(qtKey, keypad))
        return {};
    if (qtKey >= 0x20 && qtKey <= 0x7e)
        return QString(QChar(qtKey)).toLower();
    const QChar c = appKitCharacter(qtKey);
    return c.isNull() ? QString() : QString(c);
}

ShortcutRecorder::KeyPress ShortcutRecorder::keyPress(const QKeyEvent *event)
{
    KeyPress press;
    const bool keypad = event->modifiers().testFlag(Qt::KeypadModifier);
    press.escape = event->key() == Qt::Key_Escape;
    press.deleteKey = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    press.characters = charactersIgnoringModifiers(event->key(), keypad);
    const std::optional<KeyboardShortcut> shortcut =
        KeyboardShortcut::fromQtKey(event->key(), event->modifiers(), press.characters);
    press.keyCode = shortcut ? shortcut->keyCode : 0xffffffffu;
    // The modifiers count for the rows' checks even on a key the table lacks; the
    // table always knows the space bar, so only its modifier translation is used here.
    press.modifiers = KeyboardShortcut::fromQtKey(Qt::Key_Space, event->modifiers() & ~Qt::KeypadModifier, QString())
                          ->modifiers
        & KeyboardShortcut::modifierMask;
    return press;
}

bool ShortcutRecorder::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Claim every combination so that no accelerator of the window or its menus
        // fires while recording; the key press then comes here.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void ShortcutRecorder::keyPressEvent(QKeyEvent *event)
{
    // A lone modifier is not a combination yet.
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        event->accept();
        return;
    default:
        break;
    }
    if (onKey)
        onKey(keyPress(event));
    event->accept();
}

void ShortcutRecorder::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Take the keyboard whenever shown, once the show has settled. The keyboard is
    // grabbed outright: a combination that is already a hot key (ours or another
    // program's, the window manager's included) would otherwise go to its holder and
    // never reach the row, which could then not say that it is in use.
    QTimer::singleShot(0, this, [this] {
        if (isVisible()) {
            activateWindow();
            setFocus(Qt::OtherFocusReason);
            grabKeyboard();
        }
    });
}

void ShortcutRecorder::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // The user went elsewhere (another window, another control): recording ends as with
    // Escape, so that the keyboard is not kept from where the user now types.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::MouseFocusReason
        || event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
        if (QWidget::keyboardGrabber() == this)
            releaseKeyboard();
        if (onKey && isVisible()) {
            KeyPress leave;
            leave.escape = true;
            onKey(leave);
        }
    }
}

void ShortcutRecorder::hideEvent(QHideEvent *event)
{
    if (QWidget::keyboardGrabber() == this)
        releaseKeyboard();
    QWidget::hideEvent(event);
}

namespace {
constexpr int promptLeading = 12;
constexpr int promptTrailing = 4;
constexpr int promptPixelSize = 12;
} // namespace

QFont ShortcutRecorder::promptFont() const
{
    QFont prompt = font();
    prompt.setPixelSize(promptPixelSize);
    return prompt;
}

QString ShortcutRecorder::prompt()
{
    return Localization::text("按下新的组合键…");
}

QSize ShortcutRecorder::sizeHint() const
{
    const int needed = promptLeading + QFontMetrics(promptFont()).horizontalAdvance(prompt()) + promptTrailing;
    return {std::max(preferredWidth, needed), preferredHeight};
}

void ShortcutRecorder::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::Highlight);
    fill.setAlphaF(0.12f);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 5, 5);
    painter.fillPath(shape, fill);

    painter.setFont(promptFont());
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect room = rect().adjusted(promptLeading, 0, -promptTrailing, 0);
    painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(promptFont()).elidedText(prompt(), Qt::ElideRight, room.width()));
}
