#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// A file written when the program ends without anyone being asked (a termination signal,
// the session's end) and what it holds would otherwise be lost: the text of sticky notes
// that could not be saved, an editor's unsaved changes. It goes to the first of the data
// folder, the runtime folder, a private folder of ours in the temporary folder and the
// home folder that takes it (config, data and home often share one disk, and a full disk
// need not be all of them), private to the user; the log says where, or that it went
// nowhere.
class RescueFile {
public:
    // The folders tried, in order (those that are not known left out). In the runtime and
    // temporary folders, which other users or programs may share, the file goes into a
    // folder "vastel-<uid>" of our own, made 0700; one that is not a folder of ours alone
    // (a link, another owner, open to others) is passed over.
    static QStringList folders();
    // Writes `bytes` as `name`; gives the path it went to, or none when every folder
    // refused it.
    static std::optional<QString> write(const QString &name, const QByteArray &bytes);

private:
    // "vastel-<uid>" in `shared`, made when missing; empty when it cannot be ours.
    static QString privateFolderIn(const QString &shared);
};
