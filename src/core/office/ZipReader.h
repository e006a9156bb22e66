#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

struct zip;

// Reads single entries of a ZIP package (a .docx, or one of our own packages in
// tests). Every read names a size cap, so that a crafted package whose entry inflates
// to gigabytes is refused before it is inflated.
class ZipReader {
public:
    enum class Error {
        none,
        notAnArchive,   // unreadable file, not a ZIP package, or a damaged directory
        missingEntry,
        entryTooLarge,  // the entry's uncompressed size is above the caller's cap
        damagedEntry,   // bad compressed data, CRC mismatch, encryption
    };

    ZipReader();
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    // Opens a package on disk; only regular files are opened.
    bool openFile(const QString &path);
    // Opens a package held in memory (the reader keeps its own reference).
    bool openData(const QByteArray &bytes);

    Error error() const { return m_error; }
    // Entry names in directory order; empty when nothing is open.
    QStringList entryNames() const;
    // The bytes of one entry, or nothing (see error()). The name matches exactly.
    std::optional<QByteArray> read(const QString &name, qint64 maxBytes);

private:
    void close();
    zip *m_archive = nullptr;
    QByteArray m_data;
    Error m_error = Error::none;
};
