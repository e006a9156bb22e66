#include "MenuButtons.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

cv::Mat MenuButtons::without(const cv::Mat &text, int textHeight)
{
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(text, labels, stats, centroids, 8, CV_32S);
    const auto boxOf = [&](int i) {
        return cv::Rect(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                        stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
    };
    const int smallest = std::max(2, textHeight / 6);
    const int largest = std::max(smallest, textHeight / 2);
    std::vector<int> dots;
    for (int i = 1; i < count; ++i) {
        const cv::Rect box = boxOf(i);
        const bool round = std::abs(box.width - box.height) <= std::max(1, box.width / 3);
        const bool filled = stats.at<int>(i, cv::CC_STAT_AREA) * 2 >= box.area();
        if (round && filled && box.width >= smallest && box.width <= largest)
            dots.push_back(i);
    }
    const auto alike = [&](const cv::Rect &a, const cv::Rect &b) {
        return std::abs(a.width - b.width) <= 1 && std::abs(a.height - b.height) <= 1;
    };
    // Three dots in a row, either way, each the next one's size away or less (a pixel
    // either way alike).
    struct Button {
        cv::Rect box;
        bool upright;
    };
    std::vector<Button> buttons;
    for (const bool upright : {false, true}) {
        std::vector<cv::Rect> boxes;
        for (const int i : dots)
            boxes.push_back(boxOf(i));
        const auto along = [&](const cv::Rect &r) { return upright ? r.y : r.x; };
        const auto across = [&](const cv::Rect &r) { return upright ? 2 * r.x + r.width : 2 * r.y + r.height; };
        const auto size = [&](const cv::Rect &r) { return upright ? r.height : r.width; };
        std::sort(boxes.begin(), boxes.end(), [&](const cv::Rect &a, const cv::Rect &b) { return along(a) < along(b); });
        for (size_t k = 0; k < boxes.size(); ++k) {
            std::vector<cv::Rect> row{boxes[k]};
            for (size_t j = k + 1; j < boxes.size() && row.size() < 4; ++j) {
                const cv::Rect &last = row.back();
                const int room = along(boxes[j]) - along(last) - size(last);
                if (room > 3 * size(last))
                    break;
                if (room >= 0 && alike(last, boxes[j]) && std::abs(across(last) - across(boxes[j])) <= 2
                    && (row.size() < 2 || std::abs(room - (along(row[1]) - along(row[0]) - size(row[0]))) <= 1))
                    row.push_back(boxes[j]);
            }
            if (row.size() != 3)
                continue;
            buttons.push_back({row[0] | row[1] | row[2], upright});
        }
    }
    // Alone on its line: no other ink within a letter before or after it.
    std::vector<Button> alone;
    const cv::Rect whole(0, 0, text.cols, text.rows);
    for (const Button &b : buttons) {
        const cv::Rect around = cv::Rect(b.box.x - textHeight, b.box.y, b.box.width + 2 * textHeight, b.box.height) & whole;
        cv::Mat others = text(around).clone();
        others(cv::Rect(b.box.x - around.x, 0, b.box.width, b.box.height)).setTo(0);
        if (cv::countNonZero(others) == 0)
            alone.push_back(b);
    }
    // Three at one place down the table, under no heading of their own: a column of
    // buttons with its own heading ("操作") is a column of the table, its cells laid out
    // with the rest.
    cv::Mat out = text.clone();
    for (const Button &b : alone) {
        std::vector<cv::Rect> column;
        for (const Button &o : alone) {
            if (o.upright == b.upright && std::abs((o.box.x + o.box.br().x) - (b.box.x + b.box.br().x)) <= textHeight
                && alike(o.box, b.box))
                column.push_back(o.box);
        }
        if (column.size() < 3)
            continue;
        std::sort(column.begin(), column.end(), [](const cv::Rect &a, const cv::Rect &c) { return a.y < c.y; });
        int pitch = INT_MAX;
        for (size_t k = 1; k < column.size(); ++k)
            pitch = std::min(pitch, column[k].y - column[k - 1].y);
        cv::Rect across = column.front();
        for (const cv::Rect &r : column)
            across |= r;
        // Where the header's line stands: a row's height over the first button, less the
        // half letter that parts a line from the next.
        const int bottom = column.front().y - textHeight / 2;
        const int top = column.front().y + column.front().height / 2 - pitch * 3 / 2;
        const cv::Rect heading =
            cv::Rect(across.x - textHeight, top, across.width + 2 * textHeight, bottom - top) & whole;
        if (!heading.empty() && cv::countNonZero(text(heading)) > 0)
            continue;
        out(b.box).setTo(0);
    }
    return out;
}
