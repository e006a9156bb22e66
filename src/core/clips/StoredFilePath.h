#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// A copied file's path as a clip stores it. Linux names files by bytes, which need not
// be UTF-8: such a name, turned into text, becomes U+FFFD and names another file. A path
// that is valid UTF-8 is stored as itself (as every stored clip has it); one that is not
// is stored as its file URL, percent-encoded ("file:///tmp/caf%E9.txt"), which no
// absolute path can be mistaken for. Both give back the very bytes.
class StoredFilePath {
public:
    // The stored form of a local file URL (as offered on the clipboard).
    static QString fromURL(const QUrl &url);
    // The file URL of a stored path, with the original bytes.
    static QUrl toURL(const QString &stored);
    // The path's bytes in the file system's encoding.
    static QByteArray nativePath(const QString &stored);
    // The path to show: a byte that is not UTF-8 shows as U+FFFD.
    static QString shown(const QString &stored);
};
