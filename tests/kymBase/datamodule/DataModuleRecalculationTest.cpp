// The recalculation of computed channels behind the display: its progress on the
// status line, and a cancel that leaves the block as it was.
#include "datamodule/DataModule.h"

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayState.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace DataModuleRecalculationTestFile
{

namespace
{
// Sets up one block with a single analog channel of four samples and the settings for two computed
// copies of it. Nothing is computed during the setup; ShowBlock triggers the calculation in each
// test.
class DataModuleRecalculationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetDisplayState();
        m_module = std::make_unique<CDataModule>();
        CAcquisitionSettings& s = m_module->GetAcquisitionSettings();
        s.m_speed = 1000.0;
        // Two copies of analog channel 0 (function type 0, unit scaling).
        CCompChannelSettings copy;
        copy.m_functionType = 0;
        copy.m_sourceChannels[0] = 0;
        // Both lists get the same length, one units entry for each computed channel.
        s.m_comp_channels.assign(2, copy);
        s.m_comp_settings.assign(2, CChannelUnitsSettings());

        COnlineBlock& block = m_module->GetBlockList().emplace_back();
        CAcquisitionSettings& own = block.GetAcquisitionSettings();
        // Only one analog input is in use, so channel 0 is the sole source the block offers.
        own.m_ain_settings.assign(1, CChannelUnitsSettings());
        own.m_analog_used = 1;
        own.m_dac_used = 0;
        own.m_din_used = 0;
        own.SetSpeed(1000.0);
        own.SetPointCount(4);
        own.SetStartTime(wxDateTime(1, wxDateTime::Mar, 2026, 10, 0, 0));
        block.SetBlockNumber(0);
        // The channels are created from the settings above, so this comes after them and before
        // FindDataChannel(0) is used.
        block.CreateChannels();
        // Four values to match the point count of 4. All are exact in binary floating point, so
        // the tests can compare the copies with plain equality.
        for (double v : {1.5, -2.0, 3.25, 0.5})
            block.FindDataChannel(0)->AppendScaledValue(v);
        m_module->UpdateTimeAxis();
        // The units are passed by address. As a member declared before the module, they outlive
        // it.
        m_module->GetDisplayChannels().emplace_back(0u, DISPLAY_KIND_ANALOG, &m_units).SetMappedIndex(0);
    }
    void TearDown() override
    {
        // The module goes first, so it never runs on a display state that has already been reset.
        m_module.reset();
        ResetDisplayState();
    }
    std::vector<std::vector<float>> Computed()
    {
        // One inner vector per computed channel. An empty result means that the block has no
        // computed channel at all, which differs from channels without samples.
        std::vector<std::vector<float>> out;
        for (const CComputedDataChannel& c : m_module->GetBlockList().front().GetComputedChannels())
            out.emplace_back(c.GetSamples().begin(), c.GetSamples().end());
        return out;
    }

    CChannelUnitsSettings m_units;
    std::unique_ptr<CDataModule> m_module;
    std::vector<wxString> m_texts;
};
} // namespace

TEST_F(DataModuleRecalculationTest, StatusLineShowsEachChannelOfTheBlock)
{
    m_module->SetProgressWindows([this](const wxString& t) { m_texts.push_back(t); }, {});
    int block = 0;
    double start = 0.0;
    double span = 0.0;
    ASSERT_EQ(m_module->ShowBlock(block, start, span), 0);
    std::vector<wxString> progress;
    // Other texts may reach the status line as well, so only the progress texts are compared.
    for (const wxString& t : m_texts)
        if (t.StartsWith("Calculated data"))
            progress.push_back(t);
    // The block index 0 is shown to the user as Block 1, and the channels are counted from 1 too.
    EXPECT_EQ(progress, (std::vector<wxString>{"Calculated data for Block 1: Computed Channel 1 of 2",
                                               "Calculated data for Block 1: Computed Channel 2 of 2"}));
    EXPECT_EQ(m_module->GetRecalculationProgress().GetDone(), 2);
    const std::vector<float> source = {1.5f, -2.0f, 3.25f, 0.5f};
    EXPECT_EQ(Computed(), (std::vector<std::vector<float>>{source, source}));
}

TEST_F(DataModuleRecalculationTest, CancelFromTheStatusLineLeavesTheBlockAsItWas)
{
    // The user cancels while the first channel's progress shows.
    m_module->SetProgressWindows(
        [this](const wxString& t) {
            m_texts.push_back(t);
            // The cancel comes from inside the callback, while ShowBlock is still on the stack, so
            // CancelRecalculation has to work when called in the middle of the walk.
            if (t.StartsWith("Calculated data"))
                m_module->CancelRecalculation();
        },
        {});
    const std::vector<std::vector<float>> before = Computed();
    ASSERT_TRUE(before.empty()) << "nothing computed yet";
    int block = 0;
    double start = 0.0;
    double span = 0.0;
    // A cancel is not an error: ShowBlock still answers 0, and only the missing channels and the
    // last status text tell of it.
    EXPECT_EQ(m_module->ShowBlock(block, start, span), 0);
    EXPECT_EQ(Computed(), before);
    EXPECT_EQ(m_module->GetBlockList().front().GetRegisteredStore(128), nullptr);
    EXPECT_EQ(m_texts.back(), "Calculation cancelled: Block 1 is unchanged");

    // The next display fill starts afresh and completes.
    m_module->SetProgressWindows({}, {});
    // Without the cancelling callback the same call completes, so the earlier cancel request must
    // not linger.
    ASSERT_EQ(m_module->ShowBlock(block, start, span), 0);
    const std::vector<float> source = {1.5f, -2.0f, 3.25f, 0.5f};
    EXPECT_EQ(Computed(), (std::vector<std::vector<float>>{source, source}));
}

TEST_F(DataModuleRecalculationTest, TheWatcherSeesStartStepsAndEndAndCanCancel)
{
    struct Call
    {
        int block, done, total;
        // Lets the recorded calls be compared as whole vectors.
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    int block = 0;
    double start = 0.0;
    double span = 0.0;

    // Refusing after the first channel cancels: the block keeps no computed channel.
    m_module->SetRecalculationWatcher([&](int b, int done, int total) {
        calls.push_back({b, done, total});
        // Only the report with one channel done is refused; the start (0) and the end (-1) are
        // accepted.
        return done != 1;
    });
    EXPECT_EQ(m_module->ShowBlock(block, start, span), 0);
    // Start, first channel, end. The refusal keeps {1, 2, 2} from appearing, yet the end is still
    // reported, so a watcher can rely on it to close what it opened at the start.
    EXPECT_EQ(calls, (std::vector<Call>{{1, 0, 2}, {1, 1, 2}, {1, -1, 2}}));
    EXPECT_TRUE(Computed().empty());

    // Left alone, the walk reports both channels and ends.
    calls.clear();
    m_module->SetRecalculationWatcher([&](int b, int done, int total) {
        calls.push_back({b, done, total});
        return true;
    });
    ASSERT_EQ(m_module->ShowBlock(block, start, span), 0);
    EXPECT_EQ(calls, (std::vector<Call>{{1, 0, 2}, {1, 1, 2}, {1, 2, 2}, {1, -1, 2}}));
    const std::vector<float> source = {1.5f, -2.0f, 3.25f, 0.5f};
    EXPECT_EQ(Computed(), (std::vector<std::vector<float>>{source, source}));
    // The watcher refers to local variables of this test, and the module lives on until TearDown,
    // so it is removed before they go.
    m_module->SetRecalculationWatcher({});
}

}  // namespace DataModuleRecalculationTestFile
