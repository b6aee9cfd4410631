/*
 * Averages a group's picked epochs, each less its own baseline, and measures the extremes and
 * cursor values of that average. The order matters: the epochs are summed into the average, the
 * sum is divided by the number counted, and only then is it searched. The group is changed along
 * the way, receiving the average, the deviation limits and each used epoch's baseline.
 */
#include "analysis/ERPGroupData.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "analysis/RunningExtremes.h"
#include "foundation/TruncateToInt.h"

bool CERPGroupData::CalculateParameters(CERPGroupData& group, const CERPSettings& settings,
                                        std::vector<double>& parameters, double rate)
{
    parameters.assign(PARAMETER_COUNT, 0.0);
    // Returning here leaves the group's earlier average in place; MeasureERPStimulus clears it on
    // failure.
    if (group.m_epochs.empty() || !(rate > 0.0) || !std::isfinite(rate))
        return false;
    const double r = rate / 1000.0;                 // samples per ms
    const double f = settings.TriggerSample(rate); // the trigger's sample position
    // Milliseconds from the trigger to a sample position, truncated rather than rounded: with the
    // trigger at 100 and one sample per ms, 2.7 ms gives 102.
    auto index = [r, f](double ms) { return static_cast<int64_t>(TruncateToInt32(f + r * ms)); };

    // The first epoch sets the average's length even when it is not among the picked ones.
    const int64_t length = group.m_epochs[0].GetSampleCount();
    group.m_average = CSampleStore(static_cast<size_t>(length), 0.0f); // gives back the old storage
    group.m_largestDeviation = -FLT_MAX;
    group.m_smallestDeviation = FLT_MAX;
    group.m_averageMax = -FLT_MAX;
    group.m_averageMin = FLT_MAX;

    int32_t counted = 0;
    for (const int32_t picked : group.m_picked)
    {
        if (picked < 0 || static_cast<size_t>(picked) >= group.m_epochs.size())
            continue;
        CERPEpoch& epoch = group.m_epochs[static_cast<size_t>(picked)];
        const int64_t count = epoch.GetSampleCount();
        int64_t from = 0;
        int64_t to = 0;
        // The end is exclusive, so the trigger's own sample is not part of the baseline. In any
        // other mode both ends stay 0 and nothing is subtracted.
        if (settings.m_baselineMode == CERPSettings::BASELINE_BEFORE_TRIGGER)
            to = TruncateToInt32(f);
        else if (settings.m_baselineMode == CERPSettings::BASELINE_WINDOW)
        {
            from = index(settings.m_baselineStart);
            to = index(settings.m_baselineEnd);
        }
        double baseline = 0.0;
        if (to > from)
        {
            // Samples before the epoch's start or after its end are not there to sum;
            // the window's own length stays the divisor.
            double sum = 0.0;
            for (int64_t i = std::max<int64_t>(from, 0); i < std::min(to, count); ++i)
                sum += epoch.m_samples[static_cast<size_t>(i)];
            // For a window from -20 to 80 over samples that are all 5, 80 samples are summed and
            // the baseline is 400 / 100 = 4.
            baseline = sum / static_cast<double>(to - from);
        }
        for (int64_t i = 0; i < std::min(count, length); ++i)
        {
            const double d = epoch.m_samples[static_cast<size_t>(i)] - baseline;
            float& a = group.m_average[static_cast<size_t>(i)];
            a = static_cast<float>(a + d);
            // These limits span the single epochs' samples after baseline subtraction, not the
            // average, whose own limits are taken after the division.
            if (d > group.m_largestDeviation)
                group.m_largestDeviation = static_cast<float>(d);
            if (d < group.m_smallestDeviation)
                group.m_smallestDeviation = static_cast<float>(d);
        }
        epoch.m_baseline = baseline;
        ++counted;
    }
    // Nothing to average: an average of zeros rather than a division by no epochs.
    if (counted == 0)
        return false;
    for (float& a : group.m_average)
    {
        a /= static_cast<float>(counted);
        group.m_averageMax = std::max(group.m_averageMax, a);
        group.m_averageMin = std::min(group.m_averageMin, a);
    }

    // Extremes of the average in the search window (the first of equal ones).
    const int64_t first = std::max<int64_t>(index(settings.m_searchStart), 0);
    const int64_t end = std::min(index(settings.m_searchEnd), length);
    // If the window holds no sample, these starting values reach the row unchanged, and
    // MeasureERPStimulus recognises them there.
    CRunningExtremes<double> window(EMPTY_WINDOW_MAXIMUM, EMPTY_WINDOW_MINIMUM, -1);
    for (int64_t i = first; i < end; ++i)
        window.Update(group.m_average[static_cast<size_t>(i)], i);
    parameters[PARAM_MAXIMUM] = window.largest;
    parameters[PARAM_MAXIMUM_TIME] = (window.largestAt - f) / r;
    parameters[PARAM_MINIMUM] = window.smallest;
    parameters[PARAM_MINIMUM_TIME] = (window.smallestAt - f) / r;
    parameters[PARAM_MAX_MINUS_MIN] = window.largest - window.smallest;

    for (int k = 0; k < CERPSettings::CURSOR_COUNT; ++k)
    {
        const double p = settings.m_cursors[k];
        // A cursor outside the average keeps the 0 from the initial fill; the caller blanks it.
        if (p > 0.0 && p < static_cast<double>(length))
        {
            parameters[PARAM_FIRST_CURSOR + 2 * k] = group.m_average[static_cast<size_t>(p)];
            parameters[PARAM_FIRST_CURSOR + 2 * k + 1] = (p - f) / r;
        }
    }
    return true;
}
