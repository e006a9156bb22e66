#include "TiltCorrection.h"

#include <QImage>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

// How tightly the ink gathers when the picture is turned by `degrees`: the ink of every
// row and every column, squared and summed. A level rule puts all its pixels in one or
// two rows; tilted, it spreads them over as many rows as it drops.
double gathering(const std::vector<cv::Point> &ink, cv::Size size, double degrees)
{
    const double slope = std::tan(degrees * std::numbers::pi / 180);
    const int rowShift = int(std::ceil(std::abs(slope) * size.width)) + 1;
    const int columnShift = int(std::ceil(std::abs(slope) * size.height)) + 1;
    std::vector<int> rows(size_t(size.height + 2 * rowShift), 0);
    std::vector<int> columns(size_t(size.width + 2 * columnShift), 0);
    // In 65536ths of a pixel (fixed point): this runs for every point at every angle tried.
    const std::int64_t step = std::llround(slope * 65536);
    for (const cv::Point &p : ink) {
        // Turned counter-clockwise by `degrees`, a point moves up by its distance from the
        // left edge times the slope, and right by its distance from the top.
        ++rows[size_t(p.y - ((p.x * step + 32768) >> 16) + rowShift)];
        ++columns[size_t(p.x + ((p.y * step + 32768) >> 16) + columnShift)];
    }
    double sum = 0;
    for (const int n : rows)
        sum += double(n) * n;
    for (const int n : columns)
        sum += double(n) * n;
    return sum;
}

} // namespace

double TiltCorrection::tiltOf(const cv::Mat &gray)
{
    if (gray.empty() || gray.rows < 16 || gray.cols < 16)
        return 0;
    // Ink at a contrast that keeps pale rules and the edges of shaded rows; those are the
    // longest straight marks a table has.
    cv::Mat ink;
    cv::adaptiveThreshold(gray, ink, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 25, 12);
    std::vector<cv::Point> points;
    cv::findNonZero(ink, points);
    if (points.size() < 200)
        return 0;
    // Every so many points of a large picture measure its tilt as well, in less time.
    const auto some = [&](size_t most) {
        const size_t step = (points.size() + most - 1) / most;
        std::vector<cv::Point> out;
        out.reserve(points.size() / step + 1);
        for (size_t i = 0; i < points.size(); i += step)
            out.push_back(points[i]);
        return out;
    };
    const auto best = [&](const std::vector<cv::Point> &points, double from, double to, double step) {
        double bestAngle = 0;
        double bestScore = -1;
        for (double a = from; a <= to + step / 2; a += step) {
            // Level wins a tie: a straight picture must come out exactly as it went in.
            const double angle = std::abs(a) < step / 2 ? 0 : a;
            const double score = gathering(points, gray.size(), angle);
            if (score > bestScore || (score == bestScore && angle == 0)) {
                bestScore = score;
                bestAngle = angle;
            }
        }
        return bestAngle;
    };
    // Coarse steps short enough that a rule across a wide picture still falls in a few
    // rows at the step nearest its tilt, then finer ones about that step.
    // The coarse search looks at many angles, each on fewer points.
    const double coarse = best(some(50'000), -largestTilt, largestTilt, 0.05);
    const std::vector<cv::Point> many = some(250'000);
    const double fine = best(many, coarse - 0.05, coarse + 0.05, 0.005);
    // A tilted picture gathers a sixth more or better when turned level (a third and more
    // from a degree up); a level one may gather a hair more at some small angle, where
    // light letters on a dark ground make ink of uneven edges: that is no tilt.
    if (fine == 0 || gathering(many, gray.size(), fine) < clearGain * gathering(many, gray.size(), 0))
        return 0;
    return fine;
}

cv::Mat TiltCorrection::turned(const cv::Mat &picture, double degrees)
{
    const cv::Point2f centre((picture.cols - 1) / 2.0F, (picture.rows - 1) / 2.0F);
    cv::Mat turn = cv::getRotationMatrix2D(centre, degrees, 1.0);
    const cv::Rect2f bounds =
        cv::RotatedRect(centre, cv::Size2f(float(picture.cols), float(picture.rows)), float(degrees)).boundingRect2f();
    const cv::Size size(int(std::ceil(bounds.width)), int(std::ceil(bounds.height)));
    turn.at<double>(0, 2) += (size.width - picture.cols) / 2.0;
    turn.at<double>(1, 2) += (size.height - picture.rows) / 2.0;
    // The corners the turn brings in are ground: the colour most of the picture's edge
    // has, channel by channel.
    cv::Scalar ground;
    for (int c = 0; c < picture.channels(); ++c) {
        std::vector<uchar> edge;
        const auto add = [&](int x, int y) { edge.push_back(picture.ptr(y)[x * picture.channels() + c]); };
        for (int x = 0; x < picture.cols; ++x) {
            add(x, 0);
            add(x, picture.rows - 1);
        }
        for (int y = 0; y < picture.rows; ++y) {
            add(0, y);
            add(picture.cols - 1, y);
        }
        std::nth_element(edge.begin(), edge.begin() + edge.size() / 2, edge.end());
        ground[c] = edge[edge.size() / 2];
    }
    cv::Mat out;
    cv::warpAffine(picture, out, turn, size, cv::INTER_LINEAR, cv::BORDER_CONSTANT, ground);
    return out;
}

QImage TiltCorrection::levelled(const QImage &image, const cv::Mat &letters)
{
    if (image.isNull() || letters.size() != cv::Size(image.width(), image.height()))
        return image;
    const double tilt = tiltOf(letters);
    if (std::abs(tilt) < leastTilt)
        return image;
    const QImage colour = image.convertToFormat(QImage::Format_RGB32);
    const cv::Mat pixels(colour.height(), colour.width(), CV_8UC4, const_cast<uchar *>(colour.constBits()),
                         size_t(colour.bytesPerLine()));
    const cv::Mat level = turned(pixels, tilt);
    return QImage(level.data, level.cols, level.rows, int(level.step), QImage::Format_RGB32).copy();
}
