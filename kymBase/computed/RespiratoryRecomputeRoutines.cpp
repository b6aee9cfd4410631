// Block-wise respiratory and metabolic routines.
#include "analysis/CurveFit.h"
#include "analysis/KymFilter.h"
#include "analysis/KymPeriodic.h"
#include "channels/UnitsConverter.h"
#include "analysis/CompChannelSettings.h"
#include "computed/PhysiologyRecomputeRoutines.h"
#include "computed/SensorTables.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace physiology_recompute
{
namespace
{

// The law that turns a flow sample into a volume step. The CSpirometer constructor picks it from
// the extra parameters, and Add dispatches on it.
enum class EHead
{
    Default,
    Polynomial,
    Table
};

// The flow head and gas corrections of a spirometer definition, and the volume it
// integrates.
struct CSpirometer
{
    // The head is chosen first because the starting scale depends on it; the gas corrections then
    // multiply that scale. The definition must outlive this object, since extra refers to its
    // vector and table points into it.
    CSpirometer(const CCompChannelSettings& d, double sampleRate, bool fourIsFixedScale, bool gasCorrection)
        : extra(d.m_extraParameters), rate(sampleRate)
    {
        const size_t nx = extra.size();
        // This test comes first, so a polynomial selection in extra[10] wins over a table
        // selection in extra[3].
        if (nx > 10 && (extra[10] == 1.0 || extra[10] == 2.0))
        {
            head = EHead::Polynomial;
            coefficients = extra[10] == 1.0 ? vgf::sensor_tables::FLOW_HEAD_A.data() : vgf::sensor_tables::FLOW_HEAD_B.data();
        }
        else if (nx >= 14 && extra[3] == 3.0)
        {
            head = EHead::Table;
            // Entries from index 13 on form the table; the size test above leaves at least one.
            table = extra.data() + 13;
            const size_t m = nx - 13;
            mode2 = extra[8] == 2.0;
            // Outside mode 2 the first half serves positive flow and the second half negative
            // flow: 20 entries give half = 10, with 0 to 9 for one direction and 10 to 19 for the
            // other. In mode 2 both directions share the whole table.
            half = static_cast<int64_t>(mode2 ? m : m / 2);
            step = extra[7];
        }
        // With parameter 4 at 0.55 the starting scale is 1.3 - 2 x 0.5 = 0.3.
        scale = head == EHead::Polynomial ? 1.0 : 1.3 - 2.0 * (d.GetParameter(4) / 1.1);
        // Values 1 and 2 of extra[3] adjust the scale found above, while 3, and 4 when
        // fourIsFixedScale is set, replace it.
        if (nx > 3)
        {
            if (extra[3] == 1.0)
                scale *= 5.0;
            else if (extra[3] == 2.0)
                scale /= 0.264;
            else if (extra[3] == 3.0)
                scale = nx > 9 && extra[8] == 2.0 ? extra[9] : 1.0;
            else if (extra[3] == 4.0 && fourIsFixedScale)
                scale = 1.0;
        }
        // The first three entries are read below, so a shorter list skips the correction too;
        // expiration and ratio then stay 1.
        if (nx < 3 || !gasCorrection)
            return;
        double pressure = extra[0];
        // A positive extra[11] takes the pressure from the definition's context instead of
        // extra[0]; a context value of 400 or less counts as unusable and gives 760.
        if (nx >= 12 && extra[11] > 0.0)
            pressure = d.m_contextBarometricPressure > 400.0 ? d.m_contextBarometricPressure : 760.0;
        const double gas = extra[1];
        const double vapour = extra[2];
        const double body = nx > 4 ? extra[4] : gas;
        // Temperatures are in Celsius and compared in kelvin: gas at 20 and body at 37 give 293 /
        // 310, about 0.945. Without a fifth entry body equals gas and the ratio is 1.
        ratio = nx > 4 ? (gas + 273.0) / (body + 273.0) : 1.0;
        const double saturated = vgf::sensor_tables::SaturatedWaterVapour(body);
        switch (d.m_functionOption)
        {
        case 2:
        case 8:
        {
            // Option 8 uses the saturated pressure on both sides, so its expiration factor is 1.
            // For option 2 with pressure 760, vapour 10 and body 37, saturated is 47.1 and the
            // factor is 712.9 / 750, about 0.95.
            const double dry = d.m_functionOption == 8 ? saturated : vapour;
            expiration = (pressure - saturated) / (pressure - dry);
            scale *= 273.0 / (gas + 273.0) * (pressure - dry) / 760.0;
            break;
        }
        case 7:
            expiration = (pressure - saturated) / (pressure - vapour);
            scale *= 310.0 / (gas + 273.0) * (pressure - vapour) / 713.0;
            break;
        case 0:
            expiration = 0.87;
            // Overrides the temperature ratio worked out above, so the fixed expiration factor
            // acts alone.
            ratio = 1.0;
            break;
        default:
            expiration = 1.0;
            ratio = 1.0;
            break;
        }
    }

    double Polynomial(double flow) const
    {
        // The powers use the magnitude and the sign comes from the outer factor, so opposite flows
        // give opposite results.
        const double a = std::fabs(flow);
        const double* c = coefficients;
        return flow * (c[0] + a * (c[1] + a * (c[2] + a * (c[3] + a * c[4]))));
    }
    static double DefaultLaw(double flow) { return (9.0 - 1.05 * flow * flow) * flow; }
    // Trapezoid step of the default head.
    void AddDefault(double flow)
    {
        // previousY starts at 0, so the first sample adds half its value. Callers that reset
        // volume leave previousY alone, which lets the next trapezoid still join the preceding
        // sample.
        const double y = DefaultLaw(flow);
        volume += (y + previousY) * (1.0 / (2.0 * rate));
        previousY = y;
    }
    // Polynomial step; flows below zero (expiration) weighted by `negative`.
    void AddPolynomial(double flow, double negative)
    {
        double y = Polynomial(flow);
        if (flow < 0.0)
            y *= negative;
        // A plain rectangle step, needing no previous value.
        volume += y / rate;
    }
    // Table step; negative entries weighted by `negative`. A quotient beyond the int
    // range adds nothing.
    void AddTable(double flow, double negative)
    {
        const double q = flow / step;
        // The negated test also turns away NaN and infinity, for instance from a step of 0, before
        // the conversion to an integer, which would be undefined for them. A half below 1 has no
        // entry to look up.
        if (!(q > static_cast<double>(std::numeric_limits<int32_t>::min()) - 1.0 &&
              q < static_cast<double>(std::numeric_limits<int32_t>::max()) + 1.0) ||
            half < 1)
            return;
        const int64_t k = static_cast<int64_t>(q);
        // The quotient is truncated towards zero and held at the last entry of its direction. With
        // step 2, flow -5 gives q = -2.5 and k = -2, so index 2, moved on by half outside mode 2.
        // A quotient between -1 and 0 has k = 0 and takes the positive side without the expiration
        // factor.
        int64_t index = std::min(k < 0 ? -k : k, half - 1);
        double factor = 1.0;
        if (k < 0)
        {
            index += mode2 ? 0 : half;
            factor = negative;
        }
        // The entry multiplies the unrounded quotient, so volume still varies with flow inside one
        // table step.
        volume += q * factor * table[index] / rate;
    }
    // One sample of zeroed flow into the volume; the scaled volume. Expiration
    // (negative flow) of the table and polynomial heads is weighted by the expiration
    // factor and the temperature ratio.
    float Add(double flow)
    {
        if (head == EHead::Table)
            AddTable(flow, expiration * ratio);
        else if (head == EHead::Polynomial)
            AddPolynomial(flow, expiration * ratio);
        else
            AddDefault(flow);
        // The scale is applied to the result and not stored, so volume stays unscaled and callers
        // can zero or decay it directly.
        return static_cast<float>(scale * volume);
    }

    const std::vector<double>& extra;
    double rate;
    EHead head = EHead::Default;
    const double* coefficients = vgf::sensor_tables::FLOW_HEAD_A.data();
    const double* table = nullptr;
    bool mode2 = false;
    int64_t half = 0;
    double step = 0.0;
    double scale = 1.0;
    double ratio = 1.0;
    double expiration = 1.0;
    // Running integral before scaling; RecalcSpirometry resets or decays it between samples.
    double volume = 0.0;
    double previousY = 0.0;
};

// Centred moving average of 2h + 1 samples in single precision; the first and last
// h samples are copied.
std::vector<float> CentredAverage(const CSampleStore& x, size_t n, int64_t h)
{
    // Starting from a copy is what leaves the edges unsmoothed. The caller must pass an n no
    // larger than the store.
    std::vector<float> s(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n));
    if (h <= 0 || static_cast<size_t>(h) > n)
        return s;
    const float width = static_cast<float>(2 * h + 1);
    for (int64_t i = h; i + h < static_cast<int64_t>(n); ++i)
    {
        // The sum is rebuilt for each centre, so rounding errors do not build up along the block,
        // at a cost of n times the width.
        float sum = 0.0f;
        for (int64_t k = i - h; k <= i + h; ++k)
            sum += x[static_cast<size_t>(k)];
        s[static_cast<size_t>(i)] = sum / width;
    }
    return s;
}

// Causal moving average of 2h + 1 taps.
std::vector<float> CausalAverage(const CSampleStore& x, size_t n, int64_t h)
{
    // A half-width of 0 still gives a valid filter length of one tap.
    CKymFilter filter(static_cast<int>(2 * h + 1));
    std::vector<float> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<float>(filter.FilterSample(x[i]));
    return s;
}

int64_t SmoothingHalfWidth(double rate, size_t n)
{
    // Six hundredths of a second to either side: at 200 Hz h is 12, so the average spans 25
    // samples. A half-width beyond the block turns smoothing off.
    const int64_t h = TruncToInt32(rate * 6.0 / 100.0);
    return h > static_cast<int64_t>(n) ? 0 : h;
}
} // namespace

// Smooths the flow, finds its zero level, then integrates the difference sample by sample,
// resetting or decaying the volume by the mode in parameter 2. Without a source the output is left
// as it is.
int32_t RecalcSpirometry(CComputedChannelJob& job)
{
    const CRoutineContext c(job);
    const CSampleStore* x = c.Source(1);
    if (x == nullptr)
        return 0;
    const size_t n = std::min(c.n, x->size());
    CSpirometer spiro(c.definition, c.rate, true, true);
    // Parameter 3 has two roles: the end of the baseline stretch in seconds, or, when extra[6] is
    // positive, the zero level itself.
    const int64_t baselineEnd = TruncToInt32(c.rate * c.definition.GetParameter(3));
    int64_t baselineStart = TruncToInt32(c.rate * 0.5);
    // A baseline shorter than 10 samples is widened to begin at the block's start. At 100 Hz, an
    // end of 2 s averages samples 50 to 199, while 0.55 s leaves 5 samples and so averages 0 to
    // 54.
    if (baselineEnd - baselineStart < 10)
        baselineStart = 0;
    const std::vector<float> s = CentredAverage(*x, n, SmoothingHalfWidth(c.rate, n));

    double zero = 0.0;
    if (spiro.extra.size() > 6 && spiro.extra[6] > 0.0)
        zero = c.definition.GetParameter(3);
    else
    {
        const int64_t end = std::min<int64_t>(static_cast<int64_t>(n), baselineEnd);
        double sum = 0.0;
        for (int64_t i = baselineStart; i < end; ++i)
            sum += s[static_cast<size_t>(i)];
        // An empty stretch would divide by zero; the zero level then stays 0.
        if (end > baselineStart)
            zero = sum / static_cast<double>(end - baselineStart);
    }

    const int32_t resetMode = TruncToInt32(c.definition.GetParameter(2));
    const int64_t interval = TruncToInt32(c.rate * c.definition.GetParameter(1));
    // Multiplying by this at each sample shrinks the volume to about 37 % over one interval. An
    // interval of 0 or less means no decay.
    const double decay = interval > 0 ? std::exp(-1.0 / static_cast<double>(interval)) : 1.0;
    int64_t counter = 0;
    double previous = 0.0;
    // The table and polynomial heads write zeros up to the baseline's start and integrate from
    // there; the default head integrates from sample 0.
    const int64_t first = spiro.head == EHead::Default ? 0 : baselineStart;
    for (size_t i = 0; i < n; ++i)
    {
        if (static_cast<int64_t>(i) < first)
        {
            c.out[i] = 0.0f;
            continue;
        }
        const double d = s[i] - zero;
        // A new breath starts at an upward zero crossing of the flow.
        const bool breath = previous < 0.0 && d > 0.0;
        // The increment must stay ahead of the breath test, because short-circuiting would
        // otherwise stop it counting samples. Once the interval has passed, the counter runs on
        // until the next breath, so a reset falls on a breath boundary.
        if (resetMode == 1 && ++counter >= interval && breath)
        {
            counter = 0;
            spiro.volume = 0.0;
        }
        else if (resetMode == 2 && breath)
            spiro.volume = 0.0;
        else if (resetMode == 3)
            spiro.volume *= decay;
        // Must follow the breath test, which compares this sample with the one before.
        previous = d;
        c.out[i] = spiro.Add(d);
    }
    return 0;
}

namespace
{
// The syringe and mixing-chamber volumes: a causal smoothing, a baseline that the
// table head averages, and optionally the mixing chamber's drifting zero.
int32_t IntegrateChamberVolume(CComputedChannelJob& job, bool mixingChamber)
{
    const CRoutineContext c(job);
    const CSampleStore* x = c.Source(1);
    if (x == nullptr)
        return 0;
    const size_t n = std::min(c.n, x->size());
    // The syringe has no gas correction; the mixing chamber's expiration factor is 1.
    CSpirometer spiro(c.definition, c.rate, false, mixingChamber);
    // Overrides the factor the constructor derived; the temperature ratio and the scale keep their
    // corrections.
    spiro.expiration = 1.0;
    const bool fixedZero = spiro.extra.size() > 6 && spiro.extra[6] > 0.0;
    // A fixed zero gives an end of 0, which also pulls the start to 0 below, so no baseline is
    // averaged or blanked.
    const int64_t baselineEnd = fixedZero ? 0 : TruncToInt32(c.definition.GetParameter(3) * c.rate);
    int64_t baselineStart = TruncToInt32(c.rate / 10.0);
    if (baselineEnd - baselineStart < 10)
        baselineStart = 0;
    double zero = fixedZero ? c.definition.GetParameter(3) : 0.0;
    const std::vector<float> s = CausalAverage(*x, n, SmoothingHalfWidth(c.rate, n));

    // The first drift check comes after 300 s, later ones 10 s apart.
    int64_t countdown = TruncToInt32(c.rate * 300.0);
    double lowest = 1000000.0;
    // Tracks the lowest smoothed value of the current period and, when the countdown ends, raises
    // the zero to it. The zero is never lowered: with zero 0.2, a lowest of 0.3 moves it to 0.3,
    // while 0.1 leaves it.
    auto drift = [&](float v) {
        if (!mixingChamber)
            return;
        if (--countdown > 0)
            lowest = std::min(lowest, static_cast<double>(v));
        else
        {
            zero = std::max(lowest, zero);
            countdown = TruncToInt32(c.rate * 10.0);
            lowest = 1000000.0;
        }
    };

    size_t i = 0;
    // The other heads average no baseline and integrate from sample 0 with the zero chosen above.
    if (spiro.head == EHead::Table)
    {
        const int64_t end = std::min<int64_t>(static_cast<int64_t>(n), baselineEnd);
        // Used as a divisor only inside the loop, which does not run unless the length is
        // positive.
        const float length = static_cast<float>(end - baselineStart);
        for (int64_t k = baselineStart; k < end; ++k)
        {
            zero += s[static_cast<size_t>(k)] / length;
            c.out[static_cast<size_t>(k)] = 0.0f;
        }
        // A negative parameter 3 can make the end negative, so it is held at 0 before becoming an
        // unsigned index.
        i = static_cast<size_t>(std::max<int64_t>(end, 0));
    }
    for (; i < n; ++i)
    {
        // Runs before the subtraction, so a raised zero already applies to this sample.
        drift(s[i]);
        const double d = s[i] - zero;
        c.out[i] = spiro.Add(d);
    }
    return 0;
}
} // namespace

int32_t RecalcSyringeVolume(CComputedChannelJob& job) { return IntegrateChamberVolume(job, false); }

int32_t RecalcMixingChamberVolume(CComputedChannelJob& job) { return IntegrateChamberVolume(job, true); }

// Source 1 is the gas and source 2 the flow. If either is missing the output stays untouched and
// the result is 0; otherwise the calculation's own result code is passed on.
int32_t RecalcBreathByBreathGas(CComputedChannelJob& job)
{
    const CRoutineContext c(job);
    const CSampleStore* gas = c.Source(1);
    const CSampleStore* flow = c.Source(2);
    if (gas == nullptr || flow == nullptr)
        return 0;
    CKymPeriodic periodic(c.definition);
    return periodic.CalculateGasExchange(*gas, *flow, c.out, static_cast<int32_t>(c.n));
}

int32_t RecalcMixingChamberVE(CComputedChannelJob& job)
{
    const CRoutineContext c(job);
    const CSampleStore* x = c.Source(1);
    if (x == nullptr)
        return 0;
    // The change of the cumulative volume over 15 s, scaled to a minute.
    const int64_t period = TruncToInt32(c.rate * 15.0);
    int64_t counter = 0;
    double held = 0.0, last = 0.0;
    for (size_t i = 0, e = std::min(c.n, x->size()); i < e; ++i)
    {
        // At 100 Hz the period is 1500, so the first update falls on sample 1500 and the output is
        // 0 until then. A rise of 2 since the last update is shown as 2 x 4 = 8.
        if (++counter > period)
        {
            counter = 0;
            held = ((*x)[i] - last) * 4.0;
            last = (*x)[i];
        }
        c.out[i] = static_cast<float>(held);
    }
    return 0;
}

// Parameter 3 selects a moving ratio (0), a ratio of slopes (1) or the Haldane calculation (2).
// Other modes leave output and start offset unchanged once the length check has passed.
int32_t RecalcRER(CComputedChannelJob& job)
{
    const CRoutineContext c(job);
    const CSampleStore* o2 = c.Source(1);
    const CSampleStore* co2 = c.Source(2);
    if (o2 == nullptr)
        return 0;
    if (co2 == nullptr)
    {
        c.out.clear(); // the ratio needs both gases
        return 0;
    }
    const int64_t n = static_cast<int64_t>(std::min({c.n, o2->size(), co2->size()}));
    const int32_t mode = TruncToInt32(c.definition.GetParameter(3));
    const float window = static_cast<float>(c.rate * c.definition.GetParameter(1));
    // Outside mode 0, parameter 4 adds minutes to the window: at 100 Hz, a 30 s window and one
    // minute make 6000 + 3000 = 9000 samples.
    const float span = mode != 0 ? static_cast<float>(TruncToInt32(c.definition.GetParameter(4) * 60.0 * c.rate) +
                                                      TruncToInt32(window))
                                 : window;
    // Written as a negation so that a NaN span also clears the output.
    if (!(static_cast<float>(n) > span))
    {
        c.out.clear();
        return 0;
    }
    // A window that is not positive takes nothing, and nothing is written before the
    // block's start or after its end.
    const int64_t lastStart = std::clamp<int64_t>(TruncToInt32(static_cast<float>(n) - span), 0, n);
    // Half a span. Mode 0 writes at fill + offset, which stays inside the block because lastStart
    // already leaves a whole span free.
    const int64_t offset = std::max<int64_t>(TruncToInt32(span * 0.5), 0);
    const float* o = o2->data();
    const float* d = co2->data();
    float* out = c.out.data();
    // The next output position to fill; it carries over from block to block, so no sample is
    // written twice.
    int64_t fill = 0;
    double last = 0.0;
    if (mode == 0)
    {
        // A moving ratio over blocks of the window, written half a span later.
        for (int64_t i = 0; i < lastStart;)
        {
            double sumO2 = 0.0, sumCO2 = 0.0;
            int64_t p = i;
            // The window is compared as a fraction: 2.5 takes three samples, as 0, 1 and 2 are
            // below it.
            for (int64_t taken = 0; static_cast<float>(taken) < window && p < lastStart; ++taken, ++p)
            {
                sumO2 += o[p];
                sumCO2 += d[p];
            }
            last = sumO2 > 0.0 ? sumCO2 / sumO2 : 0.0;
            for (; fill <= p && fill < lastStart; ++fill)
                out[fill + offset] = static_cast<float>(last);
            // The extra step guarantees progress even when the window took nothing. With a window
            // of 100, the first block sums samples 0 to 99 and the next begins at 101.
            i = p + 1;
        }
    }
    else if (mode == 1)
    {
        // Closed chamber: the ratio of the two gases' slopes, the first and last two
        // minutes left out.
        const int64_t skip = std::max<int64_t>(TruncToInt32(c.rate * 120.0), 0);
        std::vector<double> t, yO2, yCO2;
        for (int64_t i = skip; i < n - skip; ++i)
        {
            // Both fits share this time scale, so its factor cancels in the ratio.
            t.push_back(static_cast<double>(i) * 0.0001);
            yO2.push_back(o[i]);
            yCO2.push_back(d[i]);
        }
        // With 10 points or fewer no slope is fitted and the held value stays 0.
        if (t.size() > 10)
        {
            // A flat O2 trace has no uptake to divide by: the fitted fall over the
            // stretch below the samples' own (single-precision) resolution leaves the
            // channel blank rather than showing an infinite or arbitrary ratio.
            const double o2Slope = CCurveFit::Slope(t, yO2);
            double largest = 0.0;
            for (double v : yO2)
                largest = std::max(largest, std::fabs(v));
            const double fall = std::fabs(o2Slope) * (t.back() - t.front());
            // O2 falls while CO2 rises, so the sign is turned: slopes of -0.5 and 0.4 give 0.8.
            const double ratio = -CCurveFit::Slope(t, yCO2) / o2Slope;
            if (!(fall > largest * std::numeric_limits<float>::epsilon()) || !std::isfinite(ratio))
            {
                c.out.clear();
                return 0;
            }
            last = ratio;
        }
    }
    else if (mode == 2)
    {
        // Haldane transformation over consecutive blocks.
        const int64_t length = TruncToInt32(window);
        for (int64_t i = 0; i < lastStart;)
        {
            double sumO2 = 0.0, sumCO2 = 0.0;
            for (int64_t k = i; k < std::min(i + length, n); ++k)
            {
                sumO2 += o[k];
                sumCO2 += d[k];
            }
            const double feO2 = sumO2 / static_cast<double>(length);
            const double feCO2 = sumCO2 / static_cast<double>(length);
            // Nitrogen is taken as the remainder to 100 %.
            const double feN2 = 100.0 - (feCO2 + feO2);
            const double r = feN2 / 79.06;
            // For O2 at 16.9 and CO2 at 4.0, nitrogen is 79.1 and the ratio about 3.96 / 4.06 =
            // 0.975. O2 at exactly 20.9 takes r instead.
            last = feO2 != 20.9 ? (feCO2 - r * 0.04) / (feN2 * 0.265 - feO2) : r;
            const int64_t end = i + std::max<int64_t>(length, 0);
            for (; fill <= end && fill < n; ++fill)
                out[fill] = static_cast<float>(last);
            i = end + 1;
        }
    }
    else
        return 0;
    // The samples after the last one filled hold the last value (from sample 1 on in
    // mode 1, where nothing was filled).
    std::fill(out + std::clamp<int64_t>(fill, 1, n), out + n, static_cast<float>(last));
    // Reached after a filled result; the paths that clear the output return earlier and leave the
    // start offset alone.
    c.SetOffset(static_cast<int32_t>(offset));
    return 0;
}
} // namespace physiology_recompute
