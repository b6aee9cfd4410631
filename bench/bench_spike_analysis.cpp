// Spike detection and sorting of one hour recorded at 20 kHz holding about 100 000
// spikes, against the hour the recording took. Goal: at least 100 times real time.
// The pass is the one the spike analysis window runs over a block: the detection
// engine (threshold crossings, height, width at half height, the waveform window
// around each spike: 100 ms, 2000 samples) and the sorting into two overlapping
// types with one average per type.
//
// Then the four views of the spike window (spikes of a group with their average, the
// sorting plane, the histogram, the periods) are built and drawn (into a picture of
// 1000 x 700 pixels) from these 100 000 spikes. Goal: each under 100 ms. Needs a display (run under xvfb-run).
//
// Reported: wall and CPU seconds of the detection and of the sorting (best of the
// runs), the real-time factors, each view's wall and CPU milliseconds (best of the
// runs) and the load average. The run checks its own work and fails (exit 1) when it
// is wrong: the count, the types (the first type that holds a spike takes it), a
// middle spike's height, width and index, the averages, and what each view holds.
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/spinctrl.h>

#include "analysis/spikes/SpikeCalculationsDialog.h"
#include "charts/XYDataChart.h"

#include "BestTimes.h"
#include "LoadAverage.h"
#include "OutputCheck.h"
#include "RecordingDocument.h"
#include "analysis/AutoMarkCalculation.h"
#include "analysis/SpikeAnalysis.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>

namespace
{
constexpr double RATE = 20000.0;
constexpr int64_t SAMPLES = 3600 * 20000; // one hour
constexpr double SECONDS = static_cast<double>(SAMPLES) / RATE;
constexpr int64_t FIRST = 1100;           // beyond the half window (1000) of the first spike
constexpr int64_t SPACING = 720;          // 36 ms between spikes
constexpr int64_t SPIKES = (SAMPLES - FIRST - 1100) / SPACING + 1;
constexpr int RUNS = 3;

// Large spikes (10, 6, 2 either side: 4 samples above half, 200 us) at even k, small
// ones (5, 4, 3, 0.5: 6 samples, 300 us) at odd k, over a baseline of +-0.05.
CAutoMarkQueue Recording()
{
    CAutoMarkQueue x(static_cast<size_t>(SAMPLES), 0.0f);
    uint32_t seed = 12345u;
    for (float& v : x)
    {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>((seed >> 8) % 1001u) / 10000.0f - 0.05f;
    }
    const float large[] = {10, 6, 2};
    const float small[] = {5, 4, 3, 0.5f};
    for (int64_t k = 0; k < SPIKES; ++k)
    {
        const auto at = static_cast<size_t>(FIRST + SPACING * k);
        const float* shape = k % 2 == 0 ? large : small;
        const size_t n = k % 2 == 0 ? 3 : 4;
        for (size_t j = 0; j < n; ++j)
            x[at + j] = x[at - j] = shape[j];
    }
    return x;
}

int Fail(const char* what)
{
    std::fprintf(stderr, "bench_spike_analysis: WRONG: %s\n", what);
    return 1;
}
} // namespace

int ViewTimes(std::vector<SpikeRecord>& records, std::vector<CAutoMarkQueue>& waves, std::vector<SpikeType>& types,
              std::vector<std::vector<float>>& averages);

int main(int argc, char** argv)
{
    if (!StartWindowToolkit(argc, argv))
        return 1;
    wxLogNull quiet;
    const CAutoMarkQueue x = Recording();
    // Thresholds 3 and 1, a window of 0.1 s.
    const std::vector<double> parameters = {0, 15, 1, 3, 1, 0.1, 3};
    SBestTimes detect, sort;
    std::vector<SpikeRecord> records;
    std::vector<CAutoMarkQueue> waves;
    std::vector<SpikeType> types;
    std::vector<std::vector<float>> averages;
    for (int run = 0; run < RUNS; ++run)
    {
        std::vector<int32_t> positions;
        records.clear();
        waves.clear();
        double w = WallSeconds(), c = ProcessCpuSeconds();
        CAutoMarkCalculation().FindSpikes(x, positions, records, waves, static_cast<float>(RATE), 0, -1, parameters,
                                          nullptr, 0.0);
        detect.Keep(WallSeconds() - w, ProcessCpuSeconds() - c);
        SpikeType a, b;
        a.m_peak_lower = 8;
        a.m_peak_upper = 20;
        a.m_width_upper = 250;
        b.m_peak_lower = 4;
        b.m_peak_upper = 20;
        b.m_width_upper = 1000;
        types = {UnsortedSpikeType(), a, b};
        w = WallSeconds();
        c = ProcessCpuSeconds();
        SortSpikes(records, waves, types, averages);
        sort.Keep(WallSeconds() - w, ProcessCpuSeconds() - c);
    }

    int status = 0;
    const size_t n = SpikeCount(records);
    std::printf("spikes: %zu of %lld\n", n, static_cast<long long>(SPIKES));
    if (n != static_cast<size_t>(SPIKES) || waves.size() != n)
        status = Fail("the count is not the recording's");
    else
    {
        size_t inA = 0, inB = 0;
        for (size_t k = 0; k < n; ++k)
        {
            const int32_t want = k % 2 == 0 ? 1 : 2;
            if (records[k].m_class != want)
            {
                status = Fail("a spike is not in the first type that holds it");
                break;
            }
            (want == 1 ? inA : inB) += 1;
        }
        // Every spike's height, width and index, as the recording placed them.
        std::vector<SpikeRecord> checked(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(n));
        std::vector<std::vector<float>> checkedAverages = averages;
        if (bench::SpoilRequested())
        {
            checked[n / 3].m_peak += 1.0;
            if (checkedAverages.size() > 2 && checkedAverages[2].size() > 1003)
                checkedAverages[2][1003] *= 1.01f;
        }
        for (size_t k = 0; k < n && status == 0; ++k)
        {
            const SpikeRecord& s = checked[k];
            if (s.m_peak != (k % 2 == 0 ? 10.0 : 5.0) || std::fabs(s.m_width - (k % 2 == 0 ? 200.0 : 300.0)) > 1e-9 ||
                s.m_absolute_position != FIRST + SPACING * static_cast<int64_t>(k))
            {
                std::fprintf(stderr, "spike %zu: height %g width %g at %lld\n", k, s.m_peak, s.m_width,
                             static_cast<long long>(s.m_absolute_position));
                status = Fail("a spike's height, width or index is not the recording's");
            }
        }
        // Every sample of each type's average against the mean of the recording's
        // windows around its spikes, summed here in a plain loop.
        if (status == 0 && (averages.size() != 3 || averages[1].size() != 2000 || averages[2].size() != 2000))
            status = Fail("the averages are not two of 2000 samples");
        for (int type = 1; type <= 2 && status == 0; ++type)
        {
            std::vector<double> sum(2000, 0.0);
            int64_t count = 0;
            for (int64_t k = type - 1; k < SPIKES; k += 2, ++count)
                for (size_t i = 0; i < 2000; ++i)
                    sum[i] += x[static_cast<size_t>(FIRST + SPACING * k - 1000) + i];
            for (double& v : sum)
                v /= static_cast<double>(count);
            const std::string wrong =
                bench::CompareArrays("type " + std::to_string(type) + " average", checkedAverages[type], sum, 1e-4);
            if (!wrong.empty())
                status = Fail(wrong.c_str());
        }
        std::printf("type A: %zu, type B: %zu\n", inA, inB);
    }
    std::printf("recording: %lld samples at %.0f Hz = %.0f s\n", static_cast<long long>(SAMPLES), RATE, SECONDS);
    std::printf("detection: %.3f s wall, %.3f s CPU (best of %d)\n", detect.wall, detect.cpu, RUNS);
    std::printf("sorting:   %.3f s wall, %.3f s CPU\n", sort.wall, sort.cpu);
    const double wall = detect.wall + sort.wall, cpu = detect.cpu + sort.cpu;
    std::printf("real time, detection and sorting: %.0f x wall, %.0f x CPU (goal >= 100)\n", SECONDS / wall,
                SECONDS / cpu);
    if (status == 0 && SECONDS / wall < 100.0)
        std::printf("below the goal of 100 x real time\n");
    bench::PrintAnchor("bench_spike_analysis",
                       "every spike's type, height, width and index as the recording placed them; every sample "
                       "of both averages against the recording's windows summed in a plain loop; the views' "
                       "counts against the spike count");
    bench::PrintGoal("bench_spike_analysis", "detection and sorting x real time (wall)", SECONDS / wall, ">=", 100.0,
                     status == 0);
    if (status == 0)
        status = ViewTimes(records, waves, types, averages);
    std::printf("load average: %.2f\n", LoadAverage());
    return status;
}

// The window's views from the spikes found above, each built and painted.
int ViewTimes(std::vector<SpikeRecord>& records, std::vector<CAutoMarkQueue>& waves, std::vector<SpikeType>& types,
              std::vector<std::vector<float>>& averages)
{
    auto* dialog = new CSpikeCalculationsDialog(nullptr, 11041, "Spike", wxDefaultPosition, wxSize(800, 600));
    dialog->Show();
    wxTheApp->ProcessPendingEvents();
    dialog->m_rate = static_cast<float>(RATE);
    dialog->m_top = 12.0;
    dialog->m_bottom = -2.0;
    dialog->m_spikes = std::move(records);
    dialog->m_waveforms = std::move(waves);
    dialog->m_types = types;
    dialog->m_averages = averages;
    dialog->m_detection_stale = false;
    dialog->m_sorting_stale = false;
    dialog->m_calc_data.m_parameters = {0, 15, 60, 3, 1, 0.1, 3};
    dialog->m_bin_spin->SetValue(60.0);
    dialog->m_sort_x_min = 0.0;
    dialog->m_sort_x_max = 15.0;
    dialog->m_sort_y_min = 0.0;
    dialog->m_sort_y_max = 500.0;
    dialog->m_current_type = 1;
    struct SView
    {
        const char* name;
        std::function<void()> build;
        SBestTimes times;
    };
    std::vector<SView> views = {{"spikes of type A and their average", [&] { dialog->BuildSpikeOverlays(); }, {}},
                                {"sorting plane", [&] { dialog->ShowSortingGraph(); }, {}},
                                {"histogram (1 min bins)", [&] { dialog->ShowHistogram(); }, {}},
                                {"periods", [&] { dialog->ShowPeriodGraph(); }, {}}};
    for (int run = 0; run < RUNS; ++run)
        for (SView& view : views)
        {
            const double w = WallSeconds(), c = ProcessCpuSeconds();
            view.build();
            // Drawn whole into a picture of a full-screen graph's size: the paint's work.
            const wxBitmap picture = dialog->m_xy_graph->RenderBitmap(1000, 700);
            if (!picture.IsOk())
                std::fprintf(stderr, "the %s was not drawn\n", view.name);
            view.times.Keep(WallSeconds() - w, ProcessCpuSeconds() - c);
        }
    int status = 0;
    // What each view holds: A's 49 999 spikes drawn by an even sample of at most 100;
    // every spike a dot of its type; 60 bins of a minute holding 100 000 spikes in all,
    // and one empty bin past the last spike's (the last bar stands clear of the axis
    // end); one period per spike but the first of its type.
    dialog->BuildSpikeOverlays();
    const size_t overlays = dialog->m_overlays.size();
    dialog->ShowSortingGraph();
    const size_t dots = dialog->m_type_series[1].size() + dialog->m_type_series[2].size();
    dialog->ShowHistogram();
    double binned = 0.0;
    for (const std::vector<double>& row : dialog->m_histogram)
        for (double v : row)
            binned += v;
    dialog->ShowPeriodGraph();
    const size_t periods = dialog->m_type_series[1].size() + dialog->m_type_series[2].size();
    const size_t n = SpikeCount(dialog->m_spikes);
    if (overlays == 0 || overlays > CSpikeCalculationsDialog::SPIKE_OVERLAY_LIMIT || dots != n ||
        binned != static_cast<double>(n) || dialog->m_histogram.front().size() != 61 || periods != n - 2)
    {
        std::fprintf(stderr, "overlays %zu dots %zu binned %g bins %zu periods %zu\n", overlays, dots, binned,
                     dialog->m_histogram.front().size(), periods);
        status = Fail("a view does not hold the spikes");
    }
    bool slow = false;
    for (const SView& view : views)
    {
        std::printf("view, %s: %.1f ms wall, %.1f ms CPU (best of %d)\n", view.name, view.times.wall * 1e3,
                    view.times.cpu * 1e3, RUNS);
        slow = slow || view.times.wall > 0.1;
        bench::PrintGoal(std::string("bench_spike_analysis/") + view.name, "view wall ms", view.times.wall * 1e3,
                         "<", 100.0, status == 0);
    }
    if (slow)
        std::printf("a view is above the goal of 100 ms\n");
    dialog->Destroy();
    return status;
}
