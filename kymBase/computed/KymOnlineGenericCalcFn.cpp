/*
 * Supplies what the online calculations share: the averaging window, the displayed ranges,
 * bounds-checked access to the record, the cycle thresholds and the watch row that explains a lack
 * of results. The calculations, the thresholds and the watch work on one CKymOnlineCalcData
 * record, which holds the parameters and receives the results. Setup has to run before Update,
 * which indexes the parameters without a length check, and Start before See, which needs the
 * extremes it prepares. The factory at the end chooses the calculation class from the record's
 * kind.
 */
#include "computed/KymOnlineGenericCalcFn.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

#include "channels/ChannelUnitsSettings.h"
#include "analysis/KymOnlineCalcData.h"
#include "computed/KymOnlineCardioCalcs.h"
#include "computed/KymOnlineMetabolicCalcs.h"

#include <wx/intl.h>

CKymOnlineGenericCalcFn::CKymOnlineGenericCalcFn(CKymOnlineCalcData& data) : m_data(&data)
{
    // The sign of the window selects its unit: a positive number counts cycles, zero or a negative
    // one is a length in seconds. A window of -10 at 200 samples per second becomes 2000 samples.
    // The unit not in use is set to -1.
    if (data.m_window > 0)
    {
        m_windowByCycles = true;
        m_windowCycles = data.m_window;
        m_windowSamples = -1;
    }
    else
    {
        m_windowByCycles = false;
        m_windowCycles = -1;
        // Truncated; limited first, so that an absurd rate cannot overflow the conversion.
        const double samples = -static_cast<double>(data.m_window) * data.m_sampling_rate;
        // The finite test has to come first because clamp passes a NaN through, and converting
        // that to an integer is undefined. The limit of 2.0e9 still fits an int32_t.
        m_windowSamples = std::isfinite(samples) ? static_cast<int32_t>(std::clamp(samples, 0.0, 2.0e9)) : 0;
    }
    RefreshRanges();
}

CKymOnlineGenericCalcFn::~CKymOnlineGenericCalcFn() = default;

bool CKymOnlineGenericCalcFn::Calculate(const float*) { return false; }

void CKymOnlineGenericCalcFn::RefreshRanges()
{
    // Without a range reference the members keep what they held, at construction the defaults 100
    // and 0.
    if (const CChannelUnitsSettings* range = m_data->m_rangeSettings1)
    {
        m_rangeTop1 = range->GetTop();
        m_rangeBottom1 = range->GetBottom();
    }
    if (const CChannelUnitsSettings* range = m_data->m_rangeSettings2)
    {
        m_rangeTop2 = range->GetTop();
        m_rangeBottom2 = range->GetBottom();
    }
}

void CKymOnlineGenericCalcFn::TakeRange(int32_t reference, double top, double bottom)
{
    if (reference == 1)
    {
        m_rangeTop1 = top;
        m_rangeBottom1 = bottom;
    }
    else if (reference == 2)
    {
        m_rangeTop2 = top;
        m_rangeBottom2 = bottom;
    }
}

int32_t CKymOnlineGenericCalcFn::ChannelAt(size_t i, size_t needed) const
{
    const std::vector<int32_t>& channels = m_data->m_channels;
    // A list that is too short gives 0 for every position, also for those it holds: with needed =
    // 3 and two channels, position 0 yields 0 and not its entry.
    if (channels.size() < needed || i >= channels.size())
        return 0;
    const int32_t channel = channels[i];
    return channel >= 0 && channel < FRAME_SIZE ? channel : 0;
}

double CKymOnlineGenericCalcFn::ParameterAt(size_t i, double fallback) const
{
    const std::vector<double>& parameters = m_data->m_parameters;
    return i < parameters.size() ? parameters[i] : fallback;
}

int32_t CKymOnlineGenericCalcFn::OptionalChannelAt(size_t i) const
{
    const std::vector<int32_t>& channels = m_data->m_channels;
    if (i >= channels.size())
        return -1;
    const int32_t channel = channels[i];
    // Unlike ChannelAt, which falls back to the valid channel number 0, this keeps "no channel"
    // distinguishable; FrameValue reads -1 as 0.0.
    return channel >= 0 && channel < FRAME_SIZE ? channel : -1;
}

void CKymOnlineGenericCalcFn::SetResult(size_t i, double value)
{
    if (i < m_data->m_results.size())
        m_data->m_results[i] = value;
}

double CKymOnlineGenericCalcFn::GetResult(size_t i) const
{
    return i < m_data->m_results.size() ? m_data->m_results[i] : 0.0;
}

void CKymCycleThresholds::Setup(CKymOnlineCalcData& data)
{
    std::vector<double>& p = data.m_parameters;
    if (p.size() < 3)
    {
        // Never produced by the setup dialogs: percentage mode between 60 and 50 %.
        p.resize(3);
        p[0] = 1.0;
        p[1] = 60.0;
        p[2] = 50.0;
    }
    // The swap is made in the record itself because Update reads the parameters from there again
    // at each call.
    if (p[1] < p[2])
        std::swap(p[1], p[2]);
    upper = p[1];
    lower = p[2];
    // Both conditions are needed: mode 2 in a record that was not proposed does not learn and,
    // being non-zero, counts as percentage mode when there is a range.
    m_learning = data.m_proposed && p[0] == MODE_LEARNED;
    m_seen = 0;
    if (m_learning)
    {
        // No value lies above plus infinity or below minus infinity, so the detector's phase
        // cannot change until Learn sets real thresholds.
        upper = std::numeric_limits<double>::infinity();
        lower = -upper;
    }
    // Without a range to take percentages of, the parameters are the thresholds.
    m_percent = !m_learning && p[0] != 0.0 && data.m_rangeSettings1 != nullptr;
}

// Tracks the lowest and highest finite value over the learning time, then places the thresholds at
// 60 % and 40 % of that span. At 100 samples per second it takes 200 values; if they run from 80
// to 120, upper becomes 104 and lower 96.
void CKymCycleThresholds::Learn(double value, double rate)
{
    if (!m_learning || !std::isfinite(value))
        return;
    if (m_seen == 0)
        m_lowest = m_highest = value;
    m_lowest = std::min(m_lowest, value);
    m_highest = std::max(m_highest, value);
    // The minimum of 1 lets learning end even when the rate is zero. Non-finite values have
    // already returned and do not count.
    if (++m_seen < std::max<int64_t>(1, static_cast<int64_t>(LEARN_SECONDS * rate)))
        return;
    // Resetting the count before the flatness test makes the next value start a new span with new
    // extremes when the signal was flat.
    m_seen = 0;
    if (!(m_highest > m_lowest))
        return;
    upper = m_lowest + 0.6 * (m_highest - m_lowest);
    lower = m_lowest + 0.4 * (m_highest - m_lowest);
    m_learning = false;
}

// With parameters 60 and 50 and a displayed range of 0 to 200, upper becomes 120 and lower 100.
// Outside percentage mode it returns at once, which keeps absolute, infinite and learned
// thresholds from being overwritten.
void CKymCycleThresholds::Update(const CKymOnlineCalcData& data, double top, double bottom)
{
    if (!m_percent)
        return;
    upper = bottom + (top - bottom) * data.m_parameters[1] / 100.0;
    lower = bottom + (top - bottom) * data.m_parameters[2] / 100.0;
}

void CKymCycleWatch::Start(CKymOnlineCalcData& data, const CKymCycleThresholds& thresholds)
{
    *this = CKymCycleWatch();
    // At 200 samples per second this is 50. The minimum of 1 prevents a modulo by zero in See at
    // rates below 4.
    m_every = std::max<int64_t>(1, static_cast<int64_t>(data.m_sampling_rate / 4.0));
    // Opposite infinities make the first sample both the lowest and the highest value.
    m_lowest = std::numeric_limits<double>::infinity();
    m_highest = -m_lowest;
    Publish(data, thresholds);
}

void CKymCycleWatch::See(CKymOnlineCalcData& data, const CKymCycleThresholds& thresholds, double value)
{
    // The stored extreme is the first argument on purpose: std::min and std::max return that one
    // when the value is NaN, so a NaN does not spoil the extremes.
    m_lowest = std::min(m_lowest, value);
    m_highest = std::max(m_highest, value);
    if (++m_samples % m_every == 0)
        Publish(data, thresholds);
}

void CKymCycleWatch::RowWritten(CKymOnlineCalcData& data, const CKymCycleThresholds& thresholds)
{
    ++m_rows;
    // Published without waiting for the quarter second, so that DescribeMissing sees the row count
    // and falls silent.
    Publish(data, thresholds);
}

void CKymCycleWatch::Publish(CKymOnlineCalcData& data, const CKymCycleThresholds& thresholds) const
{
    double watch[CKymOnlineCalcData::WATCH_COUNT] = {};
    watch[CKymOnlineCalcData::WATCH_SAMPLES] = static_cast<double>(m_samples);
    watch[CKymOnlineCalcData::WATCH_LOWEST] = m_lowest;
    watch[CKymOnlineCalcData::WATCH_HIGHEST] = m_highest;
    watch[CKymOnlineCalcData::WATCH_UPPER] = thresholds.upper;
    watch[CKymOnlineCalcData::WATCH_LOWER] = thresholds.lower;
    watch[CKymOnlineCalcData::WATCH_CROSSINGS] = static_cast<double>(m_crossings);
    watch[CKymOnlineCalcData::WATCH_ROWS] = static_cast<double>(m_rows);
    data.PublishWatch(watch, CKymOnlineCalcData::WATCH_COUNT);
}

wxString CKymCycleWatch::DescribeMissing(const std::vector<double>& watch, double rate, const wxString& channel,
                                        const wxString& units, bool breaths)
{
    // The negated comparison also rejects a NaN rate. At 100 samples per second no text appears
    // before 500 samples, so the infinite extremes that Start publishes are not shown.
    if (watch.size() < CKymOnlineCalcData::WATCH_COUNT || watch[CKymOnlineCalcData::WATCH_ROWS] > 0.0 ||
        !(rate > 0.0) || watch[CKymOnlineCalcData::WATCH_SAMPLES] < HINT_SECONDS * rate)
        return wxString();
    const auto value = [&units](double v) { return wxString::Format(wxS("%.1f %s"), v, units).Trim(); };
    const double lowest = watch[CKymOnlineCalcData::WATCH_LOWEST];
    const double highest = watch[CKymOnlineCalcData::WATCH_HIGHEST];
    const double upper = watch[CKymOnlineCalcData::WATCH_UPPER];
    const double lower = watch[CKymOnlineCalcData::WATCH_LOWER];
    const wxString advice = _("Set the thresholds (or the channel) in this bar's Setup.");
    // Tested first, because a constant signal would otherwise be reported as lying on the wrong
    // side of one of the thresholds.
    if (lowest == highest)
        return wxString::Format(breaths ? _("No breath found in \"%s\": its value stayed at %s. Is it recorded?")
                                        : _("No beat found in \"%s\": its value stayed at %s. Is it recorded?"),
                                channel, value(lowest)) +
               wxS(" ") + advice;
    // Equality belongs here because the detector needs a value strictly above upper; in the same
    // way the next test includes a value equal to lower.
    if (highest <= upper)
        return wxString::Format(
                   breaths ? _("No breath found in \"%s\": it stayed below the upper threshold %s (highest %s).")
                           : _("No beat found in \"%s\": it stayed below the upper threshold %s (highest %s)."),
                   channel, value(upper), value(highest)) +
               wxS(" ") + advice;
    if (lowest >= lower)
        return wxString::Format(
                   breaths ? _("No breath found in \"%s\": it never fell below the lower threshold %s (lowest %s).")
                           : _("No beat found in \"%s\": it never fell below the lower threshold %s (lowest %s)."),
                   channel, value(lower), value(lowest)) +
               wxS(" ") + advice;
    // Both thresholds were passed but no row came, so the text gives the crossings counted and the
    // time watched: 1200 samples at 100 per second are 12 s.
    const double seconds = watch[CKymOnlineCalcData::WATCH_SAMPLES] / rate;
    return wxString::Format(breaths ? _("No complete breath in \"%s\" yet: %.0f rises above %s in %.0f s.")
                                    : _("No complete beat in \"%s\" yet: %.0f rises above %s in %.0f s."),
                            channel, watch[CKymOnlineCalcData::WATCH_CROSSINGS], value(upper), seconds) +
           wxS(" ") + advice;
}

bool CKymOnlineBioFeedbackCalc::Calculate(const float*) { return false; }

std::unique_ptr<CKymOnlineGenericCalcFn> CreateOnlineCalculation(CKymOnlineCalcData& data, double barometricMmHg)
{
    const int32_t kind = data.m_kind;
    if (kind == CKymOnlineCalcData::KIND_PV_LOOP)
        return std::make_unique<CKymOnlinePVLoopCalc>(data);
    // A whole span of kinds shares the one blood pressure class, which receives the record and
    // with it the exact kind.
    if (kind >= CKymOnlineCalcData::KIND_BP_FIRST && kind <= CKymOnlineCalcData::KIND_BP_LAST)
        return std::make_unique<CKymOnlineBPCalc>(data);
    if (kind == CKymOnlineCalcData::KIND_METABOLIC_CART)
        return std::make_unique<CKymOnlineMBCartCalc>(data);
    if (kind == CKymOnlineCalcData::KIND_MIXING_CHAMBER)
        return std::make_unique<CKymOnlineMixingChamberCalc>(data, barometricMmHg);
    if (kind == CKymOnlineCalcData::KIND_OSB)
    {
        // Its transform arrays grow with the block (minutes x 60 x rate): a block too
        // long for the memory leaves the recording without this calculation.
        try
        {
            return std::make_unique<CKymOnlineOSBCalc>(data);
        }
        catch (const std::bad_alloc&)
        {
            // The caller gets the same null as for a kind without a calculation, so it cannot tell
            // the two cases apart.
            return nullptr;
        }
    }
    return nullptr;
}
