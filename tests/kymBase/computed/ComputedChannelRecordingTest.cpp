// One recording from the simulated KYM366 (a 1 Hz sine on analog input 0 and a 1 Hz
// square wave on the digital input) with several computed channels; every recorded
// computed sample must equal what plain loops below make of the recorded raw samples.
#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "computed/ComputedDataChannel.h"
#include "kymBase/datamodule/SimulatedRecorderFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace ComputedChannelRecordingTestFile
{

namespace computed_recording
{
using namespace recording_oracle;

constexpr int RECORDED_FIRST = CAcquisitionSettings::FIRST_COMPUTED_CHANNEL;
constexpr double RECORDED_UPPER = 0.1;
constexpr double RECORDED_LOWER = -0.1;

CCompChannelSettings RecordedDefinition(int32_t type, int32_t sub, int32_t s1, int32_t s2,
                                        std::vector<double> parameters)
{
    CCompChannelSettings d;
    d.m_functionType = type;
    d.m_functionOption = sub;
    d.m_sourceChannels[0] = s1;
    d.m_sourceChannels[1] = s2;
    for (size_t k = 0; k < parameters.size() && k < 4; ++k)
        d.m_parameters[k] = parameters[k];
    return d;
}

// Trapezoidal integral; each output is the integral before the sample's own step.
std::vector<float> ExpectedIntegral(const std::vector<float>& x, double rate)
{
    std::vector<float> out;
    double integral = 0.0, previous = 0.0;
    for (float v : x)
    {
        out.push_back(static_cast<float>(integral));
        integral += (v + previous) / (2.0 * rate);
        previous = v;
    }
    return out;
}

// Slope of the three-sample mean over three samples (zeros before the start).
std::vector<float> ExpectedDerivative(const std::vector<float>& x, double rate)
{
    auto at = [&x](long i) { return i >= 0 ? static_cast<double>(x[static_cast<size_t>(i)]) : 0.0; };
    auto sum = [&at](long i) { return at(i) + at(i - 1) + at(i - 2); };
    std::vector<float> out;
    for (long i = 0; i < static_cast<long>(x.size()); ++i)
        out.push_back(static_cast<float>((sum(i) - sum(i - 3)) * rate / 9.0));
    return out;
}

// Beats per minute at each rise above RECORDED_UPPER after a fall below RECORDED_LOWER; the first
// rise only starts the first interval.
std::vector<float> ExpectedRate(const std::vector<float>& x, double rate)
{
    std::vector<float> out;
    bool low = false;
    long last = 0;
    double value = 0.0;
    for (long n = 1; n <= static_cast<long>(x.size()); ++n)
    {
        const float t = x[static_cast<size_t>(n - 1)];
        if (low && t > RECORDED_UPPER)
        {
            if (last > 0)
                value = rate * 60.0 / static_cast<double>(n - last);
            last = n;
        }
        if (t < RECORDED_LOWER)
            low = true;
        if (t > RECORDED_UPPER)
            low = false;
        out.push_back(static_cast<float>(value));
    }
    return out;
}

// Seconds between rising edges of bit 0 (no edge before the input was seen low).
std::vector<float> ExpectedDigitalPeriod(const std::vector<float>& x, double rate)
{
    std::vector<float> out;
    int state = 0;
    long edge = 0;
    double value = 0.0;
    for (long n = 1; n <= static_cast<long>(x.size()); ++n)
    {
        const bool active = (static_cast<long>(x[static_cast<size_t>(n - 1)]) & 1) != 0;
        if (active && state == 1)
        {
            if (edge > 0)
                value = static_cast<double>(n - edge) / rate;
            edge = n;
        }
        state = active ? 2 : 1;
        out.push_back(static_cast<float>(value));
    }
    return out;
}

// The recorded samples of computed channel `number`; empty when the block has none.
std::vector<float> ComputedSamples(CBlock& block, int number)
{
    for (const CComputedDataChannel& channel : block.GetComputedChannels())
        if (channel.GetChannelIndex() == number)
            return ChannelSamples(channel);
    return {};
}

class ComputedChannelRecordingTest : public CSimulatedRecorderTest
{
protected:
    ComputedChannelRecordingTest() : CSimulatedRecorderTest("CCR") {}
};
} // namespace computed_recording
using namespace computed_recording;

TEST_F(ComputedChannelRecordingTest, RecordedComputedChannelsMatchTheirRawSources)
{
    CAcquisitionSettings& settings = m_module->GetAcquisitionSettings();
    settings.m_comp_channels = {
        RecordedDefinition(2, 0, ANALOG, -1, {}),                          // 128 integral
        RecordedDefinition(3, 0, ANALOG, -1, {}),                          // 129 derivative
        RecordedDefinition(1, 0, ANALOG, ANALOG, {RECORDED_UPPER, RECORDED_LOWER, -1, -1}),  // 130 rate
        RecordedDefinition(14, 2, DIGITAL, -1, {1, 0, 0, 0}),              // 131 digital period
        RecordedDefinition(3, 0, RECORDED_FIRST, -1, {}),                           // 132 derivative of 128
    };
    settings.m_comp_settings.assign(settings.m_comp_channels.size(), CChannelUnitsSettings());
    ASSERT_EQ(m_module->OnAcquisitionSettingsChanged(false), 0);

    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(RecordUntil(4500));
    EXPECT_EQ(m_module->Stop(), 0);
    ASSERT_FALSE(m_module->GetBlockList().empty());
    CBlock& block = m_module->GetBlockList().front();

    const std::vector<float> analog = BlockSamples(block, ANALOG);
    const std::vector<float> digital = BlockSamples(block, DIGITAL);
    ASSERT_GE(analog.size(), 4500u);
    ASSERT_EQ(digital.size(), analog.size());
    // The sine crosses the thresholds: four full cycles and a rate of 60 per minute.
    const std::vector<float> rate = ExpectedRate(analog, SPEED);
    EXPECT_NEAR(rate.back(), 60.0f, 0.1f);

    const std::vector<float> period = ExpectedDigitalPeriod(digital, SPEED);
    EXPECT_NEAR(period.back(), 1.0f, 1e-6f);
    const std::vector<float> integral = ExpectedIntegral(analog, SPEED);
    EXPECT_GT(*std::max_element(integral.begin(), integral.end()), 0.01f);
    ExpectSameSamples(ComputedSamples(block, RECORDED_FIRST), integral, "integral");
    ExpectSameSamples(ComputedSamples(block, RECORDED_FIRST + 1), ExpectedDerivative(analog, SPEED), "derivative");
    ExpectSameSamples(ComputedSamples(block, RECORDED_FIRST + 2), rate, "rate");
    ExpectSameSamples(ComputedSamples(block, RECORDED_FIRST + 3), period, "digital period");
    ExpectSameSamples(ComputedSamples(block, RECORDED_FIRST + 4), ExpectedDerivative(integral, SPEED), "derivative of the integral");
}

}  // namespace ComputedChannelRecordingTestFile
