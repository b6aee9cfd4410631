// The EEG montage display as a docked pane of the frame: made hidden at start,
// shown by Advanced > EEG > View Montages (and by the Analysis tool's EEG
// choice), and kept up to date with the document while it is shown.
#include "frame/MainFrame.h"

#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "eeg/EEGDisplay.h"
#include "foundation/DiagnosticLog.h"
#include "shared/JournalTableText.h"

#include <wx/aui/aui.h>
#include <wx/intl.h>

namespace
{
constexpr int CMD_EEG_VIEW_MONTAGE = 11149;
constexpr int WIN_EEG_DISPLAY = 11199;
}

// The pane is made at the command's first use.
void CMainFrame::BindEEGDisplayCommand()
{
    m_eeg_pending = true;
    Bind(wxEVT_MENU, &CMainFrame::OnEEGViewMontage, this, CMD_EEG_VIEW_MONTAGE);
}

void CMainFrame::CreateEEGDisplayPane()
{
    m_eeg_pending = false;
    m_eeg_display = new CEEGDisplay(this, WIN_EEG_DISPLAY, wxDefaultPosition, wxDefaultSize, 0);
    m_aui_manager.AddPane(m_eeg_display, wxAuiPaneInfo()
                                             .Name(wxT("EEG Montage"))
                                             .Caption(_("EEG"))
                                             .Direction(wxAUI_DOCK_BOTTOM)
                                             .BestSize(wxSize(1200, 620))
                                             .MinSize(wxSize(600, 480))
                                             .Hide());
    m_aui_manager.Update();
}

CEEGDisplay* CMainFrame::GetEEGDisplay()
{
    if (m_eeg_pending)
        CreateEEGDisplayPane();
    return m_eeg_display;
}

bool CMainFrame::IsEEGDisplayShown() const
{
    return IsPaneShown(m_eeg_display);
}

void CMainFrame::ShowEEGDisplay(bool show)
{
    if (show)
        GetEEGDisplay();
    if (!m_eeg_display)
        return;
    wxAuiPaneInfo& pane = m_aui_manager.GetPane(m_eeg_display);
    if (!pane.IsOk())
        return;
    const bool was_shown = pane.IsShown();
    pane.Show(show);
    m_aui_manager.Update();
    if (show && !was_shown)
        m_eeg_display->UpdateFromDocument(m_doc);
    StoreLayoutFlags();
}

void CMainFrame::OnEEGViewMontage(wxCommandEvent&)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnEEGViewMontage entered"));
    ShowEEGDisplay(true);
    if (m_eeg_display && m_doc)
        m_eeg_display->UpdateFromDocument(m_doc);
    RedrawActiveWindow(false);
}

// "Copy Selection to Journal" of the EEG table: the whole table, labels
// included, cut into cells at the display settings' separator.
void CMainFrame::OnEEGTableToJournal(wxCommandEvent&)
{
    if (!m_eeg_display || !m_doc)
        return;
    const int choice = m_doc->GetDataModule().GetDisplaySettings().m_data_separator;
    wxString text;
    m_eeg_display->GetSheetAsText(text, wxString(journal_text::SeparatorForChoice(choice)), -1);
    AddEntryToJournal(text);
}
