// The acquisition worker's loop against stand-in steps: how it ends, what it
// posts, how quickly a stop takes effect, and which step a run chooses.
#include "acquisition/AcquisitionModule.h"
#include "acquisition/PlaybackDevice.h"
#include "datamodule/AcquisitionWorker.h"
#include "datamodule/DataModule.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <atomic>
#include <functional>
#include <new>
#include <thread>

namespace AcquisitionWorkerTestFile
{

namespace {

// Polls a condition for at most the given time.
bool WaitFor(const std::function<bool()>& condition, int milliseconds = 60000)
{
    wxStopWatch watch;
    while (!condition())
    {
        if (watch.Time() > milliseconds)
            return false;
        wxMilliSleep(1);
    }
    return true;
}

class AcquisitionWorkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_module.Bind(wxEVT_WORKER_ENDED, [this](wxCommandEvent&) { ++m_worker_ended; });
        m_module.Bind(wxEVT_RECORDING_STOPPED, [this](wxCommandEvent&) { ++m_recording_stopped; });
    }
    void TearDown() override { m_module.Stop(false); }

    int EndedEvents()
    {
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        return m_worker_ended;
    }

    CDataModule m_module;
    int m_worker_ended = 0;
    int m_recording_stopped = 0;
};

} // namespace

TEST_F(AcquisitionWorkerTest, ChoosesTheStepByModeAndDeviceCount)
{
    using E = CDataModuleThread::EStep;
    struct Row
    {
        int mode;
        size_t devices;
        E step;
    };
    const Row rows[] = {
        {0, 1, E::CHART},           {4, 1, E::CHART},           {1, 1, E::SCOPE},
        {2, 1, E::SCOPE},           {3, 1, E::SCOPE},           {5, 1, E::SCOPE},
        {0, 2, E::CHART_MULTI_DEVICE}, {4, 3, E::CHART_MULTI_DEVICE}, {2, 2, E::SCOPE_MULTI_DEVICE},
        {0, 0, E::CHART_MULTI_DEVICE}, {1, 0, E::SCOPE_MULTI_DEVICE},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CDataModuleThread::ChooseStep(row.mode, row.devices), row.step)
            << "mode " << row.mode << ", devices " << row.devices;
    EXPECT_TRUE(CDataModuleThread::IsHardwareTest(101, 1));
    EXPECT_TRUE(CDataModuleThread::IsHardwareTest(6, 1));
    EXPECT_FALSE(CDataModuleThread::IsHardwareTest(101, 2)); // several devices: no test branch
    EXPECT_FALSE(CDataModuleThread::IsHardwareTest(5, 1));
}

TEST_F(AcquisitionWorkerTest, AStepsEndCodeEndsTheLoopWithOneEvent)
{
    std::atomic<int> steps{0};
    m_module.SetStepOverrideForTesting([&](CDataModule&) { return ++steps < 3 ? -3 : 49; });
    ASSERT_EQ(m_module.RunWorkerForTesting(RECORD_TO_FILE), 0);
    const CDataModuleThread* worker = m_module.GetThread();
    ASSERT_NE(worker, nullptr);
    ASSERT_TRUE(WaitFor([&] { return worker->HasStarted() && !worker->IsRunning(); }));
    EXPECT_EQ(steps.load(), 3); // negative results carry on, the positive one ends
    EXPECT_EQ(m_module.GetRunFlag(), 0);
    EXPECT_EQ(m_module.GetEndCode(), 49);
    EXPECT_EQ(EndedEvents(), 1);
    // The stop that follows finds the worker finished and posts its own event.
    EXPECT_EQ(m_module.Stop(), 0);
    EXPECT_EQ(m_module.GetThread(), nullptr);
    EXPECT_FALSE(m_module.IsAcquiring());
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_EQ(m_worker_ended, 1);
    EXPECT_EQ(m_recording_stopped, 1);
}

TEST_F(AcquisitionWorkerTest, AStopDuringThePauseEndsWithinOneSliceAndPostsNothing)
{
    std::atomic<int> steps{0};
    std::atomic<int> slices{0};
    std::atomic<bool> release{false};
    m_module.SetStepOverrideForTesting([&](CDataModule&) {
        ++steps;
        return 0;
    });
    // The first slice of the pause lasts until the test lets it end, so that
    // the stop surely comes while the worker sleeps in it.
    m_module.SetWorkerSleepForTesting([&](int) {
        if (++slices == 1)
            WaitFor([&] { return release.load(); });
    });
    ASSERT_EQ(m_module.RunWorkerForTesting(RECORD_TO_FILE), 0);
    const CDataModuleThread* worker = m_module.GetThread();
    ASSERT_TRUE(WaitFor([&] { return slices.load() >= 1; }));
    m_module.SetRunFlag(0);
    release = true;
    ASSERT_TRUE(WaitFor([&] { return !worker->IsRunning(); }));
    // The slice under way was the last: the worker looked at the run flag
    // before each further slice of its pause, and took no further step.
    EXPECT_EQ(slices.load(), 1);
    EXPECT_EQ(steps.load(), 1);
    EXPECT_EQ(m_module.GetEndCode(), 0);
    EXPECT_EQ(EndedEvents(), 0);
}

TEST_F(AcquisitionWorkerTest, StopWaitsForTheWorkerThatIsStillInItsStep)
{
    // A step that is slow to notice the stop (like a device read waiting for
    // data): Stop must not return, and must not touch the devices, before the
    // worker has really ended.
    std::atomic<bool> inside{false};
    std::atomic<bool> left{false};
    m_module.SetStepOverrideForTesting([&](CDataModule& module) {
        inside = true;
        while (module.GetRunFlag() >= 1)
            wxMilliSleep(1);
        wxMilliSleep(150); // still busy after the flag dropped
        left = true;
        return 0;
    });
    ASSERT_EQ(m_module.RunWorkerForTesting(RECORD_TO_FILE), 0);
    ASSERT_TRUE(WaitFor([&] { return inside.load(); }));
    EXPECT_EQ(m_module.Stop(), 0);
    EXPECT_TRUE(left.load());
    EXPECT_EQ(m_module.GetThread(), nullptr);
    EXPECT_EQ(m_module.GetRecordState(), 0);
}

TEST_F(AcquisitionWorkerTest, OutOfMemoryInAStepEndsCleanlyWithOneEvent)
{
    m_module.SetStepOverrideForTesting([](CDataModule&) -> int { throw std::bad_alloc(); });
    ASSERT_EQ(m_module.RunWorkerForTesting(RECORD_TO_FILE), 0);
    const CDataModuleThread* worker = m_module.GetThread();
    ASSERT_TRUE(WaitFor([&] { return worker->HasStarted() && !worker->IsRunning(); }));
    EXPECT_EQ(m_module.GetEndCode(), 23);
    EXPECT_EQ(m_module.GetRunFlag(), 0);
    EXPECT_EQ(EndedEvents(), 1);
}

TEST_F(AcquisitionWorkerTest, PacesChartStepsWithItsSleepSlices)
{
    std::atomic<int> steps{0};
    std::atomic<int> slept{0};
    std::atomic<int> slices{0};
    m_module.SetWorkerSleepForTesting([&](int ms) {
        slept += ms;
        ++slices;
    });
    m_module.SetStepOverrideForTesting([&](CDataModule&) { return ++steps < 4 ? 0 : 49; });
    ASSERT_EQ(m_module.RunWorkerForTesting(RECORD_TO_FILE), 0);
    const CDataModuleThread* worker = m_module.GetThread();
    ASSERT_TRUE(WaitFor([&] { return worker->HasStarted() && !worker->IsRunning(); }));
    // Three full pauses after the carrying-on steps, none after the ending one.
    EXPECT_EQ(slices.load(), 3 * CDataModuleThread::CHART_PAUSE_SLICES);
    EXPECT_EQ(slept.load(), 3 * CDataModuleThread::CHART_PAUSE_SLICES * CDataModuleThread::CHART_PAUSE_SLICE_MS);
}

TEST_F(AcquisitionWorkerTest, WithoutARecordingBlockTheRealStepEndsTheRunWith49)
{
    // No device and no recording block: the several-device chart step is chosen
    // and answers 49, which ends the run with one event.
    ASSERT_EQ(m_module.RunWorkerForTesting(RECORD_TO_FILE), 0);
    const CDataModuleThread* worker = m_module.GetThread();
    ASSERT_TRUE(WaitFor([&] { return worker->HasStarted() && !worker->IsRunning(); }));
    EXPECT_EQ(m_module.GetEndCode(), 49);
    EXPECT_EQ(EndedEvents(), 1);
}

TEST_F(AcquisitionWorkerTest, AStopRightAfterTheStartIsNeverLost)
{
    // The stop may come before the new thread has run a single line.
    m_module.SetStepOverrideForTesting([](CDataModule&) { return 0; });
    for (int i = 0; i < 50; ++i)
    {
        ASSERT_EQ(m_module.RunWorkerForTesting(RECORD_TO_FILE), 0);
        EXPECT_EQ(m_module.Stop(false), 0);
        EXPECT_EQ(m_module.GetThread(), nullptr);
    }
    EXPECT_EQ(EndedEvents(), 0);
}

namespace {

class CTestedDevice : public CKymFileDevice
{
public:
    CTestedDevice() : CKymFileDevice(0, CKymFileDevice::MODEL_CODE) {}
    int TestHardware(int a, int b, int c) override
    {
        m_mode = a;
        if (m_settings)
            m_settings_mode = m_settings->m_acquisition_mode;
        ++m_calls;
        (void)b;
        (void)c;
        return 0;
    }
    std::atomic<int> m_mode{-1};
    std::atomic<int> m_calls{0};
    // The settings the window reads while the test runs, and their mode then.
    const CAcquisitionSettings* m_settings = nullptr;
    std::atomic<int> m_settings_mode{-1};
};

} // namespace

TEST_F(AcquisitionWorkerTest, AHardwareTestWithoutADeviceStartsNothing)
{
    m_module.GetAcquisitionSettings().m_acquisition_mode = 2;
    EXPECT_EQ(m_module.StartDeviceTest(), vgf::ERR_NO_DEVICE);
    // Nothing was started or changed (the raised mode would stay raised).
    EXPECT_EQ(m_module.GetThread(), nullptr);
    EXPECT_EQ(m_module.GetRecordState(), 0);
    EXPECT_EQ(m_module.GetAcquisitionSettings().m_acquisition_mode, 2);
}

TEST_F(AcquisitionWorkerTest, AHardwareTestRunsTheDevicesTestAndNoStep)
{
    auto owned = std::make_unique<CTestedDevice>();
    CTestedDevice* device = owned.get();
    ASSERT_EQ(m_module.GetAcquisitionModule().AdoptDeviceForTesting(std::move(owned)), 0);
    std::atomic<int> steps{0};
    m_module.SetStepOverrideForTesting([&](CDataModule&) { return ++steps, 0; });
    m_module.GetAcquisitionSettings().m_acquisition_mode = 1;
    device->m_settings = &m_module.GetAcquisitionSettings();
    ASSERT_EQ(m_module.StartDeviceTest(), 0);
    EXPECT_EQ(m_module.GetRecordState(), CDataModule::RECORD_HARDWARE_TEST);
    const CDataModuleThread* worker = m_module.GetThread();
    ASSERT_TRUE(WaitFor([&] { return worker->HasStarted() && !worker->IsRunning(); }));
    EXPECT_EQ(device->m_calls.load(), 1);
    EXPECT_EQ(device->m_mode.load(), 101);
    // The raised mode is the worker's own: the window, reading the settings
    // meanwhile, never sees it (nor does the worker write them).
    EXPECT_EQ(device->m_settings_mode.load(), 1);
    EXPECT_EQ(steps.load(), 0);
    EXPECT_EQ(m_module.GetAcquisitionSettings().m_acquisition_mode, 1);
    EXPECT_EQ(m_module.GetEndCode(), 0); // a finished test is no failure
    EXPECT_EQ(EndedEvents(), 1);
}

}  // namespace AcquisitionWorkerTestFile
