#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class ImageExportTemplateFile;

// How a text clip looks as page images: the cover title's and the body's fonts, sizes
// and colours, the line height, the page's size and margin, page numbers, ruled lines
// and whether a horizontal rule starts a new page. Sizes are points; the export scale
// chosen at export time turns them into pixels.
//
// Every style the program holds is in range: the constructor clamps the numbers and
// normalises the colours, and a style read from a file goes through the same
// constructor, so a hand-edited file (a width of 0, a colour "#2f6fed", a margin wider
// than the page) never reaches the renderer unchecked.
class ImageExportStyle {
public:
    // The ranges the constructor keeps, as an editor offers them.
    static constexpr int minimumCoverSize = 16, maximumCoverSize = 96;
    static constexpr int minimumBodySize = 10, maximumBodySize = 40;
    static constexpr double minimumLineHeight = 1, maximumLineHeight = 3;
    static constexpr int minimumPageWidth = 320, maximumPageWidth = 2000;
    static constexpr int minimumPageHeight = 320, maximumPageHeight = 4000;
    static constexpr int minimumPageMargin = 12, maximumPageMargin = 200;
    // The margin never leaves less than this for the text, across or down the page:
    // a 320-point page keeps at most 80 points of margin.
    static constexpr int minimumTextArea = 160;

    static inline const QString bottomLeft = QStringLiteral("bottom-left");
    static inline const QString bottomCenter = QStringLiteral("bottom-center");
    static inline const QString bottomRight = QStringLiteral("bottom-right");

    // The first built-in style, "浅色".
    ImageExportStyle();
    // Clamps every number to its range (a line height that is not a number becomes 1),
    // normalises the colours (six upper-case hexadecimal digits, else the field's
    // fallback), limits the margin by the page size, and replaces a page-number
    // position that is not exactly one of the three by "bottom-right".
    ImageExportStyle(const QString &coverFont, qint64 coverSize, const QString &coverColor, const QString &bodyFont,
        qint64 bodySize, const QString &bodyColor, double lineHeight, const QString &theme,
        const QString &backgroundColor, const QString &headingColor, const QString &boldColor,
        const QString &codeBackground, qint64 pageWidth, qint64 pageHeight, qint64 pageMargin, bool showPageNumber,
        const QString &pageNumberPosition, bool pageLines, bool pageBreakOnRule);

    QString coverFont;
    int coverSize;
    QString coverColor;
    QString bodyFont;
    int bodySize;
    QString bodyColor;
    double lineHeight;
    QString theme; // a label for the user; rendering does not read it
    QString backgroundColor;
    QString headingColor;
    QString boldColor;
    QString codeBackground;
    int pageWidth;
    int pageHeight;
    int pageMargin;
    bool showPageNumber;
    QString pageNumberPosition;
    bool pageLines;
    bool pageBreakOnRule;

    bool operator==(const ImageExportStyle &) const = default;

    // The same values passed through the constructor again: for fields an editor
    // assigned directly.
    ImageExportStyle clamped() const;
    // The largest margin a page of this size keeps.
    static int maximumMarginFor(int pageWidth, int pageHeight);

    // The colour fallbacks, those of the first built-in style.
    static inline const QString coverColorFallback = QStringLiteral("2B2B2B");
    static inline const QString bodyColorFallback = QStringLiteral("3A3A3A");
    static inline const QString backgroundColorFallback = QStringLiteral("FFFFFF");
    static inline const QString headingColorFallback = QStringLiteral("2F6FED");
    static inline const QString boldColorFallback = QStringLiteral("1F1F1F");
    static inline const QString codeBackgroundFallback = QStringLiteral("F4F4F5");

    // The ten built-in styles in their order, each with a new random id, named by
    // `name` applied to the Chinese name ("浅色", "象牙", ...), which is also the name's
    // localisation key.
    static QList<ImageExportTemplateFile> presets(const std::function<QString(const QString &)> &name = {});

    // Every key is written. Reading needs every key with its JSON type; the values
    // then go through the constructor.
    QJsonObject toJson() const;
    static std::optional<ImageExportStyle> fromJson(const QJsonValue &value, QString *error = nullptr);
};
