#include "frame/MainFrame.h"

#include <wx/panel.h>
#include <wx/sizer.h>

wxIMPLEMENT_DYNAMIC_CLASS(CMainFrame, wxFrame);

wxBEGIN_EVENT_TABLE(CMainFrame, wxFrame)
    EVT_CLOSE(CMainFrame::OnClose)
wxEND_EVENT_TABLE()

CMainFrame::CMainFrame() = default;

CMainFrame::CMainFrame(wxWindow* parent)
{
    Create(parent);
}

bool CMainFrame::Create(wxWindow* parent)
{
    if (!wxFrame::Create(parent, ID_MAIN_FRAME, "Vellograf", wxDefaultPosition, wxSize(800, 600),
                         wxDEFAULT_FRAME_STYLE, "frame"))
        return false;
    CreateControls();
    return true;
}

void CMainFrame::CreateControls()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_client = new wxPanel(this, wxID_ANY);
    sizer->Add(m_client, 1, wxEXPAND);
    SetSizer(sizer);
}

void CMainFrame::MarkActiveWindowDirty()
{
    if (m_client)
        m_client->Refresh(false);
}

void CMainFrame::OnClose(wxCloseEvent&)
{
    Destroy();
}
