#include "shell/StatusItem.h"

#include "appearance/VastelBrandStyle.h"
#include "commands/MenuBuilder.h"
#include "desktop/WindowPresenter.h"
#include "settings/Localization.h"
#include "shell/StatusBarIcon.h"
#include "shell/StatusMenuModel.h"
#include "store/AppPreferences.h"

#include <QCursor>
#include <QLoggingCategory>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

Q_LOGGING_CATEGORY(lcStatusItem, "app.vastel.clipboard.statusitem")

StatusItem::StatusItem(CommandRouter &router, const GlobalShortcuts &shortcuts, AppPreferences &preferences,
                       WindowPresenter &presenter, QObject *parent)
    : QObject(parent)
    , m_router(router)
    , m_shortcuts(shortcuts)
    , m_preferences(preferences)
    , m_presenter(presenter)
    , m_trayAvailable([] { return QSystemTrayIcon::isSystemTrayAvailable(); })
{
    // One menu object for the whole run; what it holds is made anew before each
    // opening, whether the tray shows it (right button) or a left click does.
    m_menu = new QMenu;
    m_menu->setAccessibleName(Localization::text(QT_TRANSLATE_NOOP("Vastel", "Vastel菜单")));
    connect(m_menu, &QMenu::aboutToShow, this, &StatusItem::rebuildMenu);
}

StatusItem::~StatusItem()
{
    delete m_tray;
    delete m_menu;
}

void StatusItem::start()
{
    if (m_started)
        return;
    m_started = true;
    connect(&m_preferences, &AppPreferences::showStatusItemChanged, this, [this](bool show) {
        QTimer::singleShot(0, this, [this, show] { update(show); });
    });
    update(m_preferences.showStatusItem());
}

void StatusItem::update(bool show)
{
    if (!show) {
        delete m_tray;
        m_presenter.setStatusItemShown(false);
        m_presenter.setActivationPolicy(WindowPresenter::ActivationPolicy::regular);
        return;
    }
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(StatusBarIcon::make(VastelBrandStyle::blue()), this);
        m_tray->setToolTip(Localization::text(QT_TRANSLATE_NOOP("Vastel", "Vastel · 转换为 Word、晾衣架与剪贴板历史")));
        m_tray->setContextMenu(m_menu);
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // The right button opens the context menu by itself. A second click soon
            // after the menu was dismissed arrives as a double click: open it again.
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                openMenu(QCursor::pos());
        });
        m_tray->show();
    }
    // Without a tray the icon is nowhere to be seen: the windows keep their taskbar
    // entries so that the program can still be found.
    const bool visible = m_trayAvailable();
    if (!visible)
        qCInfo(lcStatusItem, "no system tray; Vastel stays reachable through its hot keys and by starting it again");
    m_presenter.setStatusItemShown(visible);
    if (m_windowsOpen && m_windowsOpen())
        return;
    m_presenter.setActivationPolicy(visible ? WindowPresenter::ActivationPolicy::accessory
                                            : WindowPresenter::ActivationPolicy::regular);
}

void StatusItem::openMenu(const QPoint &position)
{
    if (!m_tray)
        return;
    m_menu->popup(position);
}

void StatusItem::rebuildMenu()
{
    m_menu->clear();
    qDeleteAll(m_menu->findChildren<QMenu *>(Qt::FindDirectChildrenOnly));
    MenuBuilder::fill(m_menu, StatusMenuModel::make(m_router, m_shortcuts), m_router);
}
