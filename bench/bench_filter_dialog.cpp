// The filter set-up dialog: how long the response plot takes to follow a change
// of cutoff. Run under xvfb-run (the dialog is shown, without a modal loop).
//
// BM_FilterDialogResponseUpdate: the dialog of a filter channel recorded at
// 1 kHz (Hamming, 101 taps, low-pass); each iteration spins the high cutoff
// between 100 Hz and 200 Hz through the control's own change handler and paints
// the chart at once, as the user's click on the spin arrow does. Reported per
// update: the wall time (the benchmark's time), "cpu_ms" (the thread's CPU
// time), "anchor_ms" = one plain pass of the same filter over a one-hour 1 kHz
// channel (3.6 million samples, CKymFilter::FilterArray), measured in the same
// run, and "x_anchor" = update wall / anchor wall; "within_goal" is 1 when the
// slowest update took less than 50 ms. Checked on every update: the chart shows
// 512 points, was painted, has its range markers at the cutoffs, and shows the
// pass band at 0 dB (50 Hz within 0.1 dB) and the stop band 50 Hz above the
// cutoff below -45 dB (Hamming's side lobes stay below -53 dB); the anchor's
// output is checked against a direct sum at a few samples.
#include "analysis/CompChannelSettings.h"
#include "analysis/KymFilter.h"
#include "acquisition/AcquisitionSettings.h"
#include "channelfunctions/FilterDlg.h"
#include "charts/KymBaseChart.h"

#include <benchmark/benchmark.h>

#include "CpuTime.h"
#include "ToolkitMain.h"

#include <wx/spinctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr double RATE = 1000.0;
constexpr int HOUR_POINTS = 3600 * 1000;
constexpr double GOAL_SECONDS = 0.05;

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

CCompChannelSettings LowPass(double high)
{
    CCompChannelSettings d;
    d.m_functionType = 7;
    d.m_functionOption = 0;
    d.m_sourceChannels[0] = 0;
    d.m_samplingRate = RATE;
    d.m_parameters[0] = high;
    d.m_parameters[1] = 0.0;
    d.m_parameters[2] = 101.0;
    d.m_parameters[3] = 0.0;
    return d;
}

// The plot's value at a frequency, display units (0.9 = 0 dB, 0.1 per 10 dB).
float PlotAt(const std::vector<float>& plot, double hz)
{
    const size_t k = static_cast<size_t>(std::lround(hz / (RATE / 2.0) * static_cast<double>(plot.size())));
    return plot[std::min(k, plot.size() - 1)];
}

// What the user sees after a change to `high`; empty when right.
std::string CheckPlot(CFilterDlg& dialog, double high, int paintsBefore)
{
    CkymBaseChart* chart = dialog.GetChart();
    const std::vector<float>& plot = dialog.GetResponse();
    if (plot.size() != 512 || chart->GetNumPoints() != 512)
        return "the chart does not show the 512 points of the response";
    if (chart->GetPaintCount() <= paintsBefore)
        return "the chart was not painted after the change";
    if (chart->m_cursor_pos[0] != 0.0f ||
        chart->m_cursor_pos[1] != static_cast<float>(static_cast<int>(512 * high / (RATE / 2.0))))
        return "the range markers are not at the cutoffs";
    // VGF_BENCH_SPOIL=1 changes the pass band's point as it is read (the check must catch it).
    float passBand = PlotAt(plot, 50.0);
    bench::SpoilIfRequested(passBand);
    if (std::fabs(passBand - 0.9f) > 0.01f)
        return "the pass band is not at 0 dB: " + std::to_string(passBand) + " instead of 0.9";
    if (PlotAt(plot, high + 50.0) > 0.45f)
        return "the stop band is not below -45 dB";
    return {};
}

// A test channel: a few sines and a slow drift.
std::vector<float> HourChannel()
{
    std::vector<float> samples(HOUR_POINTS);
    for (int i = 0; i < HOUR_POINTS; ++i)
    {
        const double t = i / RATE;
        samples[static_cast<size_t>(i)] = static_cast<float>(std::sin(2 * M_PI * 7 * t) + 0.5 * std::sin(2 * M_PI * 180 * t) +
                                                             0.2 * std::sin(2 * M_PI * 0.01 * t));
    }
    return samples;
}

// One plain pass over the hour; seconds of wall time. Checked against the direct
// sum of the coefficients over the samples around a few points.
double AnchorPass(const std::vector<float>& hour, std::vector<float>& out, std::string& wrong)
{
    CKymFilter filter(LowPass(100.0));
    out.assign(hour.size(), 0.0f);
    const double w0 = WallSeconds();
    filter.FilterArray(hour.data(), out.data(), HOUR_POINTS);
    const double wall = WallSeconds() - w0;
    const std::vector<double>& c = filter.GetCoefficients();
    const int half = static_cast<int>(c.size() / 2);
    for (int i : {1000, 1234567, HOUR_POINTS / 2})
    {
        double sum = 0.0;
        for (int k = 0; k < static_cast<int>(c.size()); ++k)
            sum += c[static_cast<size_t>(k)] * hour[static_cast<size_t>(i + half - k)];
        if (std::fabs(sum - out[static_cast<size_t>(i)]) > 1e-4)
            wrong = "the anchor's filter pass is wrong at sample " + std::to_string(i);
    }
    return wall;
}

void BM_FilterDialogResponseUpdate(benchmark::State& state)
{
    const CRepetitionGuard guard(state, __func__);
    if (guard.Skipped())
        return;
    const std::vector<float> hour = HourChannel();
    std::vector<float> filtered;

    CAcquisitionSettings settings;
    settings.SetSpeed(RATE);
    settings.GetCompChannelSettings().assign(1, LowPass(100.0));
    settings.GetComputedUnitsSettings().resize(1);
    auto* dialog = new CFilterDlg(nullptr);
    dialog->SetSettings(settings, 0);
    dialog->Show();
    // The chart paints only once the server has mapped the dialog: the timed
    // updates start after its first picture (a loaded machine maps it late).
    for (int i = 0; i < 20000 && dialog->GetChart()->GetPaintCount() == 0; ++i)
    {
        wxTheApp->Yield();
        if (dialog->GetChart()->GetPaintCount() == 0)
            wxMilliSleep(1);
    }
    if (dialog->GetChart()->GetPaintCount() == 0)
    {
        dialog->Destroy();
        wxTheApp->Yield();
        state.SkipWithError("the dialog's chart was never painted");
        return;
    }
    auto* spin = dynamic_cast<wxSpinCtrlDouble*>(wxWindow::FindWindowById(CFilterDlg::ID_HIGH, dialog));

    double cpuTotal = 0.0, wallTotal = 0.0, anchorTotal = 0.0, worst = 0.0;
    int n = 0;
    double high = 100.0;
    for (auto _ : state)
    {
        high = high == 100.0 ? 200.0 : 100.0;
        const int paints = dialog->GetChart()->GetPaintCount();
        const double c0 = ThreadCpuSeconds();
        const double w0 = WallSeconds();
        spin->SetValue(high);
        wxSpinDoubleEvent changed(wxEVT_SPINCTRLDOUBLE, CFilterDlg::ID_HIGH, spin->GetValue());
        changed.SetEventObject(spin);
        spin->ProcessWindowEvent(changed);
        dialog->GetChart()->Update();
        const double wall = WallSeconds() - w0;
        cpuTotal += ThreadCpuSeconds() - c0;
        wallTotal += wall;
        worst = std::max(worst, wall);
        state.SetIterationTime(wall);
        const std::string wrong = CheckPlot(*dialog, high, paints);
        if (!wrong.empty())
        {
            state.SkipWithError(wrong.c_str());
            break;
        }
        std::string anchorWrong;
        anchorTotal += AnchorPass(hour, filtered, anchorWrong);
        if (!anchorWrong.empty())
        {
            state.SkipWithError(anchorWrong.c_str());
            break;
        }
        ++n;
    }
    dialog->Destroy();
    wxTheApp->Yield();
    if (n == 0)
        return;
    double load[3] = {};
    getloadavg(load, 3);
    state.counters["cpu_ms"] = cpuTotal / n * 1000.0;
    state.counters["anchor_ms"] = anchorTotal / n * 1000.0;
    state.counters["x_anchor"] = anchorTotal > 0.0 ? wallTotal / anchorTotal : 0.0;
    state.counters["worst_wall_ms"] = worst * 1000.0;
    state.counters["within_goal"] = worst < GOAL_SECONDS ? 1.0 : 0.0;
    state.counters["load1"] = load[0];
}
} // namespace

BENCHMARK(BM_FilterDialogResponseUpdate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_filter_dialog",
                       "the chart's 512 points, its markers at the cutoffs, the pass band at 0 dB and the stop band "
                       "below -45 dB; timed beside one plain pass of the same filter over an hour's channel, itself "
                       "checked against a direct sum at a few samples, in the same run");
    AddCounterGoal("", "worst_wall_ms", "<", 50.0);
    return RunBenchmarksWithWindows(argc, argv);
}
