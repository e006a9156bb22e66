/*
 * Opens a ZIP package from disk or memory through libzip and hands out single entries under a size
 * cap. Opening first closes whatever was open, so a reader holds one archive at a time and a
 * failed open leaves none. Both open calls and read() record their outcome in m_error, while
 * entryNames() leaves it alone. Bytes given to openData() stay in m_data for as long as the
 * archive reads from them.
 */
#include "office/ZipReader.h"

#include <QFileInfo>

#include <zip.h>

ZipReader::ZipReader() = default;

ZipReader::~ZipReader()
{
    close();
}

// The archive goes before the bytes, because one opened by openData() still reads from m_data.
// Discarding it writes nothing back.
void ZipReader::close()
{
    if (m_archive)
        zip_discard(m_archive);
    m_archive = nullptr;
    m_data.clear();
}

bool ZipReader::openFile(const QString &path)
{
    close();
    m_error = Error::notAnArchive;
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    int code = 0;
    m_archive = zip_open(QFile::encodeName(info.absoluteFilePath()).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!m_archive)
        return false;
    m_error = Error::none;
    return true;
}

bool ZipReader::openData(const QByteArray &bytes)
{
    close();
    m_error = Error::notAnArchive;
    m_data = bytes;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer: m_data owns it and must stay unchanged while the
    // archive is open.
    zip_source_t *source = zip_source_buffer_create(m_data.constData(), zip_uint64_t(m_data.size()), 0, &error);
    if (source) {
        m_archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
        // A successful open takes over the source; after a failed one it is still ours to free.
        if (!m_archive)
            zip_source_free(source);
    }
    zip_error_fini(&error);
    if (!m_archive) {
        m_data.clear();
        return false;
    }
    m_error = Error::none;
    return true;
}

QStringList ZipReader::entryNames() const
{
    QStringList names;
    if (!m_archive)
        return names;
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        if (const char *name = zip_get_name(m_archive, zip_uint64_t(i), ZIP_FL_ENC_RAW))
            names.append(QString::fromUtf8(name));
    }
    return names;
}

std::optional<QByteArray> ZipReader::read(const QString &name, qint64 maxBytes)
{
    if (!m_archive) {
        m_error = Error::notAnArchive;
        return std::nullopt;
    }
    const QByteArray rawName = name.toUtf8();
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(m_archive, rawName.constData(), 0, &stat) != 0) {
        m_error = Error::missingEntry;
        return std::nullopt;
    }
    if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > zip_uint64_t(maxBytes)) {
        m_error = Error::entryTooLarge;
        return std::nullopt;
    }
    zip_file_t *file = zip_fopen(m_archive, rawName.constData(), 0);
    if (!file) {
        m_error = Error::damagedEntry;
        return std::nullopt;
    }
    // The directory's size is only a claim: read at most one byte past the cap, so a
    // package that lies about it is caught without inflating the rest.
    QByteArray out;
    out.resize(qsizetype(stat.size));
    qint64 total = 0;
    bool failed = false;
    for (;;) {
        if (total == out.size()) {
            if (total > maxBytes)
                break;
            // With a cap of 10000 and a claimed size of 3000, the buffer grows from 3000 to 6000
            // to 10001, and filling that last byte proves the entry is over the cap. If the entry
            // really has 3000 bytes, the next read returns 0 and truncate() drops the spare room.
            out.resize(qMin<qint64>(maxBytes + 1, qMax<qint64>(total * 2, 4096)));
        }
        const zip_int64_t got = zip_fread(file, out.data() + total, zip_uint64_t(out.size() - total));
        if (got < 0) {
            failed = true;
            break;
        }
        if (got == 0)
            break;
        total += got;
    }
    zip_fclose(file);
    if (failed) {
        m_error = Error::damagedEntry;
        return std::nullopt;
    }
    if (total > maxBytes) {
        m_error = Error::entryTooLarge;
        return std::nullopt;
    }
    out.truncate(qsizetype(total));
    m_error = Error::none;
    return out;
}
