/*
 * Each file is staged whole, as a temporary beside the resolved target, before it joins the list;
 * commit() then only renames. An entry owns its temporary, so dropping the entry deletes whatever
 * was not moved.
 */
#include "support/StagedFiles.h"

#include "support/FileErrorText.h"
#include "support/TemporaryFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <utility>

struct StagedFiles::Entry {
    QString target;
    // Where the bytes go: the file a link names.
    QByteArray resolved;
    std::unique_ptr<TemporaryFile> file;
};

StagedFiles::StagedFiles() = default;
StagedFiles::~StagedFiles() = default;

bool StagedFiles::stage(const QString &target, const QByteArray &bytes, QString *error)
{
    auto entry = std::make_shared<Entry>();
    entry->target = target;
    std::optional<mode_t> mode;
    int code = TemporaryFile::resolveTarget(target, &entry->resolved, &mode);
    if (code == 0) {
        // The folder is that of the resolved file, not of the link, so the later rename stays
        // within one folder.
        entry->file = std::make_unique<TemporaryFile>(QFileInfo(QFile::decodeName(entry->resolved)).absolutePath());
        TemporaryFile &file = *entry->file;
        // The mode is set through the descriptor, so it must come before close().
        if (file.isOpen() && file.write(bytes) && file.setMode(mode ? *mode : TemporaryFile::documentMode())
            && file.close()) {
            m_entries.append(entry);
            return true;
        }
        code = file.error();
    }
    if (error)
        *error = FileErrorText::fromErrno(code ? code : EIO);
    return false;
}

QStringList StagedFiles::targets() const
{
    QStringList paths;
    for (const auto &entry : m_entries)
        paths.append(entry->target);
    return paths;
}

QStringList StagedFiles::existingTargets() const
{
    QStringList paths;
    for (const auto &entry : m_entries) {
        const QFileInfo info(entry->target);
        // exists() follows links and is false for a dangling one, hence the second test.
        if (info.exists() || info.isSymLink())
            paths.append(entry->target);
    }
    return paths;
}

bool StagedFiles::commit(QString *error)
{
    // The list is emptied first, so on either outcome nothing stays staged. If the third of five
    // renames fails, two files are in place and the other three temporaries go as `entries` is
    // destroyed.
    const QList<std::shared_ptr<Entry>> entries = std::exchange(m_entries, {});
    for (const auto &entry : entries) {
        if (!entry->file->replace(entry->resolved)) {
            if (error)
                *error = FileErrorText::fromErrno(entry->file->error());
            return false;
        }
    }
    return true;
}

void StagedFiles::discard()
{
    m_entries.clear();
}
