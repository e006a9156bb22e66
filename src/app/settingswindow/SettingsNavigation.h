#pragma once

#include "commands/SettingsPage.h"

#include <QObject>

// What the settings window shows, shared by its controller and its content: the page,
// and whether a modal editor covers it. The content keeps `modalPresented` up to date;
// while it is true the controller changes no page. One per window; main thread only.
class SettingsNavigation final : public QObject {
    Q_OBJECT
    Q_PROPERTY(SettingsPage page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(bool modalPresented READ isModalPresented WRITE setModalPresented NOTIFY modalPresentedChanged)
public:
    explicit SettingsNavigation(QObject *parent = nullptr);

    SettingsPage page() const { return m_page; }
    void setPage(SettingsPage page);
    bool isModalPresented() const { return m_modalPresented; }
    void setModalPresented(bool presented);

Q_SIGNALS:
    void pageChanged(SettingsPage page);
    void modalPresentedChanged(bool presented);

private:
    SettingsPage m_page = SettingsPage::overview;
    bool m_modalPresented = false;
};
