#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QStringList>

#include "office/StoredZIP.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

// Writes a file for a test, making its folders.
inline void writeTestFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file's bytes; empty when it cannot be read.
inline QByteArray readTestFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A folder's entries by name, hidden ones included: what a test expects to find in it.
inline QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Each file of a folder by name with its inode number. Files are replaced by a rename,
// so a file whose number is unchanged was not written since.
inline QHash<QString, quint64> fileInodes(const QString &folder)
{
    QHash<QString, quint64> inodes;
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        struct stat info {};
        if (::stat(QFile::encodeName(entry.filePath()).constData(), &info) == 0)
            inodes.insert(entry.fileName(), info.st_ino);
    }
    return inodes;
}

// A PNG that is only a header: it announces any size (8-bit RGB) without holding the
// pixels, as a picture bomb does.
inline QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    const auto bigEndian = [](QByteArray &out, quint32 value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char((value >> shift) & 0xff));
    };
    QByteArray header("IHDR");
    bigEndian(header, width);
    bigEndian(header, height);
    header.append("\x08\x02\x00\x00\x00", 5); // 8-bit RGB, no interlace
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    const auto chunk = [&](const QByteArray &typeAndData) {
        bigEndian(png, quint32(typeAndData.size() - 4));
        png += typeAndData;
        bigEndian(png, StoredZIP::crc32(typeAndData));
    };
    chunk(header);
    chunk(QByteArray("IDAT\x78\x9c\x03\x00\x00\x00\x00\x01", 12)); // an empty zlib stream
    chunk(QByteArray("IEND"));
    return png;
}
