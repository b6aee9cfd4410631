#pragma once
// An ordered store of 32-bit samples in one contiguous block that keeps its memory.
//
// A channel's samples are appended one at a time by the acquisition worker, and
// emptied and refilled by every recomputation and display fill. Memory that is
// freed and mapped again costs a page fault and a page of zeros per 4 KiB on its
// next touch, which is most of the cost of such a loop, so:
//   - clear(), resize() to fewer samples and erase() keep the memory; only
//     shrink_to_fit(), moves, swaps and destruction give it back;
//   - growth is geometric; a store of LARGE_BYTES or more lives in an anonymous
//     mapping of its own, aligned for huge pages and advised to use them, that
//     grows by remapping its pages, so the samples are never copied again;
//   - a mapping that a store gives back is kept, up to a bound (an eighth of the
//     machine's memory, at most 1 GiB), for the next store that needs one, so a
//     new block, display or recording finds its memory ready;
//   - a mapping remembers how far it has been written: growing into the part the
//     kernel still holds as zeros writes no zeros of its own;
//   - once a spill folder is set, a store of SPILL_BYTES or more keeps its samples
//     in an unnamed file of its own there (shared mapping), reserved on disk in
//     steps of SPILL_STEP_BYTES as it grows. A store given that room while it holds
//     fewer than YOUNG_SAMPLES (a recording's reserve) starts in memory and moves into
//     its file once it holds more, so that a short recording pays no file pages. A trimmer gives the process's pages of
//     all but the last SPILL_KEEP_BYTES of each such file back every second; the
//     samples stay in the file (and the page cache) and read back on the next touch,
//     so a recording of a day needs disk, not memory. Where the file cannot be made
//     or grown (no folder, disk full) the store stays in, or moves to, anonymous
//     memory, and the diagnostic log says so. The files never take the disk's last
//     SPILL_DISK_RESERVE_BYTES (or a twentieth of the disk, if more): that room is
//     for the recording's buffer files, which are the record. A store refused there
//     stays in memory. Once a disk's reserve is reached (a store's growth refused,
//     the trimmer's look at the disk) or a buffer file there fails, every store's
//     file on that disk goes: each store moves into memory at its owner's next touch
//     (any growth, and every LEAVE_CHECK_SAMPLES appended one at a time), not at its
//     next step, and no new file is made there until the spill folder is set again.
//     A store too large for memory keeps growing in its file while it can. The file
//     has no name: nothing is left on disk once the store or the process goes,
//     however it goes.
// Iterators are plain pointers. Any operation that grows the store may move the
// samples: pointers, references and iterators last until the next such operation.
// The interface follows the standard sequence containers for the operations the
// channels, their users and the tests need.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

struct CSpillFile;

class CSampleStore
{
public:
    using value_type = float;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = float&;
    using const_reference = const float&;
    using pointer = float*;
    using const_pointer = const float*;
    using iterator = float*;
    using const_iterator = const float*;

    // Stores of at least this many samples' bytes get a mapping of their own, sized
    // in whole steps of it (one huge page); their samples end at the mapping's end.
    static constexpr size_t LARGE_BYTES = size_t{2} << 20;
    static constexpr size_t LARGE_SAMPLES = LARGE_BYTES / sizeof(float);
    // The first allocation of a store that grows sample by sample.
    static constexpr size_t FIRST_CAPACITY = 1024;
    // File-backed stores: from this size on, grown and reserved on disk in steps of
    // SPILL_STEP_BYTES, and kept resident only over their last SPILL_KEEP_BYTES.
    static constexpr size_t SPILL_BYTES = size_t{16} << 20;
    static constexpr size_t SPILL_SAMPLES = SPILL_BYTES / sizeof(float);
    static constexpr size_t SPILL_STEP_BYTES = size_t{16} << 20;
    static constexpr size_t SPILL_KEEP_BYTES = size_t{4} << 20;
    // Disk room left free of the stores' files, at least (see above).
    static constexpr uint64_t SPILL_DISK_RESERVE_BYTES = uint64_t{256} << 20;
    // A store in a file appended to one sample at a time looks whether its file is to
    // go at least this often.
    static constexpr size_t LEAVE_CHECK_SAMPLES = size_t{64} << 10 >> 2;
    // A file-backed store's room taken while it holds fewer samples than this is memory
    // until it holds more (its file is made then).
    static constexpr size_t YOUNG_SAMPLES = (size_t{2} << 20) / sizeof(float);

    // The folder for the files of large stores (UTF-8; empty: none, every store in
    // memory). Stores made large afterwards use it; the others stay where they are.
    static void SetSpillFolder(const std::string& folder);
    static std::string GetSpillFolder();
    // Gives back the resident pages of every file-backed store except its last
    // SPILL_KEEP_BYTES (their writing to disk is started first). Safe while any thread
    // reads or writes the stores. The trimmer calls it every second; tests call it too.
    static void TrimResident();
    // Tests: holds the trimmer's own passes (TrimResident still works).
    static void PauseTrimmerForTesting(bool paused);
    // Tests: returns once the trimmer's pass under way, if any, has ended: a store's
    // file may outlive its store by the pass that was writing it out.
    static void AwaitTrimmerPassForTesting();
    // Bytes of all file-backed stores' files (disk they hold).
    static uint64_t SpillBytes();
    // Benchmarks: whether stores may keep their samples in files at all (on unless
    // turned off), so that memory as it was without the files can be measured.
    static void AllowSpillForTesting(bool allowed);
    // Tests: the disk room the stores' files leave free (none: the rule above).
    static void SetDiskReserveForTesting(std::optional<uint64_t> bytes);
    // The disk room the stores' files leave free on the disk of a folder (UTF-8);
    // none when stores make no files there at all.
    static std::optional<uint64_t> DiskReserveFor(const std::string& folder);
    // A buffer file on the disk of `path` failed: every store's file there goes
    // (see above), so that the other buffer files get its room.
    static void LeaveFilesOnDiskOf(const std::string& path);
    // How many times a disk's stores were asked to leave their files so far: a
    // change tells the owners of stores nothing grows to look at them
    // (LeaveFileIfAsked).
    static uint64_t LeaveRequests();

    CSampleStore() noexcept = default;
    explicit CSampleStore(size_t n, float value = 0.0f);
    CSampleStore(std::initializer_list<float> values);
    template <std::forward_iterator Iterator>
    CSampleStore(Iterator first, Iterator last)
    {
        insert(end(), first, last);
    }
    CSampleStore(const CSampleStore& other);
    CSampleStore(CSampleStore&& other) noexcept;
    // Copying into a store keeps its memory when that is large enough.
    CSampleStore& operator=(const CSampleStore& other);
    CSampleStore& operator=(CSampleStore&& other) noexcept;
    CSampleStore& operator=(std::initializer_list<float> values);
    ~CSampleStore();

    size_t size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }
    size_t capacity() const noexcept { return m_capacity; }
    static constexpr size_t max_size() noexcept { return size_t{PTRDIFF_MAX} / sizeof(float) / 2; }

    float* data() noexcept { return m_data; }
    const float* data() const noexcept { return m_data; }
    iterator begin() noexcept { return m_data; }
    iterator end() noexcept { return m_data + m_size; }
    const_iterator begin() const noexcept { return m_data; }
    const_iterator end() const noexcept { return m_data + m_size; }
    const_iterator cbegin() const noexcept { return m_data; }
    const_iterator cend() const noexcept { return m_data + m_size; }

    // Unchecked, as the standard containers' operator[].
    float& operator[](size_t i) noexcept { return m_data[i]; }
    const float& operator[](size_t i) const noexcept { return m_data[i]; }
    float& front() noexcept { return m_data[0]; }
    const float& front() const noexcept { return m_data[0]; }
    float& back() noexcept { return m_data[m_size - 1]; }
    const float& back() const noexcept { return m_data[m_size - 1]; }

    void push_back(float value)
    {
        if (m_size >= m_limit) [[unlikely]]
            Grow(m_size + 1);
        m_data[m_size++] = value;
    }
    void pop_back() noexcept { SetSmallerSize(m_size - 1); }
    // Keeps the memory.
    void clear() noexcept { SetSmallerSize(0); }
    void reserve(size_t n);
    // New samples take `value`; a smaller size keeps the memory.
    void resize(size_t n, float value = 0.0f);
    void assign(size_t n, float value);
    // Sets the size to n, leaving new samples unwritten: for a caller that writes
    // every one of them next (growth then costs no pass of zeros).
    void ResizeForOverwrite(size_t n);
    template <std::forward_iterator Iterator>
    void assign(Iterator first, Iterator last)
    {
        clear();
        insert(end(), first, last);
    }

    iterator insert(const_iterator pos, size_t n, float value);
    iterator insert(const_iterator pos, float value) { return insert(pos, 1, value); }
    template <std::forward_iterator Iterator>
    iterator insert(const_iterator pos, Iterator first, Iterator last);
    iterator insert(const_iterator pos, std::initializer_list<float> values)
    {
        return insert(pos, values.begin(), values.end());
    }
    iterator erase(const_iterator first, const_iterator last) noexcept;
    iterator erase(const_iterator pos) noexcept { return erase(pos, pos + 1); }

    // Gives back the memory beyond the samples (beyond the last huge page in use
    // for a mapped store).
    void shrink_to_fit();
    void swap(CSampleStore& other) noexcept;
    friend void swap(CSampleStore& a, CSampleStore& b) noexcept { a.swap(b); }

    // Same samples in the same order (a NaN equals nothing, as for std::vector).
    friend bool operator==(const CSampleStore& a, const CSampleStore& b) noexcept
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

    // From now on the samples stay in memory whatever their size (a store already in a
    // file moves back into memory): for a buffer written over and over, such as a
    // receive ring, whose file the trimmer would send to the disk and drop only for
    // its next pass to read it back. A property of this object, which swaps, moves and
    // assignments leave where it is: samples that one of them brings in from a store in
    // a file stay in that file until KeepInMemory is called again.
    void KeepInMemory();

    // Moves a store whose file is asked to go (see above) into memory now, where
    // memory can take it. For the store's owner, on its thread: a store nothing
    // grows would otherwise keep its file.
    void LeaveFileIfAsked()
    {
        if (m_spill) [[unlikely]]
            LeaveFileForRecord();
    }

    // Whether the store lives in a mapping of its own (for the tests).
    bool IsMapped() const noexcept { return m_capacity >= LARGE_SAMPLES; }
    // Whether the samples live in a file of the spill folder.
    bool IsFileBacked() const noexcept { return m_spill != nullptr; }

private:
    // Makes room for at least `needed` samples; the samples stay as they are.
    void Grow(size_t needed);
    // Opens a gap of n samples at index `at` (growing as needed); returns its start.
    float* OpenGap(size_t at, size_t n);
    void SetSmallerSize(size_t n) noexcept
    {
        // Samples beyond the new size are no longer zero from the kernel.
        m_clean = std::max(m_clean, m_size);
        m_size = n;
    }
    // Moves the samples into memory for newCapacity samples (at least the size). With
    // young, room for a file-backed store is memory while the store is young.
    void Reallocate(size_t newCapacity, bool mayUseFile = true, bool young = false);
    void SetCapacity(size_t capacity) noexcept
    {
        m_capacity = capacity;
        SetLimit(m_size);
    }
    // m_limit for a store of `size` samples: a store in a file comes back to Grow
    // every LEAVE_CHECK_SAMPLES, where it sees whether its file is to go.
    void SetLimit(size_t size) noexcept
    {
        m_limit = std::min(m_capacity, m_fileAt);
        if (m_spill)
            m_limit = std::min(m_limit, size + LEAVE_CHECK_SAMPLES);
    }
    // LeaveFileIfAsked for a store in a file.
    void LeaveFileForRecord();
    // Reallocate for a file-backed store, or a store about to become one; false when
    // the file cannot take it (the store is then unchanged).
    bool ReallocateInFile(size_t newCapacity);
    // Moves the samples of a file-backed store into anonymous memory of newCapacity.
    void LeaveFile(size_t newCapacity);
    void Release() noexcept;

    float* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
    static constexpr size_t NO_FILE = SIZE_MAX;
    // A young store moves into its file when it grows past this size (NO_FILE: it
    // does not); m_limit is the least of it and the capacity, the size whose growth
    // needs Grow.
    size_t m_fileAt = NO_FILE;
    size_t m_limit = 0;
    // From max(m_clean, m_size) to the capacity the memory has never been written
    // since it was mapped and reads as zeros; heap memory sets it to the capacity.
    size_t m_clean = 0;
    // The file of a file-backed store, shared with the trimmer while it works on it.
    std::shared_ptr<CSpillFile> m_spill;
    bool m_memoryOnly = false;
};

template <std::forward_iterator Iterator>
CSampleStore::iterator CSampleStore::insert(const_iterator pos, Iterator first, Iterator last)
{
    const auto at = static_cast<size_t>(pos - m_data);
    const auto n = static_cast<size_t>(std::distance(first, last));
    if constexpr (std::is_same_v<Iterator, float*> || std::is_same_v<Iterator, const float*>)
    {
        // A range of this very store would move with the gap: copy it first.
        const std::less<const float*> before;
        const float* source = first;
        if (n > 0 && !before(source, m_data) && before(source, m_data + m_size))
        {
            const CSampleStore copy(first, last);
            return insert(pos, copy.begin(), copy.end());
        }
    }
    float* gap = OpenGap(at, n);
    std::copy(first, last, gap);
    return gap;
}
