#include "data/BlockPrefetch.h"

#include "foundation/ResultCodes.h"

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
    m_identity = Identify(path);
    if (!m_identity.valid)
    {
        m_result = {vgf::ERR_OPEN_FILE_READ, path + ": cannot be opened"};
        m_joined = true;
        return;
    }
    try
    {
        m_thread = std::thread([this, file = Detached(path), root = Detached(m_folder)] {
            wxLogNull quiet; // the open reports what goes wrong, from its own load
            m_result = CBlockMembers::LoadBlocks(file, root, m_blocks, {}, {}, false);
            m_after = Identify(file);
        });
    }
    catch (const std::system_error&)
    {
        m_result = {vgf::ERR_OPEN_FILE_READ, path + ": no thread to read it"};
        m_joined = true;
    }
}

CBlockPrefetch::~CBlockPrefetch()
{
    if (!m_joined)
        m_thread.join();
    m_blocks.clear();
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
    if (m_taken || !m_result.Ok() || m_after != m_identity || Identify(path) != m_identity)
        return false;
    m_taken = true;
    blocks.swap(m_blocks);
    m_blocks.clear();
    return true;
}
