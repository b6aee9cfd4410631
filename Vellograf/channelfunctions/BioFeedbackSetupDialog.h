#pragma once
// The set-up dialog of a biofeedback score channel: the tolerance band around
// zero, the range that fills half the display's bar, the rule a sample must meet
// (above the band, inside it or below it), the score period, and the bar's two
// colours. The colours are kept in the extra parameters as 0x00BBGGRR numbers.
#include "shared/SetupDialogBase.h"

#include <wx/colour.h>

class wxButton;
class wxChoice;
struct CFnSetupCall;

class CBioFeedbackSetupDialog : public CSetupDialogBase
{
    wxDECLARE_DYNAMIC_CLASS(CBioFeedbackSetupDialog);

public:
    static constexpr int ID_DIALOG = 10000;
    static constexpr int ID_TOLERANCE = 10001;
    static constexpr int ID_RANGE = 10002;
    static constexpr int ID_RULE = 10003;
    static constexpr int ID_PERIOD = 10004;
    static constexpr int ID_HIGH_COLOUR = 10006;
    static constexpr int ID_LOW_COLOUR = 10008;

    CBioFeedbackSetupDialog() = default;
    CBioFeedbackSetupDialog(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = wxEmptyString,
                            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                            long style = STYLE_RESIZABLE);

    using CSetupDialogBase::GetSettings;
    using CSetupDialogBase::SetSettings;
    void SetSettings(const CCompChannelSettings& definition);
    void GetSettings(CCompChannelSettings& definition) const;

    static int Edit(CFnSetupCall& call);

    // A colour as the extra parameters keep it, and back (the integer part's three
    // low bytes, fully opaque).
    static double EncodeColour(const wxColour& colour);
    static wxColour DecodeColour(double value);

    wxColour GetHighColour() const;
    wxColour GetLowColour() const;

protected:
    void CreateControls() override;
    void TransferToControls(const CCompChannelSettings& definition) override { SetSettings(definition); }
    void TransferFromControls(CCompChannelSettings& definition) override { GetSettings(definition); }

private:
    void OnHighColourClick(wxCommandEvent& event);
    void OnLowColourClick(wxCommandEvent& event);
    void ChooseInto(wxButton* button);

    CSpinDouble* m_tolerance_ctrl = nullptr;
    CSpinDouble* m_range_ctrl = nullptr;
    CSpinDouble* m_period_ctrl = nullptr;
    wxChoice* m_rule_choice = nullptr;
    wxButton* m_high_colour_button = nullptr;
    wxButton* m_low_colour_button = nullptr;

    wxDECLARE_EVENT_TABLE();
};
