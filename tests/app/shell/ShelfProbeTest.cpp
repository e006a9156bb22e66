/*
 * Runs a shelf controller beside a probe and compares the JSON the probe produces with geometry
 * read from the live widgets. That state is observed in two ways: through the file, polled until
 * an expected value turns up, and through a direct call on the probe. The test walks one cycle in
 * order, hidden, shown, hidden again, and each stage relies on the wait before it.
 */
#include "ShelfTestSupport.h"
#include "PlatformTestSupport.h"

#include "shelf/ShelfController.h"
#include "shelf/ShelfPanel.h"
#include "shelf/ShelfSearchControl.h"
#include "shelf/ShelfToolButton.h"
#include "shelf/ShelfToolbar.h"
#include "shelf/ShelfView.h"
#include "shelfcards/ClotheslineStrip.h"
#include "shell/ShelfProbe.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

// The shelf's state file for end-to-end tests names where its buttons and first cards
// are while it is up, as the layout's log does, and that it is gone when it is hidden.
namespace {

QJsonObject global(const QWidget *widget, const QRect &local)
{
    // Only the corner is mapped, the size is copied: a 30 by 20 rect at (5, 5) in a widget at
    // screen (100, 200) gives x 105, y 205, w 30, h 20.
    const QPoint at = widget->mapToGlobal(local.topLeft());
    return {{QStringLiteral("x"), at.x()}, {QStringLiteral("y"), at.y()}, {QStringLiteral("w"), local.width()},
            {QStringLiteral("h"), local.height()}};
}

QJsonObject written(const QString &path)
{
    QFile file(path);
    // An absent file or text that does not parse gives an empty object, so a poll for a key simply
    // tries again.
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

} // namespace

TEST(ShelfProbe, NamesTheShelfsButtonsAndCardsWhileItIsUp)
{
    RouterFixture f;
    ShelfController controller{f.router, f.shortcuts, f.workspace, f.floating, [](const std::optional<QUuid> &) {}};
    f.router.setShelf(&controller);
    controller.start();
    f.setHistory(numberedClips(3));
    const QString path = TestEnvironment::home() + QStringLiteral("/shelf-state.json");
    ShelfProbe probe(&controller, path);
    EXPECT_EQ(ShelfProbe::pathFor(TestEnvironment::home() + QStringLiteral("/state.json")), path);

    // Without this wait the two checks below would pass on an empty object, since missing values
    // read as false and empty.
    ASSERT_TRUE(waitUntil([&] { return written(path).contains(QStringLiteral("written")); }));
    QJsonObject state = written(path);
    EXPECT_FALSE(state.value(QStringLiteral("window")).toObject().value(QStringLiteral("visible")).toBool());
    EXPECT_TRUE(state.value(QStringLiteral("places")).toObject().isEmpty());

    controller.show();
    ASSERT_TRUE(waitUntil([&] { return ShelfController::hasKeyboard(controller.panel()); }));
    ASSERT_TRUE(waitUntil([&] {
        return written(path).value(QStringLiteral("places")).toObject().contains(QStringLiteral("card 2"));
    }));
    state = probe.state();
    const QJsonObject places = state.value(QStringLiteral("places")).toObject();
    const ShelfToolbar *toolbar = controller.view()->toolbar();
    const ClotheslineStrip *strip = controller.view()->strip();
    EXPECT_EQ(places.value(QStringLiteral("search button")).toObject(), global(toolbar->search(), toolbar->search()->rect()));
    EXPECT_EQ(places.value(QStringLiteral("settings button")).toObject(),
              global(toolbar->settingsButton(), toolbar->settingsButton()->rect()));
    // Card rects are mapped from the strip's viewport, not from the strip itself.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(places.value(QStringLiteral("card %1").arg(row)).toObject(), global(strip->viewport(), strip->cardRect(row)))
            << row;
    EXPECT_FALSE(places.contains(QStringLiteral("card 3")));
    const QJsonObject window = state.value(QStringLiteral("window")).toObject();
    EXPECT_TRUE(window.value(QStringLiteral("visible")).toBool());
    // The id must be a JSON string of decimal digits: toString() on a number gives an empty
    // string.
    EXPECT_EQ(window.value(QStringLiteral("window")).toString(), QString::number(controller.panel()->winId()));

    controller.hide();
    ASSERT_TRUE(waitUntil([&] {
        return !written(path).value(QStringLiteral("window")).toObject().value(QStringLiteral("visible")).toBool();
    }));
    EXPECT_TRUE(probe.state().value(QStringLiteral("places")).toObject().isEmpty());
    controller.stop();
}
