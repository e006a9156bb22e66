#pragma once

#include <QObject>

#include <memory>

// Whether the desktop asks applications to look light or dark (GNOME's and Plasma's
// "dark style"), for the theme preference's "system" choice. Many desktops state no
// preference; the application then keeps the desktop's own palette.
//
// Main thread only; schemeChanged() is emitted there.
class DesktopAppearance : public QObject {
    Q_OBJECT
public:
    enum class Scheme { unknown, light, dark };

    using QObject::QObject;

    virtual Scheme scheme() const = 0;

Q_SIGNALS:
    void schemeChanged();
};
