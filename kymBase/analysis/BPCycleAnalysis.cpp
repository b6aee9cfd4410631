#include "analysis/BPCycleAnalysis.h"

#include "analysis/BPMarkValues.h"
#include "analysis/BPParameters.h"
#include "analysis/OfflineCalcData.h"
#include "analysis/PressurePulses.h"
#include "analysis/SmoothedDerivative.h"

#include <algorithm>
#include <cmath>
#include <wx/intl.h>

namespace
{
// Parameters of the blood-pressure record (the settings page's layout).
constexpr size_t BP_THRESHOLD_SENSITIVITY = 34;
constexpr size_t BP_RATE_MAX = 38;
constexpr size_t BP_RATE_MIN = 39;
constexpr size_t BP_CYCLE_DURATION = 41;
// Row entries: the end-diastolic sample and the cycle's first sample.
constexpr size_t BP_ED_INDEX_SLOT = 140;
constexpr size_t BP_FIRST_SAMPLE_SLOT = 148;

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

void SetBPCycleTiming(std::vector<double>& row, double onset, double samples, double rate)
{
    // A row the engine could not measure (entry 0 is 0) stays as it gave it.
    if (row.size() <= BP_CYCLE_DURATION_SLOT || row[0] == 0.0 || !(samples > 0.0) || !(rate > 0.0))
        return;
    if (onset >= 0.0)
        row[BP_TIME_SLOT] = onset / rate;
    row[BP_HEART_RATE_SLOT] = static_cast<float>(rate * 60.0 / samples);
    row[BP_CYCLE_DURATION_SLOT] = samples * 1000.0 / rate;
}

int32_t BPSearchContext(const COfflineCalcData& record, float rate)
{
    const double rateMin = record.GetParameter(BP_RATE_MIN);
    const double longest = rateMin > 0.0 ? rate * 60.0 / rateMin : 0.0;
    return ToInt(std::clamp(longest, 2.0 * rate, 10.0 * rate));
}

CPressureRange BPPhysiologicalRange(const wxString& units)
{
    // From a little below zero (a ventricle filling) to the highest systolic pressure
    // that blood-pressure quality checks accept.
    constexpr double LOWEST_MMHG = -30.0, HIGHEST_MMHG = 300.0;
    const wxString u = units.Lower().Strip(wxString::both);
    double perUnit = 0.0; // mmHg in one unit
    if (u == wxS("mmhg"))
        perUnit = 1.0;
    else if (u == wxS("kpa"))
        perUnit = 7.50062;
    else if (u == wxS("cmh2o"))
        perUnit = 0.735559;
    else
        return CPressureRange();
    CPressureRange range;
    range.checks = true;
    range.lowest = static_cast<float>(LOWEST_MMHG / perUnit);
    range.highest = static_cast<float>(HIGHEST_MMHG / perUnit);
    return range;
}

namespace
{
// The samples of `artifacts`, each counted once.
int64_t SamplesIn(const std::vector<CPressureArtifact>& artifacts)
{
    std::vector<std::pair<int64_t, int64_t>> spans;
    for (const CPressureArtifact& a : artifacts)
        spans.emplace_back(a.first, int64_t{a.last} + 1);
    std::sort(spans.begin(), spans.end());
    int64_t total = 0, reached = INT64_MIN;
    for (const auto& [from, to] : spans)
    {
        const int64_t b = std::max(from, reached);
        if (to > b)
            total += to - b;
        reached = std::max(reached, to);
    }
    return total;
}
} // namespace

void CBPLeftOut::Add(const std::vector<CPressureArtifact>& artifacts, float rate)
{
    if (!(rate > 0.0f))
        return;
    total += static_cast<double>(SamplesIn(artifacts)) / rate;
    // A sample left out for two reasons (a flush held flat, a square wave out of range)
    // counts once, for the cause first in this order, so that the kinds add up to the whole.
    const EPressureArtifact order[] = {EPressureArtifact::Flush, EPressureArtifact::Steps,
                                       EPressureArtifact::OutOfRange, EPressureArtifact::Flat};
    std::vector<CPressureArtifact> so_far;
    int64_t counted = 0;
    for (EPressureArtifact kind : order)
    {
        for (const CPressureArtifact& a : artifacts)
            if (a.kind == kind)
                so_far.push_back(a);
        const int64_t now = SamplesIn(so_far);
        by_kind[static_cast<size_t>(kind)] += static_cast<double>(now - counted) / rate;
        counted = now;
    }
}

wxString CBPLeftOut::Text(bool pressure) const
{
    if (!(total > 0.0))
        return wxString();
    const wxString names[] = {pressure ? _("flush") : _("step"), _("without a pulse"), _("pressure out of range"),
                              _("square wave")};
    wxString text = wxString::Format(_("%.1f s left out:"), total);
    bool first = true;
    for (size_t k = 0; k < by_kind.size(); ++k)
    {
        if (!(by_kind[k] > 0.0))
            continue;
        text += wxString::Format(wxS("%s %.1f s %s"), first ? wxS("") : wxS(","), by_kind[k], names[k]);
        first = false;
    }
    return text;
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

    out.bounds.clear();
    out.onsets.clear();
    out.cycles.clear();
    out.artifacts.clear();
    out.rows.clear();
    out.labels.clear();
    out.waveforms.clear();
    out.upper = out.lower = 0.0f;
    if (start < end)
    {
        CPulseSearch search;
        search.on_slope = selection.use_derivative;
        search.sensitivity = record.GetParameter(BP_THRESHOLD_SENSITIVITY);
        search.start = start;
        search.end = end - 1;
        search.context = BPSearchContext(record, R);
        search.rate = R;
        search.rate_max = record.GetParameter(BP_RATE_MAX);
        search.range = selection.range;
        search.floor = selection.floor;
        const CPulseFindings found = FindPressurePulses(P, search);
        for (const CPressurePulse& pulse : found.pulses)
        {
            out.bounds.push_back(pulse.foot);
            out.onsets.push_back(pulse.onset);
        }
        out.artifacts = found.artifacts;
        out.upper = found.threshold;
        // A cycle is one whose rate lies within the settings' limits.
        const double rateMin = record.GetParameter(BP_RATE_MIN), rateMax = record.GetParameter(BP_RATE_MAX);
        const double longest = rateMin > 0.0 ? R * 60.0 / rateMin : static_cast<double>(H);
        const double shortest = rateMax > 0.0 ? R * 60.0 / rateMax : 0.0;
        for (size_t j = 0; j + 1 < out.bounds.size(); ++j)
        {
            const int32_t span = out.bounds[j + 1] - out.bounds[j];
            if (span <= longest && span >= shortest && !found.Crosses(out.bounds[j], out.bounds[j + 1]))
                out.cycles.push_back(j);
        }
    }
    out.cycle_count = out.bounds.empty() ? -1 : static_cast<int32_t>(out.cycles.size());
    if (out.cycles.empty())
        return false;

    const size_t cycles = out.cycles.size();
    out.rows.reserve(cycles);
    out.labels.reserve(cycles);
    out.waveforms.reserve(cycles);
    std::vector<const CAutoMarkQueue*> pressures;
    for (const CAutoMarkQueue& q : signals.raw)
        pressures.push_back(&q);
    const CAutoMarkQueue* ecg = &signals.ecg;
    CAutoMarkCalculation calc;
    std::vector<double> previous(CAutoMarkCalculation::CARDIAC_SLOTS, 0.0);
    std::vector<int32_t> firsts;
    for (size_t c = 0; c < cycles; ++c)
    {
        const size_t j = out.cycles[c];
        // The cycle's samples start `lead` before its foot, never before the display or
        // its block, nor inside a stretch left out just before it.
        int32_t a = std::max({out.bounds[j] - selection.cycle_lead, selection.floor, 0});
        for (const CPressureArtifact& art : out.artifacts)
            if (art.last < out.bounds[j] && art.last >= a)
                a = art.last + 1;
        const int32_t e = out.bounds[j + 1];
        // The next cycle's end, where it is one; otherwise as far again as this one.
        const bool followed = c + 1 < cycles && out.cycles[c + 1] == j + 1;
        const int32_t f = followed ? out.bounds[j + 2]
                                   : static_cast<int32_t>(std::min<int64_t>(int64_t{e} + (e - a), H));
        std::vector<double> row = calc.CalculateCardiacParameters(record, pressures, signals.slope, ecg,
                                                                  signals.second, signals.fourth, R, a, e, f);
        row.resize(CAutoMarkCalculation::CARDIAC_SLOTS, 0.0);
        // End diastole from the ECG lies before the upstroke: the cycle's waveform starts
        // early enough for the graph to show it.
        int32_t first = a;
        if (row[0] != 0.0 && row[BP_ED_INDEX_SLOT] >= 0.0 && row[BP_ED_INDEX_SLOT] < a)
        {
            first = std::max(static_cast<int32_t>(row[BP_ED_INDEX_SLOT]) - selection.cycle_lead, 0);
            row[BP_FIRST_SAMPLE_SLOT] = first;
        }
        firsts.push_back(first);
        // A value read from a mark holds until the next mark with the same key.
        std::copy(previous.begin() + BPMarkBarometric, previous.begin() + BPMarkText,
                  row.begin() + BPMarkBarometric);
        wxString label = selection.label_of ? selection.label_of(a, e) : wxString();
        ReadBPMarkValues(label, row);
        SetBPCycleTiming(row, out.onsets[j], out.onsets[j + 1] - out.onsets[j], R);
        previous = row;
        out.rows.push_back(std::move(row));
        out.labels.push_back(std::move(label));
    }

    const double rateMin = record.GetParameter(BP_RATE_MIN);
    const int32_t longest = rateMin > 0.0 ? ToInt(R * 60.0 / rateMin) : H;
    int32_t graphLength = ToInt(R * record.GetParameter(BP_CYCLE_DURATION) / 1000.0);
    for (size_t c = 0; c < cycles; ++c)
        graphLength = std::max(graphLength, out.bounds[out.cycles[c] + 1] - firsts[c]);
    out.graph_length = ToInt(1.1 * graphLength);
    // The graph shows no more of a cycle than its width: longer waveforms would only
    // be copied.
    const int32_t kept = std::min(longest, std::max(out.graph_length, 0));
    for (int32_t first : firsts)
    {
        const int32_t waveEnd = static_cast<int32_t>(std::min<int64_t>(int64_t{first} + kept, H));
        out.waveforms.emplace_back(P.begin() + first, P.begin() + std::max(waveEnd, first));
    }
    return true;
}
