/*
 * Supplies the desktop's light or dark preference through the portal-backed implementation.
 */
#include "platform/DesktopAppearance.h"

#include "platform/x11/PortalDesktopAppearance.h"

std::unique_ptr<DesktopAppearance> DesktopAppearance::create()
{
    return std::make_unique<PortalDesktopAppearance>();
}
