/*
 * Edits the settings of one admittance computed channel: loads them into a two-page dialog and
 * stores them back on OK. CreateControls builds the controls for the sub-type, so it must be set
 * first; SetCompChSettingsToDialog then notes the channel index and fills the controls. WriteTo is
 * the one place that turns controls into a definition: CheckEntries runs it on a copy to test the
 * calibration, and GetCompChSettingsFromDialog runs it on the stored channel and then sets the
 * units. The species choice drives the calibration table, its row labels and the unit texts
 * through ApplySpeciesDefaults.
 */
#include "channelfunctions/AdVolCalcDialog.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "channelfunctions/FnSetupRegistry.h"
#include "channelfunctions/SourceChannelTitles.h"
#include "computed/AdmittanceVolume.h"
#include "shared/AppResources.h"
#include "shared/DialogScale.h"
#include "shared/GridAdapter.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(CAdVolCalcDialog, wxDialog);

// Cancel has no entry here, so wxDialog's own handling closes the dialog without passing through
// OnOk.
wxBEGIN_EVENT_TABLE(CAdVolCalcDialog, wxDialog)
    EVT_COMBOBOX(CAdVolCalcDialog::ID_SPECIES, CAdVolCalcDialog::OnSpeciesSelected)
    EVT_BUTTON(wxID_OK, CAdVolCalcDialog::OnOk)
wxEND_EVENT_TABLE()

// Named: the file shares its unity batch with other set-up dialogs.
namespace advol
{
constexpr double STEP = 0.001;
constexpr double SEGMENT_MIN = 0.5;
constexpr double SEGMENT_STEP = 0.5;
// The stored parameter is the shown number times this: the 120000 a new spinner shows is stored as
// 120000000.
constexpr double SIGMA_EPSILON_THOUSANDS = 1000.0;
// The species is stored as list position times this, so rodent is 0 and large animal 10.
constexpr double SPECIES_CODE_STEP = 10.0;
// What a cell that is no number stores.
constexpr double UNREADABLE_MAGNITUDE = 1000.0;
constexpr double UNREADABLE_PHASE = 1.0;
// An extra-parameter list this long fills the table.
constexpr size_t TABLE_FILL_COUNT = 13;

// One species' defaults: for each table row its label, magnitude and phase, plus the units that go
// with the species. The cells are kept as text because they go straight into the sheet. The unit
// strings are only marked by wxTRANSLATE; whoever shows them must pass them through
// wxGetTranslation, since these constants cannot depend on the language chosen at run time.
struct SPreset
{
    const char* labels[CAdVolCalcDialog::ROWS];
    const char* magnitudes[CAdVolCalcDialog::ROWS];
    const char* phases[CAdVolCalcDialog::ROWS];
    const char* conductance_unit;
    const char* volume_unit;
};
// Read down the columns: the first row is labelled 1000 and starts with magnitude 500 and phase 4.
const SPreset RODENT = {{"1000", "2000", "4000", "6000", "8000", "10000"},
                        {"500", "1000", "2000", "3000", "4000", "5000"},
                        {"4", "3", "2", "1", "0.5", "0.5"},
                        wxTRANSLATE("uS"),
                        wxTRANSLATE("uL")};
const SPreset LARGE_ANIMAL = {{"4000", "6000", "7000", "8000", "9000", "10000"},
                              {"4000", "6000", "7000", "8000", "9000", "10000"},
                              {"0", "0", "0", "0", "0", "0"},
                              wxTRANSLATE("mS"),
                              wxTRANSLATE("mL")};
} // namespace advol

// Leaves each control pointer null. The methods that load, store or check therefore test
// m_magnitude, which stands for the whole set of controls because CreateControls makes them
// together.
CAdVolCalcDialog::CAdVolCalcDialog()
{
    Init();
}

CAdVolCalcDialog::CAdVolCalcDialog(wxWindow* parent, int subType, wxWindowID id, const wxString& title,
                                   const wxPoint& pos, const wxSize& size, long style)
{
    // Init resets the sub-type to volume, so the caller's value has to be assigned after it, and
    // before CreateDialogWindow, whose callback builds the controls that depend on it.
    Init();
    m_sub_type = subType;
    CreateDialogWindow(*this, parent, id, title, pos, ScaledDialogSize(size), style, [this] { CreateControls(); });
}

void CAdVolCalcDialog::Init()
{
    m_sub_type = admittance::SUB_VOLUME;
    m_index = -1;
    m_notebook = nullptr;
    m_pressure = m_magnitude = m_phase = m_species = nullptr;
    m_sigma_epsilon = m_blood_resistivity = m_gb_ed = m_gb_es = m_segment_length = m_stroke_volume = nullptr;
    m_gb_ed_unit = m_gb_es_unit = m_stroke_volume_unit = nullptr;
    m_sheet = nullptr;
    m_settings = nullptr;
}

wxString CAdVolCalcDialog::DefaultTitle()
{
    return _("Admittance Volume") + wxS(" ") + _("Calculation Dialog");
}

void CAdVolCalcDialog::CreateControls()
{
    // The pressure list and the five calibration spinners exist only for the volume sub-type. For
    // the conductances their pointers stay null, so code that touches them must test the pointer
    // or the sub-type first.
    const bool volume = m_sub_type == admittance::SUB_VOLUME;
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    m_notebook = new wxNotebook(this, ID_NOTEBOOK);
    top->Add(m_notebook, 1, wxEXPAND | wxALL, 5);

    auto* settingsPage = new wxPanel(m_notebook, ID_SETTINGS_PAGE, wxDefaultPosition, wxDefaultSize,
                                     wxTAB_TRAVERSAL);
    auto* settingsBox = new wxBoxSizer(wxVERTICAL);
    settingsPage->SetSizer(settingsBox);
    auto* lists = new wxFlexGridSizer(2, 0, 0);
    settingsBox->Add(lists, 0, wxALL, 5);
    const int labelFlags = wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL;
    // Adds one label and list pair to the two-column sizer. The list starts empty; the channel
    // lists get their entries when a channel is loaded.
    auto addList = [&](int id, const wxString& label, long style) {
        lists->Add(new wxStaticText(settingsPage, wxID_STATIC, label), 0, labelFlags, 5);
        auto* list = new wxComboBox(settingsPage, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                    style);
        lists->Add(list, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
        return list;
    };
    if (volume)
        m_pressure = addList(ID_PRESSURE, _("Pressure (mmHg)"), wxCB_DROPDOWN);
    m_magnitude = addList(ID_MAGNITUDE, _("Magnitude (uS)"), wxCB_DROPDOWN);
    m_phase = addList(ID_PHASE, _("Phase (deg)"), wxCB_DROPDOWN);
    m_species = addList(ID_SPECIES, _("Species"), wxCB_DROPDOWN | wxCB_READONLY);
    m_species->Append(_("Rodent"));
    m_species->Append(_("Large Animal"));
    // The list order must match SPECIES_RODENT and SPECIES_LARGE_ANIMAL, because the selected
    // position is used as the species number.
    m_species->SetSelection(SPECIES_RODENT);

    auto* values = new wxFlexGridSizer(3, 0, 0);
    settingsBox->Add(values, 1, wxALL, 5);
    // Adds one row of three cells: label, spinner, unit. Pass unitLabel only for a unit whose text
    // changes with the species; the pointer stored there is what ApplySpeciesDefaults updates
    // later.
    auto addSpin = [&](int id, const wxString& label, double value, double max, int unitId, const wxString& unit,
                       wxStaticText** unitLabel) {
        values->Add(new wxStaticText(settingsPage, wxID_STATIC, label), 0, labelFlags, 5);
        auto* spin = new CSpinDouble(settingsPage, id, value, 0.0, max, advol::STEP);
        spin->SetTextWidth(ScaledPixels(80));
        values->Add(spin, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        auto* text = new wxStaticText(settingsPage, unitId, unit);
        values->Add(text, 0, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
        if (unitLabel)
            *unitLabel = text;
        return spin;
    };
    // The spinner shows thousands; created with the value a new channel stores.
    m_sigma_epsilon = addSpin(ID_SIGMA_EPSILON, _("Sigma/Epsilon"), 120000.0, 100000000.0, wxID_STATIC,
                              _("K units"), nullptr);
    if (volume)
    {
        m_blood_resistivity = addSpin(ID_BLOOD_RESISTIVITY, _("Blood Resistivity"), 0.0, 10000.0, wxID_STATIC,
                                      _("ohm.m"), nullptr);
        m_gb_ed = addSpin(ID_GB_ED, _("Gb-ED"), 0.0, 100000.0, ID_GB_ED_UNIT, _("uS"), &m_gb_ed_unit);
        m_gb_es = addSpin(ID_GB_ES, _("Gb-ES"), 0.0, 100000.0, ID_GB_ES_UNIT, _("uS"), &m_gb_es_unit);
        m_segment_length = addSpin(ID_SEGMENT_LENGTH, _("Segment Length"), 0.0, 100.0, wxID_STATIC, _("mm"), nullptr);
        m_stroke_volume = addSpin(ID_STROKE_VOLUME, _("Stroke Volume"), 0.0, 1000.0, ID_STROKE_VOLUME_UNIT, _("uL"),
                                  &m_stroke_volume_unit);
    }
    m_notebook->AddPage(settingsPage, _("Settings"));

    auto* calibrationPage = new wxPanel(m_notebook, ID_CALIBRATION_PAGE, wxDefaultPosition, wxDefaultSize,
                                        wxTAB_TRAVERSAL);
    auto* calibrationBox = new wxBoxSizer(wxVERTICAL);
    calibrationPage->SetSizer(calibrationBox);
    m_sheet = new CGridAdapter(calibrationPage, ID_CALIBRATION_SHEET, wxDefaultPosition,
                               wxSize(ScaledPixels(250), -1), wxHSCROLL | wxVSCROLL | wxSUNKEN_BORDER);
    m_sheet->SetTableSize(ROWS, 2);
    calibrationBox->Add(m_sheet, 1, wxEXPAND | wxALL, 5);
    m_notebook->AddPage(calibrationPage, _("Catheter Calibration"));

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    top->Add(bottom, 0, wxEXPAND | wxALL, 5);
    // The empty text takes the spare width, which pushes the buttons to the right edge.
    bottom->Add(new wxStaticText(this, wxID_STATIC, wxEmptyString), 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    // Realize puts the buttons in the platform's order, so it has to follow the last AddButton.
    buttons->Realize();
    bottom->Add(buttons, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
}

void CAdVolCalcDialog::SetSegmentLengthSteps()
{
    if (!m_segment_length)
        return;
    m_segment_length->SetRange(advol::SEGMENT_MIN, 100.0);
    m_segment_length->SetIncrement(advol::SEGMENT_STEP);
}

void CAdVolCalcDialog::SetCompChSettingsToDialog(CAcquisitionSettings& settings, int index)
{
    // Both are stored before the index is checked. With an index outside the list the controls
    // keep their initial state, and CheckEntries and GetCompChSettingsFromDialog repeat the range
    // check and do nothing. The settings object is not owned and must still exist when OK is
    // pressed, since CheckEntries reads it.
    m_index = index;
    m_settings = &settings;
    auto& list = settings.GetCompChannelSettings();
    if (!m_magnitude || index < 0 || static_cast<size_t>(index) >= list.size())
        return;
    const CCompChannelSettings& d = list[static_cast<size_t>(index)];
    const std::map<int, wxString> titles = SourceChannelTitles(settings, index);
    using Policy = CChannelListFiller::Policy;
    // The source slots are fixed: 0 is magnitude, 1 is phase and 2 is pressure. WriteTo uses the
    // same order.
    m_magnitude_channels.Fill(*m_magnitude, titles, d.m_sourceChannels[0], Policy::NoLine);
    m_phase_channels.Fill(*m_phase, titles, d.m_sourceChannels[1], Policy::NoLine);
    if (m_pressure)
        m_pressure_channels.Fill(*m_pressure, titles, d.m_sourceChannels[2], Policy::NoLine);

    m_sigma_epsilon->SetValue(d.GetParameter(1) / advol::SIGMA_EPSILON_THOUSANDS);
    // A code outside the list counts as the computation counts it: rodent.
    m_species->SetSelection(admittance::IsLargeAnimal(d.GetParameter(2)) ? SPECIES_LARGE_ANIMAL : SPECIES_RODENT);
    if (m_sub_type == admittance::SUB_VOLUME)
    {
        // Parameter 3 is Gb-ES and parameter 4 is Gb-ED, the reverse of the order in which the two
        // spinners appear on the page.
        m_gb_es->SetValue(d.GetParameter(3));
        m_gb_ed->SetValue(d.GetParameter(4));
        SetSegmentLengthSteps();
    }

    m_sheet->SetTableSize(ROWS, 2);
    const int width = ScaledPixels(150);
    m_sheet->SetRowLabelSize(width);
    m_sheet->SetColSize(0, width);
    m_sheet->SetColSize(1, width);
    m_sheet->SetCornerLabelValue(_("Conductivity (uS)"));
    m_sheet->SetColLabelValue(0, _("Magnitude (uS)"));
    m_sheet->SetColLabelValue(1, _("Phase (deg)"));
    // Setting the selection in code sends no event, so the preset is applied by hand here. It must
    // come after the species is selected, which decides the preset, and before the stored values
    // below, which it would otherwise overwrite. A channel with too short a list keeps the preset.
    ApplySpeciesDefaults();

    const std::vector<double>& x = d.m_extraParameters;
    if (x.size() >= advol::TABLE_FILL_COUNT)
    {
        for (int r = 0; r < ROWS; ++r)
        {
            // Each row takes two neighbouring entries, magnitude then phase: row 0 uses 0 and 1,
            // row 5 uses 10 and 11. The volume calibration follows from entry 12.
            m_sheet->SetCellText(r, 0, CSpinDouble::Format(x[static_cast<size_t>(2 * r)]));
            m_sheet->SetCellText(r, 1, CSpinDouble::Format(x[static_cast<size_t>(2 * r + 1)]));
        }
        // Entries up to 14 are read here, so the length is tested again: a list of 13 fills the
        // table but leaves these three spinners as they were.
        if (m_sub_type == admittance::SUB_VOLUME && x.size() >= admittance::EXTRA_COUNT)
        {
            m_stroke_volume->SetValue(x[12]);
            m_segment_length->SetValue(x[13]);
            m_blood_resistivity->SetValue(x[14]);
            SetSegmentLengthSteps();
        }
    }
    // Sizing comes last because it measures the final cell texts; done earlier, the minimum width
    // below would be that of the preset.
    m_sheet->AutoSize();
    // The whole table shows without scrolling sideways: the page widens to it.
    const int tableWidth = m_sheet->GetBestSize().GetWidth() + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_sheet);
    m_sheet->SetMinSize(wxSize(std::max(ScaledPixels(250), tableWidth), -1));
    // The lists widen to the longest title, the sheet to its labels.
    GetSizer()->SetSizeHints(this);
    Fit();
    Centre();
}

void CAdVolCalcDialog::ApplySpeciesDefaults()
{
    if (!m_species || !m_sheet)
        return;
    // The reading is one-sided: whatever is not the rodent position, no selection included, gets
    // the large animal preset.
    const advol::SPreset& preset = m_species->GetSelection() == SPECIES_RODENT ? advol::RODENT : advol::LARGE_ANIMAL;
    for (int r = 0; r < ROWS; ++r)
        m_sheet->SetRowLabelValue(r, wxString::FromUTF8(preset.labels[r]));
    for (int r = 0; r < ROWS; ++r)
    {
        // Replaces all twelve cells, so values typed before a change of species are lost. The
        // spinners keep their numbers; only their unit texts change, with no conversion between uS
        // and mS or uL and mL.
        m_sheet->SetCellText(r, 0, wxString::FromUTF8(preset.magnitudes[r]));
        m_sheet->SetCellText(r, 1, wxString::FromUTF8(preset.phases[r]));
    }
    if (m_gb_ed_unit)
        m_gb_ed_unit->SetLabel(wxGetTranslation(preset.conductance_unit));
    if (m_gb_es_unit)
        m_gb_es_unit->SetLabel(wxGetTranslation(preset.conductance_unit));
    if (m_stroke_volume_unit)
        m_stroke_volume_unit->SetLabel(wxGetTranslation(preset.volume_unit));
}

void CAdVolCalcDialog::OnSpeciesSelected(wxCommandEvent&)
{
    ApplySpeciesDefaults();
}

// Changes only the sources, parameters and extra parameters. It needs the controls to exist and
// shows no message, so it serves for a trial copy as well as for the stored channel.
void CAdVolCalcDialog::WriteTo(CCompChannelSettings& d)
{
    d.m_sourceChannels[0] = m_magnitude_channels.Selected(*m_magnitude, d.m_sourceChannels[0]);
    d.m_sourceChannels[1] = m_phase_channels.Selected(*m_phase, d.m_sourceChannels[1]);
    if (m_pressure)
        d.m_sourceChannels[2] = m_pressure_channels.Selected(*m_pressure, d.m_sourceChannels[2]);
    d.SetParameter(1, m_sigma_epsilon->GetValue() * advol::SIGMA_EPSILON_THOUSANDS);
    // A list with no selection is stored as rodent.
    const int species = m_species->GetSelection() == SPECIES_LARGE_ANIMAL ? SPECIES_LARGE_ANIMAL : SPECIES_RODENT;
    d.SetParameter(2, species * advol::SPECIES_CODE_STEP);

    std::vector<double>& x = d.m_extraParameters;
    // Brings the list to its full length whatever was stored: new entries start at 1.0 and surplus
    // ones are dropped. For the conductances entries 12 to 14 are not written below, so they keep
    // their stored value or this 1.0.
    x.resize(admittance::EXTRA_COUNT, 1.0);
    // Must come before the cells are read, so that text still open in a cell editor counts.
    m_sheet->CommitEdit();
    for (int r = 0; r < ROWS; ++r)
    {
        double value = 0.0;
        // Text that cannot be read as a number does not stop OK: the magnitude becomes 1000 and
        // the phase 1.
        x[static_cast<size_t>(2 * r)] =
            AppResources::ParseUserNumber(m_sheet->CellText(r, 0), value) ? value : advol::UNREADABLE_MAGNITUDE;
        x[static_cast<size_t>(2 * r + 1)] =
            AppResources::ParseUserNumber(m_sheet->CellText(r, 1), value) ? value : advol::UNREADABLE_PHASE;
    }
    if (m_sub_type == admittance::SUB_VOLUME)
    {
        d.SetParameter(3, m_gb_es->GetValue());
        d.SetParameter(4, m_gb_ed->GetValue());
        x[12] = m_stroke_volume->GetValue();
        x[13] = m_segment_length->GetValue();
        x[14] = m_blood_resistivity->GetValue();
    }
}

void CAdVolCalcDialog::GetCompChSettingsFromDialog(CAcquisitionSettings& settings)
{
    auto& list = settings.GetCompChannelSettings();
    if (!m_magnitude || m_index < 0 || static_cast<size_t>(m_index) >= list.size())
        return;
    // The index is the one noted when the dialog was filled, so the settings passed here must have
    // the same channel at that position.
    CCompChannelSettings& d = list[static_cast<size_t>(m_index)];
    WriteTo(d);
    // Reads back the code WriteTo has just stored, 0 or 10. Large animal thus gives mL for volume
    // and mS for either conductance; rodent gives uL and uS.
    const bool large = d.GetParameter(2) != 0.0;
    const advol::SPreset& preset = large ? advol::LARGE_ANIMAL : advol::RODENT;
    const wxString units =
        wxGetTranslation(m_sub_type >= admittance::SUB_BLOOD_CONDUCTANCE ? preset.conductance_unit : preset.volume_unit);
    auto& unitsList = settings.GetComputedUnitsSettings();
    // The units list is a separate list and may be shorter than the channel list; the definition
    // is then stored without units.
    if (static_cast<size_t>(m_index) < unitsList.size())
    {
        unitsList[static_cast<size_t>(m_index)].SetUnits(units);
        unitsList[static_cast<size_t>(m_index)].SetHardwareUnits(units);
    }
}

wxString CAdVolCalcDialog::CheckEntries()
{
    if (m_sub_type != admittance::SUB_VOLUME || !m_settings || !m_magnitude)
        return wxString();
    auto& list = m_settings->GetCompChannelSettings();
    if (m_index < 0 || static_cast<size_t>(m_index) >= list.size())
        return wxString();
    // A copy, so a refused OK leaves the stored channel as it was.
    CCompChannelSettings d = list[static_cast<size_t>(m_index)];
    // The model is built from the definition alone, so the copy is given this function and
    // sub-type whatever the stored channel holds.
    d.m_functionType = admittance::FUNCTION_TYPE;
    d.m_functionOption = m_sub_type;
    WriteTo(d);
    const auto model = admittance::CAdmittanceModel::FromDefinition(d);
    // When no model can be built there is nothing to test, and the entries pass.
    const int32_t problem = model ? model->FieldFactorProblem() : vgf::RESULT_OK;
    if (problem == admittance::ERR_SQUARE_ROOT_OF_NEGATIVE)
        return _("Gb-ES, Gb-ED, Stroke Volume, Segment Length and Blood Resistivity give no field factor (the "
                 "square root of a negative number): Gb-ES is the blood conductance at end systole, Gb-ED the "
                 "larger one at end diastole.");
    // Each remaining problem code is reported with the division by zero text; a new code in the
    // model would need its own branch above this one.
    if (problem != vgf::RESULT_OK)
        return _("Stroke Volume, Gb-ES, Gb-ED, Segment Length and Blood Resistivity give no field factor (a "
                 "division by zero): enter a stroke volume above 0 and the blood conductances at end systole "
                 "and end diastole.");
    return wxString();
}

void CAdVolCalcDialog::OnOk(wxCommandEvent& event)
{
    const wxString why = CheckEntries();
    if (!why.empty())
    {
        wxMessageBox(why, _("Message"), wxOK | wxICON_WARNING | wxCENTRE, this);
        return;
    }
    // Skip hands the event on to wxDialog, which closes the dialog with OK. Returning without it,
    // as above, keeps the dialog open with the entries intact.
    event.Skip();
}

int CAdVolCalcDialog::Edit(CFnSetupCall& call)
{
    CAdVolCalcDialog dialog(call.parent, call.definition.m_functionOption, ID_DIALOG, DefaultTitle(),
                            wxDefaultPosition, wxSize(400, 500), STYLE_TABBING);
    // The base class must be named: this class's static Edit hides the inherited one of the same
    // name.
    return dialog.CSetupDialogBase::Edit(call.settings, call.index);
}
