#pragma once
// "Table Options" of the analysis windows: which parameters the results sheet
// shows (the selected names of the list) and how its time column reads.
#include <wx/dialog.h>

#include <bitset>

class wxComboBox;
class wxListBox;

class COfflineCalculationsOptionsDialog : public wxDialog
{
    wxDECLARE_DYNAMIC_CLASS(COfflineCalculationsOptionsDialog);

public:
    static constexpr int ID_DIALOG = 10443;
    static constexpr int ID_PARAMETERS = 10448;
    static constexpr int ID_TIME = 10537;
    static constexpr size_t TIME_OF_DAY_BIT = 255;

    COfflineCalculationsOptionsDialog() { Init(); }
    // titles[1 .. count - 1] are offered (parameter 0 is always shown); bit i
    // of the mask selects parameter i, bit 255 chooses the time of day. The
    // size is given at a scale of 1.
    COfflineCalculationsOptionsDialog(wxWindow* parent, const wxString* titles, int count,
                                      const std::bitset<256>& mask, wxWindowID id, const wxString& caption,
                                      const wxPoint& pos, const wxSize& size, long style);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void Init();

    // Rebuilds the mask from the controls and gives it: bit 0 always set, bit
    // i + 1 for each selected list item, bit 255 unless the first time entry
    // is chosen (a typed text counts as the time of day); nothing else.
    std::bitset<256> GetSettings();

    wxListBox* GetParameterList() const { return m_list; }
    wxComboBox* GetTimeChoice() const { return m_time; }

private:
    void CreateControls();

    const wxString* m_titles = nullptr;   // from the second entry of the caller's table
    int m_offered = 0;
    std::bitset<256> m_mask;
    wxListBox* m_list = nullptr;
    wxComboBox* m_time = nullptr;
};
