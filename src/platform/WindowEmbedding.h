#pragma once

#include <QWindow>

// What the previews ask of the display server when one process's window is embedded in
// another's: the helper's surface passes the keys pressed over it on to the program's
// window around it, and the program waits until the server has carried out what it
// asked before telling the helper. The desktop's implementation is
// x11/X11WindowEmbedding; tests use fake/FakeWindowEmbedding. Main thread only.
class WindowEmbedding {
public:
    virtual ~WindowEmbedding() = default;

    // The native `window` stops listening for keys itself, so that they go on to the
    // window it is embedded in.
    virtual void passKeysToParent(WId window) = 0;
    // Returns once the display server has handled every request sent before (one round
    // trip), without running the program's pending events.
    virtual void roundTrip() = 0;
};
