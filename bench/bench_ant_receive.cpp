// The ANT+ receive path while recording: the library's receive thread taking
// the stick's serial messages apart and decoding the broadcast pages of a
// heart-rate, a bike-power and a muscle-oxygen sensor (four pages a second
// each, as the sensors send them), and the acquisition worker's reads of the
// three devices at a 1 kHz recording (ten frames a read). Many seconds of
// data are pushed through as fast as they go; the figure is the process's CPU
// time per second of data, as a percentage of one core (the anchor: one
// second of data arrives in one second of wall time). The simulated stick's
// own work of framing the pages counts in, so the figure is an upper bound.
//
// The run fails when a value decoded or recorded differs from the one the
// page carried (worked out here from the page layouts), or a page is lost.
#include <benchmark/benchmark.h>

#include "BenchmarkMain.h"
#include "CpuTime.h"
#include "LoadAverage.h"

#include <array>
#include <chrono>
#include <memory>
#include <cmath>
#include <thread>
#include <vector>

#include "acquisition/AcquisitionSettings.h"
#include "devices/ant/AntPlusSession.h"
#include "devices/ant/kymAntPlusBikePowerDevice.h"
#include "devices/ant/kymAntPlusHRDevice.h"
#include "devices/ant/kymAntPlusMuscleOxygenDevice.h"
#include "platform/AntSerialLibrary.h"
#include "platform/AntSimulatedStick.h"

namespace
{
class CBenchHost : public IAntPlusHost
{
public:
    bool GetNetworkKey(AntNetworkKey& key) override
    {
        key = {1, 2, 3, 4, 5, 6, 7, 8};
        return true;
    }
    bool EditDevice(const wxString&, int&, bool&) override { return false; }
};

constexpr int PAGES_PER_SECOND = 4;
constexpr int RATE = 1000;
constexpr int FRAMES_PER_READ = 10;

// The recording's set-up of one device behind a recorder, all its channels on.
bool SetUpRecording(CDevice& device)
{
    device.SetFirstDevice(true);
    device.SetLastDevice(true);
    CAcquisitionSettings settings;
    if (device.GetDeviceAcquisitionSettings(settings) != 0)
        return false;
    settings.SetSpeed(RATE);
    for (auto& input : settings.m_ain_settings)
        input.SetModeIndex(0);
    settings.SetAnalogChannelBits((uint64_t{1} << device.GetAnalogChannels().size()) - 1);
    device.SetFirstDevice(false);
    return device.DeviceSetup(settings, FRAMES_PER_READ, 2) == 0;
}

// The pages of data second s, page p: heart rate 60..179 bpm; power 100..1099 W,
// cadence 50..149 rpm; total haemoglobin 1000..1999 (0.01 g/dl), SmO2 300..999 (0.1 %).
struct SPage
{
    int hr, power, cadence, totalHb, smo2;
};
SPage PageValues(int index)
{
    return {60 + index % 120, 100 + index % 1000, 50 + index % 100, 1000 + index % 1000, 300 + index % 700};
}

// The simulated stick, the library over it, the key and the three devices,
// set up behind a recorder; the process's session and host are given back
// when it goes.
struct CAntRig
{
    explicit CAntRig(const char* sticks) : stick(sticks), library(stick)
    {
        stick.SetInstantNaps(true);
        CAntPlusSession::Instance().UseLibrary(&library);
        CkymAntPlusDevice::SetHost(&host);
        hr = std::make_unique<CkymAntPlusHRDevice>();
        power = std::make_unique<CkymAntPlusBikePowerDevice>();
        moxy = std::make_unique<CkymAntPlusMuscleOxygenDevice>();
        devices = {hr.get(), power.get(), moxy.get()};
        for (CkymAntPlusDevice* device : devices)
            set_up = SetUpRecording(*device) && set_up;
    }
    ~CAntRig()
    {
        for (CkymAntPlusDevice* device : devices)
            device->Stop();
        hr.reset();
        power.reset();
        moxy.reset();
        CkymAntPlusDevice::SetHost(nullptr);
        CAntPlusSession::Instance().UseLibrary(nullptr);
    }
    bool Open()
    {
        bool opened = true;
        for (CkymAntPlusDevice* device : devices)
            opened = device->PreStartSetup(nullptr) == 0 && opened;
        return opened;
    }

    CAntSimulatedStick stick;
    CAntSerialLibrary library;
    CBenchHost host;
    std::unique_ptr<CkymAntPlusHRDevice> hr;
    std::unique_ptr<CkymAntPlusBikePowerDevice> power;
    std::unique_ptr<CkymAntPlusMuscleOxygenDevice> moxy;
    std::array<CkymAntPlusDevice*, 3> devices{};
    bool set_up = true;
};

void BM_AntReceivePath(benchmark::State& state)
{
    const int seconds = static_cast<int>(state.range(0));
    CAntRig rig("stick:sensors=none");
    {
        CAntSimulatedStick& stick = rig.stick;
        CAntSerialLibrary& library = rig.library;
        auto& devices = rig.devices;
        if (!rig.set_up || !rig.Open())
            state.SkipWithError("the devices could not be set up");

        std::vector<float> values(64);
        double cpu = 0.0, wall = 0.0, dataSeconds = 0.0;
        long wrongValues = 0, lostPages = 0;
        int index = 0;
        for (auto _ : state)
        {
            const long dispatchedBefore = library.GetBroadcastCount();
            const double cpuStart = ProcessCpuSeconds();
            const auto wallStart = std::chrono::steady_clock::now();
            long pages = 0;
            for (int s = 0; s < seconds; ++s)
                for (int p = 0; p < PAGES_PER_SECOND; ++p, ++index)
                {
                    const SPage v = PageValues(index);
                    stick.InjectPage(0, {0x00, 0xFF, 0xFF, 0xFF, static_cast<uint8_t>(index), 0x00,
                                         static_cast<uint8_t>(index), static_cast<uint8_t>(v.hr)});
                    stick.InjectPage(1, {0x10, static_cast<uint8_t>(index), 0xFF, static_cast<uint8_t>(v.cadence),
                                         0x00, 0x00, static_cast<uint8_t>(v.power & 0xFF),
                                         static_cast<uint8_t>(v.power >> 8)});
                    stick.InjectPage(2, {0x01, static_cast<uint8_t>(index), 0x00, 0x00,
                                         static_cast<uint8_t>(v.totalHb & 0xFF), static_cast<uint8_t>(v.totalHb >> 8),
                                         static_cast<uint8_t>((v.smo2 & 0x03) << 6), static_cast<uint8_t>(v.smo2 >> 2)});
                    pages += 3;
                    // A quarter of a second of reads between the pages.
                    for (int r = 0; r < RATE / PAGES_PER_SECOND / FRAMES_PER_READ; ++r)
                        for (CkymAntPlusDevice* device : devices)
                        {
                            int frames = FRAMES_PER_READ;
                            device->ReadData(values.data(), static_cast<int>(values.size()), frames, nullptr, nullptr);
                            benchmark::DoNotOptimize(values.data());
                        }
                }
            // Every page is taken before the time is read.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (library.GetBroadcastCount() - dispatchedBefore < pages && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            cpu += ProcessCpuSeconds() - cpuStart;
            wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
            dataSeconds += seconds;
            lostPages += pages - (library.GetBroadcastCount() - dispatchedBefore);

            // The last page's values, decoded and recorded.
            const SPage last = PageValues(index - 1);
            wrongValues += rig.hr->GetHeartRate() != last.hr;
            wrongValues += rig.power->GetPower() != static_cast<float>(last.power);
            wrongValues += rig.power->GetCadence() != static_cast<float>(last.cadence);
            wrongValues += rig.moxy->GetTotalHb() != last.totalHb;
            wrongValues += rig.moxy->GetSmO2() != last.smo2;
            int frames = 1;
            rig.moxy->ReadData(values.data(), static_cast<int>(values.size()), frames, nullptr, nullptr);
            wrongValues += std::fabs(values[0] - last.smo2 * 0.1f) > 1e-3f || std::fabs(values[1] - last.totalHb * 0.01f) > 1e-4f;
            frames = 1;
            rig.power->ReadData(values.data(), static_cast<int>(values.size()), frames, nullptr, nullptr);
            bench::SpoilIfRequested(values[0]); // VGF_BENCH_SPOIL=1: the check must catch it
            wrongValues += values[0] != static_cast<float>(last.power) || values[1] != static_cast<float>(last.cadence);
        }
        if (lostPages != 0)
            state.SkipWithError("pages were lost on the way");
        else if (wrongValues != 0)
            state.SkipWithError("a decoded or recorded value differs from the page's");
        state.counters["cpu_percent_of_core"] = dataSeconds > 0 ? 100.0 * cpu / dataSeconds : 0.0;
        state.counters["cpu_s"] = cpu;
        state.counters["wall_s"] = wall;
        state.counters["data_s"] = dataSeconds;
        state.counters["load_1min"] = LoadAverage();
        if (dataSeconds > 0 && 100.0 * cpu / dataSeconds >= 1.0)
            state.SkipWithError("the receive path takes 1 % of a core or more");
    }
}
BENCHMARK(BM_AntReceivePath)->Arg(600)->Iterations(3)->Unit(benchmark::kMillisecond);

// The same path at the sensors' own pace: the simulated sensors send their
// pages four times a second while a reader takes ten frames every 10 ms, for
// state.range(0) seconds of wall time. The figure is what that adds to the
// anchor, the same reader waking every 10 ms with nothing to read (which the
// acquisition worker does anyway), measured just before.
void BM_AntReceiveRealTime(benchmark::State& state)
{
    const int seconds = static_cast<int>(state.range(0));
    CAntRig rig("stick");
    {
        CAntSerialLibrary& library = rig.library;
        auto& devices = rig.devices;
        if (!rig.set_up)
            state.SkipWithError("the devices could not be set up");
        std::vector<float> values(64);
        double cpu = 0.0, wall = 0.0, anchorCpu = 0.0, anchorWall = 0.0;
        long pages = 0, outOfRange = 0;
        for (auto _ : state)
        {
            // The anchor: the reader's own pace with nothing to read and no stick.
            {
                const double cpuStart = ProcessCpuSeconds();
                const auto start = std::chrono::steady_clock::now();
                auto next = start;
                while (std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds))
                {
                    next += std::chrono::milliseconds(FRAMES_PER_READ);
                    std::this_thread::sleep_until(next);
                    benchmark::DoNotOptimize(values.data());
                }
                anchorCpu += ProcessCpuSeconds() - cpuStart;
                anchorWall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }
            if (!rig.Open())
                state.SkipWithError("the devices could not be opened");
            const long before = library.GetBroadcastCount();
            const double cpuStart = ProcessCpuSeconds();
            const auto start = std::chrono::steady_clock::now();
            auto next = start;
            while (std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds))
            {
                next += std::chrono::milliseconds(FRAMES_PER_READ);
                std::this_thread::sleep_until(next);
                for (CkymAntPlusDevice* device : devices)
                {
                    int frames = FRAMES_PER_READ;
                    device->ReadData(values.data(), static_cast<int>(values.size()), frames, nullptr, nullptr);
                    benchmark::DoNotOptimize(values.data());
                }
            }
            cpu += ProcessCpuSeconds() - cpuStart;
            wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            pages += library.GetBroadcastCount() - before;
            // The simulated sensors' ranges: 66..78 bpm, 150..250 W, 80..90 rpm,
            // 60..70 % and 12.1..12.9 g/dl.
            outOfRange += rig.hr->GetHeartRate() < 66 || rig.hr->GetHeartRate() > 78;
            outOfRange += rig.power->GetPower() < 150 || rig.power->GetPower() > 250;
            outOfRange += rig.power->GetCadence() < 80 || rig.power->GetCadence() > 90;
            outOfRange += rig.moxy->GetSmO2() < 600 || rig.moxy->GetSmO2() > 700;
            outOfRange += rig.moxy->GetTotalHb() < 1210 || rig.moxy->GetTotalHb() > 1290;
            for (CkymAntPlusDevice* device : devices)
                device->Stop();
        }
        // Three sensors at four pages a second, less the first quarter second of each.
        const double expected = 3.0 * PAGES_PER_SECOND * wall;
        if (pages < expected * 0.8)
            state.SkipWithError("fewer pages than the sensors sent");
        else if (outOfRange != 0)
            state.SkipWithError("a decoded value lies outside the simulated sensor's range");
        // What the ANT+ devices add to the reader's own pace.
        const double added = wall > 0 && anchorWall > 0 ? 100.0 * (cpu / wall - anchorCpu / anchorWall) : 0.0;
        state.counters["cpu_percent_of_core"] = added;
        state.counters["total_percent"] = wall > 0 ? 100.0 * cpu / wall : 0.0;
        state.counters["anchor_percent"] = anchorWall > 0 ? 100.0 * anchorCpu / anchorWall : 0.0;
        state.counters["cpu_s"] = cpu;
        state.counters["wall_s"] = wall;
        state.counters["pages"] = static_cast<double>(pages);
        state.counters["load_1min"] = LoadAverage();
        if (added >= 1.0)
            state.SkipWithError("the receive path takes 1 % of a core or more");
    }
}
BENCHMARK(BM_AntReceiveRealTime)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    NoGoal("the benchmark states none: its figures stand beside their anchor");
    return RunInitialisedBenchmarks(argc, argv);
}
