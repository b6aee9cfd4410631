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
// page carried (worked out here from the page layouts), or a page is lost:
// every recorded sample of every channel is compared, each the value of a page
// sent by then, the pages a channel follows never going back (the receive thread
// decodes while the reads go on). At the sensors' own pace every sample is one
// the simulated sensor's documented curve gives in the second and a half before
// the read (power, cadence, SmO2, total haemoglobin), or, for the heart rate,
// a whole rate of the simulated rhythm's 72 +- 4 bpm. VGF_BENCH_SPOIL=1 changes
// one heart-rate sample as the check reads it.
#include <benchmark/benchmark.h>

#include "BenchmarkMain.h"
#include "CpuTime.h"
#include "LoadAverage.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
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

// Every frame one device's reads gave, channel by channel, each with the moment
// of its read (a page index, or seconds since the devices were opened). Sized
// before the timed stretch, so that logging costs no fresh page there.
struct CReadLog
{
    int channels = 0;
    std::vector<float> values;
    std::vector<double> when;
    size_t frames = 0;

    void Reserve(int channelCount, size_t frameCount)
    {
        channels = channelCount;
        values.assign(frameCount * static_cast<size_t>(channels), 0.0f);
        when.assign(frameCount, 0.0);
        frames = 0;
    }
    // One read of up to `wanted` frames into the log.
    void Read(CDevice& device, int wanted, double moment)
    {
        int frames_read = std::min<int>(wanted, static_cast<int>(when.size() - frames));
        if (frames_read <= 0)
            return;
        device.ReadData(values.data() + frames * static_cast<size_t>(channels),
                        frames_read * channels, frames_read, nullptr, nullptr);
        for (int f = 0; f < frames_read; ++f)
            when[frames + static_cast<size_t>(f)] = moment;
        frames += static_cast<size_t>(frames_read);
    }
};

// One channel of a log against its rule; empty when every sample holds to it,
// else which channel, how many samples differ and the first. `fits(value, when,
// state)` judges one sample and may move `state` (the page the channel follows);
// `spoil`: the middle sample is changed as it is read.
std::string WrongSamples(const std::string& what, const CReadLog& log, int channel,
                         const std::function<bool(double value, double when, long& state)>& fits, bool spoil)
{
    long state = -1, wrong = 0;
    size_t first = 0;
    double firstValue = 0.0;
    const size_t spoilt = spoil && bench::SpoilRequested() ? log.frames / 2 : SIZE_MAX;
    for (size_t f = 0; f < log.frames; ++f)
    {
        double v = log.values[f * static_cast<size_t>(log.channels) + static_cast<size_t>(channel)];
        if (f == spoilt)
            v = v + 1 + v / 100;
        if (!fits(v, log.when[f], state) && wrong++ == 0)
        {
            first = f;
            firstValue = v;
        }
    }
    if (log.frames == 0)
        return what + ": no samples recorded";
    if (wrong == 0)
        return {};
    char text[256];
    std::snprintf(text, sizeof text, "%s: %ld of %zu samples differ, the first at %zu: %.9g", what.c_str(), wrong,
                  log.frames, first, firstValue);
    return text;
}

// What a channel holds for the page of index p, in its units, per device and
// channel (heart rate; power, cadence; SmO2, total haemoglobin), and the factor
// from the page's number to those units; -1 stands before any page.
struct SChannelRule
{
    int device, channel;
    std::string name;
    std::function<int(const SPage&)> raw;
    double scale;
};
const std::vector<SChannelRule>& ChannelRules()
{
    static const std::vector<SChannelRule> rules = {
        {0, 0, "heart rate", [](const SPage& v) { return v.hr; }, 1.0},
        {1, 0, "power", [](const SPage& v) { return v.power; }, 1.0},
        {1, 1, "cadence", [](const SPage& v) { return v.cadence; }, 1.0},
        {2, 0, "SmO2", [](const SPage& v) { return v.smo2; }, 0.1},
        {2, 1, "total haemoglobin", [](const SPage& v) { return v.totalHb; }, 0.01},
    };
    return rules;
}

// Path: sample of a read made after page `latest` was sent is the value of a page
// from the one the channel last showed up to `latest`, or -1 before any page.
std::string CheckPathLogs(const std::array<CReadLog, 3>& logs)
{
    std::string wrong;
    for (const SChannelRule& rule : ChannelRules())
    {
        const auto fits = [&](double v, double latest, long& page) {
            // Float rounding of a number of at most four digits times its unit.
            const auto same = [&](int raw) { return bench::Close(v, raw * rule.scale, 1e-4, 1e-6); };
            if (page < 0 && same(-1))
                return true;
            for (long p = std::max(page, 0L); p <= static_cast<long>(latest); ++p)
                if (same(rule.raw(PageValues(static_cast<int>(p)))))
                {
                    page = p;
                    return true;
                }
            return false;
        };
        const std::string text = WrongSamples(rule.name, logs[static_cast<size_t>(rule.device)], rule.channel, fits,
                                              rule.device == 0 && rule.channel == 0);
        if (!text.empty())
            wrong += (wrong.empty() ? "" : "; ") + text;
    }
    return wrong;
}

// At the sensors' own pace: the simulated sensors' curves (whole numbers of their
// units: W, rpm, 0.1 %, 0.01 g/dl) at t seconds after the stick opened.
double SensorCurve(int device, int channel, double t)
{
    constexpr double pi = 3.14159265358979323846;
    if (device == 1)
        return channel == 0 ? 200.0 + 50.0 * std::sin(2.0 * pi * t / 15.0) : 85.0 + 5.0 * std::sin(2.0 * pi * t / 25.0);
    return channel == 0 ? 650.0 + 50.0 * std::sin(2.0 * pi * t / 30.0) : 1250.0 + 40.0 * std::sin(2.0 * pi * t / 40.0);
}

// A sample read `when` seconds after the open began (the stick's clock started
// within the `openSpan` seconds the open took) holds a page sent in the second and
// a half before by the stick's clock (four pages a second, the receive thread's
// lag): a whole number of its units between the curve's rounded least and greatest
// there (1 ms steps: the curves move less than a unit in one). The heart rate is
// that of one R-R interval of the simulated rhythm, 72 +- 4 bpm: a whole number
// from 66 to 78 with the rounding of its beat times. -1 only before the channel's
// first page.
std::string CheckRealTimeLogs(const std::array<CReadLog, 3>& logs, double openSpan)
{
    std::string wrong;
    for (const SChannelRule& rule : ChannelRules())
    {
        const auto fits = [&](double v, double when, long& seen) {
            const double raw = v / rule.scale;
            const double whole = std::round(raw);
            if (!bench::Close(raw, whole, 1e-3, 1e-6))
                return false;
            if (whole == -1.0 && seen < 0)
                return true;
            seen = 1;
            if (rule.device == 0)
                return whole >= 66 && whole <= 78;
            double lo = INFINITY, hi = -INFINITY;
            for (double t = std::max(0.0, when - openSpan - 1.5); t <= when + 0.001; t += 0.001)
            {
                lo = std::min(lo, SensorCurve(rule.device, rule.channel, t));
                hi = std::max(hi, SensorCurve(rule.device, rule.channel, t));
            }
            return whole >= std::round(lo) && whole <= std::round(hi);
        };
        const std::string text = WrongSamples(rule.name, logs[static_cast<size_t>(rule.device)], rule.channel, fits,
                                              rule.device == 0 && rule.channel == 0);
        if (!text.empty())
            wrong += (wrong.empty() ? "" : "; ") + text;
    }
    return wrong;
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
        std::string wrongSamples;
        int index = 0;
        std::array<CReadLog, 3> logs;
        for (auto _ : state)
        {
            for (size_t d = 0; d < devices.size(); ++d)
                logs[d].Reserve(static_cast<int>(devices[d]->GetAnalogChannels().size()),
                                static_cast<size_t>(seconds) * RATE);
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
                        for (size_t d = 0; d < devices.size(); ++d)
                            logs[d].Read(*devices[d], FRAMES_PER_READ, index);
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
            wrongValues += values[0] != static_cast<float>(last.power) || values[1] != static_cast<float>(last.cadence);
            if (wrongSamples.empty())
                wrongSamples = CheckPathLogs(logs);
        }
        if (lostPages != 0)
            state.SkipWithError("pages were lost on the way");
        else if (wrongValues != 0)
            state.SkipWithError("a decoded or recorded value differs from the page's");
        else if (!wrongSamples.empty())
            state.SkipWithError(("recorded samples differ from the pages': " + wrongSamples).c_str());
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
        std::string wrongSamples;
        std::array<CReadLog, 3> logs;
        for (auto _ : state)
        {
            // Room for the reads of the stretch and a second more.
            for (size_t d = 0; d < devices.size(); ++d)
                logs[d].Reserve(static_cast<int>(devices[d]->GetAnalogChannels().size()),
                                static_cast<size_t>(seconds + 1) * 1000 / 10 * FRAMES_PER_READ);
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
            const auto opening = std::chrono::steady_clock::now();
            if (!rig.Open())
                state.SkipWithError("the devices could not be opened");
            const double openSpan = std::chrono::duration<double>(std::chrono::steady_clock::now() - opening).count();
            const long before = library.GetBroadcastCount();
            const double cpuStart = ProcessCpuSeconds();
            const auto start = std::chrono::steady_clock::now();
            auto next = start;
            while (std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds))
            {
                next += std::chrono::milliseconds(FRAMES_PER_READ);
                std::this_thread::sleep_until(next);
                const double moment = std::chrono::duration<double>(std::chrono::steady_clock::now() - opening).count();
                for (size_t d = 0; d < devices.size(); ++d)
                    logs[d].Read(*devices[d], FRAMES_PER_READ, moment);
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
            if (wrongSamples.empty())
                wrongSamples = CheckRealTimeLogs(logs, openSpan);
        }
        // Three sensors at four pages a second, less the first quarter second of each.
        const double expected = 3.0 * PAGES_PER_SECOND * wall;
        if (pages < expected * 0.8)
            state.SkipWithError("fewer pages than the sensors sent");
        else if (outOfRange != 0)
            state.SkipWithError("a decoded value lies outside the simulated sensor's range");
        else if (!wrongSamples.empty())
            state.SkipWithError(("recorded samples differ from the sensors': " + wrongSamples).c_str());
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
    bench::PrintAnchor("bench_ant_receive",
                       "every recorded sample against the value of a page sent by then, worked out here from the page "
                       "layouts and the simulated sensors' documented curves, no page lost; timed beside real time: a "
                       "second of data arrives in a second");
    NoGoal("the benchmark states none: its figures stand beside their anchor");
    return RunInitialisedBenchmarks(argc, argv);
}
