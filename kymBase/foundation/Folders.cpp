#include "foundation/Folders.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <filesystem>
#include <mutex>

namespace {

std::mutex g_folderMutex;
wxString g_override;   // guarded by g_folderMutex

wxString ExecutableFolder()
{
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
    static const wxString found = FindInstallationFolder();
    return found;
}

void SetInstallationFolderOverride(const wxString& folder)
{
    wxString clean = folder;
    while (clean.length() > 1 && clean.EndsWith(wxT("/")))
        clean.RemoveLast();
    std::lock_guard<std::mutex> lock(g_folderMutex);
    g_override = clean;
}

CScopedInstallationFolder::CScopedInstallationFolder(const wxString& folder)
{
    {
        std::lock_guard<std::mutex> lock(g_folderMutex);
        m_previous = g_override;
    }
    SetInstallationFolderOverride(folder);
}

CScopedInstallationFolder::~CScopedInstallationFolder()
{
    SetInstallationFolderOverride(m_previous);
}

wxString GetFirmwareFolder()
{
    const wxString install = GetInstallationFolder();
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
    if (choice < 0 || choice >= DATA_SEPARATOR_COUNT)
        choice = DEFAULT_DATA_SEPARATOR;
    return DATA_SEPARATORS[choice];
}
