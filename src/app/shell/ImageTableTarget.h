#pragma once

#include "clips/ClipItem.h"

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
    // The clip whose table is being recognised now, if any; the clip menus offer to
    // cancel that one and start no other meanwhile.
    virtual std::optional<QUuid> recognizingClip() const { return std::nullopt; }
    virtual void cancelRecognition() {}
};
