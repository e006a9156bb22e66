#pragma once

#include "documents/TextRun.h"
#include "styles/ImageExportStyle.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>

#include <optional>

// A style's fonts and colours, made once per export, and how runs of text take them.
// Thread-safe to read.
class PageLook {
public:
    explicit PageLook(const ImageExportStyle &style);

    const ImageExportStyle &style() const { return m_style; }
    // The body size and the line height factor.
    double bodySize() const { return m_style.bodySize; }
    double lineHeight() const { return m_style.lineHeight; }
    // The space after a paragraph, and the extra space between the lines of body text.
    double paragraphSpacing() const { return 0.7 * bodySize(); }
    double bodyLineSpacing() const { return (lineHeight() - 1) * bodySize(); }

    QColor body, bold, heading, codeBackground, background, cover;
    QFont bodyFont, boldFont, codeFont, coverFont, headingFonts[6], pageNumberFont;

    // The colour of a style field at an opacity.
    static QColor color(const QString &hex, double alpha = 1);

    // Appends the runs' text to `text` and their looks to `formats`: the body font (bold
    // runs in bold and the bold colour), code in the fixed font on the code background,
    // italic slanted, struck through, links underlined. Line breaks within a run become
    // line separators. `foreground` replaces every colour (quotes, header cells) and
    // `font` every font but keeps the runs' other looks.
    void appendRuns(const QList<TextRun> &runs, QString *text, QList<QTextLayout::FormatRange> *formats,
                    const std::optional<QColor> &foreground = std::nullopt,
                    const std::optional<QFont> &font = std::nullopt) const;
    // The runs' text alone, line breaks as line separators.
    static QString plainText(const QList<TextRun> &runs);

private:
    ImageExportStyle m_style;
};
