// The Analog Discovery driver against the simulated module: the search (names,
// "Max" units, busy units, the emulated device, no runtime), the tables and
// the unit's set-up; recordings whose values are worked out here from the
// module's waveforms and 14-bit range scaling; oversampling; reads bounded by
// the input buffers, the caller's array and the request without losing a
// sample; the stimulator output's settings and its signal on input 2; the
// digital lines; and a module that vanishes or hands back fewer samples.
#include "acquisition/AcquisitionModule.h"
#include "acquisition/AcquisitionSettings.h"
#include "channels/DacChannelSettings.h"
#include "devices/dwf/RARizaDevice.h"
#include "platform/SimulatedDwf.h"

#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace RARizaDeviceTestFile
{

namespace
{

// The module's recorded value of a voltage: 14 bits over +-range, clipped.
double Scaled(double volts, double range)
{
    const double code = std::clamp(std::round(volts / range * 8192.0), -8192.0, 8191.0);
    return code * range / 8192.0;
}

// Input 1's default waveform: 2 V, 1 Hz, sample n at n / f seconds.
double DefaultSine(int64_t n, double f) { return 2.0 * std::sin(2.0 * 3.14159265358979323846 * n / f); }

bool Contains(const std::vector<std::string>& calls, const std::string& call)
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

class RARizaDeviceTest : public ::testing::Test
{
protected:
    // A lone device: inputs in the given modes (-1: not recorded), the
    // digital input recorded or not, the output not recorded.
    void Configure(CRARizaDevice& device, double speed, int mode0, int mode1, bool digital)
    {
        device.SetFirstDevice(true);
        device.SetLastDevice(true);
        ASSERT_EQ(0, device.GetDeviceAcquisitionSettings(m_settings));
        m_settings.m_ain_settings.at(0).SetModeIndex(mode0);
        m_settings.m_ain_settings.at(1).SetModeIndex(mode1);
        for (CChannelUnitsSettings& output : m_settings.m_dac_settings)
            output.SetModeIndex(-1);
        m_settings.m_din_settings.at(0).SetModeIndex(digital ? 0 : -1);
        m_settings.UpdateChannelMasks(false);
        m_settings.m_speed = speed;
        ASSERT_EQ(0, device.DeviceSetup(m_settings, 4096, 1));
    }

    // Reads once with room for `room` frames.
    int Read(CRARizaDevice& device, int room, std::vector<float>& out, int& frames, int wanted = 0)
    {
        const int values = room * std::max(device.GetActiveTotal(), 1);
        out.assign(static_cast<size_t>(values), -99.0f);
        frames = wanted;
        return device.ReadData(out.data(), values, frames, nullptr, nullptr);
    }

    CAcquisitionSettings m_settings;
    CSimulatedDwf m_dwf{"discovery:clock=manual"};
};

} // namespace

TEST(RARizaSearchTest, NamesBusyUnitsAndTheEmulatedDevice)
{
    const struct
    {
        const char* text;
        int model;
        const char* name;
        const char* serial;
        int enumerations;
    } cases[] = {
        {"discovery", 1500, "Analog Discovery 2", "SIMAD00001", 1},
        {"discovery:name=Analog Discovery Max,serial=SN77", 1501, "Analog Discovery Max", "SN77", 1},
        {"discovery:name=MaxScope", 1500, "MaxScope", "SIMAD00001", 1}, // "Max" at the start does not count
        // A unit another program holds is skipped, the next one opened.
        {"discovery:busy;discovery:serial=FREE", 1500, "Analog Discovery 2", "FREE", 1},
        // Every unit busy, or none at all: the emulated device.
        {"discovery:busy", 1500, "Emulated Analog Discovery", "None", 1},
        {"none", 1500, "Emulated Analog Discovery", "None", 10},
    };
    for (const auto& c : cases)
    {
        CSimulatedDwf dwf(c.text);
        CRARizaDevice device(0, dwf);
        EXPECT_EQ(c.model, device.FindDevice()) << c.text;
        EXPECT_EQ(c.model, device.GetModel()) << c.text;
        EXPECT_EQ(c.model, device.InitializeDevice()) << c.text;
        EXPECT_EQ(wxString(c.name), device.GetDeviceName()) << c.text;
        EXPECT_EQ(wxString(c.serial), device.GetSerial()) << c.text;
        EXPECT_EQ(c.enumerations, dwf.m_enumerations) << c.text;
        const bool emulated = std::string(c.name).rfind("Emulated", 0) == 0;
        EXPECT_EQ(emulated, device.IsEmulated()) << c.text;
        EXPECT_EQ(emulated, device.GetHandle() == 0) << c.text;
        ASSERT_EQ(2u, device.GetAnalogChannels().size()) << c.text;
        EXPECT_EQ(1u, device.GetDigitalInputChannels().size()) << c.text;
        EXPECT_EQ(emulated ? 0u : 1u, device.GetOutputChannels().size()) << c.text;
        EXPECT_FLOAT_EQ(emulated ? 100000.0f : 20000.0f, device.GetMaxRate()) << c.text;
    }

    // No runtime: the search gives -1 and builds nothing.
    CSimulatedDwf absent("discovery");
    absent.m_present = false;
    CRARizaDevice device(0, absent);
    EXPECT_EQ(-1, device.FindDevice());
    EXPECT_TRUE(device.GetAnalogChannels().empty());
    CSimulatedDwf failing("discovery");
    failing.m_enum_failures = 1;
    CRARizaDevice failed(0, failing);
    EXPECT_EQ(-1, failed.FindDevice());
}

TEST_F(RARizaDeviceTest, TablesAndTheUnitsSetUp)
{
    CRARizaDevice device(0, m_dwf);
    ASSERT_EQ(1500, device.FindDevice());
    const CSimulatedDwf::Unit unit = m_dwf.Snapshot(0);
    EXPECT_TRUE(unit.open);
    EXPECT_DOUBLE_EQ(5.0, unit.range[0]);
    EXPECT_DOUBLE_EQ(5.0, unit.range[1]);
    const double supplies[2][3] = {{1.0, 5.0, 0.5}, {1.0, -5.0, -0.5}};
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 3; ++n)
            EXPECT_DOUBLE_EQ(supplies[c][n], unit.supply[c][n]) << c << n;
    EXPECT_TRUE(unit.supplies_on);
    EXPECT_EQ(0, unit.auto_configure);
    EXPECT_EQ(0xFFu, unit.output_enable);

    const char* names[] = {"5V DC-10 Hz",  "5V DC-100 Hz",  "5V DC-1000 Hz",  "5V DC-10000 Hz",
                           "50V DC-10 Hz", "50V DC-100 Hz", "50V DC-1000 Hz", "50V DC-10000 Hz"};
    const int codes[] = {5, 5, 5, 5, 50, 50, 50, 50};
    const float tops[] = {5, 5, 5, 5, 10, 10, 10, 10};
    const int corners[] = {10, 100, 1000, 10000, 10, 100, 1000, 10000};
    for (CAnalogInChannel& input : device.GetAnalogChannels())
    {
        ASSERT_EQ(8u, input.GetModes().size());
        EXPECT_EQ(0, input.GetMode());
        for (size_t m = 0; m < 8; ++m)
        {
            const CChannelMode& mode = input.GetModes()[m];
            EXPECT_EQ(wxString(names[m]), mode.m_name);
            EXPECT_EQ(wxString("Volts"), mode.m_units);
            EXPECT_EQ(codes[m], mode.m_hardwareCode);
            EXPECT_FLOAT_EQ(tops[m], mode.m_top);
            EXPECT_FLOAT_EQ(-tops[m], mode.m_bottom);
            EXPECT_EQ(corners[m], mode.m_parameter2);
            EXPECT_EQ(0, mode.m_parameter1);
            EXPECT_EQ(101, mode.m_converterCode);
        }
    }
    const DacOutputCapabilities& cap = device.GetOutputChannels().at(0).GetOutputCapabilities();
    EXPECT_FLOAT_EQ(0.6f, cap.maxDelay);
    EXPECT_FLOAT_EQ(-10.0f, cap.minAmplitude);
    EXPECT_FLOAT_EQ(10.0f, cap.maxAmplitude);
    EXPECT_FLOAT_EQ(0.0001f, cap.timeBase);
    EXPECT_EQ(100, cap.maxRepetitions);
    EXPECT_EQ(8207, cap.offeredModes);
}

TEST_F(RARizaDeviceTest, EachModeSendsItsRangeAtTheStart)
{
    CRARizaDevice device(0, m_dwf);
    ASSERT_EQ(1500, device.FindDevice());
    const double ranges[] = {5, 5, 5, 5, 50, 50, 50, 50};
    for (int mode = 0; mode < 8; ++mode)
    {
        Configure(device, 1000.0, mode, 7 - mode, false);
        ASSERT_EQ(0, device.PreStartSetup(nullptr));
        const CSimulatedDwf::Unit unit = m_dwf.Snapshot(0);
        EXPECT_DOUBLE_EQ(ranges[mode], unit.range[0]) << mode;
        EXPECT_DOUBLE_EQ(ranges[7 - mode], unit.range[1]) << mode;
    }
}

// The runtime's input count bounds the start's enabling of inputs only up to
// the mask's 64 inputs: a module that told 2^31 - 1 inputs held the start in
// two billion calls. Each recorded input is enabled, the others not.
TEST_F(RARizaDeviceTest, AnImpossibleInputCountDoesNotHoldTheStart)
{
    class CCountingDwf : public CSimulatedDwf
    {
    public:
        CCountingDwf() : CSimulatedDwf("discovery:clock=manual") {}
        int reported = 2;
        std::vector<std::pair<int, bool>> enabled;
        bool AnalogInChannelCount(Handle handle, int& count) override
        {
            CSimulatedDwf::AnalogInChannelCount(handle, count);
            count = reported;
            return true;
        }
        bool AnalogInChannelEnableSet(Handle handle, int channel, bool enable) override
        {
            enabled.emplace_back(channel, enable);
            return CSimulatedDwf::AnalogInChannelEnableSet(handle, channel, enable);
        }
    };
    struct SCase
    {
        int reported;
        size_t calls;
    };
    for (const SCase c : {SCase{2, 2}, SCase{2147483647, 64}, SCase{-1, 0}})
    {
        SCOPED_TRACE(c.reported);
        CCountingDwf dwf;
        CRARizaDevice device(0, dwf);
        ASSERT_EQ(1500, device.FindDevice());
        Configure(device, 1000.0, -1, 3, false);
        dwf.reported = c.reported;
        dwf.enabled.clear();
        ASSERT_EQ(0, device.PreStartSetup(nullptr));
        ASSERT_EQ(c.calls, dwf.enabled.size());
        for (const auto& [channel, on] : dwf.enabled)
            EXPECT_EQ(channel == 1, on) << channel;
    }
}

// Losses the module reports near the top of an int are summed without
// overflow: both counts of 2^31 - 1 are marked as 4294967294 samples lost.
TEST_F(RARizaDeviceTest, LossCountsAtTheTopOfAnIntAreMarkedInFull)
{
    class CLosingDwf : public CSimulatedDwf
    {
    public:
        CLosingDwf() : CSimulatedDwf("discovery:clock=manual") {}
        bool AnalogInStatusRecord(Handle handle, int& available, int& lost, int& corrupt) override
        {
            CSimulatedDwf::AnalogInStatusRecord(handle, available, lost, corrupt);
            lost = corrupt = 2147483647;
            return true;
        }
    };
    CLosingDwf dwf;
    CRARizaDevice device(0, dwf);
    ASSERT_EQ(1500, device.FindDevice());
    Configure(device, 1000.0, 3, -1, false);
    ASSERT_EQ(0, device.PreStartSetup(nullptr));
    ASSERT_EQ(0, device.StartDevice(0));
    dwf.AdvanceClock(0, 100000);
    std::vector<float> values(2000);
    CDeviceMark mark;
    int frames = 0;
    ASSERT_EQ(0, device.ReadData(values.data(), 2000, frames, &mark, nullptr));
    ASSERT_TRUE(mark.IsSet());
    EXPECT_EQ("Samples lost: 4294967294", mark.GetText().utf8_string());
    EXPECT_EQ(0, device.Stop());
}

TEST(RARizaSuppliesTest, SuppliesThatDidNotComeOnAreSwitchedOffAndOnAgain)
{
    for (const int reportedOff : {0, 1})
    {
        CSimulatedDwf dwf("discovery");
        dwf.Change(0, [&](CSimulatedDwf::Unit& u) { u.supplies_reported_off = reportedOff; });
        CRARizaDevice device(0, dwf);
        ASSERT_EQ(1500, device.FindDevice());
        std::vector<std::string> enables;
        for (const std::string& call : dwf.TakeCallLog())
            if (call.rfind("AnalogIOEnable", 0) == 0)
                enables.push_back(call);
        const std::vector<std::string> expected =
            reportedOff ? std::vector<std::string>{"AnalogIOEnableSet(1)", "AnalogIOEnableStatus", "AnalogIOEnableSet(0)",
                                                   "AnalogIOEnableSet(1)"}
                        : std::vector<std::string>{"AnalogIOEnableSet(1)", "AnalogIOEnableStatus"};
        EXPECT_EQ(expected, enables) << reportedOff;
        EXPECT_TRUE(dwf.Snapshot(0).supplies_on);
    }
}

TEST_F(RARizaDeviceTest, TheUnitIsClosedWithTheDevice)
{
    {
        CRARizaDevice device(0, m_dwf);
        ASSERT_EQ(1500, device.FindDevice());
        EXPECT_TRUE(m_dwf.Snapshot(0).open);
    }
    EXPECT_FALSE(m_dwf.Snapshot(0).open);
}

TEST_F(RARizaDeviceTest, RecordingMatchesTheWaveformsAndTheRangeScaling)
{
    CRARizaDevice device(0, m_dwf);
    ASSERT_EQ(1500, device.FindDevice());
    // Input 1 on the 5 V range, input 2 (the output, a constant 1.5 V) on the
    // 50 V range, both with the 10 kHz corner (no filter at 1000/s), digital word.
    Configure(device, 1000.0, 3, 7, true);
    ASSERT_EQ(1, device.GetOversampling());
    CDacChannelSettings& output = device.GetOutputChannels().at(0).GetSettings();
    output.m_mode = CDacChannelSettings::MODE_CONSTANT;
    output.m_amplitude = 1.5f;
    m_dwf.Change(0, [](CSimulatedDwf::Unit& u) { u.input_lines = 0x0500; });
    ASSERT_EQ(0, device.PreStartSetup(nullptr));
    ASSERT_EQ(0, device.StartDevice(0));
    const CSimulatedDwf::Unit unit = m_dwf.Snapshot(0);
    EXPECT_DOUBLE_EQ(5.0, unit.range[0]);
    EXPECT_DOUBLE_EQ(50.0, unit.range[1]);
    EXPECT_DOUBLE_EQ(1000.0, unit.frequency);
    EXPECT_EQ(3, unit.acquisition_mode);
    EXPECT_DOUBLE_EQ(0.0, unit.record_length);
    EXPECT_TRUE(unit.input_running);
    EXPECT_TRUE(unit.output.running);

    std::vector<float> values;
    int frames = 0;
    EXPECT_EQ(-3, Read(device, 100, values, frames));
    EXPECT_EQ(0, frames);
    EXPECT_EQ(0, device.SetDigitalOutputs(0x21));
    m_dwf.AdvanceClock(0, 2000000); // two seconds: 2000 samples
    std::vector<float> all;
    while (all.size() < 2000 * 3)
    {
        ASSERT_EQ(0, Read(device, 700, values, frames));
        ASSERT_GT(frames, 0);
        all.insert(all.end(), values.begin(), values.begin() + frames * 3);
    }
    EXPECT_EQ(-3, Read(device, 700, values, frames));
    // By hand (numpy): 2 sin(2 pi n / 1000) on the 5 V range.
    const struct
    {
        int n;
        double volts;
    } hand[] = {{0, 0.0}, {1, 0.01281738}, {125, 1.41418457}, {250, 2.00012207}, {333, 1.73400879}, {750, -2.00012207}};
    for (const auto& h : hand)
        EXPECT_NEAR(h.volts, all[static_cast<size_t>(h.n) * 3], 1e-7) << h.n;
    for (int n = 0; n < 2000; ++n)
    {
        ASSERT_NEAR(Scaled(DefaultSine(n, 1000.0), 5.0), all[static_cast<size_t>(n) * 3], 1e-6) << n;
        ASSERT_NEAR(1.50146484375, all[static_cast<size_t>(n) * 3 + 1], 1e-6) << n; // 246 x 50 / 8192
        // Lines 0 and 5 driven, lines 8 and 10 from outside.
        ASSERT_EQ(static_cast<float>(0x0521), all[static_cast<size_t>(n) * 3 + 2]) << n;
    }
    EXPECT_EQ(0, device.Stop());
    EXPECT_FALSE(m_dwf.Snapshot(0).input_running);
    EXPECT_FALSE(m_dwf.Snapshot(0).output.running);
}

TEST_F(RARizaDeviceTest, OversampledPointsAndTheRemainderStaysForTheNextRead)
{
    CRARizaDevice device(0, m_dwf);
    ASSERT_EQ(1500, device.FindDevice());
    // 100/s: ten raw samples a point (sampled at 1000/s), the 10 Hz mode, a DC level.
    Configure(device, 100.0, 0, -1, false);
    ASSERT_EQ(10, device.GetOversampling());
    m_dwf.Change(0, [](CSimulatedDwf::Unit& u) { u.waveform[0] = {CSimulatedDwf::Waveform::SINE, 0.0, 0.0, 1.25}; });
    ASSERT_EQ(0, device.PreStartSetup(nullptr));
    ASSERT_EQ(0, device.StartDevice(0));
    EXPECT_DOUBLE_EQ(1000.0, m_dwf.Snapshot(0).frequency);
    EXPECT_FALSE(m_dwf.Snapshot(0).input_enabled[1]);

    std::vector<float> values;
    int frames = 0;
    m_dwf.AdvanceClock(0, 9000); // nine raw samples: less than a point
    EXPECT_EQ(-3, Read(device, 10, values, frames));
    EXPECT_EQ(0, frames);
    m_dwf.AdvanceClock(0, 16000); // 25 raw samples: two points, five left over
    ASSERT_EQ(0, Read(device, 10, values, frames));
    EXPECT_EQ(2, frames);
    EXPECT_NEAR(1.25, values[0], 1e-6);
    EXPECT_NEAR(1.25, values[1], 1e-6);
    EXPECT_EQ(-99.0f, values[2]);
    m_dwf.AdvanceClock(0, 5000); // the five left over and five new: one more point
    ASSERT_EQ(0, Read(device, 10, values, frames));
    EXPECT_EQ(1, frames);
    EXPECT_NEAR(1.25, values[0], 1e-6);
    EXPECT_EQ(0, device.Stop());
}

TEST_F(RARizaDeviceTest, ReadsStayWithinBuffersArrayAndRequestAndLoseNothing)
{
    CRARizaDevice device(0, m_dwf);
    ASSERT_EQ(1500, device.FindDevice());
    // Only input 2 recorded, its own sine on the 5 V range: the one channel
    // takes the second buffer.
    Configure(device, 10000.0, -1, 3, false);
    ASSERT_EQ(1, device.GetOversampling());
    ASSERT_EQ(1, device.GetActiveTotal());
    m_dwf.Change(0, [](CSimulatedDwf::Unit& u) { u.waveform[1] = {CSimulatedDwf::Waveform::SINE, 3.0, 7.0, 0.5}; });
    ASSERT_EQ(0, device.PreStartSetup(nullptr));
    ASSERT_EQ(0, device.StartDevice(0));
    m_dwf.AdvanceClock(0, 3000000); // 30000 samples waiting

    const struct
    {
        int room;   // frames that fit the array
        int wanted; // frames asked for (0: whatever is there)
        int frames; // delivered
    } reads[] = {
        {20000, 0, 10000}, // the input buffer holds 10000
        {7, 0, 7},         // the caller's array
        {100, 33, 33},     // the request
        {30000, 0, 10000},
        {30000, 0, 9960},  // the rest
    };
    std::vector<float> all;
    std::vector<float> values;
    for (const auto& r : reads)
    {
        int frames = 0;
        ASSERT_EQ(0, Read(device, r.room, values, frames, r.wanted)) << r.room;
        ASSERT_EQ(r.frames, frames) << r.room;
        EXPECT_EQ(-99.0f, values.size() > static_cast<size_t>(frames) ? values[static_cast<size_t>(frames)] : -99.0f);
        all.insert(all.end(), values.begin(), values.begin() + frames);
    }
    ASSERT_EQ(30000u, all.size());
    for (int n = 0; n < 30000; ++n)
        ASSERT_NEAR(Scaled(0.5 + 3.0 * std::sin(2.0 * 3.14159265358979323846 * 7.0 * n / 10000.0), 5.0),
                    all[static_cast<size_t>(n)], 1e-6)
            << n;
    // Not even one frame fits: said so, nothing taken.
    m_dwf.AdvanceClock(0, 1000);
    int frames = 5;
    EXPECT_EQ(19, device.ReadData(values.data(), 0, frames, nullptr, nullptr));
    EXPECT_EQ(0, frames);
    EXPECT_EQ(0, device.Stop());
}

TEST_F(RARizaDeviceTest, SamplesTheModuleLostAreMarkedWhereTheGapIs)
{
    CRARizaDevice device(0, m_dwf);
    ASSERT_EQ(1500, device.FindDevice());
    Configure(device, 1000.0, 3, -1, false);
    m_dwf.Change(0, [](CSimulatedDwf::Unit& u) { u.record_capacity = 500; });
    ASSERT_EQ(0, device.PreStartSetup(nullptr));
    ASSERT_EQ(0, device.StartDevice(0));
    std::vector<float> values(2000);
    CDeviceMark mark;
    int frames = 0;
    m_dwf.AdvanceClock(0, 300000);
    ASSERT_EQ(0, device.ReadData(values.data(), 2000, frames, &mark, nullptr));
    EXPECT_EQ(300, frames);
    EXPECT_FALSE(mark.IsSet());
    // 1200 samples while the module keeps 500: the oldest 700 are gone.
    m_dwf.AdvanceClock(0, 1200000);
    frames = 0;
    ASSERT_EQ(0, device.ReadData(values.data(), 2000, frames, &mark, nullptr));
    EXPECT_EQ(500, frames);
    ASSERT_TRUE(mark.IsSet());
    EXPECT_EQ(0, mark.GetPosition());
    EXPECT_EQ(wxString("Samples lost: 700"), mark.GetText());
    // The first sample after the gap is sample 1000 of the stream.
    EXPECT_NEAR(Scaled(DefaultSine(1000, 1000.0), 5.0), values[0], 1e-6);
    mark.Clear();
    m_dwf.AdvanceClock(0, 100000);
    frames = 0;
    ASSERT_EQ(0, device.ReadData(values.data(), 2000, frames, &mark, nullptr));
    EXPECT_EQ(100, frames);
    EXPECT_FALSE(mark.IsSet());
    EXPECT_EQ(0, device.Stop());
}

TEST_F(RARizaDeviceTest, StimulatorSettingsOfEachKind)
{
    CRARizaDevice device(0, m_dwf);
    ASSERT_EQ(1500, device.FindDevice());
    Configure(device, 1000.0, 3, 3, false);
    CDacChannelSettings& s = device.GetOutputChannels().at(0).GetSettings();

    struct Expected
    {
        bool enabled;
        int function;
        double frequency, amplitude, offset, symmetry, wait, run;
        int repeat;
    };
    const struct
    {
        const char* what;
        int mode;
        float amplitude, second, width, off, delay, frequency;
        int pulses, trains;
        Expected e;
    } cases[] = {
        // 1 / (0.001 + 0.009) = 100 Hz, 0.001 x 100 / 0.01 = 10 %, 0.01 x 1 - 0.009 / 2 = 0.0055 s.
        {"pulse", CDacChannelSettings::MODE_PULSE, 2.0f, 0, 0.001f, 0.009f, 0.05f, 0, 1, 5,
         {true, 7, 100.0, 2.0, 0.0, 10.0, 0.05, 0.0055, 1}},
        // Three pulses of 2 ms every 8 ms, four trains: 125 Hz, 25 %, 0.024 - 0.003 = 0.021 s.
        {"train", CDacChannelSettings::MODE_TRAIN, -1.0f, 0, 0.002f, 0.006f, 0.0f, 0, 3, 4,
         {true, 7, 125.0, -1.0, 0.0, 25.0, 0.0, 0.021, 4}},
        // A count of 0: one pulse a run, a hundred runs.
        {"train of none", CDacChannelSettings::MODE_TRAIN, 1.0f, 0, 0.001f, 0.009f, 0.0f, 0, 0, 4,
         {true, 7, 100.0, 1.0, 0.0, 10.0, 0.0, 0.0055, 100}},
        {"constant", CDacChannelSettings::MODE_CONSTANT, 3.5f, 0, 0, 0, 0, 0, 1, 1,
         {true, 0, 100.0, 1.0, 3.5, 10.0, 0.0, 0.0, 0}}, // the pulse's other values stay
        {"sine", 13, 1.5f, 0.25f, 0, 0, 0, 40.0f, 1, 1, {true, 1, 40.0, 1.5, 0.25, 10.0, 0.0, 0.0, 0}},
        {"off", CDacChannelSettings::MODE_OFF, 1.0f, 0, 0, 0, 0, 0, 1, 1,
         {false, 1, 40.0, 1.5, 0.25, 10.0, 0.0, 0.0, 0}},
    };
    for (const auto& c : cases)
    {
        s.m_mode = c.mode;
        s.m_amplitude = c.amplitude;
        s.m_stop_amplitude = c.second;
        s.m_pulse_width = c.width;
        s.m_off_time = c.off;
        s.m_delay = c.delay;
        s.m_frequency = c.frequency;
        s.m_pulse_count = c.pulses;
        s.m_train_count = c.trains;
        ASSERT_EQ(0, device.ApplyAnalogOutput(0));
        const CSimulatedDwf::Output o = m_dwf.Snapshot(0).output;
        EXPECT_EQ(c.e.enabled, o.enabled) << c.what;
        EXPECT_EQ(c.e.function, o.function) << c.what;
        EXPECT_NEAR(c.e.frequency, o.frequency, 1e-3) << c.what;
        EXPECT_NEAR(c.e.amplitude, o.amplitude, 1e-6) << c.what;
        EXPECT_NEAR(c.e.offset, o.offset, 1e-6) << c.what;
        EXPECT_NEAR(c.e.symmetry, o.symmetry, 1e-3) << c.what;
        EXPECT_NEAR(c.e.wait, o.wait, 1e-6) << c.what;
        EXPECT_NEAR(c.e.run, o.run, 1e-6) << c.what;
        EXPECT_EQ(c.e.repeat, o.repeat) << c.what;
        if (c.e.enabled)
        {
            EXPECT_EQ(0, o.idle) << c.what;
            EXPECT_EQ(4, o.trigger) << c.what;
        }
    }
    // A pulse without a period never reaches the module as an endless frequency.
    s.m_mode = CDacChannelSettings::MODE_PULSE;
    s.m_pulse_width = 0.0f;
    s.m_off_time = 0.0f;
    ASSERT_EQ(0, device.ApplyAnalogOutput(0));
    const CSimulatedDwf::Output o = m_dwf.Snapshot(0).output;
    EXPECT_TRUE(!o.enabled || (std::isfinite(o.frequency) && o.frequency > 0.0)) << o.frequency;
    // No such output: nothing happens.
    m_dwf.TakeCallLog();
    EXPECT_EQ(0, device.ApplyAnalogOutput(1));
    EXPECT_TRUE(m_dwf.TakeCallLog().empty());
}

TEST_F(RARizaDeviceTest, ThePulsesReachInputTwoAtTheirSamples)
{
    CRARizaDevice device(0, m_dwf);
    ASSERT_EQ(1500, device.FindDevice());
    Configure(device, 1000.0, -1, 3, false);
    CDacChannelSettings& s = device.GetOutputChannels().at(0).GetSettings();
    // Two trains of two 3.5 ms pulses of 2.5 V every 10 ms, after 100.25 ms
    // (away from the sample instants, so that no sample sits on an edge).
    s.m_mode = CDacChannelSettings::MODE_TRAIN;
    s.m_amplitude = 2.5f;
    s.m_pulse_width = 0.0035f;
    s.m_off_time = 0.0065f;
    s.m_delay = 0.10025f;
    s.m_pulse_count = 2;
    s.m_train_count = 2;
    ASSERT_EQ(0, device.PreStartSetup(nullptr));
    ASSERT_EQ(0, device.StartDevice(0));
    m_dwf.AdvanceClock(0, 400000);
    std::vector<float> values;
    int frames = 0;
    ASSERT_EQ(0, Read(device, 1000, values, frames));
    ASSERT_EQ(400, frames);
    // Each run: the wait, then 2 x 10 ms - 6.5 ms / 2 = 16.75 ms, so the second
    // run's wait begins at 117 ms and its pulses at 217.25 ms and 227.25 ms.
    std::vector<int> high;
    for (int n = 0; n < frames; ++n)
        if (values[static_cast<size_t>(n)] > 1.0f)
            high.push_back(n);
    const std::vector<int> expected = {101, 102, 103, 111, 112, 113, 218, 219, 220, 228, 229, 230};
    EXPECT_EQ(expected, high);
    EXPECT_NEAR(Scaled(2.5, 5.0), values[101], 1e-6);
    EXPECT_EQ(0.0f, values[100]);
    // Without a started output the node is set but never runs.
    EXPECT_EQ(0, device.Stop());
    m_settings.m_start_outputs = 0;
    ASSERT_EQ(0, device.DeviceSetup(m_settings, 4096, 1));
    device.GetOutputChannels().at(0).GetSettings().m_mode = CDacChannelSettings::MODE_CONSTANT;
    ASSERT_EQ(0, device.PreStartSetup(nullptr));
    ASSERT_EQ(0, device.StartDevice(0));
    EXPECT_FALSE(m_dwf.Snapshot(0).output.running);
    EXPECT_EQ(0, device.Stop());
}

TEST_F(RARizaDeviceTest, DigitalOutputCommands)
{
    CRARizaDevice device(0, m_dwf);
    ASSERT_EQ(1500, device.FindDevice());
    const struct
    {
        int firstBit;
        uint16_t before;
        int32_t on, keep;
        uint16_t after;
        bool written;
    } cases[] = {
        {0, 0x00, 0x05, -1, 0x05, true},
        {0, 0x05, 0x00, -1, 0x05, false},       // nothing on, all kept: no write
        {0, 0x05, 0x02, ~0x04, 0x03, true},     // a cleared keep bit switches the line off
        {0, 0x01, 0x01, ~0x01, 0x00, true},     // ... even when it is among the bits switched on
        {8, 0x00, 0x0100, -1, 0x01, true},      // behind a device of eight lines: bit 8 is line 0
        {8, 0x00, 0x00FF, -1, 0x00, true},      // its bits 0 to 7 leave the unit alone
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ(0, device.SetDigitalOutputs(c.before));
        m_dwf.Change(0, [](CSimulatedDwf::Unit& u) { u.output_writes.clear(); });
        CAcquisitionSettings settings;
        settings.m_num_digital_outputs = c.firstBit;
        device.SetFirstDevice(c.firstBit == 0);
        device.GetDeviceAcquisitionSettings(settings);
        ASSERT_EQ(c.firstBit, device.GetFirstDigitalOutput());
        CSequenceMessage::Command command;
        command.outputValue = c.on;
        command.keptBits = c.keep;
        EXPECT_EQ(0, device.ChangeOutputCommand(command));
        const CSimulatedDwf::Unit unit = m_dwf.Snapshot(0);
        EXPECT_EQ(c.after, device.GetDigitalOutputState()) << c.on;
        EXPECT_EQ(c.after, unit.output_value) << c.on;
        EXPECT_EQ(c.written ? 1u : 0u, unit.output_writes.size()) << c.on;
        EXPECT_EQ(0xFFu, unit.output_enable);
    }
    // Without a module there is nothing to write to.
    CSimulatedDwf none("none");
    CRARizaDevice emulated(0, none);
    emulated.FindDevice();
    EXPECT_EQ(8, emulated.SetDigitalOutputs(1));
}

TEST_F(RARizaDeviceTest, AVanishingModuleAShortReadAndAFailedStopAreReported)
{
    CRARizaDevice device(0, m_dwf);
    ASSERT_EQ(1500, device.FindDevice());
    Configure(device, 1000.0, 3, 3, false);
    ASSERT_EQ(0, device.PreStartSetup(nullptr));
    ASSERT_EQ(0, device.StartDevice(0));
    m_dwf.AdvanceClock(0, 100000);
    std::vector<float> values;
    int frames = 0;
    // The second input's data read fails: nothing is delivered.
    m_dwf.Change(0, [](CSimulatedDwf::Unit& u) { u.failing_data_reads = 1; });
    EXPECT_EQ(17, Read(device, 1000, values, frames));
    EXPECT_EQ(0, frames);
    ASSERT_EQ(0, Read(device, 1000, values, frames));
    EXPECT_EQ(100, frames);
    // Pulled out.
    m_dwf.Change(0, [](CSimulatedDwf::Unit& u) { u.attached = false; });
    m_dwf.AdvanceClock(0, 100000);
    EXPECT_EQ(17, Read(device, 1000, values, frames));
    EXPECT_EQ(0, frames);
    EXPECT_EQ(7, device.CheckDevice());
    EXPECT_EQ(17, device.Stop());
    EXPECT_EQ(9, device.SetDigitalOutputs(1));
    // Back in: the stop succeeds and says so.
    m_dwf.Change(0, [](CSimulatedDwf::Unit& u) { u.attached = true; });
    EXPECT_EQ(0, device.Stop());
    EXPECT_EQ(0, device.CheckDevice());
}

TEST(RARizaEmulatedTest, ARecordingNeedsAModuleAndOpensOneWhenItCame)
{
    CSimulatedDwf dwf("none");
    CRARizaDevice device(0, dwf);
    ASSERT_EQ(1500, device.FindDevice());
    EXPECT_EQ(0, device.CheckDevice());
    CAcquisitionSettings settings;
    device.SetFirstDevice(true);
    device.SetLastDevice(true);
    ASSERT_EQ(0, device.GetDeviceAcquisitionSettings(settings));
    settings.m_ain_settings.at(0).SetModeIndex(3);
    settings.m_speed = 1000.0;
    settings.UpdateChannelMasks(false);
    ASSERT_EQ(0, device.DeviceSetup(settings, 4096, 1));
    EXPECT_EQ(7, device.PreStartSetup(nullptr));
    dwf.AddUnit("LATE1");
    EXPECT_EQ(0, device.PreStartSetup(nullptr));
    EXPECT_NE(0u, device.GetHandle());
    EXPECT_TRUE(device.GetOutputChannels().empty()); // the emulated tables stay
    EXPECT_EQ(0, device.StartDevice(0));
    EXPECT_EQ(0, device.Stop());
}

TEST(RARizaHardwareSearchTest, FoundFirstOnlyWhenTheSimulatedModuleIsChosen)
{
    {
        CScopedEnv none(SIMULATED_SCOPE_VARIABLE, "");
        unsetenv(SIMULATED_SCOPE_VARIABLE);
        CScopedEnv noUsb("VGF_SIMULATED_USB", "");
        CAcquisitionModule module;
        ASSERT_EQ(0, module.FindDevices(0));
        for (CDevice* device : module.GetDevices())
            EXPECT_EQ(nullptr, dynamic_cast<CRARizaDevice*>(device));
    }
    CScopedEnv scope(SIMULATED_SCOPE_VARIABLE, "discovery:serial=SEARCH1,clock=manual");
    CScopedEnv usb("VGF_SIMULATED_USB", "kym331:serial=2021-55-9,clock=manual");
    CAcquisitionModule module;
    ASSERT_EQ(0, module.FindDevices(0));
    ASSERT_EQ(2, module.GetDeviceCount());
    auto* scopeDevice = dynamic_cast<CRARizaDevice*>(module.GetFoundDevice(0));
    ASSERT_NE(nullptr, scopeDevice);
    EXPECT_EQ(wxString("SEARCH1"), scopeDevice->GetSerial());
    EXPECT_EQ(4, module.GetFoundDevice(1)->GetModel());
}

} // namespace RARizaDeviceTestFile
