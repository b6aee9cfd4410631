#pragma once
// Chooses what the EEG display's head map shows: power in the four fixed bands,
// mean or max-min amplitude in four time windows (milliseconds), or power in four
// bands of the user's choice (hertz). Only OK changes the program's display kind
// and the band limits; the owner reads them with GetSettings after OK.
#include <wx/dialog.h>

#include <array>

struct CEEGBandLimits;
class wxChoice;
class wxFlexGridSizer;
class wxSpinCtrlDouble;
class wxStaticText;

class CEEGHeadDisplayDialog : public wxDialog
{
public:
    enum
    {
        ID_DIALOG = 10000,
        ID_KIND = 10001,
        ID_START_1 = 10002,   // start i: 10002 + 2i, stop i: 10003 + 2i
    };
    static constexpr int WINDOWS = 4;

    CEEGHeadDisplayDialog();
    // The size is multiplied by the user-interface scale factor.
    CEEGHeadDisplayDialog(wxWindow* parent, wxWindowID id = ID_DIALOG,
                          const wxString& caption = _("EEGHeadDisplayDialog"),
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                          long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void CreateControls();

    // Shows the limits and the program's display kind.
    void SetSettings(const CEEGBandLimits& limits);
    // The chosen kind becomes the program's display kind; the limits receive the
    // eight values.
    void GetSettings(CEEGBandLimits& limits);

    static bool ShowToolTips() { return true; }
    wxBitmap GetBitmapResource(const wxString& name);
    wxIcon GetIconResource(const wxString& name);

    wxChoice* GetKindChoice() const { return m_kind; }
    wxSpinCtrlDouble* GetStart(int i) const { return m_start[static_cast<size_t>(i)]; }
    wxSpinCtrlDouble* GetStop(int i) const { return m_stop[static_cast<size_t>(i)]; }
    wxStaticText* GetStartHeader() const { return m_start_header; }
    wxStaticText* GetStopHeader() const { return m_stop_header; }
    // Whether the window grid is shown (every kind but power).
    bool IsWindowGridShown() const;

    void OnDisplayChoice(wxCommandEvent& event);

private:
    void Init();
    void ApplyKind();

    wxChoice* m_kind = nullptr;
    wxFlexGridSizer* m_grid = nullptr;
    std::array<wxSpinCtrlDouble*, WINDOWS> m_start{};
    std::array<wxSpinCtrlDouble*, WINDOWS> m_stop{};
    wxStaticText* m_start_header = nullptr;
    wxStaticText* m_stop_header = nullptr;
    std::array<float, WINDOWS> m_start_values{100.0f, 200.0f, 300.0f, 400.0f};
    std::array<float, WINDOWS> m_stop_values{200.0f, 300.0f, 400.0f, 500.0f};

    wxDECLARE_DYNAMIC_CLASS(CEEGHeadDisplayDialog);
    wxDECLARE_EVENT_TABLE();
};
