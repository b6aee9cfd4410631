// The stimulator page's preview of a Custom_Voltage protocol of 10,000 steps: the
// read-back of the whole custom table into the output's record and the preview
// drawn from it. Run under xvfb-run (the page is a real window, never shown).
//
// The output offers 5000 custom points, so its table has 10,000 rows, all filled.
// Each iteration is one edit: the "Preview Stimulator Protocol" button asks for a
// preview, the page's idle handler reads the 10,000 cells back into the record and
// hands the 20,000 points of the drawing to the chart, and the chart is drawn at
// 800 x 100 pixels. Reported: "wall_ms" (the benchmark's time), "cpu_ms" (the
// thread's CPU time), "anchor_ms" (CPU time, measured in the same run, of copying
// the 10,000 values into a vector and drawing a polyline of them into a bitmap
// of the same size), "x_anchor" = cpu / anchor, "within_goal" (1 when wall_ms <
// 50), "steps" and "load1" (the one-minute load average at the end).
// Checked every iteration: the record holds the 10,000 values of the table, the
// chart holds two points per value at (i/n, y) and (i+1)/n with y scaled here from
// the values, no limit message was raised, and the picture holds the line (at
// least 400 blue pixels).
#include "prefs/StimPrefPanel.h"

#include "charts/KymBaseChart.h"
#include "charts/XYDataChart.h"

#include <benchmark/benchmark.h>

#include "CpuTime.h"
#include "LoadAverage.h"
#include "ToolkitMain.h"

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace
{
constexpr int STEPS = 10000;
constexpr int WIDTH = 800;
constexpr int HEIGHT = 100;
constexpr double GOAL_SECONDS = 0.05;

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class CQuietStimPage : public CStimPrefPanel
{
public:
    explicit CQuietStimPage(wxWindow* parent) : CStimPrefPanel(parent) {}
    void ShowLimitMessage(const wxString&, const wxString&) override { ++m_messages; }
    int m_messages = 0;
};

// Values of 6 significant digits at most (multiples of 0.005 in -5..5), so the
// table's "%g" text reads back as the same float.
std::vector<float> Values()
{
    std::vector<float> values(STEPS);
    for (int i = 0; i < STEPS; ++i)
        values[static_cast<size_t>(i)] = static_cast<float>((i * 37) % 2001 - 1000) / 200.0f;
    return values;
}

CDacChannelSettings CustomOutput(const std::vector<float>& values)
{
    CDacChannelSettings r;
    DacOutputCapabilities& c = r.m_capabilities;
    c.timeBase = 0.0001f;
    c.minAmplitude = -10.0f;
    c.maxAmplitude = 10.0f;
    c.segmentMemory = STEPS / 2;
    c.offeredModes = 0xFF;
    r.m_mode = CDacChannelSettings::MODE_CUSTOM_VOLTAGE;
    r.m_custom_points = values;
    return r;
}

int BluePixels(const wxBitmap& bitmap)
{
    const wxImage image = bitmap.ConvertToImage();
    int blue = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            blue += image.GetRed(x, y) == 0 && image.GetGreen(x, y) == 0 && image.GetBlue(x, y) == 255 ? 1 : 0;
    return blue;
}

// The anchor: the values copied into a vector and drawn as one polyline.
double AnchorCpuSeconds(const std::vector<float>& values, wxBitmap& target)
{
    const double start = ThreadCpuSeconds();
    std::vector<float> copy(values.begin(), values.end());
    std::vector<wxPoint> line(copy.size());
    for (size_t i = 0; i < copy.size(); ++i)
        line[i] = wxPoint(static_cast<int>(i * WIDTH / copy.size()),
                          static_cast<int>((10.0f - copy[i]) * HEIGHT / 20.0f));
    wxMemoryDC dc(target);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(*wxBLUE_PEN);
    dc.DrawLines(static_cast<int>(line.size()), line.data());
    dc.SelectObject(wxNullBitmap);
    return ThreadCpuSeconds() - start;
}

bool ChartHoldsTheValues(const CXYDataChart& chart, const std::vector<float>& values)
{
    if (chart.m_xy_series.size() != 1 || chart.m_xy_series[0]->size() != 2 * values.size())
        return false;
    // lo -5, hi 5: R = 1.1 x 10 = 11, bottom = -5 - 0.05 R = -5.55.
    const ChartPointList& points = *chart.m_xy_series[0];
    const double n = static_cast<double>(values.size());
    for (size_t i = 0; i < values.size(); ++i)
    {
        const double y = (static_cast<double>(values[i]) + 5.55) / 11.0;
        // VGF_BENCH_SPOIL=1 changes one point as read (the check must catch it).
        double first = points[2 * i].y;
        if (i == values.size() / 2)
            bench::SpoilIfRequested(first);
        if (std::abs(points[2 * i].x - i / n) > 1e-12 || std::abs(points[2 * i + 1].x - (i + 1) / n) > 1e-12 ||
            std::abs(first - y) > 1e-9 || std::abs(points[2 * i + 1].y - y) > 1e-9)
            return false;
    }
    return true;
}

void BM_StimPreviewCustomTable(benchmark::State& state)
{
    const std::vector<float> values = Values();
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxT("stimulator"), wxDefaultPosition, wxSize(900, 700));
    auto* page = new CQuietStimPage(frame);
    page->SetStimulatorList({CustomOutput(values)}, {});
    page->UpdateControls();
    CXYDataChart* chart = page->GetChart();
    wxBitmap anchorTarget(WIDTH, HEIGHT, 24);

    double wallTotal = 0.0, cpuTotal = 0.0, anchorTotal = 0.0;
    int iterations = 0;
    for (auto _ : state)
    {
        const double wall0 = WallSeconds();
        const double cpu0 = ThreadCpuSeconds();
        wxCommandEvent ask(wxEVT_BUTTON, CStimPrefPanel::ID_PREVIEW);
        page->GetEventHandler()->ProcessEvent(ask);
        wxIdleEvent idle;
        page->GetEventHandler()->ProcessEvent(idle);
        const wxBitmap picture = chart->RenderBitmap(WIDTH, HEIGHT);
        const double cpu = ThreadCpuSeconds() - cpu0;
        const double wall = WallSeconds() - wall0;
        state.SetIterationTime(wall);

        state.PauseTiming();
        const char* error = nullptr;
        const CDacChannelSettings* record = page->GetCurrentRecord();
        if (!record || record->m_custom_points != values)
            error = "the record does not hold the table's 10000 values";
        else if (page->IsUpdatePending() || !ChartHoldsTheValues(*chart, values))
            error = "the chart does not hold the preview of the 10000 values";
        else if (page->m_messages != 0)
            error = "values within the output's range raised a limit message";
        else if (BluePixels(picture) < 400)
            error = "the preview picture does not show the line";
        const double anchor = AnchorCpuSeconds(values, anchorTarget);
        if (!error && BluePixels(anchorTarget) < 400)
            error = "the anchor drew no line";
        if (error)
        {
            state.SkipWithError(error);
            break;
        }
        wallTotal += wall;
        cpuTotal += cpu;
        anchorTotal += anchor;
        ++iterations;
        state.ResumeTiming();
    }
    frame->Destroy();
    wxTheApp->ProcessIdle();
    if (iterations == 0)
        return;
    state.counters["wall_ms"] = wallTotal / iterations * 1000.0;
    state.counters["cpu_ms"] = cpuTotal / iterations * 1000.0;
    state.counters["anchor_ms"] = anchorTotal / iterations * 1000.0;
    state.counters["x_anchor"] = anchorTotal > 0.0 ? cpuTotal / anchorTotal : 0.0;
    state.counters["within_goal"] = wallTotal / iterations < GOAL_SECONDS ? 1.0 : 0.0;
    state.counters["steps"] = STEPS;
    state.counters["load1"] = LoadAverage();
}
} // namespace

BENCHMARK(BM_StimPreviewCustomTable)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_stim_preview",
                       "the record holds the table's 10 000 values, the chart's points at their places with the values "
                       "scaled here, the line in the picture; timed beside copying the same values and drawing their "
                       "polyline into a bitmap of the same size, in the same run");
    AddCounterGoal("", "wall_ms", "<", 50.0);
    return RunBenchmarksWithWindows(argc, argv);
}
