// The anchor of bench/startup_cpu.sh: the least program on the same toolkit that
// shows a window, one frame titled "Vellograf start-up anchor" with a menu bar and a
// status bar, so that the start-up of the program can be set beside what the
// toolkit itself costs on the same machine at the same time.
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>

class CStartupAnchorApp : public wxApp
{
public:
    bool OnInit() override
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Vellograf start-up anchor", wxDefaultPosition, wxSize(800, 600));
        auto* file = new wxMenu;
        file->Append(wxID_EXIT);
        auto* bar = new wxMenuBar;
        bar->Append(file, "&File");
        frame->SetMenuBar(bar);
        frame->CreateStatusBar();
        frame->Show();
        return true;
    }
};

wxIMPLEMENT_APP(CStartupAnchorApp);
