#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// A file written when the program ends without anyone being asked (a termination signal,
// the session's end) and what it holds would otherwise be lost: the text of sticky notes
// that could not be saved, an editor's unsaved changes. It goes to the first of the data
// folder, the runtime folder, the temporary folder and the home folder that takes it
// (one disk full need not be all of them), private to the user; the log says where.
class RescueFile {
public:
    // The folders tried, in order (those that are not known left out).
    static QStringList folders();
    // Writes `bytes` as `name`; gives the path it went to, or none when every folder
    // refused it.
    static std::optional<QString> write(const QString &name, const QByteArray &bytes);
};
