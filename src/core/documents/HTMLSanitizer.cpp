#include "documents/HTMLSanitizer.h"

#include "documents/SVGSanitizer.h"

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

using namespace std::string_view_literals;

// Gumbo frees its tree recursively, which a document nested a million levels deep
// turns into a stack overflow. Every block it takes is kept here instead and freed
// at once when the parse is done with.
class ParseMemory {
public:
    ~ParseMemory()
    {
        for (void *block : m_blocks)
            std::free(block);
    }
    static void *allocate(void *self, size_t size)
    {
        void *block = std::malloc(size ? size : 1);
        if (block)
            static_cast<ParseMemory *>(self)->m_blocks.insert(block);
        return block;
    }
    static void release(void *self, void *block)
    {
        if (block && static_cast<ParseMemory *>(self)->m_blocks.erase(block))
            std::free(block);
    }

private:
    std::unordered_set<void *> m_blocks;
};

bool among(std::string_view name, std::initializer_list<std::string_view> names)
{
    for (std::string_view candidate : names) {
        if (candidate == name)
            return true;
    }
    return false;
}

enum class Treatment { keep, unwrap, drop };

Treatment treatmentOf(std::string_view name)
{
    // The elements of documents.
    if (among(name, {"a"sv, "abbr"sv, "address"sv, "article"sv, "aside"sv, "b"sv, "bdi"sv, "bdo"sv, "big"sv,
                     "blockquote"sv, "br"sv, "caption"sv, "center"sv, "cite"sv, "code"sv, "col"sv, "colgroup"sv,
                     "data"sv, "dd"sv, "del"sv, "details"sv, "dfn"sv, "div"sv, "dl"sv, "dt"sv, "em"sv,
                     "figcaption"sv, "figure"sv, "font"sv, "footer"sv, "h1"sv, "h2"sv, "h3"sv, "h4"sv, "h5"sv,
                     "h6"sv, "header"sv, "hgroup"sv, "hr"sv, "i"sv, "img"sv, "ins"sv, "kbd"sv, "li"sv, "main"sv,
                     "mark"sv, "nav"sv, "ol"sv, "p"sv, "pre"sv, "q"sv, "rp"sv, "rt"sv, "ruby"sv, "s"sv, "samp"sv,
                     "section"sv, "small"sv, "span"sv, "strike"sv, "strong"sv, "sub"sv, "summary"sv, "sup"sv,
                     "table"sv, "tbody"sv, "td"sv, "tfoot"sv, "th"sv, "thead"sv, "time"sv, "tr"sv, "tt"sv, "u"sv,
                     "ul"sv, "var"sv, "wbr"sv}))
        return Treatment::keep;
    // What runs, loads, embeds or asks for input, and content that is no text of the
    // page (raw text elements whose rules differ between parsers).
    if (among(name, {"script"sv, "noscript"sv, "template"sv, "iframe"sv, "frame"sv, "frameset"sv, "noframes"sv,
                     "object"sv, "embed"sv, "applet"sv, "param"sv, "audio"sv, "video"sv, "source"sv, "track"sv,
                     "canvas"sv, "map"sv, "area"sv, "svg"sv, "math"sv, "textarea"sv, "select"sv, "option"sv,
                     "optgroup"sv, "datalist"sv, "input"sv, "link"sv, "meta"sv, "base"sv, "xmp"sv, "plaintext"sv,
                     "noembed"sv, "title"sv, "head"sv, "dialog"sv, "portal"sv, "style"sv}))
        return Treatment::drop;
    // Forms, buttons, unknown and custom elements: their text stays.
    return Treatment::unwrap;
}

bool isVoid(std::string_view name)
{
    return among(name, {"br"sv, "hr"sv, "img"sv, "wbr"sv, "col"sv});
}

bool isPresentationalAttribute(std::string_view name)
{
    return among(name, {"title"sv, "lang"sv, "dir"sv, "class"sv, "id"sv, "align"sv, "valign"sv, "width"sv,
                        "height"sv, "border"sv, "cellpadding"sv, "cellspacing"sv, "bgcolor"sv, "color"sv, "face"sv,
                        "size"sv, "colspan"sv, "rowspan"sv, "span"sv, "start"sv, "reversed"sv, "type"sv, "value"sv,
                        "alt"sv, "datetime"sv, "headers"sv, "scope"sv, "abbr"sv, "nowrap"sv, "open"sv, "hidden"sv,
                        "summary"sv, "frame"sv, "rules"sv, "clear"sv, "compact"sv, "noshade"sv, "translate"sv});
}

// A link a click may follow: within the page, web, mail, or relative to the file.
bool isSafeHref(const char *raw)
{
    QByteArray value;
    for (const char *c = raw; *c; ++c) {
        // Browsers drop tabs and line breaks inside a URL and controls and spaces
        // around it: "java\tscript:" is "javascript:".
        if (static_cast<unsigned char>(*c) > 0x20)
            value += *c;
    }
    value = value.toLower();
    const qsizetype end = value.indexOf(':');
    if (end < 0)
        return true;
    for (char c : {'/', '?', '#'}) {
        const qsizetype at = value.indexOf(c);
        if (at >= 0 && at < end)
            return true; // the colon is in the path: no scheme
    }
    const QByteArray scheme = value.left(end);
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

class Writer {
public:
    QByteArray out;

    void text(const char *text)
    {
        for (const char *c = text; *c; ++c) {
            switch (*c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += *c;
            }
        }
    }

    void attributeValue(const char *value)
    {
        for (const char *c = value; *c; ++c) {
            switch (*c) {
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += *c;
            }
        }
    }

    // The attributes that may stay on `element`; none that handle events or load.
    void attributes(std::string_view element, const GumboVector &list)
    {
        for (unsigned i = 0; i < list.length; ++i) {
            const auto *attribute = static_cast<const GumboAttribute *>(list.data[i]);
            const std::string_view name(attribute->name);
            const QString value = QString::fromUtf8(attribute->value);
            bool keep = isPresentationalAttribute(name);
            if (name == "style"sv)
                keep = SVGSanitizer::isSafeLocalStyle(value);
            else if (name == "href"sv)
                keep = element == "a"sv && isSafeHref(attribute->value);
            else if (name == "src"sv)
                keep = element == "img"sv && isSafePicture(attribute->value);
            if (!keep)
                continue;
            out += ' ';
            out += attribute->name;
            out += "=\"";
            attributeValue(attribute->value);
            out += '"';
        }
    }

    static bool isSafePicture(const char *value)
    {
        const QString link = QString::fromUtf8(value).trimmed();
        return !link.startsWith(QLatin1Char('#')) && SVGSanitizer::isSafeLink(link);
    }

    // A style sheet of the page itself: kept whole when it refers to nothing outside
    // and cannot end its element early, else dropped.
    void styleSheet(const GumboElement &element)
    {
        QByteArray css;
        for (unsigned i = 0; i < element.children.length; ++i) {
            const auto *child = static_cast<const GumboNode *>(element.children.data[i]);
            if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE)
                css += child->v.text.text;
        }
        if (css.contains('<') || !SVGSanitizer::isSafeLocalStyle(QString::fromUtf8(css)))
            return;
        out += "<style>";
        out += css;
        out += "</style>";
    }

    void title(const GumboElement &element)
    {
        out += "<title>";
        for (unsigned i = 0; i < element.children.length; ++i) {
            const auto *child = static_cast<const GumboNode *>(element.children.data[i]);
            if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE)
                text(child->v.text.text);
        }
        out += "</title>";
    }

    // The children of `parent`, depth first without recursion: a document may nest
    // deeper than any stack.
    void children(const GumboElement &parent)
    {
        struct Frame {
            const GumboVector *children;
            unsigned next;
            const char *endTag; // null for an element whose tags were left out
            int depth;
        };
        std::vector<Frame> stack{{&parent.children, 0, nullptr, 0}};
        while (!stack.empty()) {
            Frame &frame = stack.back();
            if (frame.next >= frame.children->length) {
                if (frame.endTag) {
                    out += "</";
                    out += frame.endTag;
                    out += '>';
                }
                stack.pop_back();
                continue;
            }
            const auto *node = static_cast<const GumboNode *>(frame.children->data[frame.next++]);
            const int depth = frame.depth;
            if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE) {
                text(node->v.text.text);
                continue;
            }
            // Comments, CDATA of foreign content and templates go.
            if (node->type != GUMBO_NODE_ELEMENT)
                continue;
            const GumboElement &element = node->v.element;
            // SVG and MathML inside HTML: their parsing rules are where sanitisers fail.
            if (element.tag_namespace != GUMBO_NAMESPACE_HTML)
                continue;
            const char *name = element.tag == GUMBO_TAG_UNKNOWN ? "" : gumbo_normalized_tagname(element.tag);
            if (std::string_view(name) == "style"sv) {
                styleSheet(element);
                continue;
            }
            const Treatment treatment = treatmentOf(name);
            if (treatment == Treatment::drop)
                continue;
            if (treatment == Treatment::unwrap || depth >= HTMLSanitizer::maximumDepth) {
                stack.push_back({&element.children, 0, nullptr, depth});
                continue;
            }
            if (std::string_view(name) == "img"sv && !hasSafePicture(element))
                continue;
            out += '<';
            out += name;
            attributes(name, element.attributes);
            out += '>';
            if (isVoid(name))
                continue;
            // The parser drops a line break right after <pre>: one more keeps the text's own.
            if (std::string_view(name) == "pre"sv && element.children.length > 0) {
                const auto *first = static_cast<const GumboNode *>(element.children.data[0]);
                if ((first->type == GUMBO_NODE_TEXT || first->type == GUMBO_NODE_WHITESPACE)
                    && first->v.text.text[0] == '\n')
                    out += '\n';
            }
            stack.push_back({&element.children, 0, name, depth + 1});
        }
    }

    static bool hasSafePicture(const GumboElement &element)
    {
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto *attribute = static_cast<const GumboAttribute *>(element.attributes.data[i]);
            if (std::string_view(attribute->name) == "src"sv)
                return isSafePicture(attribute->value);
        }
        return false;
    }
};

// How deep the HTML nests at most, counted the simple way: a start tag opens, an end
// tag closes, and void elements and the ones an HTML parser closes by itself (p, li,
// td, ...) open nothing. It errs on the deep side (a tag left open stays open).
int estimatedDepth(const QByteArray &html)
{
    int depth = 0;
    int deepest = 0;
    const qsizetype size = html.size();
    for (qsizetype at = html.indexOf('<'); at >= 0 && at + 1 < size; at = html.indexOf('<', at + 1)) {
        const char next = html[at + 1];
        if (next == '!') {
            const qsizetype end = html.indexOf("-->", at);
            if (end < 0)
                break;
            at = end;
            continue;
        }
        if (next == '/') {
            depth = std::max(depth - 1, 0);
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(next)))
            continue;
        qsizetype end = at + 1;
        while (end < size && (std::isalnum(static_cast<unsigned char>(html[end])) || html[end] == '-'))
            ++end;
        const std::string_view name(html.constData() + at + 1, size_t(end - at - 1));
        const qsizetype close = html.indexOf('>', end);
        const bool selfClosing = close > 0 && html[close - 1] == '/';
        if (selfClosing
            || among(name, {"area"sv, "base"sv, "br"sv, "col"sv, "embed"sv, "hr"sv, "img"sv, "input"sv, "link"sv,
                            "meta"sv, "param"sv, "source"sv, "track"sv, "wbr"sv, "p"sv, "li"sv, "dt"sv, "dd"sv,
                            "tr"sv, "td"sv, "th"sv, "option"sv, "optgroup"sv, "thead"sv, "tbody"sv, "tfoot"sv,
                            "rb"sv, "rt"sv, "rp"sv, "colgroup"sv, "caption"sv}))
            continue;
        deepest = std::max(deepest, ++depth);
    }
    return deepest;
}

const GumboElement *childElement(const GumboNode *parent, GumboTag tag)
{
    const GumboVector &children = parent->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto *child = static_cast<const GumboNode *>(children.data[i]);
        if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == tag)
            return &child->v.element;
    }
    return nullptr;
}

} // namespace

QString HTMLSanitizer::policyMeta()
{
    return QLatin1String("<meta http-equiv=\"Content-Security-Policy\" content=\"") + contentSecurityPolicy
        + QLatin1String("\">");
}

QString HTMLSanitizer::sanitizedPage(const QString &html)
{
    const QByteArray source = html.toUtf8();
    if (estimatedDepth(source) > maximumParseDepth) {
        // The text shown as text: parsing it would take minutes.
        Writer w;
        w.out += "<!doctype html><html><head><meta charset=\"utf-8\">";
        w.out += policyMeta().toUtf8();
        w.out += "</head><body><pre style=\"white-space:pre-wrap\">";
        w.text(source.constData());
        w.out += "</pre></body></html>";
        return QString::fromUtf8(w.out);
    }
    ParseMemory memory;
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &ParseMemory::allocate;
    options.deallocator = &ParseMemory::release;
    options.userdata = &memory;
    // Errors are of no use here; recording them would only cost memory.
    options.max_errors = 0;
    // The tree is freed with `memory`, never through gumbo_destroy_output.
    GumboOutput *output = gumbo_parse_with_options(&options, source.constData(), size_t(source.size()));

    Writer w;
    w.out.reserve(source.size() + 512);
    w.out += "<!doctype html><html";
    if (output && output->root->type == GUMBO_NODE_ELEMENT) {
        const GumboVector &attributes = output->root->v.element.attributes;
        for (unsigned i = 0; i < attributes.length; ++i) {
            const auto *attribute = static_cast<const GumboAttribute *>(attributes.data[i]);
            if (among(attribute->name, {"lang"sv, "dir"sv})) {
                w.out += ' ';
                w.out += attribute->name;
                w.out += "=\"";
                w.attributeValue(attribute->value);
                w.out += '"';
            }
        }
    }
    w.out += "><head><meta charset=\"utf-8\">";
    w.out += policyMeta().toUtf8();
    w.out += "<meta name=\"viewport\" content=\"width=device-width\">";
    const GumboElement *head = output ? childElement(output->root, GUMBO_TAG_HEAD) : nullptr;
    const GumboElement *body = output ? childElement(output->root, GUMBO_TAG_BODY) : nullptr;
    if (head) {
        for (unsigned i = 0; i < head->children.length; ++i) {
            const auto *child = static_cast<const GumboNode *>(head->children.data[i]);
            if (child->type != GUMBO_NODE_ELEMENT)
                continue;
            if (child->v.element.tag == GUMBO_TAG_TITLE)
                w.title(child->v.element);
            else if (child->v.element.tag == GUMBO_TAG_STYLE)
                w.styleSheet(child->v.element);
        }
    }
    w.out += "</head><body";
    if (body)
        w.attributes("body", body->attributes);
    w.out += '>';
    if (body)
        w.children(*body);
    w.out += "</body></html>";
    return QString::fromUtf8(w.out);
}
