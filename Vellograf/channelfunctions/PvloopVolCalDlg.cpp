/*
 * Turns two displayed channels into one scaled array, fits a line through the beats between two
 * cursors and keeps the parallel value for the computed channel. SetSettings fills the lists and
 * calls LoadChannelData, which rebuilds m_data for the raw chart and goes on to
 * CalculateParallelVolume. Later cursor moves enter at CalculateParallelVolume directly and reuse
 * m_data. ShowFit puts each result on screen and moves m_parallel when the fit is finite.
 * GetSettings writes the channels and m_parallel back, so it belongs after SetSettings, which sets
 * the index it needs.
 */
#include "channelfunctions/PvloopVolCalDlg.h"
#include "shared/FrameServices.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "shared/ResultsSheet.h"
#include "channelfunctions/OnlineCalcSetup.h"
#include "shared/SetupDialogBase.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/ChartEvents.h"
#include "charts/XYDataChart.h"
#include "document/VgfDocument.h"
#include "foundation/DiagnosticLog.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <span>

wxIMPLEMENT_DYNAMIC_CLASS(CPvloopVolCalDlg, wxDialog);

wxBEGIN_EVENT_TABLE(CPvloopVolCalDlg, wxDialog)
    EVT_COMBOBOX(CPvloopVolCalDlg::ID_PRESSURE_CHANNEL, CPvloopVolCalDlg::OnPressureChannelSelected)
    EVT_COMBOBOX(CPvloopVolCalDlg::ID_VOLUME_CHANNEL, CPvloopVolCalDlg::OnVolumeChannelSelected)
    EVT_BUTTON(CPvloopVolCalDlg::ID_EXPORT, CPvloopVolCalDlg::OnPvVolcalExportButtonClick)
    EVT_COMMAND(CPvloopVolCalDlg::ID_RAW_CHART, wxEVT_CHART_CURSOR_MOVED, CPvloopVolCalDlg::OnRawGraphCursorChanged)
wxEND_EVENT_TABLE()

CPvloopVolCalDlg::CPvloopVolCalDlg()
{
    Init();
}

CPvloopVolCalDlg::CPvloopVolCalDlg(wxWindow* parent, int mode, wxWindowID id, const wxString& caption,
                                   const wxPoint& pos, const wxSize& size, long style)
{
    // The order matters: Init gives the members their start values, m_mode is set next, and Create
    // comes last because CreateControls reads m_mode for the label of the volume list. A mode
    // other than MODE_CONDUCTANCE counts as MODE_VOLUME.
    Init();
    m_mode = mode == MODE_CONDUCTANCE ? MODE_CONDUCTANCE : MODE_VOLUME;
    Create(parent, id, caption, pos, size, style);
}

CPvloopVolCalDlg::~CPvloopVolCalDlg() = default;

bool CPvloopVolCalDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                              const wxSize& size, long style)
{
    // This class derives from wxDialog, not from CSetupDialogBase, so it borrows the static helper
    // and hands it CreateControls as a callback.
    return CSetupDialogBase::CreateDialogWindow(*this, parent, id, caption, pos, ScaledDialogSize(size), style,
                                                [this] { CreateControls(); });
}

// Leaves m_mode and the control pointers alone; their start values come from the class definition.
void CPvloopVolCalDlg::Init()
{
    m_alpha = 1.0f;
    m_cur_ch_index = -1;
    m_sample_count = 0;
    m_data.clear();
    m_volume_top = m_volume_bottom = 0.0f;
    m_parallel = 0.0;
    m_units = wxS("uL");
    // Two points are enough for the ESV = EDV diagonal. It runs through the square from 0 to 1 in
    // which ShowFit draws the regression line, and beyond it on the low side.
    m_identity = {{-1.0, -1.0}, {1.0, 1.0}};
}

wxString CPvloopVolCalDlg::DefaultTitle()
{
    return _("PVLoop Volume Calibration Dialog");
}

void CPvloopVolCalDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    m_raw_chart = new CkymBaseChart(this, ID_RAW_CHART, wxDefaultPosition, wxSize(ScaledPixels(600), ScaledPixels(100)),
                                    wxBORDER_SUNKEN);
    m_raw_chart->SetMinSize(wxSize(ScaledPixels(600), ScaledPixels(100)));
    top->Add(m_raw_chart, 0, wxEXPAND | wxALL, 2);
    top->Add(new wxStaticText(this, wxID_STATIC,
                              _("Using the 2 curspors, select the region corresponding to the injection of the saline "
                                "bolus.")),
             0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* halves = new wxBoxSizer(wxHORIZONTAL);
    top->Add(halves, 1, wxEXPAND | wxALL, 0);
    auto* left = new wxBoxSizer(wxVERTICAL);
    halves->Add(left, 1, wxEXPAND | wxALL, 0);
    auto* lists = new wxFlexGridSizer(2, 0, 0);
    left->Add(lists, 0, wxEXPAND | wxALL, 0);
    auto listRow = [&](const wxString& label, int id) {
        lists->Add(new wxStaticText(this, wxID_STATIC, label), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
        auto* list =
            new wxComboBox(this, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_READONLY);
        lists->Add(list, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
        return list;
    };
    m_pressure_list = listRow(_("Pressure") + wxS(" ") + _("Channel"), ID_PRESSURE_CHANNEL);
    m_volume_list = listRow((m_mode == MODE_CONDUCTANCE ? _("Conductance") : _("Volume")) + wxS(" ") + _("Channel"),
                            ID_VOLUME_CHANNEL);
    m_table = new CResultsSheet(this, ID_TABLE, wxDefaultPosition, wxSize(-1, ScaledPixels(150)), wxBORDER_SUNKEN);
    // The table starts without rows; ShowFit creates it anew with one row per beat.
    m_table->CreateTable(0, 2);
    m_table->SetColLabel(0, _("EDV"));
    m_table->SetColLabel(1, _("ESV"));
    m_table->SetRowLabelColumnWidth(ScaledPixels(40));
    left->Add(m_table, 1, wxEXPAND | wxALL, 5);

    auto* right = new wxBoxSizer(wxVERTICAL);
    halves->Add(right, 1, wxEXPAND | wxALL, 0);
    m_xy_chart = new CXYDataChart(this, ID_XY_CHART, wxDefaultPosition, wxSize(-1, ScaledPixels(200)));
    m_xy_chart->SetBackgroundColour(*wxWHITE);
    m_xy_chart->SetMinSize(wxSize(ScaledPixels(200), ScaledPixels(200)));
    right->Add(m_xy_chart, 1, wxEXPAND | wxALL, 5);
    auto label = [&](int id, const wxString& text) {
        auto* l = new wxStaticText(this, id, text);
        right->Add(l, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
        return l;
    };
    m_equation = label(ID_EQUATION, _("Equation:"));
    m_r_value = label(ID_R_VALUE, _("R Value"));
    m_sse = label(ID_SSE, wxS("SSE"));
    m_parallel_label = label(ID_PARALLEL, _("Parallel Volume:"));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
    buttons->Add(new wxButton(this, ID_EXPORT, _("Export")), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, _("&Cancel")), 0, wxALL, 5);
    auto* ok = new wxButton(this, wxID_OK, _("&OK"));
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, 5);
}

// Needs the controls, so the dialog must have been created before. An index outside the computed
// channels gives sources of -1; the volume list then normally stays empty and LoadChannelData
// returns without doing anything.
void CPvloopVolCalDlg::SetSettings(CAcquisitionSettings& settings, int index, float alpha)
{
    m_alpha = alpha;
    m_cur_ch_index = index;
    // A finder given through SetDisplayFinder beforehand is kept. The default one captures the
    // bare document pointer, so the document must outlive its use here.
    if (!m_find_display)
        if (CVgfDocument* document = IApplicationDocument::Get())
            m_find_display = [document](int channel) { return document->FindDsplChannelByMappedIndex(channel); };

    std::map<int, wxString> titles;
    settings.GetChannelTitleMap(titles);
    m_pressure_list->Clear();
    m_volume_list->Clear();
    const auto& list = settings.GetCompChannelSettings();
    const bool known = index >= 0 && static_cast<size_t>(index) < list.size();
    // Source 0 is the volume or conductance channel and source 1 the pressure channel; GetSettings
    // writes them back in the same order.
    const int source = known ? list[static_cast<size_t>(index)].m_sourceChannels[0] : -1;
    const int pressure = known ? list[static_cast<size_t>(index)].m_sourceChannels[1] : -1;
    // Only channels before this one: a later computed channel may read this one.
    for (const auto& [number, title] : titles)
    {
        // Computed channels are numbered from 128. With index 2, numbers up to 129 pass, while
        // 130, the channel being set up, and those after it are left out.
        if (number >= 128 + index)
            continue;
        // The channel number travels as the item's client data, because skipped channels make list
        // positions differ from channel numbers.
        void* data = reinterpret_cast<void*>(static_cast<intptr_t>(number));
        m_pressure_list->Append(title, data);
        if (number == source)
        {
            // The volume list gets this one entry at most, hence selection 0. If the source has no
            // title or was left out above, the list stays empty.
            m_volume_list->Append(title, data);
            m_volume_list->SetSelection(0);
        }
        if (number == pressure)
            m_pressure_list->SetSelection(static_cast<int>(m_pressure_list->GetCount()) - 1);
    }

    m_xy_chart->SetCursorMode(0, 0, 1, CkymBaseChart::IsOnline());
    // Loading comes before the cursors are placed, as it sets m_sample_count: 1000 samples put the
    // cursors at 300 and 600.
    LoadChannelData();
    // No calculation yet: the results come with the first cursor move.
    m_raw_chart->SetCursorPositions(static_cast<float>(0.3 * m_sample_count),
                                    static_cast<float>(0.6 * m_sample_count));
}

// Every early return leaves the chart, the array and the last results as they were, for instance
// when a list has no selection or a channel is not found.
void CPvloopVolCalDlg::LoadChannelData()
{
    if (m_pressure_list->GetSelection() == wxNOT_FOUND || m_volume_list->GetSelection() == wxNOT_FOUND ||
        !m_find_display)
        return;
    const int pressureNumber = OnlineCalcSetup::SelectedChannel(*m_pressure_list);
    const int volumeNumber = OnlineCalcSetup::SelectedChannel(*m_volume_list);
    CDisplayChannel* pressure = m_find_display(pressureNumber);
    CDisplayChannel* volume = m_find_display(volumeNumber);
    if (!pressure || !volume)
        return;
    m_sample_count = std::max(DisplayState().m_num_data_points, 0);
    const size_t n = static_cast<size_t>(m_sample_count);
    // One block holds both traces: n pressure values, then n volume values.
    // CalculateParallelVolume splits it at the same place.
    std::vector<float> data(2 * n);
    for (size_t i = 0; i < n; ++i)
    {
        // Pressure goes into the upper half of the chart and volume into the lower half, so that
        // the traces do not overlap: a normalized 0.4 becomes 0.7 for pressure and 0.2 for volume.
        data[i] = 0.5f + 0.5f * pressure->GetNormalizedValue(static_cast<int>(i));
        data[n + i] = 0.5f * volume->GetNormalizedValue(static_cast<int>(i));
    }
    // The display limits are read in the same pass as the samples, because the fit receives scaled
    // volumes and needs the limits that belong to them.
    m_volume_top = static_cast<float>(volume->GetYMax());
    m_volume_bottom = static_cast<float>(volume->GetYMin());
    // The chart keeps a pointer to the array: the new one replaces the old only
    // when the chart is handed it.
    m_raw_chart->SetCursorMode(2, 0, 1, CkymBaseChart::IsOnline());
    // After the swap the local vector owns the old array until the function returns, so the
    // chart's old pointer stays valid until SetData replaces it.
    m_data.swap(data);
    m_raw_chart->SetData(m_data.data(), m_sample_count, 2, nullptr);
    m_units = volume->GetUnitsText();
    // The same channel in both lists is drawn but not fitted, and the results of the previous pair
    // stay on display.
    if (pressure != volume)
        CalculateParallelVolume();
}

// Works on the array already loaded and on the cursors as they stand. The member hides the free
// function of the same name, so the call below needs the leading ::.
void CPvloopVolCalDlg::CalculateParallelVolume()
{
    const size_t n = static_cast<size_t>(m_sample_count);
    if (m_data.size() < 2 * n || n == 0)
        return;
    // The spans only view m_data; nothing is copied. The size test above makes sure that both
    // halves are there, and that there is at least one sample.
    const std::span<const float> all(m_data.data(), 2 * n);
    CParallelVolumeFit fit;
    if (!::CalculateParallelVolume(all.first(n), all.subspan(n), m_raw_chart->m_cursor_pos[0],
                                   m_raw_chart->m_cursor_pos[1], m_volume_top, m_volume_bottom, m_alpha, fit))
        return;
    ShowFit(fit);
}

// Lists the beats in either case, then takes one of two ways: a finite fit replaces m_parallel,
// the labels and both plotted series, while any other fit keeps m_parallel and empties the series.
void CPvloopVolCalDlg::ShowFit(const CParallelVolumeFit& fit)
{
    // The edv and esv vectors run in step, one entry per beat, so the size of the first serves for
    // both.
    const int beats = static_cast<int>(fit.edv.size());
    m_table->CreateTable(beats, 2);
    m_table->SetColLabel(0, _("EDV"));
    m_table->SetColLabel(1, _("ESV"));
    for (int k = 0; k < beats; ++k)
    {
        m_table->SetRowLabel(k, wxString::Format("%d", k + 1));
        m_table->SetCellText(k, 0, wxString::Format("%f", fit.edv[static_cast<size_t>(k)]));
        m_table->SetCellText(k, 1, wxString::Format("%f", fit.esv[static_cast<size_t>(k)]));
    }
    const bool conductance = m_mode == MODE_CONDUCTANCE;
    const wxString parallelName = conductance ? _("Parallel Conductance") : _("Parallel Volume");
    if (!fit.IsFinite())
    {
        // The parallel value stays as the last finite calculation left it, so
        // that OK never stores a value that is no number.
        // The reason where the equation stands; the parallel value says it is kept.
        m_equation->SetLabel(_("Equation") + wxS(": ") +
                             (m_alpha == 0.0f ? _("none, alpha is 0") : _("none, the beats' EDV are all equal")));
        m_r_value->SetLabel(_("R Value") + wxS(" = -"));
        m_sse->SetLabel(wxS("SSE"));
        m_parallel_label->SetLabel(parallelName + wxString::Format(" = %f %s ", m_parallel, m_units) + _("(kept)"));
        // Emptying both series takes the previous beats and line off the chart, leaving the
        // diagonal.
        m_cycle_points.clear();
        m_regression.clear();
        m_xy_chart->SetData({&m_cycle_points, &m_empty, &m_identity, &m_regression},
                            {*wxBLACK, *wxLIGHT_GREY, *wxGREEN, *wxBLUE}, {});
        Layout();
        return;
    }
    m_parallel = fit.parallel;
    m_parallel_label->SetLabel(parallelName + wxString::Format(" = %f %s", fit.parallel, m_units));
    m_equation->SetLabel(_("Equation") + wxString::Format(conductance ? ": Ges = %f*Ged + %f" : ": Ves = %f*Ved + %f",
                                                          fit.slope, fit.intercept));
    m_r_value->SetLabel(_("R Value") + wxString::Format(" = %f", fit.r));
    m_sse->SetLabel(wxString::Format(_("Sum of Squared Errors = %f"), fit.sse));

    m_cycle_points.clear();
    for (size_t k = 0; k < fit.edv.size(); ++k)
        m_cycle_points.push_back({fit.Fraction(fit.edv[k]), fit.Fraction(fit.esv[k])});
    // The line needs just its two ends: x = 0 stands for fit.lo and x = 1 for fit.hi. With lo 20,
    // hi 60, slope 0.5 and intercept 10, the ESV values are 20 and 40 before Fraction scales them.
    m_regression = {{0.0, fit.Fraction(fit.slope * fit.lo + fit.intercept)},
                    {1.0, fit.Fraction(fit.slope * fit.hi + fit.intercept)}};
    // Colours go with the series by position: beats black, the empty series grey, the diagonal
    // green and the regression blue.
    m_xy_chart->SetData({&m_cycle_points, &m_empty, &m_identity, &m_regression},
                        {*wxBLACK, *wxLIGHT_GREY, *wxGREEN, *wxBLUE}, {});
    // The new label texts differ in length from the old ones, so the sizers have to place them
    // again.
    Layout();
}

// A list without a selection leaves its source channel unchanged, but the parallel value is
// written for any valid index. It is 0 if no finite fit was made since Init.
void CPvloopVolCalDlg::GetSettings(CAcquisitionSettings& settings)
{
    WriteDiagnosticLog(wxString::Format(wxT("CPvloopVolCalDlg::GetSettings: m_cur_ch_index = %d \n"), m_cur_ch_index));
    auto& list = settings.GetCompChannelSettings();
    if (m_cur_ch_index < 0 || static_cast<size_t>(m_cur_ch_index) >= list.size())
        return;
    CCompChannelSettings& definition = list[static_cast<size_t>(m_cur_ch_index)];
    if (m_volume_list->GetSelection() != wxNOT_FOUND)
        definition.m_sourceChannels[0] = OnlineCalcSetup::SelectedChannel(*m_volume_list);
    if (m_pressure_list->GetSelection() != wxNOT_FOUND)
        definition.m_sourceChannels[1] = OnlineCalcSetup::SelectedChannel(*m_pressure_list);
    definition.m_parameters[0] = m_parallel;
    WriteDiagnosticLog(wxString::Format(wxT("\t: ch1 = %d ch2 = %d \n"), definition.m_sourceChannels[0],
                                        definition.m_sourceChannels[1]));
}

void CPvloopVolCalDlg::OnPressureChannelSelected(wxCommandEvent&)
{
    LoadChannelData();
}

void CPvloopVolCalDlg::OnVolumeChannelSelected(wxCommandEvent&)
{
    LoadChannelData();
}

void CPvloopVolCalDlg::OnPvVolcalExportButtonClick(wxCommandEvent&)
{
    wxLogMessage("%s", "Not Yet Implemented");
}

// Runs for each cursor event of the raw chart; the channels are not read again, so the fit follows
// a drag.
void CPvloopVolCalDlg::OnRawGraphCursorChanged(wxCommandEvent&)
{
    CalculateParallelVolume();
}
