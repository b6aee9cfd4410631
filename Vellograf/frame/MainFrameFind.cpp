// Tools > Find and Find Next: the find settings (edited in the find dialog, kept
// by the data module) move the cursors to the next region they describe, and
// the display is centred on it.
#include "analysis/FindDialog.h"
#include "shared/FrameIds.h"
#include "frame/MainFrame.h"

#include "document/VgfDocument.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/ErrorTexts.h"

void CMainFrame::BindFindCommands()
{
    if (m_doc)
    {
        CDataModule& module = m_doc->GetDataModule();
        m_doc->SetFindSearch(
            [&module](bool count, double& from, double& to) { return module.FindNext(count, from, to); });
    }
    Bind(wxEVT_MENU, &CMainFrame::OnFindNext, this, ID_FIND_NEXT);
    Bind(wxEVT_MENU, &CMainFrame::OnFind, this, ID_FIND);
    Bind(wxEVT_MENU, &CMainFrame::OnGoToTime, this, ID_GO_TO_TIME);
}

void CMainFrame::OnFind(wxCommandEvent&)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnFind enter "));
    if (!m_doc || m_doc->GetTotalTime() <= 0.0)
        return;
    CFindDialog dialog(this, 10000, _("Find Dialog"), wxDefaultPosition, wxSize(700, 600),
                       wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxFULL_REPAINT_ON_RESIZE);
    dialog.m_show_repeat = 0;
    dialog.ReadSettingsFromDocument(m_doc);
    if (dialog.ShowModal() != wxID_OK)
        return;
    dialog.SaveSettingsToDocument(m_doc);
    // No match leaves the display where it was.
    m_doc->FindAndShow(false);
    RedrawActiveWindow(false);
    Refresh();
}

void CMainFrame::OnFindNext(wxCommandEvent&)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnFindNext enter "));
    if (!m_doc)
        return;
    const int result = m_doc->FindAndShow(false);
    if (result == 0)
        RedrawActiveWindow(false);
    else
        SetStatusText(GetErrorText(result).Trim(), 0);
}
