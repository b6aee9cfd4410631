// Analysis passes over a whole block for the offline analysis windows: dose-response
// records, event-related potential epochs, electroretinogram sweep summaries and the
// gas exchange of a closed chamber. The data module calls one pass per block, in
// block order, on the user-interface thread.
#include "data/Block.h"

#include "analysis/ChamberGasResult.h"
#include "analysis/CurveFit.h"
#include "analysis/DoseResponseData.h"
#include "analysis/ERGSweepSummary.h"
#include "analysis/ERPGroupData.h"
#include "analysis/ERPSettings.h"
#include "analysis/OfflineCalcData.h"

#include <wx/intl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace
{
// A count or mode held in a float parameter: truncated, held to the 32-bit range.
int32_t WholeParameter(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(value), static_cast<double>(INT32_MIN),
                                           static_cast<double>(INT32_MAX)));
}

// base + seconds x rate (the product truncated), held to a range no sample index leaves.
int64_t SampleOffset(int64_t base, double seconds, double rate)
{
    const double samples = std::trunc(seconds * rate);
    if (!std::isfinite(samples))
        return base;
    return base + static_cast<int64_t>(std::clamp(samples, -1e15, 1e15));
}

const wxString& TextParameter(const COfflineCalcData& settings, size_t index)
{
    static const wxString none;
    return index < settings.m_text_parameters.size() ? settings.m_text_parameters[index] : none;
}

// Extremes, sum and count of [from, to) of a store, cut at its end. Maximum and
// minimum start from the window's first sample even when the window is empty; a window
// that begins outside the samples has no first sample and starts them from 0.
struct WindowStatistics
{
    double maximum = 0.0;
    double minimum = 0.0;
    double sum = 0.0;
    int64_t count = 0;
};

WindowStatistics MeasureWindow(const CSampleStore& s, int64_t from, int64_t to)
{
    WindowStatistics w;
    const auto n = static_cast<int64_t>(s.size());
    if (from >= 0 && from < n)
        w.maximum = w.minimum = s[static_cast<size_t>(from)];
    for (int64_t i = std::max<int64_t>(from, 0); i < std::min(to, n); ++i)
    {
        const double v = s[static_cast<size_t>(i)];
        w.maximum = std::max(w.maximum, v);
        w.minimum = std::min(w.minimum, v);
        w.sum += v;
        ++w.count;
    }
    return w;
}

double Baseline(const WindowStatistics& w, int32_t mode)
{
    switch (mode)
    {
    case 1: return w.maximum;
    case 2: return w.minimum;
    case 3: return w.maximum - w.minimum;
    case 4: return w.count > 0 ? w.sum / static_cast<double>(w.count) : 0.0;
    default: return 0.0;
    }
}

double Response(const WindowStatistics& w, int32_t mode, double baseline, int64_t length)
{
    switch (mode)
    {
    case 0: return w.maximum - baseline;
    case 1: return w.minimum - baseline;
    case 2: return w.maximum - w.minimum;
    // The mean over the window as asked for, also where the channel cut it short.
    case 3: return (length > 0 ? w.sum / static_cast<double>(length) : w.sum) - baseline;
    case 4: return (w.maximum - w.minimum) * 100.0 / baseline;
    default: return 0.0;
    }
}

// The dose of the last dose name j (j below the dose count, and a name the strings
// hold) that equals the text; `dose` unchanged when none does.
void DoseOfName(const COfflineCalcData& settings, int32_t doses, const wxString& name, double& dose)
{
    for (int32_t j = 0; j < doses; ++j)
    {
        const size_t at = 3 + static_cast<size_t>(j);
        if (at < settings.m_text_parameters.size() && settings.m_text_parameters[at] == name)
            dose = settings.GetParameter(13 + static_cast<size_t>(j));
    }
}

// Rounded to one decimal, halves away from zero.
double OneDecimal(double value)
{
    return std::round(value * 10.0) / 10.0;
}

// The leading decimal integer of a text (blanks, a sign, digits), 0 when there is
// none, held to the 32-bit range.
int32_t LeadingInteger(const wxString& text)
{
    size_t i = 0;
    while (i < text.length() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.length() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.length() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{INT32_MAX} + 1);
    value = negative ? -value : std::min<int64_t>(value, INT32_MAX);
    return static_cast<int32_t>(value);
}

// The chamber number a mark's text carries after its first seven characters (the
// whole text when shorter).
int32_t ChamberNumber(const wxString& text)
{
    return LeadingInteger(text.length() < 7 ? text : text.Mid(7));
}
} // namespace

int32_t CBlock::GatherDoseResponse(std::vector<CDoseResponseData>& results, CDoseResponseData& record,
                                   const COfflineCalcData& settings, const CStatusText& progress)
{
    if (settings.GetParameter(1) != 0.0)
        return vgf::RESULT_OK;
    // The rate the record keeps: the block's, in single precision.
    const double rate = static_cast<float>(GetRate());
    const int32_t byChannel = WholeParameter(settings.GetParameter(0));
    const double offset = settings.GetParameter(2);
    const int32_t baselineMode = WholeParameter(settings.GetParameter(6));
    const int32_t responseMode = WholeParameter(settings.GetParameter(9));
    const int32_t doses = WholeParameter(settings.GetParameter(12));
    const wxString& markText = TextParameter(settings, 2);
    const auto stringCount = static_cast<int64_t>(settings.m_text_parameters.size());

    record.m_compound_name = TextParameter(settings, 0);
    record.m_compound_units = TextParameter(settings, 1);

    wxString found;
    int32_t restriction = -1;
    const int64_t firstAfter = SampleOffset(0, offset, rate);
    int32_t c = firstAfter > INT32_MAX ? -1
                                       : FindMark(static_cast<int32_t>(std::max<int64_t>(firstAfter, INT32_MIN)),
                                                  markText, found, restriction, false);
    while (c >= 0)
    {
        // Here the mark's index joins the product before the truncation.
        const double stretch = std::trunc(rate * offset + c);
        const int64_t d = std::isfinite(stretch) ? static_cast<int64_t>(std::clamp(stretch, 0.0, 1e15)) : 0;
        if (byChannel == 0 && doses > 0)
            DoseOfName(settings, doses, found, record.m_concentration);
        if (progress)
            progress(_("Analyzing selection corresponding to:") + markText);
        record.m_mark_texts.assign(1, found);
        record.m_mark_positions.assign(1, static_cast<int32_t>(c - d));
        record.m_start_time = AddBlockSeconds(GetStartTime(), static_cast<double>(d) / rate);
        const int64_t length = SampleOffset(0, settings.GetParameter(4), rate);

        for (size_t i = 0; i < settings.m_channels.size(); ++i)
        {
            const int32_t channel = settings.m_channels[i];
            const CSampleStore* store = ChannelStore(channel);
            if (store == nullptr || (restriction >= 0 && restriction != channel))
                continue;
            const int64_t nameAt = 3 + static_cast<int64_t>(doses) + static_cast<int64_t>(i);
            if (byChannel == 1 && nameAt < stringCount - 3)
                DoseOfName(settings, doses, settings.m_text_parameters[static_cast<size_t>(nameAt)],
                           record.m_concentration);

            const WindowStatistics base = MeasureWindow(*store, SampleOffset(d, settings.GetParameter(7), rate),
                                                        SampleOffset(d, settings.GetParameter(8), rate));
            const double baseline = Baseline(base, baselineMode);
            const int64_t responseFrom = SampleOffset(d, settings.GetParameter(10), rate);
            const int64_t responseTo = SampleOffset(d, settings.GetParameter(11), rate);
            const WindowStatistics response = MeasureWindow(*store, responseFrom, responseTo);

            const auto n = static_cast<int64_t>(store->size());
            record.m_trace.clear();
            for (int64_t k = d; k < std::min(d + length, n); ++k)
                record.m_trace.push_back(static_cast<double>((*store)[static_cast<size_t>(k)]) - baseline);
            // The curve's extremes start at the stretch's first sample, also when the
            // curve holds none; past the channel's end there is no such sample.
            record.m_maximum = record.m_minimum = d < n ? (*store)[static_cast<size_t>(d)] - baseline : 0.0;
            for (double v : record.m_trace)
            {
                record.m_maximum = std::max(record.m_maximum, v);
                record.m_minimum = std::min(record.m_minimum, v);
            }
            record.m_sampling_rate = rate;
            record.m_start_sample = static_cast<int32_t>(std::min<int64_t>(d, INT32_MAX));
            record.m_baseline = baseline;
            record.m_response = Response(response, responseMode, baseline, responseTo - responseFrom);
            results.push_back(record);
        }
        c = FindMark(c, markText, found, restriction, false);
    }
    return vgf::RESULT_OK;
}

int32_t CBlock::GatherERPEpochs(const COfflineCalcData& settings, std::vector<CERPGroupData>& groups)
{
    auto channelAt = [&](size_t k) { return k < settings.m_channels.size() ? settings.m_channels[k] : -1; };
    const int32_t signalChannel = channelAt(0);
    const CSampleStore* signal = ChannelStore(signalChannel);
    if (signal == nullptr)
        return vgf::ERR_INVALID_CHANNEL;
    const CSampleStore* reference = ChannelStore(channelAt(1));
    const CSampleStore* trigger = ChannelStore(channelAt(2));
    const double rate = GetRate();
    const double before = settings.GetParameter(4);
    const double after = settings.GetParameter(5);
    const double largest = settings.GetParameter(10);
    const int32_t kinds = std::max(0, WholeParameter(settings.GetParameter(13)));
    if (groups.size() < static_cast<size_t>(kinds))
        groups.resize(static_cast<size_t>(kinds));

    // Samples are the signal less the reference, as far as both reach.
    auto n = static_cast<int64_t>(signal->size());
    if (reference != nullptr)
        n = std::min(n, static_cast<int64_t>(reference->size()));
    auto value = [&](int64_t i) {
        const auto at = static_cast<size_t>(i);
        return reference != nullptr ? (*signal)[at] - (*reference)[at] : (*signal)[at];
    };
    // The trigger search stops where the trigger channel ends.
    const int64_t triggerEnd = trigger != nullptr ? std::min(n, static_cast<int64_t>(trigger->size())) : 0;

    for (int32_t k = 0; k < kinds; ++k)
    {
        const wxString& markText = TextParameter(settings, 2 * static_cast<size_t>(k));
        if (markText.empty())
            continue;
        const wxString& exclusionText = TextParameter(settings, 2 * static_cast<size_t>(k) + 1);
        std::vector<int64_t> exclusions;
        if (!exclusionText.empty())
            for (const CMark& mark : m_marks)
                if (mark.GetMarkValue().StartsWith(exclusionText))
                    exclusions.push_back(mark.GetDatapointIndex());
        CERPGroupData& group = groups[static_cast<size_t>(k)];
        // Numbers index the group's epochs, which gather over every block.
        auto number = static_cast<int32_t>(std::min<size_t>(group.m_epochs.size(), INT32_MAX));
        for (const CMark& mark : m_marks)
        {
            const int32_t kind = mark.GetKind();
            if ((kind >= 900 && kind < 2000) || !mark.GetMarkValue().StartsWith(markText))
                continue;
            int64_t i = mark.GetDatapointIndex();
            if (trigger != nullptr)
                while (i >= 0 && i < triggerEnd && (*trigger)[static_cast<size_t>(i)] < 0.5f)
                    ++i;
            // The trigger is the epoch's sample CERPSettings::TriggerSample, which the
            // averaging counts every time from.
            const double startAt = static_cast<double>(i) - CERPSettings::TriggerSample(before, rate);
            const double endAt = std::trunc(after / 1000.0 * rate + static_cast<double>(i));
            // An epoch is at most what a 32-bit sample index spans; one beyond that is
            // kept empty and refused, so that the numbers still index the epochs.
            const bool usable = std::isfinite(startAt) && std::isfinite(endAt) && std::fabs(startAt) <= INT32_MAX &&
                                std::fabs(endAt) <= INT32_MAX && endAt - startAt <= INT32_MAX;
            const auto start = usable ? static_cast<int64_t>(startAt) : 0;
            const auto end = usable ? static_cast<int64_t>(endAt) : 0;
            const bool excluded =
                !usable ||
                HasArtifactWithin(static_cast<int32_t>(start), static_cast<int32_t>(end), signalChannel) ||
                std::any_of(exclusions.begin(), exclusions.end(), [&](int64_t s) { return start <= s && s <= end; });

            CSampleStore samples;
            float highest = -std::numeric_limits<float>::infinity();
            float lowest = std::numeric_limits<float>::infinity();
            if (end > start)
            {
                samples.reserve(static_cast<size_t>(end - start));
                const float firstValue = n > 0 ? value(0) : 0.0f;
                const float lastValue = n > 0 ? value(n - 1) : 0.0f;
                for (int64_t p = start; p < end; ++p)
                {
                    if (p < 0)
                        samples.push_back(firstValue);
                    else if (p >= n)
                        samples.push_back(lastValue);
                    else
                    {
                        const float v = value(p);
                        highest = std::max(highest, v);
                        lowest = std::min(lowest, v);
                        samples.push_back(v);
                    }
                }
            }
            CERPEpoch epoch(std::move(samples));
            epoch.m_peak_to_peak = highest >= lowest ? highest - lowest : 0.0f;
            const bool accepted = !excluded && !(static_cast<double>(epoch.m_peak_to_peak) > largest);
            group.m_epochs.push_back(std::move(epoch));
            if (accepted)
                group.m_picked.push_back(number);
            ++number;
        }
    }
    return vgf::RESULT_OK;
}

int32_t CBlock::SummarizeERGSweep(const COfflineCalcData& settings, wxDateTime& reference,
                                  std::vector<CSampleStore>& signals, std::vector<CERGSweepSummary>& summaries)
{
    const CSampleStore* signal = ChannelStore(settings.m_channels.empty() ? -1 : settings.m_channels[0]);
    if (signal == nullptr)
        return vgf::RESULT_OK;
    signals.push_back(*signal);

    CERGSweepSummary summary;
    const wxDateTime start = GetStartTime();
    if (start.IsValid() && reference.IsValid())
        summary.m_seconds = (start - reference).GetMilliseconds().ToDouble() / 1000.0;
    reference = start;
    summary.m_block_number = m_block_number;
    const SweepInfo sweep = m_acquisition_settings.GetSweepInfo();
    summary.m_sweep_group = static_cast<uint16_t>(sweep.sweep_identifier >> 16);
    summary.m_sweep_index = static_cast<uint16_t>(sweep.sweep_identifier & 0xFFFFu);
    summary.m_set = true;
    for (const CMark& mark : m_marks)
        summary.m_mark_texts += mark.GetMarkValue() + "; ";

    const ERGStimSetting& stim = m_acquisition_settings.m_erg_stim;
    const int32_t s = stim.m_species;
    const int32_t t = stim.m_type;
    const double stepBase = s != 0 ? (t == 1 ? 1.4 : 0.7) : (t == 1 ? 2.0 : 1.3);
    for (int k = 0; k < CERGSweepSummary::LED_COUNT; ++k)
    {
        // A light that is off flashes nothing once the stimulator runs its own sweeps.
        const double p = stim.m_reserved > 1 && stim.m_on[k] == 0 ? 0.0 : stim.m_amplitude[k];
        const float q = stim.m_width_ms[k];
        const float r = stim.m_delay_ms[k];
        const int32_t steps = stim.m_background[k];
        summary.m_delay[k] = r / 10.0f;
        summary.m_step[k] = steps <= 0 ? steps : OneDecimal((steps - 1) * 0.3 + stepBase);
        const double product = q / 10.0 * p / 1000.0;
        summary.m_log_intensity[k] = product > 0.0 ? OneDecimal(std::log10(product)) : CERGSweepSummary::NO_INTENSITY;
        summary.m_width[k] = q / 10.0f;
    }
    summary.m_species = s;
    int pulses = 1;
    float period = 0.0f;
    summary.m_pulse_delay = m_acquisition_settings.GetPulseProtocol(pulses, period);
    summary.m_pulse_count = static_cast<float>(pulses);
    summary.m_pulse_period = period;
    summary.m_sweep_delay = sweep.sweep_delay;
    summary.m_eye = stim.m_eye;
    float spot = (static_cast<float>(stim.m_spot_size) + 1.0f) / 2.0f;
    if (spot > 2.0f)
        spot = 3.0f;
    if (s == 0)
        spot /= 2.0f;
    summary.m_spot_size = spot * 1000.0f;
    summaries.push_back(summary);
    return vgf::RESULT_OK;
}

int32_t CBlock::MeasureChamberGas(const std::vector<int32_t>& channels, std::vector<CChamberGasResult>& results)
{
    const CSampleStore* o2 = ChannelStore(channels.size() > 0 ? channels[0] : 0);
    const CSampleStore* co2 = ChannelStore(channels.size() > 1 ? channels[1] : 0);
    if (o2 == nullptr || co2 == nullptr || m_marks.empty())
        return vgf::RESULT_OK;
    const double rate = static_cast<float>(GetRate());
    const int64_t drop = SampleOffset(0, 120.0, rate);
    const auto n = static_cast<int64_t>(std::min(o2->size(), co2->size()));
    // Two points at least, or no line can be fitted.
    if (drop < 0 || n - 2 * drop < 2)
        return vgf::RESULT_OK;
    std::vector<double> x;
    std::vector<double> y1;
    std::vector<double> y2;
    const auto kept = static_cast<size_t>(n - 2 * drop);
    x.reserve(kept);
    y1.reserve(kept);
    y2.reserve(kept);
    const double perMinute = rate * 60.0;
    for (int64_t i = drop; i < n - drop; ++i)
    {
        x.push_back(static_cast<double>(i) / perMinute);
        y1.push_back((*o2)[static_cast<size_t>(i)]);
        y2.push_back((*co2)[static_cast<size_t>(i)]);
    }
    CCurveFit fit;
    double correlation = 0.0;
    double residual = 0.0;
    std::vector<double> line1;
    std::vector<double> line2;
    if (fit.Fit(CURVE_FIT_LINE, x, y1, correlation, residual, line1) != vgf::RESULT_OK ||
        fit.Fit(CURVE_FIT_LINE, x, y2, correlation, residual, line2) != vgf::RESULT_OK || line1.size() < 2 ||
        line2.size() < 2)
        return vgf::RESULT_OK;
    const double s1 = line1[1];
    const double s2 = line2[1];

    CChamberGasResult result;
    result.m_start_time = GetStartTime();
    // An O2 line whose whole change over the window is below what the
    // single-precision samples resolve is flat: its slope is rounding noise,
    // and a ratio to it would be a wrong number, so there is none.
    double level = 0.0;
    for (double v : y1)
        level = std::max(level, std::fabs(v));
    const double o2Change = std::fabs(s1) * (x.back() - x.front());
    result.m_ratio = o2Change > 16.0 * std::numeric_limits<float>::epsilon() * level
                         ? static_cast<float>(s2 / -s1)
                         : std::numeric_limits<float>::quiet_NaN();
    auto mark = m_marks.begin();
    int32_t chamber = ChamberNumber(mark->GetMarkValue());
    while (chamber < 0 && ++mark != m_marks.end())
        chamber = ChamberNumber(mark->GetMarkValue());
    result.m_chamber = chamber;
    result.m_o2_fall = static_cast<float>(-s1);
    result.m_co2_rise = static_cast<float>(s2);
    result.m_barometric_pressure = m_acquisition_settings.GetStartBarometricPressure();
    results.push_back(result);
    return vgf::RESULT_OK;
}
