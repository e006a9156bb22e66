#pragma once

#include "clips/ClipItem.h"

// Recognising the table in a picture, and rendering a clip to page images. Each call
// returns at once; outcomes reach the user through the clip store's notice.
class ImageTableTarget {
public:
    virtual ~ImageTableTarget() = default;
    // Recognises the table in an image clip with the default engine and offers it as
    // a workbook.
    virtual void recognizeTable(const ClipItem &image) = 0;
    // Asks for a location and renders a text clip to page images in the active style.
    virtual void exportImage(const ClipItem &item) = 0;
};
