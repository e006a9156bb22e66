#pragma once

#include "platform/WindowEmbedding.h"

// Embedding on X11, over the application's own connection: X hands an event nobody
// asked for on to the window's parent. Nothing happens off X11.
class X11WindowEmbedding final : public WindowEmbedding {
public:
    void passKeysToParent(WId window) override;
    void roundTrip() override;
};
