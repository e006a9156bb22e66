/*
 * Runs a shortcut row whose value may be empty. While recording, a delete key asks the owner to
 * remove the shortcut and other keys go through the control's offer(); the stored value and the
 * button text change only after the owner agrees.
 */
#include "shortcuts/TemplateShortcutSetting.h"

#include "settings/Localization.h"
#include "shortcuts/ShortcutControl.h"

#include <QHBoxLayout>

TemplateShortcutSetting::TemplateShortcutSetting(const std::optional<KeyboardShortcut> &value, Update update,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_update(std::move(update))
{
    m_control = new ShortcutControl(Localization::text("点击后按新的组合键；Esc 取消，Delete 清除"), this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(m_control);
    setValue(value);

    m_control->onKey = [this](const ShortcutRecorder::KeyPress &press) {
        // Tested before offer() and whatever the modifiers, so Ctrl+Backspace clears too and
        // cannot be recorded as a shortcut.
        if (press.deleteKey) {
            if (m_update && m_update(std::nullopt)) {
                setValue(std::nullopt);
                m_control->setRecording(false);
            }
            return;
        }
        // The lambda itself is never empty, so it has to check m_update; false makes offer()
        // refuse the key.
        const auto accepted = m_control->offer(press, [this](const KeyboardShortcut &shortcut) {
            return m_update && m_update(shortcut);
        });
        if (accepted)
            setValue(*accepted);
    };
}

void TemplateShortcutSetting::setValue(const std::optional<KeyboardShortcut> &value)
{
    m_value = value;
    m_control->setText(value ? value->display() : Localization::text("无"));
}
