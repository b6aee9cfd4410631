// Reset to an empty document, the output-state catalogue, and the rebuild of
// everything derived from the acquisition settings (display channels, channel
// masks, computed-channel labels and sources, online-calculation references).
#include "acquisition/AcquisitionModule.h"
#include "channels/DisplayState.h"
#include "datamodule/DataModule.h"
#include "platform/usb/SimulatedUsbRegistry.h"
#include "support/SimulatedUsb.h"
#include "support/TempDir.h"
#include "SimulatedRecorderFixture.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <functional>
#include <memory>
#include <string>

namespace DataModuleResetTestFile
{

namespace {

// The three bases split one flat channel table by kind: base plus index within the kind gives the
// bit in m_displayed and the number stored in m_sourceChannels and m_channels. OUTPUT_BASE + 3
// thus means m_dac_settings[3]. Analog inputs start at 0 and need no base.
constexpr int OUTPUT_BASE = CAcquisitionSettings::FIRST_OUTPUT_CHANNEL;
constexpr int DIGITAL_BASE = CAcquisitionSettings::FIRST_DIGITAL_INPUT_CHANNEL;
constexpr int COMPUTED_BASE = CAcquisitionSettings::FIRST_COMPUTED_CHANNEL;

// Delivers queued events on demand, which lets a test tell a posted event from one handled at
// once. An application object must exist, as its instance is used here directly.
void ProcessPending()
{
    wxAppConsole::GetInstance()->ProcessPendingEvents();
}

// Settings with eight analog inputs, four outputs, four digital inputs, all off.
void MakeChannelLists(CAcquisitionSettings& settings)
{
    // Element addresses taken before this call must not be used after it, since assign replaces
    // the contents of the lists.
    settings.m_ain_settings.assign(8, CChannelUnitsSettings());
    settings.m_dac_settings.assign(4, CChannelUnitsSettings());
    settings.m_din_settings.assign(4, CChannelUnitsSettings());
    settings.m_comp_settings.clear();
    settings.m_comp_channels.clear();
    // Mode index -1 means off and the tests switch a channel on with 0. The computed lists need no
    // such pass because they are empty.
    for (auto* list : {&settings.m_ain_settings, &settings.m_dac_settings, &settings.m_din_settings})
        for (CChannelUnitsSettings& units : *list)
            units.SetModeIndex(-1);
}

// The number counts from 0 within the kind and is not a position in the flat table: the output at
// OUTPUT_BASE + 1 is expected as number 1.
struct Shown
{
    int kind;
    uint32_t number;
};

} // namespace

TEST(OutputStateCatalogueTest, HoldsTheBuiltInStates)
{
    COutputStateMap states;
    states[41000] = COutputState{}; // replaced wholesale
    // The map goes in with an entry of kind 41, which the catalogue does not contain. If the
    // builder only added to the map, both the size check and the kind 41 check below would fail.
    BuildDefaultOutputStates(states);
    ASSERT_EQ(states.size(), static_cast<size_t>(CDataModule::DEFAULT_OUTPUT_STATE_COUNT));

    struct Row
    {
        // The key is kind * 1000 + index, so 34032 is kind 34, index 32.
        int key;
        const char* name;
        const char* value;
        int kind, index, aux;
    };
    // Numbers in names and indices do not run alike. Index 0 of kinds 33 and 34 stands for all
    // lines, so D31 has index 32, while messages, marks and applications count from 1 in the name
    // and from 0 in the index: Message 32 is 36031. The application rows are the ones here whose
    // value differs from the name.
    const Row rows[] = {
        {33000, "All On", "All On", 33, 0, -2},
        {34000, "All Off", "All Off", 34, 0, -2},
        {33001, "D0 On", "D0 On", 33, 1, -2},
        {34032, "D31 Off", "D31 Off", 34, 32, -2},
        {32000, "Stop Recording", "Stop Recording", 32, 0, -2},
        {32001, "Update", "Update", 32, 1, -2},
        {32002, "Resume Sequence", "Resume Sequence", 32, 2, -2},
        {0, "Fire", "Fire", 0, 0, -2},
        {5001, "Stop", "Stop", 5, 1, -2},
        {2002, "Increment Pulse Amplitude", "Increment Pulse Amplitude", 2, 2, -2},
        {7027, "Decrement Num Trains", "Decrement Num Trains", 7, 27, -2},
        {31025, "Decrement InterTrain Duration", "Decrement InterTrain Duration", 31, 25, -2},
        {36000, "Message 1", "Message 1", 36, 0, -2},
        {36031, "Message 32", "Message 32", 36, 31, -2},
        {43999, "Random jpg", "Random jpg", 43, 999, -2},
        {43995, "Random tiff", "Random tiff", 43, 995, -2},
        {43990, "Wildcard media1", "Wildcard media1", 43, 990, -2},
        {43988, "Paired File Extension.5", "Paired File Extension.5", 43, 988, -2},
        {44005, "Light Grey", "Light Grey", 44, 5, -2},
        {44007, "White", "White", 44, 7, -2},
        {42003, "Application 4", "Application4.exe", 42, 3, -2},
        {42015, "Application 16", "Application16.exe", 42, 15, -2},
        {48000, "Wait for Event 1", "Wait for Event 1", 48, 0, -2},
        {48100, "Timeout(s) 1", "Timeout(s) 1", 48, 100, -2},
        {48103, "Timeout(s) 4", "Timeout(s) 4", 48, 103, -2},
        {49000, "Enable Gazepoint Messages", "Enable Gazepoint Messages", 49, 0, -2},
        {35000, "Mark 1", "Mark 1", 35, 0, -1},
        {35031, "Mark 32", "Mark 32", 35, 31, -1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.key);
        auto found = states.find(row.key);
        // This must be an ASSERT because the iterator is dereferenced right after it. A missing
        // key therefore ends the test, and later rows are not looked at.
        ASSERT_NE(found, states.end());
        EXPECT_EQ(found->second.m_name, wxString::FromUTF8(row.name));
        EXPECT_EQ(found->second.m_value, wxString::FromUTF8(row.value));
        EXPECT_EQ(found->second.m_kind, row.kind);
        EXPECT_EQ(found->second.m_index, row.index);
        EXPECT_EQ(found->second.m_aux, row.aux);
    }
    // Several of these keys lie one past the end of a group: 36032 follows Message 32, 42016
    // follows Application 16 and 44008 follows White. 48004 falls in the gap between the events
    // from 48000 and the timeouts from 48100.
    for (int missing : {48004, 42016, 43989, 43983, 36032, 33033, 44008, 49001})
        EXPECT_EQ(states.count(missing), 0u) << missing;
    // Indices within a kind are not contiguous: in kinds 0 to 31 the indices 10, 11 and 28 stay
    // free although higher ones such as 7027 or 31025 near them are used. Code that walks a kind
    // by counting up must expect gaps.
    for (int c = 0; c < 32; ++c)
    {
        EXPECT_EQ(states.count(c * 1000 + 10), 0u);
        EXPECT_EQ(states.count(c * 1000 + 11), 0u);
        EXPECT_EQ(states.count(c * 1000 + 28), 0u);
    }
    // This pass covers the entries that the table above does not name. The key rule stays unique
    // only while an index is below 1000; 43999 already uses the last one of its kind.
    for (const auto& [key, state] : states)
    {
        EXPECT_EQ(key, state.m_kind * 1000 + state.m_index);
        EXPECT_NE(state.m_kind, 41) << "no sound state is built in";
        EXPECT_EQ(state.m_aux, state.m_kind == 35 ? -1 : -2) << key;
    }
}

// Gives each test a new module with its channels switched off. A test changes Settings(), calls
// OnAcquisitionSettingsChanged or a method that resets, and then reads what was derived from the
// module and from the same settings object.
class DataModuleSettingsChangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_module = std::make_unique<CDataModule>();
        // The counter rises on delivery, not on posting, so a test has to call ProcessPending
        // before it expects a new value.
        m_module->Bind(wxEVT_ACQ_SETTINGS_CHANGED, [this](wxCommandEvent& event) {
            ++m_changed_events;
            EXPECT_EQ(event.GetId(), -1);
        });
        // Events queued while the module was built are delivered first and the counter is cleared
        // afterwards. In the other order they would be counted in the test's own total.
        ProcessPending();
        m_changed_events = 0;
        MakeChannelLists(Settings());
    }

    void TearDown() override
    {
        // Pending events are delivered while the module and the handler bound to it still exist.
        ProcessPending();
        m_module.reset();
    }

    // Returns a reference because the tests compare addresses of its list elements with the
    // pointers the module derives; a copy would never match.
    CAcquisitionSettings& Settings() { return m_module->GetAcquisitionSettings(); }

    // Compares by position, so order counts as well as content. A failed size check protects the
    // indexing below but leaves only this helper; the calling test carries on.
    void ExpectShown(const std::vector<Shown>& expected)
    {
        const auto& channels = m_module->GetDisplayChannels();
        ASSERT_EQ(channels.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(channels[i].GetKind(), expected[i].kind) << i;
            EXPECT_EQ(channels[i].GetNumber(), expected[i].number) << i;
        }
    }

    // Held by pointer so that TearDown can choose the moment of destruction, after the event queue
    // is emptied.
    std::unique_ptr<CDataModule> m_module;
    int m_changed_events = 0;
};

TEST_F(DataModuleSettingsChangeTest, DisplayChannelsFollowTheMasksInKindOrder)
{
    CAcquisitionSettings& settings = Settings();
    // Input 2 is switched on before input 0 to show that the display order comes from the index,
    // not from the order of switching.
    settings.m_ain_settings[2].SetModeIndex(0);
    settings.m_ain_settings[0].SetModeIndex(0);
    settings.m_dac_settings[1].SetModeIndex(0);
    settings.m_din_settings[0].SetModeIndex(0);
    settings.m_speed = 250.0;
    // Nothing is derived while the settings are edited; this call builds the display channels and
    // the mask in one go.
    ASSERT_EQ(m_module->OnAcquisitionSettingsChanged(false), 0);

    ExpectShown({{DISPLAY_KIND_ANALOG, 0}, {DISPLAY_KIND_ANALOG, 2}, {DISPLAY_KIND_OUTPUT, 1}, {DISPLAY_KIND_DIGITAL, 0}});
    // The display channels point at the entries of the settings lists and hold no copies. Resizing
    // such a list can leave them dangling until the next settings change.
    EXPECT_EQ(m_module->GetDisplayChannels()[1].GetSettings(), &settings.m_ain_settings[2]);
    EXPECT_EQ(m_module->GetDisplayChannels()[2].GetSettings(), &settings.m_dac_settings[1]);
    for (int bit : {0, 2, OUTPUT_BASE + 1, DIGITAL_BASE})
        EXPECT_TRUE(settings.m_displayed.test(static_cast<size_t>(bit))) << bit;
    // The four tests above show which bits are set; the count shows that no other bit is.
    EXPECT_EQ(settings.m_displayed.count(), 4u);
    EXPECT_FLOAT_EQ(m_module->GetCurrentMaxSpeed(), 250.0f);
    // The document is marked as modified even when no event is asked for.
    EXPECT_NE(m_module->GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT, 0);
    EXPECT_EQ(DisplayState().m_display_settings, &m_module->GetDisplaySettings());

    // Without the send flag nothing is posted.
    ProcessPending();
    EXPECT_EQ(m_changed_events, 0);
}

TEST_F(DataModuleSettingsChangeTest, NoChannelOnSwitchesOnTheFirstFourAnalogInputs)
{
    // With eight inputs the first four are expected, with two inputs just those two, as the
    // fallback stops at the end of the list.
    for (size_t analog : {8u, 2u})
    {
        SCOPED_TRACE(analog);
        // The first pass can leave inputs switched on, so the lists are made anew; otherwise the
        // second pass would not start with no channel on.
        MakeChannelLists(Settings());
        Settings().m_ain_settings.resize(analog);
        ASSERT_EQ(m_module->OnAcquisitionSettingsChanged(false), 0);
        std::vector<Shown> expected;
        // The template argument is spelled out because size_t and the int literal would not deduce
        // to one type.
        for (uint32_t i = 0; i < std::min<size_t>(analog, 4); ++i)
            expected.push_back({DISPLAY_KIND_ANALOG, i});
        ExpectShown(expected);
    }
}

TEST_F(DataModuleSettingsChangeTest, ComputedChannelsComeLastWithLabelsAndCheckedSources)
{
    CAcquisitionSettings& settings = Settings();
    settings.m_ain_settings[1].SetModeIndex(0);
    // Computed channels are shown because they exist: no mode is set for these three, yet all of
    // them are expected in the display list.
    settings.m_comp_settings.assign(3, CChannelUnitsSettings());
    // Only two definitions for three computed channels, with sources inside and
    // outside the channel table and without an entry.
    settings.m_comp_channels.assign(2, CCompChannelSettings());
    // These references point into m_comp_channels and are read again after the settings change, so
    // the vector must not be resized in between.
    CCompChannelSettings& first = settings.m_comp_channels[0];
    first.m_sourceChannels[0] = 1;
    first.m_sourceChannels[1] = OUTPUT_BASE + 3;
    first.m_sourceChannels[2] = -7;
    first.m_sourceChannels[3] = 100000;
    CCompChannelSettings& second = settings.m_comp_channels[1];
    second.m_sourceChannels[0] = COMPUTED_BASE;      // the first computed channel
    second.m_sourceChannels[1] = COMPUTED_BASE + 50; // no such computed channel
    second.m_sourceChannels[2] = OUTPUT_BASE + 20;   // no such output
    // A source of -1 must clear the pointer, not leave it alone. This slot shows that a leftover
    // pointer does not survive the rebuild.
    second.m_sourceUnits[3] = &settings.m_ain_settings[0]; // stale reference from before
    second.m_sourceChannels[3] = -1;

    ASSERT_EQ(m_module->OnAcquisitionSettingsChanged(false), 0);
    ExpectShown({{DISPLAY_KIND_ANALOG, 1}, {DISPLAY_KIND_COMPUTED, 0}, {DISPLAY_KIND_COMPUTED, 1}, {DISPLAY_KIND_COMPUTED, 2}});
    const auto& channels = m_module->GetDisplayChannels();
    EXPECT_EQ(channels[1].GetCompSettings(), &settings.m_comp_channels[0]);
    EXPECT_EQ(channels[2].GetCompSettings(), &settings.m_comp_channels[1]);
    // A computed channel without a definition is still shown and has its unit settings, but its
    // computed settings are null, so users of GetCompSettings have to check.
    EXPECT_EQ(channels[3].GetCompSettings(), nullptr);
    EXPECT_EQ(channels[3].GetSettings(), &settings.m_comp_settings[2]);
    for (int j = 0; j < 3; ++j)
    {
        // Labels count from 1 while the index counts from 0: the channel at COMPUTED_BASE is C1.
        EXPECT_EQ(settings.m_comp_settings[static_cast<size_t>(j)].GetLabel(), wxString::Format("C%d", j + 1));
        EXPECT_TRUE(settings.m_displayed.test(static_cast<size_t>(COMPUTED_BASE + j)));
    }
    EXPECT_FALSE(settings.m_displayed.test(COMPUTED_BASE + 3));

    EXPECT_EQ(first.m_sourceUnits[0], &settings.m_ain_settings[1]);
    EXPECT_EQ(first.m_sourceUnits[1], &settings.m_dac_settings[3]);
    // Numbers below 0 or beyond the table give a null source, not an error; the call above still
    // returned 0.
    EXPECT_EQ(first.m_sourceUnits[2], nullptr);
    EXPECT_EQ(first.m_sourceUnits[3], nullptr);
    EXPECT_EQ(second.m_sourceUnits[0], &settings.m_comp_settings[0]);
    // A number based on a valid kind is also checked against the list's real length: computed
    // index 50 of three and output index 20 of four both give null.
    EXPECT_EQ(second.m_sourceUnits[1], nullptr);
    EXPECT_EQ(second.m_sourceUnits[2], nullptr);
    EXPECT_EQ(second.m_sourceUnits[3], nullptr);
}

TEST_F(DataModuleSettingsChangeTest, MoreComputedChannelsThanTheTableHoldsAreCut)
{
    CAcquisitionSettings& settings = Settings();
    settings.m_ain_settings[0].SetModeIndex(0);
    settings.m_comp_settings.assign(CAcquisitionSettings::MAX_COMPUTED_CHANNELS + 5, CChannelUnitsSettings());
    ASSERT_EQ(m_module->OnAcquisitionSettingsChanged(false), 0);
    // One analog input plus the maximum of computed channels; the five extra settings get no
    // display channel.
    EXPECT_EQ(m_module->GetDisplayChannels().size(), 1u + CAcquisitionSettings::MAX_COMPUTED_CHANNELS);
    // The computed channels end exactly at the last slot of the table, so an uncut list would need
    // bits beyond it.
    EXPECT_TRUE(settings.m_displayed.test(CAcquisitionSettings::CHANNEL_TABLE_SIZE - 1));
}

TEST_F(DataModuleSettingsChangeTest, OnlineCalculationsReferOnlyToTheirOwnChannels)
{
    CAcquisitionSettings& settings = Settings();
    settings.m_ain_settings[0].SetModeIndex(0);
    // The reset comes before the references are taken, so that they belong to the calculations
    // which the settings change below works on.
    ASSERT_EQ(m_module->Reset(), 0);
    const auto& list = m_module->GetOnlineCalcList();
    ASSERT_EQ(list.size(), static_cast<size_t>(CDataModule::ONLINE_CALC_COUNT));
    // Calculations are picked by position in the list, so a change of their order would bind these
    // names to other calculations.
    CKymOnlineCalcData& pv = *list[0];
    CKymOnlineCalcData& bp1 = *list[1];
    CKymOnlineCalcData& bp2 = *list[2];
    CKymOnlineCalcData& metabolic = *list[9];
    CKymOnlineCalcData& mixing = *list[10];
    CKymOnlineCalcData& osb = *list[11];
    CKymOnlineCalcData& rara = *list[12];
    pv.m_channels = {3, OUTPUT_BASE + 2};
    bp1.m_channels = {5};
    bp2.m_channels = {};                  // too short: no reference at all
    metabolic.m_channels = {1, 2, 4};
    mixing.m_channels = {-3, 900000};     // outside the channel table
    osb.m_channels = {6};                 // one channel: no second reference
    rara.m_channels = {DIGITAL_BASE + 1, COMPUTED_BASE + 9};
    // With an empty channel list this pointer has nothing to be derived from and must become null.
    bp2.m_rangeSettings1 = &settings.m_ain_settings[7]; // stale
    ASSERT_EQ(m_module->OnAcquisitionSettingsChanged(false), 0);

    // In the usual case the first channel gives m_rangeSettings1 and the second gives
    // m_rangeSettings2, whatever their kinds: here an analog input and an output.
    EXPECT_EQ(pv.m_rangeSettings1, &settings.m_ain_settings[3]);
    EXPECT_EQ(pv.m_rangeSettings2, &settings.m_dac_settings[2]);
    EXPECT_EQ(bp1.m_rangeSettings1, &settings.m_ain_settings[5]);
    EXPECT_EQ(bp2.m_rangeSettings1, nullptr);
    // Metabolic swaps the pair: from {1, 2, 4} the first reference is input 2 and the second input
    // 1. The third channel, 4, appears in neither.
    EXPECT_EQ(metabolic.m_rangeSettings1, &settings.m_ain_settings[2]); // breaths are found on the second channel
    EXPECT_EQ(metabolic.m_rangeSettings2, &settings.m_ain_settings[1]);
    EXPECT_EQ(mixing.m_rangeSettings1, nullptr);
    EXPECT_EQ(mixing.m_rangeSettings2, nullptr);
    EXPECT_EQ(osb.m_rangeSettings1, &settings.m_ain_settings[6]);
    EXPECT_EQ(osb.m_rangeSettings2, nullptr);
    EXPECT_EQ(rara.m_rangeSettings1, &settings.m_din_settings[1]);
    // COMPUTED_BASE + 9 is a computed number, but the computed list is empty here, so no reference
    // results.
    EXPECT_EQ(rara.m_rangeSettings2, nullptr);
}

TEST_F(DataModuleSettingsChangeTest, SendFlagPostsOneQueuedEvent)
{
    Settings().m_ain_settings[0].SetModeIndex(0);
    ASSERT_EQ(m_module->OnAcquisitionSettingsChanged(true), 0);
    EXPECT_EQ(m_changed_events, 0) << "queued, not processed at once";
    ProcessPending();
    EXPECT_EQ(m_changed_events, 1);
    // The quiet call must leave the count at 1, which shows that the flag alone decides about the
    // event.
    ASSERT_EQ(m_module->OnAcquisitionSettingsChanged(false), 0);
    ProcessPending();
    EXPECT_EQ(m_changed_events, 1);
}

TEST_F(DataModuleSettingsChangeTest, NewFileResetsAndPostsTheEvent)
{
    CTempDir dir;
    m_module->SetWorkingFolder(wxString::FromUTF8(dir.Str()));
    m_module->GetEvents().emplace_back();
    m_module->GetPresetMarks().Add(wxT("mark"));
    ASSERT_EQ(m_module->NewFile(), 0);
    EXPECT_TRUE(m_module->GetEvents().empty());
    EXPECT_TRUE(m_module->GetPresetMarks().IsEmpty());
    // SetUp left all inputs off, and still a new file has something to display.
    EXPECT_FALSE(m_module->GetDisplayChannels().empty());
    ProcessPending();
    // NewFile takes no send flag and posts the event by itself, once.
    EXPECT_EQ(m_changed_events, 1);
}

TEST_F(DataModuleSettingsChangeTest, ResetGivesTheDefaultsOfAnEmptyDocument)
{
    CDataModule& dm = *m_module;
    // The values below are moved away from their defaults first; otherwise a reset that skipped
    // one of them would go unnoticed.
    dm.SetFindHit(3.0, 4.0);
    dm.SetFileCursors(10, 20);
    dm.GetSavedDisplayTimes().push_back(5.0);
    dm.GetEvents().emplace_back();
    dm.GetPresetMarks().Add(wxT("a"));
    dm.GetXYResults().Add(wxT("b"));
    dm.GetOnlineXYResults().Add(wxT("c"));
    dm.GetFFTResults().Add(wxT("d"));
    dm.GetSweepGroups().emplace_back(wxT("group"));
    dm.GetAwinFns().emplace_back();
    // Emptied so that the catalogue found after the reset must have been rebuilt by it.
    dm.GetOutputStates().clear();
    dm.SetOnlineBufferLength(5);
    dm.SetDisplayPoints(5.0);
    dm.SetTimeMode(2);
    dm.GetBlockList().emplace_back();
    dm.GetMarkList().emplace_back();
    dm.GetOnlineCalcList()[3]->m_channels = {1, 2};
    Settings().m_ain_settings[0].SetModeIndex(0);
    ASSERT_EQ(dm.OnAcquisitionSettingsChanged(false), 0);
    const size_t displayed = dm.GetDisplayChannels().size();

    // The reset stamps the current time as start time, so no fixed value can be expected; the two
    // readings enclose it.
    const wxDateTime before = wxDateTime::Now();
    ASSERT_EQ(dm.Reset(), 0);
    const wxDateTime after = wxDateTime::Now();

    EXPECT_EQ(dm.GetFindHitStart(), -1.0);
    EXPECT_EQ(dm.GetFindHitEnd(), -1.0);
    EXPECT_EQ(dm.GetFileCursorStart(), -1);
    EXPECT_EQ(dm.GetFileCursorEnd(), -1);
    EXPECT_TRUE(dm.GetSavedDisplayTimes().empty());
    EXPECT_TRUE(dm.GetEvents().empty());
    EXPECT_TRUE(dm.GetPresetMarks().IsEmpty());
    EXPECT_TRUE(dm.GetXYResults().IsEmpty());
    EXPECT_TRUE(dm.GetOnlineXYResults().IsEmpty());
    EXPECT_TRUE(dm.GetFFTResults().IsEmpty());
    EXPECT_TRUE(dm.GetSweepGroups().empty());
    EXPECT_TRUE(dm.GetAwinFns().empty());
    EXPECT_TRUE(dm.GetBlockList().empty());
    EXPECT_TRUE(dm.GetMarkList().empty());
    EXPECT_TRUE(dm.GetAllMarks().empty());
    EXPECT_EQ(dm.GetOutputStates().size(), static_cast<size_t>(CDataModule::DEFAULT_OUTPUT_STATE_COUNT));
    EXPECT_EQ(dm.GetOnlineBufferLength(), CDataModule::DEFAULT_ONLINE_BUFFER_LENGTH);
    EXPECT_EQ(dm.GetDisplayPoints(), 1000.0);
    EXPECT_EQ(dm.GetDisplayTime(), 10.0);
    EXPECT_EQ(dm.GetDisplayStart(), 0.0);
    EXPECT_EQ(dm.GetTimeMode(), 0);
    EXPECT_EQ(dm.GetReadoutKind(), 0);
    EXPECT_EQ(dm.GetTotalTime(), 0.0);
    EXPECT_EQ(dm.GetRecordState(), 0);
    EXPECT_EQ(dm.GetSweepsLeft(), 0);
    EXPECT_EQ(dm.GetMaxBlockRate(), 0.0f);
    EXPECT_EQ(dm.GetMaxSweepTime(), 0.0);
    EXPECT_EQ(dm.GetCurrentMaxSpeed(), 200.0f);
    EXPECT_EQ(dm.GetReadChunk(), CDataModule::READ_BUFFER_PER_DEVICE);
    // The settings change above marked the document as modified, and the reset takes the mark
    // back.
    EXPECT_EQ(dm.GetModifiedFlags(), 0);
    EXPECT_EQ(dm.GetCurrentMontage(), 0);
    // The reset module is also the one that the global pointer names.
    EXPECT_EQ(g_data_module.load(), &dm);
    EXPECT_TRUE(dm.GetStartTime().IsBetween(before, after) || dm.GetStartTime() == before);
    // Without a device the display channels of before stay.
    EXPECT_EQ(dm.GetDisplayChannels().size(), displayed);

    const std::vector<CKymOnlineCalcData*>& list = dm.GetOnlineCalcList();
    ASSERT_EQ(list.size(), 13u);
    // The settings hold the address of the module's own list, not a copy of it.
    EXPECT_EQ(Settings().m_calc_data_list, &list);
    // Result counts by position in the list. The selection has one entry per result, so both
    // vectors are compared with the same number.
    const size_t results[13] = {20, 17, 17, 17, 17, 17, 17, 17, 17, 13, 21, 10, 4};
    for (size_t i = 0; i < list.size(); ++i)
    {
        EXPECT_EQ(list[i]->m_results.size(), results[i]) << i;
        EXPECT_TRUE(list[i]->m_channels.empty()) << i;
        EXPECT_EQ(list[i]->m_rangeSettings1, nullptr) << i;
        EXPECT_EQ(list[i]->m_selectedResults.size(), results[i]) << i;
    }
    // Goes through the 78 pairs of 13 entries to make sure that no calculation object is listed
    // twice.
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t k = i + 1; k < list.size(); ++k)
            EXPECT_NE(list[i], list[k]);

    // A second reset gives the same catalogue.
    const COutputStateMap first = dm.GetOutputStates();
    // The catalogue was copied before this second reset. A reference would follow the map and
    // compare it with itself.
    ASSERT_EQ(dm.Reset(), 0);
    EXPECT_EQ(dm.GetOutputStates(), first);
    EXPECT_EQ(dm.GetOnlineCalcList().size(), 13u);
}

// Reset, settings changes, new files and the end of a file load while a
// simulated recorder records: each is refused and the recording goes on.
class DataModuleResetWhileRecordingTest : public CSimulatedRecorderTest
{
protected:
    DataModuleResetWhileRecordingTest() : CSimulatedRecorderTest("E3F") {}
};

TEST_F(DataModuleResetWhileRecordingTest, RefusedWhileAcquiring)
{
    // A fresh reset with the device present rebuilds the display channels from
    // the device's settings.
    ASSERT_EQ(m_module->Reset(), 0);
    EXPECT_FALSE(m_module->GetDisplayChannels().empty());
    // Written as a number here, while other tests use DEFAULT_OUTPUT_STATE_COUNT; a change to the
    // catalogue has to touch both.
    EXPECT_EQ(m_module->GetOutputStates().size(), 1013u);
    m_module->GetAcquisitionSettings().m_speed = 1000.0;
    m_module->GetAcquisitionSettings().SetChannelOption(0, 1);

    double width = 10.0;
    ASSERT_EQ(m_module->Start(RECORD_TO_FILE, width, false, wxString()), 0);
    ASSERT_TRUE(m_module->IsAcquiring());
    ASSERT_TRUE(RecordUntil(500));
    const size_t blocks = m_module->GetBlockList().size();
    // The address is kept along with the count, since a list rebuilt elsewhere with equally many
    // channels would pass a check of the size alone.
    const CDisplayChannel* firstChannel = m_module->GetDisplayChannels().data();
    const size_t channels = m_module->GetDisplayChannels().size();
    const int record = m_module->GetRecordState();

    // The calls are stored and run later in the loop, after the snapshot above. Both values of the
    // send flag are tried because a quiet change would rebuild the channels just the same.
    const std::pair<const char*, std::function<int()>> refused[] = {
        {"Reset", [&] { return m_module->Reset(); }},
        {"settings change", [&] { return m_module->OnAcquisitionSettingsChanged(true); }},
        {"quiet settings change", [&] { return m_module->OnAcquisitionSettingsChanged(false); }},
        {"new file", [&] { return m_module->NewFile(); }},
        {"file loaded", [&] { return m_module->OnDoneReadingFile(); }},
    };
    for (const auto& [what, call] : refused)
    {
        SCOPED_TRACE(what);
        // Each call must return the same error and leave record state, blocks and display channels
        // as they were, so a refusal has to come before any of them is changed.
        EXPECT_EQ(call(), vgf::ERR_RECORDING_MUST_STOP);
        EXPECT_EQ(m_module->GetRecordState(), record);
        EXPECT_EQ(m_module->GetBlockList().size(), blocks);
        EXPECT_EQ(m_module->GetDisplayChannels().data(), firstChannel);
        EXPECT_EQ(m_module->GetDisplayChannels().size(), channels);
    }
    // The recording went on untouched.
    ASSERT_TRUE(RecordUntil(1000));
    EXPECT_EQ(m_module->Stop(false), 0);
    // One block with exactly 1000 points shows that the refused calls at about the halfway mark
    // neither split the recording nor cost it points.
    ASSERT_EQ(m_module->GetBlockList().size(), 1u);
    EXPECT_EQ(m_module->GetBlockList().back().GetPointCount(), 1000);
    // Once stopped, a reset is taken again.
    EXPECT_EQ(m_module->Reset(), 0);
    EXPECT_TRUE(m_module->GetBlockList().empty());
}

}  // namespace DataModuleResetTestFile
