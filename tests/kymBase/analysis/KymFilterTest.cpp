#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "analysis/KymFilter.h"
#include "kymBase/channels/SineAmplitude.h"
#include "analysis/CompChannelSettings.h"
#include "kymBase/analysis/SignalReferences.h"

namespace KymFilterTestFile
{

namespace
{
CCompChannelSettings SavGol(double degree, double window, double selector)
{
    CCompChannelSettings s;
    s.m_parameters[0] = degree;
    s.m_parameters[1] = 0.0;
    s.m_parameters[2] = window;
    s.m_parameters[3] = selector;
    s.m_functionType = CCompChannelSettings::FUNCTION_SMOOTHING;
    return s;
}

double SinePeak(CKymFilter& f, double cyclesPerSample, int settle, int measure)
{
    return SineAmplitude([&f](double x) { return f.FilterSample(x); }, cyclesPerSample, settle, measure);
}
} // namespace

TEST(CompChannelSettingsTest, Defaults)
{
    const CCompChannelSettings s;
    EXPECT_EQ(s.m_functionType, 0);
    EXPECT_EQ(s.m_functionOption, 0);
    EXPECT_EQ(s.m_samplingRate, 100.0);
    EXPECT_EQ(s.m_channelName, wxS("Raw"));
    EXPECT_EQ(s.m_expression, wxS("A"));
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(s.GetParameter(n), 0.0);
    EXPECT_EQ(s.GetParameter(0), 0.0);
    EXPECT_EQ(s.GetParameter(5), 0.0);
}

TEST(KymFilterTest, EmptyFilterFiltersNothing)
{
    CKymFilter f;
    EXPECT_FALSE(f.IsDesigned());
    EXPECT_EQ(f.FilterSample(2.5), 2.5);
    EXPECT_EQ(f.FilterHighPass(2.5), 0.0);
    CCompChannelSettings other;
    other.m_functionType = 3; // a window design without a tap count
    EXPECT_FALSE(CKymFilter(other).IsDesigned());
}

// Known quadratic Savitzky-Golay weights for 7 points: smoothing (-2, 3, 6, 7, 6, 3, -2) / 21,
// first derivative (-3, -2, -1, 0, 1, 2, 3) / 28; cubic smoothing equals the quadratic one.
// The coefficients are computed in single precision.
TEST(KymFilterTest, SavitzkyGolayCoefficients)
{
    struct Case
    {
        double degree, window, selector;
        std::vector<double> expected;
    } cases[] = {
        {2, 7, 1, {-2 / 21.0, 3 / 21.0, 6 / 21.0, 7 / 21.0, 6 / 21.0, 3 / 21.0, -2 / 21.0}},
        {3, 7, 1, {-2 / 21.0, 3 / 21.0, 6 / 21.0, 7 / 21.0, 6 / 21.0, 3 / 21.0, -2 / 21.0}},
        {2, 7, 2, {-3 / 28.0, -2 / 28.0, -1 / 28.0, 0, 1 / 28.0, 2 / 28.0, 3 / 28.0}},
        {2, 6, 2, {-3 / 28.0, -2 / 28.0, -1 / 28.0, 0, 1 / 28.0, 2 / 28.0, 3 / 28.0}}, // even -> 7
        {2, 4.9, 0, {0.2, 0.2, 0.2, 0.2, 0.2}},
        {0, 3, 1, {1 / 3.0, 1 / 3.0, 1 / 3.0}},
    };
    for (const Case& c : cases)
    {
        const CKymFilter f(SavGol(c.degree, c.window, c.selector));
        ASSERT_EQ(f.GetCoefficients().size(), c.expected.size()) << c.window;
        for (size_t k = 0; k < c.expected.size(); ++k)
            EXPECT_NEAR(f.GetCoefficients()[k], c.expected[k], 1e-7) << c.degree << " " << c.window << " " << k;
    }
}

TEST(KymFilterTest, SavitzkyGolayLargeWindowStaysAccurate)
{
    // 601 points, quadratic: smoothing weights sum to 1, derivative weights sum
    // to 0 and weigh offset j by j / sum(j^2), to single precision.
    const CKymFilter smooth(SavGol(2, 601, 1));
    double sum = 0.0;
    for (double c : smooth.GetCoefficients())
        sum += c;
    EXPECT_NEAR(sum, 1.0, 2e-6);
    const CKymFilter deriv(SavGol(2, 601, 2));
    double sumSquares = 0.0;
    for (int j = -300; j <= 300; ++j)
        sumSquares += double(j) * j;
    EXPECT_NEAR(deriv.GetCoefficients()[600], 300.0 / sumSquares, 1e-5 * 300.0 / sumSquares);
    EXPECT_NEAR(deriv.GetCoefficients()[300], 0.0, 1e-10);
}

TEST(KymFilterTest, SavitzkyGolayBadArguments)
{
    struct Case
    {
        double degree, window, selector;
        size_t size; // zeros
    } cases[] = {
        {7, 9, 1, 9},    // degree above 6
        {2, 1, 1, 1},    // degree not below the window
        {2, 9, 4, 9},    // derivative order 3 of a quadratic
        {2, 9, -1, 9},   // negative selector
        {-1, 9, 1, 9},   // negative degree
        {2, -5, 1, 0},   // negative window: nothing to size
        {2, std::numeric_limits<double>::quiet_NaN(), 1, 0},
        {2, 1e12, 1, 0}, // absurd window from a file: no huge allocation
    };
    for (const Case& c : cases)
    {
        const CKymFilter f(SavGol(c.degree, c.window, c.selector));
        ASSERT_EQ(f.GetCoefficients().size(), c.size) << c.degree << " " << c.window << " " << c.selector;
        for (double v : f.GetCoefficients())
            EXPECT_EQ(v, 0.0);
    }
}

TEST(KymFilterTest, DesignFirLowPass)
{
    CKymFilter f;
    ASSERT_TRUE(f.DesignFIR(1000.0f, 0.0f, 100.0f, 50, 0));
    EXPECT_EQ(f.GetTapCount(), 51);
    EXPECT_FLOAT_EQ(f.GetLowCutoff(), 0.0f);
    EXPECT_FLOAT_EQ(f.GetHighCutoff(), 0.2f);
    // DC gain 1 once the line has filled.
    double y = 0;
    for (int n = 0; n < 51; ++n)
        y = f.FilterSample(3.0);
    EXPECT_NEAR(y, 3.0, 1e-12);
    // Passband passes, stop band (well above 100 Hz) is attenuated.
    CKymFilter pass;
    pass.DesignFIR(1000.0f, 0.0f, 100.0f, 51, 0);
    EXPECT_NEAR(SinePeak(pass, 0.02, 200, 1000), 1.0, 0.02);
    CKymFilter stop;
    stop.DesignFIR(1000.0f, 0.0f, 100.0f, 51, 0);
    EXPECT_LT(SinePeak(stop, 0.3, 200, 1000), 0.01);
}

TEST(KymFilterTest, HighPassComplement)
{
    CKymFilter f;
    ASSERT_TRUE(f.DesignFIR(1000.0f, 10.0f, 500.0f, 201, 0));
    for (int n = 1; n <= 201; ++n)
        ASSERT_EQ(f.FilterHighPass(7.0), 0.0) << n;
    EXPECT_NEAR(f.FilterHighPass(7.0), 0.0, 1e-12);
    // A sine well above the cut-off comes through, delayed by half the line.
    f.DesignFIR(1000.0f, 10.0f, 500.0f, 201, 0); // a new signal gets a new set-up
    auto highPass = [&f](double x) { return f.FilterHighPass(x); };
    EXPECT_NEAR(SineAmplitude(highPass, 0.1, 400, 2000), 1.0, 0.01);
    // And a sine well below it is removed.
    f.DesignFIR(1000.0f, 10.0f, 500.0f, 201, 0); // a new signal gets a new set-up
    EXPECT_LT(SineAmplitude(highPass, 0.001, 400, 4000), 0.01);
}

TEST(KymFilterTest, DesignFirRejectsArgumentsOutOfRange)
{
    CKymFilter f;
    EXPECT_TRUE(f.DesignFIR(1000.0f, 0.0f, 100.0f, 51, 1)); // every window type designs
    EXPECT_TRUE(f.IsDesigned());
    EXPECT_FALSE(f.DesignFIR(0.0f, 0.0f, 100.0f, 51, 0));
    EXPECT_FALSE(f.DesignFIR(1000.0f, 0.0f, 100.0f, -3, 0));
    EXPECT_FALSE(f.DesignFIR(1000.0f, 0.0f, 100.0f, CKymFilter::MAX_FIR_TAPS + 2, 0));
    EXPECT_EQ(f.FilterSample(4.0), 4.0);
}

// ---------------------------------------------------------------------------
// Window designs, set-up from a record, filtering, response, Savitzky-Golay and the
// window catalogue against numpy and scipy (tests/fixtures/signal).

namespace
{
void ExpectCoefficients(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance,
                        const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    double largest = 0.0;
    for (double v : expected)
        largest = std::max(largest, std::fabs(v));
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(actual[k], expected[k], tolerance * largest) << what << " [" << k << "]";
}

std::string Key(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}
} // namespace

// Low-pass (A), low-pass at the lower cut-off (B) and the response coefficients (C) of
// low-, high-, band-pass and band-stop designs for the windowed types, as
// scipy.signal.firwin makes them with the same window and cut-offs.
TEST(KymFilterTest, WindowDesignsMatchScipy)
{
    const CSignalReferences& refs = CSignalReferences::Get();
    struct Case
    {
        int taps;
        float fLow, fHigh;
        int window, kind;
    } cases[] = {
        {51, 0, 100, 0, 0},    {51, 0, 100, 1, 0},    {51, 0, 100, 2, 0},    {51, 0, 100, 3, 0},
        {51, 0, 100, 4, 0},    {51, 0, 100, 5, 0},    {101, 10, 500, 0, 1},  {101, 10, 500, 4, 1},
        {51, 50, 500, 0, 1},   {61, 50, 150, 0, 2},   {61, 50, 150, 3, 2},   {61, 150, 50, 0, 3},
        {61, 150, 50, 5, 3},
    };
    for (const Case& c : cases)
    {
        CKymFilter f;
        ASSERT_TRUE(f.DesignFIR(1000.0f, c.fLow, c.fHigh, c.taps, c.window));
        EXPECT_EQ(f.GetKind(), c.kind);
        const std::string key =
            "fir." + std::to_string(c.taps) + "." + Key(c.fLow) + "." + Key(c.fHigh) + "." + std::to_string(c.window);
        ExpectCoefficients(f.GetCoefficients(), refs[key + ".a"], 1e-12, key + ".a");
        if (c.fLow > 0.0f)
            ExpectCoefficients(f.GetLowCutCoefficients(), refs[key + ".b"], 1e-12, key + ".b");
        else
            for (double v : f.GetLowCutCoefficients())
                ASSERT_EQ(v, 0.0) << key;
        ExpectCoefficients(f.GetResponseCoefficients(), refs[key + ".c"], 1e-12, key + ".c");
    }
}

// The tap count from a record: made odd, raised in the record to span a period of each
// cut-off (a zero cut-off counts for nothing), and refused when out of range.
TEST(KymFilterTest, SetupFromSettingsTapCount)
{
    struct Case
    {
        double rate, upper, lower, taps;
        int32_t functionType;
        double recordTaps; // param3 afterwards
        int32_t filterTaps; // 0: refused
    } cases[] = {
        {1000, 40, 0, 11, 7, 26, 27},
        {1000, 40, 0, 50, 7, 50, 51},
        {1000, 40, 0, 50.9, 7, 50.9, 51},
        {1000, 300, 20, 11, 7, 51, 51},
        {1000, 0, 0, 11, 7, 11, 11},        // no cut-off: nothing to span
        {1000, 0, 5, 11, 7, 201, 201},
        {1000, 1e-6, 0, 11, 7, 1e9 + 1, 0}, // raised in the record, but beyond the largest filter
        {0, 40, 0, 11, 7, 11, 0},           // no rate
        {1000, 40, 0, 11, 8, 11, 11},       // smoothing: no least count
        {1000, 2, 0, -3, 8, -3, 0},
    };
    for (const Case& c : cases)
    {
        CCompChannelSettings s;
        s.m_samplingRate = c.rate;
        s.m_functionType = c.functionType;
        s.SetParameter(1, c.upper);
        s.SetParameter(2, c.lower);
        s.SetParameter(3, c.taps);
        CKymFilter f;
        EXPECT_EQ(f.SetupFromSettings(s), c.filterTaps > 0) << c.upper << " " << c.lower << " " << c.taps;
        EXPECT_DOUBLE_EQ(s.GetParameter(3), c.recordTaps) << c.upper << " " << c.lower << " " << c.taps;
        EXPECT_EQ(f.GetTapCount(), c.filterTaps) << c.upper << " " << c.lower << " " << c.taps;
        EXPECT_EQ(f.GetCoefficients().size(), static_cast<size_t>(c.filterTaps));
        // The constructor works on a copy: the caller's record keeps its count.
        s.SetParameter(3, c.taps);
        const CKymFilter copy(s);
        EXPECT_DOUBLE_EQ(s.GetParameter(3), c.taps);
        EXPECT_EQ(copy.GetTapCount(), c.filterTaps);
    }
}

// Warm-up and gain: the first taps/2 samples come back unchanged, then a constant
// passes every low-pass and band-stop and vanishes through the high-pass and band-pass;
// FilterHighPass gives 0 for the first taps samples.
TEST(KymFilterTest, WarmUpAndConstantInput)
{
    struct Case
    {
        float fLow, fHigh;
        int window;
        double gain;
    } cases[] = {{0, 100, 0, 1.0}, {0, 100, 4, 1.0}, {0, 100, 15, 1.0}, {20, 500, 3, 0.0}, {20, 150, 0, 0.0},
                 {150, 20, 5, 1.0}};
    for (const Case& c : cases)
    {
        CKymFilter f;
        ASSERT_TRUE(f.DesignFIR(1000.0f, c.fLow, c.fHigh, 101, c.window));
        for (int i = 0; i < 50; ++i)
            ASSERT_EQ(f.FilterSample(4.0 + i), 4.0 + i) << c.fLow << " " << c.fHigh << " " << i;
        for (int i = 0; i < 200; ++i)
            f.FilterSample(2.5);
        // The raised-cosine design keeps its own gain (it is not scaled).
        const double gain = c.window == 15 ? std::accumulate(f.GetCoefficients().begin(), f.GetCoefficients().end(), 0.0)
                                           : c.gain;
        EXPECT_NEAR(f.FilterSample(2.5), 2.5 * gain, 1e-9) << c.fLow << " " << c.fHigh;
    }
    CKymFilter high;
    ASSERT_TRUE(high.DesignFIR(1000.0f, 20.0f, 500.0f, 51, 0));
    for (int i = 0; i < 51; ++i)
        ASSERT_EQ(high.FilterHighPass(3.0 + i), 0.0) << i;
    EXPECT_NE(high.FilterHighPass(1.0), 0.0);
}

// Band-stop (lower cut-off above the upper): a sinusoid between the cut-offs is
// attenuated, ones below and above pass with gain 1.
TEST(KymFilterTest, BandStopResponse)
{
    struct Case { double hz, low, high; } cases[] = {{100, 0.0, 0.02}, {5, 0.97, 1.03}, {350, 0.97, 1.03}};
    for (const Case& c : cases)
    {
        CKymFilter f;
        ASSERT_TRUE(f.DesignFIR(1000.0f, 200.0f, 30.0f, 201, 0));
        const double amplitude = SinePeak(f, c.hz / 1000.0, 400, 2000);
        EXPECT_GE(amplitude, c.low) << c.hz;
        EXPECT_LE(amplitude, c.high) << c.hz;
    }
}

// Window types without a design of their own (11 to 14 and any other number) are a
// pure delay of taps/2 samples; their response is flat at 0 dB.
TEST(KymFilterTest, DelayWindowTypes)
{
    for (int window : {11, 12, 13, 14, 16, -1})
    {
        CKymFilter f;
        ASSERT_TRUE(f.DesignFIR(1000.0f, 0.0f, 100.0f, 21, window));
        std::vector<double> out;
        for (int i = 0; i < 60; ++i)
            out.push_back(f.FilterSample(std::sin(0.3 * i) + i));
        for (int i = 10; i < 60; ++i)
            ASSERT_NEAR(out[i], std::sin(0.3 * (i - 10)) + (i - 10), 1e-12) << window << " " << i;
        std::vector<float> response;
        ASSERT_EQ(f.GetFrequencyResponse(response, 0), 512);
        for (size_t j = 1; j < response.size(); ++j)
            ASSERT_NEAR(response[j], 0.9, 1e-6) << window << " " << j;
    }
}

// A block filtered in one go: output[i] centred on source[i]; output[0] and the last
// taps/2 outputs 0. The high-pass output is the centre sample less scipy's low-pass.
TEST(KymFilterTest, FilterBlockIsDelayCompensated)
{
    CSampleStore source;
    for (int i = 0; i < 300; ++i)
        source.push_back(static_cast<float>(std::sin(0.05 * i) + 0.3 * std::sin(1.9 * i)));
    CKymFilter average(5);
    CSampleStore out;
    average.FilterBlock(source, out, 300);
    ASSERT_EQ(out.size(), 300u);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[298], 0.0f);
    EXPECT_EQ(out[299], 0.0f);
    // The line starts at zeros: the first output also averages one of them.
    EXPECT_NEAR(out[1], (source[0] + source[1] + source[2] + source[3]) / 5.0, 1e-6);
    for (int i = 2; i < 298; ++i)
    {
        const double mean = (source[i - 2] + source[i - 1] + source[i] + source[i + 1] + source[i + 2]) / 5.0;
        ASSERT_NEAR(out[i], mean, 1e-6) << i;
    }

    const std::vector<double>& lowAtF1 = CSignalReferences::Get()["fir.101.10.500.0.b"];
    ASSERT_EQ(lowAtF1.size(), 101u);
    CKymFilter high;
    ASSERT_TRUE(high.DesignFIR(1000.0f, 10.0f, 500.0f, 101, 0));
    CSampleStore highOut(400, 9.0f); // longer than the block: the rest stays
    high.FilterBlock(source, highOut, 300);
    ASSERT_EQ(highOut.size(), 400u);
    for (int i = 1; i < 300 - 50; ++i)
    {
        double low = 0.0;
        for (int k = 0; k < 101; ++k)
            if (i + 50 - k >= 0)
                low += lowAtF1[k] * source[i + 50 - k];
        ASSERT_NEAR(highOut[i], source[i] - low, 1e-6) << i;
    }
    for (int i = 250; i < 300; ++i)
        ASSERT_EQ(highOut[i], 0.0f) << i;
    EXPECT_EQ(highOut[350], 9.0f);
    // A count beyond the source is limited to it; an empty filter copies.
    CKymFilter empty;
    CSampleStore copy;
    empty.FilterBlock(source, copy, 1000);
    EXPECT_EQ(copy, source);
}

// Arrays: the end reflected (the last samples fed again, newest first) completes the
// last taps/2 outputs; a source shorter than the filter stays inside its arrays.
TEST(KymFilterTest, FilterArrayReflectsTheEnd)
{
    const float ramp[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    float out[10];
    std::fill(std::begin(out), std::end(out), -1.0f);
    CKymFilter average(5);
    average.FilterArray(ramp, out, 10);
    // output[1] also averages one of the zeros the line starts with.
    const float expected[10] = {0, 1.2f, 2, 3, 4, 5, 6, 7, (9 + 9 + 8 + 7 + 6) / 5.0f, (8 + 9 + 9 + 8 + 7) / 5.0f};
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(out[i], expected[i]) << i;

    float shortOut[3] = {-1, -1, -1};
    const float shortIn[3] = {1, 2, 3};
    CKymFilter wide(21);
    wide.FilterArray(shortIn, shortOut, 3);
    for (float v : shortOut)
        EXPECT_TRUE(std::isfinite(v));
    wide.FilterArray(shortIn, shortOut, 0);
    wide.FilterArray(nullptr, shortOut, 3);
}

// The response of the 51-tap Hamming low-pass at 0.2 against numpy's transform of
// scipy's coefficients, in display units (0.9 at 0 dB, 0 at -90 dB).
TEST(KymFilterTest, FrequencyResponse)
{
    const CSignalReferences& refs = CSignalReferences::Get();
    CKymFilter f;
    ASSERT_TRUE(f.DesignFIR(1000.0f, 0.0f, 100.0f, 51, 0));
    std::vector<float> out;
    ASSERT_EQ(f.GetFrequencyResponse(out, 0), 512);
    ASSERT_EQ(out.size(), 512u);
    const std::vector<double>& bins = refs["response.bins"];
    const std::vector<double>& values = refs["response.values"];
    ASSERT_FALSE(bins.empty());
    for (size_t i = 0; i < bins.size(); ++i)
        EXPECT_NEAR(out[static_cast<size_t>(bins[i])], values[i], 1e-5) << bins[i];
    EXPECT_NEAR(out[20], 0.9, 0.001); // pass band
    struct Case { int size; int result; size_t points; } cases[] = {
        {1000, -1, 500}, {2048, 1024, 1024}, {-5, 512, 512}, {50, 512, 512}, {64, 32, 32},
        {CKymFilter::MAX_RESPONSE_SIZE * 2, -1, 32}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(f.GetFrequencyResponse(out, c.size), c.result) << c.size;
        EXPECT_EQ(out.size(), c.points) << c.size;
    }
}

TEST(KymFilterTest, Radix2TransformMatchesDirectSum)
{
    for (int size : {1, 2, 8, 64, 256})
    {
        std::vector<double> data(2 * static_cast<size_t>(size));
        for (int k = 0; k < size; ++k)
        {
            data[2 * k] = std::sin(0.9 * k) + 0.1 * k;
            data[2 * k + 1] = std::cos(0.4 * k);
        }
        std::vector<std::complex<long double>> expected(static_cast<size_t>(size));
        for (int k = 0; k < size; ++k)
            for (int j = 0; j < size; ++j)
                expected[k] += std::complex<long double>(data[2 * j], data[2 * j + 1]) *
                               std::polar(1.0L, -2.0L * std::acos(-1.0L) * ((j * k) % size) / size);
        ASSERT_EQ(CKymFilter::Radix2Transform(data.data(), size), 0);
        for (int k = 0; k < size; ++k)
        {
            ASSERT_NEAR(data[2 * k], static_cast<double>(expected[k].real()), 1e-10 * size) << size << " " << k;
            ASSERT_NEAR(data[2 * k + 1], static_cast<double>(expected[k].imag()), 1e-10 * size) << size << " " << k;
        }
    }
    std::vector<double> data(24, 1.0);
    EXPECT_EQ(CKymFilter::Radix2Transform(data.data(), 12), -1);
    EXPECT_EQ(CKymFilter::Radix2Transform(data.data(), 0), -1);
    EXPECT_EQ(CKymFilter::Radix2Transform(data.data(), -8), -1);
    for (double v : data)
        ASSERT_EQ(v, 1.0);
}

// Savitzky-Golay coefficients against scipy.signal.savgol_coeffs in dot order divided by
// the derivative order's factorial (these have no such factor), to single precision.
TEST(KymFilterTest, SavitzkyGolayMatchesScipy)
{
    const CSignalReferences& refs = CSignalReferences::Get();
    struct Case { int np, ld, m; } cases[] = {
        {5, 0, 2}, {5, 0, 0}, {5, 1, 2}, {7, 0, 2}, {7, 1, 2}, {7, 0, 3}, {9, 2, 4},
        {11, 0, 6}, {11, 3, 6}, {25, 1, 3}, {31, 0, 4}, {13, 2, 2}, {6, 0, 2}, {3, 0, 2}};
    for (const Case& c : cases)
    {
        CKymFilter f(c.np);
        f.SavitzkyGolay(c.np, c.ld, c.m);
        const std::vector<double>& expected =
            refs["savgol." + std::to_string(c.np) + "." + std::to_string(c.ld) + "." + std::to_string(c.m)];
        ASSERT_FALSE(expected.empty());
        std::vector<double> actual(f.GetCoefficients().begin(), f.GetCoefficients().begin() + expected.size());
        ExpectCoefficients(actual, expected, 1e-5, "savgol " + std::to_string(c.np) + " " + std::to_string(c.ld) +
                                                       " " + std::to_string(c.m));
    }
    // The worked examples, exactly as fractions.
    CKymFilter five(5);
    five.SavitzkyGolay(5, 0, 2);
    const double smooth[5] = {-3 / 35.0, 12 / 35.0, 17 / 35.0, 12 / 35.0, -3 / 35.0};
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(five.GetCoefficients()[k], smooth[k], 1e-7);
    five.SavitzkyGolay(5, 1, 2); // proportional to -2 .. 2, the left end first
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(five.GetCoefficients()[k], (k - 2) / 10.0, 1e-7);
    five.SavitzkyGolay(5, 0, 0);
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(five.GetCoefficients()[k], 0.2, 1e-7);
}

// Arguments out of range print the message and leave A as it was.
TEST(KymFilterTest, SavitzkyGolayBadArgumentsLeaveCoefficients)
{
    struct Case { int np, ld, m; } cases[] = {
        {5, 0, 6}, {5, 0, 7}, {5, 3, 2}, {5, -1, 2}, {0, 0, 0}, {-7, 0, 2}, {1, 0, 2},
        {CKymFilter::MAX_FIR_TAPS + 2, 0, 2},
        {5001, 0, 6}}; // moments beyond single precision
    for (const Case& c : cases)
    {
        CKymFilter f(7);
        const std::vector<double> before = f.GetCoefficients();
        testing::internal::CaptureStdout();
        f.SavitzkyGolay(c.np, c.ld, c.m);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n Bad args in savgol.\n") << c.np << " " << c.m;
        EXPECT_EQ(f.GetCoefficients(), before) << c.np << " " << c.m;
    }
    // Within range a short coefficient set grows to the window.
    CKymFilter small(3);
    small.SavitzkyGolay(9, 0, 2);
    EXPECT_EQ(small.GetCoefficients().size(), 9u);
}

TEST(KymFilterTest, SetupSmoothing)
{
    CKymFilter f;
    ASSERT_TRUE(f.SetupSmoothing(6)); // made odd: 7
    EXPECT_EQ(f.GetWindowType(), 1);
    EXPECT_EQ(f.GetTapCount(), 7);
    const double expected[7] = {-2 / 21.0, 3 / 21.0, 6 / 21.0, 7 / 21.0, 6 / 21.0, 3 / 21.0, -2 / 21.0};
    for (int k = 0; k < 7; ++k)
        EXPECT_NEAR(f.GetCoefficients()[k], expected[k], 1e-7);
    EXPECT_FALSE(f.SetupSmoothing(0));
    EXPECT_FALSE(f.IsDesigned());
}

// The window catalogue against its own definition written out again in python.
TEST(KymFilterTest, WindowCatalogue)
{
    const CSignalReferences& refs = CSignalReferences::Get();
    struct Case { int N, kind; double a, b; bool normalise; } cases[] = {
        {21, 0, 0, 0, false}, {21, 1, 0, 0, false},  {21, 2, 0, 0, false},  {21, 3, 0, 0, false},
        {21, 4, 0, 0, false}, {21, 5, 0, 0, false},  {21, 6, 0, 0, false},  {21, 7, 0, 0, false},
        {21, 8, 0, 0, false}, {21, 9, 0, 0, false},  {21, 10, 0, 0, false}, {21, 11, 0, 0, false},
        {21, 6, 0, 2, false}, {101, 0, 0.5, 0, false}, {101, 3, 0.5, 0, true}, {101, 10, 0.5, 0, false},
        {101, 11, 0.25, 0, true}, {20, 4, 0.3, 0, false}, {20, 1, 0.7, 0, false}, {20, 10, 0, 0, true},
        {21, 5, 0, 0, true}};
    for (const Case& c : cases)
    {
        std::vector<double> w(static_cast<size_t>(c.N), 1.0);
        CKymFilter::ApplyWindow(w, c.N, c.kind, c.a, c.b, c.normalise);
        const std::string key = "window." + std::to_string(c.N) + "." + std::to_string(c.kind) + "." + Key(c.a) +
                                "." + Key(c.b) + "." + std::to_string(c.normalise ? 1 : 0);
        ExpectCoefficients(w, refs[key], 1e-12, key);
    }
    // a = 0.5 over 101: 25 tapered points at each end, 51 untapered ones of weight 1.
    std::vector<double> w(101, 1.0);
    CKymFilter::ApplyWindow(w, 101, 0, 0.5, 0.0, false);
    for (int i = 0; i < 101; ++i)
        if (i < 25 || i > 75)
            ASSERT_LT(w[i], 1.0) << i;
        else
            ASSERT_EQ(w[i], 1.0) << i;
    // Kinds above 11 change nothing; a count beyond the vector stays inside it;
    // out-of-range taper and exponent are limited.
    std::vector<double> v(9, 2.0);
    CKymFilter::ApplyWindow(v, 9, 12, 0.0, 0.0, true);
    EXPECT_EQ(v, std::vector<double>(9, 2.0));
    CKymFilter::ApplyWindow(v, 50, 3, 7.0, -3.0, false);
    EXPECT_EQ(v.size(), 9u);
    CKymFilter::ApplyWindow(v, 9, 6, std::numeric_limits<double>::quiet_NaN(), 1e9, true);
    for (double x : v)
        EXPECT_TRUE(std::isfinite(x));

    // The windowed-sinc low-pass with the filter's window type as the catalogue kind.
    for (int kind : {0, 6, 11})
    {
        CKymFilter f;
        ASSERT_TRUE(f.DesignFIR(1000.0f, 0.0f, 100.0f, 31, kind));
        std::vector<double> out;
        f.DesignWindowedSinc(out, 0.25f, 1.5);
        ExpectCoefficients(out, refs["windowedsinc.31." + std::to_string(kind)], 1e-12, "sinc " + std::to_string(kind));
    }
    const std::vector<double>& x = refs["besseli0.x"];
    const std::vector<double>& series = refs["besseli0.series"];
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(CKymFilter::BesselI0(x[i]), series[i], 1e-12 * series[i]) << x[i];
    EXPECT_EQ(CKymFilter::Sinc(0.0), 1.0);
    EXPECT_EQ(CKymFilter::Sinc(9e-6), 1.0);
    EXPECT_DOUBLE_EQ(CKymFilter::Sinc(M_PI / 2), 2.0 / M_PI);
    EXPECT_EQ(CKymFilter::MinFloat(1.0f, 2.0f), 1.0f);
    EXPECT_EQ(CKymFilter::MinFloat(3.0f, -2.0f), -2.0f);
}

// Window type 15: the raised-cosine low-pass as written, in single precision, unscaled;
// with a lower cut-off it is a pure delay.
TEST(KymFilterTest, RaisedCosineLowPass)
{
    CKymFilter f;
    ASSERT_TRUE(f.DesignFIR(1000.0f, 0.0f, 125.0f, 31, 15));
    ExpectCoefficients(f.GetCoefficients(), CSignalReferences::Get()["raisedcosine.31.125"], 1e-7, "raised cosine");
    ASSERT_TRUE(f.DesignFIR(1000.0f, 10.0f, 125.0f, 31, 15));
    for (int k = 0; k < 31; ++k)
        EXPECT_EQ(f.GetCoefficients()[k], k == 15 ? 1.0 : 0.0) << k;
}

// Notches at the mains frequency and its third harmonic, and at the second with `second`.
TEST(KymFilterTest, NotchMains)
{
    struct Case { double hz; bool second; double low, high; } cases[] = {
        {50, false, 0.0, 0.02}, {150, false, 0.0, 0.02}, {100, false, 0.9, 1.1}, {100, true, 0.0, 0.02},
        {20, true, 0.9, 1.1}, {300, true, 0.9, 1.1}};
    for (const Case& c : cases)
    {
        const int count = 20000;
        std::vector<float> in(count), out(count);
        for (int i = 0; i < count; ++i)
            in[i] = static_cast<float>(std::sin(2.0 * M_PI * c.hz * i / 1000.0));
        CKymFilter::NotchMains(in.data(), out.data(), count, 1000, 50, c.second);
        double sumSquares = 0.0;
        for (int i = count / 2; i < count; ++i)
            sumSquares += out[i] * out[i];
        const double amplitude = std::sqrt(2.0 * sumSquares / (count / 2));
        EXPECT_GE(amplitude, c.low) << c.hz << " " << c.second;
        EXPECT_LE(amplitude, c.high) << c.hz << " " << c.second;
    }
    // No rate: the samples pass unchanged.
    const float in[3] = {1, 2, 3};
    float out[3] = {};
    CKymFilter::NotchMains(in, out, 3, 0, 50, true);
    EXPECT_EQ(out[2], 3.0f);
}

// Designs that would divide by zero (no upper cut-off above 0) keep finite coefficients,
// and a filter without taps passes samples through.
TEST(KymFilterTest, DegenerateDesignsStayFinite)
{
    struct Case { float fLow, fHigh; int taps, window; } cases[] = {
        {0, 0, 51, 0}, {0, 0, 1, 0}, {0, 100, 1, 4}, {100, 100, 51, 0}, {-10, 100, 51, 2}, {0, 2000, 51, 3}};
    for (const Case& c : cases)
    {
        CKymFilter f;
        ASSERT_TRUE(f.DesignFIR(1000.0f, c.fLow, c.fHigh, c.taps, c.window));
        for (const std::vector<double>* set : {&f.GetCoefficients(), &f.GetLowCutCoefficients(), &f.GetResponseCoefficients()})
            for (double v : *set)
                ASSERT_TRUE(std::isfinite(v)) << c.fLow << " " << c.fHigh << " " << c.taps;
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(std::isfinite(f.FilterSample(1.0)));
        std::vector<float> response;
        EXPECT_GT(f.GetFrequencyResponse(response, 0), 0);
        for (float v : response)
            ASSERT_TRUE(std::isfinite(v));
    }
    CKymFilter nan;
    EXPECT_FALSE(nan.DesignFIR(1000.0f, std::numeric_limits<float>::quiet_NaN(), 100.0f, 51, 0));
    EXPECT_FALSE(nan.IsDesigned());
    CKymFilter none;
    EXPECT_EQ(none.FilterSample(2.0), 2.0);
    EXPECT_EQ(none.FilterHighPass(2.0), 0.0);
    EXPECT_FALSE(none.InitDelayLines(0));
    EXPECT_TRUE(none.InitDelayLines(4));
    EXPECT_EQ(none.GetTapCount(), 5);
    EXPECT_DOUBLE_EQ(none.GetCoefficients()[0], 0.2);
}

}  // namespace KymFilterTestFile
