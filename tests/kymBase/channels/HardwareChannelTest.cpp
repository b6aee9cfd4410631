#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "acquisition/AnalogInChannel.h"
#include "channels/HardwareChannel.h"

namespace HardwareChannelTestFile
{

namespace
{
// A channel whose single mode converts one to one (units = raw).
CHardwareChannel OneToOne()
{
    CHardwareChannel ch;
    ch.SetModeLimits(-1, 1.0f, 1.0f, 0.0f, 0.0f);
    return ch;
}

// Feeds k raw samples per output sample and returns the averages.
template <typename F>
std::vector<double> Feed(CHardwareChannel& ch, int k, int outputs, F raw)
{
    std::vector<double> out;
    int n = 0;
    for (int i = 0; i < outputs; ++i)
    {
        for (int j = 0; j < k; ++j, ++n)
            ch.AddFloatSample(static_cast<float>(raw(n)));
        out.push_back(ch.TakeAverage());
    }
    return out;
}

// Amplitude of the averaged output of a unit sine, after the start-up.
double SineGain(CHardwareChannel& ch, int k, double rate, double hz)
{
    const auto out = Feed(ch, k, 400, [&](int n) { return std::sin(2 * std::numbers::pi * hz * n / rate); });
    double peak = 0;
    for (size_t i = 100; i < out.size(); ++i)
        peak = std::max(peak, std::fabs(out[i]));
    return peak;
}
} // namespace

TEST(HardwareChannel, DefaultModeAndCalibration)
{
    CHardwareChannel ch;
    int n = 0;
    ch.GetModeCount(n);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(ch.GetModeName(), wxS("Record"));
    EXPECT_EQ(ch.GetModeUnits(), wxS("Volts"));
    EXPECT_EQ(ch.GetMode(), 0);
    EXPECT_FALSE(ch.HasConverter());

    EXPECT_EQ(ch.SetMode(0), 0);
    EXPECT_TRUE(ch.HasConverter());
    EXPECT_FLOAT_EQ(ch.GetSlope(), 10.0f / 65535.0f);
    EXPECT_FLOAT_EQ(ch.GetOffset(), -5.0f);
    EXPECT_FLOAT_EQ(ch.RawToUnits(0), -5.0f);
    EXPECT_NEAR(ch.RawToUnits(65535), 5.0f, 1e-5);

    // 0 and 65535 average to the middle of the range; a second average has no samples.
    ch.AddSample(uint16_t{0});
    ch.AddSample(uint16_t{65535});
    EXPECT_NEAR(ch.TakeAverage(), 0.0, 1e-6);
    EXPECT_TRUE(std::isnan(ch.TakeAverage()));

    // A run that stopped in the middle of an average leaves nothing for the next run.
    ch.AddSample(uint16_t{65535});
    EXPECT_EQ(ch.SetSampling(1.0f, 1000.0f, 0), 0);
    ch.AddSample(uint16_t{0});
    EXPECT_FLOAT_EQ(static_cast<float>(ch.TakeAverage()), -5.0f);
}

TEST(HardwareChannel, RawWordWidths)
{
    CHardwareChannel ch = OneToOne();
    ch.SetMode(0);
    struct Row
    {
        double expected;
        std::function<void()> add;
    };
    const Row rows[] = {
        {65535.0, [&] { ch.AddSample(uint16_t{65535}); }},
        {-1.0, [&] { ch.AddSample(int16_t{-1}); }},
        {-32768.0, [&] { ch.AddSample(int16_t{-32768}); }},
        {4294967296.0, [&] { ch.AddSample(uint32_t{4294967295u}); }}, // nearest float
        {-2147483648.0, [&] { ch.AddSample(int32_t{INT32_MIN}); }},
        {16777216.0, [&] { ch.AddSample(int32_t{16777217}); }},
    };
    for (const Row& row : rows)
    {
        row.add();
        EXPECT_EQ(ch.TakeAverage(), row.expected);
    }
}

TEST(HardwareChannel, SamplingSetsRatesAndAntiAliasingFilter)
{
    CHardwareChannel ch;
    EXPECT_EQ(ch.SetSampling(10.0f, 100.0f, 0), 0);
    EXPECT_FLOAT_EQ(ch.GetRate(), 1000.0f);
    EXPECT_FLOAT_EQ(ch.GetOutputRate(), 100.0f);
    EXPECT_FLOAT_EQ(ch.GetCutoffFraction(), 0.05f);
    EXPECT_FALSE(ch.GetFilter().IsPassThrough());
    EXPECT_TRUE(ch.HasConverter());

    EXPECT_EQ(ch.SetSampling(1.0f, 100.0f, 0), 0);
    EXPECT_FLOAT_EQ(ch.GetCutoffFraction(), 0.5f);
    EXPECT_TRUE(ch.GetFilter().IsPassThrough());

    // An invalid mode keeps the filter set-up and reports 22.
    EXPECT_EQ(ch.SetSampling(10.0f, 100.0f, 3), CHardwareChannel::ERR_INVALID_MODE);
    EXPECT_FLOAT_EQ(ch.GetCutoffFraction(), 0.05f);
}

// The sample path: raw words at the oversampled rate pass the converter and the
// anti-aliasing low-pass, and each output sample is the mean of the filtered values.
TEST(HardwareChannel, ConstantThroughOversampledPath)
{
    CHardwareChannel ch; // default mode: raw 0..65535 -> -5..5 V
    ASSERT_EQ(ch.SetSampling(10.0f, 100.0f, 0), 0);
    const float units = 40000.0f * ch.GetSlope() + ch.GetOffset();
    const auto out = Feed(ch, 10, 50, [](int) { return 40000.0; });
    for (double v : out)
        EXPECT_NEAR(v, units, 1e-6);
}

TEST(HardwareChannel, RampAveragesWithoutFilter)
{
    CHardwareChannel ch = OneToOne();
    ASSERT_EQ(ch.SetSampling(1.0f, 1000.0f, 0), 0); // pass-through
    const auto out = Feed(ch, 4, 5, [](int n) { return static_cast<double>(n); });
    const double expected[] = {1.5, 5.5, 9.5, 13.5, 17.5};
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_DOUBLE_EQ(out[i], expected[i]);
}

// A ramp through the low-pass: after the start-up every output rises by exactly
// k x slope per output sample and lags the window's mid-point by the filter's
// constant group delay (a few raw samples).
TEST(HardwareChannel, RampThroughLowPassLagsByConstantDelay)
{
    CHardwareChannel ch = OneToOne();
    ASSERT_EQ(ch.SetSampling(10.0f, 100.0f, 0), 0);
    const double a = 0.5;
    const auto out = Feed(ch, 10, 60, [&](int n) { return 100.0 + a * n; });
    std::vector<double> lag;
    for (size_t i = 20; i < out.size(); ++i)
    {
        const double mid = 100.0 + a * (10.0 * i + 4.5);
        lag.push_back((mid - out[i]) / a);
    }
    for (double d : lag)
    {
        EXPECT_NEAR(d, lag.front(), 1e-6);
        EXPECT_GT(d, 5.0); // about 6.7 samples for this fourth-order Bessel low-pass
        EXPECT_LT(d, 9.0);
    }
}

TEST(HardwareChannel, LowPassRejectsAboveHalfTheOutputRate)
{
    CHardwareChannel filtered = OneToOne();
    ASSERT_EQ(filtered.SetSampling(10.0f, 100.0f, 0), 0);
    CHardwareChannel plain = OneToOne();
    ASSERT_EQ(plain.SetSampling(1.0f, 1000.0f, 0), 0);

    EXPECT_GT(SineGain(filtered, 10, 1000.0, 2.0), 0.95); // well inside the pass band
    const double alias = SineGain(filtered, 10, 1000.0, 130.0);
    const double unfiltered = SineGain(plain, 10, 1000.0, 130.0);
    EXPECT_LT(alias, 0.05);
    EXPECT_GT(unfiltered, 0.15); // averaging alone lets it alias
}

TEST(HardwareChannel, ModeBandwidthOnlyNarrowsTheFilter)
{
    CHardwareChannel ch;
    ch.SetModeCount(2, 0);
    ChannelModeInfo info = {10.0f, -10.0f, 10.0, 65535.0, -10.0, 0.0, 1, wxS("V"), wxS("x"), 0};
    ch.AddMode(info, wxS("uS"), wxS("GSR"), 0, 100, 0, 102);
    ch.AddMode(info, wxS("V"), wxS("Plain"), 0, 0, 0, 0);
    ASSERT_EQ(ch.SetSampling(1.0f, 1000.0f, 0), 0);
    EXPECT_FLOAT_EQ(ch.GetCutoffFraction(), 0.005f);
    EXPECT_FALSE(ch.GetFilter().IsPassThrough());
    EXPECT_EQ(ch.SetMode(1), 0);
    EXPECT_FLOAT_EQ(ch.GetCutoffFraction(), 0.005f);
}

TEST(HardwareChannel, ModeOperationsOutsideTheList)
{
    CHardwareChannel ch;
    ch.SetModeCount(2, 0);
    ChannelModeInfo info = {10.0f, -10.0f, 10.0, 65535.0, -10.0, 0.0, 1, wxS("V"), wxS("a"), 7};
    ch.AppendMode(info);
    info.m_name = wxS("b");
    ch.AppendMode(info);
    EXPECT_EQ(ch.SetMode(5), CHardwareChannel::ERR_INVALID_MODE);
    EXPECT_EQ(ch.GetMode(), 0);
    EXPECT_EQ(ch.SetModeHardwareCode(2, 1, true), CHardwareChannel::ERR_INVALID_MODE);
    EXPECT_EQ(ch.SetModeHardwareCode(1, 42, true), 0);
    int code = 0;
    EXPECT_EQ(ch.GetModeHardwareCode(code), 0);
    EXPECT_EQ(code, 42);

    ch.SetModeLimits(-1, 100.0f, 1000.0f, 0.0f, 0.0f);
    EXPECT_NEAR(ch.GetSlope(), 0.1f, 1e-7);
    EXPECT_NEAR(ch.GetOffset(), 0.0f, 1e-5);

    // Equal raw points make the mode one to one instead of dividing by zero.
    ch.SetModeLimits(-1, 3.0f, 7.0f, 3.0f, 7.0f);
    EXPECT_TRUE(std::isfinite(ch.GetSlope()));
    ch.AddFloatSample(2.5f);
    EXPECT_TRUE(std::isfinite(ch.TakeAverage()));

    // GetModeAt(-1) lowers a mode index beyond the list.
    std::vector<CChannelMode> one(1, ch.GetModes()[0]);
    ch.SetModes(one);
    ASSERT_NE(ch.GetModeAt(-1), nullptr);
    EXPECT_EQ(ch.GetMode(), 0);
    EXPECT_EQ(ch.GetModeAt(3), nullptr);
}

// A copy has no converter; samples added before a mode operation use the copied
// calibration instead of crashing.
TEST(HardwareChannel, CopyHasNoConverterButAcceptsSamples)
{
    CHardwareChannel ch;
    ch.SetSampling(10.0f, 100.0f, 0);
    ch.SetName(wxS("A1"));
    CAnalogInChannel copy(ch);
    EXPECT_FALSE(copy.HasConverter());
    EXPECT_EQ(copy.GetName(), wxS("A1"));
    EXPECT_FLOAT_EQ(copy.GetRate(), 1000.0f);
    EXPECT_TRUE(copy.GetFilter().IsPassThrough());
    copy.AddSample(uint16_t{65535});
    EXPECT_NEAR(copy.TakeAverage(), 5.0, 1e-5);

    CHardwareChannel assigned;
    assigned.SetMode(0);
    assigned = ch;
    EXPECT_FALSE(assigned.HasConverter());
    EXPECT_FLOAT_EQ(assigned.GetRate(), 1000.0f); // the default, not the copied rate
}

TEST(HardwareChannel, HardwareFilterNamesAndReset)
{
    CHardwareChannel ch;
    ch.AddHardwareFilter(HardwareFilterRecord(3, wxS("50 Hz")));
    wxArrayString names;
    int n = 3;
    ch.GetHardwareFilterNames(names, n);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], wxS("50 Hz"));
    EXPECT_EQ(names[1], wxS("NoFilter"));
    EXPECT_EQ(names[2], wxS("NoFilter"));

    HardwareFilterRecord longName(1, wxString(L'x', 150));
    EXPECT_EQ(longName.GetName().length(), 100u);

    ch.SetSampling(10.0f, 100.0f, 0);
    ch.Reset();
    EXPECT_FALSE(ch.HasConverter());
    EXPECT_FLOAT_EQ(ch.GetRate(), 1000.0f);
    EXPECT_FLOAT_EQ(ch.GetCutoffFraction(), 1.0f);
    int filters = -1;
    ch.GetHardwareFilterCount(filters);
    EXPECT_EQ(filters, 0);
}

TEST(HardwareChannel, FillOptionsRebuildsOrMerges)
{
    CHardwareChannel ch;
    ch.SetModeCount(2, 0);
    ChannelModeInfo info = {10.0f, -10.0f, 10.0, 65535.0, -10.0, 0.0, 1, wxS("V"), wxS("x"), 0};
    ch.AddMode(info, wxS("V"), wxS("Ten"), 0, 0, 0, 4);
    ch.AddMode(info, wxS("V"), wxS("One"), 0, 0, 0, 4);

    // Rebuild: "Off" and the channel's mode names, option type the mode's code.
    wxArrayString names;
    int type = 0;
    std::vector<CChannelMode> modes;
    ch.FillOptions(names, type, modes);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[2], wxS("One"));
    EXPECT_EQ(type, 4);
    EXPECT_EQ(modes.size(), 2u);

    // Merge: a user's extra mode stays after the channel's default modes.
    CChannelMode extra = modes[0];
    extra.m_name = wxS("User");
    modes.push_back(extra);
    names.Add(wxS("User"));
    ch.FillOptions(names, type, modes);
    EXPECT_EQ(type, 4);
    ASSERT_EQ(modes.size(), 3u);
    EXPECT_EQ(ch.GetModes().size(), 3u);
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[1], wxS("Ten"));
    EXPECT_EQ(names[3], wxS("User"));
}

}  // namespace HardwareChannelTestFile
