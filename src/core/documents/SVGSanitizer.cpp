#include "documents/SVGSanitizer.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Elements that run script, animate other attributes (an animation can set a link to
// a script URL), pull in other documents or only make sense inside HTML.
bool isDroppedElement(const QString &localName, QStringView namespaceUri)
{
    static const QStringList names = {
        QStringLiteral("script"),  QStringLiteral("foreignobject"), QStringLiteral("animate"),
        QStringLiteral("animatemotion"), QStringLiteral("animatetransform"), QStringLiteral("animatecolor"),
        QStringLiteral("set"),     QStringLiteral("discard"),  QStringLiteral("handler"),
        QStringLiteral("listener"), QStringLiteral("iframe"),  QStringLiteral("frame"),
        QStringLiteral("embed"),   QStringLiteral("object"),   QStringLiteral("applet"),
        QStringLiteral("audio"),   QStringLiteral("video"),    QStringLiteral("link"),
        QStringLiteral("meta"),    QStringLiteral("base"),
    };
    // HTML elements start loading their sources as soon as they exist, rendered or not.
    return names.contains(localName) || namespaceUri == SVGSanitizer::xhtmlNamespace;
}

// Attributes whose value is fetched or followed as a URL.
bool isLinkAttribute(const QString &localName)
{
    static const QStringList names = {
        QStringLiteral("href"),   QStringLiteral("src"),    QStringLiteral("srcset"),  QStringLiteral("data"),
        QStringLiteral("poster"), QStringLiteral("action"), QStringLiteral("formaction"), QStringLiteral("background"),
        QStringLiteral("lowsrc"), QStringLiteral("dynsrc"), QStringLiteral("codebase"), QStringLiteral("base"),
        QStringLiteral("ping"),
    };
    return names.contains(localName);
}

bool isCssWhiteSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The style text as the CSS tokenizer sees it: escapes resolved ("\75 rl(" is
// "url("), escaped line breaks and comments removed, lower case.
QString normalizedCss(const QString &css)
{
    QString out;
    out.reserve(css.size());
    const qsizetype n = css.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = css[i];
        if (c == u'\\') {
            if (i + 1 >= n)
                break;
            const QChar next = css[i + 1];
            if (next == u'\n' || next == u'\f' || next == u'\r') {
                ++i;
                if (next == u'\r' && i + 1 < n && css[i + 1] == u'\n')
                    ++i;
                continue;
            }
            if (hexValue(next) >= 0) {
                char32_t value = 0;
                qsizetype j = i + 1;
                for (int digits = 0; digits < 6 && j < n && hexValue(css[j]) >= 0; ++digits, ++j)
                    value = value * 16 + char32_t(hexValue(css[j]));
                if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
                    value = 0xFFFD;
                out += QString::fromUcs4(&value, 1);
                // One white space ends the escape and belongs to it.
                if (j < n && isCssWhiteSpace(css[j])) {
                    if (css[j] == u'\r' && j + 1 < n && css[j + 1] == u'\n')
                        ++j;
                    ++j;
                }
                i = j - 1;
                continue;
            }
            out += next;
            ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && css[i + 1] == u'*') {
            const qsizetype end = css.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                break;
            i = end + 1;
            continue;
        }
        out += c;
    }
    return out.toLower();
}

bool isEmbeddedImage(QStringView lowered)
{
    for (const char *prefix : {"data:image/png;base64,", "data:image/jpeg;base64,", "data:image/gif;base64,",
                               "data:image/webp;base64,"}) {
        if (lowered.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

struct Sanitizer {
    QXmlStreamReader &reader;
    QXmlStreamWriter &writer;
    int depth = 0;

    // The element's attributes that may stay, namespace declarations first.
    QList<QPair<QString, QString>> keptAttributes() const
    {
        QList<QPair<QString, QString>> kept;
        for (const QXmlStreamNamespaceDeclaration &ns : reader.namespaceDeclarations()) {
            kept.append({ns.prefix().isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + ns.prefix(),
                         ns.namespaceUri().toString()});
        }
        for (const QXmlStreamAttribute &attribute : reader.attributes()) {
            const QString local = attribute.name().toString().toLower();
            const QString value = attribute.value().toString();
            if (local.isEmpty() || local.startsWith(QLatin1String("on")))
                continue;
            if (isLinkAttribute(local)) {
                if (!SVGSanitizer::isSafeLink(value))
                    continue;
            } else if (!SVGSanitizer::isSafeLocalStyle(value)) {
                // Presentation attributes (fill, filter, mask, ...) are CSS values and
                // can name resources with url() just as style can.
                continue;
            }
            kept.append({attribute.qualifiedName().toString(), value});
        }
        return kept;
    }

    void startElement()
    {
        writer.writeStartElement(reader.qualifiedName().toString());
        for (const auto &[name, value] : keptAttributes())
            writer.writeAttribute(name, value);
    }

    // A style element is kept only when its whole text is safe, so its text is read
    // before anything of it is written.
    void styleElement()
    {
        const QString name = reader.qualifiedName().toString();
        const QList<QPair<QString, QString>> attributes = keptAttributes();
        QString text;
        bool plain = true;
        int nested = 0;
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::StartElement) {
                plain = false;
                ++nested;
            } else if (token == QXmlStreamReader::EndElement) {
                if (nested == 0)
                    break;
                --nested;
            } else if (token == QXmlStreamReader::Characters && nested == 0) {
                text += reader.text();
            }
        }
        if (!plain || !SVGSanitizer::isSafeLocalStyle(text))
            return;
        writer.writeStartElement(name);
        for (const auto &[attribute, value] : attributes)
            writer.writeAttribute(attribute, value);
        if (!text.isEmpty())
            writer.writeCharacters(text);
        writer.writeEndElement();
    }

    // Everything after the root's start tag, up to the end of the document.
    void content()
    {
        while (!reader.atEnd()) {
            switch (reader.readNext()) {
            case QXmlStreamReader::StartElement: {
                const QString local = reader.name().toString().toLower();
                if (depth >= SVGSanitizer::maximumDepth || isDroppedElement(local, reader.namespaceUri())) {
                    reader.skipCurrentElement();
                } else if (local == QLatin1String("style")) {
                    styleElement();
                } else {
                    startElement();
                    ++depth;
                }
                break;
            }
            case QXmlStreamReader::EndElement:
                if (depth > 0) {
                    writer.writeEndElement();
                    --depth;
                }
                break;
            case QXmlStreamReader::Characters:
                if (reader.isCDATA())
                    writer.writeCDATA(reader.text().toString());
                else
                    writer.writeCharacters(reader.text().toString());
                break;
            // Comments, processing instructions (xml-stylesheet), the document type
            // and entity references that were not resolved are all left out.
            default:
                break;
            }
        }
    }
};

} // namespace

std::optional<QString> SVGSanitizer::sanitizedSVG(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1Char('<')))
        return std::nullopt;
    QXmlStreamReader reader(trimmed);
    // Find the root element; anything before it but the prolog is an error anyway.
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::StartElement) {
    }
    if (reader.hasError() || reader.tokenType() != QXmlStreamReader::StartElement)
        return std::nullopt;
    if (reader.name().toString().toLower() != QLatin1String("svg") || reader.namespaceUri() != svgNamespace)
        return std::nullopt;

    QString out;
    QXmlStreamWriter writer(&out);
    // The document keeps its own line breaks and indentation: white space that a
    // re-indentation adds between the parts of a text element shows in the picture.
    writer.writeStartDocument();
    writer.writeCharacters(QStringLiteral("\n"));
    Sanitizer sanitizer{reader, writer};
    sanitizer.startElement();
    sanitizer.depth = 1;
    sanitizer.content();
    if (reader.hasError())
        return std::nullopt;
    writer.writeEndDocument();
    return out;
}

bool SVGSanitizer::isSafeLocalStyle(const QString &style)
{
    if (!style.contains(QLatin1Char('\\')) && !style.contains(QLatin1Char(':')) && !style.contains(QLatin1Char('('))
        && !style.contains(QLatin1Char('@')) && !style.contains(QLatin1Char('/')))
        return true; // nothing that could name a resource or a script
    const QString css = normalizedCss(style);
    static const char *const forbidden[] = {
        "javascript:", "vbscript:", "@import", "expression(", "-moz-binding", "behavior",
        // Functions that load images from a string as well as from url().
        "image(", "image-set(", "cross-fade(", "element(", "src(",
    };
    for (const char *word : forbidden) {
        if (css.contains(QLatin1String(word)))
            return false;
    }
    for (qsizetype at = css.indexOf(QLatin1String("url(")); at >= 0; at = css.indexOf(QLatin1String("url("), at + 4)) {
        qsizetype i = at + 4;
        while (i < css.size() && isCssWhiteSpace(css[i]))
            ++i;
        if (i < css.size() && (css[i] == u'"' || css[i] == u'\''))
            ++i;
        while (i < css.size() && isCssWhiteSpace(css[i]))
            ++i;
        const QStringView target = QStringView(css).mid(i);
        if (!target.startsWith(u'#') && !isEmbeddedImage(target))
            return false;
    }
    return true;
}

bool SVGSanitizer::isSafeLink(const QString &value)
{
    // What a URL parser ignores: surrounding spaces and controls, tabs and line breaks
    // anywhere.
    QString link;
    link.reserve(value.size());
    for (QChar c : value) {
        if (c != u'\t' && c != u'\n' && c != u'\r')
            link += c;
    }
    qsizetype start = 0;
    qsizetype end = link.size();
    while (start < end && link[start].unicode() <= 0x20)
        ++start;
    while (end > start && link[end - 1].unicode() <= 0x20)
        --end;
    const QString lowered = link.mid(start, end - start).toLower();
    return lowered.startsWith(QLatin1Char('#')) || isEmbeddedImage(lowered);
}
