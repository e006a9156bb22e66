#pragma once

#include "clips/ClipItem.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// Recognising the table in a picture. Each call returns at once; outcomes reach the
// user through the clip store's notice. (Page images are ImageExportTarget's.)
class ImageTableTarget {
public:
    virtual ~ImageTableTarget() = default;
    // Recognises the table in an image clip with the default engine and offers it as
    // a workbook.
    virtual void recognizeTable(const ClipItem &image) = 0;
    // The clip whose table is being recognised now, if any; the clip menus offer to
    // cancel that one and start no other meanwhile.
    virtual std::optional<QUuid> recognizingClip() const { return std::nullopt; }
    virtual void cancelRecognition() {}
};
