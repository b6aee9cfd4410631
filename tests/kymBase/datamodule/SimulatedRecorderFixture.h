#pragma once
// A data module that found one simulated recorder (a KYM366 unless the test
// names another) whose clock the test steps, set to record its three channels
// in chart mode at 1000 samples per second. Every
// start restarts the recorder's stream, so each block holds the first frames of
// the stream; RecordUntil counts from the start of the current block.
#include "acquisition/AcquisitionModule.h"
#include "datamodule/DataModule.h"
#include "platform/usb/SimulatedUsbRegistry.h"
#include "support/SimulatedUsb.h"
#include "support/TempDir.h"
#include "RecordingOracle.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

class CSimulatedRecorderTest : public ::testing::Test
{
protected:
    static constexpr double SPEED = 1000.0;

    // serialTag keeps the recorders of different test files apart; family
    // names the simulated recorder (a KYM366 unless a test needs another).
    // options: further settings of the simulated recorder, each followed by a comma
    // ("model=15,").
    explicit CSimulatedRecorderTest(std::string serialTag, std::string family = "kym366", std::string options = "")
        : m_serial_tag(std::move(serialTag)), m_family(std::move(family)), m_options(std::move(options))
    {
    }

    void SetUp() override
    {
        static int run = 0;
        m_usb = std::make_unique<CScopedSimulatedUsb>(m_family + ":" + m_options + "serial=2021B55" + m_serial_tag +
                                                      std::to_string(++run) + "F5,clock=manual");
        auto backend = CSimulatedUsbRegistry::Instance().CurrentBackend();
        ASSERT_TRUE(backend);
        ASSERT_EQ(backend->GetRecorders().size(), 1u);
        m_recorder = backend->GetRecorders().front();

        m_module = std::make_unique<CDataModule>();
        m_module->SetWorkingFolder(wxString::FromUTF8(m_dir.Str()));
        ASSERT_EQ(m_module->FindDevices(0), 0);
        ASSERT_EQ(m_module->GetAcquisitionModule().GetDeviceCount(), 1);

        CAcquisitionSettings& settings = m_module->GetAcquisitionSettings();
        settings.m_acquisition_mode = CDataModule::MODE_CHART;
        recording_oracle::SelectThreeChannels(settings, SPEED);
    }

    void TearDown() override
    {
        if (m_module)
            m_module->Stop(false);
        m_module.reset();
    }

    // For tests driven by the module's events: the worker's pauses shrink to
    // 1 ms (the recorder's clock is the test's) and a start records at once,
    // without a record time, one part and no delay between parts.
    void UseEventDrivenRuns()
    {
        m_module->SetWorkerSleepForTesting([](int) { wxMilliSleep(1); });
        CAcquisitionSettings& settings = m_module->GetAcquisitionSettings();
        settings.m_stop_time = 0.0f;
        settings.m_start_mode = START_MODE_AT_ONCE;
        settings.m_num_sweeps = 1;
        settings.m_sweep_delay = 0.0f;
    }

    void Pump() { wxAppConsole::GetInstance()->ProcessPendingEvents(); }

    // Handles the module's events until the condition holds. A step of the
    // clock only makes frames available: the USB reader and the worker take
    // them in their own time, which on a busy machine is long after the step.
    bool PumpUntil(const std::function<bool()>& condition)
    {
        return recording_oracle::WaitFor([&] {
            Pump();
            return condition();
        });
    }

    // Records a new block (10 s display).
    int Start()
    {
        m_block_start_ms = m_clock_ms;
        double width = 10.0;
        return m_module->Start(RECORD_TO_FILE, width, false, wxString());
    }

    // Steps the recorder's clock until the current block is that long and waits
    // until the worker has recorded every frame sampled by then.
    ::testing::AssertionResult RecordUntil(int milliseconds, int stepMs = 1000)
    {
        while (m_clock_ms - m_block_start_ms < milliseconds)
        {
            const int step = std::min(stepMs, milliseconds - (m_clock_ms - m_block_start_ms));
            m_recorder->AdvanceClock(static_cast<uint64_t>(step) * 1000);
            m_clock_ms += step;
            const int want = static_cast<int>((m_clock_ms - m_block_start_ms) * SPEED / 1000.0);
            if (!recording_oracle::WaitFor([&] { return m_module->GetRecordedPointCount() >= want; }, 60000))
                return ::testing::AssertionFailure()
                       << "recorded " << m_module->GetRecordedPointCount() << " of " << want;
        }
        return ::testing::AssertionSuccess();
    }

    CTempDir m_dir;
    std::unique_ptr<CScopedSimulatedUsb> m_usb;
    std::shared_ptr<CSimulatedUsbRecorder> m_recorder;
    std::unique_ptr<CDataModule> m_module;
    int m_clock_ms = 0;
    int m_block_start_ms = 0;

private:
    std::string m_serial_tag;
    std::string m_family;
    std::string m_options;
};
