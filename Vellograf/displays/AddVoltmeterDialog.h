#pragma once
// Sets up one meter of a display view: the channel it shows, the calculation
// that gives its value, how the value is drawn, the averaging time while
// recording and the limits of a valid value. It edits a copy of the caller's
// entry; the caller takes the copy back only after OK.
#include "shared/MainWinChView.h"

#include <wx/dialog.h>

#include <map>

class wxBoxSizer;
class wxChoice;
class wxCommandEvent;
class wxSpinCtrl;
class wxSpinCtrlDouble;

class CAddVoltmeterDialog : public wxDialog
{
    wxDECLARE_DYNAMIC_CLASS(CAddVoltmeterDialog);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_DIALOG = 10569;
    static constexpr int ID_CHANNEL = 10570;
    static constexpr int ID_CALCULATION = 10571;
    static constexpr int ID_DISPLAY = 10572;
    static constexpr int ID_AVERAGE = 10573;
    static constexpr int ID_UPPER_LIMIT = 10574;
    static constexpr int ID_LOWER_LIMIT = 10575;
    // Display kinds (the meter's drawing modes).
    static constexpr int DISPLAY_NUMBER_WITH_LIMITS = 3;

    CAddVoltmeterDialog() = default;
    CAddVoltmeterDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxSize(400, 300),
                        long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                long style);

    // Fills the controls from the entry; the channels offered are those of the
    // map (number to title), in ascending number.
    void SetSettings(Dspl_Channel_info entry, const std::map<int, wxString>& titles);
    // The entry as the controls show it, and the chosen channel's title. With no
    // channel to choose, the entry names none (-1) and the title is empty.
    Dspl_Channel_info& GetSettings(wxString& title);

    wxChoice* m_channel_choice = nullptr;
    wxChoice* m_calculation_choice = nullptr;
    wxChoice* m_display_choice = nullptr;
    wxSpinCtrl* m_average_ctrl = nullptr;
    wxBoxSizer* m_limits_row = nullptr;
    wxSpinCtrlDouble* m_lower_limit_ctrl = nullptr;
    wxSpinCtrlDouble* m_upper_limit_ctrl = nullptr;

private:
    void CreateControls();
    void ShowLimits();
    void OnDisplayChoice(wxCommandEvent& event);

    Dspl_Channel_info m_entry;
};
