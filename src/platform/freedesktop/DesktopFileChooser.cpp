/*
 * Shows the save, open and folder choosers with QFileDialog. Save and open dialogs live on the
 * heap, return control at once and answer through a callback when they finish, while the folder
 * chooser runs its own event loop and returns the answer directly. Starting folders pass through
 * usableFolder(), which turns away pseudo file systems, and the folders remembered from a reported
 * save or an accepted open feed later dialogs.
 */
#include "platform/freedesktop/DesktopFileChooser.h"

#include "support/FileNameExtension.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QMimeDatabase>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStandardPaths>

#include <linux/magic.h>
#include <sys/statfs.h>

void DesktopFileChooser::bringToFront(QFileDialog *dialog)
{
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

namespace {

// Names a file's kind from its name alone. Qt's own provider reads a file whose name
// says nothing, and /proc/kmsg never answers a read.
class NameOnlyIconProvider final : public QFileIconProvider {
public:
    QIcon icon(const QFileInfo &info) const override
    {
        if (info.isDir())
            return QFileIconProvider::icon(QAbstractFileIconProvider::Folder);
        // Only the bare name is passed and only its extension is matched, so the file is never
        // opened; an unknown extension still yields the default type.
        const QMimeType type = m_types.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        // The exact icon is tried first, then the generic one for the kind, then the plain file
        // icon when the theme has neither.
        const QIcon themed = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
        return themed.isNull() ? QFileIconProvider::icon(QAbstractFileIconProvider::File) : themed;
    }
    QString type(const QFileInfo &info) const override
    {
        if (info.isDir())
            return QFileIconProvider::type(info);
        const QMimeType type = m_types.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        return type.comment().isEmpty() ? type.name() : type.comment();
    }

private:
    QMimeDatabase m_types;
};

QAbstractFileIconProvider *nameOnlyIcons()
{
    // QFileDialog does not own its icon provider, so one shared object has to outlive the dialogs
    // that point to it.
    static NameOnlyIconProvider provider;
    return &provider;
}

bool isUnder(const QString &path, const QString &root)
{
    // The added slash keeps the match to whole path parts: "/dev/shm" is under "/dev",
    // "/development" is not.
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

} // namespace

bool DesktopFileChooser::isPseudoFileSystem(const QString &folder)
{
    const QFileInfo info(folder);
    // Resolving links catches a link that leads into /proc. A path that does not exist has no
    // canonical form, so its cleaned absolute form is tested: "/tmp/../proc/x" becomes "/proc/x".
    const QString canonical = info.canonicalFilePath();
    const QString path = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    // /dev is a devtmpfs, which says it is a tmpfs like /tmp: known by its place.
    for (const char *root : {"/proc", "/sys", "/dev"}) {
        if (isUnder(path, QLatin1String(root)))
            return true;
    }
    struct statfs fs {};
    // A path that cannot be examined counts as ordinary, so callers that need a real folder must
    // test for that themselves, as usableFolder() does.
    if (::statfs(QFile::encodeName(path).constData(), &fs) != 0)
        return false;
    // The type finds such file systems mounted outside the three roots, for example a proc inside
    // a chroot.
    switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC:
    case BINFMTFS_MAGIC:
    case NSFS_MAGIC:
    case SOCKFS_MAGIC:
    case PIPEFS_MAGIC:
        return true;
    default:
        return false;
    }
}

void DesktopFileChooser::useSafeIcons(QFileDialog *dialog)
{
    dialog->setIconProvider(nameOnlyIcons());
}

QString DesktopFileChooser::usableFolder(const QString &folder)
{
    if (!folder.isEmpty() && QFileInfo(folder).isDir() && !isPseudoFileSystem(folder))
        return folder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir() && !isPseudoFileSystem(documents))
        return documents;
    // The last resort is returned untested, so there is always an answer.
    return QDir::homePath();
}

QString DesktopFileChooser::folderStart(const QString &current)
{
    // A relative path would be resolved against the working directory, so it is treated like an
    // empty one; "~/x" counts as relative here too.
    if (current.trimmed().isEmpty() || !QDir::isAbsolutePath(current))
        return usableFolder(QString());
    // The root itself says nothing about where the folder was.
    for (QDir folder(QDir::cleanPath(current)); !folder.isRoot(); folder.setPath(QDir::cleanPath(folder.path() + QStringLiteral("/..")))) {
        // With "/mnt/share/a/b" where only "/mnt/share" exists, the loop tries b, then a, then
        // stops at "/mnt/share". Parents are found by cleaning the text because QDir::cdUp() fails
        // when the parent does not exist. If the folder found is in a pseudo file system, the
        // climb ends and usableFolder() picks the fallback.
        if (QFileInfo(folder.path()).isDir())
            return usableFolder(folder.path());
    }
    return usableFolder(QString());
}

QString DesktopFileChooser::startFolder() const
{
    return usableFolder(m_lastFolder);
}

void DesktopFileChooser::savedTo(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    // Accepting a save dialog does not change m_lastFolder; only this call does. A pseudo folder
    // leaves the earlier value in place.
    if (!isPseudoFileSystem(folder))
        m_lastFolder = folder;
}

QFileDialog *DesktopFileChooser::makeSaveDialog(const SaveRequest &request)
{
    auto *dialog = new QFileDialog(nullptr, request.title, startFolder());
    // The dialog has no parent, so closing it is what frees it; callers must not delete it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Pickers under the files need Qt's own dialog: a desktop's dialog takes no
    // widgets of ours.
    if (!request.choices.isEmpty())
        dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    // Qt expects the choice between native and own dialog to be settled before these properties
    // are set.
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    useSafeIcons(dialog);
    dialog->setNameFilter(QStringLiteral("%1 (*.%2)").arg(request.typeName, request.extension));
    // A name typed without an extension gets the format's.
    dialog->setDefaultSuffix(request.extension);
    dialog->selectFile(request.suggestedName);
    return dialog;
}

void DesktopFileChooser::chooseSaveLocation(const SaveRequest &request, SaveDone done)
{
    QFileDialog *dialog = makeSaveDialog(request);
    // The answer is read while the dialog still exists, since delete-on-close is deferred to the
    // event loop. Cancelling and an empty selection both give nullopt.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result != QDialog::Accepted || files.isEmpty() || files.first().isEmpty()) {
            done(std::nullopt);
            return;
        }
        done(files.first());
    });
    bringToFront(dialog);
}

void DesktopFileChooser::chooseSaveLocationWithChoices(const SaveRequest &request, SaveAnswerDone done)
{
    QFileDialog *dialog = makeSaveDialog(request);
    QList<QComboBox *> pickers;
    // A dialog without a grid layout gets no pickers, and the finished handler then fills in empty
    // answers.
    if (auto *grid = qobject_cast<QGridLayout *>(dialog->layout()); grid && !request.choices.isEmpty()) {
        auto *row = new QWidget(dialog);
        row->setObjectName(QStringLiteral("saveChoices"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(8, 4, 8, 4);
        layout->setSpacing(14);
        for (const SaveChoice &choice : request.choices) {
            auto *label = new QLabel(choice.label, row);
            auto *picker = new QComboBox(row);
            picker->setObjectName(choice.name);
            label->setBuddy(picker);
            for (const SaveOption &option : choice.options)
                picker->addItem(option.title, option.value);
            // A preselected value that is not among the options gives index -1, which leaves the
            // picker blank and its answer empty.
            picker->setCurrentIndex(picker->findData(choice.selected));
            // Connected after the initial selection, so that setting it does not touch the filter
            // or the name. The options are copied because the request may be gone by the time the
            // user picks.
            QObject::connect(picker, &QComboBox::currentIndexChanged, dialog, [dialog, options = choice.options](int index) {
                // Options without an extension, and a cleared selection, leave the file type as it
                // is.
                if (index < 0 || index >= options.size() || options[index].extension.isEmpty())
                    return;
                const SaveOption &kind = options[index];
                dialog->setNameFilter(QStringLiteral("%1 (*.%2)").arg(kind.title, kind.extension));
                dialog->setDefaultSuffix(kind.extension);
                // The name field is looked up by the object name Qt's own dialog gives it; if it
                // is not found, only the filter and the suffix change.
                if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    name->setText(FileNameExtension::replaced(name->text(), kind.extension));
            });
            layout->addWidget(label);
            layout->addWidget(picker);
            pickers.append(picker);
        }
        layout->addStretch(1);
        // rowCount() is one past the last row, so the pickers get a new row across the full width.
        grid->addWidget(row, grid->rowCount(), 0, 1, grid->columnCount());
    }
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done, pickers, count = request.choices.size()](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result != QDialog::Accepted || files.isEmpty() || files.first().isEmpty()) {
            done(std::nullopt);
            return;
        }
        SaveAnswer answer{files.first(), {}};
        for (QComboBox *picker : pickers)
            answer.choices.append(picker->currentData().toString());
        // Keeps answers aligned with request.choices by position: two choices without pickers give
        // two empty strings.
        while (answer.choices.size() < count)
            answer.choices.append(QString());
        done(answer);
    });
    bringToFront(dialog);
}

void DesktopFileChooser::chooseOpenFile(const OpenRequest &request, SaveDone done)
{
    // A click given again while the dialog was still on its way to the screen opened a
    // second one over it, the keyboard in either, and what was chosen in each was taken.
    if (QFileDialog *open = m_openDialogs.value(request.title); open && open->isVisible()) {
        bringToFront(open);
        // Queued so that the callback runs after this function has returned, as it does for a
        // dialog that finishes later.
        QMetaObject::invokeMethod(qApp, [done] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    // Only one remembered folder is tried: if the last open folder has vanished, the start is the
    // documents folder, not the last save folder.
    auto *dialog = new QFileDialog(nullptr, request.title,
                                   usableFolder(m_lastOpenFolder.isEmpty() ? m_lastFolder : m_lastOpenFolder));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    useSafeIcons(dialog);
    QStringList patterns;
    for (const QString &extension : request.extensions)
        patterns.append(QStringLiteral("*.") + extension);
    // Extensions "png" and "jpg" with type name "Images" give "Images (*.png *.jpg)"; without
    // extensions no filter is set.
    if (!patterns.isEmpty())
        dialog->setNameFilter(QStringLiteral("%1 (%2)").arg(request.typeName, patterns.join(QLatin1Char(' '))));
    QObject::connect(dialog, &QDialog::finished, dialog, [this, dialog, done](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result != QDialog::Accepted || files.isEmpty() || files.first().isEmpty()) {
            done(std::nullopt);
            return;
        }
        // Recorded before the callback runs, so a further open request made from it already starts
        // here.
        const QString folder = QFileInfo(files.first()).absolutePath();
        if (!isPseudoFileSystem(folder))
            m_lastOpenFolder = folder;
        done(files.first());
    });
    // Entries are not removed: a deleted dialog's QPointer reads as null, and the next dialog with
    // the same title overwrites it.
    m_openDialogs.insert(request.title, dialog);
    bringToFront(dialog);
}

std::optional<QString> DesktopFileChooser::chooseFolder(const FolderRequest &request)
{
    // This dialog lives on the stack, so it must not get WA_DeleteOnClose like the others.
    QFileDialog dialog(nullptr, request.title, folderStart(request.current));
    dialog.setFileMode(QFileDialog::Directory);
    useSafeIcons(&dialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, request.acceptLabel);
    // Qt's own dialog has room for the message above its panes; a desktop dialog
    // shows only the title.
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()); grid && !request.message.isEmpty()) {
        auto *message = new QLabel(request.message, &dialog);
        message->setWordWrap(true);
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
    }
    // Modality has to be set before bringToFront() shows the window, since a change on a visible
    // window has no effect until it is shown again.
    dialog.setModal(true);
    bringToFront(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}
