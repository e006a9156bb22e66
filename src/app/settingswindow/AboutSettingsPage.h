#pragma once

#include <QWidget>

// The About page of the settings window: the same icon, name, version and build,
// copyright line and licences button as the About window (AboutView), centred on the
// page. Main thread only.
class AboutSettingsPage final : public QWidget {
    Q_OBJECT
public:
    explicit AboutSettingsPage(QWidget *parent = nullptr);
};
