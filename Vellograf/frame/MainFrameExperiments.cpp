// The Experiment menu of a laboratory experiment chosen from the Settings menu:
// its commands hand the student's documents lying beside the experiment's
// settings file to the desktop's viewer. Settings libraries come from outside
// (course material, shared folders), so only plain documents inside the
// folder ever reach another program.
#include "frame/MainFrame.h"

#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/DiagnosticLog.h"

#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/menu.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace
{
// Kinds of documents a course ships for its students. Anything else (our own
// settings, group and data files, programs, scripts, desktop entries, links)
// stays with this program.
const wchar_t* const EXPERIMENT_VIEWABLE_EXTENSIONS[] = {
    L"pdf", L"txt", L"rtf", L"htm", L"html", L"doc", L"docx", L"odt", L"ppt", L"pptx", L"pps", L"ppsx",
    L"odp", L"xls", L"xlsx", L"ods", L"csv", L"png", L"jpg", L"jpeg", L"gif", L"bmp", L"mp4", L"m4v",
    L"avi", L"mov", L"wmv", L"webm", L"mkv", L"mp3", L"wav", L"ogg"};

// Names of the plain files of a folder, sorted so that "the first" is the same
// on every file system.
wxArrayString ExperimentFolderFiles(const wxString& folder)
{
    wxArrayString names;
    wxDir dir;
    if (!wxDir::Exists(folder) || !dir.Open(folder))
        return names;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more; more = dir.GetNext(&name))
        names.push_back(name);
    names.Sort();
    return names;
}

// The experiment's name without the suffixes of the wireless recorders' variants.
wxString ExperimentStrippedName(wxString name)
{
    for (const wchar_t* suffix : {L"-OstraK7W", L"-NIVO"})
    {
        const int at = name.Find(suffix);
        if (at > 0)
            name.Truncate(static_cast<size_t>(at));
    }
    return name;
}

// An executable image or a script, whatever its name says.
bool ExperimentLooksLikeProgram(const wxString& path)
{
    wxFFile file(path, wxT("rb"));
    if (!file.IsOpened())
        return true;
    char head[4] = {};
    const size_t got = file.Read(head, sizeof head);
    if (got >= 2 && head[0] == '#' && head[1] == '!')
        return true;
    return got == 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F';
}
}   // namespace

bool CMainFrame::IsViewableSettingDocument(const wxString& path, const wxString& folder)
{
    namespace fs = std::filesystem;
    const wxString ext = wxFileName(path).GetExt().Lower();
    const auto* end = std::end(EXPERIMENT_VIEWABLE_EXTENSIONS);
    if (std::find_if(std::begin(EXPERIMENT_VIEWABLE_EXTENSIONS), end,
                     [&](const wchar_t* known) { return ext == known; }) == end)
        return false;
    std::error_code error;
    const fs::path file = fs::canonical(fs::path(path.utf8_string()), error);
    if (error || !fs::is_regular_file(file, error))
        return false;
    const fs::path dir = fs::canonical(fs::path(folder.utf8_string()), error);
    // A link that leads out of the experiment's folder is not the course's document.
    if (error || file.parent_path() != dir)
        return false;
    return !ExperimentLooksLikeProgram(wxString::FromUTF8(file.string()));
}

int CMainFrame::OpenSettingDocuments(const wxString& folder, const std::function<bool(const wxString& name)>& pick)
{
    int opened = 0;
    for (const wxString& name : ExperimentFolderFiles(folder))
    {
        if (!pick(name))
            continue;
        const wxString path = folder + wxFileName::GetPathSeparator() + name;
        if (!IsViewableSettingDocument(path, folder))
        {
            WriteDiagnosticLog(wxT("CMainFrame: not handed to the viewer: ") + path + wxT("\n"));
            continue;
        }
        OpenHelperFile(path);
        ++opened;
    }
    return opened;
}

void CMainFrame::UpdateExperimentMenu()
{
    WriteDiagnosticLog(wxT("CMainFrame::UpdateExperimentMenu entered\n"));
    wxMenuBar* bar = GetMenuBar();
    if (!bar)
        return;
    // The remembered place, checked: a menu put in or taken out before it
    // would otherwise have this replace a menu of someone else.
    if (m_experiment_menu_index >= 0 &&
        (static_cast<size_t>(m_experiment_menu_index) >= bar->GetMenuCount() ||
         bar->GetMenuLabelText(static_cast<size_t>(m_experiment_menu_index)) !=
             wxStripMenuCodes(GetMenuTitle(EMenu::Experiment))))
        m_experiment_menu_index = bar->FindMenu(GetMenuTitle(EMenu::Experiment));
    if (m_experiment && m_doc)
    {
        wxMenu* menu = m_doc->GetExperimentMenu();
        if (m_experiment_menu_index < 0)
        {
            bar->Append(menu, GetMenuTitle(EMenu::Experiment));
            m_experiment_menu_index = static_cast<int>(bar->GetMenuCount()) - 1;
        }
        else
            delete bar->Replace(static_cast<size_t>(m_experiment_menu_index), menu, GetMenuTitle(EMenu::Experiment));
    }
    else if (m_experiment_menu_index >= 0)
    {
        delete bar->Remove(static_cast<size_t>(m_experiment_menu_index));
        m_experiment_menu_index = -1;
    }
}

void CMainFrame::OnExperimentDocument(wxCommandEvent& event)
{
    if (m_last_chosen_setting.empty() || !m_experiment || !m_doc)
        return;
    const wxFileName setting(m_last_chosen_setting);
    const wxString folder = setting.GetPath();
    const wxString n = setting.GetName();
    const wxString stripped = ExperimentStrippedName(n);
    wxString c;
    wxString f;
    m_doc->GetDataModule().GetHardwareCode(c, f);

    if (event.GetId() == ID_EXPERIMENT_INTRODUCTION)
    {
        // Only the first file naming itself an introduction (not a bare
        // "Introduction..."), and only that one.
        bool found = false;
        OpenSettingDocuments(folder, [&](const wxString& name) {
            if (found || name.Find(wxT("Introduction")) <= 0)
                return false;
            found = true;
            return true;
        });
        return;
    }
    std::vector<wxString> tries;
    switch (event.GetId())
    {
    case ID_EXPERIMENT_BACKGROUND:
        tries = {n + wxT("_Background"), stripped + wxT("_Background")};
        break;
    case ID_EXPERIMENT_SETUP:
        tries = {n + wxT("_Setup") + c};
        if (!f.empty())
            tries.push_back(n + wxT("_Setup") + f);
        break;
    case ID_EXPERIMENT_LAB:
        tries = {n + wxT("_Labs"), stripped + wxT("_Labs")};
        break;
    case ID_EXPERIMENT_APPENDIX:
        tries = {n + wxT("_Appendix") + c, n + wxT("_Appendix"), stripped + wxT("_Appendix")};
        if (!f.empty())
            tries.push_back(n + wxT("_Appendix") + f);
        break;
    default:
        return;
    }
    // The first try that finds anything ends the search.
    for (const wxString& prefix : tries)
        if (OpenSettingDocuments(folder, [&](const wxString& name) { return name.StartsWith(prefix); }) > 0)
            return;
}
