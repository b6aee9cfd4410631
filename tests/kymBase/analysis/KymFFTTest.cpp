#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <thread>
#include <vector>

#include "analysis/FFTPlan.h"
#include "analysis/KymFFT.h"
#include "foundation/CpuFeatures.h"
#include "foundation/ResultCodes.h"
#include "kymBase/analysis/SignalReferences.h"

namespace KymFFTTestFile
{

namespace
{
// The test signal of the reference script, same formula.
void TestSignal(int n, std::vector<double>& re, std::vector<double>& im)
{
    re.assign(static_cast<size_t>(n), 0.0);
    im.assign(static_cast<size_t>(n), 0.0);
    for (int j = 0; j < n; ++j)
    {
        re[j] = std::sin(0.37 * j) + 0.5 * std::cos(1.3 * j + 0.4) + 0.2 * ((j * 7919LL) % 13 - 6) / 6.0;
        im[j] = 0.3 * std::cos(0.11 * j) - 0.1 * static_cast<double>((j * 104729LL) % 7 - 3);
    }
}

// Direct evaluation of the transform, in long double. The n roots of unity it
// multiplies by are computed once each (the same values for every j * k of one
// residue), not once per term: the sum stays the direct one.
std::vector<std::complex<long double>> Dft(const std::vector<std::complex<long double>>& x, int sign)
{
    const size_t n = x.size();
    std::vector<std::complex<long double>> X(n);
    const long double pi = std::acos(-1.0L);
    std::vector<std::complex<long double>> roots(n);
    for (size_t m = 0; m < n; ++m)
        roots[m] = std::polar(1.0L, sign * 2.0L * pi * static_cast<long double>(m) / n);
    for (size_t k = 0; k < n; ++k)
        for (size_t j = 0; j < n; ++j)
            X[k] += x[j] * roots[(j * k) % n];
    return X;
}

// The bins of the reference records `key` (.bins, .re, .im): re and im at each within
// 1e-12 of the largest reference bin.
void ExpectReferenceBins(const std::string& key, const std::vector<double>& re, const std::vector<double>& im,
                         const std::string& what)
{
    const CSignalReferences& refs = CSignalReferences::Get();
    const std::vector<double>& bins = refs[key + ".bins"];
    const std::vector<double>& expectRe = refs[key + ".re"];
    const std::vector<double>& expectIm = refs[key + ".im"];
    ASSERT_FALSE(bins.empty()) << key;
    double largest = 0.0;
    for (size_t i = 0; i < bins.size(); ++i)
        largest = std::max(largest, std::hypot(expectRe[i], expectIm[i]));
    for (size_t i = 0; i < bins.size(); ++i)
    {
        const size_t k = static_cast<size_t>(bins[i]);
        EXPECT_NEAR(re[k], expectRe[i], 1e-12 * largest) << what << " bin " << k;
        EXPECT_NEAR(im[k], expectIm[i], 1e-12 * largest) << what << " bin " << k;
    }
}
} // namespace

// Scaled forward transforms of many lengths (square factors, square-free ones, odd
// factors 3, 5, 7, 11, 23, 1024, 1600, 4096 and 65536) against numpy.fft.fft times 2/n.
TEST(KymFFTTest, ForwardTransformMatchesNumpy)
{
    const CSignalReferences& refs = CSignalReferences::Get();
    ASSERT_TRUE(refs.IsLoaded());
    for (int n : {2, 3, 4, 5, 6, 7, 12, 16, 23, 25, 100, 154, 210, 243, 308, 529, 1000, 1024, 1600, 4096, 65536})
    {
        std::vector<double> re, im;
        TestSignal(n, re, im);
        CKymFFT fft;
        ASSERT_EQ(fft.ForwardTransform(re.data(), im.data(), n), vgf::RESULT_OK) << n;
        ExpectReferenceBins("fft." + std::to_string(n), re, im, std::to_string(n));
    }
}

// The real part of the test signal through ForwardRealTransform (half-length plans
// from 32 points on, both vector widths), against numpy.fft.fft of it times 2/n:
// bins of both halves, whatever im held before.
TEST(KymFFTTest, RealTransformMatchesNumpy)
{
    for (const bool baseline : {false, true})
    {
        vgf::LimitToBaselineVectors(baseline);
        for (int n : {64, 256, 1024, 65536})
        {
            std::vector<double> re, im;
            TestSignal(n, re, im);
            std::fill(im.begin(), im.end(), -3.0);
            CKymFFT fft;
            ASSERT_EQ(fft.ForwardRealTransform(re.data(), im.data(), n), vgf::RESULT_OK) << n;
            ExpectReferenceBins("rfft." + std::to_string(n), re, im,
                                std::to_string(n) + (baseline ? " baseline" : ""));
        }
    }
    vgf::LimitToBaselineVectors(false);
}

// Two threads transform at once, as the acquisition worker and a window do: each its
// own tones, its lengths in its own order, both starting together on a length no
// plan exists for yet, so that both build it at the same moment (and one of them
// longer than the scratch a thread keeps). Every result is the known spectrum of its
// tones (complex and real transforms), and both threads are given the same plan.
TEST(KymFFTTest, TwoThreadsTransformAtOnce)
{
    const std::vector<int> lengths = {1 << 19, 16, 64, 256, 1024, 4096, 1 << 17};
    constexpr int ROUNDS = 30;
    struct CCase
    {
        int n = 0;
        int bin = 0;
        std::vector<double> re, im, real; // tones in (re, im); a cosine at `bin` in real
        std::complex<double> tones[2];
        int bins[2] = {0, 0};
    };
    // Thread t's tones at bins 3 + t and n - 5 - 2t, its cosine at bin 5 + t.
    auto makeCase = [](int n, int t) {
        CCase c;
        c.n = n;
        c.bins[0] = 3 + t;
        c.bins[1] = n - 5 - 2 * t;
        c.tones[0] = {1.0 + t, -0.5};
        c.tones[1] = {0.25, 2.0 - t};
        c.bin = 5 + t;
        c.re.assign(static_cast<size_t>(n), 0.0);
        c.im.assign(static_cast<size_t>(n), 0.0);
        c.real.assign(static_cast<size_t>(n), 0.0);
        const long double twoPi = 2.0L * std::acos(-1.0L);
        for (int j = 0; j < n; ++j)
        {
            for (int m = 0; m < 2; ++m)
            {
                const long double angle = twoPi * ((static_cast<long long>(c.bins[m]) * j) % n) / n;
                const std::complex<long double> v = std::complex<long double>(c.tones[m]) * std::polar(1.0L, angle);
                c.re[static_cast<size_t>(j)] += static_cast<double>(v.real());
                c.im[static_cast<size_t>(j)] += static_cast<double>(v.imag());
            }
            c.real[static_cast<size_t>(j)] =
                static_cast<double>(std::cos(twoPi * ((static_cast<long long>(c.bin) * j) % n) / n));
        }
        return c;
    };
    std::atomic<int> ready{0};
    const CFFTPlan* firstPlan[2] = {nullptr, nullptr};
    int faults[2] = {0, 0};
    auto work = [&](int t) {
        std::vector<CCase> cases;
        for (size_t i = 0; i < lengths.size(); ++i)
            cases.push_back(makeCase(lengths[t == 0 || i == 0 ? i : lengths.size() - i], t));
        ready.fetch_add(1);
        while (ready.load() < 2)
            std::this_thread::yield();
        firstPlan[t] = &CFFTPlan::Get(lengths[0]);
        CKymFFT fft;
        for (int round = 0; round < ROUNDS; ++round)
            for (const CCase& c : cases)
            {
                if (c.n == lengths[0] && round > 0)
                    continue;
                const size_t n = static_cast<size_t>(c.n);
                std::vector<double> re = c.re, im = c.im;
                if (fft.Transform(re.data(), im.data(), c.n, c.n, c.n, -1) != vgf::RESULT_OK)
                    ++faults[t];
                for (size_t k = 0; k < n; ++k)
                {
                    std::complex<double> expected;
                    for (int m = 0; m < 2; ++m)
                        if (static_cast<size_t>(c.bins[m]) == k)
                            expected = c.tones[m] * static_cast<double>(c.n);
                    if (std::abs(std::complex<double>(re[k], im[k]) - expected) > 1e-10 * c.n)
                        ++faults[t];
                }
                std::vector<double> r = c.real, i(n, 5.0);
                if (fft.ForwardRealTransform(r.data(), i.data(), c.n) != vgf::RESULT_OK)
                    ++faults[t];
                for (size_t k = 0; k < n; ++k)
                {
                    const double expected = (k == static_cast<size_t>(c.bin) || k == n - c.bin) ? 1.0 : 0.0;
                    if (std::fabs(r[k] - expected) > 1e-12 || std::fabs(i[k]) > 1e-12)
                        ++faults[t];
                }
            }
    };
    std::thread other(work, 1);
    work(0);
    other.join();
    EXPECT_EQ(faults[0], 0);
    EXPECT_EQ(faults[1], 0);
    EXPECT_NE(firstPlan[0], nullptr);
    EXPECT_EQ(firstPlan[0], firstPlan[1]);
}

TEST(KymFFTTest, ScalingAndInverse)
{
    CKymFFT fft;
    // A constant A: re[0] = 2A (the DC bin carries the same 2/n), every other bin 0.
    for (int n : {8, 1600})
    {
        std::vector<double> re(static_cast<size_t>(n), 1.75), im(static_cast<size_t>(n), 0.0);
        ASSERT_EQ(fft.ForwardTransform(re.data(), im.data(), n), vgf::RESULT_OK);
        EXPECT_NEAR(re[0], 3.5, 1e-12);
        for (int k = 1; k < n; ++k)
            ASSERT_NEAR(std::hypot(re[k], im[k]), 0.0, 1e-12) << n << " " << k;
    }
    // A cosine of amplitude A at bin k: magnitude A at k and at n - k, 0 elsewhere.
    struct Case { int n, k; double amplitude; } cases[] = {{1024, 37, 2.5}, {1600, 5, 0.8}, {210, 104, 1.0}};
    for (const Case& c : cases)
    {
        std::vector<double> re(static_cast<size_t>(c.n)), im(static_cast<size_t>(c.n), 0.0);
        for (int j = 0; j < c.n; ++j)
            re[j] = c.amplitude * std::cos(2.0 * M_PI * c.k * j / c.n + 0.3);
        ASSERT_EQ(fft.ForwardTransform(re.data(), im.data(), c.n), vgf::RESULT_OK);
        for (int k = 0; k < c.n; ++k)
        {
            const double expected = (k == c.k || k == c.n - c.k) ? c.amplitude : 0.0;
            ASSERT_NEAR(std::hypot(re[k], im[k]), expected, 1e-11) << c.n << " " << k;
        }
    }
    // Forward then inverse (unscaled) gives n times the input.
    for (int n : {12, 1024, 1600, 2 * 3 * 5 * 7})
    {
        std::vector<double> re, im;
        TestSignal(n, re, im);
        const std::vector<double> re0 = re, im0 = im;
        ASSERT_EQ(fft.Transform(re.data(), im.data(), n, n, n, -1), vgf::RESULT_OK);
        ASSERT_EQ(fft.Transform(re.data(), im.data(), n, n, n, 1), vgf::RESULT_OK);
        for (int j = 0; j < n; ++j)
        {
            ASSERT_NEAR(re[j], n * re0[j], 1e-11 * n) << n << " " << j;
            ASSERT_NEAR(im[j], n * im0[j], 1e-11 * n) << n << " " << j;
        }
    }
}

// Lengths outside the transform's range are refused with a code, before any element
// is touched; only a square-free product above 210 prints its message.
TEST(KymFFTTest, LengthLimits)
{
    struct Case
    {
        int n;
        bool accepted;
        bool message;
    } cases[] = {
        {2, true, false},    {1024, true, false},  {1600, true, false},  {65536, true, false},
        {210, true, false},  {143, true, false},   {92, true, false},    {529, true, false},
        {330, false, true},  {323, false, true},   {1, false, false},    {0, false, false},
        {-4, false, false},  {47, false, false},   {58, false, false},   {841, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CKymFFT::IsTransformLength(c.n), c.accepted) << c.n;
        const size_t size = static_cast<size_t>(std::max(c.n, 1));
        std::vector<double> re(size, 0.5), im(size, -0.25);
        CKymFFT fft;
        testing::internal::CaptureStdout();
        const int32_t result = fft.ForwardTransform(re.data(), im.data(), c.n);
        const double dc = re[0];
        const double power = fft.SumPower(re.data(), im.data(), c.n, 0, 0);
        const std::string printed = testing::internal::GetCapturedStdout();
        if (c.accepted)
        {
            EXPECT_EQ(result, vgf::RESULT_OK) << c.n;
            EXPECT_NEAR(dc, 1.0, 1e-12) << c.n;
            EXPECT_EQ(printed, "") << c.n;
            continue;
        }
        EXPECT_EQ(result, vgf::ERR_INVALID_POINT_COUNT) << c.n;
        const std::string message = "product of square free factors exceeds allowed limit\n";
        EXPECT_EQ(printed, c.message ? message + message : "") << c.n;
        for (size_t j = 0; j < size; ++j)
        {
            ASSERT_EQ(re[j], 0.5) << c.n;
            ASSERT_EQ(im[j], -0.25) << c.n;
        }
        EXPECT_EQ(power, -1.0) << c.n;
    }
    // Spans that do not nest, no direction, no arrays.
    std::vector<double> re(24, 1.0), im(24, 0.0);
    CKymFFT fft;
    EXPECT_EQ(fft.Transform(re.data(), im.data(), 24, 8, 12, -1), vgf::ERR_INVALID_POINT_COUNT);
    EXPECT_EQ(fft.Transform(re.data(), im.data(), 20, 8, 8, -1), vgf::ERR_INVALID_POINT_COUNT);
    EXPECT_EQ(fft.Transform(re.data(), im.data(), 8, 8, 16, -1), vgf::ERR_INVALID_POINT_COUNT);
    EXPECT_EQ(fft.Transform(re.data(), im.data(), 8, 8, 8, 0), vgf::ERR_INVALID_POINT_COUNT);
    EXPECT_EQ(fft.Transform(nullptr, im.data(), 8, 8, 8, -1), vgf::ERR_INVALID_POINT_COUNT);
    EXPECT_EQ(fft.AccumulateSpectrum(nullptr, re.data(), im.data(), 8, true), vgf::ERR_INVALID_POINT_COUNT);
    for (double v : re)
        ASSERT_EQ(v, 1.0);
}

// Each dimension of a two-dimensional array: a plane wave exp(2 pi i (a i1 / n1 +
// b i2 / n2)) becomes a single value at (a, b) after both transforms, n1 n2 in size.
TEST(KymFFTTest, MultivariateDimensions)
{
    struct Case { int n1, n2, a, b; } cases[] = {{4, 6, 1, 5}, {12, 30, 7, 11}, {16, 9, 3, 0}, {3, 210, 2, 100}, {30, 8, 29, 3}};
    for (const Case& c : cases)
    {
        const int total = c.n1 * c.n2;
        std::vector<double> re(static_cast<size_t>(total)), im(static_cast<size_t>(total));
        for (int i2 = 0; i2 < c.n2; ++i2)
            for (int i1 = 0; i1 < c.n1; ++i1)
            {
                const double phase = 2.0 * M_PI * (static_cast<double>(c.a) * i1 / c.n1 + static_cast<double>(c.b) * i2 / c.n2);
                re[i2 * c.n1 + i1] = std::cos(phase);
                im[i2 * c.n1 + i1] = std::sin(phase);
            }
        CKymFFT fft;
        ASSERT_EQ(fft.Transform(re.data(), im.data(), total, c.n1, c.n1, -1), vgf::RESULT_OK);
        ASSERT_EQ(fft.Transform(re.data(), im.data(), total, c.n2, total, -1), vgf::RESULT_OK);
        for (int i = 0; i < total; ++i)
        {
            const double expected = i == c.b * c.n1 + c.a ? total : 0.0;
            ASSERT_NEAR(re[i], expected, 1e-10 * total) << c.n1 << "x" << c.n2 << " " << i;
            ASSERT_NEAR(im[i], 0.0, 1e-10 * total) << c.n1 << "x" << c.n2 << " " << i;
        }
    }
}

TEST(KymFFTTest, SumPowerAndAccumulatedSpectra)
{
    const int n = 1600, k = 40;
    const double amplitude = 3.0;
    auto cosine = [&](std::vector<double>& re, std::vector<double>& im) {
        re.resize(n);
        im.assign(n, 0.0);
        for (int j = 0; j < n; ++j)
            re[j] = amplitude * std::cos(2.0 * M_PI * k * j / n);
    };
    std::vector<double> re, im;
    CKymFFT fft;
    cosine(re, im);
    // Scaled power of bin k alone; the mirror bin stays unscaled (amplitude n / 2).
    EXPECT_NEAR(fft.SumPower(re.data(), im.data(), n, k, k), amplitude * amplitude, 1e-9);
    EXPECT_NEAR(re[n - k], amplitude * n / 2.0, 1e-8);
    cosine(re, im);
    // Both bins, with a range that runs past the ends.
    EXPECT_NEAR(fft.SumPower(re.data(), im.data(), n, -5, n + 5), 2.0 * amplitude * amplitude, 1e-9);

    std::vector<double> power(n, 1.0), magnitude(n, 0.0);
    for (int pass = 0; pass < 2; ++pass)
    {
        cosine(re, im);
        ASSERT_EQ(fft.AccumulateSpectrum(power.data(), re.data(), im.data(), n, true), vgf::RESULT_OK);
        cosine(re, im);
        ASSERT_EQ(fft.AccumulateSpectrum(magnitude.data(), re.data(), im.data(), n, false), vgf::RESULT_OK);
    }
    EXPECT_NEAR(power[k], 1.0 + 2.0 * amplitude * amplitude, 1e-9);
    EXPECT_NEAR(power[k + 1], 1.0, 1e-9);
    EXPECT_NEAR(magnitude[n - k], 2.0 * amplitude, 1e-9);
    EXPECT_NEAR(magnitude[0], 0.0, 1e-9);
}

// The step that completes a real transform of 2n points: 2 X[k], k = 0..n, against the
// direct sum; the backward step and an inverse transform give 2n times the points.
TEST(KymFFTTest, SplitRealTransform)
{
    for (int n : {1, 2, 5, 8, 15, 50, 64})
    {
        std::vector<double> x(2 * static_cast<size_t>(n));
        for (size_t j = 0; j < x.size(); ++j)
            x[j] = std::sin(0.7 * j) + 0.1 * static_cast<double>(j % 5);
        std::vector<double> re(n + 1), im(n + 1);
        for (int j = 0; j < n; ++j)
        {
            re[j] = x[2 * j];
            im[j] = x[2 * j + 1];
        }
        CKymFFT fft;
        if (n >= 2)
            ASSERT_EQ(fft.Transform(re.data(), im.data(), n, n, n, -1), vgf::RESULT_OK);
        ASSERT_EQ(fft.SplitRealTransform(re.data(), im.data(), n, -1), vgf::RESULT_OK);
        std::vector<std::complex<long double>> points(x.begin(), x.end());
        const auto X = Dft(points, -1);
        for (int k = 0; k <= n; ++k)
        {
            ASSERT_NEAR(re[k], 2.0 * static_cast<double>(X[k].real()), 1e-11 * n) << n << " " << k;
            ASSERT_NEAR(im[k], 2.0 * static_cast<double>(X[k].imag()), 1e-11 * n) << n << " " << k;
        }
        // Backward from X[0..n] itself.
        for (int k = 0; k <= n; ++k)
        {
            re[k] = static_cast<double>(X[k].real());
            im[k] = static_cast<double>(X[k].imag());
        }
        ASSERT_EQ(fft.SplitRealTransform(re.data(), im.data(), n, 1), vgf::RESULT_OK);
        if (n >= 2)
            ASSERT_EQ(fft.Transform(re.data(), im.data(), n, n, n, 1), vgf::RESULT_OK);
        for (int j = 0; j < n; ++j)
        {
            ASSERT_NEAR(re[j], 2.0 * n * x[2 * j], 1e-10 * n) << n << " " << j;
            ASSERT_NEAR(im[j], 2.0 * n * x[2 * j + 1], 1e-10 * n) << n << " " << j;
        }
    }
    CKymFFT fft;
    double one = 1.0;
    EXPECT_EQ(fft.SplitRealTransform(&one, &one, 0, -1), vgf::ERR_INVALID_POINT_COUNT);
    EXPECT_EQ(fft.SplitRealTransform(&one, &one, 1, 0), vgf::ERR_INVALID_POINT_COUNT);
}

// |isn| = 2: real and imaginary parts interleaved in one array (re at even, im at odd
// positions) give the same transform as separate arrays.
TEST(KymFFTTest, InterleavedStride)
{
    for (int n : {16, 12, 1024, 1600, 210})
    {
        std::vector<double> re, im;
        TestSignal(n, re, im);
        std::vector<double> both(2 * static_cast<size_t>(n));
        for (int j = 0; j < n; ++j)
        {
            both[2 * j] = re[j];
            both[2 * j + 1] = im[j];
        }
        CKymFFT fft;
        ASSERT_EQ(fft.Transform(re.data(), im.data(), n, n, n, -1), vgf::RESULT_OK);
        ASSERT_EQ(fft.Transform(both.data(), both.data() + 1, n, n, n, -2), vgf::RESULT_OK);
        for (int k = 0; k < n; ++k)
        {
            ASSERT_NEAR(both[2 * k], re[k], 1e-12 * n) << n << " " << k;
            ASSERT_NEAR(both[2 * k + 1], im[k], 1e-12 * n) << n << " " << k;
        }
        ASSERT_EQ(fft.Transform(both.data(), both.data() + 1, n, n, n, 2), vgf::RESULT_OK);
        TestSignal(n, re, im);
        for (int j = 0; j < n; ++j)
            ASSERT_NEAR(both[2 * j], n * re[j], 1e-11 * n) << n << " " << j;
    }
}

// Power-of-two lengths, each with both vector widths of the planned passes: the
// forward transform against the direct sum in long double, the inverse giving n
// times the input back; and a real input through ForwardRealTransform giving the
// same bins as the complex transform of it.
TEST(KymFFTTest, PowerOfTwoLengthsMatchTheDirectSum)
{
    for (const bool baseline : {false, true})
    {
        vgf::LimitToBaselineVectors(baseline);
        for (int n : {2, 4, 8, 16, 32, 64, 128, 256, 512, 2048})
        {
            std::vector<double> re, im;
            TestSignal(n, re, im);
            std::vector<std::complex<long double>> x(static_cast<size_t>(n));
            for (int j = 0; j < n; ++j)
                x[static_cast<size_t>(j)] = {re[static_cast<size_t>(j)], im[static_cast<size_t>(j)]};
            for (const int sign : {-1, 1})
            {
                const std::vector<std::complex<long double>> X = Dft(x, sign);
                long double largest = 0.0L;
                for (const auto& v : X)
                    largest = std::max(largest, std::abs(v));
                std::vector<double> r = re, i = im;
                CKymFFT fft;
                ASSERT_EQ(fft.Transform(r.data(), i.data(), n, n, n, sign), vgf::RESULT_OK) << n;
                for (int k = 0; k < n; ++k)
                {
                    const size_t s = static_cast<size_t>(k);
                    ASSERT_NEAR(r[s], static_cast<double>(X[s].real()), 1e-13 * static_cast<double>(largest))
                        << n << " sign " << sign << " bin " << k << " baseline " << baseline;
                    ASSERT_NEAR(i[s], static_cast<double>(X[s].imag()), 1e-13 * static_cast<double>(largest))
                        << n << " sign " << sign << " bin " << k << " baseline " << baseline;
                }
            }
            // Real points: the scaled transform of (re, 0), every bin.
            std::vector<std::complex<long double>> real(static_cast<size_t>(n));
            for (int j = 0; j < n; ++j)
                real[static_cast<size_t>(j)] = re[static_cast<size_t>(j)];
            const std::vector<std::complex<long double>> R = Dft(real, -1);
            std::vector<double> r = re, i(static_cast<size_t>(n), 12345.0);
            CKymFFT fft;
            ASSERT_EQ(fft.ForwardRealTransform(r.data(), i.data(), n), vgf::RESULT_OK) << n;
            for (int k = 0; k < n; ++k)
            {
                const size_t s = static_cast<size_t>(k);
                ASSERT_NEAR(r[s], 2.0 * static_cast<double>(R[s].real()) / n, 1e-14 * n) << n << " bin " << k;
                ASSERT_NEAR(i[s], 2.0 * static_cast<double>(R[s].imag()) / n, 1e-14 * n) << n << " bin " << k;
            }
        }
        // Long transforms: tones of known bins and amplitudes, and back.
        for (int n : {4096, 32768, 65536, 262144})
        {
            struct Tone { int bin; double re, im; } tones[] = {{1, 1.0, 0.0}, {n / 3, 0.25, -0.5}, {n - 7, 0.0, 2.0}};
            std::vector<double> re(static_cast<size_t>(n), 0.0), im(static_cast<size_t>(n), 0.0);
            for (const Tone& t : tones)
                for (int j = 0; j < n; ++j)
                {
                    const long double angle = 2.0L * std::acos(-1.0L) * ((static_cast<long long>(t.bin) * j) % n) / n;
                    const std::complex<long double> v =
                        std::complex<long double>(t.re, t.im) * std::polar(1.0L, angle);
                    re[static_cast<size_t>(j)] += static_cast<double>(v.real());
                    im[static_cast<size_t>(j)] += static_cast<double>(v.imag());
                }
            const std::vector<double> re0 = re, im0 = im;
            CKymFFT fft;
            ASSERT_EQ(fft.Transform(re.data(), im.data(), n, n, n, -1), vgf::RESULT_OK);
            for (int k = 0; k < n; ++k)
            {
                double er = 0.0, ei = 0.0;
                for (const Tone& t : tones)
                    if (t.bin == k)
                    {
                        er = t.re * n;
                        ei = t.im * n;
                    }
                ASSERT_NEAR(re[static_cast<size_t>(k)], er, 1e-11 * n) << n << " bin " << k << " baseline " << baseline;
                ASSERT_NEAR(im[static_cast<size_t>(k)], ei, 1e-11 * n) << n << " bin " << k << " baseline " << baseline;
            }
            ASSERT_EQ(fft.Transform(re.data(), im.data(), n, n, n, 1), vgf::RESULT_OK);
            for (int j = 0; j < n; ++j)
            {
                ASSERT_NEAR(re[static_cast<size_t>(j)], n * re0[static_cast<size_t>(j)], 1e-10 * n) << n << " " << j;
                ASSERT_NEAR(im[static_cast<size_t>(j)], n * im0[static_cast<size_t>(j)], 1e-10 * n) << n << " " << j;
            }
        }
    }
    vgf::LimitToBaselineVectors(false);
}

}  // namespace KymFFTTestFile
