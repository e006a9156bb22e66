/*
 * Works out column widths from two needs of each column, its word width and its natural width,
 * each with an inset added. share() divides a given width, fittingScale() and drawingScale() find
 * how far to scale down, and bands() groups columns that fit side by side. The sum of the word
 * widths, from least(), decides whether columns fit at all.
 */
#include "documents/ColumnWidths.h"

#include <algorithm>
#include <cmath>

namespace {
double wordWidth(const ColumnWidths::Need &need, double inset)
{
    return std::max(0.0, need.word) + inset;
}

double lineWidth(const ColumnWidths::Need &need, double inset)
{
    return std::max({0.0, need.natural, need.word}) + inset;
}
} // namespace

double ColumnWidths::least(const QList<Need> &needs, double inset)
{
    double sum = 0;
    for (const Need &need : needs)
        sum += wordWidth(need, inset);
    return sum;
}

QList<double> ColumnWidths::share(const QList<Need> &needs, double width, double inset)
{
    const qsizetype c = needs.size();
    QList<double> widths(c, 0.0);
    if (c == 0)
        return widths;
    double most = 0;
    for (const Need &need : needs)
        most += lineWidth(need, inset);
    const double fewest = least(needs, inset);
    if (most <= width) {
        const double extra = (width - most) / double(c);
        for (qsizetype col = 0; col < c; ++col)
            widths[col] = lineWidth(needs[col], inset) + extra;
        return widths;
    }
    if (fewest <= width) {
        const double room = width - fewest;
        const double saved = most - fewest; // > 0, since most > width >= fewest
        for (qsizetype col = 0; col < c; ++col) {
            const double words = wordWidth(needs[col], inset);
            widths[col] = words + room * (lineWidth(needs[col], inset) - words) / saved;
        }
        return widths;
    }
    for (qsizetype col = 0; col < c; ++col)
        widths[col] = fewest > 0 ? width * wordWidth(needs[col], inset) / fewest : width / double(c);
    return widths;
}

std::optional<double> ColumnWidths::fittingScale(const QList<Need> &needs, double width, double inset, double floor)
{
    // Text and insets scale alike, and so does what they need.
    const double fewest = least(needs, inset);
    const double scale = fewest > 0 ? std::min(1.0, width / fewest) : 1.0;
    if (!std::isfinite(scale) || scale < floor)
        return std::nullopt;
    return scale;
}

std::optional<double> ColumnWidths::drawingScale(const QList<Need> &needs, double width, double inset, double floor)
{
    const std::optional<double> fits = fittingScale(needs, width, inset, floor);
    if (!fits)
        return fits;
    double others = 0;
    bool longText = false;
    for (const Need &need : needs) {
        if (need.natural > 2 * need.word + inset)
            longText = true;
        else
            others += lineWidth(need, inset);
    }
    if (!longText || others <= 0)
        return fits;
    // The scale at which the columns without long text fill half the width: 0.75 for a width of
    // 300 and others of 200.
    const double half = width / (2 * others);
    return std::min(*fits, std::max({half, comfortableScale, floor}));
}

QList<QList<int>> ColumnWidths::bands(const QList<Need> &needs, double width, double inset)
{
    QList<QList<int>> result;
    if (needs.isEmpty())
        return result;
    const double key = wordWidth(needs[0], inset);
    QList<int> band{0};
    double used = key;
    for (int col = 1; col < int(needs.size()); ++col) {
        const double w = wordWidth(needs[col], inset);
        // With width 100 and needs 30, 50 and 40, columns 0 and 1 form a band. Column 2 would make
        // 120, so it opens the next one, beside the key column again.
        if (used + w <= width) {
            band.append(col);
            used += w;
            continue;
        }
        result.append(band);
        band.clear();
        used = 0;
        // The key column again, where another column still fits beside it.
        if (key + w <= width) {
            band.append(0);
            used = key;
        }
        band.append(col);
        used += w;
    }
    result.append(band);
    return result;
}
