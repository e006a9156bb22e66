/*
 * Asks the user for files through Qt's dialogs, in two ways. The save question returns at once and
 * answers later through its callback, while the folder question blocks until the dialog closes.
 * Accepted saves leave their folder behind as the start of the next save; the folder question
 * neither uses nor changes it.
 */
#include "platform/x11/DesktopFileChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QStandardPaths>

void DesktopFileChooser::bringToFront(QFileDialog *dialog)
{
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

QString DesktopFileChooser::startFolder() const
{
    // Checked each time, since the folder may have been removed since the last save.
    if (!m_lastFolder.isEmpty() && QFileInfo(m_lastFolder).isDir())
        return m_lastFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void DesktopFileChooser::chooseSaveLocation(const SaveRequest &request, SaveDone done)
{
    // On the heap because the dialog outlives this call; closing it deletes it.
    auto *dialog = new QFileDialog(nullptr, request.title, startFolder());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("%1 (*.%2)").arg(request.typeName, request.extension));
    // A name typed without an extension gets the format's.
    dialog->setDefaultSuffix(request.extension);
    dialog->selectFile(request.suggestedName);
    // Cancelling answers too, with no value. The handler writes to `m_lastFolder`, so the chooser
    // has to outlive an open dialog.
    QObject::connect(dialog, &QDialog::finished, dialog, [this, dialog, done](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result != QDialog::Accepted || files.isEmpty() || files.first().isEmpty()) {
            done(std::nullopt);
            return;
        }
        // Stored before the callback runs, so a save started from there already opens in this
        // folder.
        m_lastFolder = QFileInfo(files.first()).absolutePath();
        done(files.first());
    });
    bringToFront(dialog);
}

std::optional<QString> DesktopFileChooser::chooseFolder(const FolderRequest &request)
{
    QFileDialog dialog(nullptr, request.title, QDir::homePath());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, request.acceptLabel);
    // Qt's own dialog has room for the message above its panes; a desktop dialog
    // shows only the title.
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()); grid && !request.message.isEmpty()) {
        auto *message = new QLabel(request.message, &dialog);
        message->setWordWrap(true);
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
    }
    // Set before the dialog is shown, because a change of modality has no effect on a visible
    // window.
    dialog.setModal(true);
    bringToFront(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}
