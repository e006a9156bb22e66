#pragma once

#include "platform/FileChooser.h"

#include <QHash>
#include <QPointer>
#include <QString>

class QFileDialog;

// The file choosers through QFileDialog: the desktop's own dialog where the platform
// theme offers one (GTK, KDE, the XDG portal), Qt's otherwise. Save dialogs are not
// modal, so the tray menu and other windows stay usable while one is open; they start
// in the folder last saved to in this run, else the documents folder.
//
// A dialog never starts in a pseudo file system (/proc, /sys, /dev and every mount of
// proc, sysfs and their kin): listing one reads files that never end or block for ever
// (/proc/kmsg), and Qt's dialog froze the whole program there. Qt's own dialog names
// a file's kind from its name only, never from its content, for the same reason.
class DesktopFileChooser final : public FileChooser {
public:
    void chooseSaveLocation(const SaveRequest &request, SaveDone done) override;
    // The pickers stand in a row under the files of Qt's own dialog.
    void chooseSaveLocationWithChoices(const SaveRequest &request, SaveAnswerDone done) override;
    // Not modal either; it starts in the folder last opened from, else where saves start.
    // While one with the request's title is open, that one is brought forward and the
    // request answered with nothing.
    void chooseOpenFile(const OpenRequest &request, SaveDone done) override;
    std::optional<QString> chooseFolder(const FolderRequest &request) override;
    void savedTo(const QString &path) override;

    // The folder a save dialog opens in.
    QString startFolder() const;
    // The folder a folder dialog opens in: `current`, else its nearest parent that is a
    // folder (an unmounted share's mount point), else where any dialog starts.
    static QString folderStart(const QString &current);
    // Whether `folder` is, or lies in, a file system of the kernel's own making
    // rather than of stored files.
    static bool isPseudoFileSystem(const QString &folder);
    // Makes Qt's own dialog name a file's kind from its name only.
    static void useSafeIcons(QFileDialog *dialog);

private:
    QFileDialog *makeSaveDialog(const SaveRequest &request);
    static void bringToFront(QFileDialog *dialog);
    // `folder` when it is a folder to start a dialog in, else the documents folder,
    // else the home folder.
    static QString usableFolder(const QString &folder);

    QString m_lastFolder;
    QString m_lastOpenFolder;
    QHash<QString, QPointer<QFileDialog>> m_openDialogs; // by title
};
