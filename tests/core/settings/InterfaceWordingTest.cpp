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

