#pragma once

#include "LocalTableRecognizer.h"
#include "imagetables/LocalTableEngine.h"

#include <QObject>

// The module's entry: the one recogniser of the run, handed to the program through the
// LocalTableEngine interface.
class TableRecognitionModule final : public QObject, public LocalTableEngine {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LocalTableEngine_iid)
    Q_INTERFACES(LocalTableEngine)
public:
    Status status() override { return m_recognizer.status(); }
    void prepare() override { m_recognizer.prepare(); }
    void release() override { m_recognizer.release(); }
    TableResult<QList<RecognizedTable>> recognize(const QImage &image, const Progress &progress) override
    {
        return m_recognizer.recognize(image, progress);
    }

private:
    LocalTableRecognizer m_recognizer;
};
