// The timed EMG set-up dialog's preview after a parameter change, on a one-hour
// 1 kHz channel (3.6 million displayed samples). Run under xvfb-run (the dialog
// is a real window, never shown).
//
// BM_RmsPreviewAfterChange/<sub-type>: each iteration changes the window length
// (101 <-> 100 ms, as the user's spin does), runs the preview (the channel's
// block calculation over the displayed samples, the scaling and the series for
// the chart) and draws the chart at its size. Goal: below 50 ms.
// Counters: "wall_ms" and "cpu_ms" (the thread's CPU time) per update;
// "anchor_ms", one plain pass over the channel's samples (a sum of squares)
// measured in the same run, the fastest of five; "x_anchor" = cpu_ms /
// anchor_ms; "within_goal" 1 when wall_ms < 50; "load1" the one-minute load
// average at the end.
// Checked after the runs: the last preview's result at every sample a second or
// more from either end against the windowed measure done here, its maximum against
// the largest of them, and the chart's picture holds the result's black trace.
#include "analysis/CompChannelSettings.h"
#include "channelfunctions/RootMeanSquareDialog.h"
#include "shared/SetupDialogBase.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "charts/KymBaseChart.h"

#include <benchmark/benchmark.h>

#include "CpuTime.h"
#include "LoadAverage.h"
#include "ToolkitMain.h"

#include <wx/image.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace
{
constexpr int32_t RATE = 1000;
constexpr size_t SAMPLES = 3600u * RATE;
constexpr double GOAL_SECONDS = 0.05;

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// An EMG-like trace: 80 Hz bursts whose amplitude changes every 7 s, on an offset.
float Sample(size_t i)
{
    const double t = static_cast<double>(i) / RATE;
    const double amplitude = 0.2 + static_cast<double>((i / (7 * RATE)) % 5);
    return static_cast<float>(0.1 + amplitude * std::sin(2.0 * std::numbers::pi * 80.0 * t) +
                              0.05 * std::sin(2.0 * std::numbers::pi * 3.3 * t));
}

// The windowed measure of the sub-type at sample i, done here: for RMS and ARV the
// w samples centred on i (an even window reaches one sample further ahead, so that
// the first w / 2 outputs share the first full window), less the zero level; for
// TKE the window's inner energies as below.
double Measure(const std::vector<float>& x, int sub, size_t i, size_t w, double zero)
{
    if (sub == 2)
    {
        // The squared energies psi(j)^2 = (u(j)^2 - u(j-1) u(j+1))^2 for j from
        // i - H + 1 to i + H - 2, H = w / 2 (rounded down), u = x - zero.
        const size_t h = w / 2;
        double sum = 0.0;
        for (size_t j = i - h + 1; j + 2 <= i + h; ++j)
        {
            const double e = (x[j] - zero) * (x[j] - zero) - (x[j - 1] - zero) * (x[j + 1] - zero);
            sum += e * e;
        }
        return sum;
    }
    double sum = 0.0;
    const size_t first = i - (w - 1) / 2;
    for (size_t k = first; k < first + w; ++k)
    {
        const double v = x[k] - zero;
        sum += sub == 0 ? v * v : std::fabs(v);
    }
    return sub == 0 ? std::sqrt(sum / static_cast<double>(w)) : sum / static_cast<double>(w);
}

double AnchorSeconds(const std::vector<float>& x)
{
    double best = 1e9;
    for (int k = 0; k < 5; ++k)
    {
        const double cpu = ThreadCpuSeconds();
        double sum = 0.0;
        for (float v : x)
            sum += static_cast<double>(v) * v;
        benchmark::DoNotOptimize(sum);
        best = std::min(best, ThreadCpuSeconds() - cpu);
    }
    return best;
}

void BM_RmsPreviewAfterChange(benchmark::State& state)
{
    const int sub = static_cast<int>(state.range(0));
    std::vector<float> x(SAMPLES);
    for (size_t i = 0; i < SAMPLES; ++i)
        x[i] = Sample(i);
    CChannelUnitsSettings units;
    units.SetTop(6.0);
    units.SetBottom(-6.0);
    CDisplayChannel channel(0, DISPLAY_KIND_ANALOG, &units);
    channel.ResetDisplayBuffer(static_cast<int>(SAMPLES), 1);
    for (float v : x)
        channel.AppendValue(v);

    CCompChannelSettings d;
    d.m_functionType = 25;
    d.m_functionOption = sub;
    d.m_samplingRate = RATE;
    d.m_parameters[0] = 100;
    d.m_parameters[1] = 1;
    auto* dialog = new CRootMeanSquareDialog(nullptr);
    dialog->SetCompChSettingsToDialog(d, &channel);
    auto* window = dynamic_cast<CSpinDouble*>(wxWindow::FindWindowById(CRootMeanSquareDialog::ID_WINDOW, dialog));
    CkymBaseChart* chart = dialog->GetChart();
    const wxSize size = chart->GetClientSize();

    const double anchor = AnchorSeconds(x);
    double wallSum = 0.0, cpuSum = 0.0;
    int64_t updates = 0;
    wxBitmap picture;
    for (auto _ : state)
    {
        const double wall = WallSeconds();
        const double cpu = ThreadCpuSeconds();
        // The user's change, then what the dialog does for it.
        window->GetText()->SetValue(updates % 2 ? wxS("100") : wxS("101"));
        dialog->Preview();
        picture = chart->RenderBitmap(size.x, size.y);
        benchmark::DoNotOptimize(picture);
        wallSum += WallSeconds() - wall;
        cpuSum += ThreadCpuSeconds() - cpu;
        ++updates;
    }

    // The last preview's work against the measure done here.
    const size_t w = (updates - 1) % 2 ? 100 : 101;
    std::string fault;
    double zero = 0.0;
    for (size_t k = 0; k < RATE; ++k)
        zero += x[k];
    zero /= RATE;
    const CSampleStore& result = dialog->GetResult();
    double largest = 0.0;
    if (result.size() != SAMPLES)
        fault = "the preview does not give one value per displayed sample";
    // Every sample a whole window from either end (VGF_BENCH_SPOIL=1 changes one as
    // read: the check must catch it).
    constexpr size_t EDGE = 1000;
    const int64_t spoilt = bench::SpoilRequested() ? static_cast<int64_t>(SAMPLES / 2) : -1;
    if (fault.empty())
        fault = bench::CompareEvery(
            "the preview", static_cast<int64_t>(SAMPLES - 2 * EDGE),
            [&](int64_t k) {
                const double v = result[EDGE + static_cast<size_t>(k)];
                return static_cast<int64_t>(EDGE) + k == spoilt ? v + 1.0 : v;
            },
            [&](int64_t k) {
                const double expected = Measure(x, sub, EDGE + static_cast<size_t>(k), w, zero);
                largest = std::max(largest, expected);
                return expected;
            },
            1e-3, 1e-3);
    if (fault.empty() && dialog->GetPreviewMaximum() < largest * (1.0 - 1e-3))
        fault = "the preview maximum is below a value of its result";
    if (fault.empty())
    {
        // The result's trace is black, in the upper half of the picture.
        const wxImage image = picture.ConvertToImage();
        int black = 0;
        for (int y = 0; image.IsOk() && y < image.GetHeight() / 2; ++y)
            for (int px = 0; px < image.GetWidth(); ++px)
                black += image.GetRed(px, y) < 40 && image.GetGreen(px, y) < 40 && image.GetBlue(px, y) < 40;
        if (black < image.GetWidth() / 2)
            fault = "the chart does not show the result";
    }
    if (!fault.empty())
        state.SkipWithError(fault.c_str());

    const double n = static_cast<double>(std::max<int64_t>(updates, 1));
    state.counters["wall_ms"] = wallSum / n * 1e3;
    state.counters["cpu_ms"] = cpuSum / n * 1e3;
    state.counters["anchor_ms"] = anchor * 1e3;
    state.counters["x_anchor"] = anchor > 0.0 ? cpuSum / n / anchor : 0.0;
    state.counters["within_goal"] = wallSum / n < GOAL_SECONDS ? 1.0 : 0.0;
    state.counters["load1"] = LoadAverage();
    dialog->Destroy();
}
BENCHMARK(BM_RmsPreviewAfterChange)
    ->ArgName("sub")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(20)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_rms_preview",
                       "the preview's result at every sample a second or more from either end against the windowed "
                       "measure done here, its maximum, the chart's trace in the picture; timed beside one plain pass "
                       "over the channel's samples (a sum of squares), in the same run");
    AddCounterGoal("", "wall_ms", "<", 50.0);
    return RunBenchmarksWithWindows(argc, argv);
}
