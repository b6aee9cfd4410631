#pragma once
// "Table Options" of the analysis windows: which parameters the results sheet
// shows (one tick per parameter title) and how its time column reads.
#include <wx/dialog.h>

#include <bitset>

class wxCheckListBox;
class wxRadioBox;

class COfflineCalculationsOptionsDialog : public wxDialog
{
public:
    // titles[1 .. count - 1] are listed (parameter 0 is the "Sel" column);
    // bit 255 of the mask chooses the time of day.
    COfflineCalculationsOptionsDialog(wxWindow* parent, const wxString* titles, int count,
                                      const std::bitset<256>& mask, wxWindowID id, const wxString& caption,
                                      const wxPoint& pos, const wxSize& size, long style);

    // The mask as the user left it: bit i for parameter i, bit 0 always set,
    // the bits from `count` to 254 as they came in, bit 255 the time choice.
    std::bitset<256> GetSettings() const;

    wxCheckListBox* GetParameterList() const { return m_list; }
    wxRadioBox* GetTimeChoice() const { return m_time; }

private:
    wxCheckListBox* m_list = nullptr;
    wxRadioBox* m_time = nullptr;
    std::bitset<256> m_mask;
    int m_count = 0;
};
