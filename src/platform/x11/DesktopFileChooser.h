#pragma once

#include "platform/FileChooser.h"

#include <QString>

class QFileDialog;

// The file choosers through QFileDialog: the desktop's own dialog where the platform
// theme offers one (GTK, KDE, the XDG portal), Qt's otherwise. Save dialogs are not
// modal, so the tray menu and other windows stay usable while one is open; they start
// in the folder last saved to in this run, else the documents folder.
class DesktopFileChooser final : public FileChooser {
public:
    void chooseSaveLocation(const SaveRequest &request, SaveDone done) override;
    std::optional<QString> chooseFolder(const FolderRequest &request) override;

    // The folder a save dialog opens in.
    QString startFolder() const;

private:
    static void bringToFront(QFileDialog *dialog);

    QString m_lastFolder;
};
