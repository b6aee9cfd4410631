// Recordings of the data module from the simulated Analog Discovery, found by
// the hardware search and read by the acquisition worker: the block holds the
// module's waveforms as its ranges scale them, the stimulator's level on input
// 2 and the digital word with the lines an output command switched on; a
// module pulled out or a short read ends the recording with error 17 and keeps
// what was recorded.
#include "acquisition/AcquisitionModule.h"
#include "acquisition/AcquisitionSettings.h"
#include "channels/DacChannelSettings.h"
#include "datamodule/DataModule.h"
#include "devices/dwf/RARizaDevice.h"
#include "platform/SimulatedDwf.h"

#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "kymBase/datamodule/RecordingOracle.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace RARizaRecordingTestFile
{

namespace
{

// Channel number under which the block keeps the digital word; the analog inputs are read as
// channels 0 and 1.
constexpr int DIGITAL = CAcquisitionSettings::FIRST_DIGITAL_INPUT_CHANNEL;

// Rounds a voltage to the nearest of 8192 steps per polarity and turns it back into volts. On the
// 5 V range 2 V is 3276.8 steps, rounded to 3277, which reads as 2.00012207 V.
double Scaled(double volts, double range)
{
    // The positive end is one step short of the negative one: 5 V on the 5 V range would be step
    // 8192 and is held at 8191, about 4.9994 V.
    const double code = std::clamp(std::round(volts / range * 8192.0), -8192.0, 8191.0);
    return code * range / 8192.0;
}

class RARizaRecordingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Counts across all tests of the process, so each test gets a module with its own serial
        // number.
        static int run = 0;
        // Has to be set before FromEnvironment() and the hardware search run below. With the
        // manual clock, simulated time moves by AdvanceClock().
        m_scope = std::make_unique<CScopedEnv>(SIMULATED_SCOPE_VARIABLE,
                                               "discovery:serial=REC" + std::to_string(++run) + ",clock=manual");
        m_usb = std::make_unique<CScopedEnv>("VGF_SIMULATED_USB", "");
        m_dwf = CSimulatedDwf::FromEnvironment();
        ASSERT_NE(nullptr, m_dwf);
        m_module = std::make_unique<CDataModule>();
        m_module->SetWorkingFolder(wxString::FromUTF8(m_dir.Str()));
        m_module->Bind(wxEVT_WORKER_ENDED, [this](wxCommandEvent&) { ++m_worker_ended; });
        ASSERT_EQ(0, m_module->FindDevices(0));
        m_device = dynamic_cast<CRARizaDevice*>(m_module->GetAcquisitionModule().GetPrimaryDevice());
        ASSERT_NE(nullptr, m_device);

        // Input 1 on the 5 V range, input 2 on the 50 V range (10 kHz corners:
        // no filter at 1000/s), the digital word; the output a constant 1.5 V.
        CAcquisitionSettings& settings = m_module->GetAcquisitionSettings();
        settings.m_acquisition_mode = CDataModule::MODE_CHART;
        settings.m_speed = 1000.0;
        settings.m_stop_mode = 0;
        settings.m_ain_settings.at(0).SetModeIndex(3);
        settings.m_ain_settings.at(1).SetModeIndex(7);
        settings.m_din_settings.at(0).SetModeIndex(0);
        for (CChannelUnitsSettings& output : settings.m_dac_settings)
            output.SetModeIndex(-1);
        settings.UpdateChannelMasks(false);
        CDacChannelSettings& output = settings.m_output_settings.at(0);
        output.m_mode = CDacChannelSettings::MODE_CONSTANT;
        output.m_amplitude = 1.5f;
        settings.m_start_outputs = 1;
    }

    void TearDown() override
    {
        // Null when SetUp() stopped at a failed assertion before creating the module; TearDown()
        // runs even then.
        if (m_module)
            m_module->Stop(false);
        // Destroyed here, while the environment variables, the folder and the counter its event
        // handler writes to still exist.
        m_module.reset();
    }

    int Start()
    {
        double width = 10.0;
        return m_module->Start(RECORD_TO_FILE, width, false, wxString());
    }

    // Moves the module's clock until the block holds that many points.
    ::testing::AssertionResult RecordUntil(int points)
    {
        // The argument is a total since the start, not an increment. At 1000/s one point takes one
        // millisecond, so the clock doubles as the expected point count; from 0, a target of 250
        // is reached in steps of 100, 100 and 50.
        while (m_clock_ms < points)
        {
            const int step = std::min(100, points - m_clock_ms);
            // The clock is advanced in microseconds.
            m_dwf->AdvanceClock(0, static_cast<uint64_t>(step) * 1000);
            m_clock_ms += step;
            // Waiting after each step lets the worker fetch the data before more arrives, so at
            // most 100 new points are outstanding per step.
            if (!recording_oracle::WaitFor([&] { return m_module->GetRecordedPointCount() >= m_clock_ms; }, 60000))
                return ::testing::AssertionFailure() << "recorded " << m_module->GetRecordedPointCount() << " of "
                                                     << m_clock_ms;
        }
        return ::testing::AssertionSuccess();
    }

    CTempDir m_dir;
    std::unique_ptr<CScopedEnv> m_scope;
    std::unique_ptr<CScopedEnv> m_usb;
    CSimulatedDwf* m_dwf = nullptr;
    std::unique_ptr<CDataModule> m_module;
    CRARizaDevice* m_device = nullptr;
    // Simulated milliseconds since the start. Code that advances the clock itself must add to it
    // if it calls RecordUntil() afterwards.
    int m_clock_ms = 0;
    int m_worker_ended = 0;
};

} // namespace

TEST_F(RARizaRecordingTest, TheBlockHoldsTheWaveformsTheOutputAndTheDigitalLines)
{
    ASSERT_EQ(0, Start());
    EXPECT_TRUE(m_module->IsAcquiring());
    ASSERT_TRUE(RecordUntil(1000));

    // Lines 0 and 1 on while recording: the word reads them back.
    CSequenceMessage::Command command;
    command.outputValue = 0x03;
    command.keptBits = -1;
    ASSERT_EQ(0, m_module->PostOutputCommand(command));
    // The worker carries out the command at a moment the test can't predict, so the clock moves on
    // 10 ms per try until the output shows the value.
    ASSERT_TRUE(recording_oracle::WaitFor([&] {
        m_dwf->AdvanceClock(0, 10000);
        m_clock_ms += 10;
        return m_dwf->Snapshot(0).output_value == 0x03;
    }));
    ASSERT_TRUE(RecordUntil(m_clock_ms + 1000));
    const int points = m_clock_ms;
    EXPECT_EQ(0, m_module->Stop());
    EXPECT_EQ(0, m_module->GetLastError());
    EXPECT_FALSE(m_dwf->Snapshot(0).input_running);

    ASSERT_EQ(1u, m_module->GetBlockList().size());
    const CBlock& block = m_module->GetBlockList().back();
    ASSERT_EQ(points, block.GetPointCount());
    const std::vector<float> first = recording_oracle::BlockSamples(block, 0);
    const std::vector<float> second = recording_oracle::BlockSamples(block, 1);
    const std::vector<float> digital = recording_oracle::BlockSamples(block, DIGITAL);
    ASSERT_EQ(static_cast<size_t>(points), first.size());
    ASSERT_EQ(static_cast<size_t>(points), second.size());
    ASSERT_EQ(static_cast<size_t>(points), digital.size());
    // By hand (numpy) at samples 250 and 750: +-2 V on the 5 V range is +-3277 steps.
    EXPECT_NEAR(2.00012207, first[250], 1e-7);
    EXPECT_NEAR(-2.00012207, first[750], 1e-7);
    size_t switched = 0;
    for (int n = 0; n < points; ++n)
    {
        // The expected input is a 2 V sine with a period of 1000 samples that starts at zero with
        // the first sample: its peaks fall on samples 250 and 750.
        const double sine = 2.0 * std::sin(2.0 * 3.14159265358979323846 * n / 1000.0);
        // A step on this range is about 0.0006 V, so the tolerance catches a value that is off by
        // a single step.
        ASSERT_NEAR(Scaled(sine, 5.0), first[static_cast<size_t>(n)], 1e-6) << n;
        ASSERT_NEAR(1.50146484375, second[static_cast<size_t>(n)], 1e-6) << n; // 246 steps of 50 / 8192 V
        const float word = digital[static_cast<size_t>(n)];
        ASSERT_TRUE(word == 0.0f || word == 3.0f) << n << ": " << word;
        if (word == 3.0f)
            ++switched;
        else
            ASSERT_EQ(0u, switched) << n; // once on, the lines stay on
    }
    // The last 1000 points were taken with the lines on and the first 1000 before the command;
    // only those in between may be either. With two tries above, 2020 points give 1000 to 1020
    // switched ones.
    EXPECT_GE(switched, 1000u);
    EXPECT_LE(switched, static_cast<size_t>(points - 1000));
}

TEST_F(RARizaRecordingTest, AModulePulledOutEndsTheRecordingWithError17)
{
    ASSERT_EQ(0, Start());
    ASSERT_TRUE(RecordUntil(500));
    m_dwf->Change(0, [](CSimulatedDwf::Unit& u) { u.attached = false; });
    const CDataModuleThread* worker = m_module->GetThread();
    ASSERT_NE(nullptr, worker);
    // The worker must end by itself: Stop() is called only afterwards.
    ASSERT_TRUE(recording_oracle::WaitFor([&] { return !worker->IsRunning(); }));
    EXPECT_EQ(17, m_module->GetEndCode());
    // The handler that counts the worker's end runs when pending events are processed, and no
    // event loop does that here.
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_EQ(1, m_worker_ended);
    m_module->Stop();
    // The error must survive Stop() and not be replaced by a normal end.
    EXPECT_EQ(17, m_module->GetLastError());
    EXPECT_EQ(500, m_module->GetBlockList().back().GetPointCount());
}

TEST_F(RARizaRecordingTest, AShortReadEndsTheRecordingWithoutRecordingIt)
{
    ASSERT_EQ(0, Start());
    ASSERT_TRUE(RecordUntil(500));
    // Set before the clock moves, so that the read of the next 100 ms is the one that fails.
    m_dwf->Change(0, [](CSimulatedDwf::Unit& u) { u.failing_data_reads = 1; });
    m_dwf->AdvanceClock(0, 100000);
    const CDataModuleThread* worker = m_module->GetThread();
    ASSERT_NE(nullptr, worker);
    ASSERT_TRUE(recording_oracle::WaitFor([&] { return !worker->IsRunning(); }));
    EXPECT_EQ(17, m_module->GetEndCode());
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    m_module->Stop();
    EXPECT_EQ(17, m_module->GetLastError());
    // The clock stood at 600 ms, but the 100 points of the failed read are not in the block.
    EXPECT_EQ(500, m_module->GetBlockList().back().GetPointCount());
}

} // namespace RARizaRecordingTestFile
