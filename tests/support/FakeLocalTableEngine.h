#pragma once

// The on-device table engine for tests that only need to know whether this machine can
// recognise: `ready` is what it reports (available unless a test says otherwise), and
// every recognition finds no table.

#include "imagetables/LocalTableEngine.h"

class FakeLocalTableEngine final : public LocalTableEngine {
public:
    Status status() override { return ready; }
    TableResult<QList<RecognizedTable>> recognize(const QImage &, const Progress &) override
    {
        return TableRecognitionError::of(TableRecognitionError::Kind::noTables);
    }

    Status ready;
};
