/*
 * Checks that clip search gives one answer whichever way it is asked. A raw query goes straight to
 * the overload taking title, text and source, while the overload taking a clip expects a query
 * already passed through ClipSearch::prepared. The folding tests underpin this: searchable must
 * keep lengths and be stable, and containsFolded must agree with a plain contains on folded texts.
 * The last tests run the same queries on clips before and after prepare(), then change fields to
 * see the prepared form dropped.
 */
#include "clips/ClipItem.h"
#include "clips/ClipSearch.h"
#include "clips/PreparedClip.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

// Goes through the overload that takes the three fields and the raw query, so trimming, composing
// and folding of the query are covered here too.
TEST(ClipSearch, MatchesByTitleTextOrSourceUnderTheContainmentRule)
{
    // A text of std::nullopt stands for a clip without text, which must still be searchable by
    // title and source.
    struct Case {
        const char *name;
        QString title;
        std::optional<QString> text;
        QString source;
        QString query;
        bool expected;
    };
    // Two code units, the letter and a combining acute, which composition turns into the single
    // character é.
    const QString decomposedE = QStringLiteral("e\u0301");
    // Blanks are cut at the ends of a query but kept inside it: "alpha  beta" with two spaces
    // misses the title "alpha beta" with one, and its words are not looked for separately.
    // Composition comes before comparison, so "CAFÉ" and the decomposed "café" meet as the same
    // four characters, while "cafe" stays different.
    const Case cases[] = {
        {"blank query matches everything", QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
         QStringLiteral(" \n\t "), true},
        {"capitals find small letters", QStringLiteral("release notes"), std::nullopt, QString(),
         QStringLiteral("NOTES"), true},
        {"query trimmed at both ends", QStringLiteral("x"), QStringLiteral("hello world"), QString(),
         QStringLiteral("  world\n"), true},
        {"only in the text", QStringLiteral("Title"), QStringLiteral("line one\nsecret word"), QString(),
         QStringLiteral("secret"), true},
        {"only in the source name", QStringLiteral("复制的图片"), std::nullopt, QStringLiteral("Firefox"),
         QStringLiteral("firefox"), true},
        {"image clip without text, no hit", QStringLiteral("复制的图片"), std::nullopt, QStringLiteral("Firefox"),
         QStringLiteral("cat"), false},
        {"two words only together", QStringLiteral("alpha beta"), QStringLiteral("beta alpha"), QString(),
         QStringLiteral("alpha  beta"), false},
        {"two words in that order", QStringLiteral("x"), QStringLiteral("say Alpha Beta now"), QString(),
         QStringLiteral("alpha beta"), true},
        {"accents are significant", QStringLiteral("café"), std::nullopt, QString(), QStringLiteral("cafe"), false},
        {"decomposed accent is not the bare letter", QStringLiteral("caf") + decomposedE, std::nullopt, QString(),
         QStringLiteral("cafe"), false},
        {"decomposed title, composed query", QStringLiteral("caf") + decomposedE, std::nullopt, QString(),
         QStringLiteral("CAFÉ"), true},
        {"composed title, decomposed query", QStringLiteral("café"), std::nullopt, QString(),
         QStringLiteral("caf") + decomposedE, true},
        {"full width is significant", QStringLiteral("ＡＢＣ"), std::nullopt, QString(), QStringLiteral("abc"), false},
        {"full width folds its own case", QStringLiteral("ＡＢＣ"), std::nullopt, QString(), QStringLiteral("ａｂｃ"), true},
        {"Chinese substring", QStringLiteral("会议纪要"), std::nullopt, QString(), QStringLiteral("纪要"), true},
        {"Greek case folding", QStringLiteral("ΣΟΦΙΑ"), std::nullopt, QString(), QStringLiteral("σοφια"), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClipSearch::matches(c.title, c.text, c.source, c.query), c.expected) << c.name;
}

// Here the title comes from the clip itself, so each kind of clip is searched through what title()
// makes of its content.
TEST(ClipSearch, AClipMatchesByTheSameRuleWithItsDerivedTitle)
{
    // With nothing but blanks as text and "Editor" as source, a hit for 文本 can come from the
    // derived title alone.
    ClipItem blank;
    blank.text = QStringLiteral("  \n ");
    blank.source = QStringLiteral("Editor");
    ClipItem decomposed;
    decomposed.text = QStringLiteral("# Caf") + QStringLiteral("e\u0301 menu");
    // No text is set, so a hit for 复制的图片 has to come from the title; the source is "Viewer".
    ClipItem image;
    image.kind = ClipItem::Kind::image;
    image.source = QStringLiteral("Viewer");
    ClipItem files;
    files.kind = ClipItem::Kind::files;
    files.setFilePaths(QStringList{QStringLiteral("/home/u/Quarterly.pdf")});

    // The clip is held by reference, so the clips above must be declared before the table and
    // outlive it.
    struct Case { const char *name; const ClipItem &clip; QString query; bool expected; };
    const Case cases[] = {
        {"blank text by its own title", blank, QStringLiteral("文本"), true},
        {"blank text by its source", blank, QStringLiteral("edit"), true},
        {"text by its content", decomposed, QStringLiteral("MENU"), true},
        {"composed query finds decomposed text", decomposed, QStringLiteral("café"), true},
        {"bare letter does not find the accented one", decomposed, QStringLiteral("cafe"), false},
        {"image by its title", image, QStringLiteral("复制的图片"), true},
        {"files by the file name", files, QStringLiteral("quarterly"), true},
        {"no field holds it", files, QStringLiteral("home/v"), false},
        {"blank query", image, QStringLiteral("  "), true},
    };
    for (const Case &c : cases) {
        // The clip overload gets the prepared query, the field overload below the raw one; passing
        // the raw query here would skip the preparation it relies on.
        EXPECT_EQ(ClipSearch::matches(c.clip, ClipSearch::prepared(c.query)), c.expected) << c.name;
        // The same answer as the rule on the three fields.
        EXPECT_EQ(ClipSearch::matches(c.clip.title(), c.clip.text, c.clip.source, c.query), c.expected) << c.name;
    }
}

TEST(ClipSearch, FoldingKeepsEveryCharacterInItsPlaceAndMatchesQtsCaseRule)
{
    // Folding a text then comparing exactly is Qt's case-insensitive comparison only if
    // every character folds to one character of the same size and folding is stable.
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // Surrogate values are not characters by themselves, so they have no folding of their own
        // to check.
        if (QChar::isSurrogate(c))
            continue;
        // Characters above U+FFFF take two code units here, so the size check below also catches a
        // fold that crosses between one unit and two.
        const QString one = QString::fromUcs4(&c, 1);
        const QString folded = ClipSearch::searchable(one);
        // The Kelvin sign U+212A, for instance, composes to the plain K and is skipped, while K is
        // checked in its own turn.
        if (one.normalized(QString::NormalizationForm_C) != one)
            continue; // composed first; the composed character is checked on its own
        // ASSERT ends the test at the first bad character, instead of reporting possibly thousands
        // of them.
        ASSERT_EQ(folded.size(), one.size()) << std::hex << quint32(c);
        // Folding twice must equal folding once; otherwise a folded needle could differ from the
        // folded text it was taken from.
        ASSERT_EQ(ClipSearch::searchable(folded), folded) << std::hex << quint32(c);
        ASSERT_EQ(QString::compare(one, folded, Qt::CaseInsensitive), 0) << std::hex << quint32(c);
    }
}

// The seed is fixed, so a failing round comes back on the next run with the same texts.
TEST(ClipSearch, TheFoldingScanFindsWhatContainmentOfFoldedTextsFinds)
{
    // Needles at every position around the vector widths, near misses that share the
    // first and last characters, texts shorter than the needle; letters that several
    // others fold to (k, K and the Kelvin sign; s, S and the long s; three sigmas),
    // letters whose case lies outside the first plane (Deseret), an emoji and lone
    // halves of surrogate pairs.
    QRandomGenerator random(11);
    // An entry is one or two code units. The last two are lone halves, but side by side they form
    // a pair: 0xD801 then 0xDC28 is U+10428, the small Deseret letter that U+10400 folds to.
    const QList<QString> alphabet = {
        QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("中"), QStringLiteral("é"), QStringLiteral("É"),
        QStringLiteral("k"), QStringLiteral("K"), QStringLiteral("\u212a"), QStringLiteral("s"), QStringLiteral("\u017f"),
        QStringLiteral("\u03a3"), QStringLiteral("\u03c3"), QStringLiteral("\u03c2"), QStringLiteral("\u00df"),
        QStringLiteral("\u1e9e"), QString::fromUcs4(U"\U00010400"), QString::fromUcs4(U"\U00010428"),
        QString::fromUcs4(U"\U0001F600"), QString(QChar(0xD801)), QString(QChar(0xDC28))};
    // The size counts alphabet entries, not code units, so 69 entries can give up to 138 units
    // before composition.
    const auto randomText = [&](int size) {
        QString text;
        for (int i = 0; i < size; ++i)
            text += alphabet[random.bounded(int(alphabet.size()))];
        return text;
    };
    for (int round = 0; round < 40000; ++round) {
        // containsFolded is given a composed text, as searchable composes before folding; without
        // this the two sides would differ on the Kelvin sign alone. A size of 0 is possible and
        // tests the empty haystack.
        const QString haystack = randomText(random.bounded(70)).normalized(QString::NormalizationForm_C);
        QString needle = randomText(1 + random.bounded(4));
        // Random needles seldom occur in the haystack, so every third round cuts one out of it.
        // With 10 units, the start is 0 to 8, and from 8 the length is 1 or 2, so the cut never
        // runs past the end. It may split a surrogate pair, which is wanted.
        if (round % 3 == 0 && haystack.size() > 2) {
            const qsizetype from = random.bounded(int(haystack.size() - 1));
            needle = haystack.mid(from, 1 + random.bounded(int(haystack.size() - from)));
            // Upper-casing can lengthen the needle, ß becoming SS, so a piece cut from the
            // haystack need not be found any more. The check asks for agreement, not for a hit.
            if (round % 2 == 0)
                needle = needle.toUpper();
        }
        const QString folded = ClipSearch::searchable(needle);
        if (folded.isEmpty())
            continue;
        // The right side is the reference: it folds the whole haystack and searches it exactly.
        // The left side gets the haystack unfolded.
        ASSERT_EQ(ClipSearch::containsFolded(haystack, folded), ClipSearch::searchable(haystack).contains(folded))
            << haystack.toStdString() << " / " << needle.toStdString();
    }
}

TEST(ClipSearch, APreparedClipFindsWhatTheRuleFindsAcrossScriptsAndCase)
{
    struct Case {
        const char *name;
        QString text;
        QString query;
        bool expected;
    };
    // Folding is one character to one: ẞ becomes ß, so "STRAẞE" is found in "Straße", but
    // "STRASSE" has seven letters against six and is not. For the Deseret capitals the change lies
    // in the second half of the pair, 0xDC00 becoming 0xDC28, so halves cannot be folded without
    // looking at their neighbours.
    const Case cases[] = {
        {"capital sharp s is the small one", QStringLiteral("Straße 5"), QStringLiteral("STRAẞE"), true},
        {"sharp s is not two s (simple folding)", QStringLiteral("Straße 5"), QStringLiteral("STRASSE"), false},
        {"Kelvin sign composes to K", QStringLiteral("300 \u212a"), QStringLiteral("300 k"), true},
        {"long s folds to s", QStringLiteral("\u017ftop"), QStringLiteral("STOP"), true},
        {"final sigma is sigma", QStringLiteral("ΟΔΟΣ"), QStringLiteral("οδος"), true},
        {"Cyrillic", QStringLiteral("Москва"), QStringLiteral("МОСКВА"), true},
        {"Deseret capitals outside the first plane", QString::fromUcs4(U"x\U00010400\U00010401"),
         QString::fromUcs4(U"\U00010428\U00010429"), true},
        {"emoji and a capital", QString::fromUcs4(U"a\U0001F600b"), QString::fromUcs4(U"\U0001F600B"), true},
        {"another emoji", QString::fromUcs4(U"a\U0001F600b"), QString::fromUcs4(U"\U0001F601"), false},
        {"Chinese and Latin", QStringLiteral("会议纪要 Meeting"), QStringLiteral("纪要 MEETING"), true},
        {"Chinese without the space", QStringLiteral("会议纪要 Meeting"), QStringLiteral("纪要meeting"), false},
        {"Chinese alone", QStringLiteral("第 3 条会议记录"), QStringLiteral("会议"), true},
        {"one capital letter", QStringLiteral("xyz Q"), QStringLiteral("q"), true},
        {"across a line break", QStringLiteral("Release\nNotes"), QStringLiteral("SE\nNO"), true},
        {"full width folds only its own case", QStringLiteral("ＡＢＣ"), QStringLiteral("ａｂ"), true},
        {"full width is not ASCII", QStringLiteral("ＡＢＣ"), QStringLiteral("ab"), false},
        {"decomposed text, composed query", QStringLiteral("CAFE\u0301"), QStringLiteral("café"), true},
    };
    // The longer lead adds 36 code units and contains none of the queries, so a row expected to
    // miss still misses behind it.
    for (const Case &c : cases) {
        // Short texts and texts long enough for the scan's vectors.
        for (const QString &lead : {QString(), QStringLiteral("a line long enough for the vectors: ")}) {
            ClipItem clip;
            clip.text = lead + c.text;
            clip.source = QStringLiteral("Editor");
            // Copied before prepare(), so it carries no prepared form and takes the other path
            // with the same query.
            const ClipItem unprepared = clip;
            clip.prepare();
            const QString query = ClipSearch::prepared(c.query);
            EXPECT_EQ(ClipSearch::matches(clip, query), c.expected) << c.name;
            EXPECT_EQ(ClipSearch::matches(unprepared, query), c.expected) << c.name;
            EXPECT_EQ(ClipSearch::matches(*clip.text, clip.text, clip.source, c.query), c.expected) << c.name;
        }
    }
}

TEST(ClipSearch, APreparedClipAnswersAsTheRuleAndNoticesChanges)
{
    QList<ClipItem> clips;
    for (const char *text : {"Release Notes", "  \n ", "CAF\u00c9 menu", "caf\u00e9", "\u03a3\u039f\u03a6\u0399\u0391",
                             "https://example.org/page", "# Heading\n- item"}) {
        ClipItem clip;
        clip.text = QString::fromUtf8(text);
        clip.source = QStringLiteral("Firefox");
        clips.append(clip);
    }
    ClipItem files;
    files.kind = ClipItem::Kind::files;
    files.setFilePaths(QStringList{QStringLiteral("/home/u/Quarterly.pdf")});
    clips.append(files);
    // A source name written decomposed: the form keeps a composed copy of it.
    ClipItem decomposedSource;
    decomposedSource.text = QStringLiteral("plain words");
    decomposedSource.source = QString::fromUtf8("Cafe\u0301 Reader");
    clips.append(decomposedSource);
    // The second query is 文本, the title of the blank text; the blank query must match every clip
    // and "absent" none, so both answers occur for each clip.
    const char *queries[] = {"notes", "\u6587\u672c", "caf\u00c9", "cafe\u0301", "\u03c3\u03bf\u03c6", "FIREFOX",
                             "quarterly", "example.ORG", "heading", "  ", "absent"};
    // The loop variable is a copy, so prepare() leaves the clips in the list unprepared for the
    // checks after the loop.
    for (ClipItem clip : clips) {
        const ClipItem unprepared = clip;
        clip.prepare();
        // Without a prepared form the comparisons below would test the unprepared path against
        // itself.
        ASSERT_NE(clip.prepared(), nullptr);
        // Type and Markdown answers must not depend on whether the clip was prepared.
        EXPECT_EQ(clip.captureType(), unprepared.captureType());
        EXPECT_EQ(clip.isMarkdown(), unprepared.isMarkdown());
        for (const char *query : queries) {
            const QString q = QString::fromUtf8(query);
            EXPECT_EQ(ClipSearch::matches(clip, ClipSearch::prepared(q)),
                      ClipSearch::matches(clip.title(), clip.text, clip.source, q))
                << query;
            EXPECT_EQ(ClipSearch::matches(clip, ClipSearch::prepared(q)), ClipSearch::matches(unprepared, ClipSearch::prepared(q)))
                << query;
        }
    }

    // A changed text, source or path list is noticed: the old form no longer answers.
    ClipItem clip = clips.first();
    clip.prepare();
    ClipItem copy = clip;
    EXPECT_EQ(copy.prepared(), clip.prepared()); // shared by copies
    // The text is assigned directly, with no call to prepare() or a setter, yet prepared() must
    // not hand out the form of the old text.
    copy.text = QStringLiteral("something else");
    EXPECT_EQ(copy.prepared(), nullptr);
    // Searching still works without a form: the old word is gone and the new one is found before
    // prepare() runs again.
    EXPECT_FALSE(ClipSearch::matches(copy, ClipSearch::prepared(QStringLiteral("notes"))));
    EXPECT_TRUE(ClipSearch::matches(copy, ClipSearch::prepared(QStringLiteral("ELSE"))));
    copy.prepare();
    EXPECT_TRUE(ClipSearch::matches(copy, ClipSearch::prepared(QStringLiteral("ELSE"))));
    // The copy was prepared with ordinary words just before, so an answer of link shows the type
    // is taken from the new text.
    copy.text = QStringLiteral("https://example.org");
    EXPECT_EQ(copy.captureType(), CaptureType::link); // not the cached text type
    // Changing the copy above left this clip's own form in place, so the copy starts with a form
    // and loses it through the source alone.
    ClipItem renamed = clip;
    renamed.source = QStringLiteral("Mail");
    EXPECT_EQ(renamed.prepared(), nullptr);
    // A files clip has no text set here, so the path list is what has to invalidate the form; the
    // new file name must then be found.
    ClipItem moved = files;
    moved.prepare();
    moved.setFilePaths(QStringList{QStringLiteral("/tmp/other.txt")});
    EXPECT_EQ(moved.prepared(), nullptr);
    EXPECT_TRUE(ClipSearch::matches(moved, ClipSearch::prepared(QStringLiteral("other"))));
}
