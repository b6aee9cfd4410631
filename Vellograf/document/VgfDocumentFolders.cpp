// The folders of the open document, its media lists and small services.
#include "document/VgfDocument.h"

#include "channels/DisplayState.h"
#include "foundation/ResultCodes.h"
#include "foundation/ZipMemberName.h"
#include "shared/ScriptingSetupDialog.h"

#include <wx/app.h>

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <sys/stat.h>

namespace
{
wxArrayString g_media_files;
wxArrayString g_spreadsheet_files;
wxArrayString g_stimulus_files;

const wxString STIM_SETTINGS_FOLDER = wxT("stim_settings");

// A regular file directly in the folder, reached without following a link
// (a link could lead out of the working folder).
bool IsPlainFile(const wxString& path)
{
    struct stat info{};
    return ::lstat(path.fn_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The names of the plain, visible files of the folder matching the pattern in
// any case ("*.kymstim" lists "A.KYMSTIM" too, as a file copied from another
// system may be named).
void ListPlainFiles(const wxString& folder, const wxString& pattern, wxArrayString& names)
{
    if (!wxFileName::DirExists(folder))
        return;
    wxLogNull quiet;
    wxDir dir(folder);
    if (!dir.IsOpened())
        return;
    const wxString lowered = pattern.Lower();
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more; more = dir.GetNext(&name))
        if ((lowered.empty() || wxMatchWild(lowered, name.Lower(), false)) &&
            IsPlainFile(wxFileName(folder, name).GetFullPath()))
            names.Add(name);
}

// A name found in a file or a macro, taken only as one plain file of the folder.
wxString ResolveInFolder(const wxString& folder, const wxString& name)
{
    if (name.empty() || name.StartsWith(".") || name.Contains("/") || name.Contains("\\") || name.Contains(":") ||
        !IsSafeZipMemberName(name))
        return wxString();
    const wxString path = wxFileName(folder, name).GetFullPath();
    return IsPlainFile(path) ? path : wxString();
}
} // namespace

wxString CVgfDocument::GetFileName() const
{
    return wxFileName(m_file_path).GetName();
}

wxString CVgfDocument::GetStimSettingsFolder() const
{
    const wxString path = wxFileName(m_working_folder, STIM_SETTINGS_FOLDER).GetFullPath();
    if (!wxFileName::DirExists(path) && !wxFileName::Mkdir(path, 0777, 0))
        return wxString();
    return path;
}

void CVgfDocument::LoadMediaFileLists()
{
    g_media_files.clear();
    g_spreadsheet_files.clear();
    g_stimulus_files.clear();
    ListPlainFiles(GetMediaFolderPath(), wxEmptyString, g_media_files);
    ListPlainFiles(GetMacroFilePath(), wxT("*.csv"), g_spreadsheet_files);
    ListPlainFiles(GetMacroFilePath(), wxT("*.kymstim"), g_stimulus_files);
}

const wxArrayString& CVgfDocument::GetMediaFileList() { return g_media_files; }
const wxArrayString& CVgfDocument::GetSpreadsheetFileList() { return g_spreadsheet_files; }
const wxArrayString& CVgfDocument::GetStimulusFileList() { return g_stimulus_files; }

wxString CVgfDocument::ResolveMediaFile(const wxString& name) const
{
    return ResolveInFolder(GetMediaFolderPath(), name);
}

wxString CVgfDocument::ResolveMacroFile(const wxString& name) const
{
    return ResolveInFolder(GetMacroFilePath(), name);
}

bool CVgfDocument::HasData(bool warn)
{
    if (m_data_module.GetTotalTime() > 0.0)
        return true;
    if (warn)
        ReportMessage(_("Warning!!!. No data recorded in file."));
    return false;
}

int CVgfDocument::GoToTime(int time)
{
    const double t = m_data_module.TimeOfDayToPosition(time);
    if (t <= 0.0)
        return 0;
    SetDisplayStartTime(t - 0.5 * m_dspl_time);
    SetDisplayTime(-1.0);
    // The cursors are display positions: samples from the display's left edge.
    const double points = static_cast<double>(m_speed) * m_dspl_time;
    CDisplayState& state = DisplayState();
    state.m_cursor1 = static_cast<int32_t>(0.33 * points);
    state.m_cursor2 = static_cast<int32_t>(0.66 * points);
    return 0;
}

// The dialog gets a copy; the list comes back only after OK. Its parent is the
// top window, which keeps it above the frame where a window manager stacks windows.
bool CVgfDocument::EditScriptsInDialog(std::vector<ScriptingInfo>& scripts)
{
    CScriptingSetupDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    dialog.SetScripts(scripts);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    scripts = dialog.GetScripts();
    return true;
}

bool CVgfDocument::ManageScripts()
{
    std::vector<ScriptingInfo> scripts = m_data_module.GetScripts();
    if (m_script_editor ? !m_script_editor(scripts) : !EditScriptsInDialog(scripts))
        return false;
    m_data_module.SetScripts(scripts);
    return true;
}
