// Recordings from the 50-input KYM926 (simulated, model 15): every recorded input
// holds the simulator's signal of that input, (8 - 0.1 ch) V x sin(2 pi (1 + ch / 4) t)
// (input 8, wired to the output, its resting 0 V), in the recorded block and in the buffer file the block was read back from, with
// inputs above sixteen and across the growth steps of long recordings.
#include "acquisition/AcquisitionModule.h"
#include "acquisition/Device.h"
#include "channels/DataChannel.h"
#include "datamodule/DataModule.h"
#include "platform/usb/SimulatedKym9xxRecorder.h"

#include "RecordingOracle.h"
#include "SimulatedRecorderFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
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

// The first `count` samples the input must hold: each the mean of its sub-frames.
std::vector<double> KnownSignal(int channel, size_t count, int oversampling, double subFrameRate)
{
    std::vector<double> expected(count);
    // Input 8 is wired to the output, which rests at 0 V (code 32767) here: the
    // input reads it as its code 32768.
    if (channel == 7)
        return std::vector<double>(count, InputVolts(32768));
    for (size_t i = 0; i < count; ++i)
    {
        double sum = 0.0;
        for (int j = 0; j < oversampling; ++j)
            sum += InputVolts(CSimulatedKym9xxRecorder::AnalogWord(
                channel, static_cast<uint64_t>(i) * oversampling + static_cast<uint64_t>(j), subFrameRate));
        expected[i] = sum / oversampling;
    }
    return expected;
}

// Index of the first sample that differs by more than the tolerance, or -1.
template <class Samples>
int64_t FirstDifference(const Samples& actual, const std::vector<double>& expected)
{
    for (size_t i = 0; i < expected.size(); ++i)
        if (!(std::abs(actual[i] - expected[i]) <= 1e-4))
            return static_cast<int64_t>(i);
    return -1;
}

// Samples of a buffer file "CH%03d.dat" read here byte by byte: a 128-byte
// header, then 10-byte big-endian extended numbers (sign and 15-bit exponent,
// 64-bit significand with its integer bit). Empty when the file is missing.
std::vector<double> BufferFileValues(const wxString& folder, int channel)
{
    std::ifstream in(std::string(folder.utf8_string()) + "/" + wxString::Format("CH%03d.dat", channel).utf8_string(),
                     std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<double> values;
    for (size_t at = 128; at + 10 <= bytes.size(); at += 10)
    {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        const int exponent = ((b[0] & 0x7F) << 8) | b[1];
        uint64_t significand = 0;
        for (int i = 2; i < 10; ++i)
            significand = (significand << 8) | b[i];
        const double magnitude =
            significand == 0 ? 0.0 : std::ldexp(static_cast<double>(significand), exponent - 16383 - 63);
        values.push_back((b[0] & 0x80) ? -magnitude : magnitude);
    }
    return values;
}

// The block holds at least the expected samples of the input, and its buffer file
// as many samples as the block, starting with the expected unscaled ones.
void ExpectBlockAndFileHold(const CBlock& block, int ch, const std::vector<double>& inBlock,
                            const std::vector<double>& inFile)
{
    const std::vector<float> kept = BlockSamples(block, ch);
    ASSERT_GE(kept.size(), inBlock.size()) << "input " << ch + 1;
    EXPECT_EQ(FirstDifference(kept, inBlock), -1) << "input " << ch + 1;
    const std::vector<double> file = BufferFileValues(block.GetWorkingFolder(), ch);
    ASSERT_EQ(file.size(), kept.size()) << "input " << ch + 1;
    EXPECT_EQ(FirstDifference(file, inFile), -1) << "input " << ch + 1;
}

struct LongRun
{
    double rate;
    bool mappedAtStart; // whether the first minute's room is a mapping of its own
};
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

// Recordings that outgrow the room a channel's sample store takes at the start (a
// minute at the recording's rate): at a slow rate the store lives on the heap, at a
// fast one in a mapping of its own. Across every growth step the samples held while
// recording, the block after the stop and the buffer file are the known signal. The
// test calls the chart step itself (the worker idles), so it reads the store between
// steps on the thread that writes it.
TEST_F(WideRecorderRecordingTest, SamplesStayTheKnownSignalAcrossGrowthSteps)
{
    const LongRun runs[] = {{1000.0, false}, {10000.0, true}};
    const int inputs[] = {0, 1};
    for (const LongRun& run : runs)
    {
        SCOPED_TRACE(testing::Message() << run.rate << " samples per second");
        CAcquisitionSettings& settings = m_module->GetAcquisitionSettings();
        settings.m_speed = run.rate;
        for (int ch : inputs)
            settings.SetChannelOption(ch, 1);
        settings.UpdateChannelMasks(false);
        ASSERT_EQ(m_module->OnAcquisitionSettingsChanged(false), 0);
        m_module->SetStepOverrideForTesting([](CDataModule&) { return -3; });
        ASSERT_EQ(Start(), 0);
        CDevice* device = m_module->GetAcquisitionModule().GetPrimaryDevice();
        ASSERT_NE(device, nullptr);
        ASSERT_DOUBLE_EQ(device->GetRate(), run.rate);
        const int oversampling = device->GetOversampling();
        ASSERT_GE(oversampling, 1);
        const double subFrameRate = m_recorder->GetSubFrameRate();

        const CDataChannel* live = m_module->GetBlockList().back().FindDataChannel(inputs[1]);
        ASSERT_NE(live, nullptr);
        const size_t roomAtStart = live->GetSamples().capacity();
        ASSERT_GE(roomAtStart, static_cast<size_t>(run.rate * CDataChannel::RECORDING_RESERVE_SECONDS));
        EXPECT_EQ(live->GetSamples().IsMapped(), run.mappedAtStart);

        // Well past two growth steps of the store, one second of the clock at a time.
        int64_t frames = 0;
        int growthSteps = 0;
        size_t room = roomAtStart;
        while (growthSteps < 2 || frames < static_cast<int64_t>(roomAtStart) * 2)
        {
            ASSERT_LT(frames, static_cast<int64_t>(roomAtStart) * 8) << "the store never grew";
            m_recorder->AdvanceClock(1000000);
            frames += static_cast<int64_t>(run.rate);
            ASSERT_TRUE(WaitFor([&] {
                const int error = m_module->ChartStep();
                return error > 0 || m_module->GetRecordedPointCount() >= frames;
            }));
            ASSERT_EQ(m_module->GetRecordedPointCount(), frames);
            ASSERT_EQ(m_module->GetLastError(), 0);
            if (live->GetSamples().capacity() != room)
            {
                ++growthSteps;
                room = live->GetSamples().capacity();
            }
        }

        // While recording: the stores themselves.
        const CBlock& block = m_module->GetBlockList().back();
        std::vector<std::vector<double>> expected;
        for (int ch : inputs)
        {
            expected.push_back(KnownSignal(ch, static_cast<size_t>(frames), oversampling, subFrameRate));
            const CDataChannel* channel = block.FindDataChannel(ch);
            ASSERT_NE(channel, nullptr);
            ASSERT_EQ(channel->GetSampleCount(), frames) << "input " << ch + 1;
            EXPECT_EQ(FirstDifference(channel->GetSamples(), expected.back()), -1) << "input " << ch + 1;
        }

        // After the stop: the block read back from its files, and the files.
        ASSERT_EQ(m_module->Stop(), 0);
        const CBlock& stopped = m_module->GetBlockList().back();
        for (size_t k = 0; k < std::size(inputs); ++k)
        {
            const std::vector<float> kept = BlockSamples(stopped, inputs[k]);
            ASSERT_EQ(kept.size(), static_cast<size_t>(frames)) << "input " << inputs[k] + 1;
            EXPECT_EQ(FirstDifference(kept, expected[k]), -1) << "input " << inputs[k] + 1;
            const std::vector<float> file = ReadBufferFile(stopped.GetWorkingFolder(), inputs[k]);
            ASSERT_EQ(file.size(), static_cast<size_t>(frames)) << "input " << inputs[k] + 1;
            EXPECT_EQ(FirstDifference(file, expected[k]), -1) << "input " << inputs[k] + 1;
        }
        m_module->SetStepOverrideForTesting({});
    }
}

// Recordings one after another in one process. The receive ring a recording reads
// holds what the recordings before it left there (frames of another layout, or the
// memory of a transport that is gone); each recording still holds the known signal
// from its first sample, in the block and in its buffer file.
TEST_F(WideRecorderRecordingTest, EachRecordingOfAProcessHoldsTheKnownSignal)
{
    struct Run
    {
        std::vector<int> inputs;
        int milliseconds;
        bool freshModule; // a new data module, so a new transport and ring
    };
    std::vector<int> sixteen;
    for (int ch = 0; ch < 16; ++ch)
        sixteen.push_back(ch);
    const Run runs[] = {{sixteen, 3000, false}, {{0, 1}, 2000, false}, {{5}, 1500, true}, {sixteen, 1000, false}};
    for (size_t r = 0; r < std::size(runs); ++r)
    {
        const Run& run = runs[r];
        SCOPED_TRACE(testing::Message() << "recording " << r + 1);
        if (run.freshModule)
        {
            m_module->Stop(false);
            m_module = std::make_unique<CDataModule>();
            m_module->SetWorkingFolder(wxString::FromUTF8(m_dir.Str()));
            ASSERT_EQ(m_module->FindDevices(0), 0);
            ASSERT_EQ(m_module->GetAcquisitionModule().GetDeviceCount(), 1);
            m_module->GetAcquisitionSettings().m_acquisition_mode = CDataModule::MODE_CHART;
            SelectThreeChannels(m_module->GetAcquisitionSettings(), SPEED);
        }
        CAcquisitionSettings& settings = m_module->GetAcquisitionSettings();
        for (int ch = 0; ch < 50; ++ch)
            settings.SetChannelOption(ch, std::count(run.inputs.begin(), run.inputs.end(), ch) > 0 ? 1 : 0);
        settings.UpdateChannelMasks(false);
        ASSERT_EQ(m_module->OnAcquisitionSettingsChanged(false), 0);

        ASSERT_EQ(Start(), 0);
        ASSERT_TRUE(RecordUntil(run.milliseconds));
        CDevice* device = m_module->GetAcquisitionModule().GetPrimaryDevice();
        ASSERT_NE(device, nullptr);
        const int oversampling = device->GetOversampling();
        const double subFrameRate = m_recorder->GetSubFrameRate();
        ASSERT_EQ(m_module->Stop(), 0);
        ASSERT_GE(oversampling, 1);

        const CBlock& block = m_module->GetBlockList().back();
        const auto n = static_cast<size_t>(run.milliseconds * SPEED / 1000.0);
        for (int ch : run.inputs)
        {
            const std::vector<double> expected = KnownSignal(ch, n, oversampling, subFrameRate);
            ExpectBlockAndFileHold(block, ch, expected, expected);
        }
    }
}

// What a block holds after the stop: the known signal at the calibration in force
// at the end, and the buffer file the unscaled signal. Plain, the stop may keep
// the samples recorded; after a calibration to a zero slope and back while
// recording, the store had lost the first samples' values and only the file still
// holds them, so the stop must take them from there.
TEST_F(WideRecorderRecordingTest, TheStoppedBlockHoldsTheKnownSignal)
{
    struct Calibration
    {
        int atMs;
        double slope, offset;
    };
    struct Case
    {
        const char* name;
        std::vector<Calibration> calibrations;
        double slope, offset; // in force at the end
    };
    const Case cases[] = {{"plain", {}, 1.0, 0.0},
                          {"zero slope and back while recording", {{500, 0.0, 5.0}, {1000, 2.0, 1.0}}, 2.0, 1.0}};
    const std::vector<int> inputs = {0, 1};
    constexpr int RECORD_MS = 2000;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAcquisitionSettings& settings = m_module->GetAcquisitionSettings();
        for (int ch : inputs)
        {
            settings.SetChannelOption(ch, 1);
            settings.m_ain_settings.at(static_cast<size_t>(ch)).SetSlope(1.0);
            settings.m_ain_settings.at(static_cast<size_t>(ch)).SetOffset(0.0);
        }
        settings.UpdateChannelMasks(false);
        ASSERT_EQ(m_module->OnAcquisitionSettingsChanged(false), 0);
        ASSERT_EQ(Start(), 0);
        for (const Calibration& change : c.calibrations)
        {
            ASSERT_TRUE(RecordUntil(change.atMs, 100));
            for (int ch : inputs)
            {
                CChannelUnitsSettings units = m_module->GetAcquisitionSettings().m_ain_settings.at(static_cast<size_t>(ch));
                units.SetSlope(change.slope);
                units.SetOffset(change.offset);
                ASSERT_EQ(m_module->SetCalibrationFunction(units, 0, ch, -1, -1, false, false), 0);
            }
        }
        ASSERT_TRUE(RecordUntil(RECORD_MS, 100));
        CDevice* device = m_module->GetAcquisitionModule().GetPrimaryDevice();
        ASSERT_NE(device, nullptr);
        const int oversampling = device->GetOversampling();
        const double subFrameRate = m_recorder->GetSubFrameRate();
        ASSERT_EQ(m_module->Stop(), 0);

        const CBlock& block = m_module->GetBlockList().back();
        const auto n = static_cast<size_t>(RECORD_MS * SPEED / 1000.0);
        for (int ch : inputs)
        {
            const std::vector<double> signal = KnownSignal(ch, n, oversampling, subFrameRate);
            std::vector<double> calibrated;
            for (double v : signal)
                calibrated.push_back(v * c.slope + c.offset);
            ExpectBlockAndFileHold(block, ch, calibrated, signal);
        }
    }
}

}  // namespace WideRecorderRecordingTestFile
