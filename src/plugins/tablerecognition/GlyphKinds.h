#pragma once

#include <QChar>
#include <QString>

#include <opencv2/core.hpp>

#include <map>
#include <optional>
#include <vector>

// Characters drawn alike: a character set in one font and size at the same place within
// a pixel leaves the same ink wherever it stands, so places whose ink matches hold one
// character, whatever the readers made of each. The kinds gather such ink and what was
// read on it, and say what most of a kind read, where they read it surely.
//
// Not thread-safe; one instance per table.
class GlyphKinds {
public:
    // A cell as the steps that hold characters against their ink see it: where it is, what
    // was read there, and whether a step doubted it. Each step puts the text right in place,
    // so one list passes through them all.
    struct Cell {
        cv::Rect box; // inside the lines
        QString text; // as read; put right in place
        bool doubted = false; // set where a step put a figure right or found it in doubt
        int row = 0; // the grid's row, for cells of one row
        bool oneRow = true;
    };
    // One place's ink, 1 on ink.
    struct Glyph {
        cv::Mat ink;
        int count = 0;
    };
    // `ink` nonzero on ink.
    static Glyph glyphOf(const cv::Mat &ink);
    // The shapes of the ink inside `box` from left to right, each the columns between two
    // blank ones, cut to its own ink.
    static std::vector<cv::Mat> shapesOf(const cv::Mat &ink, const cv::Rect &box);
    // Whether two places hold the same character drawn the same way: their ink alike but
    // for a pixel or so, a pixel's shift allowed (a place's width rounds to whole pixels,
    // and a character's box may come out a pixel wider or taller).
    static bool alike(const Glyph &a, const Glyph &b);

    // Places drawn alike, and what was read on them.
    struct Kind {
        Glyph glyph;
        std::map<char16_t, int> read;
        int total = 0;
        // The character most of them read, surely (two or more, three in four), leaving
        // out one reading of `own`; none otherwise.
        std::optional<QChar> sure(std::optional<QChar> own = std::nullopt) const;
    };
    // The kind drawn like `glyph`, added where none is and `add`; -1 otherwise.
    int kindOf(const Glyph &glyph, bool add);
    // `read` was read on a place of `kind`.
    void count(int kind, QChar read);
    const Kind &operator[](int kind) const { return m_kinds[size_t(kind)]; }

private:
    std::vector<Kind> m_kinds;
};
