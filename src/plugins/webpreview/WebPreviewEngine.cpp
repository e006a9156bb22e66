#include "WebPreviewEngine.h"

#include "WebPreviewSurface.h"

#include <unistd.h>

PreviewSurface *WebPreviewEngine::createSurface(QWidget *parent, PreviewSurface::Events events)
{
    // The OpenGL context the engine shares with the widgets it draws into was made by
    // the program before this module was loaded (MarkdownPreview).
    // The engine's sandbox cannot start as root (containers, CI); JavaScript is off and
    // nothing remote is loaded, so it is dropped only there. Read when the first
    // profile starts the engine.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return new WebPreviewSurface(parent, std::move(events));
}
