/*
 * Shows a modal dialog for the online pressure-volume loop and blood-pressure calculations and
 * exchanges its values with the data module's record and, if given, a computed channel's
 * definition. SetSettings fixes the kind first, because it decides which results are listed and
 * whether a volume channel is shown, and loads the preview trace before it places the two level
 * cursors. The cursors hold the thresholds as heights from -1 to 1; LevelOf and ThresholdOf
 * convert between these and the stored values, using the range from GetThresholdRange for absolute
 * ones. GetSettings reads everything back after OK.
 */
#include "channelfunctions/OnlinePVLoopSetupDlg.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/BPParameters.h"
#include "analysis/CompChannelSettings.h"
#include "analysis/KymOnlineCalcData.h"
#include "analysis/PVLoopParameters.h"
#include "channelfunctions/FnSetupRegistry.h"
#include "shared/OkCancelRow.h"
#include "channelfunctions/OnlineCalcSetup.h"
#include "shared/SetupDialogBase.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/KymBaseChart.h"
#include "computed/KymOnlineGenericCalcFn.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(COnlinePVLoopSetupDlg, wxDialog);

wxBEGIN_EVENT_TABLE(COnlinePVLoopSetupDlg, wxDialog)
    EVT_COMBOBOX(COnlinePVLoopSetupDlg::ID_EXPORT, COnlinePVLoopSetupDlg::OnExportChoice)
    EVT_BUTTON(COnlinePVLoopSetupDlg::ID_BROWSE, COnlinePVLoopSetupDlg::OnBrowse)
    EVT_COMBOBOX(COnlinePVLoopSetupDlg::ID_PRESSURE_CHANNEL, COnlinePVLoopSetupDlg::OnPressureChannelSelected)
    EVT_COMBOBOX(COnlinePVLoopSetupDlg::ID_VOLUME_CHANNEL, COnlinePVLoopSetupDlg::OnVolumeChannelSelected)
    EVT_CHOICE(COnlinePVLoopSetupDlg::ID_AVERAGE_MODE, COnlinePVLoopSetupDlg::OnAverageModeChoice)
wxEND_EVENT_TABLE()

namespace
{
constexpr double SECONDS_PER_MINUTE = 60.0;

// Both parts are looked up separately and joined with a space, so each needs its own catalogue
// entry and their order stays fixed in a translation.
wxString Words(const char* first, const char* second)
{
    return wxGetTranslation(wxString::FromUTF8(first)) + wxS(" ") + wxGetTranslation(wxString::FromUTF8(second));
}

// Blood-pressure result i as the list shows it: "P1:" stays, the name after it
// is translated, and the titles made of two words are translated word by word.
wxString BPTitle(size_t i)
{
    // The index has to lie within BPParameterTitles. A title such as "P1:Mean Pressure" is split
    // into "P1:" and "Mean Pressure" and comes back as "P1:" with the two words translated.
    wxString title = BPParameterTitles()[i];
    wxString prefix;
    wxString rest;
    if (title.StartsWith(wxS("P1:"), &rest))
    {
        prefix = wxS("P1:");
        title = rest;
    }
    // The prefix is already off, so the comparison works with and without it. The positions 3 to 5
    // depend on the order of BPParameterTitles and have to follow a change there.
    const bool twoWords = (i >= 3 && i <= 5) || title == wxS("Mean Pressure");
    if (twoWords)
        return prefix + Words(title.BeforeFirst(' ').utf8_str(), title.AfterFirst(' ').utf8_str());
    return prefix + wxGetTranslation(title);
}
} // namespace

COnlinePVLoopSetupDlg::COnlinePVLoopSetupDlg()
{
    Init();
}

COnlinePVLoopSetupDlg::COnlinePVLoopSetupDlg(wxWindow* parent, wxWindowID id, const wxString& caption,
                                             const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, size, style);
}

bool COnlinePVLoopSetupDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                   const wxSize& size, long style)
{
    if (!CSetupDialogBase::CreateDialogWindow(*this, parent, id, caption, pos, ScaledDialogSize(size), style,
                                              [this] { CreateControls(); }))
        return false;
    // The dialog is at least 600 by 600. IncTo raises width and height independently, so 580 by
    // 720 becomes 600 by 720. Centring comes last because it depends on the final size.
    SetMinSize(wxSize(600, 600));
    wxSize size600 = GetSize();
    size600.IncTo(wxSize(600, 600));
    SetSize(size600);
    Centre(wxBOTH);
    return true;
}

// Sets the state before any preview: ten zero samples and no range. The flat trace keeps
// SetSettings from deriving cursor places from it, and the cleared m_preview_loaded sends
// GetThresholdRange to its fallbacks.
void COnlinePVLoopSetupDlg::Init()
{
    m_kind = KIND_PV_LOOP;
    m_export_path.clear();
    m_preview_length = 10;
    m_preview.assign(10, 0.0f);
    m_preview_top = 0.0f;
    m_preview_bottom = 0.0f;
    m_preview_loaded = false;
}

wxString COnlinePVLoopSetupDlg::DefaultTitle()
{
    return Words("Online", "Calculation Setup");
}

void COnlinePVLoopSetupDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* upper = new wxBoxSizer(wxHORIZONTAL);
    top->Add(upper, 0, wxEXPAND | wxALL, 0);
    auto* left = new wxBoxSizer(wxVERTICAL);
    upper->Add(left, 0, wxALIGN_TOP | wxALL, 0);
    auto* channels = new wxFlexGridSizer(2, 0, 0);
    left->Add(channels, 0, wxALIGN_LEFT | wxALL, 5);
    m_pressure_list =
        OnlineCalcSetup::AddChannelRow(this, *channels, Words("Pressure", "Channel"), ID_PRESSURE_CHANNEL, wxALIGN_RIGHT);
    // The label is kept too, so that SetSettings can hide the whole row for the blood-pressure
    // kinds.
    m_volume_list = OnlineCalcSetup::AddChannelRow(this, *channels, Words("Volume", "Channel"), ID_VOLUME_CHANNEL,
                                                   wxALIGN_RIGHT, &m_volume_label);

    auto* average = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Average")), wxHORIZONTAL);
    left->Add(average, 0, wxEXPAND | wxALL, 5);
    wxWindow* box = average->GetStaticBox();
    // AVERAGE_CYCLES and AVERAGE_TIME are used as indices into this list, so the order has to
    // match them.
    const wxString modes[] = {_("Cycles"), _("Time")};
    m_average_mode = new wxChoice(box, ID_AVERAGE_MODE, wxDefaultPosition, wxDefaultSize, 2, modes);
    m_average_mode->SetSelection(AVERAGE_CYCLES);
    average->Add(m_average_mode, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // One field serves both modes: it holds the number of cycles or the whole minutes of a time.
    // ShowTimeFields therefore leaves it visible.
    m_average_count = new wxSpinCtrl(box, ID_AVERAGE_COUNT, wxS("0"), wxDefaultPosition, wxDefaultSize,
                                     wxSP_ARROW_KEYS, 0, 10000, 0);
    SetFieldWidth(m_average_count, 80);
    average->Add(m_average_count, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_min_label = new wxStaticText(box, ID_MINUTES_LABEL, _("min"));
    average->Add(m_min_label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_seconds = new wxSpinCtrl(box, ID_SECONDS, wxS("10"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0,
                               60, 10);
    SetFieldWidth(m_seconds, 80);
    average->Add(m_seconds, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_sec_label = new wxStaticText(box, ID_SECONDS_LABEL, _("sec"));
    average->Add(m_sec_label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    ShowTimeFields(false);

    auto* calculations = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Calculations")), wxVERTICAL);
    upper->Add(calculations, 1, wxEXPAND | wxALL, 5);
    m_calculations = new wxListBox(calculations->GetStaticBox(), ID_CALCULATIONS, wxDefaultPosition,
                                   wxSize(-1, ScaledPixels(200)), 0, nullptr, wxLB_EXTENDED);
    m_calculations->SetMinSize(wxSize(-1, ScaledPixels(200)));
    calculations->Add(m_calculations, 1, wxEXPAND | wxALL, 5);

    auto* exportRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(exportRow, 0, wxEXPAND | wxALL, 5);
    const wxString exports[] = {_("No Export"), _("Export to Journal"), _("Export to File")};
    m_export_choice = new wxComboBox(this, ID_EXPORT, exports[0], wxDefaultPosition, wxDefaultSize, 3, exports,
                                     wxCB_READONLY);
    m_export_choice->SetSelection(CKymOnlineCalcData::EXPORT_NONE);
    exportRow->Add(m_export_choice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Only a file chosen with Browse is exported to: the field shows it.
    m_file_field = new wxTextCtrl(this, ID_FILE, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    exportRow->Add(m_file_field, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_browse = new wxButton(this, ID_BROWSE, _("Browse"));
    exportRow->Add(m_browse, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    const OnlineCalcSetup::CThresholdControls thresholds =
        OnlineCalcSetup::AddThresholdControls(this, *top, ID_PERCENT, ID_ABSOLUTE, ID_PREVIEW);
    m_percent = thresholds.percent;
    m_absolute = thresholds.absolute;
    m_preview_chart = thresholds.chart;
    // Two level cursors from the start, where a preview would place them.
    PlaceCursors(-0.2f, 0.2f);

    AddOkCancelRow(this, top, wxALIGN_RIGHT);
}

// Changes visibility only. SetSettings and OnAverageModeChoice lay out the dialog afterwards,
// without which hidden fields would leave their gaps.
void COnlinePVLoopSetupDlg::ShowTimeFields(bool show)
{
    m_min_label->Show(show);
    m_seconds->Show(show);
    m_sec_label->Show(show);
}

void COnlinePVLoopSetupDlg::PlaceCursors(float first, float second)
{
    OnlineCalcSetup::PlaceLevelCursors(*m_preview_chart, first, second);
}

// The lookups hold a pointer to the document and are kept in m_sources, so the document has to
// outlive their use by the dialog.
void COnlinePVLoopSetupDlg::SetSettings(CVgfDocument& document, int kind)
{
    Sources sources;
    document.GetChannelTitleMap(sources.titles);
    CVgfDocument* doc = &document;
    sources.display = [doc](int channel) { return doc->FindDsplChannelByMappedIndex(channel); };
    sources.units = [doc](int channel) { return doc->GetAcquisitionSettings().GetChannelSettings(channel); };
    SetSettings(sources, *document.GetDataModule().GetOnlineCalcData(kind), kind);
}

void COnlinePVLoopSetupDlg::SetSettings(const Sources& sources, const CKymOnlineCalcData& record, int kind)
{
    m_sources = sources;
    // A kind outside the blood-pressure range is treated as a PV loop, which also decides the kind
    // GetSettings writes.
    m_kind = kind >= KIND_BP_FIRST && kind <= KIND_BP_LAST ? kind : KIND_PV_LOOP;
    const bool pvLoop = m_kind == KIND_PV_LOOP;

    const int listed = pvLoop ? PV_LOOP_LISTED : BP_LISTED;
    std::vector<wxString> names;
    for (int i = 0; i < listed; ++i)
        names.push_back(pvLoop ? wxGetTranslation(PVLoopAnalysisColumns()[static_cast<size_t>(i)])
                               : BPTitle(static_cast<size_t>(i)));
    OnlineCalcSetup::FillResultList(*m_calculations, names, record);

    int pressure = 0;
    int volume = 0;
    // A PV loop takes its channels only from a record that names both, while a blood-pressure kind
    // needs just the first. Otherwise the number stays 0, and if that is not listed the fallbacks
    // below choose.
    if (pvLoop && record.m_channels.size() >= 2)
    {
        pressure = record.m_channels[0];
        volume = record.m_channels[1];
    }
    else if (!pvLoop && !record.m_channels.empty())
        pressure = record.m_channels[0];
    OnlineCalcSetup::FillChannelList(*m_pressure_list, m_sources.titles);
    OnlineCalcSetup::SelectChannel(*m_pressure_list, pressure);
    m_volume_list->Clear();
    if (pvLoop)
    {
        OnlineCalcSetup::FillChannelList(*m_volume_list, m_sources.titles);
        // If the stored volume channel is not listed, the second entry is proposed, since the
        // pressure list falls back to the first. With a single channel both lists use it.
        if (!OnlineCalcSetup::SelectChannel(*m_volume_list, volume) && m_volume_list->GetCount() > 0)
            m_volume_list->SetSelection(m_volume_list->GetCount() > 1 ? 1 : 0);
    }
    m_volume_label->Show(pvLoop);
    m_volume_list->Show(pvLoop);
    if (m_pressure_list->GetSelection() == wxNOT_FOUND && m_pressure_list->GetCount() > 0)
        m_pressure_list->SetSelection(0);

    const int exportMode = std::clamp(record.m_exportMode, CKymOnlineCalcData::EXPORT_NONE,
                                      CKymOnlineCalcData::EXPORT_FILE);
    m_export_choice->SetSelection(exportMode);
    // The member is what GetSettings stores; the text field only displays it.
    m_export_path = wxString(record.m_exportFile);
    m_file_field->ChangeValue(m_export_path);

    // The sign of the window gives its unit: above zero it counts cycles, otherwise its amount is
    // in seconds. So -95 shows as 1 min 35 sec, and 0 as a time of 0 min 0 sec. Widening to 64
    // bits before the minus keeps the smallest int from overflowing.
    if (record.m_window > 0)
    {
        m_average_count->SetValue(record.m_window);
        m_average_mode->SetSelection(AVERAGE_CYCLES);
        ShowTimeFields(false);
    }
    else
    {
        // Whole minutes and the seconds left over; a window longer than the
        // fields hold shows as their largest values.
        const int64_t seconds = -static_cast<int64_t>(record.m_window);
        m_average_mode->SetSelection(AVERAGE_TIME);
        m_average_count->SetValue(static_cast<int>(std::min<int64_t>(seconds / 60, 10000)));
        m_seconds->SetValue(static_cast<int>(seconds % 60));
        ShowTimeFields(true);
    }

    // This has to come before the thresholds are placed: it moves the cursors back to their
    // standard heights and loads the range LevelOf needs for absolute values.
    UpdatePreview();

    const std::vector<double>& p = record.m_parameters;
    // The three values are the percent flag and the thresholds of the first and second cursor.
    // With fewer, the buttons and cursors stay as they are.
    if (p.size() >= 3)
    {
        const bool percent = p[0] != 0.0;
        m_percent->SetValue(percent);
        m_absolute->SetValue(!percent);
        float upper = LevelOf(p[1], percent), lower = LevelOf(p[2], percent);
        // A proposal learns its thresholds from the signal; the preview shows
        // where they would fall on what is displayed (0 at its bottom, 1 at its top).
        const auto [least, most] = std::minmax_element(m_preview.begin(), m_preview.end());
        // The check against end() comes before the dereference because the preview can be empty. A
        // flat trace has no height to divide and keeps the stored levels.
        if (record.m_proposed && p[0] == CKymCycleThresholds::MODE_LEARNED && least != m_preview.end() &&
            *most > *least)
        {
            // The cursors go to 60 and 40 percent of the signal's own height, converted from 0..1
            // to -1..1. A signal between 0.1 and 0.9 gives 0.58 and 0.42, hence the levels 0.16
            // and -0.16.
            upper = 2.0f * (*least + 0.6f * (*most - *least)) - 1.0f;
            lower = 2.0f * (*least + 0.4f * (*most - *least)) - 1.0f;
        }
        PlaceCursors(upper, lower);
    }
    Layout();
    if (GetSizer())
        GetSizer()->Layout();
    m_calculations->Refresh();
    Refresh();
}

// Gives the values that belong to the levels 1 and -1. A range with equal ends is passed over
// because LevelOf divides by the difference.
void COnlinePVLoopSetupDlg::GetThresholdRange(double& top, double& bottom) const
{
    if (m_preview_loaded && m_preview_top != m_preview_bottom)
    {
        top = m_preview_top;
        bottom = m_preview_bottom;
        return;
    }
    // Without a preview its range is not known: the pressure channel's own
    // displayed range stands in for it, else 0 to 100 (a threshold then reads as
    // its own value).
    top = 100.0;
    bottom = 0.0;
    if (!m_sources.units)
        return;
    if (const CChannelUnitsSettings* units =
            m_sources.units(OnlineCalcSetup::SelectedChannel(*m_pressure_list)))
        if (std::isfinite(units->GetTop()) && std::isfinite(units->GetBottom()) &&
            units->GetTop() != units->GetBottom())
        {
            top = static_cast<float>(units->GetTop());
            bottom = static_cast<float>(units->GetBottom());
        }
}

// Turns a stored threshold into a cursor height: 60 percent gives 60 / 50 - 1 = 0.2, and an
// absolute 90 in a range of 0 to 120 gives 2 * 90 / 120 - 1 = 0.5.
float COnlinePVLoopSetupDlg::LevelOf(double threshold, bool percent) const
{
    double level = 0.0;
    if (percent)
        level = threshold / 50.0 - 1.0;
    else
    {
        double top = 0.0, bottom = 0.0;
        GetThresholdRange(top, bottom);
        level = 2.0 * (threshold - bottom) / (top - bottom) - 1.0;
    }
    // A stored value that is no number puts its cursor in the middle.
    const float narrowed = std::isfinite(level) ? static_cast<float>(level) : 0.0f;
    // A threshold beyond the range puts its cursor at the limit. Unless the cursor is moved, OK
    // then stores the value at that limit instead of the earlier one.
    return std::clamp(narrowed, -LEVEL_LIMIT, LEVEL_LIMIT);
}

// The reverse of LevelOf: level 0.2 gives 1.2 * 100 * 0.5 = 60 percent, and 0.5 over 0 to 120
// gives 120 * 1.5 * 0.5 = 90. The steps in float can leave a small rounding difference from the
// value loaded.
double COnlinePVLoopSetupDlg::ThresholdOf(float level, bool percent) const
{
    if (percent)
        return static_cast<double>((level + 1.0f) * 100.0f) * 0.5;
    double top = 0.0, bottom = 0.0;
    GetThresholdRange(top, bottom);
    const float span = static_cast<float>(top) - static_cast<float>(bottom);
    return static_cast<double>(span * (level + 1.0f)) * 0.5 + static_cast<float>(bottom);
}

void COnlinePVLoopSetupDlg::UpdatePreview()
{
    if (!m_sources.display || m_pressure_list->GetCount() == 0)
        return;
    // With nothing selected the first entry's channel is used. The client data pointer carries the
    // channel number itself, not an address, and the count check above ensures that entry 0
    // exists.
    const int channel = OnlineCalcSetup::SelectedChannel(
        *m_pressure_list, static_cast<int>(reinterpret_cast<intptr_t>(m_pressure_list->GetClientData(0))));
    CDisplayChannel* display = m_sources.display(channel);
    if (!display)
        return;
    // A negative count would become a huge size in the cast below, so it is raised to 0.
    m_preview_length = std::max(DisplayState().m_num_data_points, 0);
    m_preview.assign(static_cast<size_t>(m_preview_length), 0.0f);
    for (int i = 0; i < m_preview_length; ++i)
        m_preview[static_cast<size_t>(i)] = display->GetNormalizedValue(i);
    // The range is taken together with the samples, so that absolute thresholds refer to the trace
    // on screen.
    m_preview_top = static_cast<float>(display->GetYMax());
    m_preview_bottom = static_cast<float>(display->GetYMin());
    m_preview_loaded = true;
    // The levels -0.2 and 0.2 stand for 40 and 60 percent of the height.
    PlaceCursors(-0.2f, 0.2f);
    m_preview_chart->SetDataSeries({&m_preview}, {*wxBLACK});
}

void COnlinePVLoopSetupDlg::GetSettings(CKymOnlineCalcData& record, CCompChannelSettings* definition)
{
    const bool pvLoop = m_kind == KIND_PV_LOOP;
    const int pressure = OnlineCalcSetup::SelectedChannel(*m_pressure_list);
    const int volume = pvLoop ? OnlineCalcSetup::SelectedChannel(*m_volume_list) : 0;
    // The order is the one SetSettings reads. A blood-pressure kind stores one channel, and its
    // volume of 0 goes only into the definition.
    record.m_channels = pvLoop ? std::vector<int32_t>{pressure, volume} : std::vector<int32_t>{pressure};

    OnlineCalcSetup::ReadResultList(*m_calculations, record);

    record.m_exportMode = std::max(m_export_choice->GetSelection(), 0);
    record.m_exportFile = m_export_path.ToStdWstring();

    const bool percent = m_percent->GetValue();
    const float c1 = m_preview_chart->m_cursor_pos[0];
    const float c2 = m_preview_chart->m_cursor_pos[1];
    // With percent chosen and the cursors at 0.2 and -0.2 this stores 1, 60 and 40, apart from
    // rounding.
    record.m_parameters = {percent ? 1.0 : 0.0, ThresholdOf(c1, percent), ThresholdOf(c2, percent)};

    record.m_rangeSettings1 = m_sources.units ? m_sources.units(pressure) : nullptr;
    record.m_kind = m_kind;
    // From here on the thresholds count as set, so SetSettings shows them as stored and no longer
    // derives them from the signal.
    record.m_proposed = false;
    // A time is stored as a negative number of seconds: 1 min 35 sec gives -(35 + 60) = -95.
    if (m_average_mode->GetSelection() == AVERAGE_TIME)
        record.m_window = -(m_seconds->GetValue() + 60 * m_average_count->GetValue());
    else
        record.m_window = m_average_count->GetValue();

    if (definition)
    {
        // In the definition the window takes parameter 0, which moves the record's three values to
        // 1 to 3.
        definition->m_sourceChannels[0] = pressure;
        definition->m_sourceChannels[1] = volume;
        definition->m_parameters[0] = record.m_window;
        for (size_t k = 0; k < 3; ++k)
            definition->m_parameters[k + 1] = record.m_parameters[k];
    }
}

// A displayed channel brings its own trace and range, and the cursors return to their standard
// heights, so levels set before are lost.
void COnlinePVLoopSetupDlg::OnPressureChannelSelected(wxCommandEvent&)
{
    UpdatePreview();
}

// Nothing of its own to do: the event goes on.
void COnlinePVLoopSetupDlg::OnVolumeChannelSelected(wxCommandEvent& event)
{
    event.Skip();
}

// The number in the shared count field is kept, so 10 cycles become 10 minutes when Time is
// chosen.
void COnlinePVLoopSetupDlg::OnAverageModeChoice(wxCommandEvent&)
{
    ShowTimeFields(m_average_mode->GetSelection() == AVERAGE_TIME);
    if (GetSizer())
    {
        // The time fields widen the averaging row: the dialog grows rather than
        // squeezing the calculation names beside it (it never shrinks here).
        const wxSize need = GetSizer()->ComputeFittingWindowSize(this);
        const wxSize now = GetSize();
        if (need.x > now.x || need.y > now.y)
            SetSize(wxSize(std::max(need.x, now.x), std::max(need.y, now.y)));
    }
    // Needed even if the size stayed the same, because showing or hiding a field does not move its
    // neighbours.
    Layout();
    if (GetSizer())
        GetSizer()->Layout();
    m_calculations->Refresh();
    Refresh();
}

void COnlinePVLoopSetupDlg::OnExportChoice(wxCommandEvent& event)
{
    if (m_export_choice->GetSelection() == CKymOnlineCalcData::EXPORT_FILE)
        OnBrowse(event);
}

// The path member goes in as the current file and receives the chosen one, so GetSettings needs no
// look at the text field.
void COnlinePVLoopSetupDlg::OnBrowse(wxCommandEvent&)
{
    const wxString name = m_kind == KIND_PV_LOOP ? Words("Online", "PVLoop Data") : Words("Online", "BP Data");
    if (OnlineCalcSetup::ChooseExportFile(this, name, m_export_path))
        m_file_field->ChangeValue(m_export_path);
}

int COnlinePVLoopSetupDlg::Edit(wxWindow* parent, CVgfDocument& document, int kind,
                                CCompChannelSettings* definition, wxWindowID id)
{
    COnlinePVLoopSetupDlg dialog(parent, id, DefaultTitle());
    dialog.SetSettings(document, kind);
    const int result = dialog.ShowModal();
    // The kind is asked from the dialog because SetSettings may have replaced the one given. After
    // any other result neither the record nor the definition is written.
    if (result == wxID_OK)
        OnlineCalcSetup::TakeOver(document.GetDataModule(), dialog.GetKind(),
                                  [&](CKymOnlineCalcData& edited) { dialog.GetSettings(edited, definition); });
    return result;
}

// Without a document the caller gets wxID_CANCEL, just as if the user had cancelled. Otherwise the
// call's own definition is filled in after OK.
int COnlinePVLoopSetupDlg::EditFromCall(CFnSetupCall& call, int kind)
{
    CVgfDocument* document = OnlineCalcSetup::DocumentOf(
        call, _("The online calculations are set up from the channel menu of the main window."));
    return document ? Edit(call.parent, *document, kind, &call.definition) : static_cast<int>(wxID_CANCEL);
}
