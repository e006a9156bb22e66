#pragma once

#include "platform/ImageSafety.h"

#include <QString>

// What a view of a picture clip says in place of a picture it cannot show (the detail
// pane, the cards and rows of the shelf): a picture beyond the pixel limit and one whose
// bytes do not decode are told apart, since only the first is worth copying again
// smaller. A blank area said nothing at all.
class PictureNotice {
public:
    // In the interface language; empty for Refusal::none.
    static QString text(ImageSafety::Refusal refusal);
};
