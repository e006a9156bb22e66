/*
 * Covers the enumerations behind the preferences: their raw strings, their order, their titles
 * and, for history retention, the number of days. Raw strings and day counts are stored values, so
 * parsing has to be exact and reversible. The order of allCases() is what pickers present, which
 * makes reordering a declaration a visible change.
 */
#include "settings/AppLanguage.h"
#include "settings/AppTheme.h"
#include "settings/CardClickAction.h"
#include "settings/ClotheslineTheme.h"
#include "settings/DragModifier.h"
#include "clips/HistoryRetention.h"
#include "settings/ShelfMode.h"

#include <gtest/gtest.h>

namespace {

TEST(PreferenceEnumerations, RawValuesParseExactly)
{
    EXPECT_EQ(fromRawValue<CardClickAction>(QStringLiteral("copyAndPreview")), CardClickAction::copyAndPreview);
    // Parsing neither trims nor ignores case, and an empty string yields no value instead of a
    // default.
    for (const QString &wrong : {QStringLiteral("Copy"), QStringLiteral(" copy"), QStringLiteral("copy "), QString()})
        EXPECT_FALSE(fromRawValue<CardClickAction>(wrong)) << wrong.toStdString();
    EXPECT_EQ(fromRawValue<ClotheslineTheme>(QStringLiteral("springFestival")), ClotheslineTheme::springFestival);
    EXPECT_FALSE(fromRawValue<AppTheme>(QStringLiteral("Dark")));

    // Every case round-trips through its raw string.
    auto roundTrips = []<typename E>(E) {
        // The unnamed argument serves only to deduce E, so roundTrips(AppTheme{}) walks the cases
        // of AppTheme. Two cases sharing a raw string would fail, as one of them would parse back
        // as the other.
        for (const E value : allCases<E>())
            EXPECT_EQ(fromRawValue<E>(rawValue(value)), value);
    };
    roundTrips(AppTheme{});
    roundTrips(CardClickAction{});
    roundTrips(DragModifier{});
    roundTrips(AppLanguage{});
    roundTrips(ShelfMode{});
    roundTrips(ClotheslineTheme{});
    roundTrips(HistoryRetention{});
}

TEST(PreferenceEnumerations, DeclarationOrderIsPickerOrder)
{
    EXPECT_EQ(allCases<CardClickAction>(), (QList<CardClickAction>{CardClickAction::none, CardClickAction::preview,
                                                                    CardClickAction::copy,
                                                                    CardClickAction::copyAndPreview}));
    // Forever comes last although it is stored as 0 days, so the list must not be sorted by day
    // count.
    EXPECT_EQ(allCases<HistoryRetention>().last(), HistoryRetention::forever);
    // A theme added or removed has to be reflected in this number.
    EXPECT_EQ(allCases<ClotheslineTheme>().size(), 8);
}

TEST(PreferenceEnumerations, RetentionIsStoredAsDays)
{
    struct Case { qint64 days; std::optional<HistoryRetention> retention; };
    // 0 stands for keeping everything, not for deleting at once. A count between two choices, such
    // as 14, is not rounded to the nearest one, and a negative count gives no value.
    const Case cases[] = {{0, HistoryRetention::forever}, {1, HistoryRetention::day}, {7, HistoryRetention::week},
                          {30, HistoryRetention::month}, {365, HistoryRetention::year}, {14, std::nullopt},
                          {-1, std::nullopt}};
    for (const Case &c : cases) {
        EXPECT_EQ(historyRetentionFromDays(c.days), c.retention) << c.days;
        // The way back is checked only where a choice exists; 14 and -1 have none to convert.
        if (c.retention) {
            EXPECT_EQ(days(*c.retention), c.days);
        }
    }
}

TEST(PreferenceEnumerations, TitlesAreTheChineseKeysWithoutATranslation)
{
    // No translation is loaded here, so the lookup falls back to its key, which is the Chinese
    // text itself.
    EXPECT_EQ(title(ShelfMode::clothesline), QStringLiteral("晾衣架"));
    EXPECT_EQ(title(CardClickAction::copyAndPreview), QStringLiteral("复制 + 预览"));
    EXPECT_EQ(summary(HistoryRetention::forever), QStringLiteral("永久保留历史"));
    // This modifier has an empty title, so a caller cannot count on text to show.
    EXPECT_EQ(title(DragModifier::shift), QString());
    EXPECT_EQ(preferredLanguages(AppLanguage::english), QStringList{QStringLiteral("en")});
    EXPECT_EQ(preferredLanguages(AppLanguage::chinese), QStringList{QStringLiteral("zh-Hans")});
    // Following the system gives no language list at all, as opposed to a list naming some
    // language.
    EXPECT_FALSE(preferredLanguages(AppLanguage::system));
}

} // namespace
