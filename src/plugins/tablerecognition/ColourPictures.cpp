#include "ColourPictures.h"


#include <QImage>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>

namespace {

// Antialiasing mixes a coloured edge with the ground; the picture's own colours stand far
// further from grey than that, and than the greys and muted tints of themes.
constexpr int strongColour = 64;

} // namespace

cv::Mat ColourPictures::chromaOf(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    cv::Mat chroma(rgb.height(), rgb.width(), CV_8U);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        uchar *out = chroma.ptr(y);
        for (int x = 0; x < rgb.width(); ++x) {
            const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            out[x] = uchar(std::max({r, g, b}) - std::min({r, g, b}));
        }
    }
    return chroma;
}

void ColourPictures::leaveOutBeforeText(TableGrid &grid, cv::Mat &textInk, const cv::Mat &chroma, int textHeight)
{
    if (chroma.size() != textInk.size() || textHeight <= 0)
        return;
    const cv::Rect whole(0, 0, textInk.cols, textInk.rows);
    // The picture's parts (a bug's legs, sparkles, a globe's meridians) are one picture
    // across gaps narrower than a space.
    const int bridge = std::max(2, textHeight / 5);
    for (TableGrid::Cell &cell : grid.cells) {
        const cv::Rect box = cell.box & whole;
        if (box.width < 2 * textHeight || box.height < textHeight)
            continue;
        cv::Mat ink = textInk(box);
        const cv::Mat coloured = chroma(box) >= strongColour;
        const cv::Mat either = ink | coloured;
        cv::Mat labels, stats, centres;
        const int count = cv::connectedComponentsWithStats(either, labels, stats, centres, 8, CV_32S);
        const auto rectOf = [&](int label) {
            return cv::Rect(stats.at<int>(label, cv::CC_STAT_LEFT), stats.at<int>(label, cv::CC_STAT_TOP),
                            stats.at<int>(label, cv::CC_STAT_WIDTH), stats.at<int>(label, cv::CC_STAT_HEIGHT));
        };
        // The first line's first shape: the leftmost of those that start within a letter of
        // the cell's highest ink (a wrapped cell's next lines stand lower).
        int top = INT_MAX;
        for (int label = 1; label < count; ++label)
            top = std::min(top, rectOf(label).y);
        int seed = 0;
        for (int label = 1; label < count; ++label) {
            if (rectOf(label).y < top + textHeight && (seed == 0 || rectOf(label).x < rectOf(seed).x))
                seed = label;
        }
        if (seed == 0)
            continue;
        std::vector<bool> inPicture(size_t(count), false);
        inPicture[size_t(seed)] = true;
        cv::Rect picture = rectOf(seed);
        for (bool grew = true; grew;) {
            grew = false;
            for (int label = 1; label < count; ++label) {
                const cv::Rect r = rectOf(label);
                const bool beside = r.x <= picture.br().x + bridge && r.br().x >= picture.x - bridge;
                const bool level = r.y < picture.br().y && r.br().y > picture.y;
                if (!inPicture[size_t(label)] && beside && level && r.y < top + textHeight) {
                    inPicture[size_t(label)] = true;
                    picture |= r;
                    grew = true;
                }
            }
        }
        // One shape a line high (taller than the capitals and figures), about as wide as tall.
        if (picture.height * 20 < textHeight * 21 || picture.height > 2 * textHeight || picture.width * 2 < picture.height
            || picture.height * 3 < picture.width * 2 || picture.width * 5 > textHeight * 11)
            continue;
        if (cv::countNonZero(coloured(picture)) * 5 < picture.area())
            continue;
        // Words after it on its line, their ink not coloured as the picture is.
        int words = INT_MAX;
        for (int label = 1; label < count; ++label) {
            const cv::Rect r = rectOf(label);
            if (!inPicture[size_t(label)] && r.x >= picture.br().x && r.y < picture.br().y && r.br().y > picture.y)
                words = std::min(words, r.x);
        }
        if (words == INT_MAX)
            continue;
        const cv::Rect line(words, picture.y, box.width - words, picture.height);
        const int lineInk = cv::countNonZero(either(line));
        const int lineColoured = cv::countNonZero(coloured(line));
        if (lineInk == 0 || lineColoured * 2 > lineInk)
            continue;
        // Text drawn for an LCD colours the edges of every letter (the screen's stripes stand
        // side by side): a first letter is then no more coloured than the words after it.
        const int pictureInk = std::max(1, cv::countNonZero(either(picture)));
        if (cv::countNonZero(coloured(picture)) * qint64(lineInk) < 2 * qint64(lineColoured) * pictureInk)
            continue;
        // Taken out of the text; where nothing of the cell stands under it (no wrapped line
        // set from the cell's edge), the cell starts at its words.
        for (int y = picture.y; y < picture.br().y; ++y) {
            for (int x = picture.x; x < picture.br().x; ++x) {
                if (inPicture[size_t(labels.at<int>(y, x))])
                    ink.at<uchar>(y, x) = 0;
            }
        }
        const cv::Rect under(0, picture.br().y, words, box.height - picture.br().y);
        if (under.height > 0 && cv::countNonZero(ink(under)) > 0)
            continue;
        const int room = std::min(std::max(1, textHeight / 4), (words - picture.br().x) / 2);
        const int left = box.x + words - room;
        cell.box.width = cell.box.br().x - left;
        cell.box.x = left;
    }
}
