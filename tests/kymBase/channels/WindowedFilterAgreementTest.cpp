// The windowed filters behind the oximetry and pulse converters, checked against
// plain whole-window evaluations written here: the running mean and range of
// MovingAverageFilter, the Savitzky-Golay dot product, and the pulse converter's
// slew limiter followed by the derivative.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "channels/MovingAverageFilter.h"
#include "channels/UnitsConverterFilters.h"
#include "channels/UnitsConverterOximetry.h"

namespace WindowedFilterAgreementTestFile
{

namespace
{
enum class Input
{
    RandomWords,   // 16-bit sample values as the oximeters deliver them
    RandomSigned,  // any sign, fractional
    Constant,
    Rising,        // every new sample is the largest
    Falling,       // every new sample is the smallest
    Sawtooth,      // rises over a few samples, then drops
};

std::vector<double> MakeInput(Input kind, int count, uint32_t seed)
{
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> word(0, 65535);
    std::uniform_real_distribution<double> any(-5000.0, 5000.0);
    std::vector<double> v(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        double x = 0.0;
        switch (kind)
        {
        case Input::RandomWords: x = word(gen); break;
        case Input::RandomSigned: x = any(gen); break;
        case Input::Constant: x = 1234.5; break;
        case Input::Rising: x = 10.0 + 0.5 * i; break;
        case Input::Falling: x = 1000.0 - 0.75 * i; break;
        case Input::Sawtooth: x = (i % 7) * 3.0 - 4.0; break;
        }
        v[static_cast<size_t>(i)] = x;
    }
    return v;
}

// The window as a plain array of slots, every statistic recomputed over all of them.
struct PlainWindow
{
    explicit PlainWindow(int n) : slots(n >= 1 ? static_cast<size_t>(n) : 0u, 0.0), length(n) {}
    double Add(double x)
    {
        if (slots.empty())
            return x;
        sum -= slots[position];
        slots[position] = x;
        sum += x;
        position = (position + 1) % slots.size();
        return sum / length;
    }
    double Range() const
    {
        if (slots.empty())
            return -std::numeric_limits<double>::infinity();
        double high = slots[0], low = slots[0];
        for (double s : slots)
        {
            high = std::max(high, s);
            low = std::min(low, s);
        }
        return high - low;
    }
    std::vector<double> slots;
    size_t position = 0;
    double sum = 0.0;
    int length;
};

struct WindowCase
{
    int length;
    Input input;
    int samples;
};

std::string Describe(const WindowCase& c)
{
    return "length " + std::to_string(c.length) + ", input " + std::to_string(static_cast<int>(c.input)) +
           ", samples " + std::to_string(c.samples);
}
} // namespace

TEST(WindowedFilterAgreementTest, MovingAverageMeanAndRangeMatchWholeWindow)
{
    const WindowCase cases[] = {
        {-3, Input::RandomSigned, 50},     // below 1: no window
        {0, Input::RandomWords, 50},
        {1, Input::RandomSigned, 200},     // the range of one slot is always 0
        {1, Input::Rising, 20},
        {2, Input::RandomWords, 500},
        {7, Input::RandomSigned, 5},       // fewer samples than the window: zeros take part
        {7, Input::Falling, 5},            // ... and they are the largest values
        {7, Input::Rising, 3},             // ... and the smallest
        {50, Input::RandomSigned, 49},
        {50, Input::Constant, 1000},
        {50, Input::Rising, 1000},         // the newest is always the maximum
        {50, Input::Falling, 1000},        // the newest is always the minimum
        {13, Input::Sawtooth, 13 * 40 + 5},
        {100, Input::RandomWords, 100 * 25 + 37}, // the ring wraps many times
        {1000, Input::RandomSigned, 1000 * 6 + 1},
        // The queues' rings are a power of two long: windows of exactly that, one
        // above (the ring then has room to spare) and one below.
        {64, Input::RandomSigned, 64 * 30 + 3},
        {64, Input::Falling, 64 * 3},
        {65, Input::Rising, 65 * 3 + 1},
        {63, Input::Sawtooth, 63 * 20},
    };
    for (const WindowCase& c : cases)
    {
        SCOPED_TRACE(Describe(c));
        const std::vector<double> in = MakeInput(c.input, c.samples, 7u + static_cast<uint32_t>(c.length));
        MovingAverageFilter f(c.length);
        PlainWindow plain(c.length);
        EXPECT_EQ(f.GetRange(), plain.Range()); // before any sample
        for (size_t i = 0; i < in.size(); ++i)
        {
            ASSERT_EQ(f.Add(in[i]), plain.Add(in[i])) << "mean at sample " << i;
            ASSERT_EQ(f.GetRange(), plain.Range()) << "range at sample " << i;
        }
    }
}

TEST(WindowedFilterAgreementTest, MovingAverageCopiesAndResetsKeepTheirRange)
{
    const std::vector<double> in = MakeInput(Input::RandomSigned, 400, 99u);
    MovingAverageFilter f(30);
    PlainWindow plain(30);
    for (size_t i = 0; i < 170; ++i)
        EXPECT_EQ(f.Add(in[i]), plain.Add(in[i]));

    // A copy continues exactly as the original would, without sharing its state.
    MovingAverageFilter copy(f);
    MovingAverageFilter assigned(5);
    assigned.Add(1e9);
    assigned = f;
    PlainWindow plainCopy = plain;
    for (size_t i = 170; i < in.size(); ++i)
    {
        plain.Add(in[i]);
        f.Add(in[i]);
        const double x = -in[i] * 0.5; // the copies take a different signal
        EXPECT_EQ(copy.Add(x), plainCopy.Add(x));
        assigned.Add(x);
        ASSERT_EQ(f.GetRange(), plain.Range()) << i;
        ASSERT_EQ(copy.GetRange(), plainCopy.Range()) << i;
        ASSERT_EQ(assigned.GetRange(), plainCopy.Range()) << i;
    }

    // A copy made before its original's first pass over the window has ended:
    // the slots not yet written are zeros in the copy too.
    MovingAverageFilter young(50);
    PlainWindow plainYoung(50);
    for (size_t i = 0; i < 20; ++i)
        EXPECT_EQ(young.Add(in[i] + 100.0), plainYoung.Add(in[i] + 100.0));
    MovingAverageFilter youngCopy(young);
    for (size_t i = 20; i < 200; ++i)
    {
        ASSERT_EQ(youngCopy.Add(in[i] + 100.0), plainYoung.Add(in[i] + 100.0)) << i;
        ASSERT_EQ(youngCopy.GetRange(), plainYoung.Range()) << i;
    }

    // A new length starts from zeros again, mid-stream.
    f.SetLength(9);
    PlainWindow fresh(9);
    EXPECT_EQ(f.GetRange(), 0.0);
    for (size_t i = 0; i < 40; ++i)
    {
        EXPECT_EQ(f.Add(in[i] + 3.0), fresh.Add(in[i] + 3.0));
        ASSERT_EQ(f.GetRange(), fresh.Range()) << i;
    }
    f.SetLength(0);
    EXPECT_EQ(f.GetRange(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(f.Add(2.5), 2.5);
}

namespace
{
// Output of a finite-impulse filter whose coefficient k weighs the sample k steps
// old, over a history that starts from zeros, evaluated term by term.
double DotProduct(const std::vector<double>& c, const std::vector<double>& history, size_t newest,
                  double& scale)
{
    long double sum = 0.0L;
    scale = 0.0;
    for (size_t k = 0; k < c.size() && k <= newest; ++k)
    {
        sum += static_cast<long double>(c[k]) * history[newest - k];
        scale += std::fabs(c[k] * history[newest - k]);
    }
    return static_cast<double>(sum);
}

// The converters return floats, and the coefficients are designed in single
// precision: a result may differ from the term-by-term sum by the float rounding of
// the result and by one single-precision step of the terms' total size, no more.
void ExpectClose(float actual, double expected, double scale, size_t i)
{
    const double tolerance = std::fabs(expected) * 2e-7 + scale * 1.2e-7 + 1e-300;
    ASSERT_NEAR(actual, expected, tolerance) << "sample " << i << ", term scale " << scale;
}

struct SmootherCase
{
    float rate;
    int halfWidthMs;
    int selector;
    Input input;
    int wraps; // samples fed, in windows
};
} // namespace

TEST(WindowedFilterAgreementTest, SavitzkyGolayMatchesTermByTermSum)
{
    const SmootherCase cases[] = {
        {1000.0f, 150, 2, Input::RandomWords, 12},   // the pulse converter's derivative, 301 taps
        {1000.0f, 150, 2, Input::Constant, 4},       // a flat line has no slope
        {1000.0f, 150, 2, Input::Rising, 4},
        {1000.0f, 300, 1, Input::RandomSigned, 6},   // the conductance smoother
        {100.0f, 150, 0, Input::Sawtooth, 20},       // the plain moving average
        {10000.0f, 150, 2, Input::RandomSigned, 3},  // an even window length, rounded up
        {10000.0f, 150, 2, Input::Falling, 2},
        {20.0f, 150, 2, Input::RandomWords, 100},    // a handful of taps
    };
    for (const SmootherCase& c : cases)
    {
        SCOPED_TRACE("rate " + std::to_string(c.rate) + ", half width " + std::to_string(c.halfWidthMs) +
                     ", selector " + std::to_string(c.selector));
        CKymHardwareSAVITSKYCh smoother(1.0f, 0.0f, c.rate, c.halfWidthMs, c.selector);
        const std::vector<double>& coefficients = smoother.GetCoefficients();
        ASSERT_GT(coefficients.size(), 2u);
        ASSERT_EQ(static_cast<size_t>(smoother.GetCount()), coefficients.size());
        const int samples = c.wraps * smoother.GetCount() + 11;
        std::vector<double> in = MakeInput(c.input, samples, 3u + static_cast<uint32_t>(c.selector));
        for (double& x : in)
            x = static_cast<float>(x); // the converter takes floats
        for (size_t i = 0; i < in.size(); ++i)
        {
            const float raw = static_cast<float>(in[i]);
            const float got = smoother.Convert(raw);
            double scale = 0.0;
            const double expected = DotProduct(coefficients, in, i, scale);
            ExpectClose(got, expected, scale, i);
        }
    }
}

TEST(WindowedFilterAgreementTest, PulseConverterMatchesLimiterAndDerivative)
{
    struct PulseCase
    {
        float rate;
        Input input;
        int samples;
    };
    const PulseCase cases[] = {
        {1000.0f, Input::RandomWords, 6000},  // large jumps: the limiter works throughout
        {1000.0f, Input::Sawtooth, 4000},     // small steps pass unchanged
        {500.0f, Input::RandomSigned, 5000},
    };
    for (const PulseCase& c : cases)
    {
        SCOPED_TRACE("rate " + std::to_string(c.rate));
        CKymHardwareMu5PulseCh pulse(1.0f, 0.0f, c.rate);
        const CKymHardwareSAVITSKYCh design(1.0f, 0.0f, c.rate, 150, 2);
        const std::vector<double>& coefficients = design.GetCoefficients();
        const std::vector<double> in = MakeInput(c.input, c.samples, 41u);

        // The limited waveform, with the first sample repeated 1000 times before it.
        std::vector<double> limited(1000, static_cast<float>(in[0]));
        float previous = 0.0f, count = 0.0f;
        int32_t direction = 0;
        for (size_t i = 0; i < in.size(); ++i)
        {
            const float x = static_cast<float>(in[i]);
            float t = x;
            if (count > 1000.0f)
            {
                const float d = x - previous;
                if (std::fabs(d) > 100.0f)
                {
                    t = previous + d / 200.0f;
                    direction = static_cast<int32_t>(d);
                }
                else if (direction > 0)
                {
                    t = previous + d / 200.0f;
                    if (previous > x)
                        direction = 0;
                }
                else if (direction < 0)
                {
                    t = previous + d / 200.0f;
                    if (x > previous)
                        direction = 0;
                }
            }
            else
                count += 1.0f;
            previous = t;
            limited.push_back(t);

            const float got = pulse.Convert(x);
            double scale = 0.0;
            const double expected = DotProduct(coefficients, limited, limited.size() - 1, scale);
            ExpectClose(got, expected, scale, i);
        }
        EXPECT_EQ(pulse.GetLimiter().GetPrevious(), previous);
        EXPECT_EQ(pulse.GetLimiter().GetDirection(), direction);
    }
}

TEST(WindowedFilterAgreementTest, SavitzkyGolayRecoversFromNonFiniteSamples)
{
    // A NaN or an infinity spoils exactly the outputs whose window holds it.
    CKymHardwareSAVITSKYCh smoother(1.0f, 0.0f, 1000.0f, 20, 2);
    const std::vector<double>& coefficients = smoother.GetCoefficients();
    const size_t n = coefficients.size();
    std::vector<double> in = MakeInput(Input::RandomWords, static_cast<int>(8 * n), 5u);
    for (double& x : in)
        x = static_cast<float>(x);
    in[n + 3] = std::numeric_limits<double>::quiet_NaN();
    in[3 * n] = std::numeric_limits<double>::infinity();
    in[3 * n + 5] = -std::numeric_limits<double>::infinity();
    in[5 * n + 1] = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < in.size(); ++i)
    {
        const float got = smoother.Convert(static_cast<float>(in[i]));
        double scale = 0.0;
        const double expected = DotProduct(coefficients, in, i, scale);
        if (std::isnan(expected) || std::isinf(expected))
        {
            ASSERT_TRUE(std::isnan(got) || std::isinf(got)) << "sample " << i << " gave " << got;
            continue;
        }
        ExpectClose(got, expected, scale, i);
    }
}

}  // namespace WindowedFilterAgreementTestFile
