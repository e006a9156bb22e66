/*
 * Places one AboutView, made with the application's current version, at the top centre of the
 * settings page.
 */
#include "settingswindow/AboutSettingsPage.h"

#include "settingswindow/AboutView.h"

#include <QVBoxLayout>

AboutSettingsPage::AboutSettingsPage(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->addWidget(new AboutView(AboutView::currentVersion(), this), 0, Qt::AlignTop | Qt::AlignHCenter);
}
