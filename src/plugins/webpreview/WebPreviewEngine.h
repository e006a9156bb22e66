#pragma once

#include "preview/PreviewEngine.h"

#include <QObject>

// The web-engine module's entry point: QPluginLoader makes one instance, and each
// MarkdownPreview asks it for a surface when it first has a page to show.
class WebPreviewEngine final : public QObject, public PreviewEngine {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PreviewEngine_iid)
    Q_INTERFACES(PreviewEngine)
public:
    PreviewSurface *createSurface(QWidget *parent, PreviewSurface::Events events) override;
};
