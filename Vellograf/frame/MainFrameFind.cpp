// Edit > Find Next: one AutoFind step with the find settings the data module holds;
// the display is centred on the region found and the cursors placed on it, or the
// status line says why nothing was found.
#include "frame/FrameIds.h"
#include "frame/MainFrame.h"

#include "document/VgfDocument.h"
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
}

void CMainFrame::OnFindNext(wxCommandEvent&)
{
    if (!m_doc)
        return;
    const int result = m_doc->FindAndShow(true);
    if (result == 0)
        RedrawActiveWindow(false);
    else
        SetStatusText(GetErrorText(result).Trim(), 0);
}
