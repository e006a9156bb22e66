#pragma once

#include "platform/WindowEmbedding.h"

#include <QList>

// Embedding without a display server: the test reads which windows gave up their keys
// and how many round trips were asked for.
class FakeWindowEmbedding final : public WindowEmbedding {
public:
    void passKeysToParent(WId window) override { keysPassed.append(window); }
    void roundTrip() override { ++roundTrips; }

    QList<WId> keysPassed;
    int roundTrips = 0;
};
