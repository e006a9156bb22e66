// The line network's readings made beside the cells' Tesseract readings: each the same as
// the network's reading of the line alone, none read twice, none lost when no helper
// runs, a dropped one never read, and a cell read with the queue as without it.
#include "CellReader.h"
#include "InstalledLineNet.h"
#include "LineNetQueue.h"
#include "LocalTableRecognizer.h"
#include "ScreenLine.h"
#include "TextLineNet.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <future>
#include <thread>

namespace {

const TextLineNet *theLineNet()
{
    return &installedNet();
}

// Lines as a table's cells hold them: short ones the network pads, a long one it does not,
// a blank one, a line too thin to read.
std::vector<cv::Mat> handedLines()
{
    std::vector<cv::Mat> lines;
    for (const char *text : {"黎浩", "1,280", "2026-12-16 15:00", "订单编号 商品 SKU 数量 实付金额 下单时间 备注 收货地址", "华东"})
        lines.push_back(screenLine(QString::fromUtf8(text), 14));
    lines.push_back(cv::Mat(30, 200, CV_8U, cv::Scalar(255)));
    lines.push_back(cv::Mat(1, 50, CV_8U, cv::Scalar(0)));
    return lines;
}

void expectSameReading(const std::optional<TextLineNet::Reading> &got, const TextLineNet::Reading &alone, size_t line)
{
    ASSERT_TRUE(got) << "line " << line;
    EXPECT_EQ(got->text, alone.text) << "line " << line;
    EXPECT_EQ(got->leastSure, alone.leastSure) << "line " << line;
    EXPECT_EQ(got->middles, alone.middles) << "line " << line;
    EXPECT_EQ(got->chineseRival, alone.chineseRival) << "line " << line;
}

} // namespace

TEST(LineNetQueue, ReadsEachLineOnceAndAsTheNetworkReadsItAlone)
{
    const TextLineNet *net = theLineNet();
    const std::vector<cv::Mat> lines = handedLines();
    std::vector<TextLineNet::Reading> alone;
    for (const cv::Mat &line : lines)
        alone.push_back(net->read(line));
    ASSERT_FALSE(alone.front().text.isEmpty());

    // Helpers and takers at once, the takers asking in both orders, for the lines several
    // pictures' worth of cells hand over.
    for (const int helpers : {0, 1, 3}) {
        LineNetQueue queue([net] { return net; });
        std::vector<int> tickets;
        for (int round = 0; round < 3; ++round) {
            for (const cv::Mat &line : lines)
                tickets.push_back(queue.add(line));
        }
        std::vector<std::thread> helping;
        for (int h = 0; h < helpers; ++h)
            helping.emplace_back([&queue] { queue.help(); });
        const auto taker = [&](bool backwards) {
            std::vector<std::optional<TextLineNet::Reading>> got(tickets.size());
            for (size_t k = 0; k < tickets.size(); ++k) {
                const size_t i = backwards ? tickets.size() - 1 - k : k;
                if (i % 2 == (backwards ? 1u : 0u))
                    got[i] = queue.take(tickets[i]);
            }
            return got;
        };
        std::future<std::vector<std::optional<TextLineNet::Reading>>> forwards = std::async(std::launch::async, taker, false);
        const std::vector<std::optional<TextLineNet::Reading>> backwards = taker(true);
        const std::vector<std::optional<TextLineNet::Reading>> first = forwards.get();
        queue.stop();
        for (std::thread &thread : helping)
            thread.join();
        for (size_t i = 0; i < tickets.size(); ++i)
            expectSameReading(i % 2 == 0 ? first[i] : backwards[i], alone[i % lines.size()], i);
        EXPECT_EQ(queue.linesRead(), int(tickets.size())) << helpers << " helpers";
    }
}

TEST(LineNetQueue, ADroppedLineIsNotReadAndStoppedHelpersLeaveTheRestToTheirTakers)
{
    const TextLineNet *net = theLineNet();
    const std::vector<cv::Mat> lines = handedLines();
    LineNetQueue queue([net] { return net; });
    const int dropped = queue.add(lines[0]);
    const int kept = queue.add(lines[1]);
    queue.drop(dropped);
    std::thread helper([&queue] { queue.help(); });
    expectSameReading(queue.take(kept), net->read(lines[1]), 1);
    queue.stop();
    helper.join();
    EXPECT_EQ(queue.linesRead(), 1);

    // A line handed over after the helpers stopped is read by its taker.
    const int late = queue.add(lines[2]);
    std::thread stopped([&queue] { queue.help(); });
    stopped.join();
    expectSameReading(queue.take(late), net->read(lines[2]), 2);
    EXPECT_EQ(queue.linesRead(), 2);
}

TEST(LineNetQueue, WithoutTheNetworkThereIsNoReading)
{
    LineNetQueue queue([] { return static_cast<const TextLineNet *>(nullptr); });
    const cv::Mat line = screenLine(QStringLiteral("黎浩"), 14);
    const int taken = queue.add(line);
    const int helped = queue.add(line);
    std::thread helper([&queue] { queue.help(); });
    EXPECT_FALSE(queue.take(taken));
    EXPECT_FALSE(queue.take(helped));
    queue.stop();
    helper.join();
}

// A cell reads the same whether its line's reading comes from the queue or is made at the
// network's step, also a tick's cell, whose line the network is never asked about.
TEST(LineNetQueue, CellsReadAsWithoutIt)
{
    const TextLineNet *net = theLineNet();
    static std::shared_ptr<CellReader::Others> others = std::make_shared<CellReader::Others>();
    const std::unique_ptr<CellReader> cells = CellReader::open(nullptr, others);
    ASSERT_TRUE(cells);
    ASSERT_TRUE(others->net());
    LineNetQueue queue([net] { return net; });
    std::thread helper([&queue] { queue.help(); });
    int oneLine = 0;
    for (const char *text : {"黎浩", "USB-C 扩展坞 8合1", "12 km²", "¥18,000.00", "✓", "第一行\n第二行"}) {
        const QString drawn = QString::fromUtf8(text);
        cv::Mat line;
        for (const QString &part : drawn.split(u'\n')) {
            cv::Mat drawnPart = screenLine(part, 16);
            if (!line.empty()) {
                const int width = std::max(line.cols, drawnPart.cols);
                cv::copyMakeBorder(line, line, 0, 0, 0, width - line.cols, cv::BORDER_CONSTANT, cv::Scalar(255));
                cv::copyMakeBorder(drawnPart, drawnPart, 0, 0, 0, width - drawnPart.cols, cv::BORDER_CONSTANT, cv::Scalar(255));
                cv::vconcat(line, drawnPart, line);
            }
            else
                line = drawnPart;
        }
        const cv::Mat ink = LocalTableRecognizer::inkOf(line, 16);
        const cv::Rect box(0, 0, line.cols, line.rows);
        const CellReader::Result direct = cells->read(line, ink, box, 12);
        const CellReader::Result queued = cells->read(line, ink, box, 12, &queue);
        EXPECT_EQ(queued.text, direct.text) << text;
        EXPECT_EQ(queued.unread, direct.unread) << text;
        EXPECT_EQ(queued.digitConfidence, direct.digitConfidence) << text;
        EXPECT_EQ(queued.markMissing, direct.markMissing) << text;
        EXPECT_EQ(queued.turns.heldBack, direct.turns.heldBack) << text;
        EXPECT_EQ(queued.turns.touching, direct.turns.touching) << text;
        EXPECT_EQ(queued.turns.spacedGaps, direct.turns.spacedGaps) << text;
        EXPECT_EQ(queued.turns.doubtfulSpace, direct.turns.doubtfulSpace) << text;
        oneLine += drawn.contains(u'\n') ? 0 : 1;
    }
    queue.stop();
    helper.join();
    // Every one-line cell's line was handed over, none twice; the block's was not.
    EXPECT_LE(queue.linesRead(), oneLine);
    EXPECT_GE(queue.linesRead(), oneLine - 1);
}
