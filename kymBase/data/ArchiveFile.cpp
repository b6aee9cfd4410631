/*
 * Keeps a file open by descriptor and reads ranges of it, from a mapping where there is one and by
 * positioned reads otherwise. Length and modification time are recorded at the opening, and
 * Unchanged compares the file with them later.
 */
#include "data/ArchiveFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
int64_t Nanoseconds(const timespec& at) { return static_cast<int64_t>(at.tv_sec) * 1000000000 + at.tv_nsec; }
} // namespace

std::shared_ptr<const CArchiveFile> CArchiveFile::Open(const wxString& path, bool mapped)
{
    const int descriptor = ::open(path.utf8_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    // The object owns the descriptor from here on, so its destructor closes it on every later
    // path.
    std::shared_ptr<CArchiveFile> file(new CArchiveFile(descriptor));
    struct stat status{};
    // If this fails, the length stays -1: nothing is mapped and Unchanged answers false.
    if (::fstat(descriptor, &status) == 0)
    {
        file->m_opened_length = static_cast<int64_t>(status.st_size);
        file->m_opened_modified = Nanoseconds(status.st_mtim);
    }
    const int64_t length = file->m_opened_length;
    // An empty file cannot be mapped. A failed mapping is no error either, as ReadAt then uses the
    // descriptor.
    if (mapped && length > 0)
    {
        void* data = ::mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_SHARED, descriptor, 0);
        if (data != MAP_FAILED)
        {
            file->m_mapped = static_cast<const uint8_t*>(data);
            file->m_mapped_length = static_cast<size_t>(length);
        }
    }
    return file;
}

std::shared_ptr<const CArchiveFile> CArchiveFile::Reopened() const
{
    // The duplicate shares its file position with the original, which does no harm because pread
    // ignores it.
    const int descriptor = ::fcntl(m_descriptor, F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0)
        return nullptr;
    std::shared_ptr<CArchiveFile> file(new CArchiveFile(descriptor));
    // Copied, not measured again, so Unchanged still compares with the first opening.
    file->m_opened_length = m_opened_length;
    file->m_opened_modified = m_opened_modified;
    return file;
}

bool CArchiveFile::Unchanged() const
{
    struct stat status{};
    return ::fstat(m_descriptor, &status) == 0 && m_opened_length >= 0 &&
           static_cast<int64_t>(status.st_size) == m_opened_length &&
           Nanoseconds(status.st_mtim) == m_opened_modified;
}

CArchiveFile::~CArchiveFile()
{
    if (m_mapped != nullptr)
        ::munmap(const_cast<uint8_t*>(m_mapped), m_mapped_length);
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

bool CArchiveFile::ReadAt(uint64_t offset, void* into, size_t n) const
{
    if (m_mapped != nullptr)
    {
        // Comparing with the remainder avoids an overflow in offset + n: of 100 bytes, 20 at
        // offset 90 are refused since only 10 remain.
        if (offset > m_mapped_length || n > m_mapped_length - offset)
            return false;
        std::memcpy(into, m_mapped + offset, n);
        return true;
    }
    auto* bytes = static_cast<uint8_t*>(into);
    while (n > 0)
    {
        // One read may return less than asked (the kernel caps it).
        const ssize_t got = ::pread(m_descriptor, bytes, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        // 0 means the file ended early. `into` may be partly filled by then.
        if (got <= 0)
            return false;
        bytes += got;
        n -= static_cast<size_t>(got);
        offset += static_cast<uint64_t>(got);
    }
    return true;
}

void CArchiveFile::WillNeed(uint64_t offset, uint64_t n) const
{
    ::posix_fadvise(m_descriptor, static_cast<off_t>(offset), static_cast<off_t>(n), POSIX_FADV_WILLNEED);
}

// Asks the system at each call, so the answer can differ from the length recorded at the opening.
int64_t CArchiveFile::Length() const
{
    struct stat status{};
    return ::fstat(m_descriptor, &status) == 0 ? static_cast<int64_t>(status.st_size) : -1;
}
