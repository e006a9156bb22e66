#pragma once

#include "imagetables/LocalTableEngine.h"

#include <QString>

// The on-device table recogniser, loaded from its module the first time it is asked for
// and kept for the rest of the run. Whether it can run here (the module loads, its
// language data is there) is worked out once. Tests hand in an engine of their own.
//
// engine() and status() may be called from any thread.
class LocalTableEngineLoader {
public:
    static inline const QString moduleFile = QStringLiteral("libvastel_tablerecognition.so");

    // Loads the module beside the program.
    LocalTableEngineLoader() = default;
    // Uses `engine` (which must outlive the loader) instead; null stands for a module
    // that could not be loaded.
    explicit LocalTableEngineLoader(LocalTableEngine *engine);

    // The engine, or null when its module cannot be loaded.
    LocalTableEngine *engine();
    // What keeps the engine from running here; available() when nothing does.
    LocalTableEngine::Status status();

private:
    LocalTableEngine *m_engine = nullptr;
    bool m_tried = false;
    QString m_loadError;
};
