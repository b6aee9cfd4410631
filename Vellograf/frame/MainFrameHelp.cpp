// The Help menu: the manual and quick-start guides next to the program, the
// maker's web page, the about box, the tip of the day and the language choice.
// The help pages show in the program's own help window; other documents and
// web pages go to the programs the desktop associates with them.
#include "frame/MainFrame.h"
#include "shared/DialogParent.h"

#include "acquisition/AcquisitionModule.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/ErrorTexts.h"
#include "frame/DeviceTestReportDialog.h"
#include "frame/HelpWindow.h"
#include "shared/AboutDlg.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>
#include <wx/tipdlg.h>
#include <wx/utils.h>

#include <memory>

namespace
{
// The build writes the manual and the quick start as HTML pages (from the
// README and the notes of docs/) into the "help" folder beside the program,
// with the tips of the day.
const wxString MANUAL_FILE = wxT("VGManual.html");
const wxString QUICK_START_FILE = wxT("DUV-Quick-Start.html");
const wxString QUICK_START_GUIDE_FILE = wxT("VGQuickStart.html");
const wxString TIPS_FILE = wxT("Tips.txt");
}   // namespace

const wxString CMainFrame::DEFAULT_WEB_PAGE = wxT("https://www.vellograf.org/");

wxString CMainFrame::FindHelpFile(const wxString& name, const wxString& program_folder)
{
    const wxString sep = wxFileName::GetPathSeparator();
    const wxString beside = program_folder + sep + name;
    if (!program_folder.empty() && wxFileExists(beside))
        return beside;
    const wxString in_help = program_folder + sep + wxT("help") + sep + name;
    if (!program_folder.empty() && wxFileExists(in_help))
        return in_help;
    WriteDiagnosticLog(wxT("File not found.\n"));
    return name;
}

wxString CMainFrame::FindHelpFile(const wxString& name) const
{
    return FindHelpFile(name, m_program_folder.empty()
                                  ? wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath()
                                  : m_program_folder);
}

void CMainFrame::OnHelp(wxCommandEvent&)
{
    if (IsAcquiring())
    {
        WriteDiagnosticLog(wxT("CMainFrame::OnHelp  during recording \n"));
        return;
    }
    const wxString path = FindHelpFile(MANUAL_FILE);
    if (wxFileExists(path))
    {
        OpenHelperFile(path);
        WriteDiagnosticLog(wxT(": File found:\n"));
        return;
    }
    wxLogMessage(_("Unable to open Help file: %s"), MANUAL_FILE);
    WriteDiagnosticLog(wxT("File not found.\n"));
}

void CMainFrame::OpenQuickStartFile(const wxString& name)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnQuickStart enter \n"));
    const wxString path = FindHelpFile(name);
    if (!path.empty() && wxFileExists(path))
        OpenHelperFile(path);
}

void CMainFrame::OnQuickStart(wxCommandEvent&)
{
    OpenQuickStartFile(QUICK_START_FILE);
}

void CMainFrame::OnQuickStartGuide(wxCommandEvent&)
{
    OpenQuickStartFile(QUICK_START_GUIDE_FILE);
}

void CMainFrame::OnWebPage(wxCommandEvent&)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnWebPage enter \n"));
    if (!m_web_page.empty())
        LaunchBrowser(m_web_page);
}

void CMainFrame::OnWebVideos(wxCommandEvent&)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnWebVideos enter \n"));
    // There is no tutorial-videos address: the command opens nothing.
}

void CMainFrame::OnCheckUpdate(wxCommandEvent&)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnCheckUpdate enter \n"));
    wxLogMessage(wxT("Not Yet Implemented"));
}

void CMainFrame::OnAboutApp(wxCommandEvent&)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnAboutApp enter \n"));
    // Shift and Ctrl ask for the hardware test: its questions and its report
    // window follow, and a modal about box would only stand in their way.
    if (m_doc && AreShiftAndControlDown() && StartDeviceTest())
        return;
    CAboutDlg box(this, 10000, _("About Dialog"), wxDefaultPosition, wxSize(500, 400),
                  wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    box.FillInfo(m_doc ? &m_doc->GetDataModule() : nullptr);
    box.SetWebLink(m_web_page, [this](const wxString& address) { return LaunchBrowser(address); });
    ShowAboutBox(box);
}

// The recorder's hardware test runs on the acquisition worker; its report
// grows in a window of its own that the user can keep, print and save.
bool CMainFrame::StartDeviceTest()
{
    CDataModule& data = m_doc->GetDataModule();
    const int result = data.StartDeviceTest();
    if (result != 0)
    {
        ShowPlainMessage(GetErrorText(result), _("Hardware Test"));
        return false;
    }
    if (!m_test_report)
    {
        m_test_report = new CDeviceTestReportDialog(this);
        m_test_report->m_choose_save_path = [this](const wxString& name) {
            int filter = 0;
            return FileUi().ChooseFileToExport(m_test_report, _("Save the Hardware Test Report"),
                                               GetExportDialogFolder(), name, _("Text files (*.txt)|*.txt"), filter);
        };
        m_test_report->m_print = [this](const wxString& title, const wxString& text) { PrintText(title, text); };
        m_test_report->m_show_message = [this](const wxString& text) { ShowPlainMessage(text, _("Hardware Test")); };
    }
    m_test_report->Begin(data.GetAcquisitionModule().GetPrimaryDeviceName());
    return true;
}

void CMainFrame::OnLanguageChange(wxCommandEvent&)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnLanguageChange enter \n"));
    if (m_doc)
    {
        bool chosen_now = false;
        m_doc->GetLanguage(chosen_now, true);
    }
    ShowPlainMessage(_("Language change will be in effect when the application restarts"), wxT("Message"));
}

void CMainFrame::OnTipOfTheDay(wxCommandEvent&)
{
    ShowTip(false);
}

void CMainFrame::ShowStartupTip()
{
    ShowTip(true);
}

void CMainFrame::ShowTip(bool atStartup)
{
    if (!m_doc)
        return;
    CDataModule& data = m_doc->GetDataModule();
    CDisplaySettings copy = data.GetDisplaySettings();
    if (atStartup && !copy.m_show_tips)
        return;
    // A tips file of the current folder first; else the one shipped with the program.
    const wxString tips = wxFileExists(TIPS_FILE) ? TIPS_FILE : FindHelpFile(TIPS_FILE);
    if (!wxFileExists(tips))
        return;
    std::unique_ptr<wxTipProvider> provider(
        wxCreateFileTipProvider(tips, static_cast<size_t>(std::max(copy.m_tip_index, 0))));
    copy.m_show_tips = ShowTipDialog(provider.get(), true);
    copy.m_tip_index = static_cast<int32_t>(provider->GetCurrentTip());
    data.GetDisplaySettings() = copy;
}

// ---- the desktop and the dialogs; tests replace these

bool CMainFrame::OpenHelperFile(const wxString& path)
{
    WriteDiagnosticLog(wxT("CMainFrame::OpenHelperFile enter: ") + path + wxT("\n"));
    // A help page shows here, whether or not the desktop has a browser.
    if (wxFileName(path).GetExt().Lower() == wxS("html"))
    {
        if (!m_help_window)
            m_help_window = new CHelpWindow(this);
        return m_help_window->ShowPage(path);
    }
    return wxLaunchDefaultApplication(path);
}

bool CMainFrame::LaunchBrowser(const wxString& address)
{
    return wxLaunchDefaultBrowser(address);
}

bool CMainFrame::AreShiftAndControlDown() const
{
    return wxGetKeyState(WXK_SHIFT) && wxGetKeyState(WXK_CONTROL);
}

void CMainFrame::ShowAboutBox(CAboutDlg& box)
{
    box.ShowModal();
}

void CMainFrame::ShowPlainMessage(const wxString& text, const wxString& caption)
{
    wxMessageBox(text, caption, wxOK | wxCENTRE, DialogParent());
}

bool CMainFrame::ShowTipDialog(wxTipProvider* provider, bool show_at_startup)
{
    return wxShowTip(this, provider, show_at_startup);
}
