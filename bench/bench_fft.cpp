// The FFT, the spectral measures over sliding windows and the FIR filter, each next
// to an anchor measured in the same run on the same input. FFTW is the anchor of this
// benchmark only; the program does not link it.
//
// - BM_KymFFT/n: one forward transform of n = 1024 and 65 536 complex points in
//   double precision (split arrays, unscaled, CKymFFT::Transform), beside FFTW's
//   complex forward transform of the same points, planned with FFTW_MEASURE (what a
//   user of FFTW chooses for many transforms of one length), on interleaved arrays
//   (BM_FFTW/n, the faster of the two and the anchor of the goal) and on split arrays
//   like ours (BM_FFTW_Split/n). Goal: at most 2.5x FFTW's CPU time.
// - BM_Spectrogram_KymFFT: the mean frequency of a 10-minute 1 kHz recording over
//   Blackman windows of 256 samples every 51 samples (11 759 transforms of real
//   input), as CKymFFT::CalculateSpectralParameter computes it, beside the same
//   windows, scaling and mean through FFTW's real-to-complex transform of 256 points
//   in double precision, planned with FFTW_MEASURE (BM_Spectrogram_FFTW). Goal: at
//   most 2.5x.
// - BM_FirFilterBlock: CKymFilter::FilterBlock of 10 million samples through a
//   101-tap low-pass, beside a plain dot-product loop over the same samples and
//   coefficients (BM_PlainDotProduct).
//
// Each benchmark checks the work it timed: the transforms of the last iteration
// against FFTW's (ours; FFTW planned with FFTW_ESTIMATE for the check, untimed) or
// ours (FFTW's), at most 1e-12 of the largest bin apart; the spectrogram's every
// window against FFTW's, at most 1e-4 relative; the filter's output. Work that is
// wrong is reported and the program ends with status 1.
//
// By default every benchmark runs 5 repetitions in random interleaving, so that ours
// and FFTW's share the machine's load; the summary gives the median CPU time and
// wall time per iteration of each and their ratios, with the load average.
//
// Then the whole-process runs: this program started again for each side and case
// (--process=CASE), doing nothing but making its input and transforming it many
// times, beside the same for FFTW; CPU (user + system, from the kernel's accounting
// of the child) and wall time of each process, alternating sides, the median of
// VGF_BENCH_PROCESS_RUNS runs (default 3). The FFTW processes plan with FFTW_MEASURE
// from wisdom that one process made beforehand (not counted), as a user of FFTW
// running the same lengths again would. The process that only makes the input shows
// what the start costs each side. The two sides' results are compared (a checksum of
// every transform); a difference fails the program.
//
//   taskset -c 2-14 build/test/bench/bench_fft                     everything
//   taskset -c 2-14 build/test/bench/bench_fft --no-whole-process  the benchmarks alone
//   taskset -c 2-14 build/test/bench/bench_fft --whole-process-only
#include "analysis/KymFFT.h"
#include "analysis/KymFilter.h"
#include "analysis/CompChannelSettings.h"

#include "LoadAverage.h"

#include <benchmark/benchmark.h>

#include "OutputCheck.h"
#include <fftw3.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
constexpr double RATE = 1000.0;
constexpr int SPECTROGRAM_SAMPLES = 10 * 60 * 1000; // ten minutes at 1 kHz
constexpr int SPECTROGRAM_WINDOW = 256;             // 256 ms
constexpr int SPECTROGRAM_HOP = SPECTROGRAM_WINDOW / 5;
constexpr int SPECTROGRAM_WINDOWS = (SPECTROGRAM_SAMPLES - SPECTROGRAM_WINDOW) / SPECTROGRAM_HOP;
constexpr int FIR_SAMPLES = 10 * 1000 * 1000;
constexpr int FIR_TAPS = 101;
// Largest difference of two transforms, relative to the largest bin.
constexpr double TRANSFORM_TOLERANCE = 1e-12;
// Largest relative difference of two spectrograms' mean frequencies (single precision).
constexpr float SPECTROGRAM_TOLERANCE = 1e-4f;

// Set when a benchmark finds its work wrong: the program then fails.
bool g_wrong = false;

void Wrong(benchmark::State& state, const std::string& what)
{
    g_wrong = true;
    state.SkipWithError(what.c_str());
    std::fprintf(stderr, "WRONG: %s\n", what.c_str());
}

// A signal with content at many frequencies: two tones and a little noise.
std::vector<double> Signal(int n, uint32_t seed)
{
    std::vector<double> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        x[static_cast<size_t>(i)] = std::sin(2.0 * M_PI * 50.0 * i / RATE) + 0.3 * std::sin(2.0 * M_PI * 173.0 * i / RATE) +
                                    0.05 * (static_cast<double>(seed >> 8) / (1 << 24) - 0.5);
    }
    return x;
}

struct CTransformInput
{
    std::vector<double> re, im;
    explicit CTransformInput(int n) : re(Signal(n, 7)), im(Signal(n, 11)) {}
};

// Largest difference between two transforms, relative to the largest bin of b.
double Difference(const double* re, const double* im, const std::vector<std::complex<double>>& b)
{
    double largest = 0.0, difference = 0.0;
    for (size_t k = 0; k < b.size(); ++k)
    {
        largest = std::max(largest, std::abs(b[k]));
        difference = std::max(difference, std::abs(b[k] - std::complex<double>(re[k], im[k])));
    }
    return largest > 0.0 ? difference / largest : 1.0;
}

// FFTW's transform of the benchmark input, for checking ours.
std::vector<std::complex<double>> FftwTransform(int n)
{
    const CTransformInput in(n);
    std::vector<std::complex<double>> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    for (size_t j = 0; j < x.size(); ++j)
        x[j] = {in.re[j], in.im[j]};
    fftw_plan plan = fftw_plan_dft_1d(n, reinterpret_cast<fftw_complex*>(x.data()),
                                      reinterpret_cast<fftw_complex*>(y.data()), FFTW_FORWARD, FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    return y;
}

// Our transform of the benchmark input, for checking FFTW's.
std::vector<std::complex<double>> OurTransform(int n)
{
    const CTransformInput in(n);
    std::vector<double> re = in.re, im = in.im;
    CKymFFT().Transform(re.data(), im.data(), n, n, n, -1);
    std::vector<std::complex<double>> y(static_cast<size_t>(n));
    for (size_t k = 0; k < y.size(); ++k)
        y[k] = {re[k], im[k]};
    return y;
}

void BM_KymFFT(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const CTransformInput in(n);
    std::vector<double> re(in.re.size()), im(in.im.size());
    CKymFFT fft;
    int32_t result = 0;
    for (auto _ : state)
    {
        std::copy(in.re.begin(), in.re.end(), re.begin());
        std::copy(in.im.begin(), in.im.end(), im.begin());
        result |= fft.Transform(re.data(), im.data(), n, n, n, -1);
        benchmark::DoNotOptimize(re.data());
        benchmark::ClobberMemory();
    }
    bench::SpoilIfRequested(re[static_cast<size_t>(n / 2)]);
    if (result != 0 || Difference(re.data(), im.data(), FftwTransform(n)) > TRANSFORM_TOLERANCE)
        Wrong(state, "CKymFFT's transform of " + std::to_string(n) + " points differs from FFTW's");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KymFFT)->Arg(1024)->Arg(65536)->Unit(benchmark::kMicrosecond);

void BM_FFTW(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const CTransformInput in(n);
    fftw_complex* x = fftw_alloc_complex(static_cast<size_t>(n));
    fftw_complex* y = fftw_alloc_complex(static_cast<size_t>(n));
    fftw_plan plan = fftw_plan_dft_1d(n, x, y, FFTW_FORWARD, FFTW_MEASURE);
    for (auto _ : state)
    {
        for (int j = 0; j < n; ++j)
        {
            x[j][0] = in.re[static_cast<size_t>(j)];
            x[j][1] = in.im[static_cast<size_t>(j)];
        }
        fftw_execute(plan);
        benchmark::DoNotOptimize(y[1][0]);
        benchmark::ClobberMemory();
    }
    std::vector<double> re(static_cast<size_t>(n)), im(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
    {
        re[static_cast<size_t>(k)] = y[k][0];
        im[static_cast<size_t>(k)] = y[k][1];
    }
    if (Difference(re.data(), im.data(), OurTransform(n)) > TRANSFORM_TOLERANCE)
        Wrong(state, "FFTW's transform of " + std::to_string(n) + " points differs from ours");
    state.SetItemsProcessed(state.iterations());
    fftw_destroy_plan(plan);
    fftw_free(x);
    fftw_free(y);
}
BENCHMARK(BM_FFTW)->Arg(1024)->Arg(65536)->Unit(benchmark::kMicrosecond);

void BM_FFTW_Split(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const CTransformInput in(n);
    double* re = fftw_alloc_real(static_cast<size_t>(n));
    double* im = fftw_alloc_real(static_cast<size_t>(n));
    fftw_iodim dimension{n, 1, 1};
    // In place on separate arrays of real and imaginary parts (a split plan is forward).
    fftw_plan plan = fftw_plan_guru_split_dft(1, &dimension, 0, nullptr, re, im, re, im, FFTW_MEASURE);
    for (auto _ : state)
    {
        std::copy(in.re.begin(), in.re.end(), re);
        std::copy(in.im.begin(), in.im.end(), im);
        fftw_execute(plan);
        benchmark::DoNotOptimize(re[1]);
        benchmark::ClobberMemory();
    }
    if (Difference(re, im, OurTransform(n)) > TRANSFORM_TOLERANCE)
        Wrong(state, "FFTW's split transform of " + std::to_string(n) + " points differs from ours");
    state.SetItemsProcessed(state.iterations());
    fftw_destroy_plan(plan);
    fftw_free(re);
    fftw_free(im);
}
BENCHMARK(BM_FFTW_Split)->Arg(1024)->Arg(65536)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------
// Spectrogram

const CSampleStore& Recording()
{
    static const CSampleStore samples = [] {
        const std::vector<double> x = Signal(SPECTROGRAM_SAMPLES, 3);
        CSampleStore s(x.size(), 0.0f);
        for (size_t i = 0; i < x.size(); ++i)
            s[i] = static_cast<float>(x[i] * (1.0 + 0.5 * std::sin(2.0 * M_PI * i / 60000.0)));
        return s;
    }();
    return samples;
}

CCompChannelSettings MeanFrequency()
{
    CCompChannelSettings s;
    s.m_samplingRate = RATE;
    s.m_functionOption = 5; // mean frequency
    s.SetParameter(1, SPECTROGRAM_WINDOW * 1000.0 / RATE);
    return s;
}

// FFTW's side of the spectrogram: the real-to-complex transform of 256 points with its
// arrays and the Blackman window (denominator b).
class CFftwSpectrogram
{
public:
    explicit CFftwSpectrogram(unsigned flags)
        : m_x(fftw_alloc_real(SPECTROGRAM_WINDOW)), m_y(fftw_alloc_complex(SPECTROGRAM_WINDOW / 2 + 1)),
          m_window(SPECTROGRAM_WINDOW)
    {
        m_plan = fftw_plan_dft_r2c_1d(SPECTROGRAM_WINDOW, m_x, m_y, flags);
        for (int i = 0; i < SPECTROGRAM_WINDOW; ++i)
            m_window[static_cast<size_t>(i)] = 0.42 - 0.5 * std::cos(2.0 * M_PI * i / SPECTROGRAM_WINDOW) +
                                               0.08 * std::cos(4.0 * M_PI * i / SPECTROGRAM_WINDOW);
    }
    ~CFftwSpectrogram()
    {
        if (m_plan)
            fftw_destroy_plan(m_plan);
        fftw_free(m_x);
        fftw_free(m_y);
    }
    CFftwSpectrogram(const CFftwSpectrogram&) = delete;
    CFftwSpectrogram& operator=(const CFftwSpectrogram&) = delete;
    bool IsPlanned() const { return m_plan != nullptr; }

    // The same frame as ours: each window weighted, transformed, scaled by 2/b, the
    // mean frequency over the bins below b/2 in single precision, held for one hop.
    void Run(const CSampleStore& source, CSampleStore& out)
    {
        const int b = SPECTROGRAM_WINDOW;
        const float df = static_cast<float>(RATE) / static_cast<float>(b);
        size_t written = 0;
        float last = 0.0f;
        for (int k = 0; k < SPECTROGRAM_WINDOWS; ++k)
        {
            const size_t first = static_cast<size_t>(k) * SPECTROGRAM_HOP;
            for (int i = 0; i < b; ++i)
                m_x[i] = source[first + static_cast<size_t>(i)] * m_window[static_cast<size_t>(i)];
            fftw_execute(m_plan);
            float total = 0.0f, moment = 0.0f;
            const double scale = 2.0 / b;
            for (int j = 0; j < b / 2; ++j)
            {
                const double re = m_y[j][0] * scale, im = m_y[j][1] * scale;
                const float p = static_cast<float>(re * re + im * im);
                total += p;
                moment += static_cast<float>(j) * df * p;
            }
            last = total > 0.0f ? moment / total : 0.0f;
            for (int t = 0; t < SPECTROGRAM_HOP && written < out.size(); ++t)
                out[written++] = last;
        }
        while (written < out.size())
            out[written++] = last;
    }

private:
    double* m_x;
    fftw_complex* m_y;
    fftw_plan m_plan = nullptr;
    std::vector<double> m_window;
};

// Where two spectrograms differ beyond the tolerance, the sample; -1 when they agree.
int64_t SpectrogramDifference(const CSampleStore& a, const CSampleStore& b)
{
    if (a.size() != b.size() || a.size() != static_cast<size_t>(SPECTROGRAM_SAMPLES))
        return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(std::fabs(a[i] - b[i]) <= SPECTROGRAM_TOLERANCE * std::fabs(b[i])))
            return static_cast<int64_t>(i);
    return -1;
}

void BM_Spectrogram_KymFFT(benchmark::State& state)
{
    const CSampleStore& source = Recording();
    CSampleStore out(source.size(), 0.0f);
    CKymFFT fft;
    int32_t result = 0;
    for (auto _ : state)
    {
        CCompChannelSettings s = MeanFrequency();
        result |= fft.CalculateSpectralParameter(source, out, static_cast<int>(source.size()), s);
        benchmark::ClobberMemory();
    }
    CSampleStore fftw(source.size(), 0.0f);
    CFftwSpectrogram(FFTW_ESTIMATE).Run(source, fftw);
    // The work happened (a mean frequency near the 50 Hz tone) and agrees with FFTW's.
    bench::SpoilIfRequested(out[out.size() / 2]);
    const int64_t at = SpectrogramDifference(out, fftw);
    if (result != 0 || !(out[0] > 20.0f && out[0] < 150.0f) || at >= 0)
        Wrong(state, "the spectrogram differs from FFTW's at sample " + std::to_string(at));
    state.SetItemsProcessed(state.iterations() * SPECTROGRAM_WINDOWS);
    state.counters["windows"] = SPECTROGRAM_WINDOWS;
}
BENCHMARK(BM_Spectrogram_KymFFT)->Unit(benchmark::kMillisecond);

void BM_Spectrogram_FFTW(benchmark::State& state)
{
    const CSampleStore& source = Recording();
    CFftwSpectrogram fftw(FFTW_MEASURE);
    CSampleStore out(source.size(), 0.0f);
    for (auto _ : state)
    {
        fftw.Run(source, out);
        benchmark::ClobberMemory();
    }
    CSampleStore ours(source.size(), 0.0f);
    CCompChannelSettings s = MeanFrequency();
    CKymFFT().CalculateSpectralParameter(source, ours, static_cast<int>(source.size()), s);
    const int64_t at = SpectrogramDifference(out, ours);
    if (at >= 0)
        Wrong(state, "FFTW's spectrogram differs from ours at sample " + std::to_string(at));
    state.SetItemsProcessed(state.iterations() * SPECTROGRAM_WINDOWS);
    state.counters["windows"] = SPECTROGRAM_WINDOWS;
}
BENCHMARK(BM_Spectrogram_FFTW)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// FIR filtering

const CSampleStore& FirInput()
{
    static const CSampleStore samples = [] {
        const std::vector<double> x = Signal(FIR_SAMPLES, 5);
        return CSampleStore(x.begin(), x.end());
    }();
    return samples;
}

void BM_FirFilterBlock(benchmark::State& state)
{
    const CSampleStore& source = FirInput();
    CSampleStore out(source.size(), 0.0f);
    CKymFilter filter;
    filter.DesignFIR(static_cast<float>(RATE), 0.0f, 100.0f, FIR_TAPS, 0);
    for (auto _ : state)
    {
        filter.FilterBlock(source, out, FIR_SAMPLES);
        benchmark::ClobberMemory();
    }
    // The work happened: the 173 Hz tone is gone from the output, the 50 Hz one is not.
    double peak = 0.0;
    for (size_t i = 1000; i < 2000; ++i)
        peak = std::max(peak, static_cast<double>(std::fabs(out[i])));
    if (filter.GetTapCount() != FIR_TAPS || out.size() != static_cast<size_t>(FIR_SAMPLES) || !(peak > 0.9 && peak < 1.1))
        Wrong(state, "the samples were not filtered");
    state.SetItemsProcessed(state.iterations() * FIR_SAMPLES);
}
BENCHMARK(BM_FirFilterBlock)->Unit(benchmark::kMillisecond);

void BM_PlainDotProduct(benchmark::State& state)
{
    const CSampleStore& source = FirInput();
    CKymFilter filter;
    filter.DesignFIR(static_cast<float>(RATE), 0.0f, 100.0f, FIR_TAPS, 0);
    const std::vector<double>& c = filter.GetCoefficients();
    std::vector<float> x(source.begin(), source.end());
    std::vector<float> out(x.size(), 0.0f);
    for (auto _ : state)
    {
        for (size_t i = 0; i + FIR_TAPS <= x.size(); ++i)
        {
            double sum = 0.0;
            for (size_t k = 0; k < FIR_TAPS; ++k)
                sum += c[k] * x[i + FIR_TAPS - 1 - k];
            out[i + FIR_TAPS / 2] = static_cast<float>(sum);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * FIR_SAMPLES);
}
BENCHMARK(BM_PlainDotProduct)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Summary

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

// Keeps each benchmark's CPU and wall time per iteration, every repetition.
class CCollectingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            const double iterations = static_cast<double>(run.iterations);
            CTimes& t = m_times[run.benchmark_name()];
            t.cpu.push_back(run.cpu_accumulated_time / iterations);
            t.wall.push_back(run.real_accumulated_time / iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Median seconds per iteration; 0 when the benchmark did not run or failed.
    double Cpu(const std::string& name) const { return Get(name, &CTimes::cpu); }
    double Wall(const std::string& name) const { return Get(name, &CTimes::wall); }

private:
    struct CTimes
    {
        std::vector<double> cpu, wall;
    };
    double Get(const std::string& name, std::vector<double> CTimes::*which) const
    {
        const auto it = m_times.find(name);
        return it == m_times.end() ? 0.0 : Median(it->second.*which);
    }
    std::map<std::string, CTimes> m_times;
};

// One line of the summary: ours beside its anchor, CPU and wall, per iteration.
void PrintRatio(const CCollectingReporter& r, const char* what, const std::string& ours, const std::string& anchor,
                double unit, const char* unitName, double goal)
{
    const double oc = r.Cpu(ours), ac = r.Cpu(anchor), ow = r.Wall(ours), aw = r.Wall(anchor);
    if (!(oc > 0 && ac > 0 && ow > 0 && aw > 0))
        return;
    std::printf("%-34s %s cpu %9.2f %s, %s cpu %9.2f %s: %5.2fx cpu, %5.2fx wall", what, ours.c_str(), oc / unit,
                unitName, anchor.c_str(), ac / unit, unitName, oc / ac, ow / aw);
    if (goal > 0)
        std::printf(" (goal %.1fx: %s)", goal, oc / ac <= goal ? "met" : "MISSED");
    std::printf("\n");
    if (goal > 0)
        bench::PrintGoal(std::string("bench_fft/") + what, ours + " cpu / " + anchor + " cpu", oc / ac, "<=", goal);
}

void PrintSummary(const CCollectingReporter& r, double loadBefore, double loadAfter)
{
    std::printf("\nsummary: median of the repetitions per iteration, ratio ours / anchor in the same run; "
                "load average %.2f before, %.2f after; anchor %s, double precision, planned with FFTW_MEASURE\n",
                loadBefore, loadAfter, fftw_version);
    for (const char* n : {"1024", "65536"})
    {
        const std::string what = std::string("FFT ") + n + " complex points";
        PrintRatio(r, what.c_str(), std::string("BM_KymFFT/") + n, std::string("BM_FFTW/") + n, 1e-6, "us", 2.5);
        PrintRatio(r, "  (split arrays like ours)", std::string("BM_KymFFT/") + n, std::string("BM_FFTW_Split/") + n,
                   1e-6, "us", 0.0);
    }
    const std::string spectrogram = "spectrogram " + std::to_string(SPECTROGRAM_WINDOWS) + " windows of " +
                                    std::to_string(SPECTROGRAM_WINDOW);
    PrintRatio(r, spectrogram.c_str(), "BM_Spectrogram_KymFFT", "BM_Spectrogram_FFTW", 1e-3, "ms", 2.5);
    PrintRatio(r, "FIR 101 taps, 10 M samples", "BM_FirFilterBlock", "BM_PlainDotProduct", 1e-3, "ms", 0.0);
}

// ---------------------------------------------------------------------------
// Whole processes

constexpr int PROCESS_TRANSFORMS_1024 = 100000;
constexpr int PROCESS_TRANSFORMS_65536 = 500;
constexpr int PROCESS_SPECTROGRAMS = 20;

// A checksum of the transforms a process made: one bin of every transform (a
// different one each time) and the magnitudes of the last.
struct CChecksum
{
    double sum = 0.0;
    void Add(double v) { sum += v; }
};

int TransformCount(int n)
{
    return n == 1024 ? PROCESS_TRANSFORMS_1024 : PROCESS_TRANSFORMS_65536;
}

double OurTransforms(int n)
{
    const CTransformInput in(n);
    std::vector<double> re(in.re.size()), im(in.im.size());
    CKymFFT fft;
    CChecksum check;
    for (int t = 0; t < TransformCount(n); ++t)
    {
        std::copy(in.re.begin(), in.re.end(), re.begin());
        std::copy(in.im.begin(), in.im.end(), im.begin());
        if (fft.Transform(re.data(), im.data(), n, n, n, -1) != 0)
            return NAN;
        check.Add(re[static_cast<size_t>((t * 7919) % n)]);
    }
    for (int k = 0; k < n; ++k)
        check.Add(std::hypot(re[static_cast<size_t>(k)], im[static_cast<size_t>(k)]));
    return check.sum;
}

double FftwTransforms(int n)
{
    const CTransformInput in(n);
    fftw_complex* x = fftw_alloc_complex(static_cast<size_t>(n));
    fftw_complex* y = fftw_alloc_complex(static_cast<size_t>(n));
    fftw_plan plan = fftw_plan_dft_1d(n, x, y, FFTW_FORWARD, FFTW_MEASURE | FFTW_WISDOM_ONLY);
    if (!plan)
        return NAN;
    CChecksum check;
    for (int t = 0; t < TransformCount(n); ++t)
    {
        for (int j = 0; j < n; ++j)
        {
            x[j][0] = in.re[static_cast<size_t>(j)];
            x[j][1] = in.im[static_cast<size_t>(j)];
        }
        fftw_execute(plan);
        check.Add(y[(t * 7919) % n][0]);
    }
    for (int k = 0; k < n; ++k)
        check.Add(std::hypot(y[k][0], y[k][1]));
    fftw_destroy_plan(plan);
    fftw_free(x);
    fftw_free(y);
    return check.sum;
}

double SpectrogramChecksum(const CSampleStore& out)
{
    double sum = 0.0;
    for (float v : out)
        sum += v;
    return sum;
}

double OurSpectrograms()
{
    const CSampleStore& source = Recording();
    CSampleStore out(source.size(), 0.0f);
    CKymFFT fft;
    double sum = 0.0;
    for (int p = 0; p < PROCESS_SPECTROGRAMS; ++p)
    {
        CCompChannelSettings s = MeanFrequency();
        if (fft.CalculateSpectralParameter(source, out, static_cast<int>(source.size()), s) != 0)
            return NAN;
        sum += SpectrogramChecksum(out);
    }
    return sum;
}

double FftwSpectrograms()
{
    const CSampleStore& source = Recording();
    CSampleStore out(source.size(), 0.0f);
    CFftwSpectrogram fftw(FFTW_MEASURE | FFTW_WISDOM_ONLY);
    if (!fftw.IsPlanned())
        return NAN;
    double sum = 0.0;
    for (int p = 0; p < PROCESS_SPECTROGRAMS; ++p)
    {
        fftw.Run(source, out);
        sum += SpectrogramChecksum(out);
    }
    return sum;
}

const char* WisdomFile()
{
    return std::getenv("VGF_BENCH_FFTW_WISDOM");
}

// The child's side: one case, its checksum on standard output; status 1 when the
// work could not be done.
int RunProcessCase(const std::string& name)
{
    if (name.rfind("fftw-", 0) == 0 && name != "fftw-wisdom" &&
        (!WisdomFile() || !fftw_import_wisdom_from_filename(WisdomFile())))
    {
        std::fprintf(stderr, "no FFTW wisdom to read\n");
        return 1;
    }
    double check = 0.0;
    if (name == "fftw-wisdom")
    {
        // The plans the timed processes use, measured once.
        for (int n : {1024, 65536})
        {
            fftw_complex* x = fftw_alloc_complex(static_cast<size_t>(n));
            fftw_complex* y = fftw_alloc_complex(static_cast<size_t>(n));
            fftw_destroy_plan(fftw_plan_dft_1d(n, x, y, FFTW_FORWARD, FFTW_MEASURE));
            fftw_free(x);
            fftw_free(y);
        }
        CFftwSpectrogram spectrogram(FFTW_MEASURE);
        if (!WisdomFile() || !fftw_export_wisdom_to_filename(WisdomFile()))
            return 1;
    }
    else if (name == "none-1024" || name == "none-65536")
        check = CTransformInput(std::atoi(name.c_str() + 5)).re[1];
    else if (name == "none-spectrogram")
        check = Recording()[1];
    else if (name == "kym-1024" || name == "kym-65536")
        check = OurTransforms(std::atoi(name.c_str() + 4));
    else if (name == "fftw-1024" || name == "fftw-65536")
        check = FftwTransforms(std::atoi(name.c_str() + 5));
    else if (name == "kym-spectrogram")
        check = OurSpectrograms();
    else if (name == "fftw-spectrogram")
        check = FftwSpectrograms();
    else
    {
        std::fprintf(stderr, "no such case: %s\n", name.c_str());
        return 1;
    }
    if (!std::isfinite(check))
        return 1;
    std::printf("%.17g\n", check);
    return 0;
}

struct CProcessRun
{
    bool ok = false;
    double cpu = 0.0, wall = 0.0, check = 0.0;
};

// Starts this program with --process=name and waits for it: its CPU time (user and
// system, as the kernel counted them for the child), its wall time, its checksum.
CProcessRun RunProcess(const std::string& name)
{
    CProcessRun run;
    int out[2];
    if (pipe(out) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string self = "/proc/self/exe", argument = "--process=" + name;
    char* const argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(argument.c_str()), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0)
    {
        close(out[0]);
        return run;
    }
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    close(out[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    run.check = std::strtod(text.c_str(), nullptr);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !text.empty();
    return run;
}

// Both sides of one case, alternating which goes first; false when a process failed
// or the two sides' results differ.
bool CompareProcesses(const char* what, const std::string& kind, int runs, double tolerance)
{
    std::vector<double> oursCpu, oursWall, fftwCpu, fftwWall, noneCpu;
    double oursCheck = 0.0, fftwCheck = 0.0;
    const double load = LoadAverage();
    for (int r = 0; r < runs; ++r)
    {
        const CProcessRun none = RunProcess("none-" + kind);
        CProcessRun ours, fftw;
        if (r % 2 == 0)
        {
            ours = RunProcess("kym-" + kind);
            fftw = RunProcess("fftw-" + kind);
        }
        else
        {
            fftw = RunProcess("fftw-" + kind);
            ours = RunProcess("kym-" + kind);
        }
        if (!none.ok || !ours.ok || !fftw.ok)
        {
            std::printf("whole process, %s: a process failed (ours %s, FFTW %s, start %s)\n", what,
                        ours.ok ? "ok" : "failed", fftw.ok ? "ok" : "failed", none.ok ? "ok" : "failed");
            return false;
        }
        noneCpu.push_back(none.cpu);
        oursCpu.push_back(ours.cpu);
        oursWall.push_back(ours.wall);
        fftwCpu.push_back(fftw.cpu);
        fftwWall.push_back(fftw.wall);
        oursCheck = ours.check;
        fftwCheck = fftw.check;
    }
    const double oc = Median(oursCpu), fc = Median(fftwCpu), ow = Median(oursWall), fw = Median(fftwWall);
    std::printf("whole process, %-30s ours cpu %6.3f s wall %6.3f s, FFTW cpu %6.3f s wall %6.3f s: %5.2fx cpu, "
                "%5.2fx wall (goal 2.5x: %s); start and input alone cpu %.3f s; load average %.2f -> %.2f\n",
                what, oc, ow, fc, fw, oc / fc, ow / fw, oc / fc <= 2.5 ? "met" : "MISSED", Median(noneCpu), load,
                LoadAverage());
    const bool same = std::fabs(oursCheck - fftwCheck) <= tolerance * std::fabs(fftwCheck);
    bench::PrintGoal(std::string("bench_fft/whole process, ") + what, "ours cpu / FFTW cpu", oc / fc, "<=", 2.5, same);
    if (!same)
    {
        std::printf("WRONG: whole process, %s: our checksum %.17g, FFTW's %.17g\n", what, oursCheck, fftwCheck);
        return false;
    }
    return true;
}

bool RunWholeProcesses()
{
    const char* given = std::getenv("VGF_BENCH_PROCESS_RUNS");
    const int runs = std::max(1, given ? std::atoi(given) : 3);
    char wisdom[] = "/tmp/bench_fft_wisdom_XXXXXX";
    const int fd = mkstemp(wisdom);
    if (fd < 0)
        return false;
    close(fd);
    setenv("VGF_BENCH_FFTW_WISDOM", wisdom, 1);
    std::printf("\nwhole processes (median of %d runs each, sides alternating; FFTW planned with FFTW_MEASURE "
                "from wisdom made beforehand)\n",
                runs);
    bool ok = true;
    const CProcessRun planning = RunProcess("fftw-wisdom");
    if (!planning.ok)
    {
        std::printf("FFTW's wisdom could not be made\n");
        ok = false;
    }
    else
    {
        std::printf("FFTW_MEASURE planning of the three transforms, not counted below: cpu %.3f s\n", planning.cpu);
        const std::string t1024 = "FFT 1024 x " + std::to_string(PROCESS_TRANSFORMS_1024) + ":";
        const std::string t65536 = "FFT 65536 x " + std::to_string(PROCESS_TRANSFORMS_65536) + ":";
        const std::string tSpectrogram = "spectrogram x " + std::to_string(PROCESS_SPECTROGRAMS) + ":";
        ok = CompareProcesses(t1024.c_str(), "1024", runs, 1e-9) && ok;
        ok = CompareProcesses(t65536.c_str(), "65536", runs, 1e-9) && ok;
        ok = CompareProcesses(tSpectrogram.c_str(), "spectrogram", runs, 1e-6) && ok;
    }
    std::remove(wisdom);
    return ok;
}

// Arguments of this program itself, taken out of those the benchmark library reads.
bool TakeFlag(std::vector<char*>& args, const char* flag)
{
    for (auto it = args.begin() + 1; it != args.end(); ++it)
        if (std::strcmp(*it, flag) == 0)
        {
            args.erase(it);
            return true;
        }
    return false;
}

bool HasPrefix(const std::vector<char*>& args, const char* prefix)
{
    return std::any_of(args.begin() + 1, args.end(),
                       [&](const char* a) { return std::strncmp(a, prefix, std::strlen(prefix)) == 0; });
}
} // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    if (argc == 2 && std::strncmp(argv[1], "--process=", 10) == 0)
        return RunProcessCase(argv[1] + 10);

    std::vector<char*> args(argv, argv + argc);
    const bool wholeProcess = !TakeFlag(args, "--no-whole-process");
    const bool onlyWholeProcess = TakeFlag(args, "--whole-process-only");
    // Repetitions in random order unless the command line says otherwise.
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    if (!HasPrefix(args, "--benchmark_repetitions"))
        args.insert(args.begin() + 1, repetitions);
    if (!HasPrefix(args, "--benchmark_enable_random_interleaving"))
        args.insert(args.begin() + 1, interleaving);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);

    bench::PrintAnchor("bench_fft", "every bin of every transform and every sample of the spectrogram against "
                                    "FFTW's (the figures' anchor too); the whole processes' checksums against each other");
    bool ok = true;
    if (!onlyWholeProcess)
    {
        benchmark::Initialize(&count, args.data());
        CCollectingReporter reporter;
        const double loadBefore = LoadAverage();
        benchmark::RunSpecifiedBenchmarks(&reporter);
        PrintSummary(reporter, loadBefore, LoadAverage());
        benchmark::Shutdown();
        ok = !g_wrong;
    }
    if (wholeProcess || onlyWholeProcess)
        ok = RunWholeProcesses() && ok;
    if (!ok)
        std::printf("\nFAILED: some work was wrong (see above)\n");
    return ok ? 0 : 1;
}
