#pragma once

#include "clips/ClipItem.h"

#include <QList>
#include <QString>

// Rendering a text clip to page images in an image style. Each call returns at once;
// outcomes reach the user through the clip store's notice.
class ImageExportTarget {
public:
    virtual ~ImageExportTarget() = default;

    // One image style the user can export with, as the clip menus list them.
    struct ImageStyle {
        QString id;
        QString name;
    };

    // Asks for a location and renders a text clip to page images in the active style.
    virtual void exportImage(const ClipItem &item) = 0;
    // The image styles in the order the menus show them.
    virtual QList<ImageStyle> imageStyles() const = 0;
    // The same in the style with that id.
    virtual void exportImage(const ClipItem &item, const QString &styleID) = 0;
    // Whether an image export runs now (its dialog is open or its pages are being
    // made); another waits until it has ended.
    virtual bool isExportingImages() const { return false; }
};
