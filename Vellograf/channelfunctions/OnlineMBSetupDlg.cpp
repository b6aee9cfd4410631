/*
 * Sets up the two online metabolic calculations: gas and volume channels, averaging, weight,
 * inhaled-air concentrations, listed results and, for the breath kind, two thresholds drawn as
 * lines over the CO2 trace. Edit shows the whole path: SetSettings loads the controls from the
 * module's record, and after OK GetSettings writes a copy of it, which ApplyToModule hands over.
 * SetSettings must run before GetSettings, because it fixes m_kind and with it the parameter
 * layout. Line heights run from -1 to +1 while the record holds percentages or channel values, so
 * the conversions in the two methods must stay inverse to each other.
 */
#include "channelfunctions/OnlineMBSetupDlg.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "analysis/KymOnlineCalcData.h"
#include "channelfunctions/FnSetupRegistry.h"
#include "shared/OkCancelRow.h"
#include "channelfunctions/OnlineCalcSetup.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/KymBaseChart.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/TruncateToInt.h"
#include "shared/DialogScale.h"

#include <algorithm>
#include <cmath>

#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(ConlineMBsetupdlg, wxDialog);

wxBEGIN_EVENT_TABLE(ConlineMBsetupdlg, wxDialog)
    EVT_COMBOBOX(ConlineMBsetupdlg::ID_CO2_CHANNEL, ConlineMBsetupdlg::OnCO2ChannelSelected)
    EVT_COMBOBOX(ConlineMBsetupdlg::ID_O2_CHANNEL, ConlineMBsetupdlg::OnO2ChannelSelected)
    EVT_COMBOBOX(ConlineMBsetupdlg::ID_VOLUME_CHANNEL, ConlineMBsetupdlg::OnVolumeChannelSelected)
wxEND_EVENT_TABLE()

namespace
{
// Breath-by-breath parameters 7 (kind 10): positions 0..6 of its parameter list.
constexpr size_t BREATH_PARAMETERS = 7;
// Mixing chamber layout: 0 averaging time, 1 O2 and 2 CO2 concentration, 3 weight. Position 4 is
// neither shown nor changed by this dialog.
constexpr size_t CHAMBER_PARAMETERS = 5;

std::vector<wxString> Translated(std::initializer_list<const char*> names)
{
    std::vector<wxString> out;
    for (const char* name : names)
        out.push_back(wxGetTranslation(wxString::FromUTF8(name)));
    return out;
}

// Translates the two words separately and joins them, so "Min" and "O2" give "Min O2" without a
// catalogue entry for the pair.
wxString Joined(const char* first, const char* second, const wxString& between)
{
    return wxGetTranslation(wxString::FromUTF8(first)) + between + wxGetTranslation(wxString::FromUTF8(second));
}

// The search is case-sensitive, which is why callers pass spellings such as "vol" and "Vol" side
// by side.
bool Contains(const wxString& title, std::initializer_list<const char*> parts)
{
    for (const char* part : parts)
        if (title.Find(wxString::FromUTF8(part)) != wxNOT_FOUND)
            return true;
    return false;
}

// Default channels from the titles, in channel order: a volume title is taken for
// nothing else; CO2 is tested before O2, so the first CO2 title is never taken as O2.
// Without a volume title no volume is proposed (-1): the flow is not one.
void ChooseByTitles(const std::map<int, wxString>& titles, int& co2, int& o2, int& volume)
{
    // The map runs in ascending channel number, so the lowest matching number wins. With 1 "Flow",
    // 2 "O2", 3 "CO2" and 4 "Volume" the result is co2 = 3, o2 = 2, volume = 4. A gas without a
    // matching title stays at 0.
    co2 = o2 = 0;
    volume = -1;
    bool haveCo2 = false, haveO2 = false, haveVolume = false;
    for (const auto& [number, title] : titles)
    {
        if (!haveVolume && Contains(title, {"vol", "Vol"}))
        {
            volume = number;
            haveVolume = true;
        }
        else if (!haveCo2 && Contains(title, {"CO2", "co2", "dioxide"}))
        {
            co2 = number;
            haveCo2 = true;
        }
        else if (!haveO2 && Contains(title, {"O2", "o2", "oxy", "Oxy"}))
        {
            o2 = number;
            haveO2 = true;
        }
    }
}

// A stored parameter as a spin-control whole number (truncated toward zero and
// kept inside the control's range, so a value from a file cannot overflow it).
int WholeInRange(double value, int low, int high)
{
    // For a range of 1 to 10000, 72.9 becomes 72, while 0.5 is first cut to 0 and then raised to
    // 1.
    return std::clamp(TruncateToInt32(value), low, high);
}
} // namespace

const std::vector<wxString>& ConlineMBsetupdlg::MetabolicParameterNames()
{
    // Built once, on the first call, so the names keep the language in force at that moment. A
    // record stores selected results as positions in this list, so inserting or reordering names
    // changes what existing selections mean.
    static const std::vector<wxString> names = [] {
        std::vector<wxString> n = Translated(
            {"Sel", "Time", "Abs.VO2", "Abs.VCO2", "Rel.VO2", "Rel.VCO2", "RER", "REE", "METS"});
        n.push_back(Joined("Min", "O2", wxS(" ")));
        n.push_back(Joined("Max", "CO2", wxS(" ")));
        for (const wxString& s : Translated({"TV", "RR"}))
            n.push_back(s);
        n.push_back(Joined("Inspired", "Volume", wxS(" ")));
        for (const wxString& s : Translated({"Expired Volume", "Watts", "Heart Rate (HR)"}))
            n.push_back(s);
        n.push_back(wxS("%") + wxGetTranslation("Fat"));
        n.push_back(wxS("%") + wxGetTranslation("Carbs"));
        for (const wxString& s : Translated({"Calories", "Cadence", "SMO2", "Mark"}))
            n.push_back(s);
        return n;
    }();
    return names;
}

const std::vector<wxString>& ConlineMBsetupdlg::MixingChamberParameterNames()
{
    // The order differs from the breath list after "METS": "Calories" is position 11 here and 19
    // there. A selected number therefore has a meaning only together with its kind.
    static const std::vector<wxString> names = [] {
        std::vector<wxString> n = Translated(
            {"Sel", "Time", "Abs.VO2", "Abs.VCO2", "Rel.VO2", "Rel.VCO2", "RER", "REE", "METS"});
        n.push_back(wxS("%") + wxGetTranslation("Fat"));
        n.push_back(wxS("%") + wxGetTranslation("Carbs"));
        n.push_back(wxGetTranslation("Calories"));
        n.push_back(Joined("Min", "O2", wxS(" ")));
        n.push_back(Joined("Max", "CO2", wxS(" ")));
        for (const wxString& s : Translated({"Expired Vol.", "Watts", "Heart Rate (HR)", "Resp Rate", "Lactate",
                                             "Cadence", "SMO2", "Mark"}))
            n.push_back(s);
        return n;
    }();
    return names;
}

ConlineMBsetupdlg::ConlineMBsetupdlg()
{
    // Ten zeros form a flat trace. SetSettings places lines from the trace only when its maximum
    // exceeds its minimum, so this placeholder never moves them.
    m_trace.assign(10, 0.0f);
}

ConlineMBsetupdlg::ConlineMBsetupdlg(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos,
                                     const wxSize& size, long style)
{
    m_trace.assign(10, 0.0f);
    Create(parent, id, caption, pos, size, style);
}

bool ConlineMBsetupdlg::Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos,
                               const wxSize& size, long style)
{
    return CSetupDialogBase::CreateDialogWindow(*this, parent, id, caption, pos, ScaledDialogSize(size), style,
                                                [this] { CreateControls(); });
}

void ConlineMBsetupdlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* upper = new wxBoxSizer(wxHORIZONTAL);
    top->Add(upper, 1, wxEXPAND | wxALL, 5);

    auto* left = new wxBoxSizer(wxVERTICAL);
    upper->Add(left, 0, wxALIGN_TOP | wxALL, 0);
    auto* channels = new wxFlexGridSizer(2, 0, 0);
    left->Add(channels, 0, wxALIGN_LEFT | wxALL, 5);
    auto channel_row = [&](int id, const char* gas) {
        return OnlineCalcSetup::AddChannelRow(this, *channels, wxGetTranslation(gas) + wxS(" ") + _("Channel"), id,
                                              0);
    };
    m_co2_list = channel_row(ID_CO2_CHANNEL, "CO2");
    m_o2_list = channel_row(ID_O2_CHANNEL, "O2");
    m_volume_list = channel_row(ID_VOLUME_CHANNEL, "Volume");

    auto* values = new wxFlexGridSizer(3, 0, 0);
    left->Add(values, 0, wxALIGN_LEFT | wxALL, 5);
    // The concentration fields take the shared spin width; GTK's integer spin
    // control needs room for its two buttons besides, so it takes its own width.
    const wxSize spinSize(ScaledPixels(80), -1);
    auto label = [&](const wxString& text) {
        auto* l = new wxStaticText(this, wxID_STATIC, text);
        values->Add(l, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        return l;
    };
    label(_("Average"));
    m_average = new wxSpinCtrl(this, ID_AVERAGE, wxS("10"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1,
                               10000, 10);
    values->Add(m_average, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // This label is kept in a member because SetSettings changes its unit to cycles or seconds
    // according to the kind.
    m_average_units = label(_("cycles."));
    label(_("Weight"));
    m_weight = new wxSpinCtrl(this, ID_WEIGHT, wxS("100"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1,
                              10000, 100);
    values->Add(m_weight, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    label(_("Kg"));
    label(_("O2 Conc. in Inhaled Air"));
    m_o2_concentration = new CSpinDouble(this, ID_O2_CONCENTRATION, 21.0, 1.0, 100.0, 1.0);
    m_o2_concentration->SetTextWidth(spinSize.x);
    values->Add(m_o2_concentration, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    label(wxS("%"));
    label(_("CO2 Conc. in Inhaled Air"));
    m_co2_concentration = new CSpinDouble(this, ID_CO2_CONCENTRATION, 0.04, 0.0, 100.0, 1.0);
    m_co2_concentration->SetTextWidth(spinSize.x);
    values->Add(m_co2_concentration, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    label(wxS("%"));

    auto* group = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Calculations")), wxVERTICAL);
    upper->Add(group, 1, wxEXPAND | wxALL, 5);
    // The list is a child of the static box, the parent wxWidgets expects for controls inside a
    // wxStaticBoxSizer. wxLB_EXTENDED lets several results be selected.
    m_parameter_list = new wxListBox(group->GetStaticBox(), ID_PARAMETERS, wxDefaultPosition,
                                     wxSize(-1, ScaledPixels(200)), 0, nullptr, wxLB_EXTENDED);
    group->Add(m_parameter_list, 1, wxEXPAND | wxALL, 5);

    const OnlineCalcSetup::CThresholdControls thresholds =
        OnlineCalcSetup::AddThresholdControls(this, *top, ID_PERCENT, ID_ABSOLUTE, ID_CHART);
    m_threshold_label = thresholds.instruction;
    m_percent = thresholds.percent;
    m_absolute = thresholds.absolute;
    m_chart = thresholds.chart;
    // Until a record places them, the lines stand where the calculation's own
    // default puts its thresholds: 60 and 50 % of the displayed range.
    PlaceLevelLines(0.2f, 0.0f);

    AddOkCancelRow(this, top, wxALIGN_RIGHT);
}

void ConlineMBsetupdlg::PlaceLevelLines(float first, float second)
{
    OnlineCalcSetup::PlaceLevelCursors(*m_chart, first, second);
}

void ConlineMBsetupdlg::SetSettings(CVgfDocument& document, int kind)
{
    std::map<int, wxString> titles;
    document.GetChannelTitleMap(titles);
    const CKymOnlineCalcData& record = *document.GetDataModule().GetOnlineCalcData(kind);
    CVgfDocument* doc = &document;
    // The stored function keeps a plain pointer to the document, so the document must outlive any
    // use of the dialog that can look up a channel.
    SetSettings(titles, record, kind, [doc](int channel) { return doc->FindDsplChannelByMappedIndex(channel); });
}

void ConlineMBsetupdlg::SetSettings(const std::map<int, wxString>& titles, const CKymOnlineCalcData& record, int kind,
                                    std::function<CDisplayChannel*(int)> find)
{
    // Any kind other than the mixing chamber is handled as breaths, so the rest of the class has
    // just two cases to tell apart.
    m_kind = kind == KIND_MIXING_CHAMBER ? KIND_MIXING_CHAMBER : KIND_BREATHS;
    m_find_channel = std::move(find);
    m_parameter_list->Clear();

    int co2 = 0, o2 = 0, volume = 0;
    ChooseByTitles(titles, co2, o2, volume);
    // A record with at least three channels replaces all three proposals made from the titles. Its
    // order is O2, CO2, volume, as GetSettings writes it.
    if (record.m_channels.size() > 2)
    {
        o2 = record.m_channels[0];
        co2 = record.m_channels[1];
        volume = record.m_channels[2];
    }

    const bool breaths = m_kind == KIND_BREATHS;
    const std::vector<wxString>& names = breaths ? MetabolicParameterNames() : MixingChamberParameterNames();
    // The count must not exceed the length of `names`, because the loop below indexes without a
    // check.
    const int listed = breaths ? LISTED_BREATHS : LISTED_MIXING_CHAMBER;
    for (int i = 0; i < listed; ++i)
        m_parameter_list->Append(names[static_cast<size_t>(i)]);
    // Numbers from a settings file: only those the list holds.
    for (int32_t number : record.m_selectedResults)
        if (number >= 0 && number < listed)
            m_parameter_list->SetSelection(number);

    const std::vector<double>& p = record.m_parameters;
    bool placeLines = false;
    bool percent = true;
    if (breaths)
    {
        m_average_units->SetLabel(_("cycles"));
        // A shorter list counts as not set up: the controls keep the values from CreateControls
        // and placeLines stays false, so the lines are placed from the trace instead.
        if (p.size() >= BREATH_PARAMETERS)
        {
            percent = p[0] != 0.0;
            placeLines = true;
            m_o2_concentration->SetValue(p[3]);
            m_co2_concentration->SetValue(p[4]);
            m_weight->SetValue(WholeInRange(p[5], 1, 10000));
            m_average->SetValue(WholeInRange(p[6], 1, 10000));
        }
    }
    else
    {
        // The mixing chamber kind uses no thresholds. The controls are hidden, not destroyed, so
        // later code may still call the chart, and hiding them before the fit below lets the
        // window shrink.
        m_threshold_label->Hide();
        m_percent->Hide();
        m_absolute->Hide();
        m_chart->Hide();
        m_average_units->SetLabel(_("seconds"));
        if (p.size() >= CHAMBER_PARAMETERS)
        {
            m_o2_concentration->SetValue(p[1]);
            m_co2_concentration->SetValue(p[2]);
            m_weight->SetValue(WholeInRange(p[3], 1, 10000));
            m_average->SetValue(WholeInRange(p[0], 1, 10000));
        }
    }

    // All lists are filled before any line is selected, since filling clears a list and its
    // selection.
    for (wxComboBox* list : {m_co2_list, m_o2_list, m_volume_list})
        OnlineCalcSetup::FillChannelList(*list, titles);
    SelectChannel(m_co2_list, co2);
    SelectChannel(m_o2_list, o2);
    SelectChannel(m_volume_list, volume);

    if (GetSizer())
    {
        GetSizer()->SetSizeHints(this);
        Fit();
    }
    wxCommandEvent none;
    // Selecting a line from code sends no event, so the handler is called directly. It loads
    // m_trace, m_top and m_bottom, which the line placement below needs.
    OnCO2ChannelSelected(none);
    // After the trace: an absolute threshold is placed in the range just loaded.
    const auto [least, most] = std::minmax_element(m_trace.begin(), m_trace.end());
    // The end test covers an empty trace, for which there is nothing to dereference; the
    // comparison leaves out a flat one, which has no plateau to cross.
    if (!placeLines && breaths && least != m_trace.end() && *most > *least)
    {
        // Nothing set up yet: the lines at 60 % and 40 % of the CO2 shown (0 at
        // the chart's bottom, 1 at its top), across each breath's plateau.
        m_percent->SetValue(true);
        m_absolute->SetValue(false);
        // A trace from 0.1 to 0.9 gives levels 0.58 and 0.42. Doubling and subtracting 1 turns
        // these into cursor heights 0.16 and -0.16.
        PlaceLevelLines(2.0f * (*least + 0.6f * (*most - *least)) - 1.0f,
                        2.0f * (*least + 0.4f * (*most - *least)) - 1.0f);
    }
    if (placeLines)
    {
        m_percent->SetValue(percent);
        m_absolute->SetValue(!percent);
        // Stored percentages map 0 to -1, 50 to 0 and 100 to +1, so 60 becomes 0.2.
        if (percent)
            PlaceLevelLines(static_cast<float>(p[1] / 50.0 - 1.0), static_cast<float>(p[2] / 50.0 - 1.0));
        else
        {
            // In a channel range of 0 to 8, a stored threshold of 2 gives 2 * 2 / 8 - 1 = -0.5. A
            // range of zero width would divide by zero, so the line goes to the middle instead.
            const double span = static_cast<double>(m_top) - static_cast<double>(m_bottom);
            auto height = [&](double value) {
                return span != 0.0 ? static_cast<float>(2.0 * (value - m_bottom) / span - 1.0) : 0.0f;
            };
            PlaceLevelLines(height(p[1]), height(p[2]));
        }
    }
}

void ConlineMBsetupdlg::SelectChannel(wxComboBox* list, int channel)
{
    // The shared function leaves the selection alone when the channel is not listed. Clearing it
    // first makes a missing channel show as no choice rather than as an earlier one.
    list->SetSelection(wxNOT_FOUND);
    OnlineCalcSetup::SelectChannel(*list, channel);
}

int ConlineMBsetupdlg::SelectedChannel(const wxComboBox* list) const
{
    return OnlineCalcSetup::SelectedChannel(*list);
}

void ConlineMBsetupdlg::OnCO2ChannelSelected(wxCommandEvent&)
{
    // On any early return here or below, the previous trace and range stay in place.
    if (m_co2_list->GetSelection() == wxNOT_FOUND || !m_find_channel)
        return;
    CDisplayChannel* channel = m_find_channel(SelectedChannel(m_co2_list));
    if (!channel)
        return;
    // A negative point count is treated as zero, which leaves an empty trace.
    m_trace_length = std::max(DisplayState().m_num_data_points, 0);
    m_trace.assign(static_cast<size_t>(m_trace_length), 0.0f);
    for (int i = 0; i < m_trace_length; ++i)
        m_trace[static_cast<size_t>(i)] = channel->GetNormalizedValue(i);
    // Absolute thresholds are computed from this range when the dialog is read. A line at height 0
    // means 4 with a range of 0 to 8, but 5 after changing to a channel with 0 to 10.
    m_top = static_cast<float>(channel->GetYMax());
    m_bottom = static_cast<float>(channel->GetYMin());
    // The level lines keep their heights.
    m_chart->SetCursorMode(2, 0, 2, CkymBaseChart::IsOnline());
    m_chart->SetDataSeries({&m_trace}, {*wxBLACK});
}

// Nothing shown in the dialog depends on the O2 or volume channel; both are read from their lists
// in GetSettings.
void ConlineMBsetupdlg::OnO2ChannelSelected(wxCommandEvent&) {}

void ConlineMBsetupdlg::OnVolumeChannelSelected(wxCommandEvent&) {}

void ConlineMBsetupdlg::GetSettings(CKymOnlineCalcData& record, CCompChannelSettings* definition,
                                    CChannelUnitsSettings* units)
{
    // With nothing selected, the gas channels are read as 0 and the volume as -1, the same values
    // ChooseByTitles uses when no title matches.
    const int o2 = SelectedChannel(m_o2_list);
    const int co2 = SelectedChannel(m_co2_list);
    const int volume = OnlineCalcSetup::SelectedChannel(*m_volume_list, -1);
    record.m_channels = {o2, co2, volume};

    record.m_selectedResults.clear();
    wxArrayInt chosen;
    m_parameter_list->GetSelections(chosen);
    std::sort(chosen.begin(), chosen.end());
    for (int number : chosen)
        record.m_selectedResults.push_back(number);
    // This resize works both ways: widths of listed results are kept, missing ones are added with
    // NEW_COLUMN_WIDTH, and any beyond the list are dropped.
    record.m_columnWidths.resize(m_parameter_list->GetCount(), NEW_COLUMN_WIDTH);
    // Each OK sets the export mode to none, while the export file name in the record is left as it
    // was.
    record.m_exportMode = CKymOnlineCalcData::EXPORT_NONE;

    std::vector<double>& p = record.m_parameters;
    if (m_kind == KIND_BREATHS)
    {
        p.resize(BREATH_PARAMETERS, 0.0);
        const bool percent = m_percent->GetValue();
        p[0] = percent ? 1.0 : 0.0;
        // The thresholds come from where the lines stand now, including any move the user made.
        // Cursor 0 goes to parameter 1 and cursor 1 to parameter 2.
        const float h[2] = {m_chart->m_cursor_pos[0], m_chart->m_cursor_pos[1]};
        for (size_t k = 0; k < 2; ++k)
        {
            // Reverses the placement in SetSettings. Height 0.2 gives (0.2 + 1) * 100 * 0.5 = 60
            // percent; in absolute mode, height -0.5 in a range of 0 to 8 gives 8 * 0.5 * 0.5 + 0
            // = 2.
            if (percent)
                p[k + 1] = static_cast<double>((h[k] + 1.0f) * 100.0f) * 0.5;
            else
                p[k + 1] = (static_cast<double>(m_top) - m_bottom) * (static_cast<double>(h[k]) + 1.0) * 0.5 +
                           m_bottom;
        }
        p[3] = m_o2_concentration->GetValue();
        p[4] = m_co2_concentration->GetValue();
        p[5] = m_weight->GetValue();
        p[6] = m_average->GetValue();
        record.m_kind = KIND_BREATHS;
    }
    else
    {
        // Resizing keeps an existing value at position 4, which is not written below; in a list
        // that had to grow it becomes 0.
        p.resize(CHAMBER_PARAMETERS, 0.0);
        p[1] = m_o2_concentration->GetValue();
        p[2] = m_co2_concentration->GetValue();
        p[3] = m_weight->GetValue();
        p[0] = m_average->GetValue();
        record.m_kind = KIND_MIXING_CHAMBER;
    }
    record.m_rangeSettings1 = units;

    // The definition is optional. Its source channels start with CO2, whereas the record's channel
    // list starts with O2, so the two must not be copied across by position.
    if (definition)
    {
        definition->m_sourceChannels[0] = co2;
        definition->m_sourceChannels[1] = o2;
        definition->m_sourceChannels[2] = volume;
        definition->m_extraParameters = p;
    }
}

void ConlineMBsetupdlg::ApplyToModule(CDataModule& module, int kind, const CKymOnlineCalcData& edited)
{
    // A false result means that part of the record was held back, so the user is told; the rest
    // has already been handed over.
    if (!OnlineCalcSetup::ApplyToModule(module, kind, edited))
        wxLogMessage(_("The channels of the online metabolic calculation can be changed only while no recording "
                       "runs; the other settings were taken."));
}

int ConlineMBsetupdlg::Edit(wxWindow* parent, CVgfDocument& document, int kind, CCompChannelSettings* definition)
{
    ConlineMBsetupdlg dialog(parent, ID_DIALOG, _("Online Metabolic Calculations Setup"));
    dialog.SetSettings(document, kind);
    const int result = dialog.ShowModal();
    // Leaving here on anything but OK keeps both the module's record and the channel definition
    // untouched.
    if (result != wxID_OK)
        return result;
    CDataModule& module = document.GetDataModule();
    // The copy is taken only after the dialog closes, so fields the dialog does not write carry
    // the module's current values rather than those from when it opened.
    CKymOnlineCalcData edited = *module.GetOnlineCalcData(kind);
    dialog.GetSettings(edited, definition,
                       module.GetAcquisitionSettings().GetChannelSettings(dialog.SelectedChannel(dialog.m_co2_list)));
    ApplyToModule(module, kind, edited);
    return result;
}

int ConlineMBsetupdlg::EditFromCall(CFnSetupCall& call, int kind)
{
    CVgfDocument* document = OnlineCalcSetup::DocumentOf(
        call, _("The online metabolic calculations are set up from the channel menu of the main window."));
    // Without a document the call ends like a cancelled dialog; DocumentOf has by then shown the
    // message.
    return document ? Edit(call.parent, *document, kind, &call.definition) : static_cast<int>(wxID_CANCEL);
}
