/*
 * Edits the record of a spirometer channel and calibrates its flow measurement from the samples
 * between two cursors on a graph of the raw channel. Edit drives it: the constructor builds the
 * controls that the sub type needs, SetCompChSettingsToDialog fills them, and after OK
 * GetCompChSettingsFromDialog writes them back. Much of the record is a list of numbers known by
 * position alone, so the filling and the writing method must agree on each index. The flow-head
 * curve has no controls of its own: it lives in m_curve, which calibrating, loading, saving and
 * both transfer methods share.
 */
#include "channelfunctions/SpiroCalSetupDialog.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "channelfunctions/DefinitionLogLine.h"
#include "channelfunctions/FnSetupRegistry.h"
#include "shared/SetupDialogBase.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/KymBaseChart.h"
#include "computed/KymOnlineSpirometerFunctions.h"
#include "shared/FrameIds.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(CSpiroCalDlg, wxDialog);

wxBEGIN_EVENT_TABLE(CSpiroCalDlg, wxDialog)
    EVT_COMBOBOX(CSpiroCalDlg::ID_RESET_MODE, CSpiroCalDlg::OnResetModeSelected)
    EVT_BUTTON(CSpiroCalDlg::ID_CALIBRATE, CSpiroCalDlg::OnCalibrate)
    EVT_CHOICE(CSpiroCalDlg::ID_FLOW_HEAD, CSpiroCalDlg::OnTypeSelected)
    EVT_CHOICE(CSpiroCalDlg::ID_SPIROMETER, CSpiroCalDlg::OnTypeSelected)
    EVT_CHOICE(CSpiroCalDlg::ID_PRESSURE_SOURCE, CSpiroCalDlg::OnPressureSourceSelected)
    EVT_CHOICE(CSpiroCalDlg::ID_BASELINE_MODE, CSpiroCalDlg::OnBaselineModeSelected)
    EVT_BUTTON(CSpiroCalDlg::ID_SET_BASELINE, CSpiroCalDlg::OnSetBaselineToMean)
    EVT_BUTTON(CSpiroCalDlg::ID_LOAD, CSpiroCalDlg::OnLoadCalibration)
    EVT_BUTTON(CSpiroCalDlg::ID_SAVE, CSpiroCalDlg::OnSaveCalibration)
wxEND_EVENT_TABLE()

namespace spiro_setup
{
// These are positions in the spirometer choice of CreateControls, and they are stored in the
// record as such.
constexpr int SPIRO_TL769 = 0;
constexpr int SPIRO_QVMU = 1;
constexpr int SPIRO_VESK = 3;
constexpr int SPIROMETERS = 4;
constexpr int FLOW_HEADS = 5;
// The list in the record starts with this many single values; the conductances of a calibrated
// flow head follow from index 13 on.
constexpr int LEADING_VALUES = 13;
constexpr int RECORD_RESET_MODES = 4;

// mmHg per unit of the pressure choice: mmHg, mBar, kPa, PSI (1 mmHg = 0.133322 kPa).
constexpr double KPA_PER_MMHG = 0.133322;
// Indexed by the position in the pressure unit choice, so both must keep the same order. Example:
// 1013.25 mBar x 0.1 / 0.133322 gives 760 mmHg.
const double PRESSURE_FACTORS[] = {1.0, 0.1 / KPA_PER_MMHG, 1.0 / KPA_PER_MMHG, 6.894757 / KPA_PER_MMHG};

// %g keeps six significant digits, so 1.2345678 is shown as 1.23457 and that is what reading the
// box gives back.
wxString G(double value)
{
    return wxString::Format(wxS("%g"), value);
}

// A box that does not convert leaves the value as it was.
void Read(const wxTextCtrl* box, double& value)
{
    double v = 0.0;
    if (box && box->GetValue().ToDouble(&v))
        value = v;
}

// Only whole degrees count: 21.9 is looked up as 21.
double Svp(double t)
{
    return CKymOnlineSpirometerBase::SaturatedVapourPressure(std::trunc(t));
}

// Turns a stored number into a list position: with a count of 5, 2.9 gives 2, while 7 gives 0.
int Position(double value, int count)
{
    // Converting NaN or infinity to an integer is undefined, so they are caught before the cast.
    if (!std::isfinite(value))
        return 0;
    const auto p = static_cast<long long>(std::trunc(value));
    // A negative position from a damaged record falls back to the first entry.
    return p >= 0 && p < count ? static_cast<int>(p) : 0;
}
} // namespace spiro_setup

using namespace spiro_setup;

CSpiroCalDlg::CSpiroCalDlg(wxWindow* parent, int subType, wxWindowID id, const wxString& title, const wxPoint& pos,
                           const wxSize& size, long style)
{
    // The order matters: Init sets the sub type to 0, so the real one is assigned after it, and
    // CreateControls reads the sub type to decide which rows to make, so the window comes last.
    Init();
    m_sub_type = subType;
    CSetupDialogBase::CreateDialogWindow(*this, parent, id, title, pos, ScaledDialogSize(size), style,
                                         [this] { CreateControls(); });
}

void CSpiroCalDlg::Init()
{
    m_sub_type = 0;
    m_settings = nullptr;
    m_raw = nullptr;
    m_index = -1;
    m_display_length = 0;
    m_file_name.clear();
    m_curve = spiro_calibration::SCurve();
    m_calibrated_at = wxDateTime();
}

void CSpiroCalDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    // The grid fills row by row, three cells each. A row with only two controls needs an empty
    // label as its third cell, or the following rows would shift by a column.
    auto* grid = new wxFlexGridSizer(3, 0, 0);
    grid->AddGrowableCol(1);
    top->Add(grid, 0, wxEXPAND | wxALL, 5);
    const int cell = wxALIGN_CENTER_VERTICAL | wxALL;
    auto label = [&](const wxString& text, int id = wxID_STATIC) {
        auto* l = new wxStaticText(this, id, text);
        grid->Add(l, 0, cell, 5);
        return l;
    };

    label(_("Spirometer"));
    const wxString spirometers[] = {wxS("TL-769"), wxS("QV-MU"), wxS("TLH-769"), wxS("Vesk")};
    m_spirometer = new wxChoice(this, ID_SPIROMETER, wxDefaultPosition, wxDefaultSize, 4, spirometers);
    m_spirometer->SetSelection(0);
    grid->Add(m_spirometer, 0, cell, 5);
    label(wxEmptyString);

    m_flow_head_label = label(_("Type of Flowhead"));
    // The position is stored in the record and compared with the HEAD_ constants, so entries
    // cannot be reordered freely.
    const wxString heads[] = {wxS("300"), wxS("1000"), wxS("166Y"), wxS("Calibrated"), wxS("TL8")};
    m_flow_head = new wxChoice(this, ID_FLOW_HEAD, wxDefaultPosition, wxDefaultSize, 5, heads);
    m_flow_head->SetSelection(0);
    grid->Add(m_flow_head, 0, cell, 5);
    label(wxEmptyString);

    m_curve_label = label(wxS("Calibration Curve Data:"));
    auto* files = new wxBoxSizer(wxHORIZONTAL);
    m_load = new wxButton(this, ID_LOAD, _("Load"));
    m_save = new wxButton(this, ID_SAVE, _("Save"));
    files->Add(m_load, 0, wxRIGHT, 5);
    files->Add(m_save, 0);
    grid->Add(files, 0, cell, 5);
    m_file_label = label(wxEmptyString, ID_FILE_NAME);

    m_vpl_label = label(_("Spirometer Calibration : 1 Liter = "), ID_VPL_LABEL);
    m_vpl = new wxTextCtrl(this, ID_VPL, wxEmptyString);
    grid->Add(m_vpl, 0, cell | wxEXPAND, 2);
    m_vpl_unit = label(_("Volts"), ID_VPL_UNIT);

    // Sub type 8 has no reset row. Code that touches the reset controls has to test the sub type
    // first, as both transfer methods do.
    if (m_sub_type != 8)
    {
        const wxString modes[] = {_("No Reset"), _("Reset After"), _("Reset Every Cycle"), _("Time Constant")};
        m_reset_mode = new wxComboBox(this, ID_RESET_MODE, modes[0], wxDefaultPosition, wxDefaultSize, 4, modes,
                                      wxCB_READONLY);
        m_reset_mode->SetSelection(0);
        grid->Add(m_reset_mode, 0, cell, 5);
        m_reset_time = new wxTextCtrl(this, ID_RESET_TIME, wxEmptyString);
        grid->Add(m_reset_time, 0, cell | wxEXPAND, 2);
        m_reset_unit = label(_("sec"), ID_RESET_UNIT);
    }
    if (HasAtmosphere())
    {
        const wxString sources[] = {_("Atmospheric Pressure =")};
        // Starts with the typed pressure alone; UpdateControls adds and removes the second source
        // as the spirometer changes.
        m_pressure_source = new wxChoice(this, ID_PRESSURE_SOURCE, wxDefaultPosition, wxDefaultSize, 1, sources);
        m_pressure_source->SetSelection(0);
        grid->Add(m_pressure_source, 0, cell, 5);
        m_pressure = new wxTextCtrl(this, ID_PRESSURE, wxS("760"));
        grid->Add(m_pressure, 0, cell | wxEXPAND, 5);
        const wxString units[] = {_("mmHg"), _("mBar"), _("kPa"), _("PSI")};
        m_pressure_unit = new wxChoice(this, ID_PRESSURE_UNIT, wxDefaultPosition, wxDefaultSize, 4, units);
        m_pressure_unit->SetSelection(0);
        grid->Add(m_pressure_unit, 0, cell, 5);
    }
    if (HasInhaledAndHumidity())
    {
        label(_("Temperature of Inhaled Air="));
        m_inhaled = new wxTextCtrl(this, ID_INHALED, wxS("21"));
        grid->Add(m_inhaled, 0, cell | wxEXPAND, 5);
        label(wxS("°C"));
    }
    if (HasAtmosphere())
    {
        label(m_sub_type == 8 ? _("Mixing Chamber Temp.\n(Avg of 37deg and Room Temp)")
                              : wxGetTranslation(wxS("Temperature of Exhaled Air (typ. 29°C)=")));
        m_exhaled = new wxTextCtrl(this, ID_EXHALED, wxS("29"));
        grid->Add(m_exhaled, 0, cell | wxEXPAND, 5);
        label(wxS("°C"));
    }
    if (HasInhaledAndHumidity())
    {
        label(_("Atmospheric Relative Humidity ="));
        m_humidity = new wxTextCtrl(this, ID_HUMIDITY, wxS("60"));
        grid->Add(m_humidity, 0, cell | wxEXPAND, 5);
        label(wxS("%"));
    }

    // Scaling 1000 pixels gives the scale factor with three decimals: a result of 1500 means 1.5,
    // and the graph asks for 600 x 105.
    const double scale = ScaledPixels(1000) / 1000.0;
    m_graph = new CkymBaseChart(this, ID_GRAPH, wxDefaultPosition,
                                wxSize(static_cast<int>(400 * scale), static_cast<int>(70 * scale)), wxSUNKEN_BORDER);
    m_graph->SetName(wxS("SpiroCal Graph"));
    top->Add(m_graph, 1, wxEXPAND | wxALL, 5);

    auto* baseline = new wxBoxSizer(wxHORIZONTAL);
    top->Add(baseline, 0, wxEXPAND | wxALL, 5);
    // The mode decides what the number beside it means: in mode 0 a time in seconds, in mode 1 a
    // signal level.
    const wxString baselineModes[] = {_("Baseline: Use first"), _("Baseline =")};
    m_baseline_mode = new wxChoice(this, ID_BASELINE_MODE, wxDefaultPosition, wxDefaultSize, 2, baselineModes);
    m_baseline_mode->SetSelection(0);
    baseline->Add(m_baseline_mode, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_baseline = new wxTextCtrl(this, ID_BASELINE, wxEmptyString);
    baseline->Add(m_baseline, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_baseline_unit = new wxStaticText(this, wxID_STATIC, _("seconds as zero"));
    baseline->Add(m_baseline_unit, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_set_baseline = new wxButton(this, ID_SET_BASELINE, _("Set Baseline to mean value between cursors"));
    baseline->Add(m_set_baseline, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _("Volume Calibration"));
    top->Add(box, 0, wxEXPAND | wxALL, 5);
    auto* syringe = new wxBoxSizer(wxHORIZONTAL);
    box->Add(syringe, 0, wxALL, 0);
    m_syringe_label = new wxStaticText(box->GetStaticBox(), wxID_STATIC, _("Syringe Volume"));
    syringe->Add(m_syringe_label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_syringe = new wxTextCtrl(box->GetStaticBox(), ID_SYRINGE, wxS("3"));
    syringe->Add(m_syringe, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_syringe_unit = new wxStaticText(box->GetStaticBox(), ID_SYRINGE_UNIT, _("Liters"));
    syringe->Add(m_syringe_unit, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    box->Add(new wxStaticText(box->GetStaticBox(), ID_HINT,
                              _("Position the two cursors so that the calibration data is between the cursors.")),
             1, wxEXPAND | wxALL, 5);
    box->Add(new wxButton(box->GetStaticBox(), ID_CALIBRATE, _("Calibrate")), 0, wxALL, 5);
    m_status = new wxStaticText(box->GetStaticBox(), ID_STATUS, wxEmptyString);
    m_status->SetFont(m_status->GetFont().Bold());
    box->Add(m_status, 0, wxEXPAND | wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer();
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();
    top->Add(buttons, 0, wxEXPAND | wxALL, 5);
}

void CSpiroCalDlg::ShowFileName()
{
    m_file_label->SetLabel(m_file_name);
}

void CSpiroCalDlg::SetCompChSettingsToDialog(CAcquisitionSettings& settings, CDisplayChannel* raw, int index)
{
    // Kept before the index is checked, because the calibration uses the raw channel and the
    // settings' sampling speed later on.
    m_settings = &settings;
    m_raw = raw;
    m_index = index;
    auto& records = settings.GetCompChannelSettings();
    if (index < 0 || static_cast<size_t>(index) >= records.size())
        return;
    CCompChannelSettings& record = records[static_cast<size_t>(index)];
    const std::vector<double>& list = record.m_extraParameters;
    const size_t n = list.size();

    if (raw)
    {
        m_graph->SetCursorMode(2, 0, 1, false);
        m_graph->SetSharedOption(false);
        m_graph->SetDisplayChannel(raw);
        m_display_length = DisplayState().m_num_data_points;
        // The cursors start 2% inside both ends: for 1000 points at 20 and 980.
        m_graph->SetCursorPositions(static_cast<float>(m_display_length / 50),
                                    static_cast<float>(49 * m_display_length / 50));
    }
    else
    {
        // Without a raw channel there is nothing to calibrate from. The length of 0 is what makes
        // the calibration and baseline code take no samples.
        m_graph->Hide();
        m_display_length = 0;
        m_syringe_label->Hide();
        m_syringe->Hide();
        m_syringe_unit->Hide();
    }
    if (GetParent() && GetParent()->GetId() == ID_MAIN_WINDOW)
        m_status->SetLabel(_("Not Calibrated!!!"));

    m_vpl->ChangeValue(G(record.GetParameter(4)));
    // An expression of "A" stands for no file name; other text is shown as the calibration's name.
    m_file_name = record.m_expression == wxS("A") ? wxString() : record.m_expression;
    ShowFileName();

    const double stored = record.GetParameter(2);
    // Clamped before the cast, since converting a double outside the range of int is undefined.
    // NaN or infinity becomes -1, which matches no mode below.
    const int mode = std::isfinite(stored) ? static_cast<int>(std::clamp(std::trunc(stored), -1e9, 1e9)) : -1;
    // This and the resets of parameter 1 below change the record while the dialog is being filled,
    // not on OK.
    if (m_sub_type == 8)
        record.SetParameter(2, 0.0);
    else
    {
        if (mode == 0 || mode == 2 || mode == 5)
            record.SetParameter(1, 0.0);
        const bool timed = mode == 1 || mode == 3;
        // Only modes 1 and 3 use a time, so the box and its unit are hidden for the others named
        // here. A mode that is not named leaves them as they were created.
        if (mode == 0 || timed || mode == 2 || mode == 5)
        {
            m_reset_time->Show(timed);
            m_reset_unit->Show(timed);
        }
        // Mode 5 is accepted above but has no entry in the list, so the selection stays on the
        // first one.
        if (mode >= 0 && mode < RECORD_RESET_MODES)
            m_reset_mode->SetSelection(mode);
        m_reset_time->ChangeValue(G(record.GetParameter(1)));
    }
    m_baseline->ChangeValue(G(record.GetParameter(3)));

    if (HasAtmosphere())
    {
        // Fewer than three values are taken as no stored atmosphere, and fixed starting values are
        // shown instead.
        if (n < 3)
        {
            m_pressure->ChangeValue(wxS("760"));
            if (m_inhaled)
                m_inhaled->ChangeValue(wxS("0"));
            m_exhaled->ChangeValue(wxS("0"));
            if (m_humidity)
                m_humidity->ChangeValue(wxS("50"));
        }
        else
        {
            // Stored in mmHg whatever unit was entered. That fits the unit choice, which
            // CreateControls leaves on its first entry, mmHg.
            m_pressure->ChangeValue(G(list[0]));
            if (m_inhaled)
                m_inhaled->ChangeValue(G(list[1]));
            if (m_humidity)
            {
                if (n >= 6)
                    m_humidity->ChangeValue(G(list[5]));
                else
                {
                    // A list of fewer than six values has no humidity, so it is worked back from
                    // the vapour pressure in list[2], the reverse of the formula in
                    // GetCompChSettingsFromDialog. Half the saturated pressure gives 50%; results
                    // above 100 are cut to 100, and a temperature outside 15 to 30 gives 60%.
                    const double t = std::trunc(list[1]);
                    const double h = t >= 15 && t <= 30 ? std::min(100.0, list[2] * 100.0 / Svp(t)) : 60.0;
                    m_humidity->ChangeValue(G(h));
                }
            }
            if (n >= 5)
                m_exhaled->ChangeValue(G(list[4]));
        }
    }
    // Shorter lists are accepted: each position is read only if the list reaches its index, and
    // otherwise the first entry is chosen.
    m_flow_head->SetSelection(n >= 4 ? Position(list[3], FLOW_HEADS) : 0);
    m_spirometer->SetSelection(n >= 11 ? Position(list[10], SPIROMETERS) : 0);
    // The source list still has one entry here; "Internal Barometric Sensor"
    // comes with UpdateControls for the spirometers that have it.
    const int source = n >= 12 ? Position(list[11], 2) : 0;
    m_baseline_mode->SetSelection(n >= 7 ? Position(list[6], 2) : 0);
    UpdateBaselineControls();
    UpdateControls();
    // The first UpdateControls may have added the internal sensor and selected it, so the stored
    // source is applied only now, and a second call shows or hides the typed pressure to match. A
    // stored 1 is ignored when the spirometer offers one source.
    if (m_pressure_source && source < static_cast<int>(m_pressure_source->GetCount()))
    {
        m_pressure_source->SetSelection(source);
        UpdateControls();
    }

    // Tested after UpdateControls, which may itself have set the head to calibrated for the Vesk.
    // A list of exactly 13 values holds no conductances, and m_curve then stays as it was.
    if (m_flow_head->GetSelection() == spiro_calibration::HEAD_CALIBRATED && n > LEADING_VALUES)
    {
        m_curve.step = list[7];
        // Position serves as a range check here: a version outside 0 to 999999 becomes 0.
        m_curve.version = Position(list[8], 1000000);
        m_curve.volume_factor = list[9];
        m_curve.conductance.assign(list.begin() + LEADING_VALUES, list.end());
    }
}

void CSpiroCalDlg::GetCompChSettingsFromDialog(CCompChannelSettings& record)
{
    if (m_sub_type == 8)
        record.SetParameter(2, 0.0);
    else
    {
        const int mode = m_reset_mode->GetSelection();
        record.SetParameter(2, mode);
        if (mode == 1 || mode == 3)
        {
            // Starts from the stored value, so that text that is not a number leaves the parameter
            // unchanged. Parameters 4 and 3 below work the same way.
            double p1 = record.GetParameter(1);
            Read(m_reset_time, p1);
            record.SetParameter(1, p1);
        }
        else
            record.SetParameter(1, 0.0);
    }
    double p4 = record.GetParameter(4);
    Read(m_vpl, p4);
    record.SetParameter(4, p4);
    double p3 = record.GetParameter(3);
    Read(m_baseline, p3);
    record.SetParameter(3, p3);

    // These values go into the record for sub types that do not show the atmosphere rows.
    double pressure = 760.0;
    double inhaled = 0.0;
    double vapour = 0.0;
    double exhaled = 0.0;
    double humidity = 50.0;
    const int head = m_flow_head->GetSelection();
    if (HasAtmosphere())
    {
        Read(m_pressure, pressure);
        const int unit = m_pressure_unit->GetSelection();
        // Brings the entry to mmHg, the unit of the record: 101.325 kPa / 0.133322 gives 760. A
        // missing selection counts as mmHg.
        pressure *= PRESSURE_FACTORS[unit >= 0 && unit < 4 ? unit : 0];
        Read(m_exhaled, exhaled);
        // Where the inhaled temperature is not asked for, the exhaled one is stored in its place.
        if (m_inhaled)
            Read(m_inhaled, inhaled);
        else
            inhaled = exhaled;
        if (m_humidity)
        {
            Read(m_humidity, humidity);
            // The vapour pressure is the entered percentage of the saturated pressure at that
            // temperature. Outside 15 to 40 degrees it stays 0.
            const double t = std::trunc(inhaled);
            if (t >= 15 && t <= 40)
                vapour = humidity * Svp(t) / 100.0;
        }
        // Here the gas counts as fully saturated at the exhaled temperature, and this replaces a
        // vapour pressure found above.
        if (m_sub_type == 8 && exhaled >= 15 && exhaled <= 40)
            vapour = Svp(exhaled);
    }
    std::vector<double>& list = record.m_extraParameters;
    // Indexes 0 to 6, in the order in which SetCompChSettingsToDialog reads them. The assignment
    // also drops the old contents, including an earlier curve.
    list = {pressure, inhaled, vapour, static_cast<double>(head), exhaled, humidity,
            static_cast<double>(m_baseline_mode->GetSelection())};
    record.m_expression = m_file_name;
    const bool calibrated = head == spiro_calibration::HEAD_CALIBRATED;
    // Takes indexes 7 to 9, directly after the seven values above. For other heads the padding
    // fills them.
    if (calibrated)
    {
        list.push_back(m_curve.step);
        list.push_back(m_curve.version);
        list.push_back(m_curve.volume_factor);
    }
    // Pads with 1.0 to exactly 13 values. This has to come before indexes 10 and 11 are set, which
    // do not exist until then, and before the conductances are appended, which must start at index
    // 13.
    list.resize(LEADING_VALUES, 1.0);
    list[10] = m_spirometer->GetSelection();
    if (m_pressure_source)
        list[11] = m_pressure_source->GetSelection();
    if (calibrated)
        list.insert(list.end(), m_curve.conductance.begin(), m_curve.conductance.end());
    LogDefinitionReadBack(wxS("CSpiroCalDlg"), record);
}

// Brings the visible rows in line with the spirometer, flow head and pressure source chosen. It
// can be called again at any time, since a choice that is still valid is kept.
void CSpiroCalDlg::UpdateControls()
{
    const int s = m_spirometer->GetSelection();
    // The Vesk works with a calibrated head alone, so the head is set for the user and its row
    // hidden. This comes before the head is read below, so that the curve rows appear with it.
    if (s == SPIRO_VESK)
        m_flow_head->SetSelection(spiro_calibration::HEAD_CALIBRATED);
    m_flow_head->Show(s != SPIRO_VESK);
    m_flow_head_label->Show(s != SPIRO_VESK);
    const int h = m_flow_head->GetSelection();
    if (m_pressure_source)
    {
        if (s == SPIRO_QVMU || s == SPIRO_VESK)
        {
            // The sensor is selected only at the moment it is added. Later calls find two entries
            // and leave the user's choice alone, which matters because choosing a source calls
            // this method too.
            if (m_pressure_source->GetCount() <= 1)
            {
                m_pressure_source->Append(_("Internal Barometric Sensor"));
                m_pressure_source->SetSelection(1);
            }
        }
        else if (m_pressure_source->GetCount() > 1)
        {
            // For other spirometers the sensor entry goes away and the typed pressure becomes the
            // source again.
            m_pressure_source->Clear();
            m_pressure_source->Append(_("Atmospheric Pressure ="));
            m_pressure_source->SetSelection(0);
        }
        const bool entered = m_pressure_source->GetSelection() == 0;
        m_pressure->Show(entered);
        m_pressure_unit->Show(entered);
    }
    const bool curve = h == spiro_calibration::HEAD_CALIBRATED;
    m_file_label->Show(curve);
    m_load->Show(curve);
    m_save->Show(curve);
    m_curve_label->Show(curve);
    // Volts per liter describe the TL-769 with one of the fixed heads; with a calibrated head the
    // curve takes their place.
    const bool vpl = !curve && s == SPIRO_TL769;
    m_vpl_label->Show(vpl);
    m_vpl->Show(vpl);
    m_vpl_unit->Show(vpl);
    GrowToFit();
}

void CSpiroCalDlg::GrowToFit()
{
    // Rows that appear need room; the dialog never shrinks under the user.
    Layout();
    const wxSize best = GetBestSize();
    const wxSize now = GetSize();
    // Each direction is taken by itself: a best size of 500 x 620 in a window of 600 x 600 gives
    // 600 x 620.
    if (best.x > now.x || best.y > now.y)
        SetSize(std::max(best.x, now.x), std::max(best.y, now.y));
}

void CSpiroCalDlg::UpdateBaselineControls()
{
    if (m_baseline_mode->GetSelection() == 0)
    {
        m_baseline_unit->SetLabel(_("seconds as zero"));
        m_set_baseline->Hide();
    }
    else
    {
        m_baseline_unit->SetLabel(wxEmptyString);
        // The mean needs samples between cursors, so the button is brought back only when a raw
        // channel is displayed.
        if (m_display_length > 0)
            m_set_baseline->Show();
    }
    Layout();
}

void CSpiroCalDlg::OnResetModeSelected(wxCommandEvent&)
{
    const int mode = m_reset_mode->GetSelection();
    const bool timed = mode == 1 || mode == 3;
    m_reset_time->Show(timed);
    m_reset_unit->Show(timed);
    Layout();
}

void CSpiroCalDlg::OnTypeSelected(wxCommandEvent&)
{
    UpdateControls();
}

void CSpiroCalDlg::OnPressureSourceSelected(wxCommandEvent&)
{
    UpdateControls();
}

void CSpiroCalDlg::OnBaselineModeSelected(wxCommandEvent&)
{
    UpdateBaselineControls();
}

void CSpiroCalDlg::OnSetBaselineToMean(wxCommandEvent&)
{
    if (!m_raw || m_display_length <= 0)
        return;
    int mode = 0;
    int points = 0;
    std::vector<float> positions;
    m_graph->GetCursorSettings(mode, positions, points);
    if (positions.size() < 2)
        return;
    // The cursors may have been dragged past each other, so they are sorted first: 300 and 120
    // give a = 120 and b = 300.
    const int a = static_cast<int>(std::min(positions[0], positions[1]));
    const int b = static_cast<int>(std::max(positions[0], positions[1]));
    if (a < 0 || b > m_display_length - 1)
        return;
    // Only the box changes here; the record gets the level when OK is pressed.
    m_baseline->ChangeValue(G(static_cast<float>(m_raw->GetMeanBetween(a, b))));
}

void CSpiroCalDlg::OnCalibrate(wxCommandEvent&)
{
    const wxString done = _("Calibration Completed!.");
    int mode = 0;
    int points = 0;
    std::vector<float> positions;
    if (m_raw && m_display_length > 10)
        m_graph->GetCursorSettings(mode, positions, points);
    if (positions.size() < 2)
    {
        m_status->SetLabel(done);
        return;
    }
    double volume = 1.0;
    Read(m_syringe, volume);
    const int a = static_cast<int>(std::min(positions[0], positions[1]));
    const int b = static_cast<int>(std::max(positions[0], positions[1]));
    if (a < 0 || b > m_display_length - 1)
    {
        m_status->SetLabel(done);
        return;
    }
    // The sample at the left cursor is the zero level unless a level was entered. An entry that is
    // not a number keeps that sample as zero.
    double base = m_raw->GetDisplayValue(a);
    if (m_baseline_mode->GetSelection() == 1)
        Read(m_baseline, base);
    std::vector<double> samples;
    samples.reserve(static_cast<size_t>(b - a));
    // Both extremes start at 0, so the largest is never negative and the smallest never positive,
    // even if the signal stays on one side of the baseline.
    double largest = 0.0;
    double smallest = 0.0;
    // The right cursor's own sample is left out: cursors at 120 and 300 give the 180 samples 120
    // to 299.
    for (int i = a; i < b; ++i)
    {
        const double d = m_raw->GetDisplayValue(i) - base;
        samples.push_back(d);
        largest = std::max(largest, d);
        smallest = std::min(smallest, d);
    }
    const int s = m_spirometer->GetSelection();
    const int h = m_flow_head->GetSelection();
    // Calibrating a QV-MU with the 300 head makes a curve instead of a single factor, so the head
    // changes to calibrated, the kind that stores one.
    if (s == SPIRO_QVMU && h == spiro_calibration::HEAD_300)
    {
        m_flow_head->SetSelection(spiro_calibration::HEAD_CALIBRATED);
        CalibrateFlowHead(samples);
        return;
    }
    if (h == spiro_calibration::HEAD_CALIBRATED)
    {
        CalibrateFlowHead(samples);
        return;
    }
    const double rate = m_settings ? m_settings->GetSpeed() : 0.0;
    const float vpl = spiro_calibration::VoltsPerLiter(samples, largest, smallest, rate, volume, h);
    // The factor reaches the record through this box on OK, so the user can still correct it by
    // hand.
    m_vpl->ChangeValue(G(vpl));
    m_status->SetLabel(done);
}

void CSpiroCalDlg::CalibrateFlowHead(const std::vector<double>& samples)
{
    // An entry that is not a number counts as 1 liter, not as the 3 that the box starts with.
    double volume = 1.0;
    Read(m_syringe, volume);
    const double rate = m_settings ? m_settings->GetSpeed() : 0.0;
    // With an entered baseline level the samples already have it removed.
    double seconds = 0.0;
    // The same box holds seconds or a level. With 0.5 entered, mode 0 passes on half a second; in
    // mode 1 it was a level, already subtracted in OnCalibrate, and 0 seconds are passed.
    if (m_baseline_mode->GetSelection() == 0)
        Read(m_baseline, seconds);
    const spiro_calibration::SCurveResult result =
        spiro_calibration::CalibrateCurve(samples, rate, volume, seconds, m_curve);
    // Leaves before the calibration time is set, so a failed attempt does not give the curve a new
    // date.
    if (!result.ok)
    {
        m_status->SetLabel(result.error);
        Layout();
        return;
    }
    if (result.default_loaded)
        m_file_label->SetLabel(_("Default Calibration Loaded."));
    m_calibrated_at = wxDateTime::Now();
    const wxString how =
        result.strokes > 0
            ? wxString::Format(_("Volume factor %g from %d strokes."), m_curve.volume_factor, result.strokes)
            : wxString::Format(_("No stroke of more than half a second between the cursors: volume factor %g."),
                               m_curve.volume_factor);
    m_status->SetLabel(_("Calibration Completed!.") + wxS(" ") + how);
    // The head may have just been switched to calibrated by OnCalibrate, so the rows for the curve
    // have to be shown now.
    UpdateControls();
}

bool CSpiroCalDlg::LoadCalibrationFile(const wxString& path)
{
    const wxFileName name(path);
    // The comparison is case-sensitive, and a file with another extension is refused without a
    // message.
    if (name.GetExt() != _("kymfcd"))
        return false;
    FlowHeadCalibrationFile file;
    wxString error;
    if (!file.Load(path, error))
    {
        // The calibration held stays: a damaged file must not wipe it.
        wxMessageBox(error, _("Message"), wxOK | wxICON_ERROR, this);
        return false;
    }
    m_curve.step = file.step;
    m_curve.version = file.version;
    m_curve.conductance = file.conductance;
    // A file without a volume factor replaces the curve but keeps the factor held so far.
    if (file.has_volume_factor)
        m_curve.volume_factor = file.volume_factor;
    m_calibrated_at = file.calibrated;
    // The name without folder and extension is kept, so head1.kymfcd becomes head1. It serves as a
    // label: the curve itself is stored in the record with OK.
    m_file_name = name.GetName();
    ShowFileName();
    if (m_calibrated_at.IsValid())
        m_status->SetLabel(wxString::Format(_("Calibration of %s loaded."),
                                            m_calibrated_at.Format(wxS("%Y-%m-%d %H:%M:%S"))));
    return true;
}

void CSpiroCalDlg::OnLoadCalibration(wxCommandEvent&)
{
    wxFileDialog dialog(this, _("Choose a file"), wxEmptyString, wxEmptyString,
                        _("FlowHead Calibration file (*.kymfcd)|*.kymfcd"), wxFD_OPEN | wxFD_FILE_MUST_EXIST,
                        wxDefaultPosition, wxDefaultSize, wxS("filedlg"));
    if (dialog.ShowModal() != wxID_OK)
        return;
    LoadCalibrationFile(dialog.GetPath());
}

bool CSpiroCalDlg::SaveCalibrationFile(const wxString& path)
{
    FlowHeadCalibrationFile file;
    file.version = m_curve.version;
    file.step = m_curve.step;
    file.conductance = m_curve.conductance;
    // Marks the factor as present, so that LoadCalibrationFile takes it over when the file is read
    // again.
    file.has_volume_factor = true;
    file.volume_factor = m_curve.volume_factor;
    // Not a valid date if the curve came from the record, because the record's list holds no
    // calibration time.
    file.calibrated = m_calibrated_at;
    if (!file.Save(path))
    {
        wxMessageBox(wxString::Format(_("%s cannot be written."), path), _("Message"), wxOK | wxICON_ERROR, this);
        return false;
    }
    // The name changes only after the file has been written, so a failed save leaves the old one
    // shown.
    m_file_name = wxFileName(path).GetName();
    ShowFileName();
    return true;
}

void CSpiroCalDlg::OnSaveCalibration(wxCommandEvent&)
{
    // Without conductances there is no curve, so the user is told before having to choose a file.
    if (m_curve.conductance.empty())
    {
        wxMessageBox(_("There is no flow-head curve to save: calibrate or load one first."), _("Message"),
                     wxOK | wxICON_INFORMATION, this);
        return;
    }
    wxFileDialog dialog(this, _("Save Calibration"), wxEmptyString, wxEmptyString,
                        _("FlowHead Calibration file (*.kymfcd)|*.kymfcd"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                        wxDefaultPosition, wxDefaultSize, wxS("filedlg"));
    if (dialog.ShowModal() != wxID_OK)
        return;
    SaveCalibrationFile(FlowHeadCalibration::PathForChosenName(dialog.GetPath()));
}

int CSpiroCalDlg::Edit(CFnSetupCall& call)
{
    CSpiroCalDlg dialog(call.parent, call.definition.m_functionOption, ID_DIALOG, call.title);
    // Filling comes before ShowModal and reads the record at call.index in call.settings, while OK
    // writes to call.definition. After Cancel nothing is copied from the controls.
    dialog.SetCompChSettingsToDialog(call.settings, call.raw, call.index);
    const int result = dialog.ShowModal();
    if (result == wxID_OK)
        dialog.GetCompChSettingsFromDialog(call.definition);
    return result;
}
