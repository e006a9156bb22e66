// The wording of every text the program shows: the Chinese texts, which are their own
// keys in the sources and the translation tables, and the English tables.

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

struct Text {
    QString where; // file and line, or table
    QString text;
};

const QString sourceDir = QStringLiteral(VASTEL_SOURCE_DIR);

// The files under `folder` whose names match `filters`, by path, with their contents.
QList<std::pair<QString, QByteArray>> filesUnder(const QString &folder, const QStringList &filters,
                                                 QDirIterator::IteratorFlags flags = QDirIterator::NoIteratorFlags)
{
    QList<std::pair<QString, QByteArray>> found;
    QDirIterator files(folder, filters, QDir::Files, flags);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            ADD_FAILURE() << "cannot read " << file.fileName().toStdString();
        found.append({file.fileName(), file.readAll()});
    }
    return found;
}

// Every source and translation of the English tables.
QList<Text> tableTexts(bool translations)
{
    QList<Text> texts;
    for (const auto &[path, bytes] : filesUnder(sourceDir + QStringLiteral("/translations"), {QStringLiteral("*_en.ts")})) {
        const QString table = QFileInfo(path).fileName();
        QXmlStreamReader xml(bytes);
        QString source;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("source")) {
                source = xml.readElementText();
                if (!translations)
                    texts.append({table, source});
            } else if (translations && (xml.name() == QLatin1String("translation") || xml.name() == QLatin1String("numerusform"))) {
                const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                if (!text.isEmpty())
                    texts.append({table + QStringLiteral(" (") + source + u')', text});
            }
        }
    }
    return texts;
}

// The string literals of one line of C++, up to a comment ("//" outside a literal).
QStringList literalsOf(const QString &line)
{
    QStringList literals;
    QString current;
    bool inside = false;
    for (qsizetype at = 0; at < line.size(); ++at) {
        const QChar c = line[at];
        if (!inside) {
            if (c == u'/' && line.mid(at, 2) == QLatin1String("//"))
                break;
            if (c == u'\'' && at + 2 < line.size()) // '"' and '\'' are no literals
                at += line[at + 1] == u'\\' ? 3 : 2;
            else if (c == u'"')
                inside = true;
        } else if (c == u'\\' && at + 1 < line.size()) {
            current += line.mid(at++, 2);
        } else if (c == u'"') {
            literals << current;
            current.clear();
            inside = false;
        } else {
            current += c;
        }
    }
    return literals;
}

// Every string literal of the program's sources; comments left out.
QList<Text> sourceLiterals()
{
    QList<Text> texts;
    for (const auto &[path, bytes] : filesUnder(sourceDir + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                                               QDirIterator::Subdirectories)) {
        const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
        for (qsizetype number = 0; number < lines.size(); ++number) {
            if (lines[number].trimmed().startsWith(u'*')) // inside a block comment
                continue;
            for (const QString &literal : literalsOf(lines[number]))
                texts.append({path.mid(sourceDir.size() + 1) + u':' + QString::number(number + 1), literal});
        }
    }
    return texts;
}

} // namespace

// Linux keyboards have Ctrl, and there is no Keychain, Finder or Dock: a text
// that names them sends the user looking for something that is not there.
TEST(InterfaceWording, NamesNoKeysOrPlacesOfAnotherSystem)
{
    static const QRegularExpression chinese(QStringLiteral("[⌘⌥⌃⇧]|钥匙串|访达|程序坞"));
    static const QRegularExpression english(
        QStringLiteral(R"([⌘⌥⌃⇧]|\b(Cmd|Keychain|Finder|Dock)\b)"), QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    for (const Text &text : sourceLiterals() + tableTexts(false)) {
        if (chinese.match(text.text).hasMatch())
            found << text.where + QStringLiteral(": ") + text.text;
    }
    for (const Text &text : tableTexts(true)) {
        if (english.match(text.text).hasMatch())
            found << text.where + QStringLiteral(": ") + text.text;
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

namespace {

// Names keep their capitals in a sentence: products, languages, keys, font and festival
// names. Words in capitals (PDF, OCR) and words with a capital inside (XMind, WebP) are
// names by their look.
const QStringList namePhrases = {
    QStringLiteral("Apple Notes"), QStringLiteral("Big Bang"), QStringLiteral("Chat Completions"),
    QStringLiteral("Claude Code"), QStringLiteral("Claude Desktop"), QStringLiteral("GNOME Keyring"),
    QStringLiteral("Heiti SC"), QStringLiteral("Kaiti SC"), QStringLiteral("Keep Source Formatting"),
    QStringLiteral("PingFang SC"), QStringLiteral("Songti SC"), QStringLiteral("Spring Festival"),
    QStringLiteral("Table Recognition V2"), QStringLiteral("Table Text Recognition V2"),
    QStringLiteral("Vastel Edit"), // the source application of a clip edited in Vastel
};
const QStringList nameWords = {
    QStringLiteral("Alt"),      QStringLiteral("Baidu"),     QStringLiteral("Chinese"),   QStringLiteral("Christmas"),
    QStringLiteral("Codex"),    QStringLiteral("Ctrl"),      QStringLiteral("Cursor"),    QStringLiteral("Delete"),
    QStringLiteral("English"),  QStringLiteral("Esc"),       QStringLiteral("Excel"),     QStringLiteral("Japanese"),
    QStringLiteral("Linux"),    QStringLiteral("Markdown"),  QStringLiteral("Nextcloud"), QStringLiteral("Node"),
    QStringLiteral("Obsidian"), QStringLiteral("Shift"),     QStringLiteral("Space"),     QStringLiteral("Super"),
    QStringLiteral("Syncthing"), QStringLiteral("Tab"),      QStringLiteral("Vastel"),    QStringLiteral("Word"),
};

// The words of `text` that break sentence case: a capital on a word that neither begins
// a sentence (or a line, a column after two spaces, a part after " · ", a quotation) nor
// is a name. Placeholders are no words: "%@" may stand for a whole sentence.
QStringList capitalisedWords(QString text)
{
    for (const QString &name : namePhrases)
        text.replace(name, QStringLiteral("name"));
    static const QRegularExpression boundary(QStringLiteral(R"((?<=[.!?…])\s+|\n|\s·\s|\s\s+|[“「"])"));
    static const QRegularExpression word(QStringLiteral(R"([A-Za-z][A-Za-z'’]*)"));
    static const QRegularExpression possessive(QStringLiteral(R"(['’]s$)"));
    QStringList found;
    for (const QString &part : text.split(boundary)) {
        bool first = true;
        for (auto match = word.globalMatch(part); match.hasNext();) {
            const QString w = match.next().captured().remove(possessive);
            const bool capitalised = w[0].isUpper() && !w.mid(1).contains(QRegularExpression(QStringLiteral("[A-Z]")));
            if (!first && capitalised && w.size() > 1 && !nameWords.contains(w))
                found << w;
            first = false;
        }
    }
    return found;
}

} // namespace

// One style for the English interface, kept for new texts too: sentence case for every
// text (menu entries, buttons, titles and labels alike), American spelling, and sentences
// that a space separates.
TEST(InterfaceWording, EnglishIsInSentenceCaseWithAmericanSpelling)
{
    // British spellings of the words the interface uses, with those it may come to use.
    static const QRegularExpression british(
        QStringLiteral(R"(\b(colour\w*|favourit\w*|grey\w*|centre\w*|licence\w*|cancell\w*|labell\w*|behaviour\w*|)"
                       R"(honour\w*|catalogue\w*|analys(e|es|ed|ing)|\w*(recogni|summari|organi|customi|synchroni|)"
                       R"(normali|minimi|maximi|initiali|prioriti|authori|optimi|categori|visuali|finali|memori|)"
                       R"(standardi|personali|capitali|seriali|locali|saniti)s(e|es|ed|ing|ation|ations|er|ers))\b)"),
        QRegularExpression::CaseInsensitiveOption);
    // A sentence's full stop, or a comma, directly against the next word ("encrypted.With").
    static const QRegularExpression joined(QStringLiteral(R"([a-z][.!?][A-Z]|[,;:][A-Za-z])"));
    static const QRegularExpression fullWidth(QStringLiteral("[，。；：！？（）]"));
    QStringList found;
    for (const Text &text : tableTexts(true)) {
        QStringList problems;
        const QStringList capitals = capitalisedWords(text.text);
        if (!capitals.isEmpty())
            problems << QStringLiteral("capitals: ") + capitals.join(QStringLiteral(", "));
        for (auto match = british.globalMatch(text.text); match.hasNext();)
            problems << QStringLiteral("spelling: ") + match.next().captured();
        if (joined.match(text.text).hasMatch())
            problems << QStringLiteral("no space after punctuation");
        if (fullWidth.match(text.text).hasMatch())
            problems << QStringLiteral("Chinese punctuation");
        if (!problems.isEmpty())
            found << text.where + QStringLiteral(": \"") + text.text + QStringLiteral("\" ") + problems.join(QStringLiteral("; "));
    }
    EXPECT_TRUE(found.isEmpty()) << found.size() << " texts:\n" << found.join(u'\n').toStdString();

    // The rule itself, on texts it must catch and texts it must let through.
    EXPECT_EQ(capitalisedWords(QStringLiteral("Save as New Clip")), (QStringList{QStringLiteral("New"), QStringLiteral("Clip")}));
    EXPECT_TRUE(capitalisedWords(QStringLiteral("Export current content as Word… Then press Ctrl+V in Vastel's window")).isEmpty());
    EXPECT_TRUE(capitalisedWords(QStringLiteral("%@ The new language will be used · Default · Minimal")).isEmpty());
    EXPECT_TRUE(joined.match(QStringLiteral("it is not encrypted.With sync off")).hasMatch());
    EXPECT_FALSE(joined.match(QStringLiteral("Vastel/history.json in Node.js, http://127.0.0.1")).hasMatch());
}

namespace {

struct Message {
    QString table;
    QString source;
    bool numerus = false;
    QStringList translations; // one, or one per numerus form
};

QList<Message> tableMessages()
{
    QList<Message> messages;
    for (const auto &[path, bytes] : filesUnder(sourceDir + QStringLiteral("/translations"), {QStringLiteral("*_en.ts")})) {
        QXmlStreamReader xml(bytes);
        Message message;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("message")) {
                messages.append(message);
                continue;
            }
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("message")) {
                message = {QFileInfo(path).fileName(), {}, xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes"), {}};
            } else if (xml.name() == QLatin1String("source")) {
                message.source = xml.readElementText();
            } else if (xml.name() == QLatin1String("numerusform")
                       || (xml.name() == QLatin1String("translation") && !message.numerus)) {
                message.translations.append(xml.readElementText());
            }
        }
    }
    return messages;
}

} // namespace

// Faults that show by their look in the English tables: a count before a plural noun in
// a text with one form for every count ("1 clips": such a text gives numerus forms, one
// for 1 and one for the rest, and is looked up with its count), a space before an
// ellipsis, and Chinese left in a translation (language names written in their own
// script aside).
TEST(InterfaceWording, EnglishCountsHavePluralFormsAndNoChineseIsLeft)
{
    // "%@ clips", "%d new clips", "%@ rows taller": a number standing before a plural,
    // or before a word and a plural ("%@ from favorites" names something, no count).
    static const QRegularExpression countedPlural(QStringLiteral(
        R"(%[@d] (?:(?!(?:is|was|has|does|this|its|plus|as|us|from|of|in|into|to|for|with|on|at|by|and|or)\b)[a-z]+ )?)"
        R"((?!(?:is|was|has|does|this|its|plus|as|us)\b)[a-z]+s\b)"));
    static const QRegularExpression spaceBeforeEllipsis(QStringLiteral(R"(\s…)"));
    static const QRegularExpression chinese(QStringLiteral("[\u2E80-\u9FFF\uF900-\uFAFF\uFF01-\uFF5E]+"));
    static const QStringList ownScriptNames = {QStringLiteral("简体中文"), QStringLiteral("日本語")};
    QStringList found;
    const QList<Message> messages = tableMessages();
    for (const Message &message : messages) {
        const QString where = message.table + QStringLiteral(" (") + message.source + QStringLiteral("): ");
        if (message.numerus && message.translations.size() != 2)
            found << where + QStringLiteral("numerus forms: one for 1 and one for the rest");
        for (const QString &text : message.translations) {
            if (!message.numerus && countedPlural.match(text).hasMatch())
                found << where + text + QStringLiteral(" (a count before a plural: give numerus forms)");
            if (spaceBeforeEllipsis.match(text).hasMatch())
                found << where + text + QStringLiteral(" (a space before the ellipsis)");
            for (auto match = chinese.globalMatch(text); match.hasNext();) {
                const QString run = match.next().captured();
                if (!ownScriptNames.contains(run))
                    found << where + text + QStringLiteral(" (Chinese left: ") + run + u')';
            }
        }
        if (message.numerus && !message.translations.isEmpty() && message.translations.first() == message.translations.last())
            found << where + QStringLiteral("the form for 1 is the plural one");
    }
    EXPECT_GT(messages.size(), 500);
    EXPECT_TRUE(found.isEmpty()) << found.size() << " texts:\n" << found.join(u'\n').toStdString();

    // The rules themselves, on texts they must catch and texts they must let through.
    EXPECT_TRUE(countedPlural.match(QStringLiteral("%@ clips")).hasMatch());
    EXPECT_TRUE(countedPlural.match(QStringLiteral("The last sync brought %d new clips.")).hasMatch());
    EXPECT_FALSE(countedPlural.match(QStringLiteral("Remove %@ from favorites")).hasMatch());
    EXPECT_TRUE(countedPlural.match(QStringLiteral("Exported: %@. %@ cells could not be read")).hasMatch());
    EXPECT_FALSE(countedPlural.match(QStringLiteral("%@ is not a folder; %@ was kept")).hasMatch());
    EXPECT_FALSE(countedPlural.match(QStringLiteral("Types enabled: %@ of %@")).hasMatch());
    EXPECT_TRUE(spaceBeforeEllipsis.match(QStringLiteral("Delete history …")).hasMatch());
    EXPECT_FALSE(spaceBeforeEllipsis.match(QStringLiteral("Delete history…")).hasMatch());
    EXPECT_TRUE(chinese.match(QStringLiteral("Other tool（copy）")).hasMatch());
}
