#pragma once
// The "Go To Time" dialog: a moment of the recording typed as days, hours,
// minutes and seconds after its start. OK is refused, with a message naming
// the field, until every field holds a whole number and the total fits.
#include <wx/dialog.h>

#include <cstdint>
#include <optional>

class wxTextCtrl;

class CGoToTimeDialog : public wxDialog
{
public:
    static constexpr int ID_DAYS = 10525;
    static constexpr int ID_HOURS = 10526;
    static constexpr int ID_MINUTES = 10000;
    static constexpr int ID_SECONDS = 10001;

    CGoToTimeDialog();
    CGoToTimeDialog(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                    const wxSize& size, long style);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);

    // Whole seconds: days x 86400 + hours x 3600 + minutes x 60 + seconds.
    // Read after the dialog ended with OK (which needs valid fields).
    int32_t GetTime() const;

    // A field's text as a whole number (blanks around it and a sign allowed);
    // nothing for any other text.
    static std::optional<int64_t> ParseField(const wxString& text);
    // The total of the four fields; nothing when a field is not a number or
    // the total does not fit in 32 bits, with the reason in `error`.
    static std::optional<int32_t> TotalSeconds(const wxString& days, const wxString& hours,
                                               const wxString& minutes, const wxString& seconds, wxString& error);

    wxTextCtrl* GetDaysField() const { return m_days_field; }
    wxTextCtrl* GetHoursField() const { return m_hours_field; }
    wxTextCtrl* GetMinutesField() const { return m_minutes_field; }
    wxTextCtrl* GetSecondsField() const { return m_seconds_field; }

private:
    void Init();
    void CreateControls();
    void OnOk(wxCommandEvent& event);

    wxTextCtrl* m_days_field = nullptr;
    wxTextCtrl* m_hours_field = nullptr;
    wxTextCtrl* m_minutes_field = nullptr;
    wxTextCtrl* m_seconds_field = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CGoToTimeDialog);
};
