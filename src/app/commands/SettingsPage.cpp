/*
 * Answers what a settings page is called, which raw value it has and which symbol it carries. The
 * list, raw values and titles come through shared enum templates, while the symbols stand in a
 * switch here.
 */
#include "commands/SettingsPage.h"

#include "settings/EnumTitles.h"

QList<SettingsPage> SettingsPages::all()
{
    return allCases<SettingsPage>();
}

QString SettingsPages::rawValue(SettingsPage page)
{
    return ::rawValue(page);
}

std::optional<SettingsPage> SettingsPages::fromRawValue(const QString &raw)
{
    return ::fromRawValue<SettingsPage>(raw);
}

QString SettingsPages::title(SettingsPage page)
{
    // The case table holds a null title for this page, so it is answered before the general
    // lookup.
    return page == SettingsPage::ocr ? QStringLiteral("OCR") : ::title(page);
}

QString SettingsPages::symbol(SettingsPage page)
{
    switch (page) {
    case SettingsPage::overview: return QStringLiteral("chart.bar");
    case SettingsPage::general: return QStringLiteral("gearshape");
    case SettingsPage::capture: return QStringLiteral("tray.and.arrow.down");
    case SettingsPage::appearance: return QStringLiteral("paintbrush");
    case SettingsPage::exportPage: return QStringLiteral("square.and.arrow.up");
    case SettingsPage::shortcuts: return QStringLiteral("command");
    case SettingsPage::ai: return QStringLiteral("sparkles");
    case SettingsPage::ocr: return QStringLiteral("text.viewfinder");
    case SettingsPage::privacy: return QStringLiteral("hand.raised");
    case SettingsPage::sync: return QStringLiteral("icloud");
    case SettingsPage::about: return QStringLiteral("info.circle");
    }
    // Reached only by a value outside the enumeration, such as one made by a cast.
    return {};
}
