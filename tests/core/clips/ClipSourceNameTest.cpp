#include "clips/ClipItem.h"
#include "clips/ClipSearch.h"
#include "clips/ClipSourceName.h"
#include "settings/Localization.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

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

// Lists prepare their clips on pool threads, and a clip's shown source looks its text up
// in every shipped language. Many threads at once, each also asking for languages no one
// asked for before (so that the tables are filled while others read them), get the
// same answers as one thread does.
TEST(ClipSourceName, ShownFromManyThreadsAtOnce)
{
    LanguageGuard guard;
    Localization::install(QStringLiteral("en"));
    const QString summarize = QStringLiteral("AI · Summarize");
    constexpr int threadCount = 8;
    constexpr int rounds = 200;
    std::latch start(threadCount);
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int i = 0; i < rounds; ++i) {
                if (ClipSourceName::shown(QStringLiteral("AI · 总结")) != summarize)
                    ++wrong;
                if (Localization::text(QStringLiteral("总结"), QStringLiteral("en")) != QStringLiteral("Summarize"))
                    ++wrong;
                const QString unseen = QStringLiteral("x-%1-%2").arg(t).arg(i);
                if (Localization::text(QStringLiteral("总结"), unseen) != QStringLiteral("总结"))
                    ++wrong;
                if (Localization::currentLanguage() != QStringLiteral("en"))
                    ++wrong;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}
