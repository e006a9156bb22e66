#pragma once

#include "TableGrid.h"

#include <opencv2/core.hpp>

class QImage;

// Colour pictures before a cell's words: an emoji written before a change's note ("🐛 Fix
// the crash"), a task's status or a module's name is drawn as a picture in colours of its
// own, not as text, and the readers took it for a character run into the words ("入 Fix",
// "® Translate"). A picture is told from a word by what the words never are: one shape a
// line high (taller than the capitals and figures), about as wide as tall, drawn in strong
// colour where the words after it are not. A word in a link's colour stands no taller than
// the capitals, and a table whose words are all coloured is left as it is, as is a cell
// holding a picture alone (a mark as its writer chose it).
//
// Functions of the picture alone; thread-safe.
class ColourPictures {
public:
    // How far from grey each pixel is: its strongest channel less its weakest (0 for grey).
    static cv::Mat chromaOf(const QImage &image);
    // Each cell of `grid` that starts with such a picture before its words has the
    // picture's ink taken out of `textInk` (255 on ink), and is narrowed to the words where
    // no line of it stands under the picture. `chroma` is chromaOf() of the same picture,
    // `textHeight` the tall letters' height.
    static void leaveOutBeforeText(TableGrid &grid, cv::Mat &textInk, const cv::Mat &chroma, int textHeight);
};
