#include "documents/ColumnWidths.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {
using Needs = QList<ColumnWidths::Need>;

double sum(const QList<double> &widths)
{
    return std::accumulate(widths.begin(), widths.end(), 0.0);
}
} // namespace

// Columns alike get widths alike, a column that never wraps (numbers, dates) what its
// text needs, and long text the rest; together they fill the width.
TEST(ColumnWidthsTest, SharingTheWidth)
{
    const double i = 16; // inset
    const struct {
        const char *what;
        Needs needs; // each column's text on one line, and its widest word
        double width;
        QList<double> widths;
    } cases[] = {
        {"no column", {}, 380, {}},
        {"all fit: each its text and an equal part of the rest", {{20, 20}, {40, 10}, {60, 30}}, 380,
         {20 + i + (380 - 120 - 3 * i) / 3, 40 + i + (380 - 120 - 3 * i) / 3, 60 + i + (380 - 120 - 3 * i) / 3}},
        {"a short and a long column: the long text takes the rest", {{20, 20}, {1000, 40}}, 380, {20 + i, 380 - 20 - i}},
        // Two amount columns of the same width beside a note: neither is squeezed for the
        // other, the note pays.
        {"amounts alike get the same width beside a note", {{10, 10}, {60, 60}, {60, 60}, {2000, 30}}, 380,
         {10 + i, 60 + i, 60 + i, 380 - 130 - 3 * i}},
        {"two long columns: the room over their words in proportion to what wrapping saves them",
         {{300, 30}, {900, 30}}, 380,
         {30 + i + (380 - 60 - 2 * i) * 270 / 1140, 30 + i + (380 - 60 - 2 * i) * 870 / 1140}},
        {"words wider than the width: every column in proportion to its word", {{100, 100}, {300, 100}, {50, 50}}, 140,
         {140 * (100 + i) / (250 + 3 * i), 140 * (100 + i) / (250 + 3 * i), 140 * (50 + i) / (250 + 3 * i)}},
        {"empty columns share the width equally", {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, 380, {95, 95, 95, 95}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QList<double> widths = ColumnWidths::share(c.needs, c.width, i);
        ASSERT_EQ(widths.size(), c.widths.size());
        for (qsizetype col = 0; col < widths.size(); ++col)
            EXPECT_NEAR(widths[col], c.widths[col], 1e-9) << col;
        if (!widths.isEmpty()) {
            EXPECT_NEAR(sum(widths), c.width, 1e-9);
        }
    }
}

TEST(ColumnWidthsTest, TheScaleAtWhichTheWordsFit)
{
    const Needs tenAmounts(10, ColumnWidths::Need{60, 60});
    const struct {
        const char *what;
        Needs needs;
        double width;
        std::optional<double> scale;
    } cases[] = {
        {"fits as it is", {{60, 60}, {500, 40}}, 400, 1.0},
        {"ten amounts in 380: smaller", tenAmounts, 380, 380.0 / 760},
        {"below the floor: nothing", tenAmounts, 200, std::nullopt},
        {"no column", {}, 100, 1.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<double> scale = ColumnWidths::fittingScale(c.needs, c.width, 16, 0.4);
        ASSERT_EQ(scale.has_value(), c.scale.has_value());
        if (scale) {
            EXPECT_NEAR(*scale, *c.scale, 1e-9);
        }
    }
}

// A table too wide for the page at its smallest text is set out in bands of columns,
// each of which fits, every band after the first beginning with the rows' key again.
TEST(ColumnWidthsTest, BandsOfColumns)
{
    const double inset = 4;
    Needs thirty{{10, 10}};
    for (int c = 1; c < 30; ++c)
        thirty.append({45, 45});
    const struct {
        const char *what;
        Needs needs;
        double width;
        QList<QList<int>> bands;
    } cases[] = {
        {"fits: one band", {{10, 10}, {45, 45}}, 400, {{0, 1}}},
        {"thirty columns in 662", thirty, 662,
         {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
          {0, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26},
          {0, 27, 28, 29}}},
        {"a column wider than the page alone is a band of its own", {{10, 10}, {20, 20}, {900, 900}, {20, 20}}, 300,
         {{0, 1}, {2}, {0, 3}}},
        {"a key too wide to repeat beside another column", {{200, 200}, {150, 150}, {150, 150}}, 300,
         {{0}, {1}, {2}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QList<QList<int>> bands = ColumnWidths::bands(c.needs, c.width, inset);
        EXPECT_EQ(bands, c.bands);
    }
}
