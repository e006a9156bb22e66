#pragma once

#include <QString>
#include <QtGlobal>

// A regular file's contents in memory of this process's own, followed by a NUL byte,
// for reading in place. The pages are mapped from the file and made private copies at
// once: nothing is zeroed first and no huge page has to be found for a buffer (which
// can stall a start-up for a fifth of a second on a busy system), and once mapped no
// other program cutting the file short can fault the reader. Move-only.
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile &&other) noexcept;
    MappedFile &operator=(MappedFile &&other) noexcept;
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    // Maps the regular file at `path` when it holds at most `maxBytes`. False when it is
    // not such a file or cannot be mapped here (the caller then reads it another way).
    bool map(const QString &path, qint64 maxBytes);

    // The contents; data()[size()] is a NUL byte. Writable: they are this process's own.
    char *data() const { return m_data; }
    qsizetype size() const { return m_size; }

    // Unmaps the contents.
    void close();

private:
    char *m_data = nullptr;
    qsizetype m_size = 0;
    std::size_t m_mapped = 0;
};
