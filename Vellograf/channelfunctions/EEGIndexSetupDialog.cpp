/*
 * Edits an EEG index definition as two band masks (parameters 0 and 1) and a preset code
 * (parameter 2). TransferToControls turns the stored code into a selection through ApplyPreset,
 * and adds the stored masks only for Custom. The list selections are the working state:
 * UpdateEquation derives both m_band_masks and the equation texts from them, on each list click
 * and again before TransferFromControls stores anything. List positions, mask bits and band names
 * share one order, as do the entries of the type choice and the preset codes.
 */
#include "channelfunctions/EEGIndexSetupDialog.h"

#include "analysis/CompChannelSettings.h"
#include "shared/OkCancelRow.h"
#include "shared/DialogScale.h"

#include <cmath>

#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(CEEGIndexSetupDialog, wxDialog);

wxBEGIN_EVENT_TABLE(CEEGIndexSetupDialog, wxDialog)
    EVT_CHOICE(CEEGIndexSetupDialog::ID_TYPE, CEEGIndexSetupDialog::OnTypeSelected)
    EVT_LISTBOX(CEEGIndexSetupDialog::ID_NUMERATOR, CEEGIndexSetupDialog::OnNumeratorSelected)
    EVT_LISTBOX(CEEGIndexSetupDialog::ID_DENOMINATOR, CEEGIndexSetupDialog::OnDenominatorSelected)
wxEND_EVENT_TABLE()

namespace
{
// One preset's masks; the table has no entry for Custom, so code n is found at n - 1.
struct SPreset
{
    uint32_t numerator;
    uint32_t denominator;
};
// Codes 1..3: Relaxation (Alpha / Beta), Attention (Beta / Alpha), Task
// Engagement (Beta / Alpha + Theta).
constexpr SPreset PRESETS[3] = {{1u, 2u}, {2u, 1u}, {2u, 5u}};

// "Alpha Power + Theta Power" for the bands of the mask.
wxString EquationText(uint32_t mask)
{
    wxString text;
    const auto& names = CEEGIndexSetupDialog::BandPowerNames();
    for (size_t band = 0; band < names.size(); ++band)
    {
        if ((mask & (1u << band)) == 0)
            continue;
        // The separator goes before every band but the first, so an empty mask gives an empty
        // text.
        if (!text.empty())
            text += wxS(" + ");
        text += names[band];
    }
    return text;
}
} // namespace

const std::array<wxString, CEEGIndexSetupDialog::COMPUTED_BANDS>& CEEGIndexSetupDialog::BandPowerNames()
{
    // Built once, on the first call, in the language active then; a later change of language does
    // not reach these names.
    static const std::array<wxString, COMPUTED_BANDS> names = [] {
        std::array<wxString, COMPUTED_BANDS> n;
        const char* bands[COMPUTED_BANDS] = {"Alpha", "Beta", "Theta", "Delta"};
        for (size_t i = 0; i < n.size(); ++i)
            n[i] = wxGetTranslation(bands[i]) + wxS(" ") + _("Power");
        return n;
    }();
    return names;
}

CEEGIndexSetupDialog::CEEGIndexSetupDialog(wxWindow* parent, const wxString& title)
{
    CreateSetup(parent, ID_DIALOG, title.empty() ? _("EEG Index") + wxS(" ") + _("Setup Dialog") : title,
                wxSize(400, 300), STYLE_TABBING);
}

int CEEGIndexSetupDialog::Edit(wxWindow* parent, const wxString& title, CAcquisitionSettings& settings, int index)
{
    CEEGIndexSetupDialog dialog(parent, title);
    // The base class must be named: the static Edit of this class hides the inherited one, and an
    // unqualified call would not compile.
    return dialog.CSetupDialogBase::Edit(settings, index);
}

void CEEGIndexSetupDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    top->Add(grid, 1, wxEXPAND | wxALL, 5);

    grid->Add(new wxStaticText(this, wxID_STATIC, _("Type")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The position in this list is the preset code that gets stored, so the order must stay that
    // of the Preset values.
    const wxString presets[] = {_("Custom"), _("Relaxation"), _("Attention"), _("Task Engagement")};
    m_type_choice = new wxChoice(this, ID_TYPE, wxDefaultPosition, wxDefaultSize, 4, presets);
    m_type_choice->SetStringSelection(_("Relaxation"));
    grid->Add(m_type_choice, 0, wxEXPAND | wxALL, 5);

    // The first four positions are the bit numbers of the masks; Gamma stands last, at GAMMA_ITEM,
    // outside the computed bands.
    const wxString bands[] = {_("Alpha"), _("Beta"), _("Theta"), _("Delta"), _("Gamma")};
    auto band_list = [&](int id, const wxString& label) {
        grid->Add(new wxStaticText(this, wxID_STATIC, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        // Tall enough for the five bands without scrolling.
        auto* list = new wxListBox(this, id, wxDefaultPosition, wxSize(-1, ScaledPixels(125)), 5, bands,
                                   wxLB_EXTENDED);
        grid->Add(list, 1, wxEXPAND | wxALL, 5);
        return list;
    };
    m_numerator_list = band_list(ID_NUMERATOR, _("EEG bands to Sum\n in Numenator"));
    m_denominator_list = band_list(ID_DENOMINATOR, _("EEG bands to Sum\n in Denominator"));

    auto* equation = new wxBoxSizer(wxHORIZONTAL);
    top->Add(equation, 0, wxEXPAND | wxALL, 5);
    equation->Add(new wxStaticText(this, wxID_STATIC, _("Output Equation =")), 0, wxALIGN_CENTER_VERTICAL | wxALL,
                  5);
    auto* fraction = new wxBoxSizer(wxVERTICAL);
    equation->Add(fraction, 1, wxEXPAND | wxALL, 5);
    // A fixed width without automatic resizing keeps the texts centred over and under the line
    // when SetLabel changes their length.
    const wxSize textSize(ScaledPixels(400), -1);
    m_numerator_text = new wxStaticText(this, ID_NUMERATOR_TEXT, _("Numerator"), wxDefaultPosition, textSize,
                                        wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    fraction->Add(m_numerator_text, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    fraction->Add(new wxStaticLine(this, wxID_STATIC), 0, wxEXPAND | wxALL, 5);
    m_denominator_text = new wxStaticText(this, ID_DENOMINATOR_TEXT, _("Denominator"), wxDefaultPosition, textSize,
                                          wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    fraction->Add(m_denominator_text, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    AddOkCancelRow(this, top, wxALIGN_RIGHT);
}

void CEEGIndexSetupDialog::SelectBands(wxListBox* list, uint32_t mask)
{
    // In a list with multiple selection SetSelection adds to what is selected, so bands missing
    // from the mask have to be deselected one by one. The loop ends before Gamma and leaves that
    // item alone.
    for (int band = 0; band < COMPUTED_BANDS; ++band)
        if ((mask & (1u << band)) != 0)
            list->SetSelection(band);
        else
            list->Deselect(band);
}

void CEEGIndexSetupDialog::ApplyPreset(int code)
{
    // Custom skips the clearing, so the bands of the preset chosen before stay selected as a
    // starting point. A code above 3 leaves the lists cleared, and a negative one (no selection)
    // changes nothing.
    if (code > 0)
    {
        SelectBands(m_numerator_list, 0);
        SelectBands(m_denominator_list, 0);
    }
    if (code == PRESET_CUSTOM)
    {
        m_numerator_list->Enable();
        m_denominator_list->Enable();
        // Both halves stay blank until the next UpdateEquation, which a click in either list
        // brings about.
        m_numerator_text->SetLabel(wxEmptyString);
        m_denominator_text->SetLabel(wxEmptyString);
        return;
    }
    if (code < PRESET_RELAXATION || code > PRESET_TASK_ENGAGEMENT)
        return;
    const SPreset& preset = PRESETS[code - 1];
    SelectBands(m_numerator_list, preset.numerator);
    SelectBands(m_denominator_list, preset.denominator);
    // The lists are locked so that the bands cannot drift from the preset named in the type
    // choice.
    m_numerator_list->Disable();
    m_denominator_list->Disable();
    m_numerator_text->SetLabel(EquationText(preset.numerator));
    m_denominator_text->SetLabel(EquationText(preset.denominator));
}

uint32_t CEEGIndexSetupDialog::ReadBands(wxListBox* list, wxString& text)
{
    // Taking the selection back here covers both lists, as every reading goes through this method;
    // the flag they share limits the message to one per dialog.
    if (list->IsSelected(GAMMA_ITEM))
    {
        // The index has no Gamma band: a Gamma choice would be stored and never
        // computed.
        list->Deselect(GAMMA_ITEM);
        if (!m_gamma_told)
            wxLogMessage(_("The EEG index does not compute a Gamma band; Gamma cannot be chosen."));
        m_gamma_told = true;
    }
    uint32_t mask = 0;
    // Beta and Theta selected give 2 | 4 = 6.
    for (int band = 0; band < COMPUTED_BANDS; ++band)
        if (list->IsSelected(band))
            mask |= 1u << band;
    text = EquationText(mask);
    return mask;
}

void CEEGIndexSetupDialog::UpdateEquation()
{
    wxString numerator, denominator;
    m_band_masks[0] = ReadBands(m_numerator_list, numerator);
    m_band_masks[1] = ReadBands(m_denominator_list, denominator);
    m_numerator_text->SetLabel(numerator);
    m_denominator_text->SetLabel(denominator);
}

void CEEGIndexSetupDialog::TransferToControls(const CCompChannelSettings& definition)
{
    const double stored = definition.m_parameters[2];
    // The fraction is cut off, so 2.9 reads as 2 (Attention). Negative values, 4 and above, and
    // NaN, which fails both comparisons, all fall back to Relaxation.
    const int code = stored >= 0.0 && stored < 4.0 ? static_cast<int>(stored) : PRESET_RELAXATION;
    m_type_choice->SetSelection(code);
    ApplyPreset(code);
    if (code == PRESET_CUSTOM)
    {
        // A custom choice comes back as it was stored (the low four bits, the
        // bands the index computes).
        auto mask = [](double value) {
            // The range test comes before the cast because converting a double that does not fit
            // uint32_t is undefined. A stored 21 (16 + 4 + 1) becomes 5, Alpha and Theta; a value
            // out of range selects no band.
            return std::isfinite(value) && value >= 0.0 && value < 4294967296.0
                       ? static_cast<uint32_t>(value) & 15u
                       : 0u;
        };
        SelectBands(m_numerator_list, mask(definition.m_parameters[0]));
        SelectBands(m_denominator_list, mask(definition.m_parameters[1]));
    }
    // Selecting from code sends no list events, so masks and texts have to be brought up to date
    // here.
    UpdateEquation();
}

void CEEGIndexSetupDialog::TransferFromControls(CCompChannelSettings& definition)
{
    // ApplyPreset changes the selections but not the masks, so after a change of type the masks
    // are stale until this call; without it the former type's bands would be stored under the new
    // code.
    UpdateEquation();
    definition.m_parameters[0] = static_cast<double>(m_band_masks[0]);
    definition.m_parameters[1] = static_cast<double>(m_band_masks[1]);
    definition.m_parameters[2] = static_cast<double>(m_type_choice->GetSelection());
}

void CEEGIndexSetupDialog::OnTypeSelected(wxCommandEvent&)
{
    ApplyPreset(m_type_choice->GetSelection());
}

void CEEGIndexSetupDialog::OnNumeratorSelected(wxCommandEvent&)
{
    UpdateEquation();
}

void CEEGIndexSetupDialog::OnDenominatorSelected(wxCommandEvent&)
{
    UpdateEquation();
}
