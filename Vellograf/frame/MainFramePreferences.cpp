// The preference, subject and stimulator commands of the frame.
#include "frame/MainFrame.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/SubjectDialog.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/DiagnosticLog.h"
#include "shared/MainWinChView.h"
#include "mainwin/ProMainWindow.h"
#include "prefs/PrefDialog.h"
#include "videocapture/VideoCaptureRun.h"

#include <wx/intl.h>

namespace
{
constexpr int PREFERENCES_CMD_PREFERENCES = 5022;
constexpr int PREFERENCES_CMD_SUBJECT_DIALOG = 11154;
constexpr int PREFERENCES_CMD_EDIT_VIEW = 11565;
}   // namespace

void CMainFrame::BindPreferenceCommands()
{
    Bind(wxEVT_MENU, &CMainFrame::OnPreferences, this, PREFERENCES_CMD_PREFERENCES);
    Bind(wxEVT_MENU, &CMainFrame::OnEditView, this, PREFERENCES_CMD_EDIT_VIEW);
    Bind(wxEVT_MENU, &CMainFrame::OnStimPreferences, this, ID_STIMULATOR_PANEL);
    Bind(wxEVT_BUTTON, &CMainFrame::OnStimPreferences, this, ID_STIMULATOR_PANEL);
    // The View menu's item carries a check mark while the panel is shown.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
        event.Check(m_pro_main_window && m_pro_main_window->IsStimToolbarShown());
    }, ID_STIMULATOR_PANEL);
    Bind(wxEVT_MENU, &CMainFrame::OnSubjectDialog, this, PREFERENCES_CMD_SUBJECT_DIALOG);
    Bind(wxEVT_MENU, &CMainFrame::OnVideoCaptureSetup, this, ID_VIDEO_CAPTURE_SETUP);
    m_video_capture = std::make_unique<CVideoCaptureRun>(this);
    if (m_doc)
        m_video_capture->SetSetupFolder(m_doc->GetWorkingFolder());
}

int CMainFrame::PreferencePageMask(int hardware_setup)
{
    return (hardware_setup & 0xFF00) != 0 ? PREF_PAGES_ALL : PREF_PAGES_NO_HARDWARE;
}

int CMainFrame::GetStimulatorCount() const
{
    return m_doc ? m_doc->GetAcquisitionSettings().m_num_outputs : 0;
}

// The dialog works on copies; only OK writes them into the document.
bool CMainFrame::RunPreferencesDialog(int page_mask)
{
    if (!m_doc)
        return false;
    CPrefDialog dialog(this, page_mask, m_doc->GetAcquisitionSettings(), CPrefDialog::ID_PREF_DIALOG,
                       wxT("Preferences Dialog"), wxDefaultPosition, wxSize(900, 700),
                       wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    dialog.ReadSettingsFromDocument(*m_doc);
    dialog.SelectPage(m_pref_start_page);
    m_pref_start_page = 0;
    if (dialog.ShowModal() != wxID_OK)
        return false;
    dialog.SaveSettingsToDocument(*m_doc);
    // The edited views are shown at once: the current one's channels, panes
    // and display time.
    if (dialog.ViewsStored())
    {
        m_doc->SetCurrentView(m_doc->GetCurrentViewIndex());
        ViewChanged();
    }
    return true;
}

void CMainFrame::OnPreferences(wxCommandEvent&)
{
    OpenPreferences(0);
}

// The views pop-up's "Edit View": the preferences on their Views page.
void CMainFrame::OnEditView(wxCommandEvent&)
{
    OpenPreferences(CPrefDialog::PAGE_VIEWS);
}

void CMainFrame::OpenPreferences(int start_page)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnPreferences entered\n"));
    if (!m_doc)
        return;
    m_pref_start_page = start_page;
    // The dialog shows the panes and tool bars as they are now.
    StoreLayoutFlags();
    int setup = 0;
    m_doc->GetDataModule().GetHardwareSetup(setup);
    WriteDiagnosticLog(wxT("CMainFrame::OnPreferences before dialog\n"));
    if (RunPreferencesDialog(PreferencePageMask(setup)))
    {
        if (m_macro_toolbar)
            UpdateMacroToolBar();
        UpdateViewToolBar();
    }
    WriteDiagnosticLog(wxT("CMainFrame::OnPreferences exited\n"));
}

// Hides the stimulator panel when it is shown or when no stimulator is set up;
// otherwise shows it, which needs an output the panel can offer.
void CMainFrame::OnStimPreferences(wxCommandEvent&)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnStimPreferences entered\n"));
    if (!m_pro_main_window)
        return;
    if (m_pro_main_window->IsStimToolbarShown() || GetStimulatorCount() <= 0)
        m_pro_main_window->ShowStimToolbar(false);
    else if (!m_pro_main_window->ShowStimToolbar(true))
        ShowPlainMessage(_("No Stimulators have been enabled. Please setup the stimulators in the Preferences Dialog."),
                         wxT("Message"));
    // The current view keeps the panel as the user left it: the view's panels
    // are applied again whenever the views or the settings change (Preferences
    // closed with OK), which must not take an open panel away.
    if (m_doc && !m_doc->GetViews().empty())
    {
        uint32_t& panels = m_doc->GetCurrentView().m_shown_panels;
        if (m_pro_main_window->IsStimToolbarShown())
            panels |= CMainWinChView::PANEL_STIM_TOOLS;
        else
            panels &= ~CMainWinChView::PANEL_STIM_TOOLS;
    }
    StoreLayoutFlags();
}

void CMainFrame::OnSubjectDialog(wxCommandEvent&)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnSubjectDialog entered\n"));
    if (!m_doc)
        return;
    cSubjectDialog dialog(this, cSubjectDialog::ID_SUBJECT_DIALOG, _("Subject") + wxS(" ") + _("Setup Dialog"));
    dialog.LoadSubjectFromDocument(*m_doc);
    if (dialog.ShowModal() == wxID_OK)
        dialog.SaveSubjectToDocument(*m_doc);
}

void CMainFrame::OnVideoCaptureSetup(wxCommandEvent&)
{
    if (m_video_capture)
        m_video_capture->ShowSetupDialog(this);
}
