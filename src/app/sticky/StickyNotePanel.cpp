/*
 * Lays out a note's window as a drag strip, the content and a foot with the warning and the grip,
 * and turns window events into two signals. A press on the strip reaches eventFilter(), which
 * hands the move to the window manager or else moves the window itself; both ways end in
 * frameChanged(). Closing by the button or the window manager goes through closeEvent(), where the
 * close check can refuse before closeRequested() is emitted. setBackground() keeps the fill, the
 * palette and the warning's colour in step.
 */
#include "sticky/StickyNotePanel.h"

#include "appearance/AppAppearance.h"
#include "appearance/SystemColor.h"
#include "platform/FloatingPanel.h"
#include "settings/Localization.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSizeGrip>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

StickyNotePanel::StickyNotePanel(const QUuid &noteID, QWidget *content)
    : QWidget(nullptr)
    , m_noteID(noteID)
    , m_strip(new QWidget(this))
    , m_closeButton(new QToolButton(m_strip))
    , m_warning(new QLabel(this))
{
    FloatingPanel::configure(this, true);
    setMinimumSize(minimumPanelSize);
    // A closed panel is only hidden, so whoever handles closeRequested() can still use it and
    // deletes it in its own time.
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_strip->setFixedHeight(stripHeight);
    m_strip->setCursor(Qt::SizeAllCursor);
    // The strip is a widget of its own and receives the presses on it, so the panel has to watch
    // it to be dragged.
    m_strip->installEventFilter(this);
    m_closeButton->setText(QStringLiteral("✕"));
    m_closeButton->setAutoRaise(true);
    m_closeButton->setCursor(Qt::ArrowCursor);
    // A click on the button must not take the keyboard away from the text.
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    const QString closeTitle = Localization::text(QT_TRANSLATE_NOOP("Vastel", "关闭便签"));
    m_closeButton->setToolTip(closeTitle);
    m_closeButton->setAccessibleName(closeTitle);
    m_closeButton->setFixedSize(stripHeight - 4, stripHeight - 4);
    connect(m_closeButton, &QToolButton::clicked, this, &QWidget::close);
    auto *stripLayout = new QHBoxLayout(m_strip);
    stripLayout->setContentsMargins(4, 2, 4, 0);
    stripLayout->addStretch(1);
    stripLayout->addWidget(m_closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_strip);
    // From here on the panel owns the content and deletes it with itself.
    content->setParent(this);
    layout->addWidget(content, 1);
    // The grip floats over the text's lower right corner.
    auto *grip = new QSizeGrip(this);
    grip->setFixedSize(14, 14);
    m_warning->setObjectName(QStringLiteral("noteWarning"));
    m_warning->setTextFormat(Qt::PlainText);
    m_warning->setWordWrap(true);
    QFont small = m_warning->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_warning->setFont(small);
    m_warning->hide();
    auto *gripRow = new QHBoxLayout;
    gripRow->setContentsMargins(6, 0, 0, 0);
    gripRow->addWidget(m_warning, 1);
    gripRow->addWidget(grip, 0, Qt::AlignBottom | Qt::AlignRight);
    layout->addLayout(gripRow);
    // Giving the panel the focus puts it in the content, so typing reaches the text.
    setFocusProxy(content);
}

void StickyNotePanel::setBackground(const QColor &color)
{
    // A new panel holds an invalid colour, so the first valid one always gets past this and sets
    // the palette.
    if (m_background == color)
        return;
    m_background = color;
    setPalette(notePalette(color));
    // The system red, dark enough to read on every note colour.
    QPalette warning = m_warning->palette();
    warning.setColor(QPalette::WindowText, SystemColor::legibleOn(SystemColor::color(SystemColor::red, false), color, 4.5));
    m_warning->setPalette(warning);
    update();
}

void StickyNotePanel::setWarning(const QString &text)
{
    m_warning->setText(text);
    m_warning->setVisible(!text.isEmpty());
}

QString StickyNotePanel::warning() const
{
    // isVisibleTo() also holds while the panel itself is hidden, where isVisible() would report no
    // warning.
    return m_warning->isVisibleTo(this) ? m_warning->text() : QString();
}

QPalette StickyNotePanel::notePalette(const QColor &background)
{
    QPalette palette = AppAppearance::lightPalette();
    // Black at 85 %: 0.85 * 255 = 216.75, rounded to an alpha of 217.
    const QColor ink(0, 0, 0, qRound(0.85 * 255));
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, background);
        palette.setColor(group, QPalette::Button, background.darker(108));
        palette.setColor(group, QPalette::WindowText, ink);
        palette.setColor(group, QPalette::ButtonText, ink);
        palette.setColor(group, QPalette::Text, ink);
    }
    palette.setColor(QPalette::Disabled, QPalette::Window, background);
    palette.setColor(QPalette::Disabled, QPalette::Button, background.darker(108));
    // Every role is the note's own: none follows the application into a dark palette.
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto g = QPalette::ColorGroup(group);
            const auto r = QPalette::ColorRole(role);
            // NoRole has a number among the real roles but stands for no colour.
            if (r != QPalette::NoRole)
                palette.setBrush(g, r, palette.brush(g, r));
        }
    }
    return palette;
}

void StickyNotePanel::setStaysOnTop(bool on)
{
    if (staysOnTop() == on)
        return;
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    if (windowHandle() && isVisible()) {
        // Changing a shown widget's flags would hide it and show it anew (losing its
        // place on some window managers); the window itself updates its level in place.
        overrideWindowFlags(flags);
        windowHandle()->setFlags(flags);
    } else {
        // This call hides a shown widget, which does no harm here; the new flags apply when the
        // panel is next shown.
        setWindowFlags(flags);
    }
}

void StickyNotePanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    // A faint line under the strip so that it reads as the handle.
    painter.fillRect(QRect(0, stripHeight - 1, width(), 1), QColor(0, 0, 0, 20));
}

void StickyNotePanel::closeEvent(QCloseEvent *event)
{
    // Without a check every close goes through. A refused one leaves the window open and emits
    // nothing, so receivers of closeRequested() hear of accepted closes only.
    if (m_closeCheck && !m_closeCheck()) {
        event->ignore();
        return;
    }
    event->accept();
    Q_EMIT closeRequested();
}

void StickyNotePanel::moveEvent(QMoveEvent *event)
{
    // Moves made by code arrive here too, not only the user's drags.
    QWidget::moveEvent(event);
    Q_EMIT frameChanged();
}

void StickyNotePanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Q_EMIT frameChanged();
}

bool StickyNotePanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_strip)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        // The window manager moves the panel when it can; otherwise it follows the
        // pointer here.
        if (windowHandle() && windowHandle()->startSystemMove())
            return true;
        // Measured from the frame's corner because move() places the frame. Grabbed at (510, 305)
        // with the panel at (500, 300), the offset is (10, 5); a pointer at (560, 325) then puts
        // the panel at (550, 320).
        m_dragOffset = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
        return true;
    }
    case QEvent::MouseMove:
        // Unset while the window manager does the moving, and when no left press began on the
        // strip; such moves go on to the default handling.
        if (m_dragOffset) {
            move(static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - *m_dragOffset);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_dragOffset) {
            m_dragOffset.reset();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
