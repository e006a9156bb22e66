// The export preview window open while the desktop switches between light and dark: its
// header draws as the header of a preview opened in the new appearance. The page itself
// stays white paper in both.
#include "ColourTestSupport.h"
#include "PlatformTestSupport.h"

#include "appearance/AppAppearance.h"
#include "export/ExportPreviewView.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

QImage headerOf(ExportPreviewView &view)
{
    return view.exportButton()->parentWidget()->grab().toImage();
}

std::unique_ptr<ExportPreviewView> openedPreview()
{
    auto view = std::make_unique<ExportPreviewView>(QStringLiteral("<html><head></head><body><p>Report</p></body></html>"),
                                                    [] {});
    view->resize(640, 480);
    view->show();
    runEventLoopFor(30);
    return view;
}

TEST(ExportPreviewViewTest, AnOpenPreviewsHeaderTakesTheNewAppearance)
{
    PaletteGuard guard;
    for (const bool toDark : {true, false}) {
        SCOPED_TRACE(toDark ? "light to dark" : "dark to light");
        QApplication::setPalette(toDark ? AppAppearance::lightPalette() : AppAppearance::darkPalette());
        const auto open = openedPreview();
        QApplication::setPalette(toDark ? AppAppearance::darkPalette() : AppAppearance::lightPalette());
        runEventLoopFor(30);
        const QImage seen = headerOf(*open);
        const QImage expected = headerOf(*openedPreview());
        keepScreenshot(seen, QStringLiteral("export-preview-header-%1").arg(toDark ? "dark" : "light"));
        keepScreenshot(expected, QStringLiteral("export-preview-header-%1-fresh").arg(toDark ? "dark" : "light"));
        ASSERT_EQ(seen.size(), expected.size());
        EXPECT_EQ(differingPixels(seen, expected), 0);
    }
}

} // namespace
