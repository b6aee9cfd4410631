// The FFT, the spectral measures over sliding windows and the FIR filter, each next
// to an anchor measured in the same run on the same input:
//
// - BM_KymFFT/n: one forward transform of n = 1024 and 65 536 complex points (split
//   arrays, unscaled), beside FFTW's forward transform of the same points with its
//   best plan (FFTW_MEASURE), both on interleaved arrays (BM_FFTW/n) and on split
//   arrays like ours (BM_FFTW_Split/n). Goal: within 2.5x of FFTW at both sizes.
// - BM_Spectrogram_KymFFT: the mean frequency of a 10-minute 1 kHz recording over
//   windows of 256 ms every 51 samples, as CKymFFT::CalculateSpectralParameter
//   computes it (11 759 transforms), beside the same windows, scaling and mean
//   through FFTW (BM_Spectrogram_FFTW); reported per window. Goal: within 2.5x.
// - BM_FirFilterBlock: CKymFilter::FilterBlock of 10 million samples through a
//   101-tap low-pass, in samples per second, beside a plain dot-product loop over the
//   same samples and coefficients (BM_PlainDotProduct).
//
// Each benchmark checks that its work happened (transform results against FFTW,
// window and sample counts); a summary with the ratios follows the table.
#include "analysis/KymFFT.h"
#include "analysis/KymFilter.h"
#include "analysis/CompChannelSettings.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <wx/init.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr double RATE = 1000.0;
constexpr int SPECTROGRAM_SAMPLES = 10 * 60 * 1000;  // ten minutes at 1 kHz
constexpr int SPECTROGRAM_WINDOW = 256;              // 256 ms
constexpr int SPECTROGRAM_HOP = SPECTROGRAM_WINDOW / 5;
constexpr int SPECTROGRAM_WINDOWS = (SPECTROGRAM_SAMPLES - SPECTROGRAM_WINDOW) / SPECTROGRAM_HOP;
constexpr int FIR_SAMPLES = 10 * 1000 * 1000;
constexpr int FIR_TAPS = 101;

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

// Largest difference between our transform and FFTW's, relative to the largest bin.
double CompareWithFftw(int n)
{
    const CTransformInput in(n);
    std::vector<double> re = in.re, im = in.im;
    CKymFFT fft;
    if (fft.Transform(re.data(), im.data(), n, n, n, -1) != 0)
        return 1.0;
    std::vector<std::complex<double>> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
        x[static_cast<size_t>(j)] = {in.re[static_cast<size_t>(j)], in.im[static_cast<size_t>(j)]};
    fftw_plan plan = fftw_plan_dft_1d(n, reinterpret_cast<fftw_complex*>(x.data()),
                                      reinterpret_cast<fftw_complex*>(y.data()), FFTW_FORWARD, FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    double largest = 0.0, difference = 0.0;
    for (int k = 0; k < n; ++k)
    {
        const size_t i = static_cast<size_t>(k);
        largest = std::max(largest, std::abs(y[i]));
        difference = std::max(difference, std::abs(y[i] - std::complex<double>(re[i], im[i])));
    }
    return difference / largest;
}

void BM_KymFFT(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    if (CompareWithFftw(n) > 1e-12)
    {
        state.SkipWithError("the transform differs from FFTW's");
        return;
    }
    const CTransformInput in(n);
    std::vector<double> re(in.re.size()), im(in.im.size());
    CKymFFT fft;
    for (auto _ : state)
    {
        std::copy(in.re.begin(), in.re.end(), re.begin());
        std::copy(in.im.begin(), in.im.end(), im.begin());
        benchmark::DoNotOptimize(fft.Transform(re.data(), im.data(), n, n, n, -1));
        benchmark::ClobberMemory();
    }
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

// The same frame through FFTW: Blackman window (denominator b), scaling 2/b, mean
// frequency over the bins below b/2 in single precision, held for one hop.
void SpectrogramWithFftw(const CSampleStore& source, CSampleStore& out, fftw_plan plan, fftw_complex* x,
                         fftw_complex* y, const std::vector<double>& window)
{
    const int b = SPECTROGRAM_WINDOW;
    const float df = static_cast<float>(RATE) / static_cast<float>(b);
    size_t written = 0;
    float last = 0.0f;
    for (int k = 0; k < SPECTROGRAM_WINDOWS; ++k)
    {
        const size_t first = static_cast<size_t>(k) * SPECTROGRAM_HOP;
        for (int i = 0; i < b; ++i)
        {
            x[i][0] = source[first + static_cast<size_t>(i)] * window[static_cast<size_t>(i)];
            x[i][1] = 0.0;
        }
        fftw_execute(plan);
        float total = 0.0f, moment = 0.0f;
        const double scale = 2.0 / b;
        for (int j = 0; j < b / 2; ++j)
        {
            const double re = y[j][0] * scale, im = y[j][1] * scale;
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

void BM_Spectrogram_KymFFT(benchmark::State& state)
{
    const CSampleStore& source = Recording();
    CSampleStore out(source.size(), 0.0f);
    CKymFFT fft;
    for (auto _ : state)
    {
        CCompChannelSettings s = MeanFrequency();
        benchmark::DoNotOptimize(fft.CalculateSpectralParameter(source, out, static_cast<int>(source.size()), s));
        benchmark::ClobberMemory();
    }
    // The work happened: every sample holds a mean frequency near the 50 Hz tone.
    if (out.size() != static_cast<size_t>(SPECTROGRAM_SAMPLES) || !(out[0] > 20.0f && out[0] < 150.0f) ||
        out[out.size() - 1] != out[static_cast<size_t>(SPECTROGRAM_WINDOWS - 1) * SPECTROGRAM_HOP])
        state.SkipWithError("the spectrogram was not computed");
    state.SetItemsProcessed(state.iterations() * SPECTROGRAM_WINDOWS);
    state.counters["windows"] = SPECTROGRAM_WINDOWS;
}
BENCHMARK(BM_Spectrogram_KymFFT)->Unit(benchmark::kMillisecond);

void BM_Spectrogram_FFTW(benchmark::State& state)
{
    const CSampleStore& source = Recording();
    const int b = SPECTROGRAM_WINDOW;
    fftw_complex* x = fftw_alloc_complex(b);
    fftw_complex* y = fftw_alloc_complex(b);
    fftw_plan plan = fftw_plan_dft_1d(b, x, y, FFTW_FORWARD, FFTW_MEASURE);
    std::vector<double> window(static_cast<size_t>(b));
    for (int i = 0; i < b; ++i)
        window[static_cast<size_t>(i)] = 0.42 - 0.5 * std::cos(2.0 * M_PI * i / b) + 0.08 * std::cos(4.0 * M_PI * i / b);
    CSampleStore out(source.size(), 0.0f);
    for (auto _ : state)
    {
        SpectrogramWithFftw(source, out, plan, x, y, window);
        benchmark::ClobberMemory();
    }
    // Same values as ours, window by window.
    CSampleStore ours(source.size(), 0.0f);
    CCompChannelSettings s = MeanFrequency();
    CKymFFT().CalculateSpectralParameter(source, ours, static_cast<int>(source.size()), s);
    for (size_t i = 0; i < out.size(); i += SPECTROGRAM_HOP)
        if (std::fabs(out[i] - ours[i]) > 1e-3f * std::fabs(ours[i]))
        {
            state.SkipWithError("FFTW's spectrogram differs from ours");
            break;
        }
    state.SetItemsProcessed(state.iterations() * SPECTROGRAM_WINDOWS);
    state.counters["windows"] = SPECTROGRAM_WINDOWS;
    fftw_destroy_plan(plan);
    fftw_free(x);
    fftw_free(y);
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
        state.SkipWithError("the samples were not filtered");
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

// Keeps each benchmark's best time per iteration for the summary.
class CCollectingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            // Processor time of the one thread: on a shared machine the wall clock also
            // counts the time other processes had the core.
            const double seconds = run.cpu_accumulated_time / static_cast<double>(run.iterations);
            const std::string name = run.benchmark_name();
            const auto it = m_seconds.find(name);
            if (it == m_seconds.end() || seconds < it->second)
                m_seconds[name] = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Seconds(const std::string& name) const
    {
        const auto it = m_seconds.find(name);
        return it == m_seconds.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> m_seconds;
};

void PrintSummary(const CCollectingReporter& r)
{
    std::printf("\nsummary (processor time per iteration, best of the repetitions)\n");
    for (const char* n : {"1024", "65536"})
    {
        const double ours = r.Seconds(std::string("BM_KymFFT/") + n);
        const double fftw = r.Seconds(std::string("BM_FFTW/") + n);
        const double split = r.Seconds(std::string("BM_FFTW_Split/") + n);
        if (ours > 0 && fftw > 0 && split > 0)
            std::printf("FFT %5s points: CKymFFT %9.2f us, FFTW %8.2f us (split arrays %8.2f us): %.2fx FFTW "
                        "(%.2fx split) (goal 2.5x)\n",
                        n, ours * 1e6, fftw * 1e6, split * 1e6, ours / fftw, ours / split);
    }
    const double ours = r.Seconds("BM_Spectrogram_KymFFT");
    const double fftw = r.Seconds("BM_Spectrogram_FFTW");
    if (ours > 0 && fftw > 0)
        std::printf("spectrogram, 10 min at 1 kHz, %d windows of %d: CKymFFT %.1f ms (%.2f us per window), "
                    "FFTW %.1f ms (%.2f us per window): %.2fx (goal 2.5x)\n",
                    SPECTROGRAM_WINDOWS, SPECTROGRAM_WINDOW, ours * 1e3, ours * 1e6 / SPECTROGRAM_WINDOWS, fftw * 1e3,
                    fftw * 1e6 / SPECTROGRAM_WINDOWS, ours / fftw);
    const double fir = r.Seconds("BM_FirFilterBlock");
    const double plain = r.Seconds("BM_PlainDotProduct");
    if (fir > 0 && plain > 0)
        std::printf("FIR %d taps over %d samples: FilterBlock %.1f M samples/s, plain dot-product loop %.1f M "
                    "samples/s: %.2fx the plain loop's time\n",
                    FIR_TAPS, FIR_SAMPLES, FIR_SAMPLES / fir / 1e6, FIR_SAMPLES / plain / 1e6, fir / plain);
}
} // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    benchmark::Initialize(&argc, argv);
    CCollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary(reporter);
    benchmark::Shutdown();
    return 0;
}
