#include "data/ParallelZipMembers.h"

#include "data/DeflatedMember.h"
#include "data/InflatedMember.h"
#include "data/ZipMemberStream.h"
#include "foundation/Crc32.h"
#include "foundation/ParallelFor.h"
#include "foundation/ResultCodes.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <limits>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <unistd.h>

namespace
{
constexpr size_t COPY_CHUNK = 1 << 20;

// Leaves new elements uninitialised: a file's buffer is read over at once, and
// zero-filling it first would touch every byte twice.
template <typename T>
struct CUninitialised : std::allocator<T>
{
    template <typename U>
    struct rebind
    {
        using other = CUninitialised<U>;
    };
    CUninitialised() = default;
    template <typename U>
    CUninitialised(const CUninitialised<U>&) noexcept
    {
    }
    template <typename U>
    void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};
using CFileBytes = std::vector<uint8_t, CUninitialised<uint8_t>>;

// A deep copy, so that no two threads ever share one string's buffers or caches.
wxString Detached(const wxString& text) { return wxString(text.wc_str(), text.length()); }

// The whole file as long as it is when read (`expected`, its size when listed,
// only sizes the first read); false when it does not open or a read fails.
bool ReadWholeFile(const wxString& path, uint64_t expected, CFileBytes& bytes)
{
    wxFFile file(path, "rb");
    if (!file.IsOpened())
        return false;
    bytes.resize(static_cast<size_t>(expected));
    bytes.resize(file.Read(bytes.data(), bytes.size()));
    // A file that grew since it was listed goes in whole, as a copy would take it.
    CFileBytes more(COPY_CHUNK);
    while (!file.Error())
    {
        const size_t n = file.Read(more.data(), more.size());
        if (n == 0)
            break;
        bytes.insert(bytes.end(), more.begin(), more.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return !file.Error();
}

// A file's pages mapped read-only and brought in at once: the deflater reads them
// where the kernel keeps them, and no byte is copied into a buffer first. Empty
// when the file does not map (an empty file, say), which is then read instead.
// The files of a save change only on the thread that waits for the save.
class CMappedFile
{
public:
    explicit CMappedFile(const wxString& path)
    {
        const int fd = ::open(path.fn_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat status{};
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
        {
            const auto size = static_cast<size_t>(status.st_size);
            void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (data != MAP_FAILED)
            {
                m_data = static_cast<const uint8_t*>(data);
                m_size = size;
            }
        }
        ::close(fd);
    }
    ~CMappedFile()
    {
        if (m_data != nullptr)
            ::munmap(const_cast<uint8_t*>(m_data), m_size);
    }
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;

    const uint8_t* Data() const { return m_data; }
    size_t Size() const { return m_size; }

private:
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

// The archived member's compressed bytes framed as a member named `name`:
// 0, 16 when they cannot be read back as they were, 15 when memory runs out.
int32_t AdoptArchived(const wxString& name, const CArchivedMember& archived, uint32_t dosTime,
                      CDeflatedMember& member, bool verify = false)
{
    if (!archived.archive || !archived.entry)
        return vgf::ERR_OPEN_FILE_READ;
    CInflatedMember packed;
    switch (packed.Read(*archived.archive, *archived.entry, std::numeric_limits<uint32_t>::max()))
    {
    case CInflatedMember::INFLATED: break;
    case CInflatedMember::OUT_OF_MEMORY: return vgf::ERR_OPEN_FILE_WRITE;
    default: return vgf::ERR_OPEN_FILE_READ;
    }
    // The bytes were checked when the open inflated them. An archive written to
    // since is checked again: a change must fail the save, not go into the new
    // file unseen.
    if (verify || !archived.archive->Unchanged())
    {
        CFileBytes check(packed.GetSize());
        if (packed.InflateInto(check.data()) != CInflatedMember::INFLATED ||
            !packed.CheckCrc(Crc32(0, check.data(), check.size())))
            return vgf::ERR_OPEN_FILE_READ;
    }
    return member.Adopt(name, packed, dosTime) ? vgf::RESULT_OK : vgf::ERR_OPEN_FILE_WRITE;
}

// One member being made by a worker.
struct CPending
{
    wxString memberName;
    wxString path;
    int64_t length = -1;      // only the file's first bytes (-1: all)
    CArchivedMember archived; // instead of the file: a member copied as it is
    std::function<bool(std::vector<uint8_t>&)> make; // or one whose bytes are made
    uint64_t size = 0;
    uint32_t dosTime = 0; // taken on the calling thread: no time zone work on a worker
    bool direct = false;  // too large for memory: the calling thread deflates it into the output
    bool started = false;
    bool done = false;
    int32_t code = vgf::RESULT_OK;
    CDeflatedMember member; // the deflated file, until it is copied into the output
};

class CPool
{
public:
    CPool(std::vector<CPending>& pending, uint64_t budget) : m_pending(pending), m_budget(budget) {}

    // Worker: takes the next file in order whenever the budget allows.
    void Run()
    {
        wxLogNull quiet; // failures come back as codes; the caller reports them
        for (;;)
        {
            size_t index = 0;
            CFileBytes bytes;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return m_stop || m_next >= m_pending.size() || MayStart(m_next); });
                if (m_stop || m_next >= m_pending.size())
                    return;
                index = m_next++;
                CPending& job = m_pending[index];
                job.started = true;
                if (job.direct)
                {
                    job.done = true;
                    m_changed.notify_all();
                    continue;
                }
                bytes = TakeSpare(job.size);
            }
            Compress(m_pending[index], bytes);
            {
                std::lock_guard lock(m_mutex);
                CPending& job = m_pending[index];
                m_raw -= job.size;
                m_deflated += job.member.GetArchiveLength();
                PutSpare(std::move(bytes));
                job.done = true;
            }
            m_changed.notify_all();
        }
    }

    // Calling thread: waits for member `index`; its code.
    int32_t WaitFor(size_t index)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_pending[index].done; });
        return m_pending[index].code;
    }

    // Calling thread: member `index` is in the output; its memory is free again.
    void Copied(size_t index)
    {
        {
            std::lock_guard lock(m_mutex);
            CPending& job = m_pending[index];
            m_deflated -= job.member.GetArchiveLength();
            job.member.Clear();
            m_copied = index + 1;
        }
        m_changed.notify_all();
    }

    void Stop()
    {
        m_abort.store(true, std::memory_order_release);
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
    }

private:
    // The next member to copy may always start (else nothing would move); the
    // others while the files being read and deflated and the deflated members
    // waiting to be copied stay within the budget.
    bool MayStart(size_t index) const
    {
        const CPending& job = m_pending[index];
        return index == m_copied || job.direct || m_raw + m_deflated + job.size <= m_budget;
    }

    // A buffer for a file of `size` bytes (under the lock): a spare one that holds
    // it when there is one (its pages are already there), and spares freed while
    // they would take the memory beyond the budget.
    CFileBytes TakeSpare(uint64_t size)
    {
        m_raw += size;
        CFileBytes bytes;
        auto fits = std::find_if(m_spares.begin(), m_spares.end(),
                                 [&](const CFileBytes& b) { return b.capacity() >= size; });
        if (fits != m_spares.end())
        {
            m_spare_bytes -= fits->capacity();
            bytes = std::move(*fits);
            m_spares.erase(fits);
        }
        while (!m_spares.empty() && m_raw + m_deflated + m_spare_bytes > m_budget)
        {
            m_spare_bytes -= m_spares.back().capacity();
            m_spares.pop_back();
        }
        return bytes;
    }

    // Keeps a buffer for the next file while the memory stays within the budget.
    void PutSpare(CFileBytes&& bytes)
    {
        if (m_raw + m_deflated + m_spare_bytes + bytes.capacity() > m_budget)
            return;
        m_spare_bytes += bytes.capacity();
        m_spares.push_back(std::move(bytes));
    }

    void Compress(CPending& job, CFileBytes& bytes)
    {
        if (m_abort.load(std::memory_order_acquire))
        {
            job.code = vgf::ERR_OPEN_FILE_WRITE;
            return;
        }
        try
        {
            if (job.archived.archive)
            {
                job.code = AdoptArchived(job.memberName, job.archived, job.dosTime, job.member);
                if (job.code != vgf::RESULT_OK)
                    job.member.Clear();
                return;
            }
            if (job.make)
            {
                std::vector<uint8_t> made;
                if (!job.make(made))
                    job.code = vgf::ERR_INSUFFICIENT_MEMORY;
                else if (!job.member.Make(job.memberName, made.data(), made.size(), job.dosTime))
                    job.code = vgf::ERR_OPEN_FILE_WRITE;
                if (job.code != vgf::RESULT_OK)
                    job.member.Clear();
                return;
            }
            const CMappedFile mapped(job.path);
            const auto taken = [&job](size_t size) {
                return job.length < 0 ? size : std::min(size, static_cast<size_t>(job.length));
            };
            if (mapped.Data() != nullptr)
            {
                if (!job.member.Make(job.memberName, mapped.Data(), taken(mapped.Size()), job.dosTime))
                    job.code = vgf::ERR_OPEN_FILE_WRITE;
            }
            else if (!ReadWholeFile(job.path, job.size, bytes))
                job.code = vgf::ERR_OPEN_FILE_READ;
            else if (!job.member.Make(job.memberName, bytes.data(), taken(bytes.size()), job.dosTime))
                job.code = vgf::ERR_OPEN_FILE_WRITE;
        }
        catch (const std::bad_alloc&)
        {
            job.code = vgf::ERR_OPEN_FILE_WRITE;
        }
        if (job.code != vgf::RESULT_OK)
            job.member.Clear();
    }

    std::vector<CPending>& m_pending;
    const uint64_t m_budget;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    size_t m_next = 0;
    size_t m_copied = 0;
    uint64_t m_raw = 0;      // files being read and deflated
    uint64_t m_deflated = 0; // deflated members waiting to be copied
    std::vector<CFileBytes> m_spares;
    uint64_t m_spare_bytes = 0;
    bool m_stop = false;
    std::atomic<bool> m_abort{false};
};

} // namespace

uint64_t CParallelZipMembers::MemoryBudget()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return DEFAULT_BYTE_BUDGET;
    return std::max(DEFAULT_BYTE_BUDGET, static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) / 8);
}

int32_t CParallelZipMembers::CopyFile(wxZipOutputStream& zip, const wxString& memberName, const wxString& path,
                                      uint32_t& crcTotal, int64_t most)
{
    wxFFile file(path, "rb");
    if (!file.IsOpened())
        return vgf::ERR_OPEN_FILE_READ;
    CZipMemberStream member(zip);
    if (!member.Begin(memberName))
    {
        member.Abandon();
        return vgf::ERR_OPEN_FILE_WRITE;
    }
    wxFileOffset length = file.Length();
    uint64_t left = most < 0 ? UINT64_MAX : static_cast<uint64_t>(most);
    if (most >= 0 && length > most)
        length = most;
    if (length > 0)
        member.Expect(static_cast<uint64_t>(length));
    std::vector<char> buffer(COPY_CHUNK);
    while (left > 0)
    {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), left));
        const size_t n = file.Read(buffer.data(), want);
        left -= n;
        if (n > 0)
        {
            member.Write(buffer.data(), n);
            if (!member.IsOk() || member.LastWrite() != n)
            {
                member.Abandon();
                return vgf::ERR_OPEN_FILE_WRITE;
            }
        }
        if (n < want)
            break;
    }
    if (file.Error())
    {
        member.Abandon();
        return vgf::ERR_OPEN_FILE_READ;
    }
    return member.End(crcTotal) ? vgf::RESULT_OK : vgf::ERR_OPEN_FILE_WRITE;
}

int32_t CParallelZipMembers::CopyArchived(wxZipOutputStream& zip, const CJob& job, uint32_t& crcTotal, bool check)
{
    CDeflatedMember member;
    const int32_t code = AdoptArchived(job.memberName, job.archived, CDeflatedMember::Now(), member, check);
    if (code != vgf::RESULT_OK)
        return code;
    if (!member.CopyInto(zip))
        return vgf::ERR_OPEN_FILE_WRITE;
    crcTotal += member.GetCrc();
    return vgf::RESULT_OK;
}

int32_t CParallelZipMembers::CopyMade(wxZipOutputStream& zip, const CJob& job, uint32_t& crcTotal)
{
    std::vector<uint8_t> made;
    if (!job.make(made))
        return vgf::ERR_INSUFFICIENT_MEMORY;
    return CZipMemberStream::WriteWhole(zip, job.memberName, made.data(), made.size(), crcTotal)
               ? vgf::RESULT_OK
               : vgf::ERR_OPEN_FILE_WRITE;
}

int32_t CParallelZipMembers::Write(wxZipOutputStream& zip, const std::vector<CJob>& jobs, uint32_t& crcTotal,
                                   unsigned workers, uint64_t byteBudget,
                                   const std::function<void(const CJob&)>& beforeMember,
                                   const std::function<bool()>& proceed)
{
    if (jobs.empty())
        return vgf::RESULT_OK;
    std::vector<CPending> pending(jobs.size());
    const uint32_t now = CDeflatedMember::Now();
    for (size_t i = 0; i < jobs.size(); ++i)
    {
        CPending& job = pending[i];
        job.dosTime = now;
        job.memberName = Detached(jobs[i].memberName);
        job.path = Detached(jobs[i].path);
        job.length = jobs[i].length;
        job.archived = jobs[i].archived;
        job.make = jobs[i].make;
        if (job.make)
        {
            job.size = jobs[i].makeSize;
            continue;
        }
        if (job.archived.archive && job.archived.entry)
        {
            // In memory: its compressed bytes and, should they be checked again, inflated.
            job.size = static_cast<uint64_t>(std::max<wxFileOffset>(job.archived.entry->GetCompressedSize(), 0)) +
                       static_cast<uint64_t>(std::max<wxFileOffset>(job.archived.entry->GetSize(), 0));
            continue;
        }
        const wxULongLong size = wxFileName::GetSize(job.path);
        job.size = size == wxInvalidSize ? 0 : size.GetValue();
        if (job.length >= 0)
            job.size = std::min(job.size, static_cast<uint64_t>(job.length));
        job.direct = job.size > byteBudget;
    }
    if (workers == 0)
        workers = UsableCores();
    workers = static_cast<unsigned>(std::min<size_t>(workers, jobs.size()));

    CPool pool(pending, byteBudget);
    std::vector<std::thread> threads;
    int32_t result = vgf::RESULT_OK;
    try
    {
        for (unsigned n = 0; n < workers; ++n)
            threads.emplace_back([&pool] { pool.Run(); });
    }
    catch (const std::system_error&)
    {
        // No thread at all: the files still go in, one after the other.
        if (threads.empty())
        {
            for (size_t i = 0; i < jobs.size() && result == vgf::RESULT_OK; ++i)
            {
                if (proceed && !proceed())
                    return vgf::ERR_OPEN_FILE_WRITE;
                if (beforeMember)
                    beforeMember(jobs[i]);
                result = jobs[i].archived.archive ? CopyArchived(zip, jobs[i], crcTotal)
                         : jobs[i].make           ? CopyMade(zip, jobs[i], crcTotal)
                                                  : CopyFile(zip, jobs[i].memberName, jobs[i].path, crcTotal, jobs[i].length);
            }
            return result;
        }
    }

    uint32_t total = crcTotal;
    for (size_t i = 0; i < pending.size() && result == vgf::RESULT_OK; ++i)
    {
        if (proceed && !proceed())
        {
            result = vgf::ERR_OPEN_FILE_WRITE;
            break;
        }
        result = pool.WaitFor(i);
        if (result != vgf::RESULT_OK)
            break;
        if (beforeMember)
            beforeMember(jobs[i]);
        CPending& job = pending[i];
        if (job.direct)
            result = CopyFile(zip, jobs[i].memberName, jobs[i].path, total, jobs[i].length);
        else if (job.member.CopyInto(zip))
            total += job.member.GetCrc();
        else
            result = vgf::ERR_OPEN_FILE_WRITE;
        pool.Copied(i);
    }
    pool.Stop();
    for (std::thread& thread : threads)
        thread.join();
    if (result == vgf::RESULT_OK)
        crcTotal = total;
    return result;
}

int32_t CParallelZipMembers::ForEachEntry(const wxString& archivePath, const std::vector<const wxZipEntry*>& entries,
                                          const std::function<int32_t(wxZipInputStream&, size_t)>& take,
                                          size_t& failed, unsigned workers)
{
    failed = 0;
    if (entries.empty())
        return vgf::RESULT_OK;
    // Private copies: an entry and a path are never shared between threads.
    std::vector<std::unique_ptr<wxZipEntry>> copies;
    for (const wxZipEntry* entry : entries)
        copies.emplace_back(entry->Clone());
    const wxString path = Detached(archivePath);
    std::vector<int32_t> codes(entries.size(), vgf::RESULT_OK);
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};

    auto work = [&](const wxString& file) {
        wxLogNull quiet; // damage comes back as a code
        wxFFileInputStream in(file, "rb");
        std::unique_ptr<wxZipInputStream> zip;
        if (in.IsOk())
            zip = std::make_unique<wxZipInputStream>(in, wxConvUTF8);
        for (;;)
        {
            const size_t index = next.fetch_add(1);
            if (index >= copies.size() || stop.load(std::memory_order_acquire))
                return;
            int32_t code = vgf::ERR_OPEN_FILE_READ;
            try
            {
                if (zip && zip->OpenEntry(*copies[index]))
                    code = take(*zip, index);
            }
            catch (const std::bad_alloc&)
            {
                code = vgf::ERR_OPEN_FILE_READ;
            }
            codes[index] = code;
            if (code != vgf::RESULT_OK)
                stop.store(true, std::memory_order_release);
        }
    };

    if (workers == 0)
        workers = UsableCores();
    workers = static_cast<unsigned>(std::min<size_t>(workers, entries.size()));
    std::vector<wxString> paths;
    for (unsigned n = 0; n < workers; ++n)
        paths.push_back(Detached(path));
    std::vector<std::thread> threads;
    try
    {
        for (unsigned n = 1; n < workers; ++n)
            threads.emplace_back(work, std::cref(paths[n]));
    }
    catch (const std::system_error&)
    {
        // Fewer threads: the calling thread takes the rest.
    }
    work(paths[0]);
    for (std::thread& thread : threads)
        thread.join();

    // An entry left undone after a failure counts only when nothing failed before it.
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] != vgf::RESULT_OK)
        {
            failed = i;
            return codes[i];
        }
    return vgf::RESULT_OK;
}
