#include "datamodule/AcquisitionWorker.h"

#include "acquisition/AcquisitionModule.h"
#include "datamodule/DataModule.h"
#include "foundation/ResultCodes.h"

#include <new>

CDataModuleThread::CDataModuleThread() : wxThread(wxTHREAD_JOINABLE) {}

CDataModuleThread::~CDataModuleThread() = default;

CDataModuleThread::EStep CDataModuleThread::ChooseStep(int mode, size_t deviceCount)
{
    const bool chart = mode == CDataModule::MODE_CHART || mode == CDataModule::MODE_MULTIPLE_CHART;
    if (deviceCount == 1)
        return chart ? EStep::CHART : EStep::SCOPE;
    return chart ? EStep::CHART_MULTI_DEVICE : EStep::SCOPE_MULTI_DEVICE;
}

bool CDataModuleThread::IsHardwareTest(int mode, size_t deviceCount)
{
    return deviceCount == 1 && mode >= FIRST_HARDWARE_TEST_MODE;
}

bool CDataModuleThread::KeepGoing(const CDataModule& module, int lastResult)
{
    return !TestDestroy() && lastResult <= 0 && module.GetRunFlag() >= 1;
}

void CDataModuleThread::Pause(CDataModule& module, int slices, int sliceMs, int lastResult)
{
    for (int i = 0; i < slices; ++i)
    {
        if (!KeepGoing(module, lastResult))
            return;
        module.WorkerSleep(sliceMs);
    }
}

int CDataModuleThread::RunLoop(CDataModule& module)
{
    // A device test's raised mode never enters the settings: the window reads
    // their mode while the worker runs.
    const int testMode = module.m_device_test_mode.exchange(CDataModule::NO_DEVICE_TEST, std::memory_order_acq_rel);
    const int mode = testMode != CDataModule::NO_DEVICE_TEST ? testMode : module.GetAcquisitionSettings().m_acquisition_mode;
    const size_t devices = module.GetAcquisitionModule().GetDevices().size();

    if (IsHardwareTest(mode, devices))
    {
        // The test's own result is not the worker's concern; the run always ends.
        module.GetAcquisitionModule().TestHardware(mode, 0, 0);
        m_hardware_test.store(true, std::memory_order_release);
        return vgf::ERR_INSUFFICIENT_MEMORY;
    }

    const EStep step = ChooseStep(mode, devices);
    const bool chart = step == EStep::CHART || step == EStep::CHART_MULTI_DEVICE;
    const int slices = chart ? CHART_PAUSE_SLICES : SCOPE_PAUSE_SLICES;
    const int sliceMs = chart ? CHART_PAUSE_SLICE_MS : SCOPE_PAUSE_SLICE_MS;
    const CDataModule::StepFunction& override = module.GetStepOverride();

    int result = 0;
    while (KeepGoing(module, result))
    {
        const uint64_t taken = module.GetDeviceBytesTaken();
        result = override ? override(module) : module.RunStep(step);
        module.m_step_count.fetch_add(1, std::memory_order_acq_rel);
        // A step that took frames while whole frames more are waiting already goes
        // on at once: at a high rate with many channels the read buffer holds less
        // than a pause brings, and the receive ring would fill up and end the run.
        if (result == 0 && module.GetDeviceBytesTaken() != taken && module.HasWaitingFrames())
            continue;
        Pause(module, slices, sliceMs, result);
    }
    return result;
}

wxThread::ExitCode CDataModuleThread::Entry()
{
    // Named for profilers and the per-thread times of the benchmarks.
    SetNameForCurrent(THREAD_NAME);
    m_running.store(true, std::memory_order_release);
    m_started.store(true, std::memory_order_release);
    CDataModule* module = g_data_module.load(std::memory_order_acquire);
    if (module == nullptr)
    {
        m_running.store(false, std::memory_order_release);
        return 0;
    }
    // The run flag was raised by whoever started the worker, before the thread
    // existed: raising it here could undo a stop that came before this line.
    if (module->GetRunFlag() < 1)
    {
        m_running.store(false, std::memory_order_release);
        return 0;
    }

    int result = 0;
    try
    {
        result = RunLoop(*module);
    }
    catch (const std::bad_alloc&)
    {
        result = vgf::ERR_INSUFFICIENT_MEMORY;
    }

    if (result > 0)
    {
        // Ended from inside: keep the code for the stop (a finished hardware test
        // is no failure), tell the user interface.
        if (!m_hardware_test.load(std::memory_order_acquire))
            module->SetEndCode(result);
        if (CDataModule* current = g_data_module.load(std::memory_order_acquire))
            current->PostEvent(wxEVT_WORKER_ENDED);
        wxMilliSleep(END_SLEEP_MS);
    }
    module->SetRunFlag(0);
    m_running.store(false, std::memory_order_release);
    return 0;
}
