// The biofeedback pane: made hidden with the frame, opened by Advanced > Bio
// Feedback, which also picks its score channel, and given the newest values at
// each redraw while it is shown (live while recording).
#include "frame/MainFrame.h"

#include "displays/BioFeedbackDisplay.h"
#include "foundation/DiagnosticLog.h"

#include <wx/aui/aui.h>

#include <algorithm>

namespace
{
constexpr int CMD_BIO_FEEDBACK = 11153;
}

wxAuiPaneInfo CMainFrame::BioFeedbackPaneInfo()
{
    return wxAuiPaneInfo()
        .Name(wxT("Biofeedback"))
        .Caption(wxT("BioFeedback Display"))
        .Left()
        .Layer(0)
        .BestSize(wxSize(500, -1))
        .MinSize(wxSize(120, 200))
        .FloatingSize(wxSize(240, 500))
        .PaneBorder(false)
        .MinimizeButton(true)
        .MaximizeButton(true)
        .Float()
        .Hide();
}

void CMainFrame::CreateBioFeedbackPane()
{
    m_biofeedback = new CBioFeedbackDisplay(this, CBioFeedbackDisplay::ID_DISPLAY, m_doc, wxDefaultPosition,
                                            wxDefaultSize, 0);
    m_aui_manager.AddPane(m_biofeedback, BioFeedbackPaneInfo());
    Bind(wxEVT_MENU, &CMainFrame::OnBioFeedbackCalc, this, CMD_BIO_FEEDBACK);
}

bool CMainFrame::IsBioFeedbackShown() const
{
    return IsPaneShown(m_biofeedback);
}

void CMainFrame::ShowBioFeedback(bool show)
{
    if (!m_biofeedback)
        return;
    wxAuiPaneInfo& pane = m_aui_manager.GetPane(m_biofeedback);
    if (!pane.IsOk())
        return;
    // The first time it floats over the frame's right side, below its tool
    // bars, clear of the charts' axes; later where the user left it.
    if (show && !m_biofeedback_placed && pane.IsFloating())
    {
        const int x = std::max(0, GetClientSize().x - pane.floating_size.x - 40);
        pane.FloatingPosition(GetScreenPosition() + wxPoint(x, 120));
        m_biofeedback_placed = true;
    }
    pane.Show(show);
    m_aui_manager.Update();
    StoreLayoutFlags();
}

void CMainFrame::UpdateBioFeedback()
{
    if (IsBioFeedbackShown())
        m_biofeedback->UpdateValues(m_recording);
}

void CMainFrame::OnBioFeedbackCalc(wxCommandEvent&)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnBioFeedbackCalc enter "));
    if (!m_biofeedback)
        return;
    // The pane opens with a score channel to show; without one the message
    // says so and no empty pane stands beside it.
    const bool linked = m_biofeedback->SelectChannel();
    ShowBioFeedback(linked);
    if (!linked)
        return;
    UpdateBioFeedback();
    // The messages of the choice may have brought the frame to the front.
    if (wxWindow* floating = wxGetTopLevelParent(m_biofeedback); floating && floating != this)
        floating->Raise();
}
