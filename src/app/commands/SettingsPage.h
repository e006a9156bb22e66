#pragma once

#include "support/EnumCases.h"

#include <QList>
#include <QString>

#include <optional>

// The eleven pages of the settings window, in the order of its toolbar. A page's raw
// value names its toolbar item and is what --show-settings takes.
enum class SettingsPage { overview, general, capture, appearance, exportPage, shortcuts, ai, ocr, privacy, sync, about };

template <>
struct EnumCases<SettingsPage> {
    static constexpr EnumCase<SettingsPage> cases[] = {
        {SettingsPage::overview, "overview", "概览"},
        {SettingsPage::general, "general", "通用"},
        {SettingsPage::capture, "capture", "类型"},
        {SettingsPage::appearance, "appearance", "外观"},
        {SettingsPage::exportPage, "export", "导出"},
        {SettingsPage::shortcuts, "shortcuts", "快捷键"},
        {SettingsPage::ai, "ai", "智能"},
        // "OCR" reads the same in every language: it is never looked up.
        {SettingsPage::ocr, "ocr", nullptr},
        {SettingsPage::privacy, "privacy", "隐私"},
        {SettingsPage::sync, "sync", "同步"},
        {SettingsPage::about, "about", "关于"},
    };
};

class SettingsPages {
public:
    static QList<SettingsPage> all();
    static QString rawValue(SettingsPage page);
    // Exactly the eleven raw values; anything else names no page.
    static std::optional<SettingsPage> fromRawValue(const QString &raw);
    // The toolbar label and window title in the interface language.
    static QString title(SettingsPage page);
    // The symbol of the toolbar item (SymbolIcon).
    static QString symbol(SettingsPage page);
};
