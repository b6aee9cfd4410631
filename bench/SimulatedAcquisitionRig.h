#pragma once
// The acquisition road of the recording benchmarks: a simulated recorder on a
// stepped clock, found by a fresh data module, recording to file through the USB
// reader thread, the receive ring, the driver's conversion in the chart step, the
// recording block and the buffer files. Each benchmark chooses the family, the rate
// and the channels, and keeps its own checks and figures; the rig sets the road
// up, moves the clock chunk by chunk and times the chart step.
#include "CpuTime.h"
#include "OutputCheck.h"

#include "acquisition/AcquisitionModule.h"
#include "datamodule/DataModule.h"
#include "platform/usb/SimulatedUsbRegistry.h"
#include "../tests/support/TempDir.h"
#include "../tests/support/WaitingReadStepper.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// What a benchmark records: the simulated recorder and the channels it turns on.
struct SimulatedRecording
{
    // Asks for more than any recorder gives: the device then records at its highest rate.
    static constexpr double HIGHEST_RATE = 1e7;
    // Every channel of that kind the found recorder has (digital inputs: the first four).
    static constexpr int ALL = -1;
    // The most digital inputs a recording takes.
    static constexpr int DIGITAL_INPUT_LIMIT = 4;

    std::string entry; // the VGF_SIMULATED_USB entry, without its clock option
    double rate = 0.0;
    int inputs = 0;
    int outputs = 0;
    int digitalInputs = 0;
    std::vector<int> inputsOff; // analog inputs below `inputs` left off
    // Families whose identification or start waits for sub-frames while the clock
    // stands need it moved a little whenever a read waits.
    bool stepClockWhileFinding = false;
    bool stepClockWhileStarting = false;
    // The recorder's clock runs with the wall clock instead of being stepped.
    bool realClock = false;

    int Channels() const
    {
        return inputs - static_cast<int>(inputsOff.size()) + outputs + digitalInputs;
    }
};

// User and system CPU seconds of the calling thread.
inline std::pair<double, double> ThreadUserSystemSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

// Minor page faults of the whole process so far: each is a page the kernel had to
// find (and, for fresh memory, zero) on first touch.
inline long ProcessMinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The CPU spent while recording chunk by chunk.
struct ChunkTimes
{
    std::vector<double> chunkCpu; // CPU of the whole process while the step ran, per chunk
    double stepCpu = 0.0;         // their sum
    double allCpu = 0.0;          // the whole loop, the untimed reader and simulator too
    double userSeconds = 0.0;     // the step thread's CPU, split
    double systemSeconds = 0.0;
    long minorFaults = 0;         // page faults of the whole process over the loop

    double SecondHalf() const
    {
        double sum = 0.0;
        for (size_t i = chunkCpu.size() / 2; i < chunkCpu.size(); ++i)
            sum += chunkCpu[i];
        return sum;
    }
};

class CSimulatedAcquisitionRig
{
public:
    enum class StepBy
    {
        Benchmark, // the worker idles; the benchmark's thread calls the chart step
        Worker,
    };

    explicit CSimulatedAcquisitionRig(SimulatedRecording what) : recording(std::move(what))
    {
        const char* separator = recording.entry.find(':') == std::string::npos ? ":" : ",";
        setenv(SIMULATED_USB_VARIABLE,
               (recording.entry + separator + (recording.realClock ? "clock=real" : "clock=manual")).c_str(), 1);
        CSimulatedUsbRegistry::Instance().ForgetBackend();
        recorder = CSimulatedUsbRegistry::Instance().CurrentBackend()->GetRecorders().front();
        module = std::make_unique<CDataModule>();
        module->SetWorkingFolder(wxString::FromUTF8(folder.Str()));
        {
            std::unique_ptr<CWaitingReadStepper> stepper;
            if (recording.stepClockWhileFinding)
                stepper = std::make_unique<CWaitingReadStepper>(*recorder);
            ok = module->FindDevices(0) == 0 && module->GetAcquisitionModule().GetDeviceCount() == 1;
        }
        if (ok)
            TakeAllChannels(*module->GetAcquisitionModule().GetFoundDevice(0));
        CAcquisitionSettings& settings = module->GetAcquisitionSettings();
        settings.m_speed = recording.rate;
        settings.m_acquisition_mode = CDataModule::MODE_CHART;
        settings.m_stop_mode = 0;
        for (int i = 0; i < recording.inputs; ++i)
        {
            bool off = false;
            for (int o : recording.inputsOff)
                off = off || o == i;
            settings.SetChannelOption(i, off ? 0 : 1);
        }
        for (int i = 0; i < recording.outputs; ++i)
            settings.SetChannelOption(CAcquisitionSettings::FIRST_OUTPUT_CHANNEL + i, 1);
        for (int i = 0; i < recording.digitalInputs; ++i)
            settings.SetChannelOption(CAcquisitionSettings::FIRST_DIGITAL_INPUT_CHANNEL + i, 1);
        settings.UpdateChannelMasks(false);
        // A modest display ring: the benchmarks measure recording, not display memory.
        module->GetDisplaySettings().m_max_online_display_length = 100000;
    }
    ~CSimulatedAcquisitionRig()
    {
        module->Stop(false);
        module.reset();
        unsetenv(SIMULATED_USB_VARIABLE);
        CSimulatedUsbRegistry::Instance().ForgetBackend();
    }
    CSimulatedAcquisitionRig(const CSimulatedAcquisitionRig&) = delete;
    CSimulatedAcquisitionRig& operator=(const CSimulatedAcquisitionRig&) = delete;

    // Starts recording to file; 0 on success. False `ok` (the recorder was not
    // found) refuses to start.
    int Start(StepBy by = StepBy::Benchmark)
    {
        if (!ok)
            return -1;
        if (by == StepBy::Benchmark)
            module->SetStepOverrideForTesting([](CDataModule&) { return -3; });
        double width = 10.0;
        int result = 0;
        {
            std::unique_ptr<CWaitingReadStepper> stepper;
            if (recording.stepClockWhileStarting)
                stepper = std::make_unique<CWaitingReadStepper>(*recorder);
            result = module->Start(RECORD_TO_FILE, width, false, wxString());
        }
        // Published only now: the worker's hooks may run before Start returns and
        // must not see a device that is still being set up.
        device.store(module->GetAcquisitionModule().GetPrimaryDevice(), std::memory_order_release);
        if (result == 0 && Device() == nullptr)
            return -1;
        return result;
    }
    CDevice* Device() const
    {
        return device.load(std::memory_order_acquire);
    }

    // Waits (sleeping, not spinning) until the reader has taken every byte sampled so
    // far into its ring (bytes the driver read itself before the reader started are
    // not the reader's). False while the device is not published yet, and when the
    // reader took nothing for a minute (`problem` then says how far it got).
    bool WaitForReader(std::string* problem = nullptr) const
    {
        CDevice* d = Device();
        if (d == nullptr)
            return false;
        uint64_t last = d->GetUsb().GetReceived();
        auto progress = std::chrono::steady_clock::now();
        for (;;)
        {
            uint64_t streamed = 0;
            const bool allOut = recorder->GetStreamedBytes(streamed);
            const uint64_t received = d->GetUsb().GetReceived();
            if ((allOut && received >= streamed) || d->GetUsb().IsOverrun() || d->GetUsb().GetError() != 0)
                return true;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            const auto now = std::chrono::steady_clock::now();
            if (received != last)
            {
                last = received;
                progress = now;
            }
            else if (now - progress > std::chrono::minutes(1))
            {
                if (problem)
                    *problem = "the reader took " + std::to_string(received) + " bytes, " +
                               std::to_string(recorder->GetSubFramesSampled() * recorder->GetSubFrameBytes()) +
                               " were sampled, and then nothing for a minute";
                return false;
            }
        }
    }

    // Moves the clock `chunkMs` at a time, `chunks` times; after the reader took each
    // chunk (untimed), calls the chart step until the module has recorded
    // `nextTarget(previous target)` frames (timed). `target` starts as given and ends
    // as the last target. False, with the benchmark skipped, when a step fails.
    template <class NextTarget>
    bool RecordChunks(benchmark::State& state, int chunkMs, int chunks, int64_t& target, NextTarget nextTarget,
                      ChunkTimes& times)
    {
        times = ChunkTimes{};
        times.chunkCpu.reserve(static_cast<size_t>(chunks));
        const auto [user0, system0] = ThreadUserSystemSeconds();
        const double all0 = ProcessCpuSeconds();
        const long faults0 = ProcessMinorFaults();
        for (int chunk = 0; chunk < chunks; ++chunk)
        {
            recorder->AdvanceClock(static_cast<uint64_t>(chunkMs) * 1000);
            WaitForReader();
            target = nextTarget(target);
            const double t0 = ProcessCpuSeconds();
            while (module->GetRecordedPointCount() < target)
                if (const int error = module->ChartStep(); error > 0)
                {
                    state.SkipWithError(("the chart step failed: error " + std::to_string(error) + " in chunk " +
                                         std::to_string(chunk + 1) + " of " + std::to_string(chunks))
                                            .c_str());
                    return false;
                }
            const double spent = ProcessCpuSeconds() - t0;
            times.chunkCpu.push_back(spent);
            times.stepCpu += spent;
        }
        times.allCpu = ProcessCpuSeconds() - all0;
        times.minorFaults = ProcessMinorFaults() - faults0;
        const auto [user1, system1] = ThreadUserSystemSeconds();
        times.userSeconds = user1 - user0;
        times.systemSeconds = system1 - system0;
        state.SetIterationTime(times.stepCpu);
        return true;
    }

    // After Stop: the samples every channel of the last block holds, -1 when they
    // differ or the block holds another number of channels than were turned on.
    // VGF_BENCH_SPOIL=1 changes the number (the benchmark's check must catch it).
    int64_t SamplesPerChannel() const
    {
        const int64_t samples = StoredPerChannel();
        return samples >= 0 ? static_cast<int64_t>(bench::SpoiltCount(static_cast<size_t>(samples))) : samples;
    }
    int64_t StoredPerChannel() const
    {
        const COnlineBlock& block = module->GetBlockList().back();
        if (static_cast<int>(block.GetChannels().size()) != recording.Channels())
            return -1;
        int64_t samples = -1;
        for (const CDataChannel* channel : block.GetChannels())
        {
            if (samples >= 0 && channel->GetSampleCount() != samples)
                return -1;
            samples = channel->GetSampleCount();
        }
        return samples;
    }

    SimulatedRecording recording; // with ALL resolved to the found recorder's counts
    CTempDir folder;
    std::shared_ptr<CSimulatedUsbRecorder> recorder;
    std::unique_ptr<CDataModule> module;
    bool ok = false;

private:
    void TakeAllChannels(CDevice& found)
    {
        if (recording.inputs == SimulatedRecording::ALL)
            recording.inputs = static_cast<int>(found.GetAnalogChannels().size());
        if (recording.outputs == SimulatedRecording::ALL)
            recording.outputs = static_cast<int>(found.GetOutputChannels().size());
        if (recording.digitalInputs == SimulatedRecording::ALL)
            recording.digitalInputs =
                std::min(static_cast<int>(found.GetDigitalInputChannels().size()), SimulatedRecording::DIGITAL_INPUT_LIMIT);
    }

    std::atomic<CDevice*> device{nullptr};
};

// The text of a refused run.
inline std::string MissingText(const char* what, int64_t recorded, int64_t stored, int64_t expected)
{
    return std::string(what) + " missing: " + std::to_string(recorded) + " recorded, " + std::to_string(stored) +
           " per channel, " + std::to_string(expected) + " expected";
}
