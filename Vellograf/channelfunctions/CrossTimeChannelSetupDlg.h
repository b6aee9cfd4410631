#pragma once
// The set-up dialog of the cross-time channel: when a selection starts (a
// channel crossing from one value to another, or a mark whose text holds a
// given text, shifted by an offset), its delay and duration, for each of A to D
// a source channel, a measurement and a time window, and the formula that
// combines the four results, written on the shared keypad.
#include "channelfunctions/ExpressionKeypad.h"
#include "shared/SetupDialogBase.h"

#include <array>
#include <vector>

class wxChoice;
class wxComboBox;
class wxStaticText;
class wxTextCtrl;

class CCrossTimeChannelSetupDlg : public CSetupDialogBase
{
    wxDECLARE_DYNAMIC_CLASS(CCrossTimeChannelSetupDlg);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int LETTER_COUNT = 4; // A to D
    // Extra parameters as stored: measurement, window start, window end of A to
    // D, then the crossing "to" value and the offset.
    static constexpr size_t EXTRA_COUNT = 14;
    static constexpr size_t EXTRA_WITHOUT_OFFSET = 13;
    // The "Mark contains" line of the selection-start list.
    static constexpr int START_BY_MARK = -1;

    static constexpr int ID_DIALOG = 10000;
    static constexpr int ID_DELAY = 10001;
    static constexpr int ID_DURATION = 10002;
    static constexpr int ID_START = 10003;
    static constexpr int ID_CROSSES_LABEL = 10004;
    static constexpr int ID_TO_LABEL = 10005;
    static constexpr int ID_FROM = 10006;
    static constexpr int ID_TO = 10007;
    static constexpr int ID_PLUS_LABEL = 10008;
    static constexpr int ID_OFFSET = 10009;
    static constexpr int ID_MARK_TEXT = 10026;
    // Row k of the measurement grid: channel, measurement, window start, window end.
    static constexpr int ID_CHANNEL[LETTER_COUNT] = {10010, 10014, 10018, 10022};
    static constexpr int ID_MEASURE[LETTER_COUNT] = {10011, 10015, 10019, 10023};
    static constexpr int ID_WINDOW_START[LETTER_COUNT] = {10012, 10016, 10020, 10024};
    static constexpr int ID_WINDOW_END[LETTER_COUNT] = {10013, 10017, 10021, 10025};

    CCrossTimeChannelSetupDlg();
    explicit CCrossTimeChannelSetupDlg(wxWindow* parent, int id = ID_DIALOG, const wxString& title = DefaultTitle(),
                                       const wxSize& size = wxSize(266, 184), long style = STYLE_RESIZABLE);
    bool Create(wxWindow* parent, int id = ID_DIALOG, const wxString& title = DefaultTitle(),
                const wxSize& size = wxSize(266, 184), long style = STYLE_RESIZABLE);

    static wxString DefaultTitle();

    void SetSettings(CAcquisitionSettings& settings, int index) override;
    void GetSettings(CAcquisitionSettings& settings) override;

    // Build, fill, show modally, write back on OK; the modal result.
    static int Edit(wxWindow* parent, CAcquisitionSettings& settings, int index);

    CExpressionKeypad& GetKeypad() { return m_keypad; }
    wxComboBox* GetStartList() const { return m_start; }
    wxChoice* GetChannelList(int letter) const { return m_channels[static_cast<size_t>(letter)]; }
    wxChoice* GetMeasureList(int letter) const { return m_measures[static_cast<size_t>(letter)]; }
    // Shows the mark text when a selection starts at a mark, the crossing values
    // when it starts at a channel's crossing, neither without a choice.
    void UpdateSelectionStartControls();

protected:
    void CreateControls() override;

private:
    void OnSelectionStartSelected(wxCommandEvent& event);

    CSpinDouble* NewSpin(int id, double value, double min, double max);

    CSpinDouble* m_duration = nullptr;
    CSpinDouble* m_delay = nullptr;
    wxComboBox* m_start = nullptr;
    CSpinDouble* m_from = nullptr;
    CSpinDouble* m_to = nullptr;
    wxStaticText* m_crosses_label = nullptr;
    wxStaticText* m_to_label = nullptr;
    wxStaticText* m_plus_label = nullptr;
    wxStaticText* m_seconds_label = nullptr;
    CSpinDouble* m_offset = nullptr;
    std::array<wxChoice*, LETTER_COUNT> m_channels{};
    std::array<wxChoice*, LETTER_COUNT> m_measures{};
    std::array<CSpinDouble*, LETTER_COUNT> m_window_starts{};
    std::array<CSpinDouble*, LETTER_COUNT> m_window_ends{};
    wxTextCtrl* m_mark_text = nullptr;
    CExpressionKeypad m_keypad{L"ABCD"};

    std::array<CChannelListFiller, LETTER_COUNT> m_fillers;
    // The value each line of the selection-start list stands for.
    std::vector<int> m_start_values;
};
