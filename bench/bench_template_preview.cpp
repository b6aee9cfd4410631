// The template-match set-up's preview after a parameter change, on a one-hour
// 1 kHz channel. Run under xvfb-run (the dialog is a real window, never shown).
//
// The channel: 3,600,000 recorded samples (a 1.2 Hz wave), displayed thinned to
// 2000 points, 1800 samples per point, as the main window shows a whole hour.
// The template is cut, as the dialog's button does, from the recorded samples
// behind the display's cursor pair: BM_TemplatePreview/<points> takes <points>
// display points: 1 (1,800 samples, two waves), 34 (61,200 samples, about a
// minute) or 2000 (the whole hour). Each iteration is one parameter change: the fixed tolerance moves
// (0.1 <-> 0.2, through the control's own event), the dialog rebuilds both
// limit curves and the preview's three series, and the template graph is drawn
// at its size (300 x 250). Reported: "wall_ms" (the benchmark's time is the
// same), "cpu_ms" (the thread's CPU time), "anchor_ms" (CPU time of drawing the
// same three series on the same graph with nothing recomputed, measured in the
// same run), "x_anchor" = cpu / anchor, "within_goal" (1 when wall_ms < 50),
// "template_points" and "load1" (the one-minute load average at the end).
// Checked every iteration: the three series against template, template + t and
// template - t scaled here from the recorded samples (every point, or each pixel
// column's lowest and highest where the template is longer than two points per
// column), and the
// drawn picture holds the curves (at least 300 black or limit-grey pixels).
#include "analysis/CompChannelSettings.h"
#include "channelfunctions/TemplateDialog.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/KymBaseChart.h"

#include <benchmark/benchmark.h>

#include "CpuTime.h"
#include "LoadAverage.h"
#include "ToolkitMain.h"

#include <wx/image.h>
#include <wx/spinctrl.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <deque>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
constexpr int RATE = 1000;
constexpr int HOUR = 3600 * RATE;
constexpr int DISPLAY_POINTS = 2000;
constexpr int PER_POINT = HOUR / DISPLAY_POINTS;
constexpr double GOAL_SECONDS = 0.05;

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

const std::vector<double>& Hour()
{
    static const std::vector<double> hour = [] {
        std::vector<double> v(HOUR);
        for (int i = 0; i < HOUR; ++i)
            v[static_cast<size_t>(i)] = 2.0 * std::sin(2.0 * std::numbers::pi * 1.2 * i / RATE);
        return v;
    }();
    return hour;
}

// Whether the picture holds the curves: black (template) or the limits' grey
// (192, 192, 192) pixels; a dense template hides its black line under the limits.
bool DrawsCurves(const wxBitmap& bitmap)
{
    const wxImage image = bitmap.ConvertToImage();
    const unsigned char* p = image.GetData();
    const long n = static_cast<long>(image.GetWidth()) * image.GetHeight();
    long curve = 0;
    for (long i = 0; i < n; ++i, p += 3)
    {
        const bool grey = p[0] == 192 && p[1] == 192 && p[2] == 192;
        const bool black = p[0] < 64 && p[1] < 64 && p[2] < 64;
        curve += grey || black ? 1 : 0;
    }
    return curve >= 300;
}

void BM_TemplatePreview(benchmark::State& state)
{
    const int points = static_cast<int>(state.range(0));
    const std::vector<double>& hour = Hour();
    ResetDisplayState();
    CDisplayState& display = DisplayState();
    display.m_num_data_points = DISPLAY_POINTS;
    const int start = points >= 1000 ? 0 : 1000;
    display.m_cursor1 = start;
    display.m_cursor2 = start + points;

    CChannelUnitsSettings units;
    units.SetTop(2.5);
    units.SetBottom(-2.5);
    CDisplayChannel channel(0u, DISPLAY_KIND_ANALOG, &units);
    channel.ResetDisplayBuffer(DISPLAY_POINTS, 1);
    for (int p = 0; p < DISPLAY_POINTS; ++p)
        channel.AppendValue(static_cast<float>(hour[static_cast<size_t>(p) * PER_POINT]), 1);

    CCompChannelSettings definition;
    definition.m_functionType = 16;
    definition.m_sourceUnits[0] = &units;
    auto dialog = std::make_unique<CTemplateDialog>(nullptr);
    dialog->SetRecordedReader([&hour](int32_t first, int32_t end, std::vector<double>& values) {
        values.assign(hour.begin() + static_cast<long>(first) * PER_POINT,
                      hour.begin() + static_cast<long>(end) * PER_POINT);
        return true;
    });
    dialog->SetCompChSettingsToDialog(definition, &channel);
    dialog->CreateTemplate();
    const int n = dialog->GetNumPoints();
    if (n != points * PER_POINT)
    {
        state.SkipWithError("the template is not the recorded samples between the cursors");
        return;
    }
    CkymBaseChart* graph = dialog->GetTemplateGraph();
    const wxSize size(300, 250);
    const size_t first = static_cast<size_t>(start) * PER_POINT;

    double cpuTotal = 0.0, wallTotal = 0.0, anchorTotal = 0.0;
    int iterations = 0;
    bool high = false;
    for (auto _ : state)
    {
        const double t = high ? 0.2 : 0.1;
        high = !high;
        const double c0 = ThreadCpuSeconds();
        const double w0 = WallSeconds();
        wxSpinCtrlDouble* control = dialog->GetToleranceControl();
        control->SetValue(t);
        wxSpinDoubleEvent event(wxEVT_SPINCTRLDOUBLE, CTemplateDialog::ID_TOLERANCE, t);
        event.SetEventObject(control);
        control->ProcessWindowEvent(event);
        const wxBitmap picture = graph->RenderBitmap(size.x, size.y);
        const double cpu = ThreadCpuSeconds() - c0;
        const double wall = WallSeconds() - w0;
        state.SetIterationTime(wall);

        state.PauseTiming();
        // Against the recorded samples scaled here (range -2.5..2.5): every point,
        // or, for a template longer than two points per pixel column of the graph,
        // each column's lowest and highest point.
        const float tf = static_cast<float>(t);
        const size_t columns = static_cast<size_t>(std::max(graph->GetClientSize().x, 100));
        const size_t count = static_cast<size_t>(n);
        const bool reduced = count > 2 * columns;
        for (int k = 0; k < 3; ++k)
        {
            const float shift = k == 0 ? 0.0f : k == 1 ? tf : -tf;
            auto expected = [&](size_t i) {
                return (static_cast<float>(hour[first + i]) + 2.5f + shift) / 5.0f;
            };
            const std::deque<float>& shown = dialog->GetSeries(k);
            bool right = shown.size() == (reduced ? 2 * columns : count);
            for (size_t c = 0; right && c < (reduced ? columns : count); ++c)
            {
                // VGF_BENCH_SPOIL=1 changes one point of the template as read (the
                // check must catch it).
                const bool spoil = k == 0 && c == (reduced ? columns : count) / 2 && bench::SpoilRequested();
                if (!reduced)
                {
                    right = (spoil ? shown[c] + 1.0f : shown[c]) == expected(c);
                    continue;
                }
                float low = expected(c * count / columns), high = low;
                for (size_t i = c * count / columns; i < (c + 1) * count / columns; ++i)
                {
                    low = std::min(low, expected(i));
                    high = std::max(high, expected(i));
                }
                const float a = spoil ? shown[2 * c] + 1.0f : shown[2 * c], b = shown[2 * c + 1];
                right = std::min(a, b) == low && std::max(a, b) == high;
            }
            if (!right)
            {
                state.SkipWithError("a preview point is not template +- tolerance");
                return;
            }
        }
        if (!DrawsCurves(picture))
        {
            state.SkipWithError("the preview does not show the curves");
            return;
        }
        // The anchor: the same graph drawn again, nothing recomputed.
        const double a0 = ThreadCpuSeconds();
        const wxBitmap again = graph->RenderBitmap(size.x, size.y);
        anchorTotal += ThreadCpuSeconds() - a0;
        benchmark::DoNotOptimize(again);
        state.ResumeTiming();
        cpuTotal += cpu;
        wallTotal += wall;
        ++iterations;
    }
    if (iterations == 0)
        return;
    state.counters["wall_ms"] = wallTotal / iterations * 1000.0;
    state.counters["cpu_ms"] = cpuTotal / iterations * 1000.0;
    state.counters["anchor_ms"] = anchorTotal / iterations * 1000.0;
    state.counters["x_anchor"] = anchorTotal > 0.0 ? cpuTotal / anchorTotal : 0.0;
    state.counters["within_goal"] = wallTotal / iterations < GOAL_SECONDS ? 1.0 : 0.0;
    state.counters["template_points"] = n;
    state.counters["load1"] = LoadAverage();
    dialog->Destroy();
    dialog.release();
    ResetDisplayState();
}
BENCHMARK(BM_TemplatePreview)->Arg(1)->Arg(34)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
} // namespace

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_template_preview",
                       "the three series against the template and the template +- the tolerance scaled here from the "
                       "recorded samples, the curves in the picture; timed beside drawing the same series with nothing "
                       "recomputed, in the same run");
    AddCounterGoal("", "wall_ms", "<", 50.0);
    return RunBenchmarksWithWindows(argc, argv);
}
