#pragma once

#include <QWidget>

// The About window's content: icon, name, version and build, a copyright line and the
// button that opens the licences.
class AboutView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int viewWidth = 340;

    explicit AboutView(const QString &version, QWidget *parent = nullptr);

    // The application's version, or "0.3" when none is set.
    static QString currentVersion();
    // The build number the program was made with, or "1".
    static QString build();

    // A window of 340 x 320 (titled, closable, not resizable) holding an AboutView; it
    // keeps the version it was made with. The caller centres and presents it.
    static QWidget *makeWindow(const QString &version);
};
