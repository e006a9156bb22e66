#include "WebPreviewEngine.h"

#include "WebPreviewSurface.h"

#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <unistd.h>

PreviewSurface *WebPreviewEngine::createSurface(QWidget *parent, PreviewSurface::Events events)
{
    // Loaded after the application started, the engine must be given the OpenGL
    // context it shares with the widgets it draws into; linked, it makes that context
    // before the application starts, which is what kept a driver in every idle run.
    static const bool initialized = [] {
        QtWebEngineQuick::initialize();
        return true;
    }();
    Q_UNUSED(initialized);
    // The engine's sandbox cannot start as root (containers, CI); JavaScript is off and
    // nothing remote is loaded, so it is dropped only there. Read when the first
    // profile starts the engine.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return new WebPreviewSurface(parent, std::move(events));
}
