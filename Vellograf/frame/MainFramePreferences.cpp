// The preference, subject and stimulator commands of the frame.
#include "frame/MainFrame.h"

#include "acquisition/AcquisitionSettings.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/DiagnosticLog.h"
#include "mainwin/ProMainWindow.h"

#include <wx/intl.h>

namespace
{
constexpr int PREFERENCES_CMD_PREFERENCES = 5022;
constexpr int PREFERENCES_CMD_SUBJECT_DIALOG = 11154;
}   // namespace

void CMainFrame::BindPreferenceCommands()
{
    Bind(wxEVT_MENU, &CMainFrame::OnPreferences, this, PREFERENCES_CMD_PREFERENCES);
    Bind(wxEVT_MENU, &CMainFrame::OnStimPreferences, this, ID_STIMULATOR_PANEL);
    Bind(wxEVT_BUTTON, &CMainFrame::OnStimPreferences, this, ID_STIMULATOR_PANEL);
    Bind(wxEVT_MENU, &CMainFrame::OnSubjectDialog, this, PREFERENCES_CMD_SUBJECT_DIALOG);
}

int CMainFrame::PreferencePageMask(int hardware_setup)
{
    return (hardware_setup & 0xFF00) != 0 ? PREF_PAGES_ALL : PREF_PAGES_NO_HARDWARE;
}

int CMainFrame::GetStimulatorCount() const
{
    return m_doc ? m_doc->GetAcquisitionSettings().m_num_outputs : 0;
}

// The preferences notebook belongs to a part of the program still to come:
// nothing is stored.
bool CMainFrame::RunPreferencesDialog(int)
{
    ShowNotAvailable(_("The preferences dialog"));
    return false;
}

void CMainFrame::OnPreferences(wxCommandEvent&)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnPreferences entered\n"));
    if (!m_doc)
        return;
    int setup = 0;
    m_doc->GetDataModule().GetHardwareSetup(setup);
    WriteDiagnosticLog(wxT("CMainFrame::OnPreferences before dialog\n"));
    if (RunPreferencesDialog(PreferencePageMask(setup)) && m_macro_toolbar)
        UpdateMacroToolBar();
    WriteDiagnosticLog(wxT("CMainFrame::OnPreferences exited\n"));
}

// Hides the stimulator panel when it is shown or when no stimulator is set up;
// otherwise the panel would be shown.
void CMainFrame::OnStimPreferences(wxCommandEvent&)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnStimPreferences entered\n"));
    wxWindow* panel = m_pro_main_window ? m_pro_main_window->GetStimToolbarPanel() : nullptr;
    const bool shown = panel && panel->IsShown();
    if (shown || GetStimulatorCount() <= 0)
    {
        if (shown)
        {
            panel->Hide();
            m_pro_main_window->Layout();
        }
        return;
    }
    ShowNotAvailable(_("The stimulator panel"));
}

void CMainFrame::OnSubjectDialog(wxCommandEvent&)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnSubjectDialog entered\n"));
    ShowNotAvailable(_("The subject dialog"));
}
