// The acquisition worker keeps up with a recorder that brings more samples in one
// of its pauses than its read buffer holds (the MU5 at its highest rate with every
// channel on brings 200000 samples in a chart pause, the buffer holds 131071): a
// step that leaves whole frames waiting is followed by the next at once, not by a
// pause, so nothing piles up in the receive ring until it overruns. Here a small
// read buffer and a stepped clock make the same situation cheaply: each pause slice
// moves the recorder's clock by its length, so a pause brings 81 frames while a
// read takes 10.
#include "SimulatedRecorderFixture.h"

#include "acquisition/Device.h"
#include "datamodule/AcquisitionWorker.h"

#include <gtest/gtest.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace WorkerKeepsUpTestFile
{

namespace
{
class WorkerKeepsUpTest : public CSimulatedRecorderTest
{
protected:
    WorkerKeepsUpTest() : CSimulatedRecorderTest("WKU") {}
};
} // namespace

TEST_F(WorkerKeepsUpTest, ARecorderFasterThanOneReadAPauseLosesNothing)
{
    constexpr int READ_FRAMES = 10;    // three channels a frame
    constexpr uint64_t RUN_MS = 3000;  // of the recorder's clock
    m_module->SetReadBufferForTesting(3 * READ_FRAMES);
    std::atomic<uint64_t> clockMs{0};
    std::atomic<CDevice*> device{nullptr};
    std::atomic<int64_t> mostWaiting{0}; // frames waiting in the ring when a slice began
    m_module->SetWorkerSleepForTesting([&](int ms) {
        CDevice* d = device.load();
        if (d == nullptr || clockMs.load() >= RUN_MS)
        {
            wxMilliSleep(1);
            return;
        }
        const int64_t waiting = d->GetUsb().GetBytesAvailable() / std::max(d->GetReadFrameBytes(), 1);
        mostWaiting.store(std::max(mostWaiting.load(), waiting));
        m_recorder->AdvanceClock(static_cast<uint64_t>(ms) * 1000);
        clockMs += static_cast<uint64_t>(ms);
        // The reader takes what the step of the clock brought before the worker goes on.
        uint64_t streamed = 0;
        while (!(m_recorder->GetStreamedBytes(streamed) && d->GetUsb().GetReceived() >= streamed) &&
               d->GetUsb().GetError() == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    });
    ASSERT_EQ(Start(), 0);
    device.store(m_module->GetAcquisitionModule().GetPrimaryDevice());
    ASSERT_NE(device.load(), nullptr);
    const int64_t want = static_cast<int64_t>(RUN_MS * SPEED / 1000);
    // Once the clock has run its time the worker has recorded every frame it brought
    // (a worker that paused after each read would hold about a tenth of them).
    ASSERT_TRUE(recording_oracle::WaitFor(
        [&] { return clockMs.load() >= RUN_MS && m_module->GetRecordedPointCount() >= want; }, 120000))
        << "recorded " << m_module->GetRecordedPointCount() << " of " << want << " frames";
    // Within a pause at most its first two slices' frames wait (the worker took
    // everything before it paused); a worker that paused after every read would
    // let the ring fill with hundreds.
    EXPECT_LE(mostWaiting.load(), 2 * CDataModuleThread::CHART_PAUSE_SLICE_MS * SPEED / 1000 + 1);
    EXPECT_EQ(device.load()->GetUsb().GetError(), 0);
    EXPECT_FALSE(device.load()->GetUsb().IsOverrun());
    EXPECT_GT(m_module->GetStepCount(), want / READ_FRAMES - 1);
}

} // namespace WorkerKeepsUpTestFile
