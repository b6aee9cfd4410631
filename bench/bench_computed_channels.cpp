// The computed channels while recording: 16 hardware channels at 10 kHz and 16
// computed channels of mixed types built by the factory (BuildOnlineFunction, through
// CComputedDataChannel::CreateOnlineFunction as the recording block does), driven
// frame by frame as the block drives them: the hardware values enter the frame, then
// each computed channel's CalculateSample stores its sample (sample store and display
// ring) and writes it back into the frame for the channels after it.
//
// The computed channels are the first 16 of a list of candidates that the factory
// builds (code 0): filters, derivative, rate, arithmetic and integral first, then
// EEG band power and ratio, EMG measures, beat detector, baseline, biofeedback, gain
// telegraph, envelope, pulse and reaction time. The channels used are printed.
//
// Reported: core_percent, the CPU time of the thread running the loop per second of
// recorded signal, as a percentage of one core (goal: below 10); ns_per_frame; and
// for BM_WithHardwareStores the same with the 16 hardware channels' own sample
// stores and display rings written too (RecordSample), as the worker does.
// Each run checks that every computed channel holds every frame, that the channels'
// last values are finite (and, where the signal fixes it, the right value: the rate
// the value it settles on, the arithmetic, derivative and integral the value their
// rules give on the signals, worked out here), and that every channel produced
// something: a run fails naming any channel that stayed at 0. Every sample of the
// channels whose rule is a plain formula over the signals (FIR filter, smoothing,
// derivative, arithmetic, integral, EMG RMS, ARV and TKE, baseline subtraction,
// gain-telegraph rescaling from the amplifier's gain table, the copy, the rate from the
// beats' known times, the EEG band powers and their ratio by a plain DFT of their
// windows, the classic beat detector, the envelope with the true error function)
// is compared, untimed, with that rule worked out here in plain loops (the
// filter's windowed-sinc design too). Of the candidates past the first 16, which
// only BM_OneFunction runs, those without such a rule (pulse, EMG MVC and
// threshold, biofeedback, reaction time) get the checks above. The output names
// which.
// VGF_BENCH_SPOIL=1 changes, as its check reads it, the middle sample of every
// channel compared with a rule (by 1 and 1 % of itself, far beyond every
// tolerance: a factor would not show on a channel whose samples are near 0), and
// the sample count of every other channel.
//
// BM_OneFunction/k: channel k of the list alone, ns per sample.
#include <benchmark/benchmark.h>

#include "CpuTime.h"
#include "OutputCheck.h"
#include "ToolkitMain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "channels/DataChannel.h"
#include "analysis/CompChannelSettings.h"
#include "computed/ComputedDataChannel.h"
#include "computed/GainTelegraphTables.h"
#include "computed/KymOnlineGenericFn.h"
#include "channels/Mark.h"

namespace
{
constexpr double RATE = 10000.0;
constexpr int FRAMES_PER_SECOND = 10000;
constexpr int HARDWARE = 16;
constexpr int COMPUTED = 16;
constexpr int DIGITAL_INPUT = 96;
constexpr int DISPLAY_LENGTH = 10000;
// Stores are emptied after this many seconds so the run stays within memory.
constexpr int SECONDS_PER_RECORDING = 30;

using CSignals = std::vector<std::array<float, CKymOnlineGenericFn::FRAME_SIZE>>;

// The value a channel's sample at the end of a whole second must have, from the
// function's rule applied to the signals here (which repeat every second), within
// an absolute tolerance.
struct CExact
{
    double (*value)(const CSignals& signals);
    double tolerance;
};

// The rule of a channel restated in a plain loop: the value of each frame in turn.
struct CReference
{
    virtual ~CReference() = default;
    virtual double Next(const std::array<float, CKymOnlineGenericFn::FRAME_SIZE>& frame) = 0;
};
// Made from the channel's definition as the factory completed it (the parameters a
// function type fills in by default).
using CReferenceMaker = std::unique_ptr<CReference> (*)(const CCompChannelSettings&);

// Keeps the last `n` values of one source, newest last, zeros before the start.
struct CHistory
{
    std::vector<double> values;
    size_t next = 0;
    explicit CHistory(size_t n) : values(n, 0.0) {}
    void Push(double x)
    {
        values[next] = x;
        next = (next + 1) % values.size();
    }
    // k samples back (0: the newest).
    double Back(size_t k) const { return values[(next + values.size() - 1 - k) % values.size()]; }
};

// A low-pass FIR of 2n + 1 taps at `cutoff` Hz: the ideal response sin(2 pi fc k) /
// (pi k) times a Hamming window, scaled to a gain of 1 at 0 Hz; until the centre tap
// has a sample the input passes unchanged.
struct CLowPassFir : CReference
{
    std::vector<double> taps;
    CHistory history;
    int64_t count = 0;
    size_t source;
    CLowPassFir(size_t src, double cutoff, int n) : taps(static_cast<size_t>(2 * n + 1)), history(taps.size()), source(src)
    {
        const double f = 2.0 * cutoff / RATE;
        const double d = 2.0 * n;
        double sum = 0.0;
        for (int j = 0; j <= 2 * n; ++j)
        {
            const int k = j - n;
            const double ideal = k == 0 ? f : std::sin(std::numbers::pi * f * k) / (std::numbers::pi * k);
            taps[static_cast<size_t>(j)] = ideal * (0.54 - 0.46 * std::cos(2.0 * std::numbers::pi * j / d));
            sum += taps[static_cast<size_t>(j)];
        }
        for (double& t : taps)
            t /= sum;
    }
    double Next(const std::array<float, CKymOnlineGenericFn::FRAME_SIZE>& frame) override
    {
        const double x = frame[source];
        history.Push(x);
        if (count++ < static_cast<int64_t>(taps.size() / 2))
            return x;
        double y = 0.0;
        for (size_t k = 0; k < taps.size(); ++k)
            y += taps[k] * history.Back(k);
        return y;
    }
};

// The moving average of `n` samples, passing the input until the centre has a sample.
struct CMovingAverage : CReference
{
    CHistory history;
    int64_t count = 0;
    size_t source;
    CMovingAverage(size_t src, size_t n) : history(n), source(src) {}
    double Next(const std::array<float, CKymOnlineGenericFn::FRAME_SIZE>& frame) override
    {
        const double x = frame[source];
        history.Push(x);
        if (count++ < static_cast<int64_t>(history.values.size() / 2))
            return x;
        double sum = 0.0;
        for (size_t k = 0; k < history.values.size(); ++k)
            sum += history.Back(k);
        return sum / static_cast<double>(history.values.size());
    }
};

// (S - S3) rate / 9: S the sum of the last three samples, S3 that three samples before.
struct CDerivative : CReference
{
    CHistory history{6};
    double Next(const std::array<float, CKymOnlineGenericFn::FRAME_SIZE>& frame) override
    {
        history.Push(frame[4]);
        return ((history.Back(0) + history.Back(1) + history.Back(2)) -
                (history.Back(3) + history.Back(4) + history.Back(5))) *
               RATE / 9.0;
    }
};

// Source 10 as it is.
struct CCopy : CReference
{
    double Next(const std::array<float, CKymOnlineGenericFn::FRAME_SIZE>& frame) override { return frame[10]; }
};

struct CArithmetic : CReference
{
    double Next(const std::array<float, CKymOnlineGenericFn::FRAME_SIZE>& frame) override
    {
        return 2.0 * frame[0] + frame[4];
    }
};

// The trapezoidal integral of source 9 as it stands before the sample's own step.
struct CIntegral : CReference
{
    double integral = 0.0, previous = 0.0;
    double Next(const std::array<float, CKymOnlineGenericFn::FRAME_SIZE>& frame) override
    {
        const double before = integral;
        integral += (frame[9] + previous) / (2.0 * RATE);
        previous = frame[9];
        return before;
    }
};

// Source 3 less the mean of the first second (a running mean while it forms), over
// a window of `window` samples: the root mean square (kind 0), the mean magnitude
// (1) or the sum of the squared Teager-Kaiser energies of the window (2).
struct CEmgWindow : CReference
{
    int kind;
    size_t window;
    CHistory history;
    double mean = 0.0;
    int64_t count = 0;
    CEmgWindow(int k, size_t n) : kind(k), window(n), history(n) {}
    double Next(const std::array<float, CKymOnlineGenericFn::FRAME_SIZE>& frame) override
    {
        const double x = frame[3];
        if (count++ <= static_cast<int64_t>(RATE))
            mean += static_cast<double>(static_cast<float>(x / RATE));
        const double v = static_cast<float>(x - mean);
        history.Push(v);
        double sum = 0.0;
        if (kind == 2)
        {
            for (size_t k = 1; k + 1 < window; ++k)
            {
                const double psi = history.Back(k) * history.Back(k) - history.Back(k - 1) * history.Back(k + 1);
                sum += psi * psi;
            }
            return sum;
        }
        for (size_t k = 0; k < window; ++k)
            sum += kind == 0 ? history.Back(k) * history.Back(k) : std::fabs(history.Back(k));
        return kind == 0 ? std::sqrt(sum / static_cast<double>(window)) : sum / static_cast<double>(window);
    }
};

// Cycles per minute of source 7: a cycle ends at each rise above +0.5 after a fall
// below -0.5 (the beats at known times of the 3 Hz wave), the rate of the last
// completed cycle held until the next; no value (NaN) until two rises have been
// seen: the first rise only starts the first cycle.
struct CRate : CReference
{
    bool fallen = false;
    int64_t n = 0, lastRise = 0;
    double rate = std::numeric_limits<double>::quiet_NaN();
    double Next(const std::array<float, CKymOnlineGenericFn::FRAME_SIZE>& frame) override
    {
        const double t = frame[7];
        ++n;
        if (fallen && t > 0.5)
        {
            if (lastRise > 0)
                rate = 60.0 * RATE / static_cast<double>(n - lastRise);
            lastRise = n;
            fallen = false;
        }
        if (t < -0.5)
            fallen = true;
        return rate;
    }
};

// Source 4 less the mean of its first second; 0 during that second.
struct CBaseline : CReference
{
    double sum = 0.0, mean = 0.0;
    int64_t count = 0;
    double Next(const std::array<float, CKymOnlineGenericFn::FRAME_SIZE>& frame) override
    {
        const double x = frame[4];
        if (count < static_cast<int64_t>(RATE))
        {
            sum += x;
            if (++count == static_cast<int64_t>(RATE))
                mean = sum / RATE;
            return 0.0;
        }
        return x - mean;
    }
};

// Source 5 measured at the gain of a Warner PC501 whose telegraph (source 6) selects
// the first step whose upper bound lies above its voltage, rescaled to the model's
// reference gain: x * reference / gain. The steps are the amplifier's data table.
struct CGainTelegraph : CReference
{
    double Next(const std::array<float, CKymOnlineGenericFn::FRAME_SIZE>& frame) override
    {
        const CKymGainTable& table = vgf::gain_telegraph::PC501;
        double gain = table.gains[table.steps - 1];
        for (int k = 0; k < table.steps; ++k)
            if (frame[6] < table.upper_bounds[k])
            {
                gain = table.gains[k];
                break;
            }
        return frame[5] * table.reference_gain / gain;
    }
};

// The band power of source `source` over windows of n = rate / parameter 3 samples
// (a Blackman window with denominator n), one every n / 5 samples, the first once
// n + n / 5 samples have come, each over the n samples from where the last began
// plus n / 5: the power re^2 + im^2 of bins lower .. upper (the band's edges,
// parameters 2 and 1, in bins of rate / n Hz, truncated) of the transform scaled by
// 2 / n, each bin's power taken to a float and summed in floats; held between
// windows, 0 before the first. The ratio (sub-type 16): windows of one second,
// alpha 8-11, beta 12-39, theta 4-6 and delta 1-2 Hz at half weight, the bands of
// the bits of parameter 1 over those of parameter 2. The bins are a plain DFT here.
struct CBandPower : CReference
{
    size_t source;
    bool ratio;
    int32_t n = 0, hop = 0, countdown = 0, lower = 0, upper = 0, numerator = 0, denominator = 0;
    int64_t start = 0;
    std::vector<float> samples;
    std::vector<double> window, cosine, sine;
    float held = 0.0f;
    CBandPower(const CCompChannelSettings& d, bool isRatio) : source(static_cast<size_t>(d.m_sourceChannels[0])), ratio(isRatio)
    {
        const float rate = static_cast<float>(d.m_samplingRate);
        n = isRatio ? static_cast<int32_t>(rate) : static_cast<int32_t>(rate / static_cast<float>(d.GetParameter(3)));
        int32_t lo = static_cast<int32_t>(d.GetParameter(2)), hi = static_cast<int32_t>(d.GetParameter(1));
        if (lo > hi)
            std::swap(lo, hi);
        lower = static_cast<int32_t>(static_cast<float>(int64_t{n} * lo) / rate);
        upper = static_cast<int32_t>(static_cast<float>(int64_t{n} * hi) / rate);
        numerator = static_cast<int32_t>(d.GetParameter(1)) & 15;
        denominator = static_cast<int32_t>(d.GetParameter(2)) & 15;
        hop = n / 5;
        countdown = n + n / 5;
        window.resize(static_cast<size_t>(n));
        cosine.resize(static_cast<size_t>(n));
        sine.resize(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
        {
            window[static_cast<size_t>(i)] = 0.42 - 0.5 * std::cos(2.0 * std::numbers::pi * i / n) +
                                             0.08 * std::cos(4.0 * std::numbers::pi * i / n);
            cosine[static_cast<size_t>(i)] = std::cos(2.0 * std::numbers::pi * i / n);
            sine[static_cast<size_t>(i)] = std::sin(2.0 * std::numbers::pi * i / n);
        }
    }
    // Bins lo .. hi (within the window's n) times weight, summed in floats.
    float Band(int32_t lo, int32_t hi, double weight) const
    {
        float sum = 0.0f;
        for (int32_t k = std::max(lo, 0); k <= std::min(hi, n - 1); ++k)
        {
            double re = 0.0, im = 0.0;
            for (int32_t j = 0; j < n; ++j)
            {
                const double x = samples[static_cast<size_t>(start + j)] * window[static_cast<size_t>(j)];
                const size_t at = static_cast<size_t>((int64_t{j} * k) % n);
                re += x * cosine[at];
                im -= x * sine[at];
            }
            re *= 2.0 / n;
            im *= 2.0 / n;
            sum += static_cast<float>(weight * (re * re + im * im));
        }
        return sum;
    }
    double Next(const std::array<float, CKymOnlineGenericFn::FRAME_SIZE>& frame) override
    {
        samples.push_back(frame[source]);
        if (--countdown > 0)
            return held;
        countdown = std::max(hop, 1);
        if (!ratio)
            held = lower > upper ? 0.0f : Band(lower, upper, 1.0);
        else
        {
            const float bands[4] = {Band(8, 11, 0.5), Band(12, 39, 0.5), Band(4, 6, 0.5), Band(1, 2, 0.5)};
            float num = 0.0f, den = 0.0f;
            for (int b = 0; b < 4; ++b)
            {
                num += numerator & (1 << b) ? bands[b] : 0.0f;
                den += denominator & (1 << b) ? bands[b] : 0.0f;
            }
            held = den != 0.0f ? num / den : 0.0f;
        }
        start += hop;
        return held;
    }
};

// The classic beat detector on source `source`, in floats: a recursive sum of the
// product of the four latest absolute steps times 10000, the previous output
// weighted 0.5 + 0.25; a sample whose step from the last accepted one exceeds the
// jump limit (the sum of the steps, after 100 samples the first 96 and the latest
// four) is skipped, the last output given, when the limit is above 0, a sample has
// been accepted and the sample before was not skipped too.
struct CClassicBeats : CReference
{
    size_t source;
    float previous = 0, d0 = 0, d1 = 0, d2 = 0, d3 = 0, y = 0, limit = 0;
    int32_t accepted = 0, skipped = 0;
    explicit CClassicBeats(size_t src) : source(src) {}
    double Next(const std::array<float, CKymOnlineGenericFn::FRAME_SIZE>& frame) override
    {
        const double x = frame[source];
        const float step = static_cast<float>(std::fabs(x - static_cast<double>(previous)));
        if (accepted > 0 && limit > 0.0f && step > limit && skipped == 0)
        {
            ++skipped;
            return y;
        }
        skipped = 0;
        ++accepted;
        double product = 0.0;
        if (!std::isnan(d3) && !std::isnan(d2))
            product = static_cast<double>(d3 * 10000.0f * d2 * d1 * d0);
        if (accepted > 2)
            product += static_cast<double>(static_cast<float>(y * 0.5f + y * 0.25f));
        const float kept = accepted > 100 ? limit - d0 : limit;
        d0 = d1;
        d1 = d2;
        d2 = d3;
        d3 = std::fabs(static_cast<float>(x) - previous);
        previous = static_cast<float>(x);
        limit = kept + d3;
        y = static_cast<float>(product);
        return static_cast<float>(product);
    }
};

// The envelope of source 7 over the cycles it marks itself (a rise above +0.5 after
// a fall below -0.5): from the second rise on, each cycle's peak-to-peak (the
// extremes since the last rise, starting from the thresholds) becomes the target,
// and the output moves from the previous target to it along (1 + erf(4 t / T - 2))
// / 2, t the samples since the rise and T the last cycle's length; 0 before. The
// true erf here, where the program documents the Abramowitz-Stegun approximation
// (error below 1.5e-7): the tolerance allows that share of the swing.
struct CEnvelope : CReference
{
    int state = 0;
    int64_t counter = 0, lastRise = 0;
    double a0 = 0, a1 = 0, low = 0.5, high = -0.5, period = 0;
    double Next(const std::array<float, CKymOnlineGenericFn::FRAME_SIZE>& frame) override
    {
        const double v = frame[7], t = frame[7];
        ++counter;
        high = std::max(high, v);
        low = std::min(low, v);
        if (state == 1 && t > 0.5)
        {
            if (lastRise > 0)
            {
                a0 = a1;
                a1 = high - low;
                low = 0.5;
                high = -0.5;
                period = static_cast<double>(counter - lastRise);
            }
            lastRise = counter;
        }
        if (t < -0.5)
            state = 1;
        if (t > 0.5)
            state = 2;
        if (period <= 0.0)
            return 0.0;
        const double x = 4.0 * static_cast<double>(counter - lastRise) / period - 2.0;
        return static_cast<float>(a0 + (a1 - a0) * (1.0 + std::erf(x)) / 2.0);
    }
};

struct CCandidate
{
    const char* name;
    int type;
    int sub;
    int source1;
    int source2;
    std::array<double, 4> parameters;
    const char* expression;
    // The value the channel settles on, where one is known from its signal; checked to
    // within 1 %.
    double settles = std::numeric_limits<double>::quiet_NaN();
    CExact exact = {nullptr, 0.0};
    // Every sample's value from the rule worked out here, with its tolerance
    // (absolute, relative); none where no such rule is restated.
    CReferenceMaker reference = nullptr;
    double absolute = 0.0, relative = 0.0;
};

// A * 2 + B of sources 0 and 4 at the last frame.
double ArithmeticAtEnd(const CSignals& signals)
{
    return 2.0 * signals.back()[0] + signals.back()[4];
}

// The smoothed derivative of source 4: (S - S3) x rate / 9, S the sum of the last
// three samples, S3 that of the three before them.
double DerivativeAtEnd(const CSignals& signals)
{
    const size_t n = signals.size();
    auto x = [&](size_t back) { return static_cast<double>(signals[n - 1 - back][4]); };
    return ((x(0) + x(1) + x(2)) - (x(3) + x(4) + x(5))) * RATE / 9.0;
}

// The integral of source 9 by the trapezoidal rule (each step (x + previous x) / (2
// rate), the previous x 0 at the start), as it stands before the last sample's step.
// Whole seconds of the sine add (next to) nothing, so every second ends on this.
double IntegralAtEnd(const CSignals& signals)
{
    double integral = 0.0, previous = 0.0;
    for (size_t j = 0; j + 1 < signals.size(); ++j)
    {
        const double x = signals[j][9];
        integral += (x + previous) / (2.0 * RATE);
        previous = x;
    }
    return integral;
}

// Signals of the hardware channels: 0 sine 10 Hz, 1 pulses every 0.8 s, 2 EEG-like
// 10 + 20 Hz, 3 EMG-like noise bursts, 4 slow sine 2 Hz, 5 signal 1 Hz, 6 gain
// telegraph steps, 7 respiration-like 3 Hz, 8 pulse wave 1 Hz, 9..15 sines.
const CCandidate CANDIDATES[] = {
    // 40 Hz at 10 kHz: the tap count rises to the 251 that span one period of the cut-off.
    {"FIR filter 7/0", 7, 0, 0, -1, {40.0, 0.0, 101.0, 0.0}, "A", NAN, {nullptr, 0.0},
     [](const CCompChannelSettings&) { return std::unique_ptr<CReference>(new CLowPassFir(0, 40.0, 125)); }, 1e-5, 1e-5},
    {"smoothing 8/0", 8, 0, 4, -1, {2.0, 0.0, 51.0, 0.0}, "A", NAN, {nullptr, 0.0},
     [](const CCompChannelSettings&) { return std::unique_ptr<CReference>(new CMovingAverage(4, 51)); }, 1e-5, 1e-5},
    {"derivative 3/0", 3, 0, 4, -1, {0.0, 0.0, 0.0, 0.0}, "A", NAN, {&DerivativeAtEnd, 1e-3},
     [](const CCompChannelSettings&) { return std::unique_ptr<CReference>(new CDerivative); }, 1e-3, 1e-5},
    // Thresholds at +-0.5 of the 3 Hz wave (not following a displayed range): 180 a minute.
    {"rate 1/0", 1, 0, 7, -1, {0.5, -0.5, -5.0, -5.0}, "A", 180.0, {nullptr, 0.0},
     [](const CCompChannelSettings&) { return std::unique_ptr<CReference>(new CRate); }, 1e-4, 1e-6},
    {"arithmetic 6/0", 6, 0, 0, 4, {0.0, 0.0, 0.0, 0.0}, "A*2+B", NAN, {&ArithmeticAtEnd, 1e-5},
     [](const CCompChannelSettings&) { return std::unique_ptr<CReference>(new CArithmetic); }, 1e-5, 1e-6},
    // Its amplitude is 1 / (18 pi), about 0.018.
    {"integral 2/0", 2, 0, 9, -1, {0.0, 0.0, 0.0, 0.0}, "A", NAN, {&IntegralAtEnd, 1e-5},
     [](const CCompChannelSettings&) { return std::unique_ptr<CReference>(new CIntegral); }, 1e-5, 1e-5},
    // The band powers: float sums of bins whose plain DFT differs from the transform's
    // by rounding far below a float step; a float step of the sum, and of a quotient.
    {"EEG alpha power 12/7", 12, 7, 2, -1, {0.0, 0.0, 0.0, 0.0}, "A", NAN, {nullptr, 0.0},
     [](const CCompChannelSettings& d) { return std::unique_ptr<CReference>(new CBandPower(d, false)); }, 1e-6, 1e-5},
    {"EEG beta power 12/8", 12, 8, 2, -1, {0.0, 0.0, 0.0, 0.0}, "A", NAN, {nullptr, 0.0},
     [](const CCompChannelSettings& d) { return std::unique_ptr<CReference>(new CBandPower(d, false)); }, 1e-6, 1e-5},
    {"EEG power ratio 12/16", 12, 16, 2, -1, {1.0, 4.0, 0.0, 0.0}, "A", NAN, {nullptr, 0.0},
     [](const CCompChannelSettings& d) { return std::unique_ptr<CReference>(new CBandPower(d, true)); }, 1e-6, 1e-5},
    // 50 ms windows (500 samples) after the mean of the first second.
    {"EMG RMS 25/0", 25, 0, 3, -1, {50.0, 1.0, 0.0, 0.0}, "A", NAN, {nullptr, 0.0},
     [](const CCompChannelSettings&) { return std::unique_ptr<CReference>(new CEmgWindow(0, 500)); }, 1e-5, 1e-4},
    {"EMG ARV 25/1", 25, 1, 3, -1, {50.0, 1.0, 0.0, 0.0}, "A", NAN, {nullptr, 0.0},
     [](const CCompChannelSettings&) { return std::unique_ptr<CReference>(new CEmgWindow(1, 500)); }, 1e-5, 1e-4},
    {"EMG TKE 25/2", 25, 2, 3, -1, {10.0, 1.0, 0.0, 0.0}, "A", NAN, {nullptr, 0.0},
     [](const CCompChannelSettings&) { return std::unique_ptr<CReference>(new CEmgWindow(2, 100)); }, 1e-7, 1e-4},
    // The same float steps in the same order.
    {"beat detector 11/8", 11, 8, 1, -1, {0.0, 0.0, 0.0, 0.0}, "A", NAN, {nullptr, 0.0},
     [](const CCompChannelSettings&) { return std::unique_ptr<CReference>(new CClassicBeats(1)); }, 1e-6, 1e-6},
    {"baseline 24/2", 24, 2, 4, -1, {1.0, 0.0, 0.0, 0.0}, "A", NAN, {nullptr, 0.0},
     [](const CCompChannelSettings&) { return std::unique_ptr<CReference>(new CBaseline); }, 1e-5, 1e-5},
    {"gain telegraph 13/0", 13, 0, 5, 6, {0.0, 0.0, 0.0, 0.0}, "A", NAN, {nullptr, 0.0},
     [](const CCompChannelSettings&) { return std::unique_ptr<CReference>(new CGainTelegraph); }, 1e-5, 1e-5},
    // The sine's swing is 2: 1.5e-7 of it, and a float step of the output.
    {"envelope 1/16", 1, 16, 7, 7, {0.5, -0.5, -5.0, -5.0}, "A", NAN, {nullptr, 0.0},
     [](const CCompChannelSettings&) { return std::unique_ptr<CReference>(new CEnvelope); }, 5e-7, 1e-6},
    {"pulse 22/2", 22, 2, 8, -1, {0.0, 0.0, 0.0, 0.0}, "A"},
    {"EMG MVC 25/4", 25, 4, 3, -1, {50.0, 1.0, 0.0, 2.0}, "A"},
    {"EMG threshold 25/3", 25, 3, 3, -1, {0.3, 5.0, 0.0, 0.0}, "A"},
    {"biofeedback 24/0", 24, 0, 4, -1, {0.1, 0.0, 1.0, 0.0}, "A"},
    {"reaction time 19/4", 19, 4, DIGITAL_INPUT, -1, {500.0, 100.0, 0.0, 0.0}, "go"},
    {"copy 0/0", 0, 0, 10, -1, {0.0, 0.0, 0.0, 0.0}, "A", NAN, {nullptr, 0.0},
     [](const CCompChannelSettings&) { return std::unique_ptr<CReference>(new CCopy); }, 0.0, 0.0},
};

// One second of every hardware channel (and the digital input), frame by frame.
CSignals MakeSignals()
{
    CSignals frames(FRAMES_PER_SECOND);
    uint32_t seed = 2024;
    const double tau = 2.0 * std::numbers::pi;
    for (int i = 0; i < FRAMES_PER_SECOND; ++i)
    {
        const double t = i / RATE;
        auto& f = frames[static_cast<size_t>(i)];
        f.fill(0.0f);
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<double>(seed >> 8) / static_cast<double>(1u << 24) - 0.5;
        f[0] = static_cast<float>(std::sin(tau * 10.0 * t));
        // A first sample of exactly 0 would leave the beat detector's jump limit at 0.
        f[1] = static_cast<float>(0.1 + (i % 8000 < 40 ? 1.0 - std::fabs(i % 8000 - 20) / 20.0 : 0.0) + 0.01 * noise);
        f[2] = static_cast<float>(20.0 * std::sin(tau * 10.0 * t) + 5.0 * std::sin(tau * 20.0 * t) + noise);
        f[3] = static_cast<float>((i % 5000 < 2500 ? 1.0 : 0.1) * noise);
        f[4] = static_cast<float>(std::sin(tau * 2.0 * t));
        f[5] = static_cast<float>(std::sin(tau * t));
        f[6] = static_cast<float>(0.2 + 0.4 * (i / 1000));
        f[7] = static_cast<float>(std::sin(tau * 3.0 * t));
        f[8] = static_cast<float>(std::sin(tau * t) + 0.3 * std::sin(tau * 2.0 * t));
        for (int c = 9; c < HARDWARE; ++c)
            f[static_cast<size_t>(c)] = static_cast<float>(std::sin(tau * c * t));
        f[DIGITAL_INPUT] = i % 10000 > 3000 && i % 10000 < 3100 ? 1.0f : 0.0f;
    }
    return frames;
}

struct CRecording
{
    CSignals m_signals = MakeSignals();
    std::vector<std::unique_ptr<CComputedDataChannel>> m_computed;
    std::vector<const CCandidate*> m_used;
    std::vector<std::unique_ptr<CReference>> m_references; // one per used channel, or none
    int64_t m_referenceFrames = 0;
    std::vector<std::unique_ptr<CDataChannel>> m_hardware;
    CMarkList m_marks;
    std::array<float, CKymOnlineGenericFn::FRAME_SIZE> m_frame{};
    int m_position = 0;
    int64_t m_frames = 0;

    // The first `count` candidates the factory builds (or only candidate `only`).
    CRecording(int count, int only)
    {
        m_marks.emplace_back(wxS("go"), 0, 2000, -1, false, MARK_KIND_USER);
        int index = 0;
        for (const CCandidate& c : CANDIDATES)
        {
            if (static_cast<int>(m_used.size()) == count)
                break;
            CCompChannelSettings d;
            d.m_functionType = c.type;
            d.m_functionOption = c.sub;
            d.m_sourceChannels[0] = c.source1;
            d.m_sourceChannels[1] = c.source2;
            for (int k = 0; k < 4; ++k)
                d.m_parameters[k] = c.parameters[static_cast<size_t>(k)];
            d.m_expression = wxString::FromUTF8(c.expression);
            if (!IsOnlineFunctionAvailable(c.type, c.sub) || (only >= 0 && index++ != only))
                continue;
            auto channel = std::make_unique<CComputedDataChannel>(128 + static_cast<int>(m_used.size()));
            if (channel->CreateOnlineFunction(d, RATE, &m_marks) != 0)
                continue;
            channel->SetupDisplayRing(DISPLAY_LENGTH, 0);
            m_computed.push_back(std::move(channel));
            m_used.push_back(&c);
            m_references.push_back(c.reference ? c.reference(m_computed.back()->GetDefinition()) : nullptr);
        }
        for (int c = 0; c < HARDWARE; ++c)
        {
            m_hardware.push_back(std::make_unique<CDataChannel>(c));
            m_hardware.back()->SetupDisplayRing(DISPLAY_LENGTH, 0);
        }
    }

    // One second of recording; the hardware stores too when `hardwareStores`.
    void Second(bool hardwareStores)
    {
        const size_t computed = m_computed.size();
        for (const auto& signal : m_signals)
        {
            for (int c = 0; c < HARDWARE; ++c)
            {
                const float v = signal[static_cast<size_t>(c)];
                m_frame[static_cast<size_t>(c)] =
                    hardwareStores ? m_hardware[static_cast<size_t>(c)]->RecordSample(v, m_position) : v;
            }
            m_frame[DIGITAL_INPUT] = signal[DIGITAL_INPUT];
            for (size_t j = 0; j < computed; ++j)
                m_frame[128 + j] = m_computed[j]->CalculateSample(m_frame.data(), m_position);
            if (++m_position == DISPLAY_LENGTH)
                m_position = 0;
        }
        m_frames += FRAMES_PER_SECOND;
    }

    // Every computed channel holds every frame since the last restart; last values
    // finite, and where the value a channel settles on is known, that value. The
    // first fault is described in `fault`.
    bool Check(int64_t since, std::string& fault) const
    {
        for (size_t k = 0; k < m_computed.size(); ++k)
        {
            const auto& channel = m_computed[k];
            const std::string name = m_used[k]->name;
            // A channel with no rule restated has only these checks to show a spoilt run.
            const double count = m_references[k] ? static_cast<double>(channel->GetSampleCount())
                                                 : bench::SpoiltCount(static_cast<size_t>(channel->GetSampleCount()));
            if (count != static_cast<double>(m_frames - since))
            {
                char text[160];
                std::snprintf(text, sizeof text, " holds %.9g samples instead of %lld", count,
                              static_cast<long long>(m_frames - since));
                fault = name + text;
                return false;
            }
            const float last = channel->GetSample(channel->GetSampleCount() - 1);
            if (!std::isfinite(last))
            {
                fault = name + " stored a value that is not finite";
                return false;
            }
            const double settles = m_used[k]->settles;
            if (!std::isnan(settles) && !(std::fabs(last - settles) <= 0.01 * std::fabs(settles)))
            {
                fault = name + " ends at " + std::to_string(last) + " instead of " + std::to_string(settles);
                return false;
            }
            const CExact& exact = m_used[k]->exact;
            if (exact.value)
            {
                const double expected = exact.value(m_signals);
                if (!(std::fabs(last - expected) <= exact.tolerance))
                {
                    char text[160];
                    std::snprintf(text, sizeof text, " ends at %.9g instead of %.9g", last, expected);
                    fault = name + text;
                    return false;
                }
            }
        }
        return true;
    }

    // Every stored sample of the channels with a restated rule (the frames since
    // `since`, which the stores hold) against that rule, stepped on from where the
    // last comparison left it; the first fault in `fault`. With VGF_BENCH_SPOIL=1,
    // each channel's middle sample is changed as it is read.
    bool CompareWithReferences(int64_t since, std::string& fault)
    {
        const int64_t frames = m_frames - m_referenceFrames;
        if (m_referenceFrames != since || frames < 0)
        {
            fault = "the references lost their place";
            return false;
        }
        std::vector<std::vector<double>> expected(m_computed.size());
        for (int64_t f = 0; f < frames; ++f)
        {
            const auto& signal = m_signals[static_cast<size_t>((m_referenceFrames + f) % FRAMES_PER_SECOND)];
            for (size_t k = 0; k < m_computed.size(); ++k)
                if (m_references[k])
                    expected[k].push_back(m_references[k]->Next(signal));
        }
        m_referenceFrames = m_frames;
        for (size_t k = 0; k < m_computed.size(); ++k)
        {
            if (!m_references[k])
                continue;
            const CSampleStore& got = m_computed[k]->GetSamples();
            if (static_cast<int64_t>(got.size()) != frames)
            {
                fault = std::string(m_used[k]->name) + " holds " + std::to_string(got.size()) + " samples";
                return false;
            }
            fault = bench::CompareAll(
                m_used[k]->name, got, [&](int64_t i) { return expected[k][static_cast<size_t>(i)]; }, true,
                m_used[k]->absolute, m_used[k]->relative);
            if (!fault.empty())
                return false;
        }
        return true;
    }

    // Marks the channels whose store holds a sample other than 0.
    void NoteActive(std::vector<bool>& active) const
    {
        active.resize(m_computed.size(), false);
        for (size_t k = 0; k < m_computed.size(); ++k)
        {
            const CSampleStore& s = m_computed[k]->GetSamples();
            if (std::any_of(s.begin(), s.end(), [](float v) { return v != 0.0f; }))
                active[k] = true;
        }
    }

    void Restart()
    {
        for (auto& channel : m_computed)
            channel->GetSamplesForWriting().clear();
        for (auto& channel : m_hardware)
            channel->GetSamplesForWriting().clear();
    }
};

// What each candidate is compared with.
void PrintAnchor()
{
    std::string restated, not_restated;
    for (const CCandidate& c : CANDIDATES)
        (c.reference ? restated : not_restated) += std::string(" [") + c.name + "]";
    bench::PrintAnchor("bench_computed_channels",
                       "every sample against its rule worked out in plain loops here:" + restated +
                           (not_restated.empty() ? std::string("; every function so compared")
                                                 : "; no rule short enough to restate (checked for whole stores, "
                                                   "finite values, no channel left at 0):" +
                                                       not_restated) +
                           "; the 16-channel runs take the first 16 the factory builds");
}

void Run(benchmark::State& state, bool hardwareStores)
{
    CRecording recording(COMPUTED, -1);
    if (static_cast<int>(recording.m_computed.size()) != COMPUTED)
    {
        state.SkipWithError("fewer than 16 computed channels could be built");
        return;
    }
    static bool printed = false;
    if (!printed)
    {
        printed = true;
        std::printf("computed channels:");
        for (const CCandidate* c : recording.m_used)
            std::printf(" [%s]", c->name);
        std::printf("\n");
    }
    double cpu = 0.0;
    int64_t seconds = 0;
    int64_t since = 0;
    std::string fault;
    std::vector<bool> active;
    for (auto _ : state)
    {
        const double start = ThreadCpuSeconds();
        recording.Second(hardwareStores);
        cpu += ThreadCpuSeconds() - start;
        ++seconds;
        if (seconds % SECONDS_PER_RECORDING == 0)
        {
            state.PauseTiming();
            if (fault.empty())
                recording.Check(since, fault);
            if (fault.empty())
                recording.CompareWithReferences(since, fault);
            recording.NoteActive(active);
            recording.Restart();
            since = recording.m_frames;
            state.ResumeTiming();
        }
    }
    if (fault.empty())
        recording.Check(since, fault);
    if (fault.empty())
        recording.CompareWithReferences(since, fault);
    recording.NoteActive(active);
    // Every channel has a signal that moves it: one that stays at 0 computed nothing.
    std::string idle;
    for (size_t k = 0; k < active.size(); ++k)
        if (!active[k])
            idle += std::string(" [") + recording.m_used[k]->name + "]";
    if (fault.empty() && !idle.empty())
        fault = "computed channels that stayed at 0:" + idle;
    if (!fault.empty())
        state.SkipWithError(fault.c_str());
    state.counters["core_percent"] = 100.0 * cpu / static_cast<double>(seconds);
    state.counters["ns_per_frame"] = 1e9 * cpu / static_cast<double>(seconds * FRAMES_PER_SECOND);
    state.counters["channels"] = static_cast<double>(recording.m_computed.size());
    state.counters["active_channels"] = static_cast<double>(std::count(active.begin(), active.end(), true));
}

void BM_ComputedChannels(benchmark::State& state)
{
    Run(state, false);
}
BENCHMARK(BM_ComputedChannels)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_WithHardwareStores(benchmark::State& state)
{
    Run(state, true);
}
BENCHMARK(BM_WithHardwareStores)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_OneFunction(benchmark::State& state)
{
    CRecording recording(1, static_cast<int>(state.range(0)));
    if (recording.m_computed.size() != 1)
    {
        state.SkipWithError("fewer functions built than this index");
        return;
    }
    state.SetLabel(recording.m_used[0]->name);
    double cpu = 0.0;
    int64_t seconds = 0;
    for (auto _ : state)
    {
        const double start = ThreadCpuSeconds();
        recording.Second(false);
        cpu += ThreadCpuSeconds() - start;
        ++seconds;
    }
    std::string fault;
    std::vector<bool> active;
    recording.Check(0, fault);
    if (fault.empty())
        recording.CompareWithReferences(0, fault);
    recording.NoteActive(active);
    if (fault.empty() && !active[0])
        fault = std::string(recording.m_used[0]->name) + " stayed at 0";
    if (!fault.empty())
        state.SkipWithError(fault.c_str());
    state.counters["ns_per_sample"] = 1e9 * cpu / static_cast<double>(seconds * FRAMES_PER_SECOND);
}
BENCHMARK(BM_OneFunction)->DenseRange(0, 21)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

int main(int argc, char** argv)
{
    PrintAnchor();
    AddCounterGoal("BM_ComputedChannels", "core_percent", "<", 10.0, "percent of a core");
    AddCounterGoal("BM_WithHardwareStores", "core_percent", "<", 10.0, "percent of a core");
    return RunBenchmarksWithToolkit(argc, argv);
}
