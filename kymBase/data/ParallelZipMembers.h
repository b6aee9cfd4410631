#pragma once
// Files copied into zip members, the large ones compressed on worker threads.
//
// Deflating a recording's channel files is what a save spends its time on, and
// each file is an independent member. So every file is read and deflated whole
// by a worker (CDeflatedMember), and the calling thread then copies the finished
// members, in the order given, raw (no second compression) into the output zip.
// The archive is the same as a serial write gives: the same members, names,
// order, method and bytes; only the work is spread over the cores.
//
// Memory stays bounded: a worker starts a file only while the files being
// deflated and the deflated members not yet copied stay within a budget; a file
// larger than the budget is copied on the calling thread (CopyFile), which
// streams a member too large for memory through the toolkit's writer.
#include "data/ArchiveFile.h"

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <vector>

class wxZipEntry;
class wxZipInputStream;
class wxZipOutputStream;

class CParallelZipMembers
{
public:
    // One file to become one member.
    struct CJob
    {
        wxString memberName; // full member name inside the archive
        wxString path;       // the file on the disk
        // Instead of the file: a member of an open archive, copied as it is there
        // (its compressed bytes; nothing inflated or deflated).
        CArchivedMember archived;
        // Of the file only its first bytes, this many (-1: all of it); a file
        // shorter than that goes in as it is.
        int64_t length = -1;
        // Instead of the file: the member's bytes, made on a worker (false: memory
        // refused them), and how many they will be (for the budget). The maker reads
        // only what stays unchanged until Write returns.
        std::function<bool(std::vector<uint8_t>&)> make{};
        uint64_t makeSize = 0;
    };

    // Memory for files in flight at once: the files being read and deflated, the
    // deflated members not yet copied to the output and buffers kept for the next.
    static constexpr uint64_t DEFAULT_BYTE_BUDGET = uint64_t{512} << 20;
    // The budget a save uses: an eighth of the machine's memory, and no less than
    // DEFAULT_BYTE_BUDGET (so that every core has a file even when files are large).
    static uint64_t MemoryBudget();

    // Copies one file into a new member of `zip` on the calling thread (through
    // CZipMemberStream), adding its CRC-32 to `crcTotal`: 16 when the file does not
    // open or fails while read, 15 when the member cannot be written.
    static int32_t CopyFile(wxZipOutputStream& zip, const wxString& memberName, const wxString& path,
                            uint32_t& crcTotal, int64_t length = -1);
    // Copies the archived member of `job` under its name on the calling thread;
    // codes as CopyFile. `check`: inflated and compared with its CRC-32 first even
    // when its archive is unchanged since it was opened (16 when it differs).
    static int32_t CopyArchived(wxZipOutputStream& zip, const CJob& job, uint32_t& crcTotal, bool check = false);

    // Makes the bytes of `job` (one with a maker) and writes them as one member on the
    // calling thread: 23 when memory refuses them, 15 as CopyFile.
    static int32_t CopyMade(wxZipOutputStream& zip, const CJob& job, uint32_t& crcTotal);

    // Writes every job as one member, in order, adding each CRC-32 to `crcTotal`.
    // workers 0: one per core the process may use. `beforeMember` (when set) is called on the calling
    // thread before each member goes into the output (for a status line). On the
    // first failing job the workers stop and its code comes back (16 for a file
    // that cannot be read, 15 for an output that cannot be written); the members
    // before it are in `zip`, nothing after it. `proceed` (when set) is asked on the
    // calling thread before each member: false stops the writing as a failure of
    // the output (15) would.
    static int32_t Write(wxZipOutputStream& zip, const std::vector<CJob>& jobs, uint32_t& crcTotal,
                         unsigned workers = 0, uint64_t byteBudget = DEFAULT_BYTE_BUDGET,
                         const std::function<void(const CJob&)>& beforeMember = {},
                         const std::function<bool()>& proceed = {});

    // The reverse for opening: each of `entries` (listed from the archive at
    // `archivePath`) is opened on a worker thread, every worker reading through its
    // own stream over the file, and handed to `take` there (which must touch only
    // what belongs to its entry). The result is 0, or the code of the first entry
    // in list order that failed (`failed` = its index): `take`'s code, or 16 when
    // the archive or the entry does not open. Later entries may be left undone.
    static int32_t ForEachEntry(const wxString& archivePath, const std::vector<const wxZipEntry*>& entries,
                                const std::function<int32_t(wxZipInputStream&, size_t)>& take, size_t& failed,
                                unsigned workers = 0);
};
