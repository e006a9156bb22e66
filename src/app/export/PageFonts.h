#pragma once

#include <QFont>
#include <QString>

class QPaintDevice;

// The fonts of page images. Every size is in points, and a point is a pixel at scale 1:
// text is laid out on layoutDevice(), a device of 72 dots per inch, so the same page
// breaks fall in the same places at every export scale, which only magnifies the
// drawing. Hinting is off for the same reason.
//
// Thread-safe: used by exports on the thread pool.
class PageFonts {
public:
    // The named font when the system has it, in bold when asked (the family's bold
    // face, else a synthesised one), else the desktop's font. A font the built-in
    // styles name by its Adobe name is also found under its Noto name (the same
    // typeface as Debian ships it: "Source Han Serif SC" is "Noto Serif CJK SC").
    static QFont named(const QString &family, double size, bool bold);
    // The system's fixed-pitch font, for code.
    static QFont code(double size);
    // The desktop's own font, for page numbers.
    static QFont system(double size);
    // The family that named() uses for `family`, or none when it falls back.
    static QString availableFamily(const QString &family);

    // A device of 72 dots per inch, shared by every layout of every thread (it is only
    // read for its resolution).
    static QPaintDevice *layoutDevice();
    // Dots per metre of 72 dots per inch, as page images are tagged.
    static constexpr int dotsPerMeter = 2835;
};
