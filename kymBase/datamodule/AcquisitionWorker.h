#pragma once
// The acquisition worker: one joinable thread per recording, preview or
// hardware test that runs the data module's acquisition step over and over,
// paced by short sleeps, until a stop (the data module's run flag), a step's
// end code or an out-of-memory failure ends it. It tells the user interface
// only by posting wxEVT_WORKER_ENDED to the data module; it never calls the
// toolkit's GUI, never stops the devices and never ends the recording itself.
//
// The worker reaches the data module through g_data_module. The fields it
// shares with the user-interface thread are atomics of the data module; its own
// running flag is an atomic the stop polls before joining the thread.
#include <wx/thread.h>

#include <atomic>
#include <cstddef>

class CDataModule;

class CDataModuleThread : public wxThread
{
public:
    // Which acquisition step a run uses.
    enum class EStep
    {
        CHART,              // one device, chart modes 0 and 4
        CHART_MULTI_DEVICE, // several devices (or none), chart modes
        SCOPE,              // one device, scope modes 1 to 3
        SCOPE_MULTI_DEVICE  // several devices (or none), scope modes
    };

    // The thread's name as the system shows it (at most 15 characters).
    static constexpr const char* THREAD_NAME = "vgf-acq-worker";
    // Pacing between steps: slices of sleep, tested for an end before each.
    static constexpr int CHART_PAUSE_SLICES = 3;
    static constexpr int CHART_PAUSE_SLICE_MS = 27;
    static constexpr int SCOPE_PAUSE_SLICES = 4;
    static constexpr int SCOPE_PAUSE_SLICE_MS = 25;
    // Sleep after posting the end event, before the running flag drops.
    static constexpr int END_SLEEP_MS = 10;
    // A hardware test raises the acquisition mode by this much.
    static constexpr int HARDWARE_TEST_MODE_OFFSET = 100;
    // Modes from this value on mean a hardware test (with exactly one device).
    static constexpr int FIRST_HARDWARE_TEST_MODE = 6;

    // Joinable; Create and Run are left to the caller.
    CDataModuleThread();
    ~CDataModuleThread() override;

    // True from the first to the last action of Entry.
    bool IsRunning() const { return m_running.load(std::memory_order_acquire); }
    // True once Entry has been entered (set together with the running flag, never cleared).
    bool HasStarted() const { return m_started.load(std::memory_order_acquire); }

    // The step for an acquisition mode and a device count, chosen once per run.
    static EStep ChooseStep(int mode, size_t deviceCount);
    // One device and a mode of 6 or more.
    static bool IsHardwareTest(int mode, size_t deviceCount);

protected:
    ExitCode Entry() override;

private:
    // Steps 2 to 6 of the run; the result ends the loop (0 or below: ended by the run flag).
    int RunLoop(CDataModule& module);
    // False when the loop is to end before the next step or slice.
    bool KeepGoing(const CDataModule& module, int lastResult);
    // The pause after a step; returns early when the loop is to end.
    void Pause(CDataModule& module, int slices, int sliceMs, int lastResult);

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_hardware_test{false};
};
