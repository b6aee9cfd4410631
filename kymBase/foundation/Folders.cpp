/*
 * Finds the program's own folders, empties or deletes folder trees, and answers questions about
 * disk room. The firmware and simulation folders derive from the installation folder, which is an
 * override if one is set and otherwise a location searched for once and then remembered. Both
 * deleting functions first pass through FolderToEmpty, which settles the cases with nothing to
 * delete, and then share DeleteTree and RemoveEntry. Failures come back as return values, since
 * the filesystem calls that touch the disk take an error_code.
 */
#include "foundation/Folders.h"

#include "foundation/ResultCodes.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {

std::mutex g_folderMutex;
wxString g_override;   // guarded by g_folderMutex

wxString ExecutableFolder()
{
    // The link names the running program's real file, whatever link or search path started it. The
    // wxWidgets path serves when it cannot be read.
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && !exe.empty())
        return wxString::FromUTF8(exe.parent_path().string());
    return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
}

wxString FindInstallationFolder()
{
    const wxString exeFolder = ExecutableFolder();
    // An installed program lives in "<prefix>/bin" with its data in "<prefix>/share/vellograf".
    wxFileName dir = wxFileName::DirName(exeFolder);
    if (dir.GetDirCount() > 0 && dir.GetDirs().Last() == wxT("bin"))
    {
        // For example, "/usr/bin" becomes "/usr/share/vellograf". If that folder does not exist,
        // the program's own folder is the answer.
        dir.RemoveLastDir();
        dir.AppendDir(wxT("share"));
        dir.AppendDir(wxT("vellograf"));
        if (dir.DirExists())
            return dir.GetPath();
    }
    return exeFolder;
}

} // namespace

wxString GetInstallationFolder()
{
    std::lock_guard<std::mutex> lock(g_folderMutex);
    if (!g_override.empty())
        return g_override;
    // Searched on the first call that finds no override, then kept for the rest of the run. The
    // override is tested first, so setting or clearing one takes effect at the next call.
    static const wxString found = FindInstallationFolder();
    return found;
}

void SetInstallationFolderOverride(const wxString& folder)
{
    wxString clean = folder;
    // Callers append "/firmware" and the like, so final slashes go; the length test keeps a lone
    // "/" from becoming empty, which would mean no override.
    while (clean.length() > 1 && clean.EndsWith(wxT("/")))
        clean.RemoveLast();
    std::lock_guard<std::mutex> lock(g_folderMutex);
    g_override = clean;
}

CScopedInstallationFolder::CScopedInstallationFolder(const wxString& folder)
{
    {
        // The lock must end with this block: SetInstallationFolderOverride takes the same mutex,
        // which is not recursive. Nested scopes must end in reverse order, or an older override
        // comes back.
        std::lock_guard<std::mutex> lock(g_folderMutex);
        m_previous = g_override;
    }
    SetInstallationFolderOverride(folder);
}

CScopedInstallationFolder::~CScopedInstallationFolder()
{
    SetInstallationFolderOverride(m_previous);
}

wxString JoinPath(const wxString& folder, const wxString& name)
{
    return folder + wxFileName::GetPathSeparator() + name;
}

wxString GetFirmwareFolder()
{
    const wxString install = GetInstallationFolder();
    // The subfolder wins over the installation folder itself; the result is empty when neither
    // exists.
    const wxString candidates[] = {install + wxT("/firmware"), install};
    for (const wxString& folder : candidates)
        if (wxDirExists(folder))
            return folder;
    return wxString();
}

wxString GetSimulationFilesFolder()
{
    return GetInstallationFolder() + wxT("/sim_files");
}

const wxString DATA_SEPARATORS[DATA_SEPARATOR_COUNT] = {
    wxT("    "), wxT("\t"), wxT(", "), wxT("; "), wxT(": "),
};

const wxString& GetDataSeparator(int choice)
{
    // Out-of-range choices, negative ones included, take the default, so the index below is valid.
    if (choice < 0 || choice >= DATA_SEPARATOR_COUNT)
        choice = DEFAULT_DATA_SEPARATOR;
    return DATA_SEPARATORS[choice];
}

// ---------------------------------------------------------------------------
// Deleting folder trees

namespace {

constexpr int DELETE_RETRIES = 99;
constexpr int DELETE_RETRY_WAIT_MS = 10;

std::filesystem::path NativePath(const wxString& text)
{
    return std::filesystem::path(text.utf8_string());
}

// A file (or a link, or anything that is not a folder) removed, with retries
// for one another program still holds.
bool RemoveEntry(const std::filesystem::path& path)
{
    std::error_code ec;
    // remove() returns false without an error when the path is already gone, which counts as
    // success.
    if (std::filesystem::remove(path, ec) || !ec)
        return true;
    // Up to 99 further tries 10 ms apart, so a file that stays held costs about a second before
    // this gives up.
    for (int attempt = 0; attempt < DELETE_RETRIES; ++attempt)
    {
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
            return true;
        wxMilliSleep(DELETE_RETRY_WAIT_MS);
        if (std::filesystem::remove(path, ec) || !ec)
            return true;
    }
    return false;
}

// Works depth first, because a folder can only be removed once it is empty. A failed entry does
// not stop the others, so as much as possible is deleted.
bool DeleteTree(const std::filesystem::path& folder)
{
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec)
        return false;
    bool ok = true;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec))
    {
        // symlink_status: a link is judged as a link and never followed.
        const std::filesystem::path entry = it->path();
        const std::filesystem::file_status status = std::filesystem::symlink_status(entry, ec);
        if (std::filesystem::is_directory(status))
            ok = DeleteTree(entry) && ok;
        else
            ok = RemoveEntry(entry) && ok;
    }
    // Tells a listing that broke off from one that reached its end: a failed increment also makes
    // the iterator equal to the end.
    if (ec)
        return false;
    return std::filesystem::remove(folder, ec) && ok;
}

// The folder to delete from, without a final separator ("link/" would be
// resolved through the link). A result when there is nothing to do: 0 when it
// does not exist, 48 when it is a link or a file (not a folder to empty).
std::optional<int> FolderToEmpty(const wxString& folder, std::filesystem::path& path)
{
    if (folder.empty())
        return 0;
    path = NativePath(folder).lexically_normal();
    // Normalising keeps a final separator: "/tmp/x/./" becomes "/tmp/x/", whose file name is
    // empty, and its parent path is "/tmp/x".
    if (!path.has_filename() && path.has_parent_path())
        path = path.parent_path();
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
    if (!std::filesystem::exists(status))
        return 0;
    if (!std::filesystem::is_directory(status))
        return vgf::ERR_DELETING_FOLDER;
    return std::nullopt;
}

} // namespace

int DeleteDirectoryTree(const wxString& folder)
{
    std::filesystem::path path;
    if (const std::optional<int> result = FolderToEmpty(folder, path))
        return *result;
    return DeleteTree(path) ? vgf::RESULT_OK : vgf::ERR_DELETING_FOLDER;
}

int DeleteFolderContents(const wxString& folder, const std::function<bool(const wxString& name)>& keep)
{
    std::filesystem::path path;
    if (const std::optional<int> result = FolderToEmpty(folder, path))
        return *result;
    std::error_code ec;
    // Listed in full before anything is deleted, so removals cannot disturb the iteration and a
    // failed listing leaves the folder untouched.
    std::vector<std::filesystem::path> entries;
    std::filesystem::directory_iterator it(path, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        entries.push_back(it->path());
    if (ec)
        return vgf::ERR_DELETING_FOLDER;
    bool ok = true;
    for (const std::filesystem::path& entry : entries)
    {
        // Asked for direct entries only; a kept folder stays with all its contents.
        if (keep && keep(wxString::FromUTF8(entry.filename().string())))
            continue;
        if (std::filesystem::is_directory(std::filesystem::symlink_status(entry, ec)))
            ok = DeleteTree(entry) && ok;
        else
            ok = RemoveEntry(entry) && ok;
    }
    return ok ? vgf::RESULT_OK : vgf::ERR_DELETING_FOLDER;
}

bool IsFolderWritable(const wxString& folder)
{
    return wxDirExists(folder) && wxFileName::IsDirWritable(folder);
}

std::optional<uint64_t> FreeDiskRoom(const wxString& folder)
{
    struct statvfs info{};
    if (::statvfs(folder.fn_str(), &info) != 0)
        return std::nullopt;
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
    // give 4096000 bytes. Widening first keeps the product in 64 bits.
    return static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
}

std::optional<uint64_t> DiskBlockSize(const wxString& folder)
{
    struct statvfs info{};
    if (::statvfs(folder.fn_str(), &info) != 0 || info.f_frsize == 0)
        return std::nullopt;
    return static_cast<uint64_t>(info.f_frsize);
}

uint64_t FolderRoom(const wxString& folder)
{
    struct stat info{};
    if (::stat(folder.fn_str(), &info) != 0)
        return 0;
    // On Linux st_blocks counts 512-byte units whatever the disk's block size, so 8 means 4096
    // bytes. This is the room of the folder's own entry, not of the files in it.
    return static_cast<uint64_t>(info.st_blocks) * 512;
}

wxString DiskRoomText(uint64_t bytes)
{
    // SI units step by 1000, with one decimal: 1500000 gives "1.5 MB". Zero bytes give "0".
    return wxFileName::GetHumanReadableSize(wxULongLong(static_cast<unsigned long long>(bytes)), wxT("0"), 1,
                                            wxSIZE_CONV_SI);
}
