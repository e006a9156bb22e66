#pragma once

#include <QLatin1StringView>
#include <QString>

// Makes HTML from the clipboard safe to save as a page that a browser opens: it runs
// no script and loads nothing from outside the file, whatever the HTML held. The text
// is parsed as a browser parses it (Gumbo, HTML5) and written anew from an allow-list:
// text, the elements of documents (headings, paragraphs, lists, tables, quotes, code,
// inline marks, links, pictures) and their presentational attributes. Everything
// else goes: scripts, frames, objects, forms, media, SVG and MathML (whose parsing
// rules are where sanitisers fail), comments, event handlers, links other than web,
// mail and in-page ones, pictures other than embedded PNG, JPEG, GIF or WebP, and
// styles that import or refer outside. Unknown elements give up their tags but keep
// their text; elements below maximumDepth keep only their text.
//
// The page written has our own head: the character set, a Content-Security-Policy
// that forbids scripts, frames and every outside load as a second line of defence,
// and the clip's title and safe style sheets.
//
// Pure functions, safe on any thread.
class HTMLSanitizer {
public:
    // Elements deeper than this keep their text but not their tags (browsers stop
    // nesting at 512 themselves).
    static constexpr int maximumDepth = 256;
    // HTML that may nest deeper than this (counted as tags open, HTMLSanitizer.cpp's
    // estimatedDepth) is shown as its source text instead: the parser's time grows
    // much faster than the depth (10,000 open divs take a second, 40,000 half a
    // minute), and documents people copy nest a few dozen levels.
    static constexpr int maximumParseDepth = 1024;
    // The policy of every page the HTML export writes: styles and embedded pictures
    // and fonts of the page itself, nothing else.
    static constexpr QLatin1StringView contentSecurityPolicy{
        "default-src 'none'; style-src 'unsafe-inline'; img-src data:; font-src data:; base-uri 'none'; "
        "form-action 'none'"};
    // The meta element that carries the policy, for every page's head.
    static QString policyMeta();

    // The whole page for `html`, a document or a fragment.
    static QString sanitizedPage(const QString &html);
};
