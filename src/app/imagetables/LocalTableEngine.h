#pragma once

#include "tables/RecognizedTable.h"
#include "tables/TableResult.h"

#include <QList>
#include <QStringList>
#include <QtPlugin>

#include <functional>

class QImage;

// The seam between the program and the on-device table recogniser (OpenCV finds the
// grid, Tesseract reads the cells). The recogniser lives in a module of its own
// (src/plugins/tablerecognition), loaded the first time it is needed
// (LocalTableEngineLoader), so that a program that never recognises a table maps none of
// those libraries.
class LocalTableEngine {
public:
    // Whether the engine can run here: the languages it reads ("chi_sim", "eng") whose
    // data is missing, or what else stands in its way.
    struct Status {
        QStringList missingLanguages;
        QString problem; // in the engine's words, for the log
        bool available() const { return missingLanguages.isEmpty() && problem.isEmpty(); }
    };
    // Told how many cells of how many have been read; answers false to stop the work.
    using Progress = std::function<bool(int done, int total)>;

    virtual ~LocalTableEngine() = default;
    // Any thread, and quick: whether the language data is there, not whether it loads
    // (recognize() tells that as engineUnavailable).
    virtual Status status() = 0;
    // Loads the readers ahead of a picture that is likely to come (one was copied, the
    // table command is shown), so that it is read at once; they are kept as a picture's
    // readers are. Any thread but the main one: blocks while it loads. A picture asked
    // for meanwhile waits for these readers rather than loading its own, and nothing is
    // loaded twice.
    virtual void prepare() {}
    // Frees the readers, after waiting for a load under way; nothing is loaded ahead after
    // it. Called before the program ends, so that no reader outlives the libraries and
    // the allocator state it was made with.
    virtual void release() {}
    // The tables of the picture, each with its cells ordered by row, then column, and
    // without header or footer lines. Any thread, also several at once. Errors:
    // noTables, cancelled (progress answered false), engineUnavailable, failed.
    virtual TableResult<QList<RecognizedTable>> recognize(const QImage &image, const Progress &progress) = 0;
};

#define LocalTableEngine_iid "app.vastel.LocalTableEngine/1"
Q_DECLARE_INTERFACE(LocalTableEngine, LocalTableEngine_iid)
