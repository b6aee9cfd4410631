/*
 * Fills the controls from one computed channel, keeps its threshold and tolerance in step with the
 * lines on the graph, and writes everything back after OK. SetSettings copies the stored
 * parameters into m_work and calls UpdateGraph, which finds the gas channel's range and works out
 * levels from percentages or percentages from levels. Choosing another gas channel runs
 * UpdateGraph again on the same working copy. Spin changes move the lines and dragged lines fill
 * the spins, while the two mode buttons convert the shown numbers. Edit drives the sequence, and
 * the values stored come from the controls, not from m_work.
 */
#include "channelfunctions/VO2CalculationDialog.h"

#include "acquisition/AcquisitionSettings.h"
#include "channelfunctions/DisplaySnapshot.h"
#include "channelfunctions/ExpressionKeypad.h"
#include "channelfunctions/FnSetupRegistry.h"
#include "channelfunctions/SourceChannelTitles.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "charts/ChartEvents.h"
#include "charts/KymBaseChart.h"
#include "document/VgfDocument.h"
#include "foundation/DiagnosticLog.h"

#include <algorithm>
#include <cmath>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(CVO2CalculationDialog, wxDialog);

// The table chains straight to wxDialog, so an event table in a class between the two would not be
// searched. Both spin fields share one handler because the graph needs centre and width together.
wxBEGIN_EVENT_TABLE(CVO2CalculationDialog, wxDialog)
    EVT_COMBOBOX(CVO2CalculationDialog::ID_GAS_CHANNEL, CVO2CalculationDialog::OnGasChannelSelected)
    EVT_COMBOBOX(CVO2CalculationDialog::ID_VOLUME_CHANNEL, CVO2CalculationDialog::OnVolumeChannelSelected)
    EVT_RADIOBUTTON(CVO2CalculationDialog::ID_USE_PERCENT, CVO2CalculationDialog::OnPercentageSelected)
    EVT_RADIOBUTTON(CVO2CalculationDialog::ID_USE_ABSOLUTE, CVO2CalculationDialog::OnAbsoluteValuesSelected)
    EVT_COMMAND(CVO2CalculationDialog::ID_CHART, wxEVT_CHART_CURSOR_MOVED, CVO2CalculationDialog::OnGraphCursorsMoved)
    EVT_SPINCTRLDOUBLE(CVO2CalculationDialog::ID_THRESHOLD, CVO2CalculationDialog::OnLevelSpinChanged)
    EVT_SPINCTRLDOUBLE(CVO2CalculationDialog::ID_TOLERANCE, CVO2CalculationDialog::OnLevelSpinChanged)
wxEND_EVENT_TABLE()

CVO2CalculationDialog::CVO2CalculationDialog() : CRateSetupDlgBase(IdsOf<CVO2CalculationDialog>(0.0, 0.0)) {}

CVO2CalculationDialog::CVO2CalculationDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                             const wxPoint& pos, const wxSize& size, long style)
    : CRateSetupDlgBase(IdsOf<CVO2CalculationDialog>(0.0, 0.0))
{
    // The controls have to exist before the lines below can hide some of them.
    CreateRateDialog(parent, id, caption, pos, size, style);
    // The shared layout's averaging, artifact and beat rows belong to the rate
    // functions; the gas functions have none of them.
    GetSizer()->Show(m_average_row, false, true);
    m_compensate->Hide();
    // Only direct children of the top sizer that are static boxes are hidden. IsSizer alone is
    // also true for plain rows and grids, so the cast is what keeps those visible.
    for (wxSizerItem* item : GetSizer()->GetChildren())
        if (item->IsSizer() && dynamic_cast<wxStaticBoxSizer*>(item->GetSizer()))
            item->Show(false);
    Refit();
}

wxString CVO2CalculationDialog::DefaultTitle()
{
    return _("Metabolic Calculation Dialog");
}

void CVO2CalculationDialog::AddSourceRow(wxBoxSizer* top)
{
    // The grid fills row by row with three cells: label, control, unit. Each helper below must
    // therefore add exactly three items, or the later rows shift sideways.
    auto* grid = new wxFlexGridSizer(3, 0, 0);
    top->Add(grid, 0, wxALL, 5);
    const int labelFlags = wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL;
    const int cellFlags = wxALIGN_CENTER_VERTICAL | wxALL;
    auto list = [&](int id, wxStaticText* label) {
        grid->Add(label, 0, labelFlags, 5);
        auto* box = new wxComboBox(this, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                   wxCB_READONLY);
        grid->Add(box, 0, cellFlags, 5);
        // An empty text takes the unit cell, so that the next label starts a new row.
        grid->Add(new wxStaticText(this, wxID_STATIC, wxEmptyString), 0, labelFlags, 5);
        return box;
    };
    m_gas_label = new wxStaticText(this, wxID_STATIC, _("O2") + wxS(" ") + _("Channel"));
    m_gas_list = list(ID_GAS_CHANNEL, m_gas_label);
    m_volume_list = list(ID_VOLUME_CHANNEL, new wxStaticText(this, wxID_STATIC, _("Volume") + wxS(" ") + _("Channel")));
    auto value = [&](int id, wxStaticText* label, double initial, double low, double high, double step,
                     const wxString& unit) {
        grid->Add(label, 0, cellFlags, 5);
        auto* field = new CSpinDouble(this, id, initial, low, high, step);
        grid->Add(field, 0, cellFlags, 5);
        grid->Add(new wxStaticText(this, wxID_STATIC, unit), 0, labelFlags, 5);
        return field;
    };
    m_weight = value(ID_WEIGHT, new wxStaticText(this, wxID_STATIC, _("Weight")), DEFAULT_WEIGHT, 1.0, 650.0, 0.1,
                     _("Kg"));
    m_inhaled_label = new wxStaticText(this, wxID_STATIC, _("O2 Conc. in Inhaled Air"));
    m_inhaled = value(ID_INHALED, m_inhaled_label, DEFAULT_INHALED, 0.0, 30.0, 0.01, wxS("%"));
}

void CVO2CalculationDialog::AddModeButtons(wxBoxSizer* column)
{
    // wxRB_GROUP starts the group and the next button joins it by lacking the flag, so this one
    // has to be created first for the two to exclude each other.
    m_use_percent = new wxRadioButton(this, ID_USE_PERCENT, _("Use percentage of Max and Min"), wxDefaultPosition,
                                      wxDefaultSize, wxRB_GROUP);
    m_use_percent->SetValue(true);
    column->Add(m_use_percent, 0, wxALL, 5);
    m_use_absolute = new wxRadioButton(this, ID_USE_ABSOLUTE, _("Use absolute values"));
    column->Add(m_use_absolute, 0, wxALL, 5);
}

bool CVO2CalculationDialog::IsPercentMode() const
{
    return m_use_percent->GetValue();
}

// SetValue on a radio button sends no event, so the handlers that convert the fields do not run
// here. The caller must already have put values of the chosen mode into the fields.
void CVO2CalculationDialog::SelectMode(bool percent)
{
    (percent ? m_use_percent : m_use_absolute)->SetValue(true);
    // Without a displayed range there is nothing to take percentages of.
    m_use_percent->Enable(HasRange());
    m_use_absolute->Enable(HasRange());
}

// The settings are kept by pointer and must outlive their use in UpdateGraph. An index outside the
// list returns before any control is filled, and GetSettings makes the same test, so nothing is
// written for it either.
void CVO2CalculationDialog::SetSettings(CVgfDocument* document, CAcquisitionSettings& settings, int index)
{
    m_document = document;
    m_settings = &settings;
    m_index = index;
    auto& list = settings.GetCompChannelSettings();
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return;
    const CCompChannelSettings& d = list[static_cast<size_t>(index)];
    const std::map<int, wxString> titles = SourceChannelTitles(settings, index);
    m_gas_channels.Fill(*m_gas_list, titles, d.m_sourceChannels[0], CChannelListFiller::Policy::NoLine);
    m_volume_channels.Fill(*m_volume_list, titles, d.m_sourceChannels[1], CChannelListFiller::Policy::NoLine);
    m_gas = d.m_sourceChannels[0];
    const bool co2 = d.m_functionOption == SUB_TYPE_CO2;
    m_gas_label->SetLabel((co2 ? _("CO2") : _("O2")) + wxS(" ") + _("Channel"));
    m_inhaled_label->SetLabel(co2 ? _("CO2 Conc. in Inhaled Air") : _("O2 Conc. in Inhaled Air"));
    // With fewer than two extra parameters, the weight and inhaled fields keep the values they
    // already show, at first 100 and 21.
    if (d.m_extraParameters.size() >= 2)
    {
        m_weight->SetValue(d.m_extraParameters[0]);
        m_inhaled->SetValue(d.m_extraParameters[1]);
    }
    // UpdateGraph reads both m_gas and m_work, so they have to be set before the call.
    std::copy(d.m_parameters, d.m_parameters + CCompChannelSettings::PARAMETER_COUNT, m_work);
    UpdateGraph();
}

void CVO2CalculationDialog::UpdateGraph()
{
    CDisplayChannel* display = m_document ? m_document->FindDsplChannelByMappedIndex(m_gas) : nullptr;
    const CChannelUnitsSettings* own = m_settings ? m_settings->GetChannelSettings(m_gas) : nullptr;
    // Without a display (no document) the gas channel's own settings give the range.
    m_units = display ? display->GetUnitsText() : own ? own->GetUnits() : wxString();
    // With neither a display nor settings, top and bottom are both 0. They are set before the mode
    // is chosen because the conversions below take no range of their own.
    m_top = static_cast<float>(display ? display->GetYMax() : own ? own->GetTop() : 0.0);
    m_bottom = static_cast<float>(display ? display->GetYMin() : own ? own->GetBottom() : 0.0);
    // A negative third parameter means that the two edges lead. Edges 6 and 4 give centre 5 and
    // width 2, which on a range of 0 to 20 are 25 and 10 percent.
    if (m_work[2] < 0.0)
    {
        const double c = (m_work[0] + m_work[1]) / 2.0;
        const double w = m_work[0] - m_work[1];
        UseLevelSpins(c, w);
        if (HasRange())
        {
            m_work[2] = LevelToPercent(c);
            m_work[3] = WidthToPercent(w);
        }
        SelectMode(false);
    }
    else
    {
        // The limits change before the values, so that the percentages are not set against limits
        // left from a band in units.
        UsePercentSpins(0.0, 100.0, 0.0, 100.0);
        m_threshold->SetValue(m_work[2]);
        m_tolerance->SetValue(m_work[3]);
        if (HasRange())
        {
            // The percentages lead here and the edges follow the present range. On a range of 0 to
            // 10, threshold 60 and tolerance 20 give centre 6 and half width 1, so the edges are 7
            // and 5.
            const double m = PercentToLevel(m_work[2]);
            const double h = PercentToWidth(m_work[3]) * 0.5;
            m_work[0] = m + h;
            m_work[1] = m - h;
        }
        SelectMode(true);
    }
    if (display)
    {
        CDisplaySnapshot shown;
        shown.Take(display);
        ShowPreview(shown.normalized.data(), shown.normalized.size(), display->GetColour());
        // The lines are placed in percent whatever the mode. The percentage is still negative if
        // there is no range or the centre lies below it, and both lines then meet at the middle.
        if (m_work[2] >= 0.0)
            PlaceLines(m_work[2], m_work[3]);
        else
            PlaceLines(50.0, 0.0);
    }
    else
        HidePreview();
    Refit();
}

void CVO2CalculationDialog::SetCompChSettingsToDialog(const CCompChannelSettings&, wxString, float, float,
                                                      const float*, int)
{
}

void CVO2CalculationDialog::GetCompChSettingsFromDialog(CCompChannelSettings& d)
{
    d.m_sourceChannels[0] = m_gas_channels.Selected(*m_gas_list, d.m_sourceChannels[0]);
    d.m_sourceChannels[1] = m_volume_channels.Selected(*m_volume_list, d.m_sourceChannels[1]);
    // Both numbers are in the unit of the current mode, so the mode must be tested before they are
    // used.
    const double t = m_threshold->GetValue();
    const double w = m_tolerance->GetValue();
    if (IsPercentMode())
    {
        d.m_parameters[2] = t;
        d.m_parameters[3] = w;
        // Without a range the percentages give no levels: the stored edges stay.
        if (HasRange())
        {
            const double m = PercentToLevel(t);
            const double h = PercentToWidth(w) * 0.5;
            d.m_parameters[0] = m + h;
            d.m_parameters[1] = m - h;
        }
    }
    else
    {
        // This reverses the mean and difference taken in UpdateGraph: threshold 5 and tolerance 2
        // give edges 6 and 4.
        d.m_parameters[0] = t + w * 0.5;
        d.m_parameters[1] = t - w * 0.5;
        // The negative value makes the next UpdateGraph start from the edges instead of the
        // percentages.
        d.m_parameters[2] = -1.0;
        d.m_parameters[3] = -1.0;
    }
    // The whole list is replaced, so it has exactly two entries afterwards, in the order in which
    // SetSettings reads them.
    d.m_extraParameters = {m_weight->GetValue(), m_inhaled->GetValue()};
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(
            wxString::Format(wxS("\t: ch1 = %d ch2 = %d \n"), d.m_sourceChannels[0], d.m_sourceChannels[1]));
}

void CVO2CalculationDialog::GetSettings(CAcquisitionSettings& settings)
{
    CExpressionKeypad::LogReadBackStart(wxS("CVO2CalculationDialog"), m_index);
    auto& list = settings.GetCompChannelSettings();
    if (m_index >= 0 && static_cast<size_t>(m_index) < list.size())
        GetCompChSettingsFromDialog(list[static_cast<size_t>(m_index)]);
}

void CVO2CalculationDialog::OnGasChannelSelected(wxCommandEvent&)
{
    m_gas = m_gas_channels.Selected(*m_gas_list, m_gas);
    UpdateGraph();
}

void CVO2CalculationDialog::OnVolumeChannelSelected(wxCommandEvent&)
{
    // Read on OK.
}

void CVO2CalculationDialog::OnPercentageSelected(wxCommandEvent&)
{
    if (!HasRange())
        return;
    // The fields still hold units here, and both are read before the spins change over. On a range
    // of 0 to 20, 5 and 2 become 25 and 10 percent. The band itself does not move, so the lines
    // stay where they are.
    const double t = LevelToPercent(m_threshold->GetValue());
    const double w = WidthToPercent(m_tolerance->GetValue());
    UsePercentSpins(0.0, 100.0, 0.0, 100.0);
    m_threshold->SetValue(t);
    m_tolerance->SetValue(w);
}

void CVO2CalculationDialog::OnAbsoluteValuesSelected(wxCommandEvent&)
{
    if (!HasRange())
        return;
    // Both arguments are worked out before the call changes the spins, so the percentages are read
    // while the fields still hold them.
    UseLevelSpins(PercentToLevel(m_threshold->GetValue()), PercentToWidth(m_tolerance->GetValue()));
}

// The dragged band comes in percent in both modes. In units mode it needs a range to be converted,
// and without one the fields keep their values.
void CVO2CalculationDialog::OnGraphCursorsMoved(wxCommandEvent&)
{
    double t = 0.0, w = 0.0;
    DraggedBand(t, w);
    if (IsPercentMode())
    {
        m_threshold->SetValue(t);
        m_tolerance->SetValue(w);
    }
    else if (HasRange())
    {
        m_threshold->SetValue(PercentToLevel(t));
        m_tolerance->SetValue(PercentToWidth(w));
    }
}

void CVO2CalculationDialog::OnLevelSpinChanged(wxSpinDoubleEvent&)
{
    // The flag tells whether the fields hold percentages or units.
    PlaceLinesFromFields(IsPercentMode());
}

int CVO2CalculationDialog::Edit(CFnSetupCall& call)
{
    CVO2CalculationDialog dialog(call.parent, ID_DIALOG, call.title);
    dialog.SetSettings(call.document, call.settings, call.index);
    const int result = dialog.ShowModal();
    // Any other result skips the write-back, and the band edited in the dialog is dropped with it.
    if (result == wxID_OK)
        dialog.GetSettings(call.settings);
    return result;
}
