#pragma once

#include "styles/ImageExportTemplateFile.h"

#include <QUuid>

// What the export page opens the image style editor with: the style to start from (a new
// one, not stored yet, or the active one as stored) and whether it is new. Every opening
// has an id of its own.
struct ImageStyleEditorSession {
    QUuid id;
    ImageExportTemplateFile profile;
    bool isNew = false;
};
