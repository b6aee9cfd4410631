// Every simulated recorder family that fills a read's sub-frames in one run must
// send exactly the bytes its sub-frames have one by one: each family is found and
// started by a data module with every channel on, at its highest rate and at a
// low one, and runs of its stream (across the end of a turn of its waves, far
// into a long recording) are compared byte for byte with the single sub-frames.
#include "acquisition/AcquisitionModule.h"
#include "acquisition/Device.h"
#include "datamodule/DataModule.h"

#include "support/SimulatedUsb.h"
#include "support/TempDir.h"
#include "support/WaitingReadStepper.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace SimulatedStreamRunsTestFile
{

namespace
{
struct Family
{
    const char* entry;
    bool stepWhileFinding; // identification or start waits for sub-frames
    bool stepWhileStarting;
    bool alsoSlow = false; // a low rate as well (oversampled sub-frames)
};

void TurnEveryChannelOn(CAcquisitionSettings& settings, CDevice& device, double speed)
{
    settings.m_speed = speed;
    settings.m_acquisition_mode = CDataModule::MODE_CHART;
    settings.m_stop_mode = 0;
    for (size_t i = 0; i < device.GetAnalogChannels().size(); ++i)
        settings.SetChannelOption(static_cast<int>(i), 1);
    for (size_t i = 0; i < device.GetOutputChannels().size(); ++i)
        settings.SetChannelOption(CAcquisitionSettings::FIRST_OUTPUT_CHANNEL + static_cast<int>(i), 1);
    for (size_t i = 0; i < std::min<size_t>(device.GetDigitalInputChannels().size(), 4); ++i)
        settings.SetChannelOption(CAcquisitionSettings::FIRST_DIGITAL_INPUT_CHANNEL + static_cast<int>(i), 1);
    settings.UpdateChannelMasks(false);
}
} // namespace

class SimulatedStreamRuns : public testing::TestWithParam<Family>
{
};

TEST_P(SimulatedStreamRuns, RunsHoldTheBytesOfTheirSubFrames)
{
    const Family& family = GetParam();
    struct Run
    {
        uint64_t first, count;
    };
    const Run runs[] = {{0, 3000}, {199990, 40}, {1000003, 777}, {uint64_t{1} << 33, 500}};
    for (const double speed : {1e7, 1000.0})
    {
        if (speed < 1e7 && !family.alsoSlow)
            continue;
        SCOPED_TRACE(testing::Message() << family.entry << " asked for " << speed << " per second");
        const std::string entry = family.entry;
        CScopedSimulatedUsb usb(entry + (entry.find(':') == std::string::npos ? ":" : ",") + "clock=manual");
        ASSERT_EQ(usb.Recorders().size(), 1u);
        CSimulatedUsbRecorder& recorder = *usb.Recorders().front();
        CTempDir folder;
        CDataModule module;
        module.SetWorkingFolder(wxString::FromUTF8(folder.Str()));
        {
            std::unique_ptr<CWaitingReadStepper> stepper;
            if (family.stepWhileFinding)
                stepper = std::make_unique<CWaitingReadStepper>(recorder);
            ASSERT_EQ(module.FindDevices(0), 0);
        }
        ASSERT_EQ(module.GetAcquisitionModule().GetDeviceCount(), 1);
        TurnEveryChannelOn(module.GetAcquisitionSettings(), *module.GetAcquisitionModule().GetFoundDevice(0), speed);
        // Nothing is taken from the stream: the worker's step does nothing.
        module.SetStepOverrideForTesting([](CDataModule&) { return -3; });
        {
            std::unique_ptr<CWaitingReadStepper> stepper;
            if (family.stepWhileStarting)
                stepper = std::make_unique<CWaitingReadStepper>(recorder);
            double width = 10.0;
            ASSERT_EQ(module.Start(RECORD_TO_FILE, width, false, wxString()), 0);
        }
        ASSERT_TRUE(recorder.IsStreaming());
        const size_t bytes = recorder.GetSubFrameBytes();
        ASSERT_GT(bytes, 0u);
        for (const Run& run : runs)
        {
            std::vector<uint8_t> together(run.count * bytes);
            recorder.RenderSubFrames(run.first, run.count, together.data());
            for (uint64_t j = 0; j < run.count; ++j)
            {
                const std::vector<uint8_t> one = recorder.GetSubFrame(run.first + j);
                ASSERT_TRUE(std::equal(one.begin(), one.end(), together.begin() + static_cast<ptrdiff_t>(j * bytes)))
                    << "sub-frame " << run.first + j << " of the run from " << run.first;
            }
        }
        wxLogNull quiet; // nothing was recorded, and the stop says so
        module.Stop(false);
    }
}

const Family FAMILIES[] = {
    {"kym366", false, false, true}, {"kym366p", false, false}, {"qv366j", false, true},
    {"kym551", false, false},       {"kym769:model=9", false, false}, {"kym9xx:model=15", false, false},
    {"kym9xx:model=12", false, false, true}, {"kym331", true, true}, {"kym539", true, true},
    {"oju966", true, true},         {"lns366", false, false, true}, {"k7w", false, true},
    {"eeg", false, true},           {"durvanelpleck", false, true}, {"ecg35", false, true, true},
    {"kym556", false, false},       {"kym553", false, false}, {"mu5", false, false},
    {"mu5su2", false, false},
};

INSTANTIATE_TEST_SUITE_P(EveryFamily, SimulatedStreamRuns, testing::ValuesIn(FAMILIES),
                         [](const testing::TestParamInfo<Family>& info) {
                             std::string name = info.param.entry;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace SimulatedStreamRunsTestFile
