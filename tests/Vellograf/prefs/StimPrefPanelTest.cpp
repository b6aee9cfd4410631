// The "Stimulator" page of the preferences: filled from an acquisition settings
// copy whose outputs carry different capability records, the rows each mode
// shows (labels, units, ranges), the read-back of the controls into the record
// (milliseconds or seconds by the unit choices), the two custom tables, and OK
// and Cancel of the preferences dialog. Expected values are worked out by hand
// from the outputs' limits written in each test.
#include "prefs/StimPrefPanel.h"

#include "acquisition/AcquisitionSettings.h"
#include "channels/StimulatorModes.h"
#include "charts/XYDataChart.h"
#include "acquisition/AcquisitionModule.h"
#include "acquisition/Device.h"
#include "datamodule/DataModule.h"
#include "devices/kym551/Kym551Device.h"
#include "foundation/Folders.h"
#include "prefs/PrefDialog.h"
#include "shared/KymGrid.h"

#include "Vellograf/frame/DialogAnswers.h"
#include "Vellograf/frame/ScriptedFrameFixture.h"
#include "support/SimulatedUsb.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace StimPrefPanelTestFile
{

namespace
{
using Row = CStimPrefPanel::ERow;

// The page with its messages kept instead of shown.
class CQuietStimPrefPanel : public CStimPrefPanel
{
public:
    using CStimPrefPanel::CStimPrefPanel;
    std::vector<wxString> messages, captions;

protected:
    void ShowLimitMessage(const wxString& text, const wxString& caption) override
    {
        messages.push_back(text);
        captions.push_back(caption);
    }
};

// A voltage output offering Off to Triangle (mask 0x7F), with a delay and a
// time-off level, bipolar output, the 10x and 1 ms time resolutions, a base step
// of 0.04 ms, 0.6 s longest delay, 0.5 s longest period, 5 s longest pulse.
DacOutputCapabilities VoltageOutput()
{
    DacOutputCapabilities cap;
    cap.offeredModes = 0x7F;
    cap.flags = 0x1 | 0x2 | 0x10 | 0x20 | 0x400;
    cap.timeBase = 0.00004f;
    cap.maxDelay = 0.6f;
    cap.minAmplitude = -10.0f;
    cap.maxAmplitude = 10.0f;
    cap.amplitudeResolution = 0.001f;
    cap.segmentLimit = 15;
    cap.maxWidth = 0.5f;
    cap.maxWidthMode1 = 5.0f;
    cap.maxRepetitions = 250;
    cap.maxInterTrain = 0.5f;
    cap.segmentMemory = 0;
    return cap;
}

// A current output offering Pulse (1) and HV Train mA (8) only.
DacOutputCapabilities CurrentOutput()
{
    DacOutputCapabilities cap = VoltageOutput();
    cap.offeredModes = (1 << 1) | (1 << 8);
    cap.flags = 0x10000;
    cap.minAmplitude = -40.0f;
    cap.maxAmplitude = 40.0f;
    return cap;
}

// An output with both custom modes: 100 custom points, base step 0.1 ms, a
// longest period of 0.655 s, -10 to 10 V.
DacOutputCapabilities CustomOutput()
{
    DacOutputCapabilities cap = VoltageOutput();
    cap.offeredModes = (1 << 0) | (1 << 1) | (1 << 7) | (1 << 9) | (1 << 10);
    cap.flags = 0x1;
    cap.timeBase = 0.0001f;
    cap.maxWidth = 0.655f;
    cap.segmentMemory = 100;
    return cap;
}

CDacChannelSettings Record(const DacOutputCapabilities& cap, int mode = 0, int resolution = 0)
{
    CDacChannelSettings record;
    record.m_capabilities = cap;
    record.m_mode = mode;
    record.m_time_resolution = resolution;
    return record;
}

CChannelUnitsSettings Channel(const wxString& label, const wxString& units = wxT("Volt"))
{
    CChannelUnitsSettings channel;
    channel.SetLabel(label);
    channel.SetUnits(units);
    return channel;
}

CAcquisitionSettings Settings(const std::vector<CDacChannelSettings>& outputs,
                              const std::vector<CChannelUnitsSettings>& channels, uint32_t startMask = 0)
{
    CAcquisitionSettings settings;
    settings.m_output_settings = outputs;
    settings.m_dac_settings = channels;
    settings.m_num_outputs = static_cast<int32_t>(outputs.size());
    settings.m_start_outputs = static_cast<int32_t>(startMask);
    return settings;
}

std::vector<wxString> Entries(const wxComboBox* choice)
{
    std::vector<wxString> entries;
    for (unsigned i = 0; i < choice->GetCount(); ++i)
        entries.push_back(choice->GetString(i));
    return entries;
}

std::vector<int> Codes(const wxComboBox* choice)
{
    std::vector<int> codes;
    for (unsigned i = 0; i < choice->GetCount(); ++i)
        codes.push_back(static_cast<int>(reinterpret_cast<intptr_t>(choice->GetClientData(i))));
    return codes;
}

class StimPrefPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_parent = new wxFrame(nullptr, wxID_ANY, wxT("stimulator"), wxDefaultPosition, wxSize(1000, 800));
        m_page = new CQuietStimPrefPanel(m_parent);
        m_parent->Show();
    }
    void TearDown() override
    {
        m_parent->Destroy();
        wxTheApp->ProcessIdle();
    }

    template <class T>
    T* Control(int id) const
    {
        return dynamic_cast<T*>(m_page->FindWindow(id));
    }
    wxComboBox* Combo(int id) const { return Control<wxComboBox>(id); }
    wxSpinCtrlDouble* Field(int row) const { return dynamic_cast<wxSpinCtrlDouble*>(m_page->GetRowValue(row)); }
    wxSpinCtrl* IntField(int row) const { return dynamic_cast<wxSpinCtrl*>(m_page->GetRowValue(row)); }
    wxString Label(int row) const { return m_page->GetRowLabel(row)->GetLabel(); }
    wxString Unit(int row) const { return m_page->GetRowUnit(row)->GetLabel(); }
    bool Shown(int row) const { return m_page->GetRowValue(row)->IsShown(); }
    std::vector<int> ShownRows() const
    {
        std::vector<int> rows;
        for (int row = 0; row < CStimPrefPanel::ROW_COUNT; ++row)
            if (Shown(row))
                rows.push_back(row);
        return rows;
    }

    // A selection in a combo box as the user makes it.
    void Choose(int id, int index)
    {
        wxComboBox* combo = Combo(id);
        ASSERT_TRUE(combo);
        ASSERT_LT(index, static_cast<int>(combo->GetCount()));
        combo->SetSelection(index);
        wxCommandEvent event(wxEVT_COMBOBOX, id);
        event.SetInt(index);
        event.SetEventObject(combo);
        combo->ProcessWindowEvent(event);
    }
    void ChooseMode(int code)
    {
        const std::vector<int> codes = Codes(Combo(CStimPrefPanel::ID_MODE_CHOICE));
        const auto it = std::find(codes.begin(), codes.end(), code);
        ASSERT_NE(it, codes.end()) << "mode " << code << " not offered";
        Choose(CStimPrefPanel::ID_MODE_CHOICE, static_cast<int>(it - codes.begin()));
    }
    void Idle()
    {
        wxIdleEvent event;
        m_page->ProcessWindowEvent(event);
    }
    void Fill(const std::vector<CDacChannelSettings>& outputs, const std::vector<CChannelUnitsSettings>& channels,
              uint32_t startMask = 0, bool gainOffset = false)
    {
        m_page->ReadSettingsFromDocument(Settings(outputs, channels, startMask), gainOffset);
        m_page->UpdateControls();
    }
    void ExpectRange(int row, double lo, double hi, double increment, const char* what)
    {
        wxSpinCtrlDouble* field = Field(row);
        ASSERT_TRUE(field) << what;
        EXPECT_NEAR(field->GetMin(), lo, 1e-6 * std::max(1.0, std::abs(lo))) << what;
        EXPECT_NEAR(field->GetMax(), hi, 1e-6 * std::max(1.0, std::abs(hi))) << what;
        EXPECT_NEAR(field->GetIncrement(), increment, 1e-9 + 1e-6 * increment) << what;
    }

    wxFrame* m_parent = nullptr;
    CQuietStimPrefPanel* m_page = nullptr;
};
}   // namespace

// The output choice names each output by its channel's label or, without one,
// "Stim" and its number; each output's capability record gives its own mode list
// (ordered by code, carrying codes) and its time resolutions; Import shows only
// with more than one output.
TEST_F(StimPrefPanelTest, OutputsOfferWhatTheirCapabilitiesSay)
{
    EXPECT_EQ(m_page->GetId(), 16573);
    EXPECT_FALSE(m_page->GetChart()->IsShown());
    CDacChannelSettings voltage = Record(VoltageOutput(), 1, 4);
    CDacChannelSettings current = Record(CurrentOutput(), 1, 2);
    Fill({voltage, current, Record(VoltageOutput())}, {Channel(wxT("-")), Channel(wxT("Current"), wxT("mA"))});
    EXPECT_TRUE(m_page->GetChart()->IsShown());

    EXPECT_EQ(Entries(Combo(CStimPrefPanel::ID_STIMULATOR_CHOICE)),
              (std::vector<wxString>{wxT("Stim 1"), wxT("Current"), wxT("Stim 3")}));
    EXPECT_TRUE(Control<wxButton>(CStimPrefPanel::ID_IMPORT)->IsShown());
    EXPECT_EQ(m_page->GetSelectedIndex(), 0);

    // Output 1: Off to Triangle; 0.04 ms base with the 10x and 1 ms steps; its
    // code 4 is the third entry.
    EXPECT_EQ(Entries(Combo(CStimPrefPanel::ID_MODE_CHOICE)),
              (std::vector<wxString>{wxT("Off"), wxT("Pulse"), wxT("Train"), wxT("Constant"), wxT("Step"),
                                     wxT("Ramp"), wxT("Triangle")}));
    EXPECT_EQ(Codes(Combo(CStimPrefPanel::ID_MODE_CHOICE)), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Entries(Combo(CStimPrefPanel::ID_TIME_RESOLUTION)),
              (std::vector<wxString>{wxT("0.04 ms"), wxT("0.40 ms"), wxT("1 ms")}));
    EXPECT_EQ(Codes(Combo(CStimPrefPanel::ID_TIME_RESOLUTION)), (std::vector<int>{0, 1, 4}));
    EXPECT_EQ(Combo(CStimPrefPanel::ID_TIME_RESOLUTION)->GetSelection(), 2);
    EXPECT_EQ(m_page->GetAmplitudeUnit(), wxT("Volt"));

    // Output 2: Pulse and HV Train mA only; its code 2 is not offered, so the
    // first entry stays selected; its unit is the channel's.
    Choose(CStimPrefPanel::ID_STIMULATOR_CHOICE, 1);
    EXPECT_EQ(m_page->GetSelectedIndex(), 1);
    EXPECT_EQ(m_page->GetCurrentRecord(), &m_page->GetWorkingList()[1]);
    EXPECT_EQ(Entries(Combo(CStimPrefPanel::ID_MODE_CHOICE)), (std::vector<wxString>{wxT("Pulse"), wxT("HV Train mA")}));
    EXPECT_EQ(Codes(Combo(CStimPrefPanel::ID_MODE_CHOICE)), (std::vector<int>{1, 8}));
    EXPECT_EQ(Entries(Combo(CStimPrefPanel::ID_TIME_RESOLUTION)), (std::vector<wxString>{wxT("0.04 ms")}));
    EXPECT_EQ(Combo(CStimPrefPanel::ID_TIME_RESOLUTION)->GetSelection(), 0);
    EXPECT_EQ(m_page->GetAmplitudeUnit(), wxT("mA"));
    // The second entry is mode 8, not 1.
    ChooseMode(8);
    Idle();
    EXPECT_EQ(m_page->GetWorkingList()[1].m_mode, 8);
    EXPECT_EQ(m_page->GetAmplitudeStepLabel()->GetLabel(), wxT("Amplitude (mA)"));

    // Every time resolution: the fixed steps after the multiples, in their order.
    DacOutputCapabilities every = VoltageOutput();
    every.flags = 0x20 | 0x40 | 0x80 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x20000 | 0x40000;
    Fill({Record(every, 1, 7)}, {});
    EXPECT_EQ(Codes(Combo(CStimPrefPanel::ID_TIME_RESOLUTION)), (std::vector<int>{0, 1, 2, 3, 9, 10, 4, 7, 8, 5, 6}));
    EXPECT_EQ(Entries(Combo(CStimPrefPanel::ID_TIME_RESOLUTION)),
              (std::vector<wxString>{wxT("0.04 ms"), wxT("0.40 ms"), wxT("4.00 ms"), wxT("40.00 ms"), wxT("0.1 ms"),
                                     wxT("0.2 ms"), wxT("1 ms"), wxT("2 ms"), wxT("5 ms"), wxT("10 ms"),
                                     wxT("100 ms")}));
    EXPECT_EQ(Combo(CStimPrefPanel::ID_TIME_RESOLUTION)->GetSelection(), 7);

    // One output: no Import.
    Fill({Record(VoltageOutput())}, {});
    EXPECT_FALSE(Control<wxButton>(CStimPrefPanel::ID_IMPORT)->IsShown());
    EXPECT_EQ(Entries(Combo(CStimPrefPanel::ID_STIMULATOR_CHOICE)), (std::vector<wxString>{wxT("Stim 1")}));
}

// Each mode shows its own rows under its own labels and units, with the ranges
// the output's limits give. Output limits: base step 0.04 ms (code 0: the step),
// longest delay 0.6 s, period 0.5 s, pulse 5 s, inter-train 0.5 s, 15 steps, 250
// pulses, 100 custom points (S1-S2-S3: N = 100/2 - 4 = 46, N/3 = 15).
TEST_F(StimPrefPanelTest, EachModeShowsItsRowsLabelsUnitsAndRanges)
{
    DacOutputCapabilities all = VoltageOutput();
    all.offeredModes = 0x1FFFFF;
    all.flags = 0x1 | 0x2 | 0x10 | 0x8000;
    all.segmentMemory = 100;
    struct SRange
    {
        int row;
        double lo, hi, increment;
    };
    struct SCase
    {
        int mode;
        std::vector<int> rows;
        std::vector<std::pair<int, const char*>> labels;
        std::vector<std::pair<int, const char*>> units;
        std::vector<SRange> ranges;
        std::vector<std::pair<int, std::pair<int, int>>> intRanges;
        bool bipolar;
        bool channelChoice;
    };
    const SCase cases[] = {
        {0, {}, {}, {}, {}, {}, false, false},
        {1,
         {Row::ROW_DELAY, Row::ROW_DELAY_AMPLITUDE, Row::ROW_AMPLITUDE, Row::ROW_PULSES, Row::ROW_PULSE_WIDTH,
          Row::ROW_FREQUENCY, Row::ROW_TIME_OFF_AMPLITUDE, Row::ROW_HOLDING},
         {{Row::ROW_AMPLITUDE, "Amplitude"}, {Row::ROW_PULSES, "Number of Pulses"}, {Row::ROW_PULSE_WIDTH, "Pulse Width"},
          {Row::ROW_TIME_OFF_AMPLITUDE, "Time Off Amplitude"}, {Row::ROW_HOLDING, "Holding Potential"}},
         {{Row::ROW_AMPLITUDE, "Volt"}, {Row::ROW_TIME_OFF_AMPLITUDE, "Volt"}, {Row::ROW_PULSES, "#"}},
         {{Row::ROW_DELAY, 0, 0.6, 0.00004}, {Row::ROW_PULSE_WIDTH, 0.04, 5000, 0.04}},
         {{Row::ROW_PULSES, {0, 250}}},
         true, false},
        {2,
         {Row::ROW_DELAY, Row::ROW_DELAY_AMPLITUDE, Row::ROW_AMPLITUDE, Row::ROW_PULSES, Row::ROW_PULSE_WIDTH,
          Row::ROW_FREQUENCY, Row::ROW_TIME_OFF_AMPLITUDE, Row::ROW_TRAINS, Row::ROW_INTER_TRAIN, Row::ROW_DELTA1,
          Row::ROW_DELTA2, Row::ROW_HOLDING},
         {{Row::ROW_TRAINS, "Num Trains"}, {Row::ROW_INTER_TRAIN, "InterTrain Duration"},
          {Row::ROW_DELTA1, "Delta Pulse Width"}, {Row::ROW_DELTA2, "Delta Time Off"}},
         {},
         {{Row::ROW_PULSE_WIDTH, 0.04, 500, 0.04}, {Row::ROW_INTER_TRAIN, 0.04, 500, 0.04},
          {Row::ROW_DELTA1, -500, 500, 0.001}},
         {{Row::ROW_PULSES, {1, 15}}},
         true, false},
        {3, {Row::ROW_DELAY, Row::ROW_DELAY_AMPLITUDE, Row::ROW_AMPLITUDE}, {{Row::ROW_AMPLITUDE, "Amplitude"}}, {}, {}, {},
         false, false},
        {4,
         {Row::ROW_DELAY, Row::ROW_DELAY_AMPLITUDE, Row::ROW_AMPLITUDE, Row::ROW_STOP_AMPLITUDE, Row::ROW_PULSES,
          Row::ROW_PULSE_WIDTH, Row::ROW_FREQUENCY, Row::ROW_TIME_OFF_AMPLITUDE, Row::ROW_HOLDING},
         {{Row::ROW_AMPLITUDE, "Start Amplitude"}, {Row::ROW_STOP_AMPLITUDE, "Stop Amplitude"},
          {Row::ROW_PULSES, "Number of Steps"}, {Row::ROW_PULSE_WIDTH, "Step Width"}},
         {},
         {{Row::ROW_PULSE_WIDTH, 0.04, 500, 0.04}},
         {{Row::ROW_PULSES, {0, 15}}},
         true, false},
        {5,
         {Row::ROW_DELAY, Row::ROW_DELAY_AMPLITUDE, Row::ROW_AMPLITUDE, Row::ROW_STOP_AMPLITUDE, Row::ROW_RISE_TIME,
          Row::ROW_TRAINS, Row::ROW_INTER_TRAIN, Row::ROW_HOLDING},
         {{Row::ROW_AMPLITUDE, "Start Amplitude"}, {Row::ROW_RISE_TIME, "Rise time"}, {Row::ROW_TRAINS, "Num Ramps"},
          {Row::ROW_INTER_TRAIN, "InterProtocol Duration"}},
         {{Row::ROW_RISE_TIME, "sec"}},
         {{Row::ROW_RISE_TIME, 0.00004, 0.0006, 0.00004}},
         {},
         false, false},
        {6,
         {Row::ROW_DELAY, Row::ROW_DELAY_AMPLITUDE, Row::ROW_AMPLITUDE, Row::ROW_STOP_AMPLITUDE, Row::ROW_RISE_TIME,
          Row::ROW_TRAINS, Row::ROW_HOLDING},
         {{Row::ROW_TRAINS, "Num Triangles"}},
         {},
         {},
         {},
         false, false},
        {8,
         {Row::ROW_DELAY, Row::ROW_DELAY_AMPLITUDE, Row::ROW_AMPLITUDE, Row::ROW_PULSES, Row::ROW_PULSE_WIDTH,
          Row::ROW_FREQUENCY, Row::ROW_TIME_OFF_AMPLITUDE, Row::ROW_TRAINS, Row::ROW_INTER_TRAIN, Row::ROW_DELTA1,
          Row::ROW_DELTA2},
         {{Row::ROW_DELTA2, "Bipolar Offset"}},
         {{Row::ROW_AMPLITUDE, "mA"}},
         {{Row::ROW_PULSE_WIDTH, 0.04, 10, 0.04}, {Row::ROW_DELTA2, 0, 500, 0.001}},
         {{Row::ROW_PULSES, {0, 15}}},
         true, false},
        {10,
         {Row::ROW_DELAY, Row::ROW_DELAY_AMPLITUDE, Row::ROW_AMPLITUDE, Row::ROW_PULSES, Row::ROW_PULSE_WIDTH,
          Row::ROW_FREQUENCY, Row::ROW_TIME_OFF_AMPLITUDE, Row::ROW_DELTA1, Row::ROW_S2_PULSES, Row::ROW_DELTA2,
          Row::ROW_S3_PULSES, Row::ROW_HOLDING, Row::ROW_GAIN},
         {{Row::ROW_PULSES, "# S1 pulses"}, {Row::ROW_DELTA1, "S1-S2 interval"}, {Row::ROW_DELTA2, "S2-S3 interval"}},
         {{Row::ROW_AMPLITUDE, "Volts"}, {Row::ROW_DELAY_AMPLITUDE, "Volts"}, {Row::ROW_TIME_OFF_AMPLITUDE, "Volts"}},
         {{Row::ROW_DELTA1, 0, 5000, 0.001}},
         {{Row::ROW_PULSES, {1, 46}}, {Row::ROW_S2_PULSES, {0, 15}}, {Row::ROW_S3_PULSES, {0, 15}}},
         true, false},
        {11, {}, {}, {}, {}, {}, false, true},
        {12, {}, {}, {}, {}, {}, false, false},
        {13,
         {Row::ROW_DELAY, Row::ROW_DELAY_AMPLITUDE, Row::ROW_AMPLITUDE, Row::ROW_STOP_AMPLITUDE, Row::ROW_FREQUENCY},
         {{Row::ROW_STOP_AMPLITUDE, "Offset"}},
         {},
         {{Row::ROW_FREQUENCY, 0.1, 1250, 1}},
         {},
         false, false},
        {14,
         {Row::ROW_DELAY, Row::ROW_DELAY_AMPLITUDE, Row::ROW_AMPLITUDE, Row::ROW_STOP_AMPLITUDE, Row::ROW_FREQUENCY},
         {},
         {},
         {{Row::ROW_FREQUENCY, 1, 12500, 1}, {Row::ROW_PULSE_WIDTH, 0.04, 5000, 0.04}},
         {},
         false, false},
        {15,
         {Row::ROW_DELAY, Row::ROW_DELAY_AMPLITUDE, Row::ROW_AMPLITUDE, Row::ROW_RISE_TIME, Row::ROW_PULSE_WIDTH,
          Row::ROW_FREQUENCY, Row::ROW_TRAINS, Row::ROW_DELTA2},
         {{Row::ROW_RISE_TIME, "Burst Period"}, {Row::ROW_PULSE_WIDTH, "Pulse Width"}, {Row::ROW_TRAINS, "# Bursts"},
          {Row::ROW_DELTA2, "Delta TimeOff"}},
         {},
         {{Row::ROW_DELTA2, -5000, 5000, 0.001}},
         {},
         false, false},
        {16,
         {Row::ROW_DELAY, Row::ROW_AMPLITUDE, Row::ROW_STOP_AMPLITUDE, Row::ROW_PULSES, Row::ROW_PULSE_WIDTH,
          Row::ROW_FREQUENCY, Row::ROW_TIME_OFF_AMPLITUDE, Row::ROW_TRAINS, Row::ROW_INTER_TRAIN},
         {{Row::ROW_AMPLITUDE, "Left Amp"}, {Row::ROW_STOP_AMPLITUDE, "Right Amp"}, {Row::ROW_PULSES, "Number of Beeps"},
          {Row::ROW_PULSE_WIDTH, "Beep Duration"}, {Row::ROW_TIME_OFF_AMPLITUDE, "Time Between Beeps"},
          {Row::ROW_TRAINS, "Repeat Count"}},
         {{Row::ROW_AMPLITUDE, "#"}, {Row::ROW_STOP_AMPLITUDE, "#"}, {Row::ROW_TIME_OFF_AMPLITUDE, "sec"}},
         {{Row::ROW_FREQUENCY, 100, 8000, 100}, {Row::ROW_TIME_OFF_AMPLITUDE, 0, 100000, 1}},
         {},
         false, false},
        // Back from Audio, the rows show their own labels and the output's unit again.
        {1, {Row::ROW_DELAY, Row::ROW_DELAY_AMPLITUDE, Row::ROW_AMPLITUDE, Row::ROW_PULSES, Row::ROW_PULSE_WIDTH,
             Row::ROW_FREQUENCY, Row::ROW_TIME_OFF_AMPLITUDE, Row::ROW_HOLDING},
         {{Row::ROW_TIME_OFF_AMPLITUDE, "Time Off Amplitude"}, {Row::ROW_AMPLITUDE, "Amplitude"}},
         {{Row::ROW_TIME_OFF_AMPLITUDE, "Volt"}, {Row::ROW_AMPLITUDE, "Volt"}},
         {{Row::ROW_TIME_OFF_AMPLITUDE, -10, 10, 0.001}},
         {},
         true, false},
        {17, {Row::ROW_DELAY, Row::ROW_PULSE_WIDTH, Row::ROW_TRAINS},
         {{Row::ROW_DELAY, "Start Time"}, {Row::ROW_PULSE_WIDTH, "Duration"}, {Row::ROW_TRAINS, "Repeat Count"}},
         {},
         {{Row::ROW_PULSE_WIDTH, 0, 100000, 0.04}},
         {},
         false, true},
        // After the many rows of S1-S2-S3, modes 19 and 20 show only their own.
        {10, {Row::ROW_DELAY, Row::ROW_DELAY_AMPLITUDE, Row::ROW_AMPLITUDE, Row::ROW_PULSES, Row::ROW_PULSE_WIDTH,
              Row::ROW_FREQUENCY, Row::ROW_TIME_OFF_AMPLITUDE, Row::ROW_DELTA1, Row::ROW_S2_PULSES, Row::ROW_DELTA2,
              Row::ROW_S3_PULSES, Row::ROW_HOLDING, Row::ROW_GAIN}, {}, {}, {}, {}, true, false},
        {19, {}, {}, {}, {}, {}, false, true},
        {10, {Row::ROW_DELAY, Row::ROW_DELAY_AMPLITUDE, Row::ROW_AMPLITUDE, Row::ROW_PULSES, Row::ROW_PULSE_WIDTH,
              Row::ROW_FREQUENCY, Row::ROW_TIME_OFF_AMPLITUDE, Row::ROW_DELTA1, Row::ROW_S2_PULSES, Row::ROW_DELTA2,
              Row::ROW_S3_PULSES, Row::ROW_HOLDING, Row::ROW_GAIN}, {}, {}, {}, {}, true, false},
        {20, {Row::ROW_DELAY, Row::ROW_DELAY_AMPLITUDE, Row::ROW_AMPLITUDE},
         {{Row::ROW_AMPLITUDE, "Temperature"}}, {{Row::ROW_AMPLITUDE, "deg C"}}, {}, {}, false, false},
    };
    Fill({Record(all, 1)}, {Channel(wxT("-"))});
    for (const SCase& c : cases)
    {
        ChooseMode(c.mode);
        const std::string what = "mode " + std::to_string(c.mode);
        EXPECT_EQ(ShownRows(), c.rows) << what;
        for (const auto& [row, label] : c.labels)
            EXPECT_EQ(Label(row), wxString(label)) << what << " row " << row;
        for (const auto& [row, unit] : c.units)
            EXPECT_EQ(Unit(row), wxString(unit)) << what << " row " << row;
        for (const SRange& range : c.ranges)
            ExpectRange(range.row, range.lo, range.hi, range.increment, (what + " row " + std::to_string(range.row)).c_str());
        for (const auto& [row, range] : c.intRanges)
        {
            EXPECT_EQ(IntField(row)->GetMin(), range.first) << what << " row " << row;
            EXPECT_EQ(IntField(row)->GetMax(), range.second) << what << " row " << row;
        }
        EXPECT_EQ(Control<wxCheckBox>(CStimPrefPanel::ID_BIPOLAR)->IsShown(), c.bipolar) << what;
        EXPECT_EQ(Combo(CStimPrefPanel::ID_CHANNEL_CHOICE)->IsShown(), c.channelChoice) << what;
        EXPECT_FALSE(m_page->GetCustomTable()->IsShown()) << what;
        EXPECT_EQ(m_page->GetAmplitudeStepLabel()->GetLabel(),
                  c.mode == 8 ? wxString(wxT("Amplitude (mA)")) : wxString(wxT("Amplitude (V)")))
            << what;
        Idle();
        EXPECT_EQ(m_page->GetCurrentRecord()->m_mode, c.mode) << what;
    }
    // The frequency-only pages leave one entry; the next refresh adds "Time Off".
    ChooseMode(13);
    EXPECT_EQ(Entries(Combo(CStimPrefPanel::ID_FREQUENCY_TIME_OFF)), (std::vector<wxString>{wxT("Frequency (Hz)")}));
    m_page->SetSettingsToControls();
    EXPECT_EQ(Entries(Combo(CStimPrefPanel::ID_FREQUENCY_TIME_OFF)),
              (std::vector<wxString>{wxT("Frequency (Hz)"), wxT("Time Off")}));

    // With the analog gain/offset flag the analog modes show their two rows.
    Fill({Record(all, 19)}, {}, 0, true);
    EXPECT_EQ(ShownRows(), (std::vector<int>{Row::ROW_HOLDING, Row::ROW_GAIN}));
    EXPECT_EQ(Label(Row::ROW_HOLDING), wxT("Threshold"));
    EXPECT_EQ(Label(Row::ROW_GAIN), wxT("Tolerance (ADC count)"));
    ChooseMode(11);
    EXPECT_EQ(Label(Row::ROW_HOLDING), wxT("Offset"));
    EXPECT_EQ(Label(Row::ROW_GAIN), wxT("Gain"));
}

// Choosing Off puts the record back to its defaults at once, keeping the time
// resolution and the unit flags, and shows no rows.
TEST_F(StimPrefPanelTest, OffResetsTheRecord)
{
    CDacChannelSettings record = Record(VoltageOutput(), 2, 1);
    record.m_amplitude = 3.0f;
    record.m_pulse_count = 9;
    record.m_pulse_width = 0.002f;
    record.m_frequency = 20.0f;
    record.m_duration = 0.3f;
    record.m_train_count = 4;
    record.m_inter_train = 0.2f;
    record.m_gain = 7.0f;
    record.m_delay = 0.1f;
    record.m_entry_flags = 0xA;
    Fill({record}, {});
    ChooseMode(0);
    const CDacChannelSettings& r = *m_page->GetCurrentRecord();
    EXPECT_EQ(r.m_mode, 0);
    EXPECT_EQ(r.m_pulse_count, 1);
    EXPECT_FLOAT_EQ(r.m_pulse_width, 1.0f);
    EXPECT_FLOAT_EQ(r.m_frequency, 1.0f);
    EXPECT_FLOAT_EQ(r.m_duration, 1.0f);
    EXPECT_EQ(r.m_train_count, 1);
    EXPECT_FLOAT_EQ(r.m_gain, 1.0f);
    EXPECT_FLOAT_EQ(r.m_amplitude, 0.0f);
    EXPECT_FLOAT_EQ(r.m_delay, 0.0f);
    EXPECT_FLOAT_EQ(r.m_inter_train, 0.0f);
    EXPECT_EQ(r.m_time_resolution, 1);
    EXPECT_EQ(r.m_entry_flags, 0xAu);
    EXPECT_TRUE(ShownRows().empty());
}

// The read-back: times shown in ms are stored divided by 1000 with their unit
// bit cleared, times in seconds as shown with the bit set; the frequency or the
// time off follows from the other and the pulse width. Hand-computed:
// 1/(0.05 + 0.0025) = 19.0476 Hz; 1/(0.1 + 0.004) = 9.61538 Hz; 1/20 - 0.004 = 0.046 s.
TEST_F(StimPrefPanelTest, ReadBackTakesTimesByTheirUnits)
{
    Fill({Record(VoltageOutput(), 1)}, {});
    const CDacChannelSettings& r = *m_page->GetCurrentRecord();
    Choose(CStimPrefPanel::ID_PULSE_WIDTH_UNIT, 0);
    Choose(CStimPrefPanel::ID_FREQUENCY_TIME_OFF_UNIT, 0);
    Field(Row::ROW_DELAY)->SetValue(0.1);
    Field(Row::ROW_AMPLITUDE)->SetValue(2.5);
    Field(Row::ROW_DELAY_AMPLITUDE)->SetValue(1.0);
    Field(Row::ROW_TIME_OFF_AMPLITUDE)->SetValue(-1.0);
    Field(Row::ROW_HOLDING)->SetValue(0.5);
    IntField(Row::ROW_PULSES)->SetValue(7);
    Field(Row::ROW_PULSE_WIDTH)->SetValue(2.5);
    Field(Row::ROW_FREQUENCY)->SetValue(50);
    m_page->GetSettingsFromControls();
    EXPECT_FLOAT_EQ(r.m_delay, 0.1f);
    EXPECT_FLOAT_EQ(r.m_amplitude, 2.5f);
    EXPECT_FLOAT_EQ(r.m_delay_level, 1.0f);
    EXPECT_FLOAT_EQ(r.m_time_off_level, -1.0f);
    EXPECT_FLOAT_EQ(r.m_holding_level, 0.5f);
    EXPECT_EQ(r.m_pulse_count, 7);
    EXPECT_FLOAT_EQ(r.m_pulse_width, 0.0025f);
    EXPECT_FLOAT_EQ(r.m_off_time, 0.05f);
    EXPECT_NEAR(r.m_frequency, 19.047619, 1e-4);
    EXPECT_EQ(r.m_entry_flags & 0x7u, 0u);
    EXPECT_EQ(r.m_mode, 1);

    // The unit choices show the stored time in the new unit: 0.05 s reads 50 in
    // "ms" and 0.05 in "sec".
    Choose(CStimPrefPanel::ID_FREQUENCY_TIME_OFF_UNIT, 1);
    EXPECT_NEAR(Field(Row::ROW_FREQUENCY)->GetValue(), 0.05, 1e-9);
    ExpectRange(Row::ROW_FREQUENCY, 0, 0.5, 0.00004, "time off in sec");
    Choose(CStimPrefPanel::ID_FREQUENCY_TIME_OFF_UNIT, 0);
    EXPECT_NEAR(Field(Row::ROW_FREQUENCY)->GetValue(), 50, 1e-9);
    ExpectRange(Row::ROW_FREQUENCY, 0, 500, 0.04, "time off in ms");

    Choose(CStimPrefPanel::ID_PULSE_WIDTH_UNIT, 1);
    EXPECT_NEAR(Field(Row::ROW_PULSE_WIDTH)->GetValue(), 0.0025, 1e-9);
    Field(Row::ROW_PULSE_WIDTH)->SetValue(0.004);
    Choose(CStimPrefPanel::ID_FREQUENCY_TIME_OFF_UNIT, 1);
    Field(Row::ROW_FREQUENCY)->SetValue(0.1);
    m_page->GetSettingsFromControls();
    EXPECT_FLOAT_EQ(r.m_pulse_width, 0.004f);
    EXPECT_FLOAT_EQ(r.m_off_time, 0.1f);
    EXPECT_NEAR(r.m_frequency, 9.6153846, 1e-4);
    EXPECT_EQ(r.m_entry_flags & 0x7u, 0x6u);

    // "Frequency": the read-back first takes the time off, then the frequency
    // follows from it; a frequency typed then gives the time off.
    Choose(CStimPrefPanel::ID_FREQUENCY_TIME_OFF, 0);
    EXPECT_EQ(r.m_entry_flags & 1u, 1u);
    EXPECT_NEAR(Field(Row::ROW_FREQUENCY)->GetValue(), 9.6153846, 1e-3);
    EXPECT_EQ(Entries(Combo(CStimPrefPanel::ID_FREQUENCY_TIME_OFF_UNIT)), (std::vector<wxString>{wxT("Hz")}));
    // 0.5/(max period) to 0.5/step: 1 .. 12500 Hz at the 0.04 ms step.
    ExpectRange(Row::ROW_FREQUENCY, 1, 12500, 0.01, "frequency");
    Field(Row::ROW_FREQUENCY)->SetValue(20);
    m_page->GetSettingsFromControls();
    EXPECT_FLOAT_EQ(r.m_frequency, 20.0f);
    EXPECT_NEAR(r.m_off_time, 0.046, 1e-6);

    // Back to "Time Off" with 10 Hz and a 10 ms pulse: 0.09 s, bit 0 cleared.
    Field(Row::ROW_PULSE_WIDTH)->SetValue(0.01);
    Field(Row::ROW_FREQUENCY)->SetValue(10);
    Choose(CStimPrefPanel::ID_FREQUENCY_TIME_OFF, 1);
    EXPECT_EQ(r.m_entry_flags & 1u, 0u);
    EXPECT_NEAR(r.m_off_time, 0.09, 1e-6);

    // The 1 ms time resolution: frequency 0.5/12.5 s .. 0.5/1 ms = 0.04 .. 500 Hz.
    Choose(CStimPrefPanel::ID_FREQUENCY_TIME_OFF, 0);
    Choose(CStimPrefPanel::ID_TIME_RESOLUTION, 2);
    EXPECT_EQ(r.m_time_resolution, 4);
    ChooseMode(1);
    ExpectRange(Row::ROW_FREQUENCY, 0.04, 500, 0.01, "frequency at 1 ms");

    // Train: the inter-train duration in "sec" and in "ms"; 0.25 s reads 250 ms.
    Choose(CStimPrefPanel::ID_TIME_RESOLUTION, 0);
    ChooseMode(2);
    Choose(CStimPrefPanel::ID_INTER_TRAIN_UNIT, 1);
    Field(Row::ROW_INTER_TRAIN)->SetValue(0.25);
    IntField(Row::ROW_TRAINS)->SetValue(3);
    m_page->GetSettingsFromControls();
    EXPECT_FLOAT_EQ(r.m_inter_train, 0.25f);
    EXPECT_EQ(r.m_entry_flags & 8u, 8u);
    EXPECT_EQ(r.m_train_count, 3);
    EXPECT_EQ(r.m_mode, 2);
    Choose(CStimPrefPanel::ID_INTER_TRAIN_UNIT, 0);
    EXPECT_NEAR(Field(Row::ROW_INTER_TRAIN)->GetValue(), 250, 1e-6);
    ExpectRange(Row::ROW_INTER_TRAIN, 0.04, 500, 0.04, "inter-train in ms");
    m_page->GetSettingsFromControls();
    EXPECT_FLOAT_EQ(r.m_inter_train, 0.25f);
    EXPECT_EQ(r.m_entry_flags & 8u, 0u);

    // The toolbar steps start at 1, 0.1 and 0.1 and are shared by every output.
    EXPECT_DOUBLE_EQ(Field(Row::ROW_DELAY) ? Control<wxSpinCtrlDouble>(CStimPrefPanel::ID_FREQUENCY_STEP)->GetValue() : 0, 1.0);
    EXPECT_NEAR(Control<wxSpinCtrlDouble>(CStimPrefPanel::ID_AMPLITUDE_STEP)->GetValue(), 0.1, 1e-9);
    EXPECT_NEAR(Control<wxSpinCtrlDouble>(CStimPrefPanel::ID_TIME_STEP)->GetValue(), 0.1, 1e-9);
    Control<wxSpinCtrlDouble>(CStimPrefPanel::ID_FREQUENCY_STEP)->SetValue(2);
    Control<wxSpinCtrlDouble>(CStimPrefPanel::ID_AMPLITUDE_STEP)->SetValue(0.5);
    Control<wxSpinCtrlDouble>(CStimPrefPanel::ID_TIME_STEP)->SetValue(0.2);
    m_page->GetSettingsFromControls();
    EXPECT_FLOAT_EQ(CDacChannelSettings::GetFrequencyStep(), 2.0f);
    EXPECT_FLOAT_EQ(CDacChannelSettings::GetAmplitudeStep(), 0.5f);
    EXPECT_FLOAT_EQ(CDacChannelSettings::GetTimeStep(), 0.2f);
    CDacChannelSettings::SetSteps(1.0f, 0.1f, 0.1f);
}

// A frequency of 0 Hz or a protocol of no length is refused with a message; the
// record keeps what it had (a record that came with 0 Hz gets 1 Hz).
TEST_F(StimPrefPanelTest, ZeroFrequencyAndZeroLengthAreRefused)
{
    DacOutputCapabilities noPeriod = VoltageOutput();
    noPeriod.offeredModes = 0x1FFFFF;
    noPeriod.maxWidth = 0.0f;   // no frequency range: the field allows 0
    CDacChannelSettings sine = Record(noPeriod, 13);
    sine.m_frequency = 0.0f;
    sine.m_entry_flags = 1;
    Fill({sine}, {});
    Idle();
    ASSERT_EQ(m_page->messages.size(), 1u);
    EXPECT_TRUE(m_page->messages[0].Contains(wxT("0 Hz"))) << m_page->messages[0];
    EXPECT_FLOAT_EQ(m_page->GetCurrentRecord()->m_frequency, 1.0f);
    Idle();
    EXPECT_EQ(m_page->messages.size(), 1u);

    CDacChannelSettings burst = Record(noPeriod, 15);
    burst.m_train_count = 3;
    burst.m_duration = 0.1f;
    Fill({burst}, {});
    Idle();
    m_page->messages.clear();
    IntField(Row::ROW_TRAINS)->SetValue(0);
    m_page->GetSettingsFromControls();
    ASSERT_EQ(m_page->messages.size(), 1u);
    EXPECT_EQ(m_page->GetCurrentRecord()->m_train_count, 3);
    EXPECT_EQ(IntField(Row::ROW_TRAINS)->GetValue(), 3);
}

// HV Tissue: the amplitude range is -100..100 mA or the output's own limits,
// whichever is narrower, after a mode change and after a refresh alike.
TEST_F(StimPrefPanelTest, HVTissueRangeNeverExceedsTheOutput)
{
    DacOutputCapabilities small = CurrentOutput();
    small.offeredModes = (1 << 1) | (1 << 18);
    small.amplitudeResolution = 0.01f;
    DacOutputCapabilities large = small;
    large.minAmplitude = -150.0f;
    large.maxAmplitude = 150.0f;
    Fill({Record(small, 1), Record(large, 18)}, {});
    ChooseMode(18);
    ExpectRange(Row::ROW_AMPLITUDE, -40, 40, 0.01, "mode change, 40 mA output");
    const CDacChannelSettings& r = *m_page->GetCurrentRecord();
    EXPECT_EQ(r.m_mode, 18);
    EXPECT_EQ(r.m_entry_flags & 1u, 1u);
    // The inter-train duration is raised to 0.1 s: 100 ms, 100 .. 500 ms by 10.
    EXPECT_FLOAT_EQ(r.m_inter_train, 0.1f);
    ExpectRange(Row::ROW_INTER_TRAIN, 100, 500, 10, "HV tissue inter-train");
    // 1/(20 x 0.5 s) .. 1/(400 x 0.04 ms).
    ExpectRange(Row::ROW_FREQUENCY, 0.1, 62.5, 1, "HV tissue frequency");
    Field(Row::ROW_AMPLITUDE)->SetValue(80);
    Idle();
    EXPECT_FLOAT_EQ(r.m_amplitude, 40.0f);

    m_page->SetSettingsToControls();
    ExpectRange(Row::ROW_AMPLITUDE, -40, 40, 0.01, "refresh, 40 mA output");
    Choose(CStimPrefPanel::ID_STIMULATOR_CHOICE, 1);
    ExpectRange(Row::ROW_AMPLITUDE, -100, 100, 0.01, "refresh, 150 mA output");
    ChooseMode(1);
    ChooseMode(18);
    ExpectRange(Row::ROW_AMPLITUDE, -100, 100, 0.01, "mode change, 150 mA output");
}

// Custom_Voltage: 2 x 100 rows, the sample times read-only at the 0.1 ms step;
// the read-back stops at the first cell that is not a number. A value beyond the
// output is clamped, shown clamped, and the message says which and why.
TEST_F(StimPrefPanelTest, CustomVoltageTable)
{
    CDacChannelSettings record = Record(CustomOutput(), 7);
    record.m_custom_points = {0.5f, -0.5f};
    Fill({record}, {});
    kymGrid* table = m_page->GetCustomTable();
    ASSERT_TRUE(table->IsShown());
    ASSERT_EQ(table->GetNumberRows(), 200);
    EXPECT_EQ(table->GetColLabelValue(0), wxT("Time (ms)"));
    EXPECT_EQ(table->GetColLabelValue(1), wxT("Voltage"));
    EXPECT_EQ(table->GetCellValue(0, 0), wxT("0.00"));
    EXPECT_EQ(table->GetCellValue(1, 0), wxT("0.10"));
    EXPECT_EQ(table->GetCellValue(199, 0), wxT("19.90"));
    EXPECT_TRUE(table->IsReadOnly(5, 0));
    EXPECT_FALSE(table->IsReadOnly(5, 1));
    EXPECT_EQ(table->GetCellValue(0, 1), wxT("0.5"));
    EXPECT_EQ(table->GetCellValue(1, 1), wxT("-0.5"));
    EXPECT_EQ(table->GetCellValue(2, 1), wxT(""));
    EXPECT_EQ(ShownRows(), (std::vector<int>{Row::ROW_TRAINS}));
    EXPECT_EQ(Label(Row::ROW_TRAINS), wxT("Repeat Protocol"));

    table->SetCellValue(0, 1, wxT("1"));
    table->SetCellValue(1, 1, wxT("2"));
    table->SetCellValue(2, 1, wxT(""));
    table->SetCellValue(3, 1, wxT("3"));
    m_page->GetSettingsFromControls();
    EXPECT_EQ(m_page->GetCurrentRecord()->m_custom_points, (std::vector<float>{1.0f, 2.0f}));
    EXPECT_TRUE(m_page->messages.empty());

    // A cell being edited: the typed text is taken.
    table->SetGridCursor(2, 1);
    table->EnableCellEditControl();
    ASSERT_TRUE(table->IsCellEditControlEnabled());
    {
        // The grid hands out a reference of its editor.
        const wxGridCellEditorPtr cell(table->GetCellEditor(2, 1));
        auto* editor = dynamic_cast<wxTextCtrl*>(cell->GetWindow());
        ASSERT_TRUE(editor);
        editor->SetValue(wxT("10.5"));
    }
    m_page->GetSettingsFromControls();
    EXPECT_FALSE(table->IsCellEditControlEnabled());
    EXPECT_EQ(m_page->GetCurrentRecord()->m_custom_points, (std::vector<float>{1.0f, 2.0f, 10.0f, 3.0f}));
    EXPECT_EQ(table->GetCellValue(2, 1), wxT("10"));
    ASSERT_EQ(m_page->messages.size(), 1u);
    EXPECT_EQ(m_page->captions[0], wxT("Stimulator Parameter Exceeded"));
    EXPECT_TRUE(m_page->messages[0].Contains(wxT("Row 3: 10.5"))) << m_page->messages[0];
    EXPECT_TRUE(m_page->messages[0].Contains(wxT("maximum"))) << m_page->messages[0];
    EXPECT_TRUE(m_page->messages[0].Contains(wxT("-10 to 10"))) << m_page->messages[0];
}

// Custom_Time_Voltage: 100 rows of (delta time in ms, value), both editable; rows
// that are not two numbers are skipped. A time beyond the longest period (0.655 s
// here) by more than one base step (0.1 ms) is clamped: 655.05 ms passes, 700 ms
// does not. Leaving the mode and coming back keeps the table.
TEST_F(StimPrefPanelTest, CustomTimeVoltageTableAndLeavingIt)
{
    CDacChannelSettings record = Record(CustomOutput(), 9);
    record.m_custom_points = {0.001f, 1.0f, 0.002f, 2.0f, 0.5f};   // an odd value: whole pairs only
    Fill({record}, {});
    kymGrid* table = m_page->GetCustomTable();
    ASSERT_EQ(table->GetNumberRows(), 100);
    EXPECT_EQ(table->GetColLabelValue(1), wxT("Value"));
    EXPECT_FALSE(table->IsReadOnly(0, 0));
    EXPECT_EQ(table->GetCellValue(0, 0), wxT("1"));
    EXPECT_EQ(table->GetCellValue(1, 1), wxT("2"));
    EXPECT_EQ(table->GetCellValue(2, 0), wxT(""));
    EXPECT_EQ(ShownRows(), (std::vector<int>{Row::ROW_DELAY, Row::ROW_DELAY_AMPLITUDE, Row::ROW_TRAINS}));

    table->SetCellValue(0, 0, wxT("10"));
    table->SetCellValue(0, 1, wxT("1"));
    table->SetCellValue(1, 0, wxT("20"));
    table->SetCellValue(1, 1, wxT("2"));
    table->SetCellValue(2, 0, wxT("x"));
    table->SetCellValue(2, 1, wxT("5"));
    table->SetCellValue(3, 0, wxT("655.05"));
    table->SetCellValue(3, 1, wxT("-3"));
    m_page->GetSettingsFromControls();
    const std::vector<float> expected{0.010f, 1.0f, 0.020f, 2.0f, 0.65505f, -3.0f};
    EXPECT_EQ(m_page->GetCurrentRecord()->m_custom_points, expected);
    EXPECT_TRUE(m_page->messages.empty());

    table->SetCellValue(4, 0, wxT("700"));
    table->SetCellValue(4, 1, wxT("12"));
    m_page->GetSettingsFromControls();
    const std::vector<float>& points = m_page->GetCurrentRecord()->m_custom_points;
    ASSERT_EQ(points.size(), 8u);
    EXPECT_FLOAT_EQ(points[6], 0.655f);
    EXPECT_FLOAT_EQ(points[7], 10.0f);
    EXPECT_EQ(table->GetCellValue(4, 0), wxT("655"));
    EXPECT_EQ(table->GetCellValue(4, 1), wxT("10"));
    ASSERT_EQ(m_page->messages.size(), 1u);
    EXPECT_TRUE(m_page->messages[0].Contains(wxT("Row 5: 700 ms"))) << m_page->messages[0];
    EXPECT_TRUE(m_page->messages[0].Contains(wxT("Row 5: 12"))) << m_page->messages[0];

    // Leaving the custom mode keeps the table, also what was typed just before.
    table->SetCellValue(5, 0, wxT("1"));
    table->SetCellValue(5, 1, wxT("4"));
    ChooseMode(1);
    Idle();
    EXPECT_EQ(m_page->GetCurrentRecord()->m_mode, 1);
    EXPECT_EQ(m_page->GetCurrentRecord()->m_custom_points.size(), 10u);
    ChooseMode(9);
    // The pairs come back in order; the row that held no pair is not kept.
    EXPECT_EQ(table->GetCellValue(0, 0), wxT("10"));
    EXPECT_EQ(table->GetCellValue(2, 0), wxT("655.05"));
    EXPECT_EQ(table->GetCellValue(3, 0), wxT("655"));
    EXPECT_EQ(table->GetCellValue(4, 1), wxT("4"));
}

// The start-with-recording box is one bit per output: checked on output 2, then
// output 1 chosen and the page saved, the mask holds bit 1 and output 1's bit as
// its box shows. The save copies the whole working list back.
TEST_F(StimPrefPanelTest, StartMaskAndSave)
{
    Fill({Record(VoltageOutput(), 1), Record(VoltageOutput(), 1), Record(VoltageOutput(), 1)}, {}, 0x4);
    EXPECT_FALSE(Control<wxCheckBox>(CStimPrefPanel::ID_START_WITH_RECORDING)->GetValue());
    Choose(CStimPrefPanel::ID_STIMULATOR_CHOICE, 2);
    EXPECT_TRUE(Control<wxCheckBox>(CStimPrefPanel::ID_START_WITH_RECORDING)->GetValue());
    Choose(CStimPrefPanel::ID_STIMULATOR_CHOICE, 1);
    Control<wxCheckBox>(CStimPrefPanel::ID_START_WITH_RECORDING)->SetValue(true);
    Field(Row::ROW_AMPLITUDE)->SetValue(4.0);
    // No idle time before the next output is chosen: the edit still counts.
    Choose(CStimPrefPanel::ID_STIMULATOR_CHOICE, 0);
    EXPECT_FALSE(Control<wxCheckBox>(CStimPrefPanel::ID_START_WITH_RECORDING)->GetValue());
    CAcquisitionSettings saved = Settings({Record(VoltageOutput())}, {});
    m_page->SaveSettingsToDocument(saved);
    EXPECT_EQ(saved.m_start_outputs, 0x6);
    ASSERT_EQ(saved.m_output_settings.size(), 3u);
    EXPECT_FLOAT_EQ(saved.m_output_settings[1].m_amplitude, 4.0f);
    EXPECT_TRUE(saved.m_output_settings[1].m_start_with_recording);
    EXPECT_EQ(saved.m_output_settings[0].m_mode, 1);
}

// The analog modes list the analog inputs of the title map, "A" + number + 1 and
// the title, carrying the channel number; a record's channel not among them
// selects the first.
TEST_F(StimPrefPanelTest, AnalogChannelChoice)
{
    DacOutputCapabilities all = VoltageOutput();
    all.offeredModes = 0x1FFFFF;
    CDacChannelSettings record = Record(all, 11);
    record.m_source_channel = 5;
    CAcquisitionSettings settings = Settings({record}, {});
    settings.m_ain_settings.resize(3);
    settings.m_displayed.reset();
    settings.m_ain_settings[0].SetTitle(wxT("ECG"));
    settings.m_ain_settings[2].SetTitle(wxT("BP"));
    for (CChannelUnitsSettings& input : settings.m_ain_settings)
        input.SetModeIndex(-1);
    settings.m_ain_settings[0].SetModeIndex(0);
    settings.m_ain_settings[2].SetModeIndex(0);
    m_page->ReadSettingsFromDocument(settings, false);
    wxComboBox* channels = Combo(CStimPrefPanel::ID_CHANNEL_CHOICE);
    ASSERT_TRUE(channels->IsShown());
    EXPECT_EQ(Entries(channels), (std::vector<wxString>{wxT("A1:ECG"), wxT("A3:BP")}));
    EXPECT_EQ(Codes(channels), (std::vector<int>{0, 2}));
    EXPECT_EQ(channels->GetSelection(), 0);
    Choose(CStimPrefPanel::ID_CHANNEL_CHOICE, 1);
    m_page->GetSettingsFromControls();
    EXPECT_EQ(m_page->GetCurrentRecord()->m_source_channel, 2);
    // Another mode stores no input channel.
    ChooseMode(1);
    m_page->GetSettingsFromControls();
    EXPECT_EQ(m_page->GetCurrentRecord()->m_source_channel, 0);
}

// The Simulator mode lists the simulation files of the installation's
// "sim_files" folder (any case of ".kymsim", nothing else) and selects the
// record's file by its name; the read-back stores the chosen name.
TEST_F(StimPrefPanelTest, SimulatorFileChoice)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("stimpref-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "sim_files");
    for (const char* name : {"b.kymsim", "A.KYMSIM", "notes.txt"})
        std::ofstream(folder / "sim_files" / name) << "x";
    {
        CScopedInstallationFolder install(wxString::FromUTF8(folder.string()));
        DacOutputCapabilities all = VoltageOutput();
        all.offeredModes = 0x1FFFFF;
        CDacChannelSettings record = Record(all, 17);
        record.m_file_name = wxT("/elsewhere/b.kymsim");
        Fill({record}, {});
        wxComboBox* files = Combo(CStimPrefPanel::ID_CHANNEL_CHOICE);
        ASSERT_TRUE(files->IsShown());
        EXPECT_EQ(Control<wxStaticText>(CStimPrefPanel::ID_CHANNEL_LABEL)->GetLabel(), wxT("Simulation File"));
        EXPECT_EQ(Entries(files), (std::vector<wxString>{wxT("A.KYMSIM"), wxT("b.kymsim")}));
        EXPECT_EQ(files->GetSelection(), 1);
        Choose(CStimPrefPanel::ID_CHANNEL_CHOICE, 0);
        m_page->GetSettingsFromControls();
        EXPECT_EQ(m_page->GetCurrentRecord()->m_file_name, wxT("A.KYMSIM"));
    }
    std::filesystem::remove_all(folder);
}

// The preferences dialog: the Stimulator page with its id when the mask asks for
// it; OK stores the page into the dialog's settings copy and the document, and
// Cancel stores nothing.
class StimPrefDialogTest : public CScriptedFrameFixture
{
protected:
    CAcquisitionSettings WithOutputs()
    {
        CAcquisitionSettings settings = m_doc->GetAcquisitionSettings();
        settings.m_output_settings = {Record(VoltageOutput()), Record(VoltageOutput())};
        settings.m_num_outputs = 2;
        return settings;
    }
};

TEST_F(StimPrefDialogTest, OnlyTheStimulatorPageOkAndCancel)
{
    CPrefDialog dialog(m_frame, CPrefDialog::PAGE_STIMULATOR, WithOutputs());
    ASSERT_EQ(dialog.GetNotebook()->GetPageCount(), 1u);
    EXPECT_EQ(dialog.GetNotebook()->GetPageText(0), wxT("Stimulator"));
    ASSERT_TRUE(dialog.GetStimPrefPanel());
    EXPECT_EQ(dialog.GetStimPrefPanel()->GetId(), 16573);
    dialog.ReadSettingsFromDocument(*m_doc);
    CStimPrefPanel* page = dialog.GetStimPrefPanel();
    ASSERT_EQ(page->GetWorkingList().size(), 2u);
    auto* modes = dynamic_cast<wxComboBox*>(page->FindWindow(CStimPrefPanel::ID_MODE_CHOICE));
    modes->SetSelection(1);   // Pulse
    wxCommandEvent chosen(wxEVT_COMBOBOX, CStimPrefPanel::ID_MODE_CHOICE);
    chosen.SetEventObject(modes);
    modes->ProcessWindowEvent(chosen);
    dynamic_cast<wxSpinCtrlDouble*>(page->GetRowValue(Row::ROW_AMPLITUDE))->SetValue(3.25);
    // Nothing reaches the copy before OK.
    EXPECT_EQ(dialog.GetAcquisitionSettings().m_output_settings[0].m_mode, 0);
    dialog.SaveSettingsToDocument(*m_doc);
    ASSERT_EQ(dialog.GetAcquisitionSettings().m_output_settings.size(), 2u);
    EXPECT_EQ(dialog.GetAcquisitionSettings().m_output_settings[0].m_mode, 1);
    EXPECT_FLOAT_EQ(dialog.GetAcquisitionSettings().m_output_settings[0].m_amplitude, 3.25f);

    // Without outputs there is no page to build.
    CAcquisitionSettings none = m_doc->GetAcquisitionSettings();
    none.m_num_outputs = 0;
    CPrefDialog empty(m_frame, CPrefDialog::PAGE_STIMULATOR, none);
    EXPECT_EQ(empty.GetNotebook()->GetPageCount(), 0u);

    // The stimulator panel's "Edit...": the dialog with this page alone.
    m_doc->GetDataModule().GetAcquisitionSettings() = WithOutputs();
    CDialogAnswers answers;
    std::vector<wxString> titles;
    answers.answers.push_back([&titles](wxDialog* shown) {
        auto* prefs = dynamic_cast<CPrefDialog*>(shown);
        for (size_t i = 0; prefs && i < prefs->GetNotebook()->GetPageCount(); ++i)
            titles.push_back(prefs->GetNotebook()->GetPageText(i));
        return static_cast<int>(wxID_OK);
    });
    EXPECT_TRUE(CPrefDialog::EditStimulators(m_frame, *m_doc));
    EXPECT_EQ(titles, std::vector<wxString>{wxT("Stimulator")});
}

// The frame's Preferences command has the Stimulator page; Cancel after an edit
// leaves the document's outputs as they were, OK hands them over.
TEST_F(StimPrefDialogTest, PreferencesCommandCancelAndOk)
{
    m_doc->GetDataModule().GetAcquisitionSettings() = WithOutputs();
    for (const bool ok : {false, true})
    {
        CDialogAnswers answers;
        bool found = false;
        answers.answers.push_back([&found, ok](wxDialog* dialog) {
            auto* prefs = dynamic_cast<CPrefDialog*>(dialog);
            CStimPrefPanel* page = prefs ? prefs->GetStimPrefPanel() : nullptr;
            found = page != nullptr;
            if (!page)
                return static_cast<int>(wxID_CANCEL);
            prefs->SelectPage(CPrefDialog::PAGE_STIMULATOR);
            EXPECT_EQ(prefs->GetNotebook()->GetCurrentPage(), page);
            auto* modes = dynamic_cast<wxComboBox*>(page->FindWindow(CStimPrefPanel::ID_MODE_CHOICE));
            modes->SetSelection(1);
            wxCommandEvent chosen(wxEVT_COMBOBOX, CStimPrefPanel::ID_MODE_CHOICE);
            chosen.SetEventObject(modes);
            modes->ProcessWindowEvent(chosen);
            dynamic_cast<wxSpinCtrl*>(page->GetRowValue(Row::ROW_PULSES))->SetValue(12);
            return static_cast<int>(ok ? wxID_OK : wxID_CANCEL);
        });
        Command(5022);
        ASSERT_TRUE(found);
        const std::vector<CDacChannelSettings>& outputs = m_doc->GetAcquisitionSettings().m_output_settings;
        ASSERT_EQ(outputs.size(), 2u) << ok;
        EXPECT_EQ(outputs[0].m_mode, ok ? 1 : 0) << ok;
        EXPECT_EQ(outputs[0].m_pulse_count, ok ? 12 : 1) << ok;
    }
}

// A pulse protocol set on the page of a simulated KYM551 reaches the driver's
// output record, and from it the words of the stimulator block the driver sends:
// 5 V is 49151, a 1 ms pulse 25 ticks of 40 us, a 2 ms time off 50 ticks, 3 pulses.
TEST_F(StimPrefDialogTest, PulseProtocolReachesTheSimulatedRecorder)
{
    CScopedSimulatedUsb usb("kym551:serial=2021B55N987F5,clock=manual");
    ASSERT_EQ(usb.Recorders().size(), 1u);
    wxArrayString lines;
    ASSERT_EQ(m_doc->FindHardware(lines, 1), 1);
    ASSERT_EQ(m_doc->GetAcquisitionSettings().m_num_outputs, 2);

    CPrefDialog dialog(m_frame, CPrefDialog::PAGE_STIMULATOR, m_doc->GetAcquisitionSettings());
    dialog.ReadSettingsFromDocument(*m_doc);
    CStimPrefPanel* page = dialog.GetStimPrefPanel();
    ASSERT_TRUE(page);
    auto* modes = dynamic_cast<wxComboBox*>(page->FindWindow(CStimPrefPanel::ID_MODE_CHOICE));
    const std::vector<int> codes = Codes(modes);
    const auto pulse = std::find(codes.begin(), codes.end(), 1);
    ASSERT_NE(pulse, codes.end());
    modes->SetSelection(static_cast<int>(pulse - codes.begin()));
    wxCommandEvent chosen(wxEVT_COMBOBOX, CStimPrefPanel::ID_MODE_CHOICE);
    chosen.SetEventObject(modes);
    modes->ProcessWindowEvent(chosen);
    auto choose = [page](int id, int index) {
        auto* combo = dynamic_cast<wxComboBox*>(page->FindWindow(id));
        combo->SetSelection(index);
        wxCommandEvent event(wxEVT_COMBOBOX, id);
        event.SetEventObject(combo);
        combo->ProcessWindowEvent(event);
    };
    choose(CStimPrefPanel::ID_FREQUENCY_TIME_OFF, 1);   // Time Off
    choose(CStimPrefPanel::ID_PULSE_WIDTH_UNIT, 0);     // ms
    choose(CStimPrefPanel::ID_FREQUENCY_TIME_OFF_UNIT, 0);
    dynamic_cast<wxSpinCtrlDouble*>(page->GetRowValue(Row::ROW_AMPLITUDE))->SetValue(5.0);
    dynamic_cast<wxSpinCtrl*>(page->GetRowValue(Row::ROW_PULSES))->SetValue(3);
    dynamic_cast<wxSpinCtrlDouble*>(page->GetRowValue(Row::ROW_PULSE_WIDTH))->SetValue(1.0);
    dynamic_cast<wxSpinCtrlDouble*>(page->GetRowValue(Row::ROW_FREQUENCY))->SetValue(2.0);
    dialog.SaveSettingsToDocument(*m_doc);

    CDevice* device = Module().GetAcquisitionModule().GetDevices().at(0);
    CDacChannelSettings played = device->GetOutputChannels().at(0).GetSettings();
    EXPECT_EQ(played.m_mode, 1);
    EXPECT_FLOAT_EQ(played.m_amplitude, 5.0f);
    EXPECT_EQ(played.m_pulse_count, 3);
    EXPECT_NEAR(played.m_pulse_width, 0.001, 1e-7);
    EXPECT_NEAR(played.m_off_time, 0.002, 1e-7);
    uint8_t block[64] = {};
    ASSERT_TRUE(CKym551Device::BuildVoltageBlock(played, 5, 1, block));
    const auto field16 = [&block](size_t at) { return static_cast<int>(block[at] | (block[at + 1] << 8)); };
    EXPECT_EQ(field16(1), 25);
    EXPECT_EQ(field16(3), 50);
    EXPECT_EQ(field16(12), 49151);
    EXPECT_EQ(field16(27), 3);
}
}   // namespace StimPrefPanelTestFile
