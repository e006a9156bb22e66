#pragma once

#include "clips/ClipItem.h"
#include "tables/RecognizedTable.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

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

    // One image style the user can export with, as the clip menus list them.
    struct ImageStyle {
        QString id;
        QString name;
    };
    // The image styles in the order the menus show them.
    virtual QList<ImageStyle> imageStyles() const { return {}; }
    // Renders a text clip to page images in the style with that id.
    virtual void exportImage(const ClipItem &item, const QString &styleID)
    {
        Q_UNUSED(styleID);
        exportImage(item);
    }
    // Whether the page images are made here (the table recognition alone does not).
    virtual bool exportsImages() const { return true; }
    // The clip whose table is being recognised now, if any; the clip menus offer to
    // cancel that one and start no other meanwhile.
    virtual std::optional<QUuid> recognizingClip() const { return std::nullopt; }
    virtual void cancelRecognition() {}
    // The tables already recognised in the picture (in the current table style), if any:
    // what a spreadsheet gets when the picture is dragged into it with the Excel key.
    virtual std::optional<QList<RecognizedTable>> recognizedTables(const ClipItem &image) const
    {
        Q_UNUSED(image);
        return std::nullopt;
    }
};
