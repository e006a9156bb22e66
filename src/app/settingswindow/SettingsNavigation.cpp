/*
 * Each setter stores a changed value before it signals, so listeners read the new state; setPage
 * itself does not check the modal flag.
 */
#include "settingswindow/SettingsNavigation.h"

SettingsNavigation::SettingsNavigation(QObject *parent)
    : QObject(parent)
{
}

void SettingsNavigation::setPage(SettingsPage page)
{
    if (page == m_page)
        return;
    m_page = page;
    Q_EMIT pageChanged(page);
}

void SettingsNavigation::setModalPresented(bool presented)
{
    if (presented == m_modalPresented)
        return;
    m_modalPresented = presented;
    Q_EMIT modalPresentedChanged(presented);
}
