#include "platform/GlobalHotKeys.h"

#include "platform/x11/X11GlobalHotKeys.h"

std::unique_ptr<GlobalHotKeys> GlobalHotKeys::create()
{
    // Off X11 (native Wayland, offscreen) the X11 facility reports itself unavailable.
    return std::make_unique<X11GlobalHotKeys>();
}
