/*
 * Reads an export template from a Word package: text styles from the styles part, margins and
 * background from the document part. read fetches both parts under a size limit, and fromParts
 * sends each through parse, which streams XML events into a StyleParser or a PageParser. What they
 * collect is laid over ExportTemplateStyle::standard(), so a style the package lacks keeps its
 * standard form. A failure at any stage returns nothing, with the reason in `error` when the
 * caller passed a pointer.
 */
#include "office/WordTemplateImporter.h"

#include "settings/Localization.h"
#include "office/ZipReader.h"

#include <QHash>
#include <QLoggingCategory>
#include <QXmlStreamReader>

#include <cmath>

Q_LOGGING_CATEGORY(lcWordImport, "app.vastel.clipboard.templates")

namespace {

const QString stylesEntry = QStringLiteral("word/styles.xml");
const QString documentEntry = QStringLiteral("word/document.xml");

// The local part of a qualified name: "w:style" and "style" both give "style".
QStringView localName(QStringView qualified)
{
    const qsizetype colon = qualified.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? qualified : qualified.mid(colon + 1);
}

// The first attribute present among `names` (qualified names as written).
std::optional<QStringView> attribute(const QXmlStreamAttributes &attributes, std::initializer_list<const char *> names)
{
    // The order of the names is their priority. The returned view points into the attributes and
    // must not outlive them.
    for (const char *name : names) {
        const QLatin1StringView key(name);
        if (attributes.hasAttribute(key))
            return attributes.value(key);
    }
    return std::nullopt;
}

std::optional<double> number(const QXmlStreamAttributes &attributes, std::initializer_list<const char *> names)
{
    const std::optional<QStringView> text = attribute(attributes, names);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double value = text->trimmed().toDouble(&ok);
    // Missing, unparsable and non-finite values all give nothing, so callers can leave the current
    // setting untouched instead of storing a number that would spoil later arithmetic.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Word's on/off properties: an element without a value, or with "1", "true" or "on",
// switches the property on; "0", "false" and "off" switch it off.
bool onOffValue(const QXmlStreamAttributes &attributes)
{
    const std::optional<QStringView> value = attribute(attributes, {"w:val", "val"});
    if (!value)
        return true;
    return !(*value == QLatin1StringView("0") || *value == QLatin1StringView("false")
        || *value == QLatin1StringView("off"));
}

// A missing or unknown value falls through to left, which also covers "left" and "start".
TemplateAlignment alignment(const QXmlStreamAttributes &attributes)
{
    const QStringView value = attribute(attributes, {"w:val", "val"}).value_or(QStringView());
    if (value == QLatin1StringView("center"))
        return TemplateAlignment::center;
    if (value == QLatin1StringView("right") || value == QLatin1StringView("end"))
        return TemplateAlignment::right;
    if (value == QLatin1StringView("both") || value == QLatin1StringView("distribute"))
        return TemplateAlignment::justified;
    return TemplateAlignment::left;
}

// One style definition being read. The first-line indent is kept in twips until the
// style ends, because it is measured in characters of the style's size, which the
// run properties may set after the paragraph properties.
struct StyleDraft {
    TemplateTextStyle style;
    std::optional<double> firstLineTwips;

    // Through the style's constructor, so that sizes are clamped to what templates
    // allow and colours ("auto", theme names) are normalised.
    TemplateTextStyle finished() const
    {
        const TemplateTextStyle &s = style;
        TemplateTextStyle out(s.chineseFont, s.westernFont, s.size, s.colorHex, s.bold, s.alignment, s.lineSpacing,
            s.firstLineIndent, s.beforeSpacing, s.afterSpacing, s.plainTextNumbering, s.orderedListUsesPeriod);
        // Twips are twentieths of a point, and dividing by the font size gives characters: 480
        // twips at size 12 are 24 points, or 2 characters. It uses out.size, the size after
        // clamping, and not the raw one from the draft.
        if (firstLineTwips)
            out.firstLineIndent = TemplateTextStyle::clampedNonNegative(*firstLineTwips / 20.0 / double(out.size));
        return out;
    }
};

// Collects the style definitions as the XML streams past. currentID is set only between the start
// and end of a style that has an id, and property elements seen while it is unset are ignored.
class StyleParser {
public:
    // Keyed by style id; a later style with the same id replaces the earlier one.
    QHash<QString, TemplateTextStyle> styles;

    void start(QStringView name, const QXmlStreamAttributes &a)
    {
        if (name == QLatin1StringView("style")) {
            const std::optional<QStringView> id = attribute(a, {"w:styleId", "styleId"});
            // A style without an id leaves currentID empty, so its properties are skipped and
            // cannot leak into the style before it.
            currentID = id ? std::optional<QString>(id->toString()) : std::nullopt;
            // Starts from a fresh draft so that nothing carries over from the previous style.
            current = StyleDraft();
            return;
        }
        if (!currentID)
            return;
        TemplateTextStyle &s = current.style;
        if (name == QLatin1StringView("rFonts")) {
            // The ascii font wins when both attributes are present; hAnsi is read only in its
            // absence.
            if (const auto western = attribute(a, {"w:ascii", "w:hAnsi"}))
                s.westernFont = western->toString();
            if (const auto chinese = attribute(a, {"w:eastAsia"}))
                s.chineseFont = chinese->toString();
        } else if (name == QLatin1StringView("sz")) {
            bool ok = false;
            const qint64 halfPoints = attribute(a, {"w:val", "val"}).value_or(QStringView()).toLongLong(&ok);
            // The value counts half points, and whole points are kept: 24 gives 12 and 21 gives
            // 10. Anything below 12 becomes 6, negative numbers included. A missing or non-numeric
            // value leaves the size as it was.
            if (ok)
                s.size = halfPoints < 12 ? 6 : halfPoints / 2;
        } else if (name == QLatin1StringView("color")) {
            if (const auto color = attribute(a, {"w:val"}))
                s.colorHex = color->toString();
        } else if (name == QLatin1StringView("b")) {
            s.bold = onOffValue(a);
        } else if (name == QLatin1StringView("jc")) {
            s.alignment = alignment(a);
        } else if (name == QLatin1StringView("spacing")) {
            // Exact and at-least line heights are in twips, not 240ths of a line.
            const QStringView rule = attribute(a, {"w:lineRule"}).value_or(u"auto");
            // Under the "auto" rule, which a missing lineRule also means, 240 is one line: 360
            // gives 1.5, and 0 is raised to the minimum of 0.5.
            if (const auto line = number(a, {"w:line"}); line && rule == QLatin1StringView("auto"))
                s.lineSpacing = std::max(*line / 240.0, 0.5);
            // Paragraph spacing is in twips too, so 120 gives 6 points.
            if (const auto before = number(a, {"w:before"}))
                s.beforeSpacing = *before / 20.0;
            if (const auto after = number(a, {"w:after"}))
                s.afterSpacing = *after / 20.0;
        } else if (name == QLatin1StringView("ind")) {
            if (const auto firstLine = number(a, {"w:firstLine"}))
                current.firstLineTwips = *firstLine;
        }
    }

    void end(QStringView name)
    {
        if (name == QLatin1StringView("style") && currentID) {
            // The draft is finished only here, when the size that the indent depends on is final.
            styles.insert(*currentID, current.finished());
            currentID.reset();
        }
    }

private:
    std::optional<QString> currentID;
    StyleDraft current;
};

// Collects the page settings. When several pgMar elements occur, each side ends with the last
// valid value given for it, and a side that never gets one keeps its starting value.
class PageParser {
public:
    PageMargins margins; // the starting values: 2.54, 2.54, 3.18, 3.18
    std::optional<QString> background;
    bool foundMargins = false;

    void start(QStringView name, const QXmlStreamAttributes &a)
    {
        if (name == QLatin1StringView("pgMar")) {
            foundMargins = true;
            // One centimetre is about 567 twips, so 1440 gives about 2.54 cm.
            if (const auto v = number(a, {"w:top", "top"}))
                margins.top = *v / 567.0;
            if (const auto v = number(a, {"w:bottom", "bottom"}))
                margins.bottom = *v / 567.0;
            if (const auto v = number(a, {"w:left", "left"}))
                margins.left = *v / 567.0;
            if (const auto v = number(a, {"w:right", "right"}))
                margins.right = *v / 567.0;
        } else if (name == QLatin1StringView("background")) {
            const auto color = attribute(a, {"w:color", "color"});
            // A background element without a colour clears the value, so it counts as no
            // background later.
            background = color ? std::optional<QString>(color->toString()) : std::nullopt;
        }
    }
    // Has nothing to do, but parse calls end on whichever parser it is given.
    void end(QStringView) { }
};

// Parser can be any type with start and end taking these arguments. On failure it may already hold
// part of the input, so callers drop it when this returns false.
template <typename Parser>
bool parse(const QByteArray &bytes, const QString &entry, Parser &parser, WordTemplateImportError *error)
{
    QXmlStreamReader reader(bytes);
    // Names are then matched as written, prefix included, and a prefix that was never declared is
    // not an error.
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            parser.start(localName(reader.qualifiedName()), reader.attributes());
            break;
        case QXmlStreamReader::EndElement:
            parser.end(localName(reader.qualifiedName()));
            break;
        // A document type comes before the root element, so the part is refused before the parser
        // has seen any element.
        case QXmlStreamReader::DTD:
            qCWarning(lcWordImport) << "Word package part declares a document type, refused:" << entry;
            if (error)
                *error = {WordTemplateImportError::Kind::declaresDocumentType, entry, QString(), reader.lineNumber()};
            return false;
        default:
            break;
        }
    }
    // atEnd is also true after an error, so leaving the loop does not yet mean the part was read
    // whole.
    if (!reader.hasError())
        return true;
    // The reader's words are English whatever the interface language: they go to the
    // log, and the user is told where in our own.
    qCWarning(lcWordImport) << "Word package part is not XML:" << entry << reader.lineNumber() << reader.errorString();
    if (error)
        *error = {WordTemplateImportError::Kind::malformedXML, entry, reader.errorString(), reader.lineNumber()};
    return false;
}

} // namespace

QString WordTemplateImportError::localizedDescription() const
{
    switch (kind) {
    case Kind::entryTooLarge:
        return Localization::format("Word 文档中的 %@ 过大，无法读取", entry);
    case Kind::malformedXML:
        // Both placeholders are filled in order: the entry's name, then the line number.
        return Localization::substitute(Localization::text("Word 文档中的 %@ 不是有效的 XML（第 %@ 行），无法读取。"),
                                        {entry, QString::number(line)});
    case Kind::declaresDocumentType:
        return Localization::format("Word 文档中的 %@ 含有文档类型或实体声明，为安全起见没有读取。", entry);
    // Leaves the switch for the general message below, which is also what an unexpected kind would
    // get.
    case Kind::unreadableEntry:
        break;
    }
    return Localization::text("Word 文档缺少可读取的 ") + entry;
}

std::optional<ExportTemplateStyle> WordTemplateImporter::read(const QString &path, WordTemplateImportError *error)
{
    ZipReader package;
    package.openFile(path); // a failure shows as the first entry being unreadable
    QByteArray parts[2];
    const QString entries[2] = {stylesEntry, documentEntry};
    // Both parts are required and are fetched before either is parsed, so a package lacking one is
    // refused early.
    for (int i = 0; i < 2; ++i) {
        std::optional<QByteArray> bytes = package.read(entries[i], maxEntryBytes);
        // Bytes that are not valid UTF-8 end the import just as a failed read does, although XML
        // itself allows other encodings.
        if (!bytes || !QByteArrayView(*bytes).isValidUtf8()) {
            const bool tooLarge = package.error() == ZipReader::Error::entryTooLarge;
            qCWarning(lcWordImport) << "Word package part unreadable:" << entries[i] << int(package.error());
            if (error) {
                *error = {tooLarge ? WordTemplateImportError::Kind::entryTooLarge
                                   : WordTemplateImportError::Kind::unreadableEntry,
                    entries[i], QString()};
            }
            return std::nullopt;
        }
        parts[i] = std::move(*bytes);
    }
    return fromParts(parts[0], parts[1], error);
}

std::optional<ExportTemplateStyle> WordTemplateImporter::fromParts(const QByteArray &stylesXML,
    const QByteArray &documentXML, WordTemplateImportError *error)
{
    // Both parts are parsed before the result is built, so an error in the second one never yields
    // a half-filled template.
    StyleParser styles;
    if (!parse(stylesXML, stylesEntry, styles, error))
        return std::nullopt;
    PageParser page;
    if (!parse(documentXML, documentEntry, page, error))
        return std::nullopt;

    ExportTemplateStyle result = ExportTemplateStyle::standard();
    // Styles are looked up by id, not by display name. A style that is found replaces the standard
    // entry as a whole, not property by property.
    if (const auto it = styles.styles.constFind(QStringLiteral("Normal")); it != styles.styles.cend())
        result.body = *it;
    if (const auto it = styles.styles.constFind(QStringLiteral("Title")); it != styles.styles.cend())
        result.title = *it;
    for (int n = 1; n <= 3; ++n) {
        // The ids count from 1 and the array from 0: "Heading1" fills headings[0], and "Heading3"
        // fills headings[2].
        const auto it = styles.styles.constFind(QStringLiteral("Heading") + QString::number(n));
        if (it != styles.styles.cend())
            result.headings[n - 1] = *it;
    }
    // With neither margins nor a background found, the standard page settings stay. If only a
    // background was found, the margins are PageParser's starting values.
    if (page.foundMargins || page.background) {
        result.margins = page.margins;
        if (page.background)
            result.background = PageBackground(PageBackground::Kind::solid, *page.background);
    }
    return result;
}
