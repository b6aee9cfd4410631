/*
 * Splits a block load between the calling thread and a worker. The constructor empties the folder,
 * notes the file's identity and begins the load; the worker inflates the channels and notes the
 * identity again; Take joins the worker and finishes the load. From the worker's start until the
 * join, m_load and m_after belong to the worker, so the other methods read them only after
 * joining.
 */
#include "data/BlockPrefetch.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <sys/stat.h>

namespace
{
bool RemoveTree(const wxString& folder)
{
    return !wxFileName::DirExists(folder) || wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

// A copy that shares no buffer or cache with the caller's string.
wxString Detached(const wxString& text) { return wxString(text.wc_str(), text.length()); }
} // namespace

CBlockPrefetch::CIdentity CBlockPrefetch::Identify(const wxString& path)
{
    CIdentity identity;
    struct stat status{};
    if (::stat(path.fn_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return identity;
    identity.valid = true;
    identity.device = static_cast<uint64_t>(status.st_dev);
    identity.inode = static_cast<uint64_t>(status.st_ino);
    identity.length = static_cast<int64_t>(status.st_size);
    identity.modified = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    return identity;
}

CBlockPrefetch::CBlockPrefetch(const wxString& path, const wxString& folder) : m_folder(Detached(folder))
{
    {
        wxLogNull quiet; // a folder that cannot be made fails the load, which the open then repeats
        RemoveTree(m_folder);
    }
    // No thread runs yet, so the early returns below must leave nothing for the destructor to
    // join.
    m_joined = true;
    m_identity = Identify(path);
    if (!m_identity.valid)
        return;
    m_load = std::make_unique<CBlockLoad>(Detached(path), m_folder, CProgressGauge{}, CStatusText{}, false);
    m_begun = m_load->Begin();
    if (!m_begun)
        return;
    // Kept before the worker starts, so that it can be read later without touching m_load.
    m_most_channels = m_load->MostChannelsOfABlock();
    try
    {
        m_thread = std::thread([this, file = Detached(path)] {
            m_load->InflateChannels();
            m_after = Identify(file);
        });
        m_joined = false;
    }
    catch (const std::system_error&)
    {
        m_begun = false; // no thread: the open loads the file itself
    }
}

CBlockPrefetch::~CBlockPrefetch()
{
    if (!m_joined)
        m_thread.join();
    m_load.reset();
    wxLogNull quiet;
    RemoveTree(m_folder);
}

bool CBlockPrefetch::IsOf(const wxString& path) const
{
    return m_identity.valid && Identify(path) == m_identity;
}

bool CBlockPrefetch::Take(const wxString& path, std::vector<std::unique_ptr<CBlock>>& blocks)
{
    if (!m_joined)
    {
        m_thread.join();
        m_joined = true;
    }
    // A default m_after is not valid, so it never equals a valid m_identity.
    if (m_taken || !m_begun || m_after != m_identity || Identify(path) != m_identity)
        return false;
    // Set before Finish, so a failed Finish is not tried a second time.
    m_taken = true;
    // Filled apart from the caller's vector, which stays unchanged when Finish fails.
    std::vector<std::unique_ptr<CBlock>> loaded;
    if (!m_load->Finish(loaded).Ok())
        return false;
    blocks.swap(loaded);
    return true;
}
