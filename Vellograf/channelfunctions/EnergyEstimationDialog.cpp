#include "channelfunctions/EnergyEstimationDialog.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "shared/OkCancelRow.h"
#include "foundation/TruncateToInt.h"
#include "shared/DialogScale.h"
#include "shared/GridAdapter.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

wxIMPLEMENT_DYNAMIC_CLASS(CEnergyEstimationDialog, wxDialog);

wxBEGIN_EVENT_TABLE(CEnergyEstimationDialog, wxDialog)
    EVT_SPINCTRL(CEnergyEstimationDialog::ID_STAGE_COUNT, CEnergyEstimationDialog::OnStageCountChanged)
    EVT_CHOICE(CEnergyEstimationDialog::ID_EQUIPMENT, CEnergyEstimationDialog::OnEquipmentSelected)
    EVT_CHOICE(CEnergyEstimationDialog::ID_RESISTANCE_SOURCE, CEnergyEstimationDialog::OnResistanceSourceSelected)
    EVT_BUTTON(wxID_OK, CEnergyEstimationDialog::OnOk)
wxEND_EVENT_TABLE()

namespace
{
constexpr int MANUAL = -1;

// A stage cell as a number: the user's locale or a decimal point; "nan" reads
// as NaN, which no stage takes. False for text that is no number.
bool ReadCell(const wxString& text, double& value)
{
    const wxString trimmed = wxString(text).Trim(true).Trim(false);
    return trimmed.ToDouble(&value) || trimmed.ToCDouble(&value);
}
} // namespace

CEnergyEstimationDialog::CEnergyEstimationDialog() = default;

CEnergyEstimationDialog::CEnergyEstimationDialog(wxWindow* parent, int id, const wxString& title,
                                                 const wxSize& size, long style)
{
    if (CreateSetup(parent, id, title, size, style))
    {
        // The stage table wants room: the requested size unless the controls need more.
        const wxSize scaled = ScaledDialogSize(size);
        SetSize(wxSize(std::max(scaled.x, GetSize().x), std::max(scaled.y, GetSize().y)));
        Centre(wxBOTH);
    }
}

bool CEnergyEstimationDialog::Create(wxWindow* parent, int id, const wxString& title, const wxSize& size, long style)
{
    return CreateSetup(parent, id, title, size, style, true);
}

wxString CEnergyEstimationDialog::DefaultTitle()
{
    return _("Metabolic Energy Estimation Dialog");
}

void CEnergyEstimationDialog::CreateControls()
{
    const int centred = wxALIGN_CENTER_VERTICAL | wxALL;
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* equipmentRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(equipmentRow, 0, wxALL, 5);
    equipmentRow->Add(new wxStaticText(this, wxID_STATIC, _("Equipment")), 0, centred, 5);
    const wxString equipment[] = {_("Estimated Power"), _("Ergometer"), _("Threadmill")};
    m_equipment = new wxChoice(this, ID_EQUIPMENT, wxDefaultPosition, wxDefaultSize, 3, equipment);
    m_equipment->SetSelection(ESTIMATED_POWER);
    equipmentRow->Add(m_equipment, 0, centred, 5);

    auto* revolutionRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(revolutionRow, 0, wxALL, 5);
    m_revolution_label = new wxStaticText(this, ID_REVOLUTION_LABEL, _("Revolution Sensor"));
    revolutionRow->Add(m_revolution_label, 0, centred, 5);
    const wxString placeholders[] = {_("Channel 1"), _("Channel 2")};
    m_revolution_list = new wxChoice(this, ID_REVOLUTION_CHANNEL, wxDefaultPosition, wxDefaultSize, 2, placeholders);
    m_revolution_list->SetSelection(0);
    revolutionRow->Add(m_revolution_list, 0, centred, 5);
    m_distance_label = new wxStaticText(this, ID_DISTANCE_LABEL, _("meters per revolution"));
    revolutionRow->Add(m_distance_label, 0, centred, 5);
    m_distance = new CSpinDouble(this, ID_DISTANCE, 0, 0, 100, 1);
    m_distance->SetTextWidth(80);
    revolutionRow->Add(m_distance, 0, centred, 5);

    auto* resistanceRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(resistanceRow, 0, wxALL, 5);
    m_resistance_label = new wxStaticText(this, ID_RESISTANCE_LABEL, _("Resistance") + wxS(" ") + _("Channel"));
    resistanceRow->Add(m_resistance_label, 0, centred, 5);
    const wxString sources[] = {_("Manual"), _("Channel 1"), _("Channel 2")};
    m_resistance_list = new wxChoice(this, ID_RESISTANCE_SOURCE, wxDefaultPosition, wxDefaultSize, 3, sources);
    m_resistance_list->SetSelection(0);
    resistanceRow->Add(m_resistance_list, 0, centred, 5);
    const wxString units[] = {_("kp")};
    m_unit_list = new wxChoice(this, ID_UNIT, wxDefaultPosition, wxDefaultSize, 1, units);
    m_unit_list->SetSelection(0);
    resistanceRow->Add(m_unit_list, 0, centred, 5);

    auto* stageRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(stageRow, 0, wxALL, 5);
    m_stage_count_label = new wxStaticText(this, ID_STAGE_COUNT_LABEL, _("Number of stages"));
    stageRow->Add(m_stage_count_label, 0, centred, 5);
    // GTK's spin buttons need more than 50 pixels: the control takes its natural width.
    m_stage_count = new wxSpinCtrl(this, ID_STAGE_COUNT, wxS("20"), wxDefaultPosition, wxDefaultSize,
                                   wxSP_ARROW_KEYS, 1, 100, 20);
    stageRow->Add(m_stage_count, 0, centred, 5);

    m_stage_table = new CGridAdapter(this, ID_STAGE_TABLE, wxDefaultPosition,
                                     wxSize(ScaledPixels(300), ScaledPixels(250)), wxBORDER_SUNKEN | wxWANTS_CHARS);
    m_stage_table->SetMinSize(wxSize(ScaledPixels(300), ScaledPixels(250)));
    top->Add(m_stage_table, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);

    AddOkCancelRow(this, top, wxEXPAND);
}

void CEnergyEstimationDialog::SetSettings(CAcquisitionSettings& settings, int index)
{
    m_index = index;
    auto& list = settings.GetCompChannelSettings();
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return;
    const CCompChannelSettings& definition = list[static_cast<size_t>(index)];
    std::map<int, wxString> titles;
    settings.GetChannelTitleMap(titles);

    m_revolution_list->Clear();
    m_resistance_list->Clear();
    m_revolution_channels.clear();
    m_resistance_channels.assign(1, MANUAL);
    m_resistance_list->Append(_("Manual"));
    m_resistance_list->SetSelection(0);
    m_stored_ch1 = definition.m_sourceChannels[0];
    // Only the channels computed before this one can feed it.
    for (const auto& [number, title] : titles)
    {
        if (number >= CAcquisitionSettings::FIRST_COMPUTED_CHANNEL + index)
            break;
        m_revolution_list->Append(title);
        m_revolution_channels.push_back(number);
        if (number == definition.m_sourceChannels[0])
            m_revolution_list->SetSelection(static_cast<int>(m_revolution_channels.size()) - 1);
        m_resistance_list->Append(title);
        m_resistance_channels.push_back(number);
        if (number == definition.m_sourceChannels[1])
            m_resistance_list->SetSelection(static_cast<int>(m_resistance_channels.size()) - 1);
    }

    m_distance->SetValue(definition.m_parameters[1]);
    m_stored_equipment = definition.m_parameters[2];
    m_stored_unit = definition.m_parameters[3];
    const int equipment = TruncateToInt32(definition.m_parameters[2]);
    m_equipment->SetSelection(equipment >= 0 && equipment < static_cast<int>(m_equipment->GetCount()) ? equipment
                                                                                                    : wxNOT_FOUND);

    m_row_count = std::max(TruncateToInt32(definition.m_parameters[0]), MIN_STAGES);
    m_stage_table->SetTableSize(m_row_count, 2);
    m_stage_table->SetColMinimalAcceptableWidth(0);
    m_stage_table->SetRowLabelSize(ScaledPixels(30));
    m_stage_table->SetColLabelValue(0, _("Duration (min)"));
    m_stage_table->SetColMinimalWidth(0, ScaledPixels(40));
    m_stage_table->SetColSize(0, ScaledPixels(120));
    m_stage_table->SetColLabelValue(1, _("Energy"));
    m_stage_table->SetColMinimalWidth(1, 40);
    m_stage_table->SetColSize(1, ScaledPixels(120));
    for (int row = 0; row < m_row_count; ++row)
        for (int col = 0; col < 2; ++col)
            m_stage_table->SetCellText(row, col, wxS("0"));
    const std::vector<double>& extra = definition.m_extraParameters;
    for (size_t row = 0; 2 * row + 1 < extra.size() && row < static_cast<size_t>(m_row_count); ++row)
    {
        m_stage_table->SetCellText(static_cast<int>(row), 0, wxString::FromCDouble(extra[2 * row], 6));
        m_stage_table->SetCellText(static_cast<int>(row), 1, wxString::FromCDouble(extra[2 * row + 1], 6));
    }
    UpdateEquipmentControls();
    // The unit list was refilled for the equipment; the stored unit is its line.
    const int unit = TruncateToInt32(definition.m_parameters[3]);
    m_unit_list->SetSelection(unit >= 0 && unit < static_cast<int>(m_unit_list->GetCount()) ? unit : wxNOT_FOUND);
}

void CEnergyEstimationDialog::UpdateEquipmentControls()
{
    const int equipment = m_equipment->GetSelection();
    const bool machine = equipment == ERGOMETER || equipment == TREADMILL;
    for (wxWindow* w : std::initializer_list<wxWindow*>{m_revolution_label, m_revolution_list, m_distance_label,
                                                         m_distance, m_resistance_label, m_resistance_list,
                                                         m_unit_list})
        w->Show(machine);
    bool showStages = true;
    wxString valueHeading = _("Energy");
    if (machine)
    {
        const wxString what = equipment == ERGOMETER ? _("Resistance") : _("Inclination");
        m_resistance_label->SetLabel(what + wxS(" ") + _("Channel"));
        m_unit_list->Clear();
        m_unit_list->Append(equipment == ERGOMETER ? _("kp") : _("Degrees"));
        m_unit_list->SetSelection(0);
        // A resistance or inclination channel replaces the stage table.
        showStages = m_resistance_list->GetSelection() <= 0;
        valueHeading = what;
    }
    m_stage_count_label->Show(showStages);
    m_stage_count->Show(showStages);
    m_stage_table->Show(showStages);
    if (showStages)
        m_stage_table->SetColLabelValue(1, valueHeading);
    m_stage_table->Refresh(true);
    // The machines' rows need more width than the table alone: grow to fit.
    if (wxSizer* sizer = GetSizer())
    {
        const wxSize need = sizer->GetMinSize();
        const wxSize have = GetClientSize();
        SetMinClientSize(need);
        if (have.x < need.x || have.y < need.y)
            SetClientSize(wxSize(std::max(have.x, need.x), std::max(have.y, need.y)));
    }
    Layout();
}

void CEnergyEstimationDialog::OnEquipmentSelected(wxCommandEvent& event)
{
    (void)event;
    UpdateEquipmentControls();
}

void CEnergyEstimationDialog::OnResistanceSourceSelected(wxCommandEvent& event)
{
    (void)event;
    UpdateEquipmentControls();
}

void CEnergyEstimationDialog::OnStageCountChanged(wxSpinEvent& event)
{
    (void)event;
    const int n = m_stage_count->GetValue();
    if (n > m_row_count)
        m_stage_table->SetRowCount(n);
    else
        // The table never shrinks; the stages beyond the count become zero.
        for (int row = n; row < m_row_count; ++row)
            for (int col = 0; col < 2; ++col)
                m_stage_table->SetCellText(row, col, wxS("0"));
    m_row_count = m_stage_table->GetNumberRows();
}

bool CEnergyEstimationDialog::FindUnreadableCell(int& row, int& col) const
{
    for (int r = 0; r < m_stage_table->GetNumberRows(); ++r)
        for (int c = 0; c < 2; ++c)
        {
            const wxString text = m_stage_table->CellText(r, c);
            double value = 0.0;
            if (!text.empty() && !ReadCell(text, value))
            {
                row = r + 1;
                col = c + 1;
                return true;
            }
        }
    return false;
}

void CEnergyEstimationDialog::OnOk(wxCommandEvent& event)
{
    m_stage_table->CommitEdit();
    int row = 0;
    int col = 0;
    wxString problem;
    if (m_stage_table->IsShown() && FindUnreadableCell(row, col))
        problem = wxString::Format(_("Stage %d: \"%s\" is not a number."), row,
                                   m_stage_table->CellText(row - 1, col - 1));
    else if ((m_equipment->GetSelection() == ERGOMETER || m_equipment->GetSelection() == TREADMILL) &&
             m_revolution_list->GetSelection() < 0 && m_stored_ch1 < 0)
        problem = _("Choose the channel of the revolution sensor.");
    if (!problem.empty())
    {
        wxMessageBox(problem, GetTitle(), wxOK | wxICON_ERROR, this);
        return;
    }
    event.Skip();
}

void CEnergyEstimationDialog::GetSettings(CAcquisitionSettings& settings)
{
    auto& list = settings.GetCompChannelSettings();
    if (m_index < 0 || static_cast<size_t>(m_index) >= list.size())
        return;
    CCompChannelSettings& definition = list[static_cast<size_t>(m_index)];
    m_stage_table->CommitEdit();

    m_row_count = m_stage_table->GetNumberRows();
    definition.m_parameters[0] = m_row_count;
    definition.m_parameters[1] = m_distance->GetValue();
    // A list without a selection keeps what was stored.
    const int equipment = m_equipment->GetSelection();
    definition.m_parameters[2] = equipment >= 0 ? equipment : m_stored_equipment;
    const int unit = m_unit_list->GetSelection();
    definition.m_parameters[3] = unit >= 0 ? unit : m_stored_unit;
    const int revolution = m_revolution_list->GetSelection();
    definition.m_sourceChannels[0] = revolution >= 0 && static_cast<size_t>(revolution) < m_revolution_channels.size()
                                         ? m_revolution_channels[static_cast<size_t>(revolution)]
                                         : m_stored_ch1;
    const int resistance = m_resistance_list->GetSelection();
    if (resistance >= 0 && static_cast<size_t>(resistance) < m_resistance_channels.size())
        definition.m_sourceChannels[1] = m_resistance_channels[static_cast<size_t>(resistance)];

    std::vector<double>& extra = definition.m_extraParameters;
    extra.clear();
    for (int row = 0; row < m_row_count; ++row)
    {
        double duration = 0.0;
        double value = 0.0;
        // Stages with an empty, negative or NaN cell are left out.
        if (ReadCell(m_stage_table->CellText(row, 0), duration) && ReadCell(m_stage_table->CellText(row, 1), value) &&
            duration >= 0 && value >= 0)
        {
            extra.push_back(duration);
            extra.push_back(value);
        }
    }
}

int CEnergyEstimationDialog::Edit(wxWindow* parent, CAcquisitionSettings& settings, int index)
{
    CEnergyEstimationDialog dialog(parent);
    return dialog.CSetupDialogBase::Edit(settings, index);
}
