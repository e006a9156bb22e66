#pragma once

#include "platform/SyncFolder.h"

#include <functional>

// The sync folder on this computer's file system: the folder the user chose (the
// preference "syncFolder", an absolute path or one starting with "~/"), holding
// "Vastel/history.json". An empty choice is no folder; so is a path that does not name
// an existing folder (an unmounted share): the folder is never created for the user,
// only "Vastel" inside it, and that only when the writer asks for it.
//
// The shared file is opened without following a symbolic link and must be a regular
// file; the folder "Vastel" is worked in through a descriptor opened without following
// links, so that a path swapped under us never redirects a read or a write. Our temporary files
// (".history.json.<random>.tmp") left behind by a process that was killed are removed
// once they are ten minutes old.
class LocalSyncFolder final : public SyncFolder {
public:
    static constexpr qint64 staleTemporarySeconds = 600;

    // `chosen` gives the folder as the preference holds it; read at every locate().
    explicit LocalSyncFolder(std::function<QString()> chosen);

    Location locate() override;
    QDateTime now() const override;

    // The shared file of an existing folder, without checking the choice: tests.
    static std::shared_ptr<SharedFile> sharedFile(const QString &folder);

private:
    std::function<QString()> m_chosen;
};
