/*
 * Derives the fonts and colours of an export from its style, and turns runs of text into the
 * string and format ranges that a QTextLayout takes. The constructor works from the clamped style
 * and fills every field; the other methods only read them.
 */
#include "export/PageLook.h"

#include "export/PageFonts.h"

namespace {
// Heading sizes as multiples of the body size, largest first: a body size of 20 gives 32 down to
// 20.
const double headingFactors[6] = {1.6, 1.35, 1.2, 1.1, 1.05, 1.0};

QString withSeparators(QString text)
{
    // QTextLayout breaks lines at this character. It replaces one character with one, so range
    // lengths counted before the swap still hold.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}
} // namespace

PageLook::PageLook(const ImageExportStyle &style)
    : m_style(style.clamped())
{
    const ImageExportStyle &s = m_style;
    body = color(s.bodyColor);
    bold = color(s.boldColor);
    heading = color(s.headingColor);
    codeBackground = color(s.codeBackground);
    background = color(s.backgroundColor);
    cover = color(s.coverColor);
    bodyFont = PageFonts::named(s.bodyFont, s.bodySize, false);
    boldFont = PageFonts::named(s.bodyFont, s.bodySize, true);
    codeFont = PageFonts::code(s.bodySize - 1);
    coverFont = PageFonts::named(s.coverFont, s.coverSize, false);
    for (int level = 0; level < 6; ++level)
        headingFonts[level] = PageFonts::named(s.bodyFont, headingFactors[level] * s.bodySize, true);
    // Three points below the body size but at least 9: 20 gives 17, and 11 gives 9.
    pageNumberFont = PageFonts::system(std::max(s.bodySize - 3, 9));
}

QColor PageLook::color(const QString &hex, double alpha)
{
    QColor result(QLatin1Char('#') + hex);
    // Text that does not parse as a colour is drawn in black.
    if (!result.isValid())
        result = Qt::black;
    result.setAlphaF(float(alpha));
    return result;
}

QString PageLook::plainText(const QList<TextRun> &runs)
{
    QString text;
    for (const TextRun &run : runs)
        text += run.text;
    return withSeparators(text);
}

void PageLook::appendRuns(const QList<TextRun> &runs, QString *text, QList<QTextLayout::FormatRange> *formats,
                          const std::optional<QColor> &foreground, const std::optional<QFont> &font) const
{
    for (const TextRun &run : runs) {
        if (run.text.isEmpty())
            continue;
        QTextCharFormat format;
        QFont face = run.code ? codeFont : (run.bold ? boldFont : bodyFont);
        if (font)
            face = *font;
        // Set after `font` may have replaced the face, or the replacement would wipe them out.
        face.setItalic(run.italic);
        face.setStrikeOut(run.strike);
        face.setUnderline(run.link.has_value());
        format.setFont(face);
        format.setForeground(foreground ? *foreground : (run.bold ? bold : body));
        if (run.code)
            format.setBackground(codeBackground);
        // Must come before the text is appended, as the range starts at the current length: after
        // "ab", the run "cd" gets start 2 and length 2.
        formats->append({int(text->size()), int(run.text.size()), format});
        text->append(withSeparators(run.text));
    }
}
