// Start and stop in every record mode with a simulated KYM366 whose clock the
// test steps: the events of a run, the blocks it leaves and their samples, the
// multiple-part runs driven through the part-acquired handler as the
// application does, and stops that come while the run waits for a trigger or
// between two sweeps.
#include "acquisition/AcquisitionModule.h"
#include "datamodule/DataModule.h"
#include "platform/usb/SimulatedUsbRegistry.h"
#include "support/SimulatedUsb.h"
#include "support/TempDir.h"
#include "RecordingOracle.h"
#include "SimulatedRecorderFixture.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <set>
#include <wx/app.h>

#include <functional>
#include <memory>
#include <string>

namespace DataModuleStartStopTestFile
{

using namespace recording_oracle;

namespace {

constexpr double SPEED = 1000.0;

class DataModuleStartStopTest : public CSimulatedRecorderTest
{
protected:
    DataModuleStartStopTest() : CSimulatedRecorderTest("A7S") {}

    void SetUp() override
    {
        CSimulatedRecorderTest::SetUp();
        if (!m_module)
            return;
        m_module->Bind(wxEVT_RECORDING_STARTED, [this](wxCommandEvent&) { ++m_started; });
        m_module->Bind(wxEVT_ACQUISITION_STARTED, [this](wxCommandEvent&) { ++m_preview_started; });
        m_module->Bind(wxEVT_RECORDING_STOPPED, [this](wxCommandEvent&) { ++m_stopped; });
        m_module->Bind(wxEVT_WORKER_ENDED, [this](wxCommandEvent&) { ++m_worker_ended; });
        m_module->Bind(wxEVT_PART_ACQUIRED, [this](wxCommandEvent&) {
            // What the application's handler does.
            ++m_parts;
            int parts = 0;
            m_module->OnPartMultipleSweepAcquired(parts);
            if (parts > 0)
                m_module->StartNextSweep(parts);
        });
        UseEventDrivenRuns();
    }

    // A fresh recorder and data module (for each case of a table).
    void Restart()
    {
        TearDown();
        m_usb.reset();
        m_started = m_preview_started = m_stopped = m_worker_ended = m_parts = 0;
        SetUp();
    }

    // Steps the recorder's clock by 100 ms at a time, letting the worker read
    // each step, and handles the events as the user interface would. The next
    // step waits for the worker however long it takes (a step of the clock
    // while a sweep is still being read is time the restart of the next sweep
    // drops), handling the events meanwhile: a part's end waits for them.
    void Run(int milliseconds)
    {
        for (int t = 0; t < milliseconds; t += 100)
        {
            const int64_t steps = m_module->GetStepCount();
            m_recorder->AdvanceClock(100 * 1000);
            EXPECT_TRUE(PumpUntil([&] { return !m_module->IsAcquiring() || m_module->GetStepCount() >= steps + 1; }))
                << "the worker took no step";
        }
        Pump();
    }

    int Start(int mode)
    {
        double width = 1.0;
        return m_module->Start(mode, width, false, wxString());
    }

    int m_started = 0;
    int m_preview_started = 0;
    int m_stopped = 0;
    int m_worker_ended = 0;
    int m_parts = 0;
};

struct ModeCase
{
    const char* name;
    int mode;
    float stopTime;   // record time or sweep length, seconds
    int sweeps;
    int runMs;        // clock time before the user's stop (0: the run ends by itself)
    size_t blocks;    // blocks after the run
    int samples;      // samples of each sweep
    int sweepsInBlock;
    int parts;        // part-acquired events
    size_t groups;    // sweep groups formed
};

TEST_F(DataModuleStartStopTest, EachRecordModeStartsRunsAndStops)
{
    const ModeCase cases[] = {
        {"chart", CDataModule::MODE_CHART, 0.0f, 1, 2000, 1, 2000, 1, 0, 0},
        {"chart with a record time", CDataModule::MODE_CHART, 1.0f, 1, 0, 1, 1000, 1, 1, 0},
        {"multiple chart", CDataModule::MODE_MULTIPLE_CHART, 1.0f, 3, 0, 3, 1000, 1, 3, 0},
        {"multiple scope", CDataModule::MODE_SCOPE_MULTIPLE, 0.5f, 3, 0, 3, 500, 1, 3, 1},
        // The repetitive block stays open: it holds every complete sweep, the
        // sweep cut short by the stop is not kept.
        {"repetitive scope", CDataModule::MODE_SCOPE_REPETITIVE, 0.5f, 1, 1800, 1, 500, 3, 3, 0},
    };
    for (const ModeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Restart();
        CAcquisitionSettings& settings = m_module->GetAcquisitionSettings();
        settings.m_acquisition_mode = c.mode;
        settings.m_stop_time = c.stopTime;
        settings.m_num_sweeps = c.sweeps;

        ASSERT_EQ(Start(RECORD_TO_FILE), 0);
        EXPECT_TRUE(m_module->IsAcquiring());
        Pump();
        EXPECT_EQ(m_started, 1);
        if (c.runMs > 0)
        {
            Run(c.runMs);
            // A repetitive scope restarts the recorder after each sweep: frames
            // the USB reader had not yet handed on when a sweep filled are
            // recorded by no sweep, so the clock goes on until the sweeps are in.
            for (int i = 0; i < 100 && m_parts < c.parts; ++i)
                Run(100);
            // The user stops once every frame of the run is in: all the
            // samples of a chart, every complete sweep of a repetitive scope.
            ASSERT_TRUE(PumpUntil([&] {
                return m_parts >= c.parts && (c.parts > 0 || m_module->GetRecordedPointCount() >= c.samples);
            }));
            ASSERT_TRUE(m_module->IsAcquiring());
            EXPECT_EQ(m_module->Stop(true), 0);
        }
        else
        {
            for (int i = 0; i < 100 && (m_module->IsAcquiring() || m_module->GetThread() != nullptr); ++i)
                Run(100);
        }
        Pump();
        EXPECT_FALSE(m_module->IsAcquiring());
        EXPECT_EQ(m_module->GetThread(), nullptr);
        EXPECT_EQ(m_module->GetLastError(), 0);
        EXPECT_EQ(m_worker_ended, 0);
        EXPECT_EQ(m_parts, c.parts);
        EXPECT_GE(m_stopped, 1);
        ASSERT_EQ(m_module->GetBlockList().size(), c.blocks);
        for (const COnlineBlock& block : m_module->GetBlockList())
        {
            SCOPED_TRACE(block.GetBlockNumber());
            // Every part starts the recorder's stream afresh: each block holds its
            // first frames. The recorded output channel reads back the recorder's
            // output level, which the stop of the part before left at its off level
            // (one step below the fresh recorder's), so its first sample after the
            // first part is left out of the comparison with a fresh recorder.
            const bool later = block.GetBlockNumber() > 0 || c.sweepsInBlock > 1;
            ExpectBlockHolds(block, *m_recorder, settings, c.samples, c.sweepsInBlock, later);
        }
        EXPECT_EQ(m_module->GetSweepGroups().size(), c.groups);
        if (c.groups == 1)
            EXPECT_EQ(m_module->GetSweepGroups().front().GetSweeps().size(), c.blocks);
    }
}

TEST_F(DataModuleStartStopTest, APreviewLeavesNoBlockAndASecondStartAsksForRecording)
{
    m_module->GetAcquisitionSettings().m_acquisition_mode = CDataModule::MODE_CHART;
    ASSERT_EQ(Start(0), 0);
    Pump();
    EXPECT_EQ(m_preview_started, 1);
    EXPECT_EQ(m_started, 0);
    Run(500);
    // The preview counts its frames too: once all 500 are in, nothing of the
    // preview is left for the recording to take.
    ASSERT_TRUE(PumpUntil([&] { return m_module->GetRecordedPointCount() >= 500; }));
    EXPECT_EQ(m_module->GetRecordedPointCount(), 500);
    EXPECT_EQ(m_module->GetRecordState() & RECORD_TO_FILE, 0);
    // A start while previewing turns the preview into a recording at the next
    // step that reads frames: some of the next 100 ms go to the preview.
    ASSERT_EQ(Start(RECORD_TO_FILE), 0);
    Run(100);
    ASSERT_TRUE(PumpUntil([&] { return (m_module->GetRecordState() & RECORD_TO_FILE) != 0; }));
    // The recorded count starts again with the recording: the preview's samples are
    // not in it (a mark placed by the count would land beyond the recording).
    EXPECT_LT(m_module->GetRecordedPointCount(), 100);
    Run(400);
    // At most the first 100 ms went to the preview, so at least 400 frames are
    // recorded, and fewer than the 500 that followed the start.
    ASSERT_TRUE(PumpUntil([&] { return m_module->GetRecordedPointCount() >= 400; }));
    EXPECT_EQ(m_module->Stop(true), 0);
    ASSERT_EQ(m_module->GetBlockList().size(), 1u);
    EXPECT_GE(m_module->GetBlockList().back().GetPointCount(), 400);
    EXPECT_LT(m_module->GetBlockList().back().GetPointCount(), 500);

    // A preview alone leaves nothing behind.
    m_module->GetBlockList().clear();
    ASSERT_EQ(Start(0), 0);
    Run(300);
    EXPECT_EQ(m_module->Stop(true), 0);
    EXPECT_TRUE(m_module->GetBlockList().empty());
    EXPECT_EQ(m_module->GetAcquisitionSettings().m_recording_index >> 16, 0u);
}

TEST_F(DataModuleStartStopTest, AStopWhileWaitingForTheTriggerEndsTheRunWithoutABlock)
{
    CAcquisitionSettings& settings = m_module->GetAcquisitionSettings();
    for (int mode : {CDataModule::MODE_SCOPE_MULTIPLE, CDataModule::MODE_SCOPE_REPETITIVE, CDataModule::MODE_CHART})
    {
        SCOPED_TRACE(mode);
        m_stopped = 0;
        settings.m_acquisition_mode = mode;
        settings.m_stop_time = 0.5f;
        settings.m_num_sweeps = 2;
        settings.m_start_mode = START_MODE_CONDITION;
        settings.m_trigger_channel = ANALOG;
        settings.m_trigger_condition = 0;
        settings.m_trigger_high = 1e30f; // never reached
        settings.m_trigger_low = 1e30f;
        ASSERT_EQ(Start(RECORD_TO_FILE), 0);
        Run(1000);
        ASSERT_TRUE(m_module->IsAcquiring());
        EXPECT_NE(m_module->GetRecordState() & RECORD_WAIT_TRIGGER, 0);
        EXPECT_EQ(m_parts, 0);
        EXPECT_EQ(m_module->Stop(true), 0);
        Pump();
        EXPECT_EQ(m_module->GetThread(), nullptr);
        EXPECT_EQ(m_module->GetRecordState(), 0);
        EXPECT_EQ(m_stopped, 1);
        EXPECT_TRUE(m_module->GetBlockList().empty()) << "a recording without samples is dropped";
    }
}

TEST_F(DataModuleStartStopTest, AStopOrCancelDuringTheDelayBetweenSweepsEndsTheRun)
{
    for (bool cancel : {false, true})
    {
        SCOPED_TRACE(cancel ? "cancelled" : "stopped");
        Restart();
        CAcquisitionSettings& settings = m_module->GetAcquisitionSettings();
        settings.m_acquisition_mode = CDataModule::MODE_SCOPE_MULTIPLE;
        settings.m_stop_time = 0.5f;
        settings.m_num_sweeps = 3;
        settings.m_sweep_delay = 60.0f;
        int waits = 0;
        int ends = 0;
        m_module->SetSweepDelayWait([&](long elapsed, long end) {
            ++waits;
            EXPECT_LT(elapsed, end);
            EXPECT_EQ(end, 60000);
            EXPECT_TRUE(m_module->IsWaitingBetweenSweeps());
            EXPECT_FALSE(m_module->IsAcquiring());
            if (cancel)
                return false;
            // The user's stop, reached through the dialog's event processing.
            EXPECT_EQ(m_module->Stop(true), 0);
            return true;
        }, [&] {
            // Once, after the last call of the wait, still inside the delay.
            ++ends;
            EXPECT_EQ(waits, 1);
            EXPECT_TRUE(m_module->IsWaitingBetweenSweeps());
        });
        ASSERT_EQ(Start(RECORD_TO_FILE), 0);
        Run(600);
        // The first sweep ends within the 600 ms; the wait for the next
        // follows as soon as the worker has taken it in.
        ASSERT_TRUE(PumpUntil([&] { return waits >= 1 && m_module->GetThread() == nullptr; }));
        EXPECT_EQ(m_parts, 1);
        EXPECT_EQ(waits, 1);
        EXPECT_EQ(ends, 1);
        EXPECT_FALSE(m_module->IsWaitingBetweenSweeps());
        EXPECT_FALSE(m_module->IsAcquiring());
        EXPECT_EQ(m_module->GetThread(), nullptr);
        EXPECT_EQ(m_stopped, 1);
        ASSERT_EQ(m_module->GetBlockList().size(), 1u) << "the part never recorded is dropped";
        ExpectBlockHolds(m_module->GetBlockList().front(), *m_recorder, settings, 500);
        ASSERT_EQ(m_module->GetSweepGroups().size(), 1u);
        EXPECT_EQ(m_module->GetSweepGroups().front().GetSweeps().size(), 1u);
        // Nothing runs on: more clock time brings no further part.
        Run(300);
        EXPECT_EQ(m_parts, 1);
    }
}

// During the delay between sweeps the status line counts the seconds waited
// since the sweep ended, out of the delay's whole seconds: never more than the
// delay (not the time since the sweep began). Every sweep of the run becomes a
// block of the run's group.
TEST_F(DataModuleStartStopTest, TheDelayStatusCountsTheSecondsWaitedOutOfTheDelay)
{
    struct SRow
    {
        float sweep;      // seconds recorded a sweep
        float delay;      // seconds
        int shownDelay;   // the delay in the status text, whole seconds
    };
    // The interval runs from a sweep's start for its whole seconds and the delay:
    // a 1 s sweep leaves the whole 0.5 s delay to wait.
    for (const SRow& row : {SRow{1.5f, 2.0f, 2}, SRow{1.0f, 0.5f, 0}})
    {
        SCOPED_TRACE(row.delay);
        Restart();
        CAcquisitionSettings& settings = m_module->GetAcquisitionSettings();
        settings.m_acquisition_mode = CDataModule::MODE_SCOPE_MULTIPLE;
        settings.m_stop_time = row.sweep;
        settings.m_num_sweeps = 3;
        settings.m_sweep_delay = row.delay;
        std::vector<wxString> texts;
        m_module->SetProgressWindows([&](const wxString& text) { texts.push_back(text); }, [](int) {});
        // The sweeps and the delay are timed on the recorder's clock, which the
        // test moves (the delay by 100 ms a look), so a slow step cannot use up
        // the delay before the wait begins.
        m_module->SetSweepClock([this] { return static_cast<int64_t>(m_recorder->GetClockMicroseconds() / 1000); });
        m_module->SetSweepDelayWait([this](long, long) {
            m_recorder->AdvanceClock(100 * 1000);
            return true;
        });
        ASSERT_EQ(Start(RECORD_TO_FILE), 0);
        for (int i = 0; i < 30 && m_stopped == 0; ++i)
            Run(1600);
        m_module->SetProgressWindows({}, {});
        EXPECT_EQ(m_stopped, 1);
        EXPECT_EQ(m_parts, 3);
        EXPECT_EQ(m_module->GetBlockList().size(), 3u);
        ASSERT_EQ(m_module->GetSweepGroups().size(), 1u);
        EXPECT_EQ(m_module->GetSweepGroups().front().GetSweeps(), (std::set<int32_t>{0, 1, 2}));

        int delayTexts = 0;
        for (const wxString& text : texts)
        {
            int waited = -1, delay = -1;
            if (!text.StartsWith("Delay Between Sweeps: "))
                continue;
            ++delayTexts;
            ASSERT_EQ(std::sscanf(text.utf8_str(), "Delay Between Sweeps: %d of %d sec", &waited, &delay), 2) << text;
            EXPECT_EQ(delay, row.shownDelay) << text;
            EXPECT_GE(waited, 0) << text;
            EXPECT_LE(waited, std::max(0, row.shownDelay - 1)) << text;
        }
        EXPECT_GT(delayTexts, 0);
    }
}

TEST_F(DataModuleStartStopTest, AMarkAskedForJustBeforeTheStopIsInTheBlock)
{
    m_module->GetAcquisitionSettings().m_acquisition_mode = CDataModule::MODE_CHART;
    ASSERT_EQ(Start(RECORD_TO_FILE), 0);
    Run(1000);
    ASSERT_TRUE(PumpUntil([&] { return m_module->GetRecordedPointCount() >= 1000; }));
    ASSERT_EQ(m_module->AddMarkAt(wxT("last"), -1, 700, 0), 0);
    EXPECT_EQ(m_module->Stop(true), 0);
    const CMarkList& marks = m_module->GetBlockList().front().GetMarks();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks.front().GetMarkValue(), wxT("last"));
}

// A recorder that went away before the start: the start fails, nothing records,
// and the status line never says that the recording started.
TEST_F(DataModuleStartStopTest, ARefusedStartIsNotReportedAsStarted)
{
    m_module->GetAcquisitionSettings().m_acquisition_mode = CDataModule::MODE_CHART;
    std::vector<wxString> texts;
    m_module->SetProgressWindows([&](const wxString& text) { texts.push_back(text); }, [](int) {});
    m_recorder->Disconnect();
    EXPECT_NE(Start(RECORD_TO_FILE), 0);
    m_module->SetProgressWindows({}, {});
    EXPECT_FALSE(m_module->IsAcquiring());
    for (const wxString& text : texts)
        EXPECT_FALSE(text.Contains("Recording Started")) << text;
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "Acquisition Module: Recording not started");
}

} // namespace

}  // namespace DataModuleStartStopTestFile
