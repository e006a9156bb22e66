#pragma once

#include <QPointer>
#include <QString>

class QWidget;

// The window with every open-source licence text that ships in the resource folder
// ":/Licenses/", in one scrolling monospaced text. Made once, kept for the whole run.
class LicenseWindow {
public:
    static constexpr const char *folder = ":/Licenses";

    // Makes the window on first use and brings it forward.
    static void show();
    // The window once made, else null.
    static QWidget *window();

    // The text shown for the entries directly inside `folderPath`: each entry's name,
    // two line feeds and its content, sorted by name (plain code-point order), joined by
    // a line of 24 box-drawing characters. An entry that cannot be read as text (a
    // folder, an unreadable file) shows its name over an empty body; a missing folder
    // gives the empty text.
    static QString licenseText(const QString &folderPath);

private:
    static QPointer<QWidget> &storage();
};
