#include "shell/ShelfProbe.h"

#include "shelf/ShelfController.h"
#include "shelf/ShelfPanel.h"
#include "shell/HistoryWindowProbe.h"

#include <QApplication>

namespace {

constexpr int interval = 100;

} // namespace

QString ShelfProbe::pathFor(const QString &uiState)
{
    return UiStateFile::pathBeside(uiState, QStringLiteral("shelf-"));
}

void ShelfProbe::attachIfAsked(ShelfController *shelf)
{
    const QString uiState = qEnvironmentVariable(HistoryWindowProbe::variable);
    if (!uiState.isEmpty() && shelf)
        new ShelfProbe(shelf, pathFor(uiState));
}

ShelfProbe::ShelfProbe(ShelfController *shelf, const QString &path)
    : QObject(shelf)
    , m_shelf(shelf)
    , m_file(path)
{
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &ShelfProbe::write);
    m_timer.start();
}

QJsonObject ShelfProbe::state() const
{
    const ShelfPanel *panel = m_shelf->panel();
    QJsonObject window = UiStateFile::rect(panel, panel->rect());
    window.insert(QLatin1String("visible"), m_shelf->isVisible() && UiStateFile::isOnScreen(panel));
    window.insert(QLatin1String("active"), panel->isActiveWindow());
    // Asked of a panel never shown, the X window would be made before its time.
    if (panel->isVisible())
        window.insert(QLatin1String("window"), QString::number(panel->winId()));
    QJsonObject places;
    for (const auto &[name, rect] : m_shelf->places())
        places.insert(name, UiStateFile::rect(rect));
    return {{QLatin1String("pid"), QApplication::applicationPid()},
            {QLatin1String("window"), window},
            {QLatin1String("places"), places},
            {QLatin1String("menus"), UiStateFile::openMenus()},
            {QLatin1String("shown"), UiStateFile::shownWindows()}};
}

void ShelfProbe::write()
{
    m_file.write([this] { return state(); });
}
