/*
 * Reports the shelf's state for tests: attachIfAsked() hangs a probe on the controller when a
 * state path was asked for, and m_file obtains each snapshot by calling state(). The snapshot is
 * read afresh from the controller and its panel.
 */
#include "shell/ShelfProbe.h"

#include "shelf/ShelfController.h"
#include "shelf/ShelfPanel.h"

#include <QApplication>

QString ShelfProbe::pathFor(const QString &uiState)
{
    return UiStateFile::pathBeside(uiState, QStringLiteral("shelf-"));
}

void ShelfProbe::attachIfAsked(ShelfController *shelf)
{
    const QString uiState = UiStateFile::askedPath();
    if (!uiState.isEmpty() && shelf)
        new ShelfProbe(shelf, pathFor(uiState));
}

ShelfProbe::ShelfProbe(ShelfController *shelf, const QString &path)
    : QObject(shelf)
    , m_shelf(shelf)
    , m_file(path)
{
    // Registered last, since the callback reaches the shelf through m_shelf.
    m_file.keepWriting(this, [this] { return state(); });
}

QJsonObject ShelfProbe::state() const
{
    const ShelfPanel *panel = m_shelf->panel();
    QJsonObject window = UiStateFile::rect(panel, panel->rect());
    // The controller's view and the screen's must agree before the shelf counts as visible.
    window.insert(QLatin1String("visible"), m_shelf->isVisible() && UiStateFile::isOnScreen(panel));
    window.insert(QLatin1String("active"), panel->isActiveWindow());
    // Asked of a panel never shown, the X window would be made before its time.
    if (panel->isVisible())
        window.insert(QLatin1String("window"), QString::number(panel->winId()));
    QJsonObject places;
    // These rects go to the overload that takes no widget, so nothing is converted from panel
    // coordinates here.
    for (const auto &[name, rect] : m_shelf->places())
        places.insert(name, UiStateFile::rect(rect));
    return {{QLatin1String("pid"), QApplication::applicationPid()},
            {QLatin1String("window"), window},
            {QLatin1String("places"), places},
            {QLatin1String("menus"), UiStateFile::openMenus()},
            {QLatin1String("shown"), UiStateFile::shownWindows()}};
}
