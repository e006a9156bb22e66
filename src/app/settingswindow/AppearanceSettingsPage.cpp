/*
 * Builds the rows for the shelf mode, the clothesline theme and the tray icon on top of
 * AppPreferences. A chosen mode is written to the preferences, and their change signal then sets
 * the picker and the theme row, so a mode changed elsewhere shows here as well. The theme row is
 * built whatever the mode is, and only its visibility follows it.
 */
#include "settingswindow/AppearanceSettingsPage.h"

#include "clothesline/ClotheslineThemePicker.h"
#include "settings/Localization.h"
#include "settingswindow/ShelfModePicker.h"
#include "store/AppPreferences.h"
#include "views/PreferenceBinding.h"
#include "views/PreferenceNote.h"
#include "views/PreferenceRow.h"
#include "views/SettingsPageParts.h"

#include <QCheckBox>
#include <QVBoxLayout>

AppearanceSettingsPage::AppearanceSettingsPage(AppPreferences &preferences, QWidget *parent)
    : QWidget(parent)
{
    QVBoxLayout *column = SettingsPageParts::pageColumn(this, Qt::AlignTop);

    // 1. The shelf's mode.
    auto *mode = new PreferenceRow(Localization::text("显示模式"), this);
    m_modes = new ShelfModePicker(preferences.shelfMode(), mode);
    m_modes->setObjectName(QStringLiteral("shelfModePicker"));
    // The preferences are the receiver, so the connection ends with the object the lambda writes
    // to.
    connect(m_modes, &ShelfModePicker::chosen, &preferences, [&preferences](ShelfMode chosen) {
        preferences.setShelfMode(chosen);
    });
    mode->addContent(m_modes);
    mode->addContent(new PreferenceNote(
        Localization::text("晾衣架是默认模式；网格和列表会展示更多内容。切换后，下次呼出Vastel即按此模式显示。"), mode));
    column->addWidget(mode);

    // 2. The clothesline's theme, while the clothesline is the mode.
    m_themeRow = new PreferenceRow(Localization::text("晾衣架主题"), this);
    m_themeRow->setObjectName(QStringLiteral("clotheslineThemeRow"));
    ClotheslineThemePicker *themes = ClotheslineThemePicker::bound(preferences, m_themeRow);
    themes->setObjectName(QStringLiteral("clotheslineThemePicker"));
    m_themeRow->addContent(themes);
    m_themeRow->addContent(new PreferenceNote(Localization::text("选择主题后立即生效，并自动保存。"), m_themeRow));
    column->addWidget(m_themeRow);
    // Captures the preferences object itself, not the constructor's parameter, so the lambda stays
    // usable after the constructor has returned, as long as the preferences live.
    auto follow = [this, &preferences] {
        m_modes->setSelection(preferences.shelfMode());
        // A hidden row takes no room in the column: in grid or list mode the tray row moves up
        // into its place.
        m_themeRow->setVisible(preferences.shelfMode() == ShelfMode::clothesline);
    };
    // Run once by hand, because the signal tells only of later changes; without this the theme row
    // would show at first in grid mode too.
    follow();
    connect(&preferences, &AppPreferences::shelfModeChanged, this, follow);

    // 3. The tray icon. Without it the windows keep their taskbar entries, and the
    // shelf's button and the history window's menu open the settings again.
    auto *tray = new PreferenceRow(Localization::text("系统托盘"), this);
    m_statusItem = new QCheckBox(Localization::text("在系统托盘显示晾衣架"), tray);
    m_statusItem->setObjectName(QStringLiteral("statusItemToggle"));
    PreferenceBinding::bindToggle(m_statusItem, preferences, &AppPreferences::showStatusItem,
                                  &AppPreferences::setShowStatusItem, &AppPreferences::showStatusItemChanged);
    tray->addContent(m_statusItem);
    tray->addContent(new PreferenceNote(
        Localization::text("保持托盘图标可用。关闭后，Vastel 的窗口会显示在任务栏中；设置可从晾衣架上的设置按钮或历史窗口的菜单重新打开。"),
        tray));
    column->addWidget(tray);
}
