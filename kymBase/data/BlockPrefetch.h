#pragma once
// The blocks of a data file loaded ahead for an open of that file that comes
// later. A file named on the program's command line is read (CBlockLoad, with
// every check it makes) while the main window is being built, which takes about
// as long; the open then finds the blocks ready instead of starting on them. The
// settings and channels are made on the calling thread when the prefetch starts
// (they hold toolkit objects, whose shared counts only one thread may touch); the
// channel files are inflated into them on a thread of their own.
//
// The open takes the blocks only when the file it opens is the very file that
// was read, unchanged since (the same device and file, length and modification
// time); otherwise, and when the load failed, it loads the file itself as it
// would without a prefetch, so that what it reports is its own. Blocks nobody
// takes are dropped with their folder.
#include "data/BlockMembers.h"

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

class CBlockPrefetch
{
public:
    // Starts loading the blocks of the archive at `path` into `folder`, which the
    // prefetch makes (emptied first) and owns.
    CBlockPrefetch(const wxString& path, const wxString& folder);
    // Waits for the load and removes the folder with whatever is left in it (on the
    // thread that made the prefetch).
    ~CBlockPrefetch();
    CBlockPrefetch(const CBlockPrefetch&) = delete;
    CBlockPrefetch& operator=(const CBlockPrefetch&) = delete;

    // True when `path` names the file being read, as it was when the load began
    // (no waiting).
    bool IsOf(const wxString& path) const;
    // Waits for the load and finishes it (on the thread that made the prefetch).
    // True when it succeeded and `path` names the file it read, unchanged: the
    // blocks are handed out in `blocks` (replaced whole), their folders blk<N> in
    // GetFolder(). False otherwise, nothing handed out. Once only.
    bool Take(const wxString& path, std::vector<std::unique_ptr<CBlock>>& blocks);
    const wxString& GetFolder() const { return m_folder; }
    // The most channels any one block of the file records (0 when the load did
    // not begin); no waiting.
    size_t MostChannelsOfABlock() const { return m_most_channels; }

private:
    // Which file a path names and how it is: equal only for the same contents.
    struct CIdentity
    {
        bool valid = false;
        uint64_t device = 0, inode = 0;
        int64_t length = 0, modified = 0; // modified: nanoseconds
        bool operator==(const CIdentity&) const = default;
    };
    static CIdentity Identify(const wxString& path);

    const wxString m_folder;
    CIdentity m_identity; // when the load began
    CIdentity m_after;    // when the channel files were read
    std::unique_ptr<CBlockLoad> m_load;
    bool m_begun = false;
    size_t m_most_channels = 0;
    std::thread m_thread;
    bool m_joined = false;
    bool m_taken = false;
};
