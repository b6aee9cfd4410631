// The data module's working folders: start-up, emptying the buffer-file
// folder, factory defaults, and the audit trail that lives beside the buffer
// files.
#include "datamodule/DataModule.h"

#include "datamodule/AuditTrail.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/Folders.h"
#include "foundation/SampleStore.h"
#include "foundation/SharedConstants.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <filesystem>

namespace {

constexpr int FOLDER_PERMISSIONS = 0777;
const wxString WORKING_FOLDER_NAME = wxT("Vellograf");

// Messages of the start-up go to the toolkit's log at message level (an
// information box in the program, standard error in a console).
void ShowMessage(const wxString& text)
{
    if (wxLog::IsLevelEnabled(wxLOG_Message, wxString::FromAscii(wxLOG_COMPONENT)))
        wxLogMessage("%s", text);
}

std::filesystem::path NativePath(const wxString& text)
{
    return std::filesystem::path(text.utf8_string());
}

// The path without "." and ".." steps and without a final separator (through
// which a link would be resolved).
std::filesystem::path NormalPath(const wxString& text)
{
    std::filesystem::path path = NativePath(text).lexically_normal();
    if (!path.has_filename() && path.has_parent_path())
        path = path.parent_path();
    return path;
}

bool IsSymbolicLink(const wxString& path)
{
    std::error_code ec;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(NormalPath(path), ec));
}

// The buffer-file folder emptied, or made when there is none. A symbolic link
// in its place is removed as a link (its target is left alone) and a real folder
// is made. A real folder is kept and only emptied: on a file system that
// discards freed blocks at once, each removal of a folder waits for the disk.
bool RenewFolder(const wxString& folder)
{
    wxLogNull quiet;
    if (IsSymbolicLink(folder))
    {
        std::error_code ec;
        std::filesystem::remove(NormalPath(folder), ec);
    }
    else if (wxDirExists(folder) && DeleteFolderContents(folder, nullptr) != vgf::RESULT_OK)
        DeleteDirectoryTree(folder);
    return wxDirExists(folder) || wxMkdir(folder, FOLDER_PERMISSIONS);
}

} // namespace

wxString CDataModule::GetDefaultWorkingFolder()
{
    wxString base;
    if (wxGetEnv(wxT("XDG_DATA_HOME"), &base) && wxIsAbsolutePath(base))
        return JoinPath(base, WORKING_FOLDER_NAME);
    return JoinPath(JoinPath(wxGetHomeDir(), wxT(".local")), wxT("share")) + wxFileName::GetPathSeparator()
           + WORKING_FOLDER_NAME;
}

bool CDataModule::IsInsideWorkingFolder(const wxString& path) const
{
    if (m_working_folder.empty() || path.empty())
        return false;
    // The last name is judged as it stands (a link there is inside and is
    // removed as a link); the folders above it are resolved, so "..", or a
    // link among them that leads out, is seen as outside.
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::weakly_canonical(NativePath(m_working_folder), ec);
    if (ec)
        return false;
    const std::filesystem::path target = NormalPath(path);
    const std::filesystem::path name = target.filename();
    if (name == "." || name == "..")
        return false;
    std::filesystem::path parent = std::filesystem::weakly_canonical(std::filesystem::absolute(target, ec).parent_path(), ec);
    if (ec)
        return false;
    const std::filesystem::path full = parent / name;
    if (full == base)
        return true;
    const std::filesystem::path relative = full.lexically_relative(base);
    return !relative.empty() && *relative.begin() != ".." && *relative.begin() != ".";
}

int CDataModule::PrepareWorkingFolders(const wxString& folder)
{
    m_working_folder = folder;
    bool made = true;
    {
        wxLogNull quiet;   // our own message below says it
        if (!wxDirExists(folder))
            made = !folder.empty() && wxMkdir(folder, FOLDER_PERMISSIONS);
    }
    if (!made)
    {
        ShowMessage(_("Error: Creating Directory:") + folder);
        return vgf::ERR_CREATING_APP_FOLDER;
    }
    if (!IsFolderWritable(m_working_folder))
    {
        const wxString text = wxT("Error: Premissions to write to the folder: ") + m_working_folder + wxT(" required \n");
        ShowMessage(_("Error: Premissions to write to the folder: ") + m_working_folder + _(" required \n"));
        WriteDiagnosticLog(text);
    }
    else
    {
        // Large sample stores (a recording's channels, an opened document's) keep their
        // samples in files beside the buffer files instead of in memory.
        CSampleStore::SetSpillFolder(std::string(m_working_folder.utf8_str()));
    }
    m_temp_folder = JoinPath(m_working_folder, CUR_FILE_FOLDER);
    if (!RenewFolder(m_temp_folder))
    {
        ShowMessage(wxT("Error: Creating Directory:") + m_temp_folder);
        return vgf::ERR_CREATING_APP_FOLDER;
    }
    return vgf::RESULT_OK;
}

void CDataModule::BuildMediaSearchPath()
{
    // A file a document names is looked for in the document's own folders and the
    // program's, never on PATH or in whatever the current folder happens to be: a
    // relative folder would be read against it, so only absolute folders enter.
    m_media_search_path.clear();
    const auto add = [this](const wxString& folder) {
        const std::filesystem::path path = NormalPath(folder);
        if (!folder.empty() && path.is_absolute())
            m_media_search_path.Add(wxString::FromUTF8(path.string()));
    };
    // The buffer-file folder belongs to the working folder even when that was given relative.
    wxFileName media(JoinPath(m_temp_folder, MEDIA_FOLDER));
    if (!m_temp_folder.empty() && media.MakeAbsolute())
        add(media.GetFullPath());
    add(m_last_settings_path);
    // Plug-ins and the program's own data sit in the installation folder.
    add(GetInstallationFolder());
    add(GetDefaultWorkingFolder());
}

wxString CDataModule::FindMediaFile(const wxString& name) const
{
    // Only the name itself is looked up; a path that climbs out of a listed folder
    // ("..") is never followed.
    std::filesystem::path relative = NativePath(name).lexically_normal();
    if (relative.is_absolute())
        relative = relative.filename();
    if (relative.empty() || !relative.has_filename() || relative.filename() == "." || relative.filename() == "..")
        return wxString();
    for (const auto& part : relative)
        if (part == "..")
            return wxString();
    for (const wxString& folder : m_media_search_path)
    {
        std::error_code ec;
        const std::filesystem::path candidate = NativePath(folder) / relative;
        if (std::filesystem::is_regular_file(candidate, ec))
            return wxString::FromUTF8(candidate.string());
    }
    return wxString();
}

int CDataModule::Initialize(wxString folder)
{
    WriteDiagnosticLog(wxT("CDataModule::Initialize: ") + folder + wxT("\n") + wxT("Vellograf v:")
        + wxString::FromCDouble(CAcquisitionSettings::HEADER_VERSION, 6) + wxT("\n"));
    const int result = PrepareWorkingFolders(folder);
    if (result != vgf::RESULT_OK)
        return result;

    ReadPreferenceFile();
    WriteDiagnosticLog(wxT("Userdata path: ") + m_working_folder + wxT("\n"));

    m_pc_user_name = wxGetUserId();
    m_acq_settings.m_pc_user_name = m_pc_user_name;
    BuildMediaSearchPath();

    // The program opens no connection to an outside host, so the machine's
    // address is never probed: it stays the "no connection" address.
    m_ip_address = wxT("0.0.0.0");

    m_audit_file_path.clear();
    m_audit_changed = true;
    WriteDiagnosticLog(wxT("CDataModule::Initialize :exit\n"));
    return vgf::RESULT_OK;
}

int CDataModule::ClearWorkingFolder()
{
    if (m_working_folder.empty())
        return vgf::ERR_CREATING_APP_FOLDER;
    const wxString folder = GetBlockFilesFolder();
    if (!IsInsideWorkingFolder(folder) || NormalPath(folder) == NormalPath(m_working_folder))
        return vgf::ERR_DELETING_FOLDER;
    if (!RenewFolder(folder))
        return vgf::ERR_CREATING_APP_FOLDER;
    // The last recording's block folder, where its stores kept their samples, is gone:
    // the stores of what is opened next keep theirs in the working folder.
    CSampleStore::SetSpillFolder(std::string(m_working_folder.utf8_str()));
    std::error_code ec;
    for (const wxString& name : {JOURNAL_TABLE_FILE, JOURNAL_FILE})
        std::filesystem::remove(NativePath(JoinPath(m_working_folder, name)), ec);
    return vgf::RESULT_OK;
}

int CDataModule::SetFactoryDefaults(const wxString& folder)
{
    if (!IsInsideWorkingFolder(folder) || IsSymbolicLink(folder))
        return vgf::ERR_DELETING_FOLDER;
    m_display_settings.SetDefaults();
    return DeleteDirectoryTree(folder);
}

int CDataModule::SetFactoryDefaults(const wxString& folder, const std::function<bool(const wxString& name)>& keep)
{
    if (!IsInsideWorkingFolder(folder) || IsSymbolicLink(folder))
        return vgf::ERR_DELETING_FOLDER;
    m_display_settings.SetDefaults();
    return DeleteFolderContents(folder, keep);
}

// ---------------------------------------------------------------------------
// Audit trail

void CDataModule::UpdateAuditFilePath()
{
    if (m_temp_folder.empty() && m_working_folder.empty())
        m_audit_file_path.clear();
    else
        m_audit_file_path = JoinPath(GetBlockFilesFolder(), AUDIT_FILE);
}

bool CDataModule::WriteAuditTrail(int kind, wxString text)
{
    if (m_audit_file_path.empty())
        UpdateAuditFilePath();
    if (!CAuditTrail::Append(m_audit_file_path, m_pc_user_name, kind, text))
        return false;
    m_audit_changed = true;
    return true;
}

// ---------------------------------------------------------------------------
// Computed channels

int CDataModule::DeleteCompChannel(int index)
{
    WriteDiagnosticLog(wxString::Format(wxT("CDataModule::DeleteCompChannel:ch_index = %d \n"), index));
    if (IsAcquiring())
        return vgf::ERR_RECORDING_MUST_STOP;   // the worker evaluates these channels
    std::vector<CChannelUnitsSettings>& units = m_acq_settings.m_comp_settings;
    std::vector<CCompChannelSettings>& definitions = m_acq_settings.m_comp_channels;
    if (index < 0 || static_cast<size_t>(index) >= units.size() || static_cast<size_t>(index) >= definitions.size())
        return vgf::ERR_INVALID_CHANNEL;
    units.erase(units.begin() + index);
    definitions.erase(definitions.begin() + index);
    auto& shown = m_acq_settings.m_displayed;
    const int last = CAcquisitionSettings::CHANNEL_TABLE_SIZE - 1;
    for (int bit = CAcquisitionSettings::FIRST_COMPUTED_CHANNEL + index; bit < last; ++bit)
        shown[bit] = shown[bit + 1];
    OnAcquisitionSettingsChanged(true);
    shown[last] = false;
    WriteDiagnosticLog(wxT("CDataModule::DeleteCompChannel: Exit \n"));
    return vgf::RESULT_OK;
}
