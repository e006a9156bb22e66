/*
 * Joins a caption to a shortcut control and keeps the row's value in step with what the button
 * shows. A recorded key goes through the control's offer() to the owner's callback, and only an
 * accepted one reaches setValue().
 */
#include "shortcuts/ShortcutSetting.h"

#include "settings/Localization.h"
#include "shortcuts/ShortcutControl.h"

#include <QHBoxLayout>
#include <QLabel>

ShortcutSetting::ShortcutSetting(const QString &title, const KeyboardShortcut &value, Update update, QWidget *parent)
    : QWidget(parent)
    , m_update(std::move(update))
{
    m_control = new ShortcutControl(Localization::text("点击后按新的组合键；Esc 取消"), this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(title, this));
    layout->addStretch(1);
    layout->addWidget(m_control);
    setValue(value);

    // An empty m_update counts as a refusal in offer().
    m_control->onKey = [this](const ShortcutRecorder::KeyPress &press) {
        if (const auto accepted = m_control->offer(press, m_update))
            setValue(*accepted);
    };
}

void ShortcutSetting::setValue(const KeyboardShortcut &value)
{
    m_value = value;
    m_control->setText(value.display());
}
