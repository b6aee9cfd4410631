// Block-wise power, pulse oximetry, volume and signal-shaping routines.
#include "analysis/KymFFT.h"
#include "analysis/BiquadFilter.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/MovingAverageFilter.h"
#include "channels/UnitsConverter.h"
#include "analysis/CompChannelSettings.h"
#include "computed/KymBlockShapingFunctions.h"
#include "computed/KymOnlineLevelFunctions.h"
#include "computed/KymOnlineLookupFunctions.h"
#include "computed/PhysiologyRecomputeRoutines.h"

#include <algorithm>
#include <cmath>

namespace physiology_recompute
{
namespace
{
// Ellipsoid volume pi / 6 x a x b x c, diameters in mm, volume in mL.
constexpr double SONO_VOLUME_FACTOR = 0.0005235983333333333;

// Limits of one frequency band, keyed by function option, with the lowest sampling rate
// RecalcPower accepts for it.
struct CEegBand
{
    int32_t sub;
    double upper;
    double lower;
    double minimumRate;
};
// Each upper limit is at most half its minimum rate, so the band stays within what the sampling
// can represent. Keep that relation when adding an entry.
constexpr CEegBand EEG_BANDS[] = {
    {7, 12.0, 8.0, 100.0},   {8, 40.0, 12.0, 100.0},  {9, 7.0, 4.0, 100.0},
    {10, 3.0, static_cast<double>(0.1f), 100.0},      {11, 15.0, 12.0, 100.0},
    {12, 18.0, 15.0, 100.0}, {13, 40.0, 18.0, 100.0}, {15, 100.0, 30.0, 200.0},
};

// Samples present in both the output and the source; loops bounded by it stay inside both stores.
size_t Usable(const CRoutineContext& c, const CSampleStore& source) { return std::min(c.n, source.size()); }
} // namespace

int32_t RecalcLinearVolume(CComputedChannelJob& job)
{
    return MapSource1(job, [](const CCompChannelSettings& d) {
        // Gain comes first and the shift is subtracted unscaled: gain 2 and shift 1 turn 3 into 5.
        // Both are captured once, before the samples are mapped.
        return [gain = d.GetParameter(2), shift = d.GetParameter(1)](float x) { return x * gain - shift; };
    });
}

int32_t RecalcPaO2(CComputedChannelJob& job)
{
    // The same interpolation as while recording.
    return MapSource1(job, [](CCompChannelSettings& d) {
        return [table = CKymOnlinePulseOximetryData(d)](float x) mutable { return table.CalculateValue(x); };
    });
}

int32_t RecalcSonomicrometry(CComputedChannelJob& job)
{
    const CRoutineContext c(job);
    const CSampleStore* a = c.Source(1);
    // Option 0 multiplies three diameters; 50, 40 and 30 mm give about 31.4 mL. Other options
    // clean up the single trace of source 1.
    if (c.definition.m_functionOption == 0)
    {
        const CSampleStore* b = c.Source(2);
        const CSampleStore* d = c.Source(3);
        if (a == nullptr || b == nullptr || d == nullptr)
        {
            c.out.clear();
            return 0;
        }
        const size_t e = std::min({c.n, a->size(), b->size(), d->size()});
        for (size_t i = 0; i < e; ++i)
            c.out[i] = static_cast<float>((*a)[i] * SONO_VOLUME_FACTOR * (*b)[i] * (*d)[i]);
        return 0;
    }
    // A missing source counts as length 0, so it clears the output like a trace too short for the
    // spike test, which needs a neighbour on both sides.
    const size_t n = a == nullptr ? 0 : Usable(c, *a);
    if (n <= 2)
    {
        c.out.clear();
        return 0;
    }
    // Outlier removal: a step larger than twice the last step plus a twentieth of the
    // displayed range is taken for a spike.
    const CChannelUnitsSettings* units = c.definition.m_sourceUnits[0];
    // A displayed range of 0 to 100 gives a tolerance of 5.
    const double tolerance = units == nullptr ? 0.0 : std::fabs((units->GetTop() - units->GetBottom()) / 20.0);
    const CSampleStore& x = *a;
    double previous = x[0];
    double step = 0.0;
    c.out[0] = x[0];
    for (size_t i = 1; i + 1 < n; ++i)
    {
        double t = x[i];
        // Step and previous come from the corrected output, so a removed spike does not widen the
        // next allowance. With previous 10, step 0 and tolerance 5, a sample of 50 followed by 12
        // is replaced by (12 + 10) / 2 = 11.
        const double allowed = 2.0 * std::fabs(step) + tolerance;
        if (std::fabs(t - previous) > allowed)
            t = std::fabs(x[i + 1] - previous) < allowed ? (x[i + 1] + previous) / 2.0 : previous;
        c.out[i] = static_cast<float>(t);
        step = t - previous;
        previous = t;
    }
    // The last sample has no successor to test against and is copied.
    c.out[n - 1] = x[n - 1];
    return 0;
}

int32_t RecalcTimeShift(CComputedChannelJob& job)
{
    const CRoutineContext c(job);
    const CSampleStore* source = c.Source(1);
    if (source == nullptr)
        return 0;
    const CSampleStore& x = *source;
    const int64_t n = static_cast<int64_t>(Usable(c, x));
    // A positive parameter 1 delays the output: 0.5 s at 100 Hz gives s = 50, so sample 50 shows
    // source sample 0.
    const int64_t s = TruncToInt32(c.definition.GetParameter(1) * c.rate);
    for (int64_t i = 0; i < n; ++i)
    {
        int64_t from = i - s;
        // Together the two cases keep the index inside the source even when the shift is longer
        // than the block, which then holds a single value throughout.
        if (s <= 0 && i >= n + s)
            from = n - 1; // the output leads: the last sample is held
        else if (s > 0 && i < s)
            from = 0;     // the output lags: the first sample is held
        c.out[static_cast<size_t>(i)] = x[static_cast<size_t>(from)];
    }
    // The offset is the size of the shift in either direction. Negating in 64 bits and capping
    // keeps the most negative 32-bit shift representable.
    c.SetOffset(static_cast<int32_t>(std::min<int64_t>(s < 0 ? -s : s, INT32_MAX)));
    return 0;
}

// Slides a window over the source and outputs its largest value wherever all its samples lie
// between the template's limits, else 0. The start offset grows by half the template's length.
int32_t RecalcTemplateMatch(CComputedChannelJob& job)
{
    const CRoutineContext c(job);
    const CSampleStore* source = c.Source(1);
    if (source == nullptr)
        return 0;
    const std::vector<double>& extra = c.definition.m_extraParameters;
    const int64_t length = TruncToInt32(c.definition.GetParameter(2));
    const int64_t n = static_cast<int64_t>(Usable(c, *source));
    const int64_t half = length / 2;
    // The limits are two of three equal rows in the extra parameters. Matching the length to a
    // third of their number keeps the reads below inside the vector: length 10 needs 30 to 32
    // entries.
    if (length <= 0 || length != static_cast<int64_t>(extra.size() / 3) || n <= 2 * half)
    {
        c.out.clear();
        return 0;
    }
    // The first row is passed over; the second holds the upper limits and the third the lower
    // ones.
    const double* upper = extra.data() + length;
    const double* lower = upper + length;
    const float* x = source->data();
    for (int64_t s = 0; s + length < n; ++s)
    {
        float largest = x[s];
        bool match = true;
        // Stops at the first sample outside the limits. largest may then be incomplete, but it is
        // used only for a full match.
        for (int64_t k = 0; k < length && match; ++k)
        {
            const double v = x[s + k];
            match = lower[k] <= v && v <= upper[k];
            largest = std::max(largest, x[s + k]);
        }
        // Written at the window's middle: with length 11, the window starting at 100 lands on
        // sample 105.
        c.out[static_cast<size_t>(s + half)] = match ? largest : 0.0f;
    }
    // Blanks both ends by the source's own offset plus half a template. This runs after the
    // matching, so it overwrites matches found there, and the cap at n keeps both indices inside
    // the block.
    const int64_t edge = std::min<int64_t>(c.SourceOffset(1) + half, n);
    for (int64_t j = 0; j < edge; ++j)
    {
        c.out[static_cast<size_t>(j)] = 0.0f;
        c.out[static_cast<size_t>(n - 1 - j)] = 0.0f;
    }
    c.SetOffset(static_cast<int32_t>(c.SourceOffset(1) + half));
    return 0;
}

int32_t RecalcWindowFilter(CComputedChannelJob& job)
{
    const CRoutineContext c(job);
    const CSampleStore* source = c.Source(1);
    if (source == nullptr)
        return 0;
    // The filter is built from a local copy, so a change it makes to its settings does not reach
    // the channel's definition.
    CCompChannelSettings definition = c.definition;
    const CKymWindowFilterFunction filter(definition);
    // The count is capped before it is narrowed to 32 bits.
    filter.FilterBlock(*source, c.out, static_cast<int32_t>(std::min<size_t>(c.n, INT32_MAX)));
    return 0;
}

int32_t RecalcTemperature(CComputedChannelJob& job)
{
    const CRoutineContext c(job);
    const CSampleStore* source = c.Source(1);
    if (source == nullptr)
        return 0;
    const CkymTemperature temperature(c.definition);
    // The conversion's result code becomes the routine's result.
    return temperature.ConvertBlock(*source, c.out, static_cast<int32_t>(std::min<size_t>(c.n, INT32_MAX)));
}

int32_t RecalcPulse(CComputedChannelJob& job)
{
    // The live function, fed sample by sample.
    return MapSource1(job, [](CCompChannelSettings& d) {
        // The calculator lives inside the callable and keeps its state from one sample to the
        // next, hence the mutable lambda.
        return [pulse = CKymOnlineMuN_PulseCalculation(d)](float x) mutable { return pulse.CalculateValue(x); };
    });
}

int32_t RecalcPower(CComputedChannelJob& job)
{
    const CRoutineContext c(job);
    const CSampleStore* source = c.Source(1);
    if (source == nullptr)
        return 0;
    // A copy, because the block length and band limits are rewritten below and must not reach the
    // channel's definition.
    CCompChannelSettings definition = c.definition;
    // Parameter 4 sets the block length to 0.1, 1, 10 or 100 s: at 200 Hz that is 20, 200, 2000 or
    // 20000 samples. Another value keeps parameter 3 as given.
    switch (TruncToInt32(definition.GetParameter(4)))
    {
    case 0: definition.SetParameter(3, c.rate / 10.0); break;
    case 1: definition.SetParameter(3, c.rate); break;
    case 2: definition.SetParameter(3, c.rate * 10.0); break;
    case 3: definition.SetParameter(3, c.rate * 100.0); break;
    default: break;
    }
    // For a listed option this replaces the length chosen above as well as both limits, so it has
    // to come after the switch. An unlisted option keeps its own parameters.
    if (definition.m_functionType == 12)
    {
        for (const CEegBand& band : EEG_BANDS)
        {
            if (band.sub != definition.m_functionOption)
                continue;
            // A band is measured over one second of samples.
            definition.SetParameter(1, band.upper);
            definition.SetParameter(2, band.lower);
            definition.SetParameter(3, c.rate);
            // Returns before the output is touched.
            if (c.rate < band.minimumRate)
                return vgf::ERR_SAMPLING_RATE_TOO_LOW;
        }
    }
    const int64_t n = static_cast<int64_t>(Usable(c, *source));
    // Half a block plus the source's own offset. Widening to 64 bits first keeps the sum from
    // overflowing.
    const int64_t edge = int64_t{TruncToInt32(definition.GetParameter(3))} / 2 + c.SourceOffset(1);
    // Ensures at least one sample lies between the two edges, so there is a value to extend over
    // them.
    if (edge < 0 || 2 * edge >= n)
    {
        c.out.clear();
        return 0;
    }
    CKymFFT fft;
    const int32_t result = fft.CalculateBandPower(*source, c.out, static_cast<int32_t>(n), definition);
    if (result != 0)
        return result;
    // Both edges hold the first and the last full value.
    for (int64_t g = 0; g < edge; ++g)
    {
        c.out[static_cast<size_t>(g)] = c.out[static_cast<size_t>(edge)];
        c.out[static_cast<size_t>(n - 1 - g)] = c.out[static_cast<size_t>(n - edge)];
    }
    c.SetOffset(static_cast<int32_t>(edge));
    return 0;
}

// Separates red and infrared readings from one coded trace, compares their relative pulsation and
// turns the ratio into a displayed estimate that changes only when accepted by the rules below.
int32_t RecalcSpO2(CComputedChannelJob& job)
{
    const CRoutineContext c(job);
    const CSampleStore* source = c.Source(1);
    if (source == nullptr)
        return 0;
    const double rate = c.rate;
    // Means and ranges are taken over one second of samples.
    const int32_t second = TruncToInt32(rate);
    MovingAverageFilter redMean(second);
    MovingAverageFilter infraredMean(second);
    CBiquadFilter red, infrared, slow, fast;
    for (CBiquadFilter* f : {&red, &infrared, &slow, &fast})
        f->Reset();
    const double fraction = static_cast<float>(10.0 / (2.0 * rate));
    red.Design(fraction, rate, 0, 0);
    infrared.Design(fraction, rate, 0, 0);
    slow.Design(0.0002, 1.0, 0, 0);
    fast.Design(0.001, 1.0, 0, 0);
    const int32_t quantity = TruncToInt32(c.definition.GetParameter(1));

    // The last reading of each colour is held, because a sample carries just one of them while
    // both averages are fed at every sample.
    double redValue = 0.0, infraredValue = 0.0;
    // shown is the value given out; candidate is the working estimate that later ones are compared
    // with. Both begin at 80.
    int64_t shown = 80, candidate = 80;
    int64_t sinceAccepted = 0, steady = 0;
    const auto toUnsigned = [](double v) { return static_cast<double>(static_cast<uint32_t>(TruncToInt32(v))); };
    for (size_t i = 0, e = Usable(c, *source); i < e; ++i)
    {
        // Bit 15 tells the colour and the lower 15 bits the reading: 0x8064 is red 100, 0x0064
        // infrared 100.
        const int32_t code = TruncToInt32((*source)[i]);
        const double value = code & 0x7FFF;
        if ((code & 0x8000) != 0)
            redValue = toUnsigned(red.Filter(value));
        else
            infraredValue = toUnsigned(infrared.Filter(value));
        const double rMean = redMean.Add(redValue);
        const double iMean = infraredMean.Add(infraredValue);
        const double rAmp = redMean.GetRange();
        const double iAmp = infraredMean.GetRange();
        ++sinceAccepted;
        double ratio = 0.0;
        // The minimum means and ranges also keep the divisions below from meeting a zero.
        if (rMean > 10.0 && iMean > 10.0 && rAmp > 2.0 && iAmp > 2.0)
        {
            // Dividing each range by its mean cancels the overall brightness of that colour. A
            // ratio of 0.5 gives 110 - 12.5 = 97.5, truncated to 97.
            ratio = (rAmp / rMean) / (iAmp / iMean);
            if (ratio > 0.0 && ratio < 2.0)
            {
                const int64_t estimate = static_cast<int64_t>(110.0 - 25.0 * ratio);
                if (estimate >= 95 && estimate < 100)
                {
                    // Estimates from 95 to 99 are smoothed and shown at once.
                    candidate = std::llround(slow.Filter(static_cast<double>(estimate)));
                    sinceAccepted = 0;
                    shown = candidate;
                }
                else if (estimate < 90 || estimate >= 100)
                {
                    candidate = estimate;
                    // Below 87 a value is shown only after more than 5 s without an accepted one,
                    // and never lower than 80. The other estimates in this branch change the
                    // candidate but not the display.
                    if (estimate < 87 && static_cast<double>(sinceAccepted) > 5.0 * rate)
                    {
                        candidate = std::max<int64_t>(estimate, 80);
                        sinceAccepted = 0;
                        shown = candidate;
                    }
                }
                else if (std::llabs(estimate - candidate) > 2)
                {
                    // Between 90 and 94, a move of more than 2 from the candidate restarts the
                    // steadiness count.
                    candidate = estimate;
                    steady = 0;
                }
                else
                {
                    const int64_t smoothed = std::llround(fast.Filter(static_cast<double>(estimate)));
                    ++steady;
                    // The estimate has to stay near the candidate for half a second, 50 samples at
                    // 100 Hz, before it is shown; until then the smoothed value serves as the next
                    // candidate.
                    if (static_cast<double>(steady) >= rate / 2.0)
                    {
                        candidate = std::llround(slow.Filter(static_cast<double>(smoothed)));
                        sinceAccepted = 0;
                        shown = candidate;
                    }
                    else
                        candidate = smoothed;
                }
            }
        }
        else if (static_cast<double>(sinceAccepted) > 10.0 * rate)
        {
            // After more than 10 s without an accepted value, a signal too weak to evaluate
            // returns the display to 80.
            steady = 0;
            shown = 80;
        }
        // Parameter 1 indexes this list, from 0 for the red reading to 7 for the displayed
        // estimate; outside that range the output is left unwritten. ratio is 0 when the signal
        // was too weak.
        const double quantities[] = {redValue, infraredValue, rMean, iMean, rAmp, iAmp, ratio, static_cast<double>(shown)};
        if (quantity >= 0 && quantity < 8)
            c.out[i] = static_cast<float>(quantities[quantity]);
    }
    return 0;
}
} // namespace physiology_recompute
