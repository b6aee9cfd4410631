#include "analysis/BPCycleAnalysis.h"

#include "analysis/BPMarkValues.h"
#include "analysis/BPParameters.h"
#include "analysis/OfflineCalcData.h"
#include "analysis/PressurePulses.h"
#include "analysis/SmoothedDerivative.h"

#include <algorithm>
#include <cmath>

namespace
{
// Parameters of the blood-pressure record (the settings page's layout).
constexpr size_t BP_THRESHOLD_SENSITIVITY = 34;
constexpr size_t BP_RATE_MIN = 39;
constexpr size_t BP_CYCLE_DURATION = 41;

int32_t ToInt(double v)
{
    if (!std::isfinite(v))
        return v > 0 ? INT32_MAX : 0;
    return static_cast<int32_t>(std::clamp(v, double{INT32_MIN}, double{INT32_MAX}));
}

void Derivative(const CAutoMarkQueue& in, CAutoMarkQueue& out, float rate, int32_t c)
{
    out.assign(in.size(), 0.0f);
    SmoothedDerivativeState state;
    SmoothedDerivative(state, in, out, rate, c, static_cast<int32_t>(std::min<size_t>(in.size(), INT32_MAX)), 0);
}
} // namespace

void SmoothCentred(const CAutoMarkQueue& raw, int32_t halfWidth, CAutoMarkQueue& out)
{
    const int64_t n = static_cast<int64_t>(raw.size());
    const int64_t h = std::max<int32_t>(halfWidth, 0);
    out.assign(raw.begin(), raw.end());
    if (h == 0 || 2 * h >= n)
        return;
    // A running sum, started afresh every block of samples so that rounding cannot
    // build up over an hour of data.
    const double width = static_cast<double>(2 * h + 1);
    double sum = 0.0;
    for (int64_t i = h; i < n - h; ++i)
    {
        if ((i - h) % 4096 == 0)
        {
            sum = 0.0;
            for (int64_t k = i - h; k <= i + h; ++k)
                sum += raw[static_cast<size_t>(k)];
        }
        else
            sum += static_cast<double>(raw[static_cast<size_t>(i + h)]) - raw[static_cast<size_t>(i - h - 1)];
        out[static_cast<size_t>(i)] = static_cast<float>(sum / width);
    }
}

void CBPSignals::Clear()
{
    for (size_t k = 0; k < BP_PRESSURE_CHANNELS; ++k)
    {
        raw[k].clear();
        smoothed[k].clear();
        slope[k].clear();
    }
    ecg.clear();
    second.clear();
    third.clear();
    fourth.clear();
}

void CBPSignals::Prepare(int32_t halfWidth, float rate)
{
    for (size_t k = 0; k < BP_PRESSURE_CHANNELS; ++k)
    {
        smoothed[k].clear();
        slope[k].clear();
        if (raw[k].empty())
            continue;
        SmoothCentred(raw[k], halfWidth, smoothed[k]);
        Derivative(smoothed[k], slope[k], rate, 3);
    }
    const size_t n = raw[0].size();
    second.assign(n, 0.0f);
    third.assign(n, 0.0f);
    fourth.assign(n, 0.0f);
    if (n == 0)
        return;
    Derivative(slope[0], second, rate, 6);
    Derivative(second, third, rate, 9);
    Derivative(third, fourth, rate, 12);
}

void SetBPCycleTiming(std::vector<double>& row, double samples, double rate)
{
    // A row the engine could not measure (entry 0 is 0) stays as it gave it.
    if (row.size() <= BP_CYCLE_DURATION_SLOT || row[0] == 0.0 || !(samples > 0.0) || !(rate > 0.0))
        return;
    row[BP_HEART_RATE_SLOT] = static_cast<float>(rate * 60.0 / samples);
    row[BP_CYCLE_DURATION_SLOT] = samples * 1000.0 / rate;
}

int32_t BPSearchContext(const COfflineCalcData& record, float rate)
{
    const double rateMin = record.GetParameter(BP_RATE_MIN);
    const double longest = rateMin > 0.0 ? rate * 60.0 / rateMin : 0.0;
    return ToInt(std::clamp(longest, 2.0 * rate, 10.0 * rate));
}

bool CalculateBPCycles(const COfflineCalcData& record, const CBPSignals& signals, const CBPSelection& selection,
                       CBPCycleResults& out)
{
    const CAutoMarkQueue& P = signals.raw[0];
    if (P.empty())
        return false;
    const float R = selection.rate;
    const int32_t N = selection.display_length;
    const int32_t H = static_cast<int32_t>(std::min<size_t>(P.size(), INT32_MAX));

    int32_t start = std::max(std::min(selection.cursor1, selection.cursor2), 0);
    int32_t end = std::max(selection.cursor1, selection.cursor2);
    if (end < start)
        end = N;
    end = std::min(end, std::min(N, H));
    start = std::min(start, end);

    // Thresholds: a share of the quick dP/dt's extremes, or of the pressure's range
    // around its midpoint.
    const double s = record.GetParameter(BP_THRESHOLD_SENSITIVITY);
    const bool onSlope = selection.use_derivative;
    double upper = 0.0, lower = 0.0;
    if (onSlope)
    {
        upper = selection.derivative_max / s;
        lower = selection.derivative_min / s;
    }
    else if (start < H)
    {
        float pmax = P[static_cast<size_t>(start)], pmin = pmax;
        for (int32_t i = start; i < end; ++i)
        {
            pmax = std::max(pmax, P[static_cast<size_t>(i)]);
            pmin = std::min(pmin, P[static_cast<size_t>(i)]);
        }
        const double mid = (static_cast<double>(pmax) + pmin) / 2.0;
        upper = mid + (static_cast<double>(pmax) - pmin) / s;
        lower = mid - (static_cast<double>(pmax) - pmin) / s;
    }
    out.upper = static_cast<float>(upper);
    out.lower = static_cast<float>(lower);

    CAutoMarkCalculation calc;
    out.bounds.clear();
    out.onsets.clear();
    out.rows.clear();
    out.labels.clear();
    out.waveforms.clear();
    // A sensitivity that is not a positive number gives thresholds that cross nothing.
    if (s > 0.0 && std::isfinite(s) && signals.slope[0].size() == P.size() && start < end)
    {
        CPulseSearch search;
        search.upper = out.upper;
        search.lower = out.lower;
        search.on_slope = onSlope;
        search.start = start;
        search.end = end;
        search.context = BPSearchContext(record, R);
        search.rate = R;
        for (const CPressurePulse& pulse : FindPressurePulses(P, signals.slope[0], search))
        {
            out.bounds.push_back(pulse.foot);
            out.onsets.push_back(pulse.onset);
        }
    }
    out.cycle_count = static_cast<int32_t>(out.bounds.size()) - 1;
    if (out.cycle_count < 1)
        return false;

    const size_t cycles = static_cast<size_t>(out.cycle_count);
    out.rows.reserve(cycles);
    out.labels.reserve(cycles);
    out.waveforms.reserve(cycles);
    const double rateMin = record.GetParameter(BP_RATE_MIN);
    const int32_t longest = rateMin > 0.0 ? ToInt(R * 60.0 / rateMin) : H;
    int32_t graphLength = ToInt(R * record.GetParameter(BP_CYCLE_DURATION) / 1000.0);
    for (size_t j = 0; j < cycles; ++j)
        graphLength = std::max(graphLength, out.bounds[j + 1] - std::max(out.bounds[j] - selection.cycle_lead, 0));
    out.graph_length = ToInt(1.1 * graphLength);
    // The graph shows no more of a cycle than its width: longer waveforms would only
    // be copied.
    const int32_t kept = std::min(longest, std::max(out.graph_length, 0));

    std::vector<const CAutoMarkQueue*> pressures;
    for (const CAutoMarkQueue& q : signals.raw)
        pressures.push_back(&q);
    const CAutoMarkQueue* ecg = &signals.ecg;
    std::vector<double> previous(CAutoMarkCalculation::CARDIAC_SLOTS, 0.0);
    for (size_t j = 0; j < cycles; ++j)
    {
        // A trough fewer than `lead` samples into the display starts its cycle at 0.
        const int32_t a = std::max(out.bounds[j] - selection.cycle_lead, 0);
        const int32_t e = out.bounds[j + 1];
        const int32_t f = j + 2 < out.bounds.size() ? out.bounds[j + 2]
                                                      : static_cast<int32_t>(std::min<int64_t>(int64_t{e} + (e - a), H));
        const int32_t waveEnd = static_cast<int32_t>(std::min<int64_t>(int64_t{a} + kept, H));
        out.waveforms.emplace_back(P.begin() + a, P.begin() + std::max(waveEnd, a));

        std::vector<double> row = calc.CalculateCardiacParameters(record, pressures, signals.slope, ecg,
                                                                  signals.second, signals.fourth, R, a, e, f);
        row.resize(CAutoMarkCalculation::CARDIAC_SLOTS, 0.0);
        // A value read from a mark holds until the next mark with the same key.
        std::copy(previous.begin() + BPMarkBarometric, previous.begin() + BPMarkText,
                  row.begin() + BPMarkBarometric);
        wxString label = selection.label_of ? selection.label_of(a, e) : wxString();
        ReadBPMarkValues(label, row);
        SetBPCycleTiming(row, out.onsets[j + 1] - out.onsets[j], R);
        previous = row;
        out.rows.push_back(std::move(row));
        out.labels.push_back(std::move(label));
    }
    return true;
}
