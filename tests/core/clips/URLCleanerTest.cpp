/*
 * Checks URLCleaner from whole links down to its single rules: clean takes one link and returns
 * the cleaned address or nothing, while cleanedText finds the links in running text and joins
 * their cleaned forms with line feeds. The rules for hosts, query items and closing punctuation
 * are also tested on their own, so a failing link can be traced to the rule behind it. The tests
 * share no state and can run in any order.
 */
#include "clips/URLCleaner.h"

#include <gtest/gtest.h>

namespace {
std::string s(const QString &text)
{
    return text.toStdString();
}
// Holds a value even for an empty literal. cleanedText and needsCleaning take optional text, so
// having no text at all has to be passed as std::nullopt instead.
std::optional<QString> q(const char *utf8)
{
    return QString::fromUtf8(utf8);
}
} // namespace

// Links as they are really shared from search results, ads, social and shopping apps.
TEST(URLCleaner, StripsTrackingFromRealSharedLinks)
{
    struct Case { const char *input; const char *expected; };
    // A path that is only "/" goes when the query is cleaned, as in the first row, where
    // "/?utm_source=a&id=3" becomes "?id=3"; a longer path keeps its closing slash, as the video
    // row shows. Kept items stay in their order.
    const Case cases[] = {
        {"https://www.example.com/?utm_source=a&id=3#top", "https://www.example.com?id=3#top"},
        {"https://news.example.org/story?utm_source=newsletter&utm_medium=email&utm_campaign=spring&page=2",
         "https://news.example.org/story?page=2"},
        {"https://shop.example.com/item/42?fbclid=IwAR0abc&color=red", "https://shop.example.com/item/42?color=red"},
        {"https://www.example.com/landing?gclid=Cj0KCQ&gbraid=0AAA&wbraid=x", "https://www.example.com/landing"},
        {"https://item.taobao.com/item.htm?id=6512&spm=a21n57.1.0.0&scm=1007.1", "https://item.taobao.com/item.htm?id=6512"},
        {"https://www.bilibili.com/video/BV1xx411c7mD/?spm_id_from=333.1007&vd_source=abc123",
         "https://www.bilibili.com/video/BV1xx411c7mD/"},
        {"https://mp.weixin.qq.com/s?__biz=MzA&mid=26&idx=1&sn=7b&scene=21&sharer_shareinfo=x&sharer_shareinfo_first=y#wechat_redirect",
         "https://mp.weixin.qq.com/s?__biz=MzA&mid=26&idx=1&sn=7b#wechat_redirect"},
        {"https://www.xiaohongshu.com/explore/64f?xsec_token=AB&xsec_source=pc_share", "https://www.xiaohongshu.com/explore/64f"},
        {"https://youtu.be/dQw4w9WgXcQ?si=AbCdEf&t=42", "https://youtu.be/dQw4w9WgXcQ?t=42"},
        {"https://www.instagram.com/p/Cx/?igshid=MzRlODBiNWFlZA==", "https://www.instagram.com/p/Cx/"},
        {"https://example.com/a?mc_cid=1&mc_eid=2&_ga=2.1&_gl=1*x&keep=1", "https://example.com/a?keep=1"},
        {"https://example.com/a?hsa_acc=1&vero_id=2&pk_campaign=3&at_custom1=4&q=ok", "https://example.com/a?q=ok"},
        {"https://example.com/a?custom_clid=1&ttclid=2&msclkid=3&twclid=4&yclid=5&dclid=6&v=1", "https://example.com/a?v=1"},
        {"https://v.douyin.com/x?iid=1&tt_from=copy_link&app_platform=iphone&timestamp=17&u_code=9",
         "https://v.douyin.com/x?u_code=9"},
        // Kept names win over the "share" prefix; empty items disappear.
        {"https://pan.example.com/s/1?share_url=x&share_from=y&shareid=7", "https://pan.example.com/s/1?share_url=x&shareid=7"},
        {"https://example.com/p?a=1&&b=2", "https://example.com/p?a=1&b=2"},
        // A share-link value goes whatever its name, in any letter case.
        {"https://example.com/p?channel=COPY_Link&x=1", "https://example.com/p?x=1"},
        // Every item tracking: no query and no "?" left.
        {"https://example.com/p?utm_source=a&fbclid=b", "https://example.com/p"},
        // A bare "?" and the fragment are left as written.
        {"https://example.com/p?#top", "https://example.com/p?#top"},
        {"https://example.com/p#utm_source=x", "https://example.com/p#utm_source=x"},
        // Written without a scheme, with sentence punctuation after it.
        {"www.example.com/a?fbclid=1&id=2。", "https://www.example.com/a?id=2"},
        {"https：//example.com/x?utm_medium=y", "https://example.com/x"},
        {"http://localhost:8080/?ref=abc", "http://localhost:8080"},
        {"http://999.999.999.999/x?from=timeline&k=v", "http://999.999.999.999/x?k=v"},
        {"https://en.wikipedia.org/wiki/Foo_(bar)", "https://en.wikipedia.org/wiki/Foo_(bar)"},
        // Percent-encoding and letter case of what is kept are not touched.
        {"HTTPS://Example.COM/%E4%B8%AD?q=%20x&utm_id=1", "HTTPS://Example.COM/%E4%B8%AD?q=%20x"},
    };
    for (const Case &c : cases) {
        const std::optional<QString> cleaned = URLCleaner::clean(QString::fromUtf8(c.input));
        // An empty optional must not be dereferenced in the next check, so a rejected link ends
        // the test here instead of moving on to the next row.
        ASSERT_TRUE(cleaned.has_value()) << c.input;
        EXPECT_EQ(s(*cleaned), c.expected) << c.input;
    }
}

TEST(URLCleaner, RejectsWhatIsNotAWebLink)
{
    const char *rejected[] = {
        "user@example.com",           // no scheme and an "@"
        "ftp://example.com/file",     // not http(s)
        "https://example.c/x",        // one-letter top label
        "https://1.2.3/x",            // three numeric labels
        "https://example..com/x",     // empty label
        "https://example.com1/x",     // digit in the top label
        "https://intranet/x",         // single label other than localhost
        "https:///path-only",         // no host
        "https://exa mple.com",       // white space inside
        "。，",                       // punctuation only
        "",
    };
    for (const char *text : rejected)
        EXPECT_FALSE(URLCleaner::clean(QString::fromUtf8(text)).has_value()) << text;
}

TEST(URLCleaner, HostPlausibility)
{
    struct Case { const char *host; bool plausible; };
    // A host passes in one of three ways: exactly "localhost" in lower case, four numeric labels
    // without a range check, or a dotted name whose last label has 2 to 24 letters. So "x.y.z.w"
    // fails on its one-letter end although it has four labels, and a dot at either end fails
    // because it leaves an empty label.
    const Case cases[] = {
        {"localhost", true},     {"LOCALHOST", false},      {"example.com", true},
        {"a.b.c.d.example.museum", true}, {"10.0.0.1", true}, {"999.999.999.999", true},
        {"١.٢.٣.٤", true},       // Arabic-Indic digits are numeric
        {"1.2.3", false},        {"x.y.z.w", false},        {"example.c", false},
        {"example.abcdefghijklmnopqrstuvwxy", false}, // 25 letters
        {"example.abcdefghijklmnopqrstuvwx", true},   // 24 letters
        {"example.co-uk", false}, {"例子.中国", false},    {".example.com", false},
        {"example.com.", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(URLCleaner::isPlausibleHost(QString::fromUtf8(c.host)), c.plausible) << c.host;
}

TEST(URLCleaner, TrackingParameterRules)
{
    struct Case { const char *item; bool tracking; };
    // The name is matched in any letter case, by its beginning as in "sharefrom" or by its ending
    // as in "my_clid", which "clid" alone does not satisfy. The value counts when it marks a
    // copied link, so "id=copylink" goes while "q=utm_source" stays; with an empty name even
    // "=copy_link" stays.
    const Case cases[] = {
        {"utm_source=news", true}, {"UTM_Source=news", true}, {"share_url=x", false},
        {"ShareUserId=1", false},  {"sharefrom=1", true},     {"spmid=1", true},
        {"my_clid=1", true},       {"clid=1", false},         {"=copy_link", false},
        {"id=copylink", true},     {"from", true},            {"q=utm_source", false},
        {"page=2", false},         {"utm_source%3Dx", true},  // never decoded: the name is the whole item
    };
    for (const Case &c : cases)
        EXPECT_EQ(URLCleaner::isTrackingParameter(QString::fromUtf8(c.item)), c.tracking) << c.item;
}

TEST(URLCleaner, TrimsOnlyTrailingSentencePunctuation)
{
    // Four characters go from the end: the ellipsis, both full-width marks and the closing quote.
    // The opening quote stays because nothing is trimmed at the front.
    EXPECT_EQ(s(URLCleaner::trimmingSentencePunctuation(QString::fromUtf8("\"a.com/x\"。！…"))), "\"a.com/x");
    // A closing bracket stays, since an address can end in one, as the Foo_(bar) link above does.
    EXPECT_EQ(s(URLCleaner::trimmingSentencePunctuation(QStringLiteral("a.com/x)"))), "a.com/x)");
    EXPECT_EQ(s(URLCleaner::trimmingSentencePunctuation(QString::fromUtf8("?!。"))), "");
}

TEST(URLCleaner, FindsLinksInRunningText)
{
    struct Case { const char *text; std::optional<const char *> expected; };
    // Links are listed in order of first appearance and compared after cleaning: two that differ
    // in utm_source alone give one line, and an address with and without its final slash counts
    // once. An address without a scheme gets https, but a mail address, a file name or a version
    // number is no link.
    const Case cases[] = {
        {"看看这个 https://a.example.com/x?utm_source=wx，很有意思", "https://a.example.com/x"},
        {"链接https://a.example.com/x看看", "https://a.example.com/x"},
        {"(see https://a.example.com/x) and www.b.example.org/y?fbclid=1.",
         "https://a.example.com/x\nhttps://www.b.example.org/y"},
        {"same https://a.example.com/x?utm_source=1 and https://a.example.com/x?utm_source=2",
         "https://a.example.com/x"},
        {"first https://b.example.com then https://a.example.com then https://b.example.com/",
         "https://b.example.com\nhttps://a.example.com"},
        {"bare example.com/docs?ref=nav here", "https://example.com/docs"},
        {"mail me at someone@example.com", std::nullopt},
        {"notes.txt and version 1.2.3", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<QString> got = URLCleaner::cleanedText(q(c.text));
        if (c.expected) {
            ASSERT_TRUE(got.has_value()) << c.text;
            EXPECT_EQ(s(*got), *c.expected) << c.text;
        } else {
            EXPECT_FALSE(got.has_value()) << c.text << " gave " << s(got.value_or(QString()));
        }
    }
    EXPECT_FALSE(URLCleaner::cleanedText(std::nullopt).has_value());
}

TEST(URLCleaner, HitInsideAnEarlierHitIsNeverCleanedAlone)
{
    // The pattern also reports the embedded link; only the outer one counts.
    const QStringList found = URLCleaner::candidates(
        QStringLiteral("https://a.example.com/r?u=https://b.example.com/x"));
    // first() needs a list that is not empty, so the count is settled before it; two entries would
    // mean that the link in the u parameter was reported as well.
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(s(found.first()), "https://a.example.com/r?u=https://b.example.com/x");
}

TEST(URLCleaner, NeedsCleaning)
{
    EXPECT_FALSE(URLCleaner::needsCleaning(std::nullopt));
    // White space around the link is no reason to clean, because the link itself would come out
    // unchanged.
    EXPECT_FALSE(URLCleaner::needsCleaning(q("  https://example.com/a\n")));
    EXPECT_TRUE(URLCleaner::needsCleaning(q("https://example.com/a?utm_source=x")));
    EXPECT_FALSE(URLCleaner::needsCleaning(q("no link here")));
}
