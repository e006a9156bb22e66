#include "support/MappedFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

} // namespace

// The contents are followed by a NUL byte whatever their length, a page's included
// (where the file's own mapping ends), and they may be written to without touching
// the file.
TEST(MappedFile, HoldsTheContentsFollowedByANul)
{
    QTemporaryDir dir;
    const qsizetype page = qsizetype(sysconf(_SC_PAGESIZE));
    for (const qsizetype size : {qsizetype(0), qsizetype(1), page - 1, page, page + 1, 3 * page}) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char('a' + i % 26);
        const QString path = writeFile(dir, QStringLiteral("f%1").arg(size), bytes);
        MappedFile mapped;
        ASSERT_TRUE(mapped.map(path, 10 * page)) << size;
        ASSERT_EQ(mapped.size(), size);
        EXPECT_EQ(QByteArray(mapped.data(), mapped.size()), bytes) << size;
        EXPECT_EQ(mapped.data()[size], '\0') << size;
        if (size > 0)
            mapped.data()[0] = 'X';
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), bytes) << "the file is never changed";
    }
}

// What is no regular file, too large or missing is not mapped: the caller reads it
// another way and reports why.
TEST(MappedFile, RefusesWhatItMustNotMap)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("big"), QByteArray(100, 'x'));
    MappedFile mapped;
    EXPECT_FALSE(mapped.map(path, 99));
    EXPECT_TRUE(mapped.map(path, 100));
    EXPECT_FALSE(mapped.map(dir.path(), 1000)) << "a folder";
    EXPECT_EQ(mapped.data(), nullptr) << "a failed map leaves nothing mapped";
    EXPECT_FALSE(mapped.map(dir.filePath(QStringLiteral("missing")), 1000));
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(mapped.map(fifo, 1000)) << "a FIFO neither blocks nor maps";

    // Moved, the contents go with the new owner.
    ASSERT_TRUE(mapped.map(path, 100));
    MappedFile moved = std::move(mapped);
    EXPECT_EQ(mapped.data(), nullptr);
    EXPECT_EQ(QByteArray(moved.data(), moved.size()), QByteArray(100, 'x'));
}
