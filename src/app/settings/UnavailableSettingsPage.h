#pragma once

#include "settings/SettingsPage.h"

#include <QWidget>

// The frame of a page whose part of the program is not there yet: the page's title
// and a line saying that it comes later, so that its toolbar item leads somewhere and
// no page needs a service that does not exist. Main thread only.
class UnavailableSettingsPage final : public QWidget {
    Q_OBJECT
public:
    explicit UnavailableSettingsPage(SettingsPage page, QWidget *parent = nullptr);
};
