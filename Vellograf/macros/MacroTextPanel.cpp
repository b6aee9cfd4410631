// The Text step panel.
#include "macros/MacroTextPanel.h"

#include "macros/MacroObject.h"
#include "macros/MacroPanelControls.h"
#include "shared/AppResources.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Edits one Text step: a source, and for a custom text also its wording, style, size, angle and
// two colours. SetSettings and GetSettings carry these between the step and the controls, four
// integers and three strings in a fixed order. The colours have no fields of their own; the
// background colour of each button is the value that is shown, changed and stored. UpdateControls
// hides everything but the source when the text comes from the sheet.
VGF_IMPLEMENT_MACRO_STEP_PANEL(CMacroTextPanel, true)

wxBEGIN_EVENT_TABLE(CMacroTextPanel, wxPanel)
    EVT_CHOICE(CMacroTextPanel::ID_SOURCE, CMacroTextPanel::OnSourceSelected)
    EVT_BUTTON(CMacroTextPanel::ID_TEXT_COLOUR, CMacroTextPanel::OnTextColour)
    EVT_BUTTON(CMacroTextPanel::ID_BACKGROUND, CMacroTextPanel::OnBackgroundColour)
wxEND_EVENT_TABLE()

void CMacroTextPanel::Init()
{
    // The pointers stay null until CreateControls assigns them, and the other methods use them
    // unchecked.
    m_source_choice = nullptr;
    m_text = nullptr;
    m_style_choice = nullptr;
    m_size_label = nullptr;
    m_size_spin = nullptr;
    m_text_colour_button = nullptr;
    m_angle_label = nullptr;
    m_angle_spin = nullptr;
    m_background_label = nullptr;
    m_background_button = nullptr;
    m_style_row = nullptr;
}

void CMacroTextPanel::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* source_row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(source_row, 0, wxEXPAND, 0);
    const wxString sources[] = {_("Custom"), _("From Sheet")};
    m_source_choice = new wxChoice(this, ID_SOURCE, wxDefaultPosition, wxDefaultSize, 2, sources);
    m_source_choice->SetSelection(0);
    source_row->Add(m_source_choice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    // The width of -1 is left to the sizer, which stretches the field across the panel; the height
    // is scaled for the display.
    m_text = new wxTextCtrl(this, ID_TEXT, wxEmptyString, wxDefaultPosition, wxSize(-1, ScaledPixels(60)),
                            wxTE_MULTILINE);
    top->Add(m_text, 0, wxEXPAND | wxALL, 5);

    // Kept as a member so that UpdateControls can hide the whole row in one call.
    m_style_row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(m_style_row, 0, wxALL, 0);
    const int flags = wxALIGN_CENTER_VERTICAL | wxALL;
    // The position is what the step stores: 0 normal, 1 bold, 2 italic, 3 both. Reordering the
    // entries would change the meaning of stored steps.
    const wxString styles[] = {_("Normal"), _("Bold"), _("Italic"), _("Bold") + wxT(" ") + _("Italic")};
    m_style_choice = new wxChoice(this, ID_STYLE, wxDefaultPosition, wxDefaultSize, 4, styles);
    m_style_choice->SetSelection(0);
    m_style_row->Add(m_style_choice, 0, flags, 5);
    m_size_label = new wxStaticText(this, wxID_STATIC, _("size"));
    m_style_row->Add(m_size_label, 0, flags, 5);
    m_size_spin = NewMacroSpin(this, ID_SIZE, 1, 100, 12);
    m_style_row->Add(m_size_spin, 0, flags, 5);
    const wxSize swatch(ScaledPixels(25), -1);
    m_text_colour_button = new wxButton(this, ID_TEXT_COLOUR, wxEmptyString, wxDefaultPosition, swatch);
    // This is the starting value of the text colour, not decoration: GetSettings reads it back
    // from the button.
    m_text_colour_button->SetBackgroundColour(wxColour(0, 0, 0));
    m_style_row->Add(m_text_colour_button, 0, flags, 5);
    m_angle_label = new wxStaticText(this, ID_ANGLE_LABEL, _("Angle"));
    m_style_row->Add(m_angle_label, 0, flags, 5);
    m_angle_spin = NewMacroSpin(this, ID_ANGLE, 0, 360, 0);
    m_style_row->Add(m_angle_spin, 0, flags, 5);
    m_background_label = new wxStaticText(this, wxID_STATIC, _("background"));
    m_style_row->Add(m_background_label, 0, flags, 5);
    m_background_button = new wxButton(this, ID_BACKGROUND, wxEmptyString, wxDefaultPosition, swatch);
    m_background_button->SetBackgroundColour(wxColour(255, 255, 255));
    m_style_row->Add(m_background_button, 0, flags, 5);
    SetSizer(top);
}

void CMacroTextPanel::UpdateControls()
{
    const bool custom = m_source_choice->GetSelection() == 0;
    m_text->Show(custom);
    // Hides or shows each item of the row, so a control added to this row later follows the source
    // without further code.
    m_style_row->ShowItems(custom);
    // Shown again, the fields need their places back.
    Layout();
}

void CMacroTextPanel::OnSourceSelected(wxCommandEvent&)
{
    UpdateControls();
}

void CMacroTextPanel::OnTextColour(wxCommandEvent&)
{
    // The button's present colour is handed over as the starting point, and whatever comes back
    // becomes the new value.
    m_text_colour_button->SetBackgroundColour(
        AppResources::ChooseColour(this, m_text_colour_button->GetBackgroundColour()));
}

void CMacroTextPanel::OnBackgroundColour(wxCommandEvent&)
{
    m_background_button->SetBackgroundColour(
        AppResources::ChooseColour(this, m_background_button->GetBackgroundColour()));
}

void CMacroTextPanel::SetSettings(const CMacroObject& step)
{
    // Source and style return to their first entries even if the step holds too few integers. Size
    // and angle then keep what their fields show.
    m_source_choice->SetSelection(0);
    m_style_choice->SetSelection(0);
    if (step.m_intParams.size() >= 4)
    {
        SelectMacroIndex(m_source_choice, step.m_intParams[0]);
        SelectMacroIndex(m_style_choice, step.m_intParams[1]);
        // The spin field limits the number to its own range of 1 to 100, so a stored size of 150
        // shows as 100.
        m_size_spin->SetValue(step.m_intParams[2]);
        m_angle_spin->SetValue(step.m_intParams[3]);
    }
    if (step.m_stringParams.size() >= 3)
    {
        // ChangeValue sets the text without sending a text event, as SetValue would.
        m_text->ChangeValue(step.m_stringParams[0]);
        // A text that names no colour leaves the button as it was.
        if (const wxColour text(step.m_stringParams[1]); text.IsOk())
            m_text_colour_button->SetBackgroundColour(text);
        if (const wxColour background(step.m_stringParams[2]); background.IsOk())
            m_background_button->SetBackgroundColour(background);
    }
    // Selecting the source from code sends no event, so the fields are matched to it here.
    UpdateControls();
}

void CMacroTextPanel::GetSettings(CMacroObject& step)
{
    // The order must stay source, style, size, angle, as SetSettings reads them by position.
    step.m_intParams = {m_source_choice->GetSelection(), m_style_choice->GetSelection(), m_size_spin->GetValue(),
                        m_angle_spin->GetValue()};
    // Stored for both sources. Hidden controls keep their contents, so a switch to "From Sheet"
    // and back does not lose the custom text or its colours.
    step.m_stringParams = {m_text->GetValue(), MacroColourText(m_text_colour_button->GetBackgroundColour()),
                           MacroColourText(m_background_button->GetBackgroundColour())};
}
