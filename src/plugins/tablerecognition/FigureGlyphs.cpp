#include "FigureGlyphs.h"

#include "GlyphKinds.h"

#include <algorithm>

namespace {

// A character a line sets in one shape of its own: no Chinese character (several strokes
// side by side), no line break.
bool isNarrow(QChar c)
{
    const char16_t u = c.unicode();
    return u != u'\n' && (u < 0x1100 || (u >= 0x2000 && u < 0x2E80));
}

// A sign a reader may read as a letter (a "¥" as "Y"), which the figures' like shapes
// put right as they put right digits.
bool isCurrency(QChar c)
{
    return c == u'¥' || c == u'$' || c == u'€' || c == u'£';
}

} // namespace

void FigureGlyphs::putRight(const cv::Mat &ink, std::vector<Cell> &cells)
{
    // Each held cell's characters (spaces left out), and the kind of each.
    struct Held {
        size_t cell;
        QString characters;
        std::vector<int> kinds;
    };
    GlyphKinds kinds;
    std::vector<Held> held;
    for (size_t i = 0; i < cells.size(); ++i) {
        const QString text = cells[i].text.trimmed();
        if (text.isEmpty() || !std::all_of(text.begin(), text.end(), isNarrow)
            || std::none_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
            continue;
        QString characters = text;
        characters.removeIf([](QChar c) { return c.isSpace(); });
        const std::vector<cv::Mat> shapes = GlyphKinds::shapesOf(ink, cells[i].box);
        if (shapes.size() != size_t(characters.size()))
            continue;
        Held h{i, characters, {}};
        for (size_t s = 0; s < shapes.size(); ++s) {
            const int k = kinds.kindOf(GlyphKinds::glyphOf(shapes[s]), true);
            kinds.count(k, characters[qsizetype(s)]);
            h.kinds.push_back(k);
        }
        held.push_back(std::move(h));
    }
    for (const Held &h : held) {
        QString characters = h.characters;
        bool doubted = false;
        for (qsizetype c = 0; c < characters.size(); ++c) {
            const QChar own = h.characters[c];
            const GlyphKinds::Kind &kind = kinds[h.kinds[size_t(c)]];
            const std::optional<QChar> sure = kind.sure(own);
            if (sure && *sure != own && ((sure->isDigit() && own.isDigit()) || (isCurrency(*sure) && !own.isDigit()))) {
                characters[c] = *sure;
                doubted = true;
                continue;
            }
            // A digit drawn like digits read otherwise as often as it is read itself: which
            // one it is no reading tells.
            const auto ownRead = kind.read.find(own.unicode());
            const bool foremost = ownRead != kind.read.end() && std::none_of(kind.read.begin(), kind.read.end(), [&](const auto &r) {
                return r.first != own.unicode() && QChar(r.first).isDigit() && r.second >= ownRead->second;
            });
            if (own.isDigit() && !foremost)
                doubted = true;
        }
        Cell &cell = cells[h.cell];
        if (characters != h.characters) {
            // Put back into the text as read, its spaces where they were.
            QString text = cell.text;
            qsizetype next = 0;
            for (qsizetype t = 0; t < text.size() && next < characters.size(); ++t) {
                if (!text[t].isSpace())
                    text[t] = characters[next++];
            }
            cell.text = text;
        }
        cell.doubted = cell.doubted || doubted;
    }
}
