// A recording from the simulated KYM366 (a 1 Hz sine on analog input 0, a 1 Hz square
// wave on the digital input) with one computed channel of each physiology family
// whose live and block-wise forms are meant to agree: recomputing the recorded block
// must give back the samples recorded live.
#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "computed/ComputedDataChannel.h"
#include "kymBase/datamodule/SimulatedRecorderFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PhysiologyRecomputeLiveTestFile
{

namespace physiology_live
{
using namespace recording_oracle;

constexpr int FIRST = CAcquisitionSettings::FIRST_COMPUTED_CHANNEL;

struct CLiveChannel
{
    const char* what;
    int32_t type, sub, source;
    std::vector<double> parameters;
};

const std::vector<CLiveChannel>& LiveChannels()
{
    static const std::vector<CLiveChannel> channels{
        {"digital pattern", 14, 0, DIGITAL, {1, 0, 0, 0}},
        {"sonomicrometry volume", 20, 0, ANALOG, {0, 0, 0, 0}},
        {"temperature", 21, 0, ANALOG, {0, 1, 0, 0}},
        {"thermistor temperature", 21, 2, ANALOG, {0, 2000, 20000, 0}},
        {"pulse", 22, 2, ANALOG, {0, 0, 0, 0}},
    };
    return channels;
}

std::vector<float> ComputedSamplesOf(CBlock& block, int number)
{
    for (const CComputedDataChannel& channel : block.GetComputedChannels())
        if (channel.GetChannelIndex() == number)
            return ChannelSamples(channel);
    return {};
}

class PhysiologyRecomputeLiveTest : public CSimulatedRecorderTest
{
protected:
    PhysiologyRecomputeLiveTest() : CSimulatedRecorderTest("PRL") {}
};
} // namespace physiology_live
using namespace physiology_live;

TEST_F(PhysiologyRecomputeLiveTest, RecomputedBlockGivesTheLiveSamples)
{
    CAcquisitionSettings& settings = m_module->GetAcquisitionSettings();
    settings.m_comp_channels.clear();
    for (const CLiveChannel& c : LiveChannels())
    {
        CCompChannelSettings d;
        d.m_functionType = c.type;
        d.m_functionOption = c.sub;
        // The volume takes its three diameters from the one input.
        for (int k = 0; k < (c.type == 20 ? 3 : 1); ++k)
            d.m_sourceChannels[k] = c.source;
        for (size_t k = 0; k < c.parameters.size(); ++k)
            d.SetParameter(static_cast<int>(k) + 1, c.parameters[k]);
        settings.m_comp_channels.push_back(d);
    }
    settings.m_comp_settings.assign(settings.m_comp_channels.size(), CChannelUnitsSettings());
    ASSERT_EQ(m_module->OnAcquisitionSettingsChanged(false), 0);

    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(RecordUntil(2500));
    EXPECT_EQ(m_module->Stop(), 0);
    ASSERT_FALSE(m_module->GetBlockList().empty());
    CBlock& block = m_module->GetBlockList().front();

    std::vector<std::vector<float>> live;
    for (size_t i = 0; i < LiveChannels().size(); ++i)
    {
        live.push_back(ComputedSamplesOf(block, FIRST + static_cast<int>(i)));
        ASSERT_GE(live.back().size(), 2500u) << LiveChannels()[i].what;
    }
    // The live samples move: the pattern has both levels, the others vary.
    for (size_t i = 0; i < live.size(); ++i)
    {
        const auto [lo, hi] = std::minmax_element(live[i].begin(), live[i].end());
        EXPECT_LT(*lo, *hi) << LiveChannels()[i].what;
    }

    for (CComputedDataChannel& channel : block.GetComputedChannels())
        channel.ForgetComputedDefinition();
    ASSERT_EQ(block.CalculateComputedChannels(settings), 0);
    for (size_t i = 0; i < live.size(); ++i)
        ExpectSameSamples(ComputedSamplesOf(block, FIRST + static_cast<int>(i)), live[i], LiveChannels()[i].what);
}

}  // namespace PhysiologyRecomputeLiveTestFile
