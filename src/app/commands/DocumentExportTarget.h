#pragma once

#include "clips/ClipItem.h"
#include "office/ExportFormat.h"

// Exporting one clip to a file, previewing it, and saving it as an Obsidian note.
// Each call returns at once; outcomes reach the user through the clip store's notice.
class DocumentExportTarget {
public:
    virtual ~DocumentExportTarget() = default;
    // Asks for a location and writes the clip there in the document style of the
    // preferences. An image clip with excel has its table recognised.
    virtual void exportClip(const ClipItem &item, ExportFormat format) = 0;
    // Whether an export to `format` runs now (its dialog is open or its file is being
    // made); another one of that format waits until it has ended.
    virtual bool isExporting(ExportFormat format) const
    {
        Q_UNUSED(format);
        return false;
    }
    // Shows the rendered clip (html or svg) in a preview window.
    virtual void preview(const ClipItem &item, ExportFormat format) = 0;
    virtual void saveToObsidian(const ClipItem &item) = 0;
};
