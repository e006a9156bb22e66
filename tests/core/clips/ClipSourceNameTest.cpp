#include "clips/ClipItem.h"
#include "clips/ClipSearch.h"
#include "clips/ClipSourceName.h"
#include "settings/Localization.h"

#include <gtest/gtest.h>

namespace {

struct LanguageGuard {
    ~LanguageGuard() { Localization::install(Localization::sourceLanguage); }
};

} // namespace

// A history kept across a change of interface language shows the program's own source
// names in the language now in use, whichever language saved them; the names of real
// applications and of the user's templates stay as written.
TEST(ClipSourceName, TheProgramsOwnNamesFollowTheInterfaceLanguage)
{
    LanguageGuard guard;
    struct Case {
        const char *stored;
        const char *chinese;
        const char *english;
    };
    const Case cases[] = {
        {"AI · 总结", "AI · 总结", "AI · Summarize"},
        {"AI · Summarize", "AI · 总结", "AI · Summarize"},
        {"AI · 翻译", "AI · 翻译", "AI · Translate"},
        {"AI · Polish", "AI · 润色", "AI · Polish"},
        {"Vastel编辑", "Vastel编辑", nullptr},
        {"应用", "应用", nullptr},
        // A template's title after the marker is the user's own.
        {"AI · 周报整理", "AI · 周报整理", "AI · 周报整理"},
        // Only the whole name counts, and only with the marker.
        {"总结", "总结", "总结"},
        {"AI · 总结 ", "AI · 总结 ", "AI · 总结 "},
        {"Firefox", "Firefox", "Firefox"},
        {"", "", ""},
    };
    for (const QString &language : {Localization::sourceLanguage, QStringLiteral("en")}) {
        Localization::install(language);
        const bool english = language == QStringLiteral("en");
        for (const Case &c : cases) {
            SCOPED_TRACE(language.toStdString() + " / " + c.stored);
            const QString stored = QString::fromUtf8(c.stored);
            if (english && !c.english) {
                // Its English spelling is the translation's: it must at least not be the
                // Chinese one any more.
                EXPECT_NE(ClipSourceName::shown(stored), stored);
                EXPECT_EQ(ClipSourceName::shown(ClipSourceName::shown(stored)), ClipSourceName::shown(stored));
                continue;
            }
            EXPECT_EQ(ClipSourceName::shown(stored), QString::fromUtf8(english ? c.english : c.chinese));
        }
    }
}

// The search finds a clip by the source name the list shows.
TEST(ClipSourceName, SearchFindsTheShownName)
{
    LanguageGuard guard;
    Localization::install(QStringLiteral("en"));
    ClipItem clip;
    clip.kind = ClipItem::Kind::text;
    clip.text = QStringLiteral("three short points");
    clip.source = QStringLiteral("AI · 总结");
    const QString query = ClipSearch::prepared(QStringLiteral("summarize"));
    EXPECT_TRUE(ClipSearch::matches(clip, query)); // folded on the spot
    clip.prepare();
    EXPECT_TRUE(ClipSearch::matches(clip, query)); // scanned in its prepared form
}
