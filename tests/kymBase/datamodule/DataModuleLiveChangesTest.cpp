// Changes the user makes while recording reach the block being recorded: a new
// displayed range moves the thresholds that follow it, and a calibration rescales
// the block from its first sample, and a computed channel's new function takes over
// from the next sample. The simulated KYM366 gives a 1 Hz sine on analog
// input 0 (1000 samples per period at 1000 samples per second), a digital input
// whose line 0 is high for the first half of every second, and every start
// restarts its stream, so every block holds the same first frames.
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "analysis/CompChannelSettings.h"
#include "analysis/KymOnlineCalcData.h"
#include "datamodule/DataModule.h"

#include "RecordingOracle.h"
#include "SimulatedRecorderFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace DataModuleLiveChangesTestFile
{

namespace
{
using namespace recording_oracle;

constexpr int FREQUENCY_CHANNEL = CAcquisitionSettings::FIRST_COMPUTED_CHANNEL;

class DataModuleLiveChangesTest : public CSimulatedRecorderTest
{
protected:
    DataModuleLiveChangesTest() : CSimulatedRecorderTest("LVC") {}

    // The lowest and highest sample of analog input 0 over a first block.
    std::pair<double, double> SineExtremes()
    {
        EXPECT_EQ(Start(), 0);
        EXPECT_TRUE(RecordUntil(1500));
        EXPECT_EQ(m_module->Stop(), 0);
        const std::vector<float> samples = BlockSamples(m_module->GetBlockList().back(), ANALOG);
        const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
        return {*low, *high};
    }

    std::vector<float> Computed(int number)
    {
        for (const CComputedDataChannel& channel : m_module->GetBlockList().back().GetComputedChannels())
            if (channel.GetChannelIndex() == number)
                return ChannelSamples(channel);
        return {};
    }
};
} // namespace

// A frequency whose thresholds follow analog input 0's displayed range (level 50 %,
// hysteresis 10 %), and a blood-pressure set with thresholds at 75 % and 25 % of the
// same range. Shown far above the sine, the thresholds are never crossed: the
// frequency stays 0 and no beat ends. The trace's range command while recording
// brings them inside the sine: from the second rise after it the channel shows
// 1 Hz, and the set completes beats.
TEST_F(DataModuleLiveChangesTest, ARangeChangeWhileRecordingMovesFollowingThresholds)
{
    const auto [low, high] = SineExtremes();
    const double middle = (low + high) / 2.0;
    const double amplitude = (high - low) / 2.0;
    ASSERT_GT(amplitude, 0.0);

    CAcquisitionSettings& settings = m_module->GetAcquisitionSettings();
    CCompChannelSettings frequency;
    frequency.m_functionType = 1;
    frequency.m_functionOption = 1;
    frequency.m_sourceChannels[0] = ANALOG;
    frequency.m_sourceChannels[1] = ANALOG;
    frequency.SetParameter(1, 0.0);
    frequency.SetParameter(2, 0.0);
    frequency.SetParameter(3, 50.0);
    frequency.SetParameter(4, 10.0);
    settings.m_comp_channels = {frequency};
    settings.m_comp_settings.assign(1, CChannelUnitsSettings());
    CKymOnlineCalcData& bp = *m_module->GetOnlineCalcList().at(1);
    bp.m_kind = CKymOnlineCalcData::KIND_BP_FIRST;
    bp.m_channels = {ANALOG};
    bp.m_parameters = {1.0, 75.0, 25.0};
    bp.m_window = 1;
    bp.m_switched_on = 1;
    ASSERT_EQ(m_module->OnAcquisitionSettingsChanged(false), 0);
    ASSERT_EQ(bp.m_rangeSettings1, &settings.m_ain_settings.at(0));
    CDisplayChannel* shown = m_module->FindDsplChannelByMappedIndex(ANALOG);
    ASSERT_NE(shown, nullptr);
    shown->SetScale(middle + 4.0 * amplitude, middle + 2.0 * amplitude);

    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(RecordUntil(2500, 100));
    const uint32_t beats = bp.GetResultVersion();
    // What the window does on the trace's range event.
    shown->SetScale(middle + 1.25 * amplitude, middle - 1.25 * amplitude);
    EXPECT_EQ(m_module->OnDisplayRangeChanged(ANALOG), 0);
    ASSERT_TRUE(RecordUntil(6000, 100));
    EXPECT_EQ(m_module->Stop(), 0);

    const std::vector<float> out = Computed(FREQUENCY_CHANNEL);
    ASSERT_GE(out.size(), 6000u);
    for (size_t i = 0; i < 2500; ++i)
        ASSERT_EQ(out[i], 0.0f) << "sample " << i << ": the thresholds lay above the sine";
    EXPECT_NEAR(out.back(), 1.0f, 1e-6f);
    EXPECT_GT(bp.GetResultVersion(), beats);
    bp.m_switched_on = 0;
    EXPECT_EQ(m_module->OnDisplayRangeChanged(300), vgf::ERR_INVALID_CHANNEL);
}

// A calibration of analog input 0 made two seconds into a block: the whole block is
// recorded in the new units (the buffer file keeps the unscaled values), its own
// units settings and those of the next block carry it. Reference: a first block of
// the same stream recorded without the calibration.
TEST_F(DataModuleLiveChangesTest, ACalibrationWhileRecordingAppliesToTheBlockBeingRecorded)
{
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(RecordUntil(4000));
    ASSERT_EQ(m_module->Stop(), 0);
    const std::vector<float> plain = BlockSamples(m_module->GetBlockList().back(), ANALOG);
    ASSERT_EQ(plain.size(), 4000u);

    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(RecordUntil(2000, 100));
    CChannelUnitsSettings units = m_module->GetAcquisitionSettings().m_ain_settings.at(0);
    units.SetSlope(2.0);
    units.SetOffset(1.0);
    EXPECT_EQ(m_module->SetCalibrationFunction(units, 0, 0, -1, -1, false, false), 0);
    ASSERT_TRUE(RecordUntil(4000, 100));
    ASSERT_EQ(m_module->Stop(), 0);

    const CBlock& block = m_module->GetBlockList().back();
    const std::vector<float> calibrated = BlockSamples(block, ANALOG);
    ASSERT_EQ(calibrated.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i)
        ASSERT_NEAR(calibrated[i], 2.0 * plain[i] + 1.0, 1e-5 * (1.0 + std::fabs(plain[i]))) << "sample " << i;
    EXPECT_EQ(block.GetAcquisitionSettings().m_ain_settings.at(0).GetSlope(), 2.0);
    EXPECT_EQ(block.GetAcquisitionSettings().m_ain_settings.at(0).GetOffset(), 1.0);
    EXPECT_EQ(m_module->GetAcquisitionSettings().m_ain_settings.at(0).GetSlope(), 2.0);
}

// A digital-input channel (line 0 as a number) whose function is changed twice while
// recording: at 2.25 s line 0 counts when low, at 3.1 s when high again. The clock
// stands still at each change, so the worker's next sample is the change sample.
// Expected values by hand from the recorded digital input: the bit, its complement
// from 2250, the bit again from 3100. The real channels hold what a block recorded
// without changes holds. A definition list of another length is refused while
// recording. After the recording a change recomputes the whole block.
TEST_F(DataModuleLiveChangesTest, AFunctionChangedWhileRecordingComputesFromTheNextSample)
{
    CAcquisitionSettings& settings = m_module->GetAcquisitionSettings();
    CCompChannelSettings line;
    line.m_functionType = 14;
    line.m_functionOption = 0;
    line.m_sourceChannels[0] = DIGITAL;
    line.SetParameter(1, 1.0); // line 0 counts when high
    settings.m_comp_channels = {line};
    settings.m_comp_settings.assign(1, CChannelUnitsSettings());
    ASSERT_EQ(m_module->OnAcquisitionSettingsChanged(false), 0);

    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(RecordUntil(4000));
    ASSERT_EQ(m_module->Stop(), 0);
    const std::vector<float> plainAnalog = BlockSamples(m_module->GetBlockList().back(), ANALOG);
    const std::vector<float> plainDigital = BlockSamples(m_module->GetBlockList().back(), DIGITAL);
    ASSERT_EQ(plainDigital.size(), 4000u);

    auto withLine = [&](double high, double low) {
        CAcquisitionSettings edited = m_module->GetAcquisitionSettings();
        edited.m_comp_channels.at(0).SetParameter(1, high);
        edited.m_comp_channels.at(0).SetParameter(2, low);
        return edited;
    };
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(RecordUntil(2250, 250));
    EXPECT_EQ(m_module->ChangeComputedChannelsWhileRecording(withLine(0.0, 1.0)), 0);
    ASSERT_TRUE(RecordUntil(3100, 50));
    EXPECT_EQ(m_module->ChangeComputedChannelsWhileRecording(withLine(1.0, 0.0)), 0);
    CAcquisitionSettings longer = withLine(0.0, 1.0);
    longer.m_comp_channels.push_back(line);
    longer.m_comp_settings.emplace_back();
    EXPECT_EQ(m_module->ChangeComputedChannelsWhileRecording(longer), vgf::ERR_RECORDING_MUST_STOP);
    EXPECT_EQ(m_module->GetAcquisitionSettings().m_comp_channels.size(), 1u);
    ASSERT_TRUE(RecordUntil(4000, 300));
    ASSERT_EQ(m_module->Stop(), 0);
    EXPECT_EQ(m_module->ChangeComputedChannelsWhileRecording(withLine(0.0, 1.0)), vgf::ERR_RECORDING_MUST_STOP);

    const CBlock& block = m_module->GetBlockList().back();
    EXPECT_EQ(BlockSamples(block, ANALOG), plainAnalog);
    const std::vector<float> digital = BlockSamples(block, DIGITAL);
    ASSERT_EQ(digital, plainDigital);
    const std::vector<float> out = Computed(FREQUENCY_CHANNEL);
    ASSERT_EQ(out.size(), digital.size());
    for (size_t i = 0; i < out.size(); ++i)
    {
        ASSERT_TRUE(digital[i] == 0.0f || digital[i] == 1.0f) << "sample " << i;
        const float bit = static_cast<float>(static_cast<int>(digital[i]) & 1);
        const float expected = i >= 2250 && i < 3100 ? 1.0f - bit : bit;
        ASSERT_EQ(out[i], expected) << "sample " << i;
    }
    // The samples each side of a change differ, so a change a sample early or late shows.
    EXPECT_NE(out[2249], out[2250]);
    EXPECT_NE(out[3099], out[3100]);
    // The next recording and the block's own settings carry the last change.
    EXPECT_EQ(m_module->GetAcquisitionSettings().m_comp_channels.at(0).GetParameter(1), 1.0);
    EXPECT_EQ(block.GetAcquisitionSettings().m_comp_channels.at(0).GetParameter(1), 1.0);
    EXPECT_EQ(block.GetAcquisitionSettings().m_comp_channels.at(0).GetParameter(2), 0.0);

    // Not recording: the changed definition recomputes every sample of the block.
    ASSERT_EQ(m_module->SetAcquisitionSettings(withLine(0.0, 1.0), true), 0);
    const std::vector<float> after = Computed(FREQUENCY_CHANNEL);
    ASSERT_EQ(after.size(), digital.size());
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_EQ(after[i], 1.0f - static_cast<float>(static_cast<int>(digital[i]) & 1)) << "sample " << i;
}

}  // namespace DataModuleLiveChangesTestFile
