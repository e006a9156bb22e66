#pragma once

#include "support/ByteSink.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>

// The folder through which the user's computers share their history: one the user
// chose and that a sync tool (Nextcloud, Syncthing, a network share) carries to the
// others, holding the shared file "Vastel/history.json". Also the clock that the
// sync's time rules read (tombstone expiry, the time of the last pass), so that tests
// can move it.
//
// locate() and now() run on the main thread; a SharedFile handed out is used by one
// pass at a time on any thread and never refers back to the folder.
class SyncFolder {
public:
    // What identifies one version of the shared file: a file replaced (renamed over)
    // or rewritten in place gets another stamp.
    struct Stamp {
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        bool operator==(const Stamp &other) const = default;
    };

    struct ReadResult {
        enum class Outcome { missing, read, failed };
        Outcome outcome = Outcome::missing;
        QByteArray bytes;
        // The version that was read (or found missing).
        Stamp stamp;
        // For `failed`: why, in the user's language.
        QString error;
        // For `failed`: the file reaches the size limit.
        bool tooLarge = false;
    };

    struct WriteResult {
        // `folderMissing`: the folder "Vastel" is not there and was not to be made.
        enum class Outcome { written, changedMeanwhile, folderMissing, failed };
        Outcome outcome = Outcome::failed;
        // For `written`: the version now there (none known when another program
        // replaced it again at once).
        Stamp stamp;
        QString error;
    };

    class SharedFile {
    public:
        virtual ~SharedFile() = default;
        // How the file is named to the user.
        virtual QString displayName() const = 0;
        // The version there now, without reading it.
        virtual Stamp stamp() = 0;
        // The whole file; `failed` when it exists but cannot be read, is not a regular
        // file, or is `maxBytes` or larger.
        virtual ReadResult read(qint64 maxBytes) = 0;
        // Replaces the file atomically (a temporary file in the same folder, then a
        // rename, mode 0600), so that a sync tool never carries half a file. The new
        // content is what `produce` hands its sink, written as it comes (a large
        // history is never held whole); when `produce` gives up, nothing is replaced
        // and the answer is `failed`, with no error of the file's own. The folder
        // "Vastel" is made (0700) only with `createFolder`; without it a missing one is
        // `folderMissing`. Just before the rename the file must still be the version
        // `expected`; when another program changed it meanwhile, nothing is replaced
        // and the answer is `changedMeanwhile`.
        virtual WriteResult write(const ByteProducer &produce, const Stamp &expected, bool createFolder) = 0;
        // The same with the whole content at hand.
        WriteResult write(const QByteArray &bytes, const Stamp &expected, bool createFolder)
        {
            return write([&bytes](const ByteSink &sink) { return sink(bytes); }, expected, createFolder);
        }
    };

    struct Location {
        enum class Problem { none, notChosen, notFound };
        Problem problem = Problem::notChosen;
        // The folder as the user gave it (for messages).
        QString folder;
        // Set when problem is none.
        std::shared_ptr<SharedFile> file;
    };

    virtual ~SyncFolder() = default;
    // The absolute folder a choice as the preference "syncFolder" holds it names (an
    // absolute path, or one starting with "~/" expanded against the home folder), or an
    // empty text when it names none. Whether the folder exists is not looked at.
    static QString resolve(const QString &chosen);
    // The shared file in the chosen folder, looked for afresh at every call.
    virtual Location locate() = 0;
    virtual QDateTime now() const = 0;
};
