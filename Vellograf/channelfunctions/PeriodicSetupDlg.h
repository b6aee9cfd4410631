#pragma once
// The set-up dialog of the periodic functions (rate, frequency, period, cyclic
// extremes and the others of the family) and of the cardiac functions that
// detect cycles the same way (the HRV powers): the channel whose cycles are
// detected and the detection band, in percent of that channel's displayed range
// or in its units, over a preview of the channel with the band as two level lines.
//
// Two ways in: SetSourceChannels offers the channels the function may read and
// previews the chosen one from the document; SetCompChSettingsToDialog keeps the
// source and shows what the caller gives. The definition changes only in
// GetCompChSettingsFromDialog.
#include "channelfunctions/RateSetupDlgBase.h"
#include "analysis/CompChannelSettings.h"

#include <map>

class CVgfDocument;
class wxComboBox;
class wxRadioButton;
class wxSpinDoubleEvent;
class wxStaticText;
struct CFnSetupCall;

class CPeriodicSetupDlg : public CRateSetupDlgBase
{
    wxDECLARE_DYNAMIC_CLASS(CPeriodicSetupDlg);

public:
    static constexpr int ID_DIALOG = 10000;
    static constexpr int ID_SOURCE = 10001;
    static constexpr int ID_USE_PERCENT = 10002;
    static constexpr int ID_USE_ABSOLUTE = 10003;
    static constexpr int ID_TOLERANCE_UNIT = 10004;
    static constexpr int ID_TOLERANCE = 10005;
    static constexpr int ID_THRESHOLD_UNIT = 10006;
    static constexpr int ID_THRESHOLD = 10007;
    static constexpr int ID_AVERAGE = 10008;
    static constexpr int ID_ARTIFACT = 10009;
    static constexpr int ID_COMPENSATE = 10010;
    static constexpr int ID_LOWEST_RATE = 10011;
    static constexpr int ID_RATE_LABEL = 10012;
    static constexpr int ID_HIGHEST_RATE = 10013;
    static constexpr int ID_CHART = 10014;

    CPeriodicSetupDlg();
    CPeriodicSetupDlg(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = wxEmptyString,
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(600, 450),
                      long style = STYLE_BARE);

    // Offers the channels computed channel `index` may read (source: its ch2)
    // and previews the chosen one through the document (which may be null).
    void SetSourceChannels(CAcquisitionSettings& settings, CVgfDocument* document, int index);
    // The source stays as stored; the range and preview are the caller's
    // (samples: 0..1 of the displayed range, or null with count 0).
    void SetCompChSettingsToDialog(const CCompChannelSettings& definition, wxString units, float top, float bottom,
                                   const float* samples, int count) override;
    void GetCompChSettingsFromDialog(CCompChannelSettings& definition) override;

    // How the dispatcher opens it: type 1 from the document's channels where there
    // is a document, the cardiac types on the first source's displayed samples.
    static int Edit(CFnSetupCall& call);

    bool IsPercentMode() const;
    wxComboBox* GetSourceList() const { return m_source_list; }
    int GetSourceChannel() const { return m_source; }

protected:
    void AddSourceRow(wxBoxSizer* top) override;
    void AddModeButtons(wxBoxSizer* column) override;

private:
    // The range and preview of the chosen source, and the band derived again from
    // the working values.
    void UpdateGraph();
    // The band of absolute levels (param1, param2) in the spins; with a range,
    // the working percentages follow it.
    void ShowAbsoluteBand();
    void SelectMode(bool percent);
    // The two modes convert through the range, so they can be switched only over one.
    void EnableModes();

    void OnUsePercentage(wxCommandEvent& event);
    void OnUseAbsoluteValues(wxCommandEvent& event);
    void OnSourceChannelSelected(wxCommandEvent& event);
    void OnCursorsMoved(wxCommandEvent& event);
    void OnThresholdChanged(wxSpinDoubleEvent& event);

    wxStaticText* m_source_label = nullptr;
    wxComboBox* m_source_list = nullptr;
    wxRadioButton* m_use_percent = nullptr;
    wxRadioButton* m_use_absolute = nullptr;
    CChannelListFiller m_sources;
    int m_source = -1;
    bool m_source_fixed = false;
    double m_work[CCompChannelSettings::PARAMETER_COUNT] = {}; // param1..param4 as the dialog derives them

    wxDECLARE_EVENT_TABLE();
};
