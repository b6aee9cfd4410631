#include "foundation/SampleStore.h"

#include "foundation/DiagnosticLog.h"
#include "foundation/HugePages.h"
#include "foundation/MemoryClaim.h"

#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

// The file of a file-backed store. The mapping (base, bytes) changes only under the
// spill registry's lock, so the trimmer never works on addresses that moved.
struct CSpillFile
{
    int fd = -1;
    float* base = nullptr;
    size_t bytes = 0;
    // How far the store had written when it last grew: the trimmer stays behind it.
    std::atomic<size_t> used{0};
    // Writing to disk has been started up to here (the trimmer's own).
    size_t synced = 0;
    // The mapping reads nothing ahead until its first QUIET_BYTES have been written
    // (the trimmer's own, under the registry's lock).
    bool quiet = false;
    // The disk the file is on.
    dev_t device = 0;
    // The disk's room is wanted for the recording's buffer files: the store moves
    // into memory at its owner's next touch.
    std::atomic<bool> leave{false};

    CSpillFile() = default;
    CSpillFile(const CSpillFile&) = delete;
    CSpillFile& operator=(const CSpillFile&) = delete;
    ~CSpillFile()
    {
        if (fd >= 0)
            close(fd);
    }
};

namespace
{
constexpr size_t Bytes(size_t samples)
{
    return samples * sizeof(float);
}

// A fresh anonymous mapping of `bytes` (whole huge pages) that starts on a huge-page
// boundary, so that every huge page of it can be one.
float* MapAligned(size_t bytes)
{
    static_assert(CSampleStore::LARGE_BYTES == HUGE_PAGE_BYTES);
    return static_cast<float*>(MapHugePages(bytes));
}

// Mappings that stores gave back, kept for the next store that needs memory: their
// pages are in place already, so filling a new block, a new display or a new
// recording costs neither page faults nor the kernel's zeroing of fresh pages. The
// spares are bounded (SpareLimit); beyond that the oldest go back to the system.
class CSpareMappings
{
public:
    static CSpareMappings& Instance()
    {
        // Never destroyed: stores in static objects may give memory back at exit.
        static CSpareMappings* spares = new CSpareMappings;
        return *spares;
    }

    // A mapping of exactly `bytes` (whole huge pages) taken from the spares, or null.
    float* Take(size_t bytes)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        size_t best = m_spares.size();
        for (size_t i = 0; i < m_spares.size(); ++i)
            if (m_spares[i].bytes >= bytes && (best == m_spares.size() || m_spares[i].bytes < m_spares[best].bytes))
                best = i;
        if (best == m_spares.size())
            return nullptr;
        CSpare& spare = m_spares[best];
        float* start = spare.start;
        m_total -= bytes;
        if (spare.bytes == bytes)
            m_spares.erase(m_spares.begin() + static_cast<std::ptrdiff_t>(best));
        else
        {
            // The rest stays a spare; it starts on a huge-page boundary too.
            spare.start += bytes / sizeof(float);
            spare.bytes -= bytes;
        }
        return start;
    }

    // Keeps the mapping as a spare, making room by giving the oldest spares back.
    void Give(float* start, size_t bytes)
    {
        const size_t limit = SpareLimit();
        std::vector<CSpare> released;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (bytes <= limit)
            {
                while (m_total + bytes > limit)
                {
                    released.push_back(m_spares.front());
                    m_total -= m_spares.front().bytes;
                    m_spares.erase(m_spares.begin());
                }
                m_spares.push_back({start, bytes});
                m_total += bytes;
            }
            else
                released.push_back({start, bytes});
        }
        for (const CSpare& spare : released)
            munmap(spare.start, spare.bytes);
    }

private:
    struct CSpare
    {
        float* start;
        size_t bytes;
    };

    // An eighth of the machine's memory, at most 1 GiB: room for the samples of a
    // long block without holding much that nothing uses.
    static size_t SpareLimit()
    {
        static const size_t limit = [] {
            const long pages = sysconf(_SC_PHYS_PAGES);
            const long pageSize = sysconf(_SC_PAGESIZE);
            const size_t physical = pages > 0 && pageSize > 0 ? static_cast<size_t>(pages) * static_cast<size_t>(pageSize) : 0;
            return RoundUpTo(std::min<size_t>(physical / 8, size_t{1} << 30), CSampleStore::LARGE_BYTES);
        }();
        return limit;
    }

    std::mutex m_lock;
    std::vector<CSpare> m_spares; // oldest first
    size_t m_total = 0;
};

// Memory for a mapped store: a spare when one is large enough (its contents are
// whatever they were), else a fresh mapping (all zeros).
struct CMapping
{
    float* start;
    bool zeros;
};

CMapping Acquire(size_t bytes)
{
    if (float* spare = CSpareMappings::Instance().Take(bytes))
        return {spare, false};
    return {MapAligned(bytes), true};
}

// Grows a mapping from oldBytes to newBytes, keeping its pages (the kernel moves
// them; the samples are not copied). Returns the new mapping; `zeros` says whether
// the part beyond oldBytes reads as zeros.
CMapping GrowMapping(float* old, size_t oldBytes, size_t newBytes)
{
    // Growing into free addresses right after it stays in place.
    void* grown = mremap(old, oldBytes, newBytes, 0);
    if (grown != MAP_FAILED)
        return {static_cast<float*>(grown), true};
    // Otherwise the pages move over the start of other memory of the new size.
    const CMapping target = Acquire(newBytes);
    void* moved = mremap(old, oldBytes, oldBytes, MREMAP_MAYMOVE | MREMAP_FIXED, target.start);
    if (moved == MAP_FAILED)
    {
        CSpareMappings::Instance().Give(target.start, newBytes);
        throw std::bad_alloc();
    }
    AdviseHugePages(moved, oldBytes);
    return target;
}

constexpr size_t SMALL_PAGE = 4096;
// A file-backed store's first bytes are faulted in without read-ahead. Every page of
// the file is written before it is read, so what the kernel reads ahead is zeros; its
// window (the disk's read_ahead_kb, 8 MiB on some machines) can far exceed what a
// short recording writes, and a recording's every channel paid for the pages of a
// whole window. Past these bytes read-ahead comes back: its large pages make the
// faults of a long recording cheaper than one small page at a time.
constexpr size_t QUIET_BYTES = size_t{2} << 20;

// Every file-backed store's file, the spill folder and the trimmer that gives the
// resident pages of their older parts back.
class CSpillRegistry
{
public:
    static CSpillRegistry& Instance()
    {
        // Never destroyed: the trimmer and stores in static objects outlive exit.
        static CSpillRegistry* registry = new CSpillRegistry;
        return *registry;
    }

    // A new folder (a new recording) looks at its disk afresh.
    void SetFolder(const std::string& folder)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_folder = folder;
        m_full.clear();
    }
    std::string Folder()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_folder;
    }

    // A new file of `bytes` (whole pages), reserved on disk and mapped; null when the
    // folder or its disk refuses it (said once per folder and reason in the log).
    std::shared_ptr<CSpillFile> Create(size_t bytes)
    {
        const std::string folder = Folder();
        if (folder.empty() || !m_allowed.load(std::memory_order_relaxed))
            return nullptr;
        auto file = std::make_shared<CSpillFile>();
        // No name from the start; where the file system cannot, a name removed at once.
        file->fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (file->fd < 0 && errno != ENOENT && errno != ENOTDIR && errno != EACCES && errno != ENOSPC &&
            errno != EROFS)
        {
            std::string path = folder + "/.samples-XXXXXX";
            file->fd = mkostemp(path.data(), O_CLOEXEC);
            if (file->fd >= 0)
                unlink(path.c_str());
        }
        if (file->fd < 0)
        {
            Refused(folder, "cannot create a file", errno);
            return nullptr;
        }
        struct stat status{};
        if (fstat(file->fd, &status) == 0)
            file->device = status.st_dev;
        if (IsFull(file->device) || !LeavesRoom(file->fd, bytes))
        {
            if (!LeavesRoom(file->fd, 0))
                MarkFull(file->device);
            Refused(folder, KEPT_ROOM, 0);
            return nullptr;
        }
        if (!Reserve(file->fd, 0, bytes))
        {
            Refused(folder, "no room on its disk", errno);
            return nullptr;
        }
        void* start = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, file->fd, 0);
        if (start == MAP_FAILED)
        {
            Refused(folder, "cannot map a file", errno);
            return nullptr;
        }
        file->base = static_cast<float*>(start);
        file->bytes = bytes;
        file->quiet = bytes > QUIET_BYTES && madvise(start, bytes, MADV_RANDOM) == 0;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_files.push_back(file);
        }
        StartTrimmer();
        return file;
    }

    // Grows or shrinks the file and its mapping to `bytes`; the new address, or null
    // when the disk has no room (the file is then as it was).
    float* Resize(CSpillFile& file, size_t bytes)
    {
        // A store that memory can take gives its file back rather than take the
        // room its recording's buffer files need; one too large for memory grows on
        // while the disk has room at all.
        if (bytes > file.bytes && !LeavesRoom(file.fd, bytes - file.bytes) &&
            file.bytes <= CMemoryClaim::AvailableBytes() / CMemoryClaim::SHARE_DIVISOR)
        {
            // The reserve is reached: every store's file gives its room back, not
            // only this one's.
            MarkFull(file.device);
            Refused(Folder(), KEPT_ROOM, 0);
            return nullptr;
        }
        if (bytes > file.bytes && !Reserve(file.fd, file.bytes, bytes))
        {
            const int error = errno;
            if (ftruncate(file.fd, static_cast<off_t>(file.bytes)) != 0)
            {
                // The mapping still covers the old length; the file keeps its extra room.
            }
            Refused(Folder(), "no room on its disk to grow a file", error);
            return nullptr;
        }
        std::lock_guard<std::mutex> lock(m_lock);
        void* moved = mremap(file.base, file.bytes, bytes, bytes > file.bytes ? MREMAP_MAYMOVE : 0);
        if (moved == MAP_FAILED)
            return nullptr;
        if (bytes < file.bytes && ftruncate(file.fd, static_cast<off_t>(bytes)) != 0)
        {
            // The disk beyond stays taken until the file goes; the samples are intact.
        }
        file.base = static_cast<float*>(moved);
        file.bytes = bytes;
        file.synced = std::min(file.synced, bytes);
        return file.base;
    }

    void Close(CSpillFile& file) noexcept
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (file.base)
            munmap(file.base, file.bytes);
        file.base = nullptr;
        file.bytes = 0;
        for (size_t i = 0; i < m_files.size(); ++i)
            if (m_files[i].get() == &file)
            {
                m_files.erase(m_files.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
    }

    void Trim()
    {
        struct CStart
        {
            std::shared_ptr<CSpillFile> file;
            size_t from, to;
        };
        std::vector<CStart> writes;
        // One file of each disk not yet full, for a look at its room.
        std::vector<std::shared_ptr<CSpillFile>> disks;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            for (const auto& file : m_files)
            {
                if (m_full.count(file->device) == 0 &&
                    std::none_of(disks.begin(), disks.end(), [&](const auto& d) { return d->device == file->device; }))
                    disks.push_back(file);
                EndQuietStart(*file);
                const size_t used = std::min(file->used.load(std::memory_order_relaxed), file->bytes);
                if (used <= CSampleStore::SPILL_KEEP_BYTES)
                    continue;
                const size_t limit = (used - CSampleStore::SPILL_KEEP_BYTES) / SMALL_PAGE * SMALL_PAGE;
                // The pages stay in the file and the page cache; a read faults them back.
                madvise(file->base, limit, MADV_DONTNEED);
                if (limit > file->synced)
                {
                    writes.push_back({file, file->synced, limit});
                    file->synced = limit;
                }
            }
        }
        // Started outside the lock: the disk may make it wait, the stores must not.
        for (const CStart& write : writes)
            sync_file_range(write.file->fd, static_cast<off64_t>(write.from), static_cast<off64_t>(write.to - write.from),
                            SYNC_FILE_RANGE_WRITE);
        // The buffer files beside the stores' files have taken the disk down to its
        // reserve: the stores' files go now, not at their next growth.
        for (const auto& file : disks)
            if (!LeavesRoom(file->fd, 0))
                MarkFull(file->device);
    }

    // From now on the disk's room is the buffer files': every file there is asked
    // to go (its store moves into memory at its owner's next touch) and no new one
    // is made there until the spill folder is set again.
    void MarkFull(dev_t device)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (!m_full.insert(device).second)
                return;
            for (const auto& file : m_files)
                if (file->device == device)
                    file->leave.store(true, std::memory_order_relaxed);
        }
        m_marks.fetch_add(1, std::memory_order_release);
        WriteDiagnosticLog("Samples leave their files: the disk's last room is for the recording's buffer files\n");
    }

    void MarkFullAt(const std::string& path)
    {
        struct stat status{};
        if (stat(path.c_str(), &status) == 0)
            MarkFull(status.st_dev);
    }

    bool IsFull(dev_t device)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_full.count(device) != 0;
    }

    uint64_t Marks() const { return m_marks.load(std::memory_order_acquire); }

    // The room the stores' files leave free on the disk of a folder; none when the
    // stores make no files there.
    std::optional<uint64_t> ReserveAt(const std::string& folder) const
    {
        struct statvfs info{};
        if (!m_allowed.load(std::memory_order_relaxed) || statvfs(folder.c_str(), &info) != 0)
            return std::nullopt;
        return Reserve(static_cast<uint64_t>(info.f_blocks) * info.f_frsize);
    }

    uint64_t Bytes()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        uint64_t total = 0;
        for (const auto& file : m_files)
            total += file->bytes;
        return total;
    }

private:
    // Read-ahead back on for a file whose store has written past its quiet start: the
    // page there is in the page cache (nothing else reads the file ahead of its writer).
    static void EndQuietStart(CSpillFile& file)
    {
        if (!file.quiet || file.bytes <= QUIET_BYTES)
            return;
        unsigned char resident = 0;
        if (mincore(reinterpret_cast<char*>(file.base) + QUIET_BYTES, SMALL_PAGE, &resident) != 0 ||
            (resident & 1) == 0)
            return;
        madvise(file.base, file.bytes, MADV_NORMAL);
        file.quiet = false;
    }

    // Whether the disk of the file keeps its reserve once `bytes` more are taken:
    // the samples' files are a copy for memory's sake, the buffer files beside them
    // are the recording itself, and the disk's last room is theirs.
    bool LeavesRoom(int fd, size_t bytes) const
    {
        struct statvfs info{};
        if (fstatvfs(fd, &info) != 0)
            return true; // unknown: the reservation itself will tell
        const uint64_t free = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
        const uint64_t reserve = Reserve(static_cast<uint64_t>(info.f_blocks) * info.f_frsize);
        return free >= reserve && free - reserve >= bytes;
    }

    uint64_t Reserve(uint64_t diskSize) const
    {
        const uint64_t testing = m_reserve_for_testing.load(std::memory_order_relaxed);
        return testing != NO_TEST_RESERVE ? testing : std::max<uint64_t>(CSampleStore::SPILL_DISK_RESERVE_BYTES, diskSize / 20);
    }

    // Takes the disk for [from, to) now, so that a full disk shows at growth and not
    // as a fault when a page is first written; extends the file to `to`.
    static bool Reserve(int fd, size_t from, size_t to)
    {
        if (fallocate(fd, 0, static_cast<off_t>(from), static_cast<off_t>(to - from)) == 0)
            return true;
        if (errno != EOPNOTSUPP)
            return false;
        return ftruncate(fd, static_cast<off_t>(to)) == 0;
    }

    void Refused(const std::string& folder, const char* what, int error)
    {
        const std::string key = folder + "\n" + what;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (!m_said.insert(key).second)
                return;
        }
        const wxString reason = error != 0 ? " (" + wxString::FromUTF8(std::strerror(error)) + ")" : wxString();
        WriteDiagnosticLog(wxString::Format("Samples stay in memory: %s in %s%s\n", what, wxString::FromUTF8(folder),
                                            reason));
    }
    static constexpr const char* KEPT_ROOM = "the disk keeps its last room for the recording's buffer files";

    void StartTrimmer()
    {
        std::call_once(m_trimmerStarted, [this] {
            std::thread([this] {
                for (;;)
                {
                    std::this_thread::sleep_for(std::chrono::seconds(1));
                    std::lock_guard<std::mutex> pass(m_pass_lock);
                    if (!m_paused.load(std::memory_order_relaxed))
                        Trim();
                }
            }).detach();
        });
    }

    std::mutex m_lock;
    std::string m_folder;
    std::vector<std::shared_ptr<CSpillFile>> m_files;
    // Disks whose last room is the buffer files' (see MarkFull).
    std::set<dev_t> m_full;
    std::atomic<uint64_t> m_marks{0};
    std::set<std::string> m_said;
    std::once_flag m_trimmerStarted;

public:
    // Tests: once this returns, no pass of the trimmer runs until it is undone.
    void Pause(bool paused)
    {
        std::lock_guard<std::mutex> pass(m_pass_lock);
        m_paused.store(paused, std::memory_order_relaxed);
    }

    void AwaitPass() { std::lock_guard<std::mutex> pass(m_pass_lock); }

    std::atomic<bool> m_allowed{true};
    static constexpr uint64_t NO_TEST_RESERVE = UINT64_MAX;
    std::atomic<uint64_t> m_reserve_for_testing{NO_TEST_RESERVE};

private:
    std::mutex m_pass_lock; // held by the trimmer over each of its passes
    std::atomic<bool> m_paused{false};
};

// Where the samples of a new mapped store start in its mapping. Mappings are aligned
// to huge pages, so without it the samples of every store would share their address
// bits below 2 MiB, and a loop reading one store while writing another runs up to
// half again as long (the processor's caches and way prediction conflict on such
// addresses). Successive stores take successive offsets, 4 KiB and a cache line apart.
size_t NextSampleOffset()
{
    static std::atomic<unsigned> counter{0};
    return (counter.fetch_add(1, std::memory_order_relaxed) % 32) * (4096 + 64);
}

// The start of the mapping that holds a mapped store's samples, and its length.
float* MappingOf(float* data)
{
    return reinterpret_cast<float*>(reinterpret_cast<uintptr_t>(data) / CSampleStore::LARGE_BYTES *
                                    CSampleStore::LARGE_BYTES);
}

// Writes bytes at the start of the file; false where the file took fewer.
bool WriteAll(int fd, const float* data, size_t bytes)
{
    const auto* from = reinterpret_cast<const char*>(data);
    size_t done = 0;
    while (done < bytes)
    {
        const ssize_t n = pwrite(fd, from + done, bytes - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

size_t OffsetOf(const float* data)
{
    return reinterpret_cast<uintptr_t>(data) % CSampleStore::LARGE_BYTES;
}
} // namespace

CSampleStore::CSampleStore(size_t n, float value)
{
    resize(n, value);
}

CSampleStore::CSampleStore(std::initializer_list<float> values)
{
    insert(end(), values.begin(), values.end());
}

CSampleStore::CSampleStore(const CSampleStore& other)
{
    if (other.m_size == 0)
        return;
    Reallocate(other.m_size);
    std::memcpy(m_data, other.m_data, Bytes(other.m_size));
    m_size = other.m_size;
}

CSampleStore::CSampleStore(CSampleStore&& other) noexcept
    : m_data(other.m_data), m_size(other.m_size), m_capacity(other.m_capacity), m_fileAt(other.m_fileAt),
      m_limit(other.m_limit), m_clean(other.m_clean), m_spill(std::move(other.m_spill))
{
    other.m_data = nullptr;
    other.m_size = other.m_capacity = other.m_limit = other.m_clean = 0;
    other.m_fileAt = NO_FILE;
}

CSampleStore& CSampleStore::operator=(const CSampleStore& other)
{
    if (this == &other)
        return *this;
    if (other.m_size > m_capacity)
    {
        CSampleStore copy(other);
        swap(copy);
        return *this;
    }
    clear();
    if (other.m_size > 0)
        std::memcpy(m_data, other.m_data, Bytes(other.m_size));
    m_size = other.m_size;
    return *this;
}

CSampleStore& CSampleStore::operator=(CSampleStore&& other) noexcept
{
    if (this != &other)
    {
        Release();
        swap(other);
    }
    return *this;
}

CSampleStore& CSampleStore::operator=(std::initializer_list<float> values)
{
    assign(values.begin(), values.end());
    return *this;
}

CSampleStore::~CSampleStore()
{
    Release();
}

void CSampleStore::Release() noexcept
{
    if (m_spill)
    {
        CSpillRegistry::Instance().Close(*m_spill);
        m_spill.reset();
    }
    else if (IsMapped())
        CSpareMappings::Instance().Give(MappingOf(m_data), OffsetOf(m_data) + Bytes(m_capacity));
    else
        std::free(m_data);
    m_data = nullptr;
    m_size = m_clean = 0;
    m_fileAt = NO_FILE;
    SetCapacity(0);
}

void CSampleStore::Reallocate(size_t wanted, bool mayUseFile, bool young)
{
    if (wanted == 0)
    {
        Release();
        return;
    }
    if (wanted < SPILL_SAMPLES)
        m_fileAt = NO_FILE;
    if (young && mayUseFile && !m_spill && wanted >= SPILL_SAMPLES)
        m_fileAt = YOUNG_SAMPLES; // its room in memory until it holds more
    else if (mayUseFile && (m_spill || wanted >= SPILL_SAMPLES))
    {
        if (ReallocateInFile(wanted))
            return;
        if (m_spill)
        {
            LeaveFile(wanted);
            return;
        }
    }
    const bool mapped = IsMapped();
    if (wanted < LARGE_SAMPLES)
    {
        float* fresh;
        if (mapped)
        {
            fresh = static_cast<float*>(std::malloc(Bytes(wanted)));
            if (!fresh)
                throw std::bad_alloc();
            if (m_size > 0)
                std::memcpy(fresh, m_data, Bytes(m_size));
            CSpareMappings::Instance().Give(MappingOf(m_data), OffsetOf(m_data) + Bytes(m_capacity));
        }
        else
        {
            fresh = static_cast<float*>(std::realloc(m_data, Bytes(wanted)));
            if (!fresh)
                throw std::bad_alloc();
        }
        m_data = fresh;
        SetCapacity(wanted);
        // Heap memory holds whatever it held: none of it counts as zeros.
        m_clean = wanted;
        return;
    }

    const size_t offset = mapped ? OffsetOf(m_data) : NextSampleOffset();
    const size_t bytes = RoundUpTo(offset + Bytes(wanted), LARGE_BYTES);
    const size_t capacity = (bytes - offset) / sizeof(float);
    if (!mapped)
    {
        const CMapping fresh = Acquire(bytes);
        float* data = fresh.start + offset / sizeof(float);
        if (m_size > 0)
            std::memcpy(data, m_data, Bytes(m_size));
        std::free(m_data);
        m_data = data;
        m_clean = fresh.zeros ? m_size : capacity;
    }
    else if (capacity > m_capacity)
    {
        const CMapping grown = GrowMapping(MappingOf(m_data), offset + Bytes(m_capacity), bytes);
        m_data = grown.start + offset / sizeof(float);
        if (!grown.zeros)
            m_clean = capacity;
    }
    else if (capacity < m_capacity)
    {
        // Shrinking stays in place; the pages beyond go back to the system. Should
        // the system refuse, the store simply keeps its memory.
        if (mremap(MappingOf(m_data), offset + Bytes(m_capacity), bytes, 0) == MAP_FAILED)
            return;
        m_clean = std::min(m_clean, capacity);
    }
    SetCapacity(capacity);
}

void CSampleStore::Grow(size_t needed)
{
    if (needed > max_size())
        throw std::length_error("sample store too large");
    if (m_spill)
    {
        LeaveFileForRecord();
        if (needed <= m_capacity)
        {
            // Only the look at the file was due (or the store left it for memory
            // that holds the room).
            if (m_spill)
                m_spill->used.store(Bytes(needed), std::memory_order_relaxed);
            SetLimit(needed);
            return;
        }
    }
    if (needed > m_fileAt)
    {
        // A young store that outgrows its memory moves into its file, room and all;
        // where no file can be had it stays in memory.
        m_fileAt = NO_FILE;
        const size_t room = m_capacity;
        if (std::max(needed, room) < SPILL_SAMPLES || !ReallocateInFile(std::max(needed, room)))
            SetCapacity(room);
        if (needed <= m_capacity)
        {
            if (m_spill)
                m_spill->used.store(Bytes(needed), std::memory_order_relaxed);
            return;
        }
    }
    // A mapping grows without copying, so it need not run far ahead of its samples; a
    // file grows in steps that its disk reserves.
    const size_t grown = m_spill ? m_capacity + SPILL_STEP_BYTES / sizeof(float)
                         : IsMapped() ? m_capacity + m_capacity / 2
                                      : m_capacity * 2;
    const size_t wanted = std::max({needed, grown, FIRST_CAPACITY});
    // Room for a file-backed store taken while it holds little is memory at first.
    const bool young = needed < YOUNG_SAMPLES;
    try
    {
        Reallocate(wanted, !m_memoryOnly, young);
    }
    catch (const std::bad_alloc&)
    {
        // Near the memory's limit the geometric step may be refused where the need is not.
        if (needed >= wanted)
            throw;
        Reallocate(needed, !m_memoryOnly, young);
    }
    if (m_spill)
        m_spill->used.store(Bytes(std::min(needed, m_capacity)), std::memory_order_relaxed);
}

void CSampleStore::reserve(size_t n)
{
    LeaveFileIfAsked();
    if (n > max_size())
        throw std::length_error("sample store too large");
    if (n > m_capacity)
        Reallocate(n, !m_memoryOnly, m_size < YOUNG_SAMPLES);
}
void CSampleStore::resize(size_t n, float value)
{
    LeaveFileIfAsked();
    if (n <= m_size)
    {
        SetSmallerSize(n);
        return;
    }
    if (n > m_limit)
        Grow(n);
    size_t written = n;
    // Memory the kernel still holds as zeros already reads as +0.0f.
    if (std::bit_cast<uint32_t>(value) == 0)
        written = std::min(n, std::max(m_clean, m_size));
    if (written > m_size)
        std::fill(m_data + m_size, m_data + written, value);
    m_size = n;
}

void CSampleStore::ResizeForOverwrite(size_t n)
{
    LeaveFileIfAsked();
    if (n <= m_size)
    {
        SetSmallerSize(n);
        return;
    }
    if (n > m_limit)
        Grow(n);
    m_size = n;
}

void CSampleStore::assign(size_t n, float value)
{
    clear();
    resize(n, value);
}

float* CSampleStore::OpenGap(size_t at, size_t n)
{
    if (n == 0)
        return m_data + at;
    LeaveFileIfAsked();
    if (n > max_size() - m_size)
        throw std::length_error("sample store too large");
    if (m_size + n > m_limit)
        Grow(m_size + n);
    float* gap = m_data + at;
    if (at < m_size)
        std::memmove(gap + n, gap, Bytes(m_size - at));
    m_size += n;
    return gap;
}

CSampleStore::iterator CSampleStore::insert(const_iterator pos, size_t n, float value)
{
    float* gap = OpenGap(static_cast<size_t>(pos - m_data), n);
    std::fill_n(gap, n, value);
    return gap;
}

CSampleStore::iterator CSampleStore::erase(const_iterator first, const_iterator last) noexcept
{
    const auto from = static_cast<size_t>(first - m_data);
    const auto to = static_cast<size_t>(last - m_data);
    if (to > from)
    {
        if (to < m_size)
            std::memmove(m_data + from, m_data + to, Bytes(m_size - to));
        SetSmallerSize(m_size - (to - from));
    }
    return m_data + from;
}

void CSampleStore::shrink_to_fit()
{
    if (m_size < m_capacity)
        Reallocate(m_size, !m_memoryOnly);
}

void CSampleStore::KeepInMemory()
{
    m_memoryOnly = true;
    m_fileAt = NO_FILE;
    if (m_spill)
        LeaveFile(m_capacity);
    SetCapacity(m_capacity);
}

void CSampleStore::swap(CSampleStore& other) noexcept
{
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
    std::swap(m_capacity, other.m_capacity);
    std::swap(m_fileAt, other.m_fileAt);
    std::swap(m_limit, other.m_limit);
    std::swap(m_clean, other.m_clean);
    m_spill.swap(other.m_spill);
}

void CSampleStore::SetSpillFolder(const std::string& folder)
{
    CSpillRegistry::Instance().SetFolder(folder);
}

std::string CSampleStore::GetSpillFolder()
{
    return CSpillRegistry::Instance().Folder();
}

void CSampleStore::TrimResident()
{
    CSpillRegistry::Instance().Trim();
}

void CSampleStore::PauseTrimmerForTesting(bool paused)
{
    CSpillRegistry::Instance().Pause(paused);
}

void CSampleStore::AwaitTrimmerPassForTesting()
{
    CSpillRegistry::Instance().AwaitPass();
}

uint64_t CSampleStore::SpillBytes()
{
    return CSpillRegistry::Instance().Bytes();
}

void CSampleStore::AllowSpillForTesting(bool allowed)
{
    CSpillRegistry::Instance().m_allowed.store(allowed, std::memory_order_relaxed);
}

void CSampleStore::SetDiskReserveForTesting(std::optional<uint64_t> bytes)
{
    CSpillRegistry::Instance().m_reserve_for_testing.store(bytes.value_or(CSpillRegistry::NO_TEST_RESERVE),
                                                           std::memory_order_relaxed);
}

std::optional<uint64_t> CSampleStore::DiskReserveFor(const std::string& folder)
{
    return CSpillRegistry::Instance().ReserveAt(folder);
}

void CSampleStore::LeaveFilesOnDiskOf(const std::string& path)
{
    CSpillRegistry::Instance().MarkFullAt(path);
}

uint64_t CSampleStore::LeaveRequests()
{
    return CSpillRegistry::Instance().Marks();
}

void CSampleStore::LeaveFileForRecord()
{
    if (!m_spill->leave.exchange(false, std::memory_order_relaxed))
        return;
    // One too large for memory stays; it is asked once.
    if (Bytes(m_size) > CMemoryClaim::AvailableBytes() / CMemoryClaim::SHARE_DIVISOR)
    {
        WriteDiagnosticLog("Samples stay in their file: memory cannot take them\n");
        return;
    }
    LeaveFile(m_capacity);
}

bool CSampleStore::ReallocateInFile(size_t wanted)
{
    if (wanted < LARGE_SAMPLES)
        return false;
    const size_t bytes = RoundUpTo(Bytes(wanted), SMALL_PAGE);
    const size_t capacity = bytes / sizeof(float);
    if (!m_spill)
    {
        std::shared_ptr<CSpillFile> file = CSpillRegistry::Instance().Create(bytes);
        if (!file)
            return false;
        // Written through the file, not its mapping: the pages need not be faulted in
        // and read first.
        const size_t size = m_size;
        if (size > 0 && !WriteAll(file->fd, m_data, Bytes(size)))
            std::memcpy(file->base, m_data, Bytes(size));
        Release();
        file->used.store(Bytes(size), std::memory_order_relaxed);
        m_data = file->base;
        m_size = size;
        m_spill = std::move(file);
        SetCapacity(capacity);
        // The file beyond the samples reads as zeros.
        m_clean = size;
        return true;
    }
    if (capacity == m_capacity)
        return true;
    float* moved = CSpillRegistry::Instance().Resize(*m_spill, bytes);
    if (!moved)
        return capacity < m_capacity; // a store that cannot shrink keeps its memory
    m_data = moved;
    m_clean = std::min(m_clean, capacity);
    SetCapacity(capacity);
    return true;
}

void CSampleStore::LeaveFile(size_t wanted)
{
    CSampleStore memory;
    memory.Reallocate(std::max(wanted, m_size), false);
    if (m_size > 0)
        std::memcpy(memory.m_data, m_data, Bytes(m_size));
    memory.m_size = m_size;
    swap(memory);
}
