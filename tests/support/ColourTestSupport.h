#pragma once

// Contrast checks on what widgets draw, for the tests of light and dark looks.

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

// The relative luminance of a colour, as the web's contrast guidelines define it.
inline double relativeLuminance(const QColor &colour)
{
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// From 1 (the same) to 21 (black on white).
inline double contrast(const QColor &a, const QColor &b)
{
    const double one = relativeLuminance(a) + 0.05;
    const double two = relativeLuminance(b) + 0.05;
    return std::max(one, two) / std::min(one, two);
}

// What the widget draws, at its own pixel ratio, over the window's background.
inline QImage drawn(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The strongest contrast any pixel in `area` (device pixels) has against `background`:
// how well a mark drawn there shows.
inline double strongestContrast(const QImage &image, const QRect &area, const QColor &background)
{
    double best = 1;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            best = std::max(best, contrast(image.pixelColor(x, y), background));
    }
    return best;
}

// How many pixels of a focus ring show: those that differ between a picture of a control
// with the keyboard (`focused`) and without it (`plain`) and stand at least 3 : 1 (the
// least a focus indicator needs) against `ground`, the window the ring is drawn on, or
// against what was there without the keyboard (a ring on an accent fill).
inline int focusRingPixels(const QImage &focused, const QImage &plain, const QColor &ground)
{
    int count = 0;
    for (int y = 0; y < std::min(focused.height(), plain.height()); ++y) {
        for (int x = 0; x < std::min(focused.width(), plain.width()); ++x) {
            const QColor a = focused.pixelColor(x, y), b = plain.pixelColor(x, y);
            const bool changed = qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) > 60;
            count += changed && std::max(contrast(a, ground), contrast(a, b)) >= 3.0;
        }
    }
    return count;
}

// The mean lightness (0 to 1) of every fourth pixel across and down: whether a picture
// is light or dark as a whole.
inline double meanLightness(const QImage &image)
{
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            sum += QColor(image.pixel(x, y)).lightnessF();
            ++count;
        }
    }
    return count ? sum / count : 0;
}

// Keeps a picture as <name>.png in VASTEL_SCREENSHOT_DIR, when that is set, to be looked at.
inline void keepScreenshot(const QImage &image, const QString &name)
{
    const QString dir = qEnvironmentVariable("VASTEL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// How many pixels of two pictures of one size differ: a window left open through a
// switch between light and dark against one opened after it.
inline int differingPixels(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int row = 0; row < std::min(x.height(), y.height()); ++row) {
        for (int column = 0; column < std::min(x.width(), y.width()); ++column)
            count += x.pixel(column, row) != y.pixel(column, row);
    }
    return count;
}

// Puts back the application's palette when a test that switched it ends.
class PaletteGuard {
public:
    PaletteGuard()
        : m_palette(QApplication::palette())
    {
    }
    ~PaletteGuard() { QApplication::setPalette(m_palette); }

private:
    QPalette m_palette;
};
