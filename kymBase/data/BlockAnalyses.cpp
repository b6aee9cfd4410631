// The offline analyses that walk a block's own channels: action potentials, blood
// pressure by selections, lymphatic contractions and heart rate. The detection and
// the per-cycle measurements are the analysis engine's; this file cuts the windows,
// averages them and labels the results with the block's marks.
#include "data/Block.h"

#include "analysis/AutoMarkCalculation.h"
#include "analysis/AutoMarkProgress.h"
#include "analysis/BPCycleAnalysis.h"
#include "analysis/ECGBeatRecord.h"
#include "analysis/OfflineCalcData.h"
#include "analysis/PressurePulses.h"
#include "analysis/SmoothedDerivative.h"
#include "foundation/CLocaleTextInputStream.h"
#include "foundation/TruncateToInt.h"

#include <wx/intl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace
{
// Row elements the action-potential analysis fills itself.
constexpr size_t AP_INTERVAL = 3;
constexpr size_t AP_FREQUENCY = 4;
constexpr size_t AP_BLOCK_NUMBER = 45;
// Row elements of the blood-pressure analysis that carry the marks' environment values.
constexpr size_t BP_BAROMETRIC = 112;
constexpr size_t BP_TEMPERATURE_1 = 113;
constexpr size_t BP_ACTIVITY_1 = 125;
constexpr size_t BP_ENVIRONMENT_VALUES = 25; // 112 .. 136
constexpr int32_t BP_SENSORS = 12;
// The peak of a pressure cycle is searched from this many samples before its start.
constexpr int32_t BP_PEAK_LOOK_BACK = 5;
constexpr size_t BP_ECG_ENTRY = 4;

// The smoothed derivative (span 3) of a whole channel, with its largest and smallest
// value, both starting from 0 so that a channel that only rises still has a lower
// threshold of 0.
struct CDerivative
{
    CSampleStore values;
    float largest = 0.0f;
    float smallest = 0.0f;
};

CDerivative DerivativeOf(const CSampleStore& x, float rate)
{
    CDerivative d;
    d.values = CSampleStore(x.size());
    SmoothedDerivativeState state;
    SmoothedDerivative(state, x, d.values, rate, 3, static_cast<int32_t>(std::min<size_t>(x.size(), INT32_MAX)), 0);
    for (float v : d.values)
    {
        d.largest = std::max(d.largest, v);
        d.smallest = std::min(d.smallest, v);
    }
    return d;
}

CSampleStore Slice(const CSampleStore& x, int32_t from, int32_t to)
{
    return CSampleStore(x.begin() + from, x.begin() + to);
}

// The labels of the marks in [from, to), in list order, with nothing between them
// (hidden marks are left out).
wxString MarkTextsIn(const CMarkList& marks, int32_t from, int32_t to)
{
    wxString text;
    for (const CMark& mark : marks)
        mark.AppendLabelIfInRange(from, to, text, wxEmptyString);
    return text;
}

void ShowStatus(IAutoMarkProgress* status, const wxString& text)
{
    if (status)
        status->ShowStatus(text);
}

// The environment values that users write into mark texts, each kind an ordered map
// of sample index to value (the first mark at an index wins).
struct CEnvironmentMarks
{
    std::map<int32_t, double> barometric;
    std::array<std::map<int32_t, double>, BP_SENSORS> temperatures;
    std::array<std::map<int32_t, double>, BP_SENSORS> activities;

    explicit CEnvironmentMarks(const CMarkList& marks)
    {
        const wxString degree = wxString(wxUniChar(0xB0));
        for (const CMark& mark : marks)
        {
            const wxString& text = mark.GetMarkValue();
            const int32_t at = mark.GetDatapointIndex();
            Take(barometric, text, at, "Baro.P.=", _("mmHg"));
            Take(temperatures[0], text, at, _("Temp.="), degree + "C:");
            for (int32_t n = 1; n <= BP_SENSORS; ++n)
            {
                Take(activities[n - 1], text, at, wxString::Format("Act%d=", n), "#");
                Take(temperatures[n - 1], text, at, wxString::Format("Temp%d=", n), degree + "C");
            }
        }
    }

    // The value runs from the second character after the key to the terminator (or
    // to the end of the text when the terminator is missing).
    static void Take(std::map<int32_t, double>& map, const wxString& text, int32_t at, const wxString& key,
                     const wxString& terminator)
    {
        const int found = text.Find(key);
        if (found == wxNOT_FOUND)
            return;
        const wxString rest = text.Mid(static_cast<size_t>(found) + key.length() + 1);
        const int end = rest.Find(terminator);
        const wxString value = end == wxNOT_FOUND ? rest : rest.Left(static_cast<size_t>(end));
        map.emplace(at, CLocaleStringToDouble(value, wxT('.')));
    }

    // Sets each element from the last entry of its map before `end`; an element whose
    // map has none keeps its value.
    void Apply(std::vector<double>& row, int32_t end) const
    {
        auto set = [&](const std::map<int32_t, double>& map, size_t element) {
            auto it = map.lower_bound(end);
            if (it != map.begin())
                row[element] = std::prev(it)->second;
        };
        set(barometric, BP_BAROMETRIC);
        for (int32_t n = 0; n < BP_SENSORS; ++n)
        {
            set(temperatures[n], BP_TEMPERATURE_1 + n);
            set(activities[n], BP_ACTIVITY_1 + n);
        }
    }
};

// One averaged cycle per pressure channel (and of the ECG when there is one), in a
// window whose indices `start` and `end` are where the averaged cycle begins and ends.
struct CAveragedCycle
{
    std::vector<CSampleStore> pressures;
    CSampleStore ecg;
    int32_t start = 0, end = 0, peak = 0;
};

// The cycles of a selection, each from the foot of its upstroke to the foot of the
// next, averaged with their feet on one index: the averaged cycle then ends where the
// mean cycle does, whatever the dicrotic wave or the window's length.
class CFootAverage
{
public:
    // The cycle [foot, next), `span` samples from its upstroke's onset to the next.
    void Add(int32_t foot, int32_t next, double span)
    {
        m_feet.push_back(foot);
        m_lengths += next - foot;
        m_spans += span;
        m_longest = std::max(m_longest, next - foot);
    }
    bool Empty() const { return m_feet.empty(); }
    double MeanSpan() const { return m_spans / static_cast<double>(m_feet.size()); }

    // Every window starts a fifth of the mean cycle (four fifths with an ECG; at least 12
    // samples, the derivatives' edge) before its foot and reaches past the longest cycle by as much
    // again, or is `least` long; each value is the mean of the samples that lie in the
    // block's first `points`, a window edge outside it the nearest value that does.
    CAveragedCycle Average(const std::vector<const CSampleStore*>& pressures, const CSampleStore* ecg,
                           int32_t points, int32_t least) const
    {
        const double meanLength = m_lengths / static_cast<double>(m_feet.size());
        // With an ECG the window reaches back to the R wave before the upstroke, which
        // lies up to most of a cycle earlier.
        const double share = ecg ? 0.8 : 0.2;
        const int32_t lead = std::max<int32_t>(12, static_cast<int32_t>(std::lround(share * meanLength)));
        const int32_t length = std::max(least, lead + m_longest + std::max(lead, m_longest / 5));
        CAveragedCycle cycle;
        for (const CSampleStore* p : pressures)
            cycle.pressures.push_back(Mean(*p, points, lead, length));
        if (ecg)
            cycle.ecg = Mean(*ecg, static_cast<int32_t>(std::min<size_t>(ecg->size(), INT32_MAX)), lead, length);
        cycle.start = lead;
        cycle.end = std::min(lead + static_cast<int32_t>(std::lround(meanLength)), length - 1);
        const CSampleStore& p = cycle.pressures[0];
        cycle.peak = static_cast<int32_t>(std::max_element(p.begin() + cycle.start, p.begin() + cycle.end) - p.begin());
        return cycle;
    }

private:
    CSampleStore Mean(const CSampleStore& x, int32_t points, int32_t lead, int32_t length) const
    {
        const int64_t n = std::min<int64_t>(points, static_cast<int64_t>(x.size()));
        std::vector<double> sum(static_cast<size_t>(length), 0.0);
        std::vector<int32_t> count(static_cast<size_t>(length), 0);
        for (int32_t foot : m_feet)
            for (int64_t j = 0; j < length; ++j)
            {
                const int64_t at = int64_t{foot} - lead + j;
                if (at >= 0 && at < n)
                {
                    sum[static_cast<size_t>(j)] += x[static_cast<size_t>(at)];
                    ++count[static_cast<size_t>(j)];
                }
            }
        CSampleStore mean(static_cast<size_t>(length), 0.0f);
        int64_t first = -1;
        for (int64_t j = 0; j < length; ++j)
        {
            const auto k = static_cast<size_t>(j);
            if (count[k] > 0)
            {
                mean[k] = static_cast<float>(sum[k] / count[k]);
                if (first < 0)
                    first = j;
            }
            else if (first >= 0)
                mean[k] = mean[k - 1];
        }
        for (int64_t j = 0; j < first; ++j)
            mean[static_cast<size_t>(j)] = mean[static_cast<size_t>(first)];
        return mean;
    }

    std::vector<int32_t> m_feet;
    double m_lengths = 0.0, m_spans = 0.0;
    int32_t m_longest = 0;
};
} // namespace

int32_t CBlock::AnalyzeActionPotentials(const COfflineCalcData& settings, std::vector<CSampleStore>& traces,
                                        std::vector<std::vector<double>>& rows, std::vector<wxString>& markTexts,
                                        std::vector<wxString>& labels)
{
    const CSampleStore* x = ChannelStore(settings.m_channels.empty() ? -1 : settings.m_channels[0]);
    if (!x)
        return vgf::ERR_INVALID_CHANNEL;
    const CSampleStore* stimulus = settings.m_channels.size() > 1 ? ChannelStore(settings.m_channels[1]) : nullptr;

    const double r = GetRate();
    const auto rate = static_cast<float>(r);
    const auto K = static_cast<int32_t>(std::min<size_t>(x->size(), INT32_MAX));
    const CDerivative dx = DerivativeOf(*x, rate);
    const double divisor = settings.GetParameter(1);
    const auto upper = static_cast<float>(dx.largest / divisor);
    const auto lower = static_cast<float>(dx.smallest / divisor);
    const int32_t lead = TruncateToInt32(r * settings.GetParameter(8) / 1000.0);
    // A negative length would give windows that end before they begin.
    const int32_t window = std::max(0, TruncateToInt32(r * settings.GetParameter(9) / 1000.0));
    const int32_t ignore = TruncateToInt32(settings.GetParameter(18));
    const int32_t mode = TruncateToInt32(settings.GetParameter(10));
    const double threshold = settings.GetParameter(13);
    const wxString title = GetTitle();
    const auto blockNumber = static_cast<double>(GetBlockNumber());
    CAutoMarkCalculation calc;

    // Offset from w0 of the first stimulus sample above the threshold in [w0, w1), or -1.
    auto stimulusOffset = [&](int32_t w0, int32_t w1) -> int32_t {
        if (!stimulus)
            return -1;
        const auto end = static_cast<int32_t>(std::min<size_t>(stimulus->size(), static_cast<size_t>(w1)));
        for (int32_t i = w0; i < end; ++i)
            if ((*stimulus)[i] > threshold)
                return i - w0;
        return -1;
    };
    // The window of an event; false when it runs past the channel's end.
    auto windowOf = [&](int32_t event, int32_t& w0, int32_t& w1) {
        w0 = static_cast<int32_t>(std::max<int64_t>(int64_t{event} - lead, 0));
        const int64_t end = int64_t{w0} + window;
        w1 = static_cast<int32_t>(std::min<int64_t>(end, INT32_MAX));
        return end <= K;
    };
    auto finishRow = [&](std::vector<double>& row) {
        if (row.size() <= AP_BLOCK_NUMBER)
            row.resize(AP_BLOCK_NUMBER + 1, 0.0);
        row[AP_BLOCK_NUMBER] = blockNumber;
    };

    const bool bySlope = mode == 1;
    const bool byStimulus = mode == 2 && stimulus != nullptr;
    if (!bySlope && !byStimulus)
    {
        // One window at a fixed place.
        const int32_t w0 = std::clamp(lead, 0, K);
        const int32_t w1 = static_cast<int32_t>(std::clamp<int64_t>(int64_t{lead} + window, w0, K));
        traces.push_back(Slice(*x, w0, w1));
        if (ignore < 1)
        {
            std::vector<double> row =
                calc.CalculateCycleParameterTable(settings, *x, dx.values, rate, w0, w1, stimulusOffset(w0, w1));
            finishRow(row);
            row[AP_INTERVAL] = 0.0;
            row[AP_FREQUENCY] = 0.0;
            rows.push_back(std::move(row));
            labels.push_back(title);
            markTexts.push_back(MarkTextsIn(m_marks, w0, w1));
        }
        return vgf::RESULT_OK;
    }

    CAutoMarkIndices events;
    if (bySlope)
        calc.FindCycles(*x, dx.values, events, K, upper, lower, 0, K, 0, nullptr);
    else
        calc.FindCycles(*stimulus, *stimulus, events, K, static_cast<float>(threshold), static_cast<float>(threshold),
                        0, K, 0, nullptr);
    const size_t first = static_cast<size_t>(std::max(ignore, 0));
    if (events.size() <= first)
        return vgf::RESULT_OK;

    if (settings.GetParameter(0) == 1.0)
    {
        CSampleStore average(static_cast<size_t>(window), 0.0f);
        int32_t count = 0;
        int32_t offset = -1;
        int32_t firstEvent = 0, lastEvent = 0;
        for (size_t n = first; n < events.size(); ++n)
        {
            int32_t w0 = 0, w1 = 0;
            if (!windowOf(events[n], w0, w1))
                continue;
            if (count == 0)
                firstEvent = events[n];
            lastEvent = events[n];
            ++count;
            for (int32_t j = 0; j < window; ++j)
                average[j] += (*x)[w0 + j];
            if (offset == -1)
                offset = stimulusOffset(w0, w1);
        }
        // No window fits: an average of nothing has no values to show.
        if (count == 0)
            return vgf::ERR_INSUFFICIENT_DATA;
        for (float& v : average)
            v /= static_cast<float>(count);
        const CDerivative da = DerivativeOf(average, rate);
        std::vector<double> row = calc.CalculateCycleParameterTable(settings, average, da.values, rate, 0, window,
                                                                    offset);
        finishRow(row);
        // The averaged row stands for its events: their mean interval and its inverse
        // (0 and 0 for a single event, as a row without a previous event).
        const double span = static_cast<double>(lastEvent - firstEvent);
        row[AP_INTERVAL] = count > 1 ? span / (count - 1) / r : 0.0;
        row[AP_FREQUENCY] = count > 1 ? r * (count - 1) / span : 0.0;
        traces.push_back(std::move(average));
        rows.push_back(std::move(row));
        labels.push_back(title);
        markTexts.push_back(MarkTextsIn(m_marks, 0, K));
        return vgf::RESULT_OK;
    }

    int32_t previous = -1;
    for (size_t n = first; n < events.size(); ++n)
    {
        const int32_t event = events[n];
        int32_t w0 = 0, w1 = 0;
        if (!windowOf(event, w0, w1))
            continue;
        traces.push_back(Slice(*x, w0, w1));
        std::vector<double> row = calc.CalculateCycleParameterTable(settings, *x, dx.values, rate, w0, w1,
                                                                    byStimulus ? lead : stimulusOffset(w0, w1));
        finishRow(row);
        if (previous > 0)
        {
            row[AP_INTERVAL] = (event - previous) / r;
            row[AP_FREQUENCY] = r / (event - previous);
        }
        previous = event;
        rows.push_back(std::move(row));
        labels.push_back(title + wxString::Format(":%d", static_cast<int>(n + 1)));
        markTexts.push_back(MarkTextsIn(m_marks, w0, w1));
        // Stimulus windows never overlap: the stimuli inside this one are passed over.
        if (byStimulus)
            while (n + 1 < events.size() && int64_t{events[n + 1]} - lead < w1)
                ++n;
    }
    return vgf::RESULT_OK;
}

int32_t CBlock::AnalyzeBloodPressure(const COfflineCalcData& settings, std::vector<CSampleStore>& traces,
                                     std::vector<std::vector<double>>& rows, std::vector<wxString>& markTexts,
                                     IAutoMarkProgress* status, const wxDateTime& /*documentStart*/,
                                     const CPressureRange* range, CBPLeftOut* leftOut)
{
    // The pressure channels up to the first missing one; the samples are used as far
    // as every one of them reaches.
    std::vector<const CSampleStore*> pressures;
    for (size_t k = 0; k < BP_PRESSURE_CHANNELS && k < settings.m_channels.size(); ++k)
    {
        const CSampleStore* store = ChannelStore(settings.m_channels[k]);
        if (!store)
            break;
        pressures.push_back(store);
    }
    if (pressures.empty())
        return vgf::RESULT_OK;
    int64_t points = GetPointCount();
    for (const CSampleStore* p : pressures)
        points = std::min<int64_t>(points, static_cast<int64_t>(p->size()));
    const auto E = static_cast<int32_t>(std::max<int64_t>(points, 0));
    const CSampleStore& p1 = *pressures[0];

    const double r = GetRate();
    const auto rate = static_cast<float>(r);
    const CSampleStore* ecg = nullptr;
    if (settings.GetParameter(33) == 1.0 && settings.m_channels.size() > BP_ECG_ENTRY)
        ecg = ChannelStore(settings.m_channels[BP_ECG_ENTRY]);
    const CEnvironmentMarks environment(m_marks);

    const double longestCycle = r * 60.0 / settings.GetParameter(39);
    const double shortestCycle = r * 60.0 / settings.GetParameter(38);
    // The averaging window: at least the cycle duration asked for, and long enough for
    // the longest cycle averaged and the next upstroke (CFootAverage).
    int32_t W = TruncateToInt32(r * settings.GetParameter(41) / 1000.0);
    if (W > longestCycle)
        W = TruncateToInt32(longestCycle);
    W = std::max(W, 0);
    const double selectionSeconds = settings.GetParameter(30);
    int64_t S0 = TruncateToInt32(r * settings.GetParameter(29));
    int64_t S1 = TruncateToInt32(r * (settings.GetParameter(29) + selectionSeconds));
    int64_t step = settings.GetParameter(31) != 0.0 ? TruncateToInt32(r * settings.GetParameter(32)) : E;
    // A repeat interval under one sample would analyse the same selection for ever.
    if (step < 1)
        step = E;
    const bool onSlope = settings.GetParameter(35) == 1.0;
    const double sensitivity = settings.GetParameter(34);

    // The pulses are found once over all the selections will cover (from the first to
    // the block's end when they repeat), so that each is judged as the whole run is.
    CPulseFindings all;
    if (S0 >= 0 && S0 < E && S1 > S0)
    {
        CPulseSearch search;
        search.on_slope = onSlope;
        search.sensitivity = sensitivity;
        search.start = static_cast<int32_t>(S0);
        search.end = static_cast<int32_t>((step < E ? E : std::min<int64_t>(S1, E)) - 1);
        search.context = BPSearchContext(settings, rate);
        search.rate = rate;
        search.rate_max = settings.GetParameter(38);
        if (range)
            search.range = *range;
        all = FindPressurePulses(p1, search);
    }

    const wxString prefix = status ? status->GetStatusText() : wxString();
    std::vector<double> working(CAutoMarkCalculation::CARDIAC_SLOTS, 0.0);
    CAutoMarkCalculation calc;
    int selection = 0;
    // A selection that runs to the end of the block or beyond is cut there and is the
    // last one.
    while (S0 >= 0 && S0 < E && S1 > S0)
    {
        ++selection;
        const auto from = static_cast<int32_t>(S0);
        const auto to = static_cast<int32_t>(std::min<int64_t>(S1, E));
        const CPulseFindings found = all.Part(from, to - 1);
        const std::vector<CPressurePulse>& pulses = found.pulses;
        if (leftOut)
            leftOut->Add(found.artifacts, rate);
        const int cycles = pulses.empty() ? 0 : static_cast<int>(pulses.size()) - 1;
        ShowStatus(status, prefix + wxString::Format(_(": Sel#: %d  #cycles= %d"), selection, cycles));

        CFootAverage average;
        wxString text;
        for (int i = 0; i < cycles; ++i)
        {
            const int32_t s = pulses[i].foot;
            const int32_t e = pulses[i + 1].foot;
            if (e - s < shortestCycle || e - s > longestCycle || found.Crosses(s, e))
                continue;
            // The search starts a few samples before the cycle, never before the data.
            const int32_t searchFrom = std::max(s - BP_PEAK_LOOK_BACK, 0);
            const int32_t peak = calc.FindMaxIndex(searchFrom, e, p1);
            if (peak < (searchFrom + e) / 2)
                average.Add(s, e, pulses[i + 1].onset - pulses[i].onset);
            text += MarkTextsIn(m_marks, searchFrom, e);
            environment.Apply(working, e);
        }
        if (!average.Empty())
        {
            const CAveragedCycle cycle = average.Average(pressures, ecg, E, W);
            std::vector<double> row = calc.CalculateAveragedCardiacParameters(
                settings, cycle.pressures, cycle.ecg, rate, cycle.peak, from, cycle.start, cycle.end);
            row.resize(std::max(row.size(), CAutoMarkCalculation::CARDIAC_SLOTS), 0.0);
            SetBPCycleTiming(row, -1.0, average.MeanSpan(), r);
            std::copy_n(working.begin() + BP_BAROMETRIC, BP_ENVIRONMENT_VALUES, row.begin() + BP_BAROMETRIC);
            markTexts.push_back(text);
            rows.push_back(std::move(row));
            traces.push_back(cycle.pressures[0]);
        }
        if (S1 >= E)
            break;
        S0 += step;
        S1 = TruncateToInt32(static_cast<double>(S0) + r * selectionSeconds);
    }
    ShowStatus(status, prefix + _(": Done"));
    return vgf::RESULT_OK;
}

int32_t CBlock::AnalyzeLymphContractions(const COfflineCalcData& settings, std::vector<std::vector<double>>& rows,
                                         std::vector<wxString>& labels)
{
    const CSampleStore* x = ChannelStore(settings.m_channels.empty() ? -1 : settings.m_channels[0]);
    if (!x)
        return vgf::ERR_INVALID_CHANNEL;
    const auto rate = static_cast<float>(GetRate());
    const auto K = static_cast<int32_t>(std::min<size_t>(x->size(), INT32_MAX));
    const CDerivative dx = DerivativeOf(*x, rate);
    const double divisor = settings.GetParameter(1);
    CAutoMarkCalculation calc;
    CAutoMarkIndices bounds;
    calc.FindCycles(*x, dx.values, bounds, K, static_cast<float>(dx.largest / divisor),
                    static_cast<float>(dx.smallest / divisor), 0, K, 0, nullptr);
    for (size_t i = 0; i + 1 < bounds.size(); ++i)
    {
        const int32_t previous = i > 0 ? bounds[i - 1] : 0;
        rows.push_back(calc.CalculateCycleParameters(settings, *x, dx.values, rate, previous, bounds[i], bounds[i + 1]));
        labels.push_back(MarkTextsIn(m_marks, bounds[i], bounds[i + 1]));
    }
    return vgf::RESULT_OK;
}

int32_t CBlock::AnalyzeHeartRate(int32_t channel, std::vector<ECGBeatRecord>& records,
                                 std::vector<CSampleStore>& windows, int32_t start, int32_t end,
                                 const std::vector<double>& parameters, const wxDateTime& referenceStart,
                                 IAutoMarkProgress* progress)
{
    const CSampleStore* x = ChannelStore(channel);
    if (!x)
        return vgf::RESULT_OK;
    double blockTime = 0.0;
    if (ParameterOrZero(parameters, 0) == 2.0 && referenceStart.IsValid() && GetStartTime().IsValid())
        blockTime = (GetStartTime() - referenceStart).GetMilliseconds().ToDouble() / 1000.0;
    return CAutoMarkCalculation().FindRWaveCycles(*x, records, windows, static_cast<float>(GetRate()), start, end,
                                                  parameters, blockTime, GetBlockNumber(), progress, m_time_offset);
}
