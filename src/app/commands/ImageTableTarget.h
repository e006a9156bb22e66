#pragma once

#include "clips/ClipItem.h"
#include "tables/RecognizedTable.h"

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
    // A table is likely to be asked for soon (a picture was copied, the table command is
    // shown): what reads it may get ready in the background. Cheap; call it freely.
    virtual void expectRecognition() {}
    // The clip whose table is being recognised now, if any; the clip menus offer to
    // cancel that one and start no other meanwhile.
    virtual std::optional<QUuid> recognizingClip() const { return std::nullopt; }
    virtual void cancelRecognition() {}
    // The picture on the clipboard is larger than any picture is taken: says so in the
    // words of the engine that would have read it.
    virtual void refuseTooLargePicture() {}
    // The tables already recognised in the picture (in the current table style), if any:
    // what a spreadsheet gets when the picture is dragged into it with the Excel key.
    virtual std::optional<QList<RecognizedTable>> recognizedTables(const ClipItem &image) const
    {
        Q_UNUSED(image);
        return std::nullopt;
    }
};
