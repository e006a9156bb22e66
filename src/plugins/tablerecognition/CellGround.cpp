#include "CellGround.h"

#include "TextGround.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace {

// The pixels of the frame one pixel wide along the edge of `box`.
std::vector<uchar> frameOf(const cv::Mat &picture, const cv::Rect &box)
{
    std::vector<uchar> out;
    for (int x = box.x; x < box.br().x; ++x) {
        out.push_back(picture.at<uchar>(box.y, x));
        out.push_back(picture.at<uchar>(box.br().y - 1, x));
    }
    for (int y = box.y + 1; y < box.br().y - 1; ++y) {
        out.push_back(picture.at<uchar>(y, box.x));
        out.push_back(picture.at<uchar>(y, box.br().x - 1));
    }
    return out;
}

// `found` (a cell's ink, just inside its lines) without the lines' soft edges: straight
// runs along the cell's sides longer than a letter's stroke, and the marks that touch a
// side and stay within a few pixels of it (along a side, shorter than a letter's stem)
// or span the cell. A letter's stroke that reaches a side runs on into the cell and
// stays: a print's tight padding sets a bold heading's tall letters a pixel off its rule
// ("Population" read "opu n" without its P, l, t and i), and a capital I beside the rule
// is a stem as narrow as a line's edge but as tall as the letters.
void withoutLineEdges(cv::Mat &found, int textHeight)
{
    const int near = std::max(2, textHeight / 4);
    const int longRun = 2 * textHeight;
    const auto clearRuns = [longRun](cv::Mat line) {
        cv::Mat flat = line;
        if (line.rows != 1)
            flat = line.t();
        int start = -1;
        for (int i = 0; i <= flat.cols; ++i) {
            const bool on = i < flat.cols && flat.at<uchar>(0, i) != 0;
            if (on && start < 0)
                start = i;
            if (!on && start >= 0) {
                if (i - start >= longRun)
                    (line.rows == 1 ? line.colRange(start, i) : line.rowRange(start, i)).setTo(0);
                start = -1;
            }
        }
    };
    for (int k = 0; k < near; ++k) {
        if (k < found.rows) {
            clearRuns(found.row(k));
            clearRuns(found.row(found.rows - 1 - k));
        }
        if (k < found.cols) {
            clearRuns(found.col(k));
            clearRuns(found.col(found.cols - 1 - k));
        }
    }
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(found, labels, stats, centroids, 8, CV_32S);
    std::vector<bool> edge(size_t(std::max(count, 1)), false);
    for (int i = 1; i < count; ++i) {
        const int x = stats.at<int>(i, cv::CC_STAT_LEFT);
        const int y = stats.at<int>(i, cv::CC_STAT_TOP);
        const int width = stats.at<int>(i, cv::CC_STAT_WIDTH);
        const int height = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        const bool top = y == 0;
        const bool bottom = y + height == found.rows;
        const bool left = x == 0;
        const bool right = x + width == found.cols;
        edge[size_t(i)] = ((top || bottom) && height <= near) || ((left || right) && width <= near && height * 3 < textHeight * 2)
            || (top && bottom) || (left && right);
    }
    for (int y = 0; y < found.rows; ++y) {
        for (int x = 0; x < found.cols; ++x) {
            if (edge[size_t(labels.at<int>(y, x))])
                found.at<uchar>(y, x) = 0;
        }
    }
}

} // namespace

int CellGround::even(const cv::Mat &original, cv::Mat &letters, cv::Mat &ink, const std::vector<TableGrid> &grids,
                     int textHeight)
{
    int changed = 0;
    const cv::Rect picture(0, 0, original.cols, original.rows);
    for (const TableGrid &grid : grids) {
        for (const TableGrid::Cell &cell : grid.cells) {
            // Just inside the lines: a line's soft edge is no ground.
            const cv::Rect box = cv::Rect(cell.box.x + 1, cell.box.y + 1, cell.box.width - 2, cell.box.height - 2) & picture;
            if (box.width < 4 || box.height < 4)
                continue;
            // The ground is plain where nearly all of the frame is on one side of the
            // threshold: a cell half on a band and half on paper is left as it is.
            // A band lighter than that counts where the letters picture turned it over (a
            // selected row's grey of light letters).
            const std::vector<uchar> frame = frameOf(original, box);
            const std::vector<uchar> turned = frameOf(letters, box);
            std::ptrdiff_t darkCount = 0;
            for (size_t i = 0; i < frame.size(); ++i)
                darkCount += frame[i] < TextGround::darkBelow || turned[i] == 255 - frame[i] ? 1 : 0;
            const bool dark = darkCount * 10 >= std::ptrdiff_t(frame.size()) * 9;
            if (!dark && darkCount * 10 > std::ptrdiff_t(frame.size()))
                continue;
            cv::Mat want = dark ? cv::Mat(255 - original(box)) : original(box).clone();
            cv::Mat differs;
            cv::absdiff(want, letters(box), differs);
            if (cv::countNonZero(differs > 1) == 0)
                continue;
            want.copyTo(letters(box));
            // The ink as the layout finds it (TextGround::lifted, LocalTableRecognizer::inkOf):
            // the ground lifted to paper, then what is darker than its surroundings.
            std::vector<uchar> ground = frameOf(want, cv::Rect(0, 0, box.width, box.height));
            std::nth_element(ground.begin(), ground.begin() + ground.size() / 2, ground.end());
            cv::Mat paper;
            want.convertTo(paper, CV_8U, 255.0 / std::max<int>(1, ground[ground.size() / 2]));
            const int window = std::max(25, 2 * textHeight + 1) | 1;
            cv::Mat found;
            cv::adaptiveThreshold(paper, found, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, window, 20);
            withoutLineEdges(found, textHeight);
            found.copyTo(ink(box));
            ++changed;
        }
    }
    return changed;
}
