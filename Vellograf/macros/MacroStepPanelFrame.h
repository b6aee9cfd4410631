#pragma once
// The frame every macro step panel follows, written once: a wxPanel known to
// the toolkit's class system by its name, built in two phases, that loads its
// controls from a step (SetSettings) and writes them back into one
// (GetSettings). A panel keeps no copy of a step and touches only its
// parameter lists, never its kind or mark.
#include <wx/panel.h>

class CMacroObject;

// In the class body, before the panel's own members.
#define VGF_DECLARE_MACRO_STEP_PANEL(Class)                                                                 \
    wxDECLARE_DYNAMIC_CLASS(Class);                                                                         \
    wxDECLARE_EVENT_TABLE();                                                                                \
                                                                                                            \
public:                                                                                                     \
    Class();                                                                                                \
    Class(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,              \
          const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);                                 \
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,         \
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);                           \
    void Init();                                                                                            \
    void CreateControls();                                                                                  \
    void SetSettings(const CMacroObject& step);                                                             \
    void GetSettings(CMacroObject& step)

// In the source file: the class registration and the frame's constructors and
// Create; with fit, Create sizes the panel to its sizer.
#define VGF_IMPLEMENT_MACRO_STEP_PANEL(Class, fit)                                                          \
    wxIMPLEMENT_DYNAMIC_CLASS(Class, wxPanel);                                                              \
    Class::Class()                                                                                          \
    {                                                                                                       \
        Init();                                                                                             \
    }                                                                                                       \
    Class::Class(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)      \
    {                                                                                                       \
        Init();                                                                                             \
        Create(parent, id, pos, size, style);                                                               \
    }                                                                                                       \
    bool Class::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) \
    {                                                                                                       \
        wxPanel::Create(parent, id, pos, size, style, wxT("panel"));                                        \
        CreateControls();                                                                                   \
        if (fit)                                                                                            \
            GetSizer()->Fit(this);                                                                          \
        return true;                                                                                        \
    }
