// Spike detection: the spikes of one channel with their peak value and width at half
// peak, a waveform snippet around each, and the range records of the sorting plot.
#include "analysis/AutoMarkCalculation.h"
#include "analysis/AutoMarkProgress.h"
#include "analysis/SpikeAnalysis.h"
#include "analysis/SpikeClassWindow.h"
#include "foundation/ResultCodes.h"

#include <wx/intl.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
void ShowStatus(IAutoMarkProgress* status, const wxString& text)
{
    // A null `status` is allowed; the search then runs without messages.
    if (status)
        status->ShowStatus(text);
}

// Samples from E going by `step` (+1 or -1) over `count` samples before the first at or
// below `half`; the peak itself counts.
int64_t SamplesAboveHalf(const CAutoMarkQueue& x, int64_t E, int64_t step, int64_t count, double half)
{
    int64_t n = 0;
    // `count` is the only bound on the index, so the caller must make sure that all `count`
    // samples from E lie inside x.
    while (n < count && static_cast<double>(x[static_cast<size_t>(E + step * n)]) > half)
        ++n;
    return n;
}
} // namespace

// Positions are found afresh on each call, while records and waveforms are appended to, so several
// calls can build one list. Records must come in empty or ending with the minimum and maximum of
// the call before.
int32_t CAutoMarkCalculation::FindSpikes(const CAutoMarkQueue& x, std::vector<int32_t>& positions,
                                         std::vector<SpikeRecord>& records, std::vector<CAutoMarkQueue>& waveforms,
                                         float rate, int32_t start, int32_t end, const std::vector<double>& parameters,
                                         IAutoMarkProgress* status, double timeOffset)
{
    const int64_t N = static_cast<int64_t>(x.size());
    const double R = rate;
    const int64_t F = SpikeWaveformLength(R, ParameterOrZero(parameters, 5));
    const int64_t h = F / 2;

    ShowStatus(status, _("Finding Spikes"));
    // Starting at h + 1 or later leaves room for the half snippet before a peak.
    const int64_t first = std::max<int64_t>({static_cast<int64_t>(start), 0, h + 1});
    // A negative `end` means up to the end of the data.
    const int64_t last = end < 0 ? N : std::min<int64_t>(end, N);
    ShowStatus(status, _("Detecting Peaks"));
    positions.clear();
    if (first < last)
        FindCycles(x, x, positions, static_cast<int32_t>(last - first), static_cast<float>(ParameterOrZero(parameters, 3)),
                   static_cast<float>(ParameterOrZero(parameters, 4)), static_cast<int32_t>(first),
                   static_cast<int32_t>(last), 0, status);
    // Every reported peak is a spike, the last one too.
    const int64_t M = static_cast<int64_t>(positions.size());
    ShowStatus(status, wxString::Format(_("Detected %d spikes"), static_cast<int>(std::max<int64_t>(M, 0))));

    SpikeRecord minimum, maximum;
    // Starting values that the first spike replaces. With no spikes they go back as they are,
    // minimum above maximum. `m_third` is not updated here.
    minimum.m_peak = minimum.m_width = minimum.m_third = 1e9;
    maximum.m_peak = maximum.m_width = maximum.m_third = -1e9;
    // Takes the earlier ranges off the end, maximum first, so that new spikes follow the old ones
    // and the ranges widen over all calls.
    if (records.size() >= 2)
    {
        maximum = records.back();
        records.pop_back();
        minimum = records.back();
        records.pop_back();
    }

    // Without a rate there is no width to measure: only the ranges go back.
    const int64_t measured = rate > 0.0f ? M : 0;
    for (int64_t k = 0; k < measured; ++k)
    {
        if (k % 10 == 0)
            ShowStatus(status,
                       wxString::Format(_("Calculating Classifier Parameters for cycle# %d"), static_cast<int>(k)));
        const int64_t E = positions[static_cast<size_t>(k)];
        // A peak without a full half snippet on both sides gets no record or waveform but stays in
        // `positions`, so indexes there can differ from those in `records`.
        if (E + h > N || E - h <= 0)
            continue;
        const float v = x[static_cast<size_t>(E)];
        CAutoMarkQueue wave(static_cast<size_t>(F), 0.0f);
        for (int64_t j = 0; j < h; ++j)
            wave[static_cast<size_t>(h + j)] = x[static_cast<size_t>(E + j)];
        // Fills the part before the peak and writes the peak again at index h. With F = 4, h is 2:
        // the first loop fills 2 and 3, this one 0 to 2.
        for (int64_t j = 0; j <= h && j < F; ++j)
            wave[static_cast<size_t>(j)] = x[static_cast<size_t>(E - h + j)];
        waveforms.push_back(std::move(wave));

        const double half = static_cast<double>(v) / 2.0;
        // Both runs include the peak. For 0 4 10 6 2 half is 5, giving 2 forward and 1 back: 3
        // samples, or 300 microseconds at 10000 samples per second. A peak of zero or less gives
        // 0.
        const int64_t count = SamplesAboveHalf(x, E, 1, h, half) + SamplesAboveHalf(x, E, -1, h + 1, half);
        SpikeRecord spike;
        spike.m_peak = v;
        spike.m_width = static_cast<double>(count) * 1000000.0 / R;
        spike.m_position = static_cast<int32_t>(E);
        const double absolute = R * timeOffset + static_cast<double>(E);
        // Converting NaN or an out-of-range double to int32_t is undefined, and clamp does not
        // catch NaN.
        spike.m_absolute_position = std::isnan(absolute) ? static_cast<int32_t>(E)
                                                         : static_cast<int32_t>(std::clamp(
                                                               absolute, static_cast<double>(INT32_MIN),
                                                               static_cast<double>(INT32_MAX)));
        minimum.m_peak = std::min(minimum.m_peak, spike.m_peak);
        minimum.m_width = std::min(minimum.m_width, spike.m_width);
        maximum.m_peak = std::max(maximum.m_peak, spike.m_peak);
        maximum.m_width = std::max(maximum.m_width, spike.m_width);
        records.push_back(spike);
    }
    // Minimum before maximum: the next call takes them off in that order.
    records.push_back(minimum);
    records.push_back(maximum);
    ShowStatus(status, _("Done: Detecting Spikes"));
    return vgf::RESULT_OK;
}
