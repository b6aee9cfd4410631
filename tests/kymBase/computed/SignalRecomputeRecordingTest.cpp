// A recording from the simulated KYM366 (a 1 Hz sine on analog input 0) with computed
// channels whose block-wise routines are meant to give the live samples: after the
// recording the block recomputes them all and must find the samples it recorded.
#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "computed/ComputedDataChannel.h"
#include "kymBase/datamodule/SimulatedRecorderFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace SignalRecomputeRecordingTestFile
{

namespace signal_recording
{
using namespace recording_oracle;

// Builds a definition that reads the recorded analog input as its only set source. The sampling
// rate is not set here.
CCompChannelSettings LiveDefinition(int32_t type, int32_t sub, const wchar_t* expression, std::vector<double> parameters,
                                    std::vector<double> extra = {})
{
    CCompChannelSettings d;
    d.m_functionType = type;
    d.m_functionOption = sub;
    d.m_sourceChannels[0] = ANALOG;
    d.m_expression = expression;
    // At most four values are copied. A shorter list leaves the remaining parameters at their
    // defaults, as for the beat detector, which passes none.
    for (size_t k = 0; k < parameters.size() && k < 4; ++k)
        d.m_parameters[k] = parameters[k];
    d.m_extraParameters = std::move(extra);
    return d;
}

class SignalRecomputeRecordingTest : public CSimulatedRecorderTest
{
protected:
    SignalRecomputeRecordingTest() : CSimulatedRecorderTest("SRR") {}
};
} // namespace signal_recording
using namespace signal_recording;

TEST_F(SignalRecomputeRecordingTest, RecomputedChannelsGiveTheRecordedSamples)
{
    // A reference, so the edits below change the module's own settings.
    CAcquisitionSettings& settings = m_module->GetAcquisitionSettings();
    // Same order as the definitions below, because a failure message finds its name by position.
    const std::vector<const char*> names = {"expression", "calibration curve", "notch", "beat detector",
                                            "bio-feedback score"};
    // The curve's extra parameters are three inputs followed by their three outputs: -1 gives -5,
    // 0 gives 1 and 1 gives 5. The slope changes at 0, so an input of 0.5 gives 1 + 0.5 x 4 = 3.
    settings.m_comp_channels = {
        LiveDefinition(6, 0, L"A*2+sin(A)-T", {}),
        LiveDefinition(5, 5, L"A", {}, {-1.0, 0.0, 1.0, -5.0, 1.0, 5.0}),
        LiveDefinition(7, 1, L"A", {50.0, 1.0, 1.0, 0.0}),
        LiveDefinition(11, 8, L"A", {}),
        LiveDefinition(24, 0, L"A", {0.2, 0.0, 0.05, 0.0}),
    };
    // One units entry for each computed channel, in place before the module is told of the change.
    settings.m_comp_settings.assign(settings.m_comp_channels.size(), CChannelUnitsSettings());
    ASSERT_EQ(m_module->OnAcquisitionSettingsChanged(false), 0);

    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(RecordUntil(2500));
    EXPECT_EQ(m_module->Stop(), 0);
    ASSERT_FALSE(m_module->GetBlockList().empty());
    CBlock& block = m_module->GetBlockList().front();

    // Copied before the recomputation replaces the channels' samples, and keyed by channel number
    // so that the comparison does not depend on list order.
    std::map<int, std::vector<float>> recorded;
    for (const CComputedDataChannel& channel : block.GetComputedChannels())
        recorded[channel.GetChannelIndex()] = ChannelSamples(channel);
    // Two channels sharing a number would collapse into one entry and fail here.
    ASSERT_EQ(recorded.size(), names.size());
    const size_t count = BlockSamples(block, ANALOG).size();
    ASSERT_GE(count, 2500u);

    block.RebuildChannelList(); // the computed channels come back complete
    ASSERT_EQ(block.CalculateComputedChannels(settings), 0);
    for (const CComputedDataChannel& channel : block.GetComputedChannels())
    {
        const int number = channel.GetChannelIndex();
        // The channel numbered two above the first computed one is "notch".
        const char* what = names[static_cast<size_t>(number - CAcquisitionSettings::FIRST_COMPUTED_CHANNEL)];
        const std::vector<float> recomputed = ChannelSamples(channel);
        ASSERT_EQ(recomputed.size(), count) << what;
        ExpectSameSamples(recomputed, recorded[number], what);
    }
}

}  // namespace SignalRecomputeRecordingTestFile
