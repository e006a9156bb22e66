#include "support/MappedFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

MappedFile::~MappedFile()
{
    close();
}

MappedFile::MappedFile(MappedFile &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
    , m_mapped(std::exchange(other.m_mapped, 0))
{
}

MappedFile &MappedFile::operator=(MappedFile &&other) noexcept
{
    if (this != &other) {
        close();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapped = std::exchange(other.m_mapped, 0);
    }
    return *this;
}

void MappedFile::close()
{
    if (m_data)
        ::munmap(m_data, m_mapped);
    m_data = nullptr;
    m_size = 0;
    m_mapped = 0;
}

bool MappedFile::map(const QString &path, qint64 maxBytes)
{
    close();
#if defined(MADV_POPULATE_WRITE)
    // Opened as SecureFile::readRegularFile opens: without blocking on a FIFO, and the
    // opened file checked rather than its name.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes || st.st_size < 0) {
        ::close(fd);
        return false;
    }
    const std::size_t size = std::size_t(st.st_size);
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    // One page more than the contents need, zeroed, holds the closing NUL even when
    // the file ends on a page boundary; the file is mapped over the front of it.
    const std::size_t mapped = (size + 1 + page - 1) / page * page;
    void *area = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    if (size > 0) {
        ok = ::mmap(area, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, fd, 0) != MAP_FAILED
            // Every page copied now: a file cut short meanwhile fails here, not later
            // as a fault while reading. Kernels before 5.14 refuse the advice.
            && ::madvise(area, size, MADV_POPULATE_WRITE) == 0;
    }
    ::close(fd);
    if (!ok) {
        ::munmap(area, mapped);
        return false;
    }
    m_data = static_cast<char *>(area);
    m_size = qsizetype(size);
    m_mapped = mapped;
    return true;
#else
    Q_UNUSED(path);
    Q_UNUSED(maxBytes);
    return false;
#endif
}
