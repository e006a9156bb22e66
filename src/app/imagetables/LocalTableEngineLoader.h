#pragma once

#include "imagetables/LocalTableEngine.h"

#include <QString>

#include <memory>

// The on-device table recogniser, loaded from its module the first time it is asked for
// and kept for the rest of the run. Whether it can run here (the module loads, its
// language data is there) is worked out once. Tests hand in an engine of their own.
//
// engine() and status() may be called from any thread.
class LocalTableEngineLoader {
public:
    static inline const QString moduleFile = QStringLiteral("libvastel_tablerecognition.so");

    // Loads the module beside the program.
    LocalTableEngineLoader();
    // Uses `engine` (which must outlive the loader) instead; null stands for a module
    // that could not be loaded.
    explicit LocalTableEngineLoader(LocalTableEngine *engine);
    // Frees the engine's readers (the module and what it made stay until the program's
    // very end, past the libraries' own, which must not free them then); a load under way
    // frees them itself when it ends.
    ~LocalTableEngineLoader();

    // The engine, or null when its module cannot be loaded.
    LocalTableEngine *engine();
    // What keeps the engine from running here; available() when nothing does.
    LocalTableEngine::Status status();
    // Loads the module and the engine's readers on the thread pool, for a picture that is
    // likely to come; returns at once. Once under way, further calls add nothing. The
    // program's end does not wait for the load (RunningExportWork).
    void prepare();

private:
    struct Preparing;
    std::shared_ptr<Preparing> m_preparing;
    LocalTableEngine *m_engine = nullptr;
    bool m_tried = false;
    QString m_loadError;
};
