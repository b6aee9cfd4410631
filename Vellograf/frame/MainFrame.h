#pragma once
#include <wx/frame.h>
#include <wx/panel.h>

// Window id of the main frame; other windows find it by this id.
constexpr int ID_MAIN_FRAME = 11000;

// The main frame of the program. Its client area holds the active window.
class CMainFrame : public wxFrame
{
public:
    CMainFrame();
    explicit CMainFrame(wxWindow* parent);

    bool Create(wxWindow* parent);

    // Asks the active window to redraw at the next idle time.
    void MarkActiveWindowDirty();

private:
    void CreateControls();
    void OnClose(wxCloseEvent& event);

    wxPanel* m_client = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CMainFrame);
    wxDECLARE_EVENT_TABLE();
};
