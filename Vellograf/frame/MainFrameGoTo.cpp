// Tools > Go To Time: the display is centred on a moment typed as days, hours,
// minutes and seconds after the recording's start.
#include "shared/FrameIds.h"
#include "frame/GoToTimeDialog.h"
#include "frame/MainFrame.h"

#include "document/VgfDocument.h"

void CMainFrame::OnGoToTime(wxCommandEvent&)
{
    if (!m_doc || m_doc->GetTotalTime() <= 0.0)
        return;
    CGoToTimeDialog dialog(this, 10524, _("GoToTime Dialog"), wxDefaultPosition, wxSize(400, 300),
                           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
    if (dialog.ShowModal() != wxID_OK)
        return;
    m_doc->GoToTime(dialog.GetTime());
    RedrawActiveWindow(false);
    Refresh();
}
