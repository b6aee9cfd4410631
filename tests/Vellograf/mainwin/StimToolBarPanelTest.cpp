// The stimulator tool panel on its own: two outputs of different capabilities,
// the fields each protocol shows with their labels, units, ranges and
// increments (expected values worked out by hand from the outputs' limits),
// the read-back of the fields into the entry, the stimulator choice, the
// Apply menu, and a shorter list from elsewhere.
#include "mainwin/StimToolBarPanel.h"

#include "StimOutputs.h"
#include "mainwin/MultiButton.h"
#include "foundation/Folders.h"
#include "shared/StimulatorModeList.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <vector>

namespace StimToolBarPanelTestFile
{

namespace
{
using P = CStimToolBarPanel;
using stim_outputs::OutputA;
using stim_outputs::OutputB;

std::vector<CChannelUnitsSettings> Channels(std::initializer_list<const char*> labels)
{
    std::vector<CChannelUnitsSettings> list;
    for (const char* label : labels)
    {
        CChannelUnitsSettings units;
        units.SetLabel(wxString::FromUTF8(label));
        list.push_back(units);
    }
    return list;
}

// Every label and field of the row with its id, for the visibility checks.
const std::map<int, const char*>& RowWindows()
{
    static const std::map<int, const char*> windows = {
        {P::ID_SIMULATION_CHOICE, "simulation"}, {P::ID_AMPLITUDE, "amplitude"}, {P::ID_AMPLITUDE2, "amplitude2"},
        {P::ID_RISE_TIME, "rise"},     {P::ID_COUNT, "count"},         {P::ID_WIDTH, "width"},
        {P::ID_FREQUENCY, "frequency"}, {P::ID_REPEAT, "repeat"},     {P::ID_INTER_TRAIN, "intertrain"},
        {P::ID_S2_TIME, "s2time"},     {P::ID_S2_COUNT, "s2count"},   {P::ID_S3_TIME, "s3time"},
        {P::ID_S3_COUNT, "s3count"},   {P::ID_HOLDING, "holding"}};
    return windows;
}

// The label of each field, by the field's id.
int LabelOf(int field)
{
    switch (field)
    {
    case P::ID_AMPLITUDE: return P::ID_AMPLITUDE_LABEL;
    case P::ID_AMPLITUDE2: return P::ID_AMPLITUDE2_LABEL;
    case P::ID_RISE_TIME: return P::ID_RISE_TIME_LABEL;
    case P::ID_COUNT: return P::ID_COUNT_LABEL;
    case P::ID_WIDTH: return P::ID_WIDTH_LABEL;
    case P::ID_FREQUENCY: return P::ID_FREQUENCY_LABEL;
    case P::ID_REPEAT: return P::ID_REPEAT_LABEL;
    case P::ID_INTER_TRAIN: return P::ID_INTER_TRAIN_LABEL;
    case P::ID_S2_TIME: return P::ID_S2_TIME_LABEL;
    case P::ID_S2_COUNT: return P::ID_S2_COUNT_LABEL;
    case P::ID_S3_TIME: return P::ID_S3_TIME_LABEL;
    case P::ID_S3_COUNT: return P::ID_S3_COUNT_LABEL;
    case P::ID_HOLDING: return P::ID_HOLDING_LABEL;
    default: return -1;
    }
}

class StimToolBarPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CDacChannelSettings::SetSteps(1.0f, 0.1f, 0.1f);
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("stimulator"), wxDefaultPosition, wxSize(1600, 200));
        m_panel = new CStimToolBarPanel(m_frame, 13857);
        m_frame->Show();
    }
    void TearDown() override
    {
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
        CDacChannelSettings::SetSteps(1.0f, 0.1f, 0.1f);
    }

    void Fill(std::vector<CDacChannelSettings> outputs, std::vector<CChannelUnitsSettings> channels = Channels({"A", "B"}))
    {
        m_panel->SetDacSettings(std::move(outputs), std::move(channels));
    }

    // As the user picks an item of a choice.
    void Pick(wxComboBox* choice, int item)
    {
        ASSERT_GE(item, 0);
        choice->SetSelection(item);
        wxCommandEvent event(wxEVT_COMBOBOX, choice->GetId());
        event.SetEventObject(choice);
        event.SetInt(item);
        choice->GetEventHandler()->ProcessEvent(event);
    }
    void ChooseProtocol(int code)
    {
        wxComboBox* choice = m_panel->GetProtocolChoice();
        for (unsigned int i = 0; i < choice->GetCount(); ++i)
            if (reinterpret_cast<intptr_t>(choice->GetClientData(i)) == code)
                return Pick(choice, static_cast<int>(i));
        FAIL() << "mode " << code << " is not offered";
    }
    void ChooseOutput(int output)
    {
        wxComboBox* choice = m_panel->GetStimulatorChoice();
        for (unsigned int i = 0; i < choice->GetCount(); ++i)
            if (reinterpret_cast<intptr_t>(choice->GetClientData(i)) == output)
                return Pick(choice, static_cast<int>(i));
        FAIL() << "output " << output << " is not listed";
    }

    std::set<std::string> Shown() const
    {
        std::set<std::string> shown;
        for (const auto& [id, name] : RowWindows())
        {
            wxWindow* field = m_panel->FindWindow(id);
            if (field->IsShown())
                shown.insert(name);
            if (const int label = LabelOf(id); label >= 0)
                EXPECT_EQ(m_panel->FindWindow(label)->IsShown(), field->IsShown()) << name << "'s label";
        }
        return shown;
    }
    wxString Label(int field) const { return m_panel->FindWindow(LabelOf(field))->GetLabel(); }
    wxSpinCtrlDouble* Real(int id) const { return dynamic_cast<wxSpinCtrlDouble*>(m_panel->FindWindow(id)); }
    wxSpinCtrl* Int(int id) const { return dynamic_cast<wxSpinCtrl*>(m_panel->FindWindow(id)); }

    wxFrame* m_frame = nullptr;
    CStimToolBarPanel* m_panel = nullptr;
};

struct RealField
{
    int id;
    const char* label;
    double lo, hi, increment, value;
};

void ExpectRealField(const StimToolBarPanelTest& t, wxSpinCtrlDouble* field, const wxString& label,
                     const RealField& want)
{
    SCOPED_TRACE(want.label);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(label, wxString::FromUTF8(want.label));
    EXPECT_NEAR(field->GetMin(), want.lo, 1e-6 * std::max(1.0, std::abs(want.lo)));
    EXPECT_NEAR(field->GetMax(), want.hi, 1e-6 * std::max(1.0, std::abs(want.hi)));
    EXPECT_NEAR(field->GetIncrement(), want.increment, 1e-6 * std::max(1.0, want.increment));
    EXPECT_NEAR(field->GetValue(), want.value, 1e-4 * std::max(1.0, std::abs(want.value)));
    (void)t;
}
} // namespace

// Each protocol of the two outputs shows its own fields, in the units the
// entry's unit flags ask for, with ranges and increments from the output's limits.
TEST_F(StimToolBarPanelTest, EachProtocolShowsItsFieldsWithTheOutputsRanges)
{
    struct Case
    {
        const char* name;
        int output;          // 0 A, 1 B
        int mode;
        uint32_t unitFlags;
        std::set<std::string> shown;
        std::vector<RealField> fields;
        std::map<int, const char*> labels; // further labels
        std::map<int, int> intMax;         // integer fields' upper bounds
    };
    const std::vector<Case> cases = {
        // A: minimum time 0.1 ms, longest pulse width 1 s; time step 0.1 s = 100 ms.
        {"A pulse, ms, time off",
         0, 1, 0x0,
         {"amplitude", "count", "width", "frequency", "holding"},
         {{P::ID_WIDTH, "W(ms)", 0.1, 1000.0, 100.0, 2.0},
          {P::ID_FREQUENCY, "T off(ms)", 0.1, 1000.0, 100.0, 8.0},
          {P::ID_AMPLITUDE, "Amp", -5.0, 5.0, 0.1, 1.0}},
         {{P::ID_COUNT, "#pulses"}, {P::ID_HOLDING, "HP"}},
         {{P::ID_COUNT, 500}, {P::ID_REPEAT, 500}}},
        // Frequency given: 0.5/1 s to 0.5/0.1 ms, the frequency step 1 Hz.
        {"A pulse, frequency",
         0, 1, 0x1,
         {"amplitude", "count", "width", "frequency", "holding"},
         {{P::ID_FREQUENCY, "F (Hz)", 0.5, 5000.0, 1.0, 100.0}},
         {},
         {}},
        {"A pulse, seconds",
         0, 1, 0x2 | 0x4,
         {"amplitude", "count", "width", "frequency", "holding"},
         {{P::ID_WIDTH, "W(s)", 0.0001, 1.0, 0.1, 0.002}, {P::ID_FREQUENCY, "T off(s)", 0.0001, 1.0, 0.1, 0.008}},
         {},
         {}},
        // Train: longest period 2 s, inter-train 0 (capability 0x200) to 5 s,
        // deltas +-1000 x 2 s.
        {"A train",
         0, 2, 0x0,
         {"amplitude", "count", "width", "frequency", "repeat", "intertrain", "s2time", "s3time", "holding"},
         {{P::ID_WIDTH, "W(ms)", 0.1, 2000.0, 100.0, 2.0},
          {P::ID_INTER_TRAIN, "IT (ms)", 0.0, 5000.0, 100.0, 0.0},
          {P::ID_S2_TIME, "dW", -2000.0, 2000.0, 0.001, 0.0},
          {P::ID_S3_TIME, "dToff", -2000.0, 2000.0, 0.001, 0.0}},
         {{P::ID_COUNT, "#p"}, {P::ID_REPEAT, "#T"}},
         {{P::ID_COUNT, 300}}},
        // B at code 1: minimum 0.4 ms, longest period 12 s, inter-train 0.4 ms
        // (no 0x200) to 6 s, no deltas.
        {"B train",
         1, 2, 0x0,
         {"amplitude", "count", "width", "frequency", "repeat", "intertrain", "holding"},
         {{P::ID_WIDTH, "W(ms)", 0.4, 12000.0, 100.0, 1.0},
          {P::ID_FREQUENCY, "T off(ms)", 0.4, 12000.0, 100.0, 4.0},
          {P::ID_INTER_TRAIN, "IT (ms)", 0.4, 6000.0, 100.0, 500.0},
          {P::ID_AMPLITUDE, "Amp", 0.0, 20.0, 0.1, 2.0}},
         {},
         {{P::ID_COUNT, 65000}}},
        {"B train, inter-train in s",
         1, 2, 0x8,
         {"amplitude", "count", "width", "frequency", "repeat", "intertrain", "holding"},
         {{P::ID_INTER_TRAIN, "IT (s)", 0.0004, 6.0, 0.1, 0.5}},
         {},
         {}},
        {"B HV train",
         1, 8, 0x0,
         {"amplitude", "count", "width", "frequency", "repeat", "intertrain", "holding"},
         {},
         {{P::ID_COUNT, "#p"}},
         {}},
        // Sine: 1/(20 x 1 s) to 1/(20 x 0.1 ms); square: 1/(2 x 1 s) to 1/(2 x 0.1 ms).
        {"A sine", 0, 13, 0x0, {"amplitude", "frequency"}, {{P::ID_FREQUENCY, "F (Hz)", 0.05, 500.0, 1.0, 100.0}}, {}, {}},
        {"A square", 0, 14, 0x0, {"amplitude", "frequency"}, {{P::ID_FREQUENCY, "F (Hz)", 0.5, 5000.0, 1.0, 100.0}}, {}, {}},
        // Step with repeats (0x4): the inter-step time starts at 0.
        {"A step",
         0, 4, 0x0,
         {"amplitude", "amplitude2", "count", "width", "frequency", "repeat", "intertrain", "holding"},
         {{P::ID_FREQUENCY, "T off(ms)", 0.0, 2000.0, 100.0, 8.0}, {P::ID_INTER_TRAIN, "IP (ms)", 0.0, 5000.0, 100.0, 0.0}},
         {{P::ID_AMPLITUDE, "A1"}, {P::ID_COUNT, "#steps"}, {P::ID_REPEAT, "#R"}},
         {{P::ID_COUNT, 300}}},
        {"B step", 1, 4, 0x0, {"amplitude", "amplitude2", "count", "width", "frequency", "holding"}, {}, {}, {}},
        // 1001 custom points: 500 S1 pulses, 250 S2 and S3 pulses.
        {"A S1-S2-S3",
         0, 10, 0x0,
         {"amplitude", "count", "width", "frequency", "s2time", "s2count", "s3time", "s3count", "holding"},
         {},
         {{P::ID_COUNT, "#S1"}, {P::ID_S2_TIME, "S1-S2"}, {P::ID_S3_TIME, "S2-S3"}},
         {{P::ID_COUNT, 500}, {P::ID_S2_COUNT, 250}, {P::ID_S3_COUNT, 250}}},
        {"A ramp",
         0, 5, 0x0,
         {"amplitude", "amplitude2", "rise", "repeat", "intertrain", "holding"},
         {{P::ID_INTER_TRAIN, "IR (ms)", 0.0, 5000.0, 100.0, 0.0}},
         {{P::ID_REPEAT, "Num Ramps"}},
         {}},
        {"A triangle", 0, 6, 0x0, {"amplitude", "amplitude2", "rise", "repeat", "holding"}, {}, {{P::ID_REPEAT, "#T"}}, {}},
        {"A audio",
         0, 16, 0x0,
         {"amplitude", "amplitude2", "count", "width", "frequency", "repeat"},
         {{P::ID_FREQUENCY, "F (Hz)", 100.0, 8000.0, 100.0, 100.0}},
         {{P::ID_AMPLITUDE, "L. Amp(%)"}, {P::ID_AMPLITUDE2, "R. Amp(%)"}, {P::ID_REPEAT, "Repeat Count"}},
         {}},
        {"A burst pacing",
         0, 15, 0x0,
         {"amplitude", "rise", "width", "frequency", "s3time"},
         {{P::ID_S3_TIME, "dToff", -1000.0, 1000.0, 0.001, 0.0}},
         {{P::ID_RISE_TIME, "Burst Period(s)"}},
         {}},
        {"A constant", 0, 3, 0x0, {"amplitude"}, {}, {{P::ID_AMPLITUDE, "Amplitude"}}, {}},
        {"A custom voltage", 0, 7, 0x0, {}, {}, {}, {}},
        {"A custom time voltage", 0, 9, 0x0, {}, {}, {}, {}},
        {"A analog channel", 0, 11, 0x0, {}, {}, {}, {}},
        {"A differential", 0, 12, 0x0, {}, {}, {}, {}},
        {"A simulator", 0, 17, 0x0, {"simulation", "width"}, {}, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDacChannelSettings::SetSteps(1.0f, 0.1f, 0.1f);
        std::vector<CDacChannelSettings> outputs = {OutputA(), OutputB()};
        outputs[static_cast<size_t>(c.output)].m_entry_flags = c.unitFlags;
        outputs[static_cast<size_t>(c.output)].m_mode = c.mode;
        Fill(outputs);
        // From the other output, as a user switches, so that nothing shown is
        // left from the first output's bar by chance.
        ChooseOutput(1 - c.output);
        ChooseOutput(c.output);
        EXPECT_EQ(m_panel->GetSelectedOutputIndex(), c.output);
        EXPECT_EQ(GetChosenStimulatorMode(m_panel->GetProtocolChoice()), c.mode);
        EXPECT_EQ(Shown(), c.shown);
        for (const RealField& f : c.fields)
            ExpectRealField(*this, Real(f.id), Label(f.id), f);
        for (const auto& [id, text] : c.labels)
            EXPECT_EQ(Label(id), wxString::FromUTF8(text)) << id;
        for (const auto& [id, max] : c.intMax)
            EXPECT_EQ(Int(id)->GetMax(), max) << id;
        // The row keeps its choices and button whatever the protocol.
        EXPECT_TRUE(m_panel->GetApplyButton()->IsShown());
        EXPECT_TRUE(m_panel->GetProtocolChoice()->IsShown());
        EXPECT_TRUE(m_panel->GetStimulatorChoice()->IsShown());
    }
}

// Switching protocols in the choice rebuilds the row for the new protocol;
// the last two modes have no bar of their own and must not leave the
// previous protocol's fields on show.
TEST_F(StimToolBarPanelTest, SwitchingProtocolsLeavesNoFieldOfTheLastOne)
{
    Fill({OutputA(), OutputB()});
    struct Step
    {
        int mode;
        std::set<std::string> shown;
    };
    const std::vector<Step> steps = {
        {2, {"amplitude", "count", "width", "frequency", "repeat", "intertrain", "s2time", "s3time", "holding"}},
        {19, {}},
        {4, {"amplitude", "amplitude2", "count", "width", "frequency", "repeat", "intertrain", "holding"}},
        {20, {"amplitude"}},
        {10, {"amplitude", "count", "width", "frequency", "s2time", "s2count", "s3time", "s3count", "holding"}},
        {1, {"amplitude", "count", "width", "frequency", "holding"}},
        {0, {}},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.mode);
        ChooseProtocol(s.mode);
        EXPECT_EQ(Shown(), s.shown);
        // The bar writes the chosen protocol into the entry at once.
        EXPECT_EQ(m_panel->GetHeldSettings()[0].m_mode, s.mode);
    }
    // S1-S2-S3 after a train: its intervals are not left with the train's
    // negative delta range.
    ChooseProtocol(2);
    ChooseProtocol(10);
    EXPECT_GE(Real(P::ID_S2_TIME)->GetMin(), 0.0);
    EXPECT_GE(Real(P::ID_S3_TIME)->GetMin(), 0.0);
    // Audio's labels do not stay with the next bar.
    ChooseProtocol(16);
    ChooseProtocol(13);
    EXPECT_EQ(Label(P::ID_AMPLITUDE), "Amp");
}

// Step with the frequency given: the inter-step time becomes a time off shown
// in seconds; a too-fine toolbar time step is raised to the output's time step
// for good.
TEST_F(StimToolBarPanelTest, StepTurnsAFrequencyIntoATimeOffAndTheTimeStepIsRaised)
{
    std::vector<CDacChannelSettings> outputs = {OutputA(), OutputB()};
    outputs[0].m_mode = 4;
    outputs[0].m_entry_flags = 0x1;
    Fill(outputs);
    EXPECT_EQ(m_panel->GetHeldSettings()[0].m_entry_flags, 0x4u);
    EXPECT_EQ(Label(P::ID_FREQUENCY), "T off(s)");
    EXPECT_DOUBLE_EQ(Real(P::ID_FREQUENCY)->GetMin(), 0.0);

    CDacChannelSettings::SetSteps(1.0f, 0.1f, 0.00001f);
    ChooseProtocol(1);
    EXPECT_FLOAT_EQ(CDacChannelSettings::GetTimeStep(), 0.0001f);
    ChooseOutput(1);
    EXPECT_FLOAT_EQ(CDacChannelSettings::GetTimeStep(), 0.0004f);
    ChooseOutput(0);
    EXPECT_FLOAT_EQ(CDacChannelSettings::GetTimeStep(), 0.0004f);
}

// The fields go back into the selected entry in the record's units: times in
// seconds, the missing one of frequency and time off from the other.
TEST_F(StimToolBarPanelTest, FieldsAreReadBackInTheRecordsUnits)
{
    struct Case
    {
        const char* name;
        uint32_t unitFlags;
        double width, frequencyField;
        float pulseWidth, offTime, frequency;
    };
    const Case cases[] = {
        {"time off in ms", 0x0, 2.0, 8.0, 0.002f, 0.008f, 100.0f},
        {"frequency", 0x1, 2.0, 50.0, 0.002f, 0.018f, 50.0f},
        {"seconds", 0x2 | 0x4, 0.003, 0.007, 0.003f, 0.007f, 100.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<CDacChannelSettings> outputs = {OutputA(), OutputB()};
        outputs[0].m_entry_flags = c.unitFlags;
        Fill(outputs);
        Real(P::ID_WIDTH)->SetValue(c.width);
        Real(P::ID_FREQUENCY)->SetValue(c.frequencyField);
        Real(P::ID_AMPLITUDE)->SetValue(2.5);
        Int(P::ID_COUNT)->SetValue(7);
        const CDacChannelSettings& e = m_panel->GetSettingsFromControls()[0];
        EXPECT_EQ(e.m_mode, 1);
        EXPECT_NEAR(e.m_pulse_width, c.pulseWidth, 1e-7);
        EXPECT_NEAR(e.m_off_time, c.offTime, 1e-6);
        EXPECT_NEAR(e.m_frequency, c.frequency, 1e-3);
        EXPECT_FLOAT_EQ(e.m_amplitude, 2.5f);
        EXPECT_EQ(e.m_pulse_count, 7);
        // The other output's entry is not touched.
        EXPECT_FLOAT_EQ(m_panel->GetHeldSettings()[1].m_amplitude, 2.0f);
    }
}

// The wave and audio rows show a frequency whatever the unit flags say, and
// read it back as one: taken for a time off in ms, 40 Hz would become ~25 Hz.
TEST_F(StimToolBarPanelTest, WaveAndAudioFrequenciesAreReadBackAsFrequencies)
{
    for (int mode : {13, 14, 16})
    {
        SCOPED_TRACE(mode);
        std::vector<CDacChannelSettings> outputs = {OutputA()};
        outputs[0].m_mode = mode;
        outputs[0].m_entry_flags = 0x0;
        outputs[0].m_frequency = 5000.0f;
        Fill(outputs, Channels({"A"}));
        // A stored 5 kHz tone shows as it is (the audio range is 100 to 8000 Hz).
        if (mode == 16)
            EXPECT_DOUBLE_EQ(Real(P::ID_FREQUENCY)->GetValue(), 5000.0);
        Real(P::ID_FREQUENCY)->SetValue(400.0);
        const CDacChannelSettings& e = m_panel->GetSettingsFromControls()[0];
        EXPECT_EQ(e.m_mode, mode);
        EXPECT_FLOAT_EQ(e.m_frequency, 400.0f);
    }
}

// A value typed past what the output can do does not leave the panel: the
// field holds it to its range, and the entry is limited to its output where
// the field's range is wider (the high-voltage train's 10 ms pulse limit).
TEST_F(StimToolBarPanelTest, ValuesBeyondTheOutputAreClampedBeforeTheyLeave)
{
    std::vector<CDacChannelSettings> outputs = {OutputA(), OutputB()};
    outputs[1].m_mode = 8;
    Fill(outputs);
    ChooseOutput(1);
    Real(P::ID_AMPLITUDE)->SetValue(wxT("99"));
    Real(P::ID_WIDTH)->SetValue(50.0);
    const CDacChannelSettings& e = m_panel->GetSettingsFromControls()[1];
    EXPECT_FLOAT_EQ(e.m_amplitude, 20.0f);
    EXPECT_EQ(e.m_mode, 8);
    EXPECT_NEAR(e.m_pulse_width, 0.01f, 1e-6);
    EXPECT_GE(e.m_off_time, e.m_pulse_width);
}

// The stimulator choice lists the outputs that run a protocol, by the name the
// device gives them or "Stim n".
TEST_F(StimToolBarPanelTest, StimulatorChoiceListsTheOutputsInUse)
{
    struct Case
    {
        const char* name;
        std::vector<int> modes;
        std::vector<const char*> labels;
        bool offered;
        std::vector<std::pair<std::string, int>> items;
        int selected;
        bool choiceShown;
        const char* tip;
    };
    const std::vector<Case> cases = {
        {"second output only", {0, 1}, {"A", "-"}, true, {{"Stim 2", 1}}, 1, true,
         "hold shift key to fire all stimulators"},
        {"both, named", {1, 2}, {"Left", ""}, true, {{"Left", 0}, {"", 1}}, 0, true,
         "hold shift key to fire all stimulators"},
        {"one output", {1}, {"-"}, true, {{"Stim 1", 0}}, 0, false, ""},
        {"none in use", {0, 0}, {"Out"}, false, {{"Out", 0}}, 0, true, "hold shift key to fire all stimulators"},
        {"no channel list", {0, 3}, {}, true, {{"Stim 2", 1}}, 1, true, "hold shift key to fire all stimulators"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<CDacChannelSettings> outputs;
        for (size_t i = 0; i < c.modes.size(); ++i)
        {
            outputs.push_back(i == 0 ? OutputA() : OutputB());
            outputs.back().m_capabilities.offeredModes = 0x1FFFFF;
            outputs.back().m_mode = c.modes[i];
        }
        std::vector<CChannelUnitsSettings> channels;
        for (const char* label : c.labels)
        {
            channels.emplace_back();
            channels.back().SetLabel(wxString::FromUTF8(label));
        }
        EXPECT_EQ(m_panel->SetDacSettings(outputs, channels), c.offered);
        wxComboBox* choice = m_panel->GetStimulatorChoice();
        ASSERT_EQ(choice->GetCount(), c.items.size());
        for (size_t i = 0; i < c.items.size(); ++i)
        {
            EXPECT_EQ(choice->GetString(static_cast<unsigned int>(i)), wxString::FromUTF8(c.items[i].first));
            EXPECT_EQ(reinterpret_cast<intptr_t>(choice->GetClientData(static_cast<unsigned int>(i))),
                      c.items[i].second);
        }
        EXPECT_EQ(m_panel->GetSelectedOutputIndex(), c.selected);
        EXPECT_EQ(m_panel->GetSelectedStimulatorName(), wxString::FromUTF8(c.items[0].first));
        EXPECT_EQ(choice->IsShown(), c.choiceShown);
        EXPECT_EQ(m_panel->GetApplyButton()->GetToolTipText(), wxString::FromUTF8(c.tip));
    }
    // An empty list: nothing listed, no output selected, nothing read back.
    EXPECT_FALSE(m_panel->SetDacSettings({}, {}));
    EXPECT_EQ(m_panel->GetStimulatorChoice()->GetCount(), 0u);
    EXPECT_EQ(m_panel->GetSelectedOutputIndex(), -1);
    EXPECT_TRUE(m_panel->GetSettingsFromControls().empty());
    EXPECT_EQ(m_panel->GetSelectedStimulatorName(), wxString());
}

namespace
{
std::vector<std::pair<int, wxString>> Items(const wxMenu* menu)
{
    std::vector<std::pair<int, wxString>> items;
    if (menu)
        for (const wxMenuItem* item : menu->GetMenuItems())
            items.emplace_back(item->GetId(), item->GetItemLabelText());
    return items;
}
} // namespace

// The Apply button's menu offers what the outputs can do.
TEST_F(StimToolBarPanelTest, ApplyMenuOffersWhatTheOutputsCanDo)
{
    using Menu = std::vector<std::pair<int, wxString>>;
    const Menu two_now = {{P::ID_STOP, "Stop"},           {P::ID_APPLY_ALL, "Apply All"},
                          {P::ID_STOP_ALL, "Stop All"},   {P::ID_APPLY_NOW, "Apply Now"},
                          {P::ID_APPLY_ALL_NOW, "Apply All Now"}, {P::ID_EDIT, "Edit..."}};
    const Menu two = {{P::ID_STOP, "Stop"}, {P::ID_APPLY_ALL, "Apply All"}, {P::ID_STOP_ALL, "Stop All"},
                      {P::ID_EDIT, "Edit..."}};
    const Menu one_now = {{P::ID_STOP, "Stop"}, {P::ID_APPLY_NOW, "Apply Now"}, {P::ID_EDIT, "Edit..."}};
    const Menu bare = {{P::ID_STOP, "Stop"}, {P::ID_EDIT, "Edit..."}};

    Fill({OutputA(), OutputB()});
    EXPECT_EQ(Items(m_panel->MakeApplyMenu().get()), two_now);
    ChooseOutput(1);
    EXPECT_EQ(Items(m_panel->MakeApplyMenu().get()), two);
    Fill({OutputA()}, Channels({"A"}));
    EXPECT_EQ(Items(m_panel->MakeApplyMenu().get()), one_now);
    Fill({OutputB()}, Channels({"B"}));
    EXPECT_EQ(Items(m_panel->MakeApplyMenu().get()), bare);
    Fill({}, {});
    EXPECT_EQ(Items(m_panel->MakeApplyMenu().get()), bare);
}

// A list from elsewhere: the same protocol changes only the visible fields; a
// new protocol rebuilds the bar; a list shorter than the selected output is
// dropped instead of read past its end.
TEST_F(StimToolBarPanelTest, UpdateSettingsFollowsTheListAndDropsAShorterOne)
{
    Fill({OutputA(), OutputB()});
    ChooseOutput(1);
    ASSERT_EQ(m_panel->GetSelectedOutputIndex(), 1);
    Real(P::ID_AMPLITUDE2)->SetValue(3.0); // hidden in the train bar

    std::vector<CDacChannelSettings> same = {OutputA(), OutputB()};
    same[1].m_amplitude = 7.0f;
    same[1].m_stop_amplitude = 9.0f;
    m_panel->UpdateSettings(same);
    EXPECT_DOUBLE_EQ(Real(P::ID_AMPLITUDE)->GetValue(), 7.0);
    EXPECT_DOUBLE_EQ(Real(P::ID_AMPLITUDE2)->GetValue(), 3.0);
    EXPECT_TRUE(Real(P::ID_INTER_TRAIN)->IsShown());

    std::vector<CDacChannelSettings> other = same;
    other[1].m_mode = 1;
    m_panel->UpdateSettings(other);
    EXPECT_EQ(GetChosenStimulatorMode(m_panel->GetProtocolChoice()), 1);
    EXPECT_FALSE(Real(P::ID_INTER_TRAIN)->IsShown());

    std::vector<CDacChannelSettings> shorter = {OutputA()};
    shorter[0].m_amplitude = 4.0f;
    m_panel->UpdateSettings(shorter);
    ASSERT_EQ(m_panel->GetHeldSettings().size(), 2u);
    EXPECT_FLOAT_EQ(m_panel->GetHeldSettings()[0].m_amplitude, 1.0f);
    EXPECT_EQ(m_panel->GetSelectedOutputIndex(), 1);
    m_panel->UpdateSettings({});
    EXPECT_EQ(m_panel->GetHeldSettings().size(), 2u);
}

// The simulator protocol offers the simulation files of the installation's
// folder by their bare names and selects the stored one; the choice goes back
// into the entry as a bare name.
TEST_F(StimToolBarPanelTest, SimulatorOffersTheFolderFilesAndSelectsTheStoredOne)
{
    CTempDir install;
    const std::filesystem::path folder = install.Path() / "sim_files";
    std::filesystem::create_directories(folder / "nested");
    for (const char* name : {"alpha.kymsim", "beta.kymsim", "notes.txt", "nested/gamma.kymsim"})
        std::ofstream(folder / name) << "x";
    SetInstallationFolderOverride(wxString::FromUTF8(install.Path().string()));
    struct Case
    {
        const char* name;
        const char* stored;
        const char* selected; // null: no selection
        const char* readBack;
    };
    const Case cases[] = {
        {"stored with folder and extension", "/elsewhere/beta.kymsim", "beta", "beta"},
        {"stored bare", "alpha", "alpha", "alpha"},
        {"not in the folder", "gamma", nullptr, "gamma"},
        {"nothing stored", "", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<CDacChannelSettings> outputs = {OutputA()};
        outputs[0].m_mode = 17;
        outputs[0].m_file_name = wxString::FromUTF8(c.stored);
        outputs[0].m_pulse_width = 2.5f;
        Fill(outputs, Channels({"A"}));
        wxComboBox* choice = m_panel->GetSimulationChoice();
        EXPECT_TRUE(choice->IsShown());
        // Only the folder's own simulation files, by name.
        std::set<wxString> names;
        for (unsigned int i = 0; i < choice->GetCount(); ++i)
            names.insert(choice->GetString(i));
        EXPECT_EQ(names, (std::set<wxString>{"alpha", "beta"}));
        ASSERT_EQ(m_panel->GetSimulationFileNames().size(), 2u);
        if (!c.selected)
            EXPECT_EQ(choice->GetSelection(), wxNOT_FOUND);
        else if (*c.selected)
            EXPECT_EQ(choice->GetStringSelection(), wxString::FromUTF8(c.selected));
        else
            EXPECT_EQ(choice->GetSelection(), 0); // the first file listed
        ExpectRealField(*this, Real(P::ID_WIDTH), Label(P::ID_WIDTH), {P::ID_WIDTH, "W(ms)", 0.0, 100000.0, 1.0, 2500.0});
        // With nothing stored the first file listed is the one chosen.
        const bool first = c.selected && !*c.selected;
        const wxString expected = first ? choice->GetString(0) : wxString::FromUTF8(c.readBack);
        EXPECT_EQ(m_panel->GetSettingsFromControls()[0].m_file_name, expected);
    }
    SetInstallationFolderOverride(wxString());
}

} // namespace StimToolBarPanelTestFile

namespace StimToolBarPanelTestFile
{
// A time field shows the value it holds in its text, however small beside its
// step: a train's inter-train time on output A (0.1 ms steps, zero allowed, so
// the field starts at 0) of 40 us reads 0.04 ms, not "0.0".
TEST_F(StimToolBarPanelTest, ATimeFieldShowsItsValueWhateverItsStep)
{
    struct SRow
    {
        float inter_train_s;
        const char* shown_ms;
    };
    const SRow rows[] = {{0.00004f, "0.04"}, {0.0f, "0.0"}, {0.0123f, "12.3"}, {0.5f, "500.0"}, {0.00125f, "1.25"}};
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.shown_ms);
        CDacChannelSettings a = OutputA();
        a.m_mode = CDacChannelSettings::MODE_TRAIN;
        a.m_inter_train = row.inter_train_s;
        Fill({a});
        ASSERT_NO_FATAL_FAILURE(ChooseProtocol(CDacChannelSettings::MODE_TRAIN));
        wxSpinCtrlDouble* field = Real(P::ID_INTER_TRAIN);
        ASSERT_TRUE(field->IsShown());
        EXPECT_EQ(Label(P::ID_INTER_TRAIN), wxT("IT (ms)"));
        EXPECT_EQ(field->GetTextValue(), wxString::FromUTF8(row.shown_ms));
        // Read back, the entry keeps the time it had.
        EXPECT_NEAR(m_panel->GetSettingsFromControls()[0].m_inter_train, row.inter_train_s, 1e-9);
    }
}
} // namespace StimToolBarPanelTestFile
