// A recording from the 50-input KYM926 (simulated, model 15) with input 1 and
// inputs 17 to 50 enabled: every recorded input holds the simulator's signal of
// that input, (8 - 0.1 ch) V x sin(2 pi (1 + ch / 4) t), in the recorded block
// and in the buffer file the block was read back from.
#include "acquisition/AcquisitionModule.h"
#include "acquisition/Device.h"
#include "datamodule/DataModule.h"
#include "platform/usb/SimulatedKym9xxRecorder.h"

#include "RecordingOracle.h"
#include "SimulatedRecorderFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace WideRecorderRecordingTestFile
{

namespace
{
using namespace recording_oracle;

class WideRecorderRecordingTest : public CSimulatedRecorderTest
{
protected:
    WideRecorderRecordingTest() : CSimulatedRecorderTest("WID", "kym9xx", "model=15,") {}
};

// Volts of an input word: -10 V at 0, +10 V at 65535.
double InputVolts(uint16_t word)
{
    return word * 20.0 / 65535.0 - 10.0;
}
} // namespace

TEST_F(WideRecorderRecordingTest, InputsAboveSixteenAreRecorded)
{
    CDevice* device = m_module->GetAcquisitionModule().GetPrimaryDevice();
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->GetAnalogChannels().size(), 50u);
    CAcquisitionSettings& settings = m_module->GetAcquisitionSettings();
    std::vector<int> inputs = {0};
    for (int ch = 16; ch < 50; ++ch)
    {
        settings.SetChannelOption(ch, 1);
        inputs.push_back(ch);
    }
    settings.UpdateChannelMasks(false);
    ASSERT_EQ(m_module->OnAcquisitionSettingsChanged(false), 0);

    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(RecordUntil(1500));
    const double subFrameRate = m_recorder->GetSubFrameRate();
    const int oversampling = device->GetOversampling();
    ASSERT_EQ(m_module->Stop(), 0);
    ASSERT_GE(oversampling, 1);
    ASSERT_NEAR(subFrameRate, SPEED * oversampling, 1e-6);

    const CBlock& block = m_module->GetBlockList().back();
    for (int ch : inputs)
    {
        const std::vector<float> recorded = BlockSamples(block, ch);
        ASSERT_GE(recorded.size(), 1500u) << "input " << ch + 1;
        const std::vector<float> file = ReadBufferFile(block.GetWorkingFolder(), ch);
        ASSERT_GE(file.size(), 1500u) << "input " << ch + 1;
        for (size_t i = 0; i < 1500; ++i)
        {
            // Each sample is the mean of its sub-frames' words.
            double expected = 0.0;
            for (int j = 0; j < oversampling; ++j)
                expected += InputVolts(CSimulatedKym9xxRecorder::AnalogWord(
                    ch, static_cast<uint64_t>(i) * oversampling + static_cast<uint64_t>(j), subFrameRate));
            expected /= oversampling;
            ASSERT_NEAR(recorded[i], expected, 1e-4) << "input " << ch + 1 << ", sample " << i;
            ASSERT_NEAR(file[i], expected, 1e-4) << "input " << ch + 1 << ", sample " << i;
        }
    }
}

}  // namespace WideRecorderRecordingTestFile
