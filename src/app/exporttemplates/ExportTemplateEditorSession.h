#pragma once

#include "styles/ExportTemplateFile.h"

// What the export page hands the settings window to open the Word template editor:
// the template the editor starts from (a new one or a copy of a stored one) and
// whether it is new. Two sessions with the same template id are the same session.
struct ExportTemplateEditorSession {
    ExportTemplateFile profile;
    bool isNew = false;

    QUuid id() const { return profile.id; }
};
