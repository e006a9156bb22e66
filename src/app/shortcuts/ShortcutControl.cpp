/*
 * Switches one widget between a button page and a recorder page, and judges the keys recorded. A
 * click shows the recorder, which takes the keyboard as it appears; its presses go through onKey
 * to the owning row, which can hand them to offer(). An accepted press ends recording, while a
 * refused one leaves the recorder open for another try.
 */
#include "shortcuts/ShortcutControl.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>

ShortcutControl::ShortcutControl(const QString &toolTip, QWidget *parent)
    : QWidget(parent)
{
    m_button = new QPushButton(this);
    m_button->setToolTip(toolTip);
    m_button->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_button->setAutoDefault(false);
    m_recorder = new ShortcutRecorder(this);

    m_stack = new QStackedWidget(this);
    // Page 0 is the button and page 1 the recorder; isRecording() and setRecording() count on this
    // order.
    m_stack->addWidget(m_button);
    auto *recorderBox = new QWidget(m_stack);
    auto *recorderLayout = new QHBoxLayout(recorderBox);
    recorderLayout->setContentsMargins(0, 0, 0, 0);
    recorderLayout->addWidget(m_recorder, 0, Qt::AlignCenter);
    m_stack->addWidget(recorderBox);
    m_stack->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    connect(m_button, &QPushButton::clicked, this, [this] { setRecording(true); });
    m_recorder->onKey = [this](const ShortcutRecorder::KeyPress &press) {
        if (press.escape)
            setRecording(false); // whatever the modifiers; nothing is stored
        else if (onKey)
            onKey(press);
    };
}

void ShortcutControl::setText(const QString &text)
{
    m_button->setText(text);
    // The larger size of the two pages holds for both, so switching does not resize the row: a
    // 90x24 button and a 170x26 recorder give 170x26.
    m_stack->setFixedSize(QSize(qMax(m_button->sizeHint().width(), m_recorder->sizeHint().width()),
                                qMax(m_button->sizeHint().height(), m_recorder->sizeHint().height())));
}

bool ShortcutControl::isRecording() const
{
    return m_stack->currentIndex() == 1;
}

void ShortcutControl::setRecording(bool recording)
{
    m_stack->setCurrentIndex(recording ? 1 : 0);
    // If the user has already moved to another control, the focus stays there.
    if (!recording && m_recorder->hasFocus())
        m_button->setFocus(Qt::OtherFocusReason);
}

void ShortcutControl::refuse()
{
    QApplication::beep();
    Q_EMIT refused();
}

std::optional<KeyboardShortcut> ShortcutControl::offer(const ShortcutRecorder::KeyPress &press,
                                                       const std::function<bool(const KeyboardShortcut &)> &accept)
{
    constexpr quint64 required = KeyboardShortcut::control | KeyboardShortcut::option | KeyboardShortcut::command;
    // Shift+A leaves no bit after the mask and is refused; Ctrl+A passes. Keys the table lacks
    // have no characters, so their 0xffffffff code stops here.
    if (!(press.modifiers & required) || press.characters.isEmpty()) {
        refuse();
        return std::nullopt;
    }
    const KeyboardShortcut candidate{press.keyCode, press.modifiers, press.characters};
    if (!accept || !accept(candidate)) {
        refuse();
        return std::nullopt;
    }
    setRecording(false);
    return candidate;
}
