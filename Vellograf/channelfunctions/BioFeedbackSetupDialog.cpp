/*
 * Shows one score channel's definition in a form and writes the form back into it. Edit runs the
 * whole path: the constructor creates the controls, SetSettings fills them, the dialog runs
 * modally, and GetSettings copies the values back only after OK. While the dialog is open the two
 * chosen colours live solely in the background colours of their buttons, so the click handlers
 * write there and GetSettings reads there. The controls have to exist before either transfer,
 * since both use the control pointers directly.
 */
#include "channelfunctions/BioFeedbackSetupDialog.h"

#include "analysis/CompChannelSettings.h"
#include "channelfunctions/FnSetupRegistry.h"
#include "shared/OkCancelRow.h"
#include "foundation/TruncateToInt.h"
#include "shared/AppResources.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(CBioFeedbackSetupDialog, wxDialog);

wxBEGIN_EVENT_TABLE(CBioFeedbackSetupDialog, wxDialog)
    EVT_BUTTON(CBioFeedbackSetupDialog::ID_HIGH_COLOUR, CBioFeedbackSetupDialog::OnHighColourClick)
    EVT_BUTTON(CBioFeedbackSetupDialog::ID_LOW_COLOUR, CBioFeedbackSetupDialog::OnLowColourClick)
wxEND_EVENT_TABLE()

namespace
{
const wxColour BIOFEEDBACK_HIGH(0, 255, 0);
const wxColour BIOFEEDBACK_LOW(255, 0, 0);
} // namespace

CBioFeedbackSetupDialog::CBioFeedbackSetupDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                                 const wxPoint& pos, const wxSize& size, long style)
{
    // The controls are built through a callback handed to CreateDialogWindow. The call is made for
    // this class's own CreateControls, because the object under construction is already a
    // CBioFeedbackSetupDialog here.
    CreateDialogWindow(*this, parent, id,
                       caption.empty() ? _("BioFeedback") + wxS(" ") + _("Setup Dialog") : caption, pos,
                       ScaledDialogSize(size), style, [this] { CreateControls(); });
}

double CBioFeedbackSetupDialog::EncodeColour(const wxColour& colour)
{
    // Each channel is widened before its shift so that the bytes combine as unsigned bits. Green
    // (0, 255, 0) becomes 255 << 8 = 65280, and red (255, 0, 0) becomes 255. The alpha value is
    // dropped, and 24 bits fit a double exactly.
    return static_cast<double>(static_cast<uint32_t>(colour.Red()) | static_cast<uint32_t>(colour.Green()) << 8 |
                               static_cast<uint32_t>(colour.Blue()) << 16);
}

wxColour CBioFeedbackSetupDialog::DecodeColour(double value)
{
    // The conversion to unsigned makes the shifts work on plain bits, and the masks drop whatever
    // lies above the third byte. 65280 gives 0, 255 and 0, the green it was encoded from.
    const auto bits = static_cast<uint32_t>(TruncateToInt32(value));
    return wxColour(bits & 0xFF, (bits >> 8) & 0xFF, (bits >> 16) & 0xFF, wxALPHA_OPAQUE);
}

void CBioFeedbackSetupDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    top->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    const int field = ScaledPixels(80);
    auto label = [&](const wxString& text) {
        grid->Add(new wxStaticText(this, wxID_STATIC, text), 0, wxALIGN_CENTER | wxALL, 5);
    };
    auto number = [&](const wxString& text, int id, double high) {
        label(text);
        auto* control = new CSpinDouble(this, id, 0.0, 0.0, high, 0.001);
        control->SetTextWidth(field);
        grid->Add(control, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        return control;
    };
    m_tolerance_ctrl = number(_("Tolerance"), ID_TOLERANCE, 1000.0);
    m_range_ctrl = number(_("Range"), ID_RANGE, 1000.0);
    label(_("Score if"));
    // The position in this list is the value stored in parameter 3: 0 for High, 1 for Baseline, 2
    // for Low. Reordering the lines would change the meaning of stored definitions.
    const wxString rules[] = {_("High"), _("Baseline"), _("Low")};
    m_rule_choice = new wxChoice(this, ID_RULE, wxDefaultPosition, wxDefaultSize, 3, rules);
    SetFieldWidth(m_rule_choice, 80);
    m_rule_choice->SetSelection(0);
    grid->Add(m_rule_choice, 0, wxALIGN_CENTER | wxALL, 5);
    m_period_ctrl = number(_("Score Period (s)"), ID_PERIOD, 10000.0);
    auto swatch = [&](const wxString& text, int id, const wxColour& colour) {
        label(text);
        auto* button = new wxButton(this, id, wxEmptyString);
        button->SetBackgroundColour(colour);
        grid->Add(button, 0, wxALIGN_CENTER | wxALL, 5);
        return button;
    };
    m_high_colour_button = swatch(_("High Color"), ID_HIGH_COLOUR, BIOFEEDBACK_HIGH);
    m_low_colour_button = swatch(_("Low Color"), ID_LOW_COLOUR, BIOFEEDBACK_LOW);
    AddOkCancelRow(this, top, wxEXPAND);
}

void CBioFeedbackSetupDialog::SetSettings(const CCompChannelSettings& d)
{
    m_tolerance_ctrl->SetValue(d.m_parameters[0]);
    m_range_ctrl->SetValue(d.m_parameters[1]);
    m_period_ctrl->SetValue(d.m_parameters[2]);
    // A stored rule outside 0 to 2, such as 3, selects nothing, and GetSettings relies on that to
    // leave it alone.
    const int32_t rule = TruncateToInt32(d.m_parameters[3]);
    m_rule_choice->SetSelection(rule >= 0 && rule < static_cast<int32_t>(m_rule_choice->GetCount()) ? rule
                                                                                                     : wxNOT_FOUND);
    // With fewer than two extra parameters the buttons keep the colours they already show, green
    // and red in a new dialog.
    if (d.m_extraParameters.size() >= 2)
    {
        m_high_colour_button->SetBackgroundColour(DecodeColour(d.m_extraParameters[0]));
        m_low_colour_button->SetBackgroundColour(DecodeColour(d.m_extraParameters[1]));
    }
}

void CBioFeedbackSetupDialog::GetSettings(CCompChannelSettings& d) const
{
    d.m_parameters[0] = m_tolerance_ctrl->GetValue();
    d.m_parameters[1] = m_range_ctrl->GetValue();
    d.m_parameters[2] = m_period_ctrl->GetValue();
    // A stored rule the list does not have stays as it was rather than becoming -1.
    if (m_rule_choice->GetSelection() != wxNOT_FOUND)
        d.m_parameters[3] = m_rule_choice->GetSelection();
    // The assignment replaces the whole vector, so afterwards it holds exactly two entries, high
    // colour first, whatever its length was before.
    d.m_extraParameters = {EncodeColour(GetHighColour()), EncodeColour(GetLowColour())};
}

wxColour CBioFeedbackSetupDialog::GetHighColour() const
{
    return m_high_colour_button->GetBackgroundColour();
}

wxColour CBioFeedbackSetupDialog::GetLowColour() const
{
    return m_low_colour_button->GetBackgroundColour();
}

void CBioFeedbackSetupDialog::ChooseInto(wxButton* button)
{
    // The button's present colour is both the input of the chooser and the place its result goes,
    // so no separate member has to be kept in step.
    button->SetBackgroundColour(AppResources::ChooseColour(this, button->GetBackgroundColour()));
    button->Refresh();
}

void CBioFeedbackSetupDialog::OnHighColourClick(wxCommandEvent&)
{
    ChooseInto(m_high_colour_button);
}

void CBioFeedbackSetupDialog::OnLowColourClick(wxCommandEvent&)
{
    ChooseInto(m_low_colour_button);
}

int CBioFeedbackSetupDialog::Edit(CFnSetupCall& call)
{
    CBioFeedbackSetupDialog dialog(call.parent, ID_DIALOG, _("BioFeedback") + wxS(" ") + _("Setup Dialog"));
    // The caller's definition is read here and not touched again unless the dialog ends with OK,
    // so cancelling leaves it as it was.
    dialog.SetSettings(call.definition);
    const int result = dialog.ShowModal();
    if (result == wxID_OK)
        dialog.GetSettings(call.definition);
    return result;
}
