/*
 * Designs linear-phase FIR filters and smoothers and runs them over sample streams, blocks and
 * plain arrays. Size allocates and zeroes all state and has to succeed before a design fills the
 * taps. A cut-off design leaves two low-pass sets, m_a for the upper cut-off and m_b for the
 * lower, which Output combines according to m_kind, while m_c holds one impulse response that
 * GetFrequencyResponse transforms. Each filtered sample goes through Push, is read at the centre
 * tap, and is followed by Advance. A filter with m_taps 0 is empty, and the filtering methods test
 * for that first.
 */
#include "analysis/KymFilter.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>

#include "analysis/BiquadFilter.h"
#include "foundation/TruncateToInt.h"
#include "analysis/CompChannelSettings.h"

namespace
{
constexpr double PI = M_PI;

// Sum of c[k] x line[k] over n taps in eight partial sums (taps k, k + 8, k + 16 ...
// each, in four vector registers), which keeps the additions independent of each other.
inline double Dot(const double* line, const double* c, int32_t n)
{
    using CPair = double __attribute__((vector_size(16)));
    // Copying through memcpy permits any address: the delay-line window starts at m_p, which moves
    // one double at a time and so is often not on a 16-byte boundary.
    auto load = [](const double* p) {
        CPair v;
        __builtin_memcpy(&v, p, sizeof v);
        return v;
    };
    CPair s0{0.0, 0.0}, s1{0.0, 0.0}, s2{0.0, 0.0}, s3{0.0, 0.0};
    int32_t k = 0;
    for (; k + 8 <= n; k += 8)
    {
        s0 += load(line + k) * load(c + k);
        s1 += load(line + k + 2) * load(c + k + 2);
        s2 += load(line + k + 4) * load(c + k + 4);
        s3 += load(line + k + 6) * load(c + k + 6);
    }
    const CPair s = (s0 + s1) + (s2 + s3);
    double sum = s[0] + s[1];
    // The taps left over after the groups of eight: 21 taps give two rounds of eight and five
    // here. Tap counts are odd after Size, so a filter's products reach this loop at least once.
    for (; k < n; ++k)
        sum += line[k] * c[k];
    return sum;
}

// Divides every value by |sum| unless that is 0 (a design without gain stays as it is).
void DivideBy(std::vector<double>& v, double sum)
{
    // The absolute value keeps the sign of the design: a set that sums to -2 is halved, not
    // inverted.
    const double divisor = std::fabs(sum);
    if (divisor == 0.0 || !std::isfinite(divisor))
        return;
    for (double& x : v)
        x /= divisor;
}

double Sum(const std::vector<double>& v)
{
    double s = 0.0;
    for (double x : v)
        s += x;
    return s;
}

// Ideal low-pass at f (fraction of Nyquist) centred on tap n: f at the centre,
// sin(pi f k) / (pi k) at n +- k.
void IdealLowPass(std::vector<double>& v, int32_t n, double f)
{
    // The centre is the limit of the formula at k = 0, where it would divide by zero. With f = 0.5
    // the taps are 0.5 at the centre, 0.318 at distance 1 and 0 at distance 2. The vector has to
    // hold 2n + 1 values.
    v[static_cast<size_t>(n)] = f;
    for (int32_t k = 1; k <= n; ++k)
    {
        const double x = std::sin(PI * f * k) / (PI * k);
        v[static_cast<size_t>(n - k)] = x;
        v[static_cast<size_t>(n + k)] = x;
    }
}

// The window of the window design, types 0 to 10, over N taps.
std::vector<double> DesignWindow(int32_t type, int32_t N)
{
    std::vector<double> w(static_cast<size_t>(N), 1.0);
    if (N < 2)
        return w; // a single tap has no shape
    // The denominator N - 1 makes the first and last tap mirror each other, which the linear phase
    // of the filter depends on. Five Bartlett taps come out as 0, 0.5, 1, 0.5, 0.
    const double d = N - 1;
    for (int32_t j = 0; j < N; ++j)
    {
        const double x = 2.0 * PI * j / d;
        double v = 1.0;
        switch (type)
        {
        case CKymFilter::WINDOW_HAMMING:
            v = 0.54 - 0.46 * std::cos(x);
            break;
        case CKymFilter::WINDOW_BARTLETT:
            v = j <= (N - 1) / 2 ? 2.0 * j / d : 2.0 - 2.0 * j / d;
            break;
        case CKymFilter::WINDOW_HANNING:
            v = 0.5 * (1.0 - std::cos(x));
            break;
        case CKymFilter::WINDOW_BLACKMAN:
            v = 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2.0 * x);
            break;
        case CKymFilter::WINDOW_BLACKMAN_HARRIS:
            v = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2.0 * x) - 0.01168 * std::cos(3.0 * x);
            break;
        default: // rectangular, and the types the dialog lists without a window of their own
            break;
        }
        w[static_cast<size_t>(j)] = v;
    }
    return w;
}
} // namespace

CKymFilter::CKymFilter() = default;
CKymFilter::~CKymFilter() = default;

// A count that Size refuses leaves an empty filter; the constructor itself reports nothing.
CKymFilter::CKymFilter(int taps)
{
    InitDelayLines(taps);
}

// SetupFromSettings may raise parameter 3 in the settings it is given, so it works on a copy here
// and the const argument can be accepted.
CKymFilter::CKymFilter(const CCompChannelSettings& settings)
{
    CCompChannelSettings copy(settings);
    SetupFromSettings(copy);
}

void CKymFilter::Clear()
{
    m_a.clear();
    m_b.clear();
    m_c.clear();
    m_line.clear();
    m_taps = 0;
    m_p = 0;
    m_sampleCount = 0;
    m_kind = KIND_LOW_PASS;
}

// Gives every buffer its size and resets the running state; a refused count empties the filter
// rather than keeping the previous one. The taps are all zero afterwards, so a design has to
// follow.
bool CKymFilter::Size(int taps)
{
    if (taps < 1 || taps > MAX_FIR_TAPS)
    {
        Clear();
        return false;
    }
    // An odd count gives a real centre tap and a delay of a whole number of samples: 20 becomes
    // 21, with a delay of 10.
    if (taps % 2 == 0)
        ++taps;
    const size_t n = static_cast<size_t>(taps);
    m_taps = taps;
    m_a.assign(n, 0.0);
    m_b.assign(n, 0.0);
    m_c.assign(n, 0.0);
    // The line has twice the tap count because each sample is stored in both halves. Any start m_p
    // from 0 to taps - 1 then has a full window in consecutive memory, with no wrap inside the
    // product.
    m_line.assign(2 * n, 0.0);
    m_p = taps - 1;
    m_sampleCount = 0;
    m_kind = KIND_LOW_PASS;
    return true;
}

// The starting design is a plain moving average: every tap is 1 / m_taps, and m_taps is read after
// Size since it may have been raised to an odd number.
bool CKymFilter::InitDelayLines(int taps)
{
    m_windowType = WINDOW_HAMMING;
    if (!Size(taps))
        return false;
    std::fill(m_a.begin(), m_a.end(), 1.0 / m_taps);
    m_c = m_a;
    return true;
}

// Parameters 1 and 2 are the upper and lower cut-off, 3 the tap count and 4 the window type. For a
// smoother, type 0 is a moving average, and type t from 1 up is a Savitzky-Golay fit of derivative
// order t - 1 whose polynomial degree is parameter 1.
bool CKymFilter::SetupFromSettings(CCompChannelSettings& settings)
{
    const double rate = settings.m_samplingRate;
    const double upper = settings.GetParameter(1);
    const double lower = settings.GetParameter(2);
    const bool smoothing = settings.m_functionType == CCompChannelSettings::FUNCTION_SMOOTHING;
    m_windowType = TruncateToInt32(settings.GetParameter(4));
    // Without a rate (a smoother needs none) the cut-offs read as "none".
    m_f1 = rate > 0.0 ? static_cast<float>(2.0 * lower / rate) : 0.0f;
    // Cut-offs are kept as fractions of half the sampling rate: 100 Hz at 1000 Hz gives 0.2. An
    // upper cut-off of exactly half the rate gives 1, the value ComputeCoefficients compares with
    // to recognise a high-pass.
    m_f2 = rate > 0.0 ? static_cast<float>(2.0 * upper / rate) : 1.0f;
    if (!smoothing)
    {
        // The negated comparison also refuses a rate that is not a number.
        if (!(rate > 0.0) || !std::isfinite(upper) || !std::isfinite(lower))
        {
            Clear();
            return false;
        }
        // The least tap count that spans one period of each cut-off.
        bool any = false;
        int32_t least = 0;
        for (double cutoff : {upper, lower})
        {
            // A cut-off of 0 means that side is absent; it has no period and would divide by zero
            // below.
            if (cutoff == 0.0)
                continue;
            // At 1000 Hz, cut-offs of 100 and 10 Hz ask for 11 and 101 taps, so the lower
            // frequency decides and 101 is the least count.
            const int32_t taps = TruncateToInt32(rate / cutoff + 1.0);
            least = any ? std::max(least, taps) : taps;
            any = true;
        }
        // The raised count is written back so that the caller's settings show it. Size may still
        // add one to make it odd, and that step is not written back.
        if (any && settings.GetParameter(3) < least)
            settings.SetParameter(3, least);
    }
    if (!Size(TruncateToInt32(settings.GetParameter(3))))
        return false;
    if (!smoothing)
    {
        ComputeCoefficients();
        return true;
    }
    if (m_windowType == 0)
        std::fill(m_a.begin(), m_a.end(), 1.0 / m_taps);
    else if (m_windowType >= 1)
        SavitzkyGolay(m_taps, m_windowType - 1, TruncateToInt32(upper));
    m_c = m_a;
    return true;
}

bool CKymFilter::DesignFIR(float rate, float fLow, float fHigh, int taps, int window)
{
    // The arguments are checked before Size allocates, and ComputeCoefficients runs last because
    // it takes its length from m_taps and fills the buffers Size has made.
    m_windowType = window;
    if (!(rate > 0.0f) || !std::isfinite(fLow) || !std::isfinite(fHigh) || !Size(taps))
    {
        Clear();
        return false;
    }
    m_f1 = 2.0f * fLow / rate;
    m_f2 = 2.0f * fHigh / rate;
    ComputeCoefficients();
    return true;
}

// Fills m_a and m_b for the running filter and m_c as a single response, from m_f1, m_f2,
// m_windowType and m_taps. It restarts the warm-up count but leaves the contents of the delay line
// alone.
void CKymFilter::ComputeCoefficients()
{
    if (m_taps < 1)
        return;
    const int32_t N = m_taps;
    const int32_t n = (N - 1) / 2;
    const size_t centre = static_cast<size_t>(n);
    m_sampleCount = 0;
    m_kind = KIND_LOW_PASS;
    std::fill(m_a.begin(), m_a.end(), 0.0);
    std::fill(m_b.begin(), m_b.end(), 0.0);
    std::fill(m_c.begin(), m_c.end(), 0.0);
    // A unit impulse passes everything. It stays in place when the upper cut-off is at or above
    // half the rate, so m_a then acts as a pure delay.
    m_a[centre] = 1.0;

    const float f1 = m_f1, f2 = m_f2;
    if (m_windowType == WINDOW_RAISED_COSINE_LOW_PASS)
    {
        if (f1 == 0.0f && f2 < 1.0f)
        {
            // Computed in single precision, as the design was made.
            const float pi = static_cast<float>(PI);
            m_a[centre] = f2;
            for (int32_t k = 1; k <= n; ++k)
            {
                const float kf = static_cast<float>(k);
                const float divisor = (1.0f - 4.0f * kf * kf * f2 * f2) * pi * kf;
                const float v = divisor == 0.0f
                                    ? 0.0f
                                    : std::cos(pi * f2 * kf) * std::sin(pi * f2 * kf) / divisor;
                m_a[centre - static_cast<size_t>(k)] = v;
                m_a[centre + static_cast<size_t>(k)] = v;
            }
        }
        // This design returns before the windowing and the normalisation below, and runs as a
        // low-pass from m_a alone. Outside the low-pass case it leaves the unit impulse.
        m_c = m_a;
        return;
    }
    if (m_windowType < 0 || m_windowType > 10)
    {
        // No design of its own: a pure delay of taps/2 samples.
        m_c = m_a;
        return;
    }

    if (f2 < 1.0f)
        IdealLowPass(m_a, n, f2);
    if (f1 > 0.0f)
        IdealLowPass(m_b, n, f1);
    const std::vector<double> w = DesignWindow(m_windowType, N);

    // The order of the two cut-offs chooses between pass and stop: f1 = 0.2 with f2 = 0.4 passes
    // the band between them, f1 = 0.4 with f2 = 0.2 removes it. Equal cut-offs, or none at all,
    // fall to Other, which runs from m_a like a low-pass.
    enum class EResponse { LowPass, HighPass, BandPass, BandStop, Other } response = EResponse::Other;
    if (f1 == 0.0f && f2 < 1.0f)
        response = EResponse::LowPass;
    else if (f1 > 0.0f && f2 == 1.0f)
        response = EResponse::HighPass;
    else if (f1 > 0.0f && f2 < 1.0f && f1 < f2)
        response = EResponse::BandPass;
    else if (f1 > 0.0f && f2 < 1.0f && f1 > f2)
        response = EResponse::BandStop;
    switch (response)
    {
    case EResponse::HighPass:
        m_kind = KIND_HIGH_PASS;
        break;
    case EResponse::BandPass:
        m_kind = KIND_BAND_PASS;
        break;
    case EResponse::BandStop:
        m_kind = KIND_BAND_STOP;
        break;
    default:
        m_kind = KIND_LOW_PASS;
        break;
    }

    // The window comes first because it changes the sum. Scaling both sets to a sum of 1 gives
    // them equal gain at 0 Hz, so the differences formed in Output cancel a constant input.
    for (size_t j = 0; j < m_a.size(); ++j)
        m_a[j] *= w[j];
    DivideBy(m_a, Sum(m_a));
    if (f1 > 0.0f)
    {
        for (size_t j = 0; j < m_b.size(); ++j)
            m_b[j] *= w[j];
        DivideBy(m_b, Sum(m_b));
    }

    // The response coefficients: the impulse response of the kind as one set.
    std::vector<double>& c = m_c;
    c[centre] = 1.0;
    // Band of width (hi - lo) centred between them: sin(pi hi k) - sin(pi lo k), over pi k.
    auto band = [&](double hi, double lo) {
        // The value at distance 0 is the limit of the expression below, the width of the band.
        // With edges 0.4 and 0.2 the centre is 0.2.
        c[centre] = hi - lo;
        for (int32_t k = 1; k <= n; ++k)
        {
            const double v = 2.0 * std::sin((hi - lo) / 2.0 * PI * k) * std::cos((hi + lo) / 2.0 * PI * k) / (PI * k);
            c[centre - static_cast<size_t>(k)] = v;
            c[centre + static_cast<size_t>(k)] = v;
        }
    };
    // Negated windowed values (C'), their centre then raised by 1.
    auto invert = [&]() {
        for (size_t j = 0; j < c.size(); ++j)
            c[j] = -c[j] * w[j];
    };
    switch (response)
    {
    case EResponse::LowPass:
        IdealLowPass(c, n, f2);
        for (size_t j = 0; j < c.size(); ++j)
            c[j] *= w[j];
        DivideBy(c, Sum(c));
        break;
    case EResponse::HighPass:
    {
        IdealLowPass(c, n, f1);
        invert();
        double alternating = 0.0;
        for (size_t j = 0; j < c.size(); ++j)
            alternating += (j % 2 == 0 ? 1.0 : -1.0) * c[j];
        c[centre] += 1.0;
        DivideBy(c, alternating + 1.0);
        break;
    }
    case EResponse::BandPass:
        band(f2, f1);
        break;
    case EResponse::BandStop:
    {
        band(f1, f2);
        invert();
        // The sum is taken before the centre is raised, hence the + 1.0 in the divisor: it equals
        // the sum of the finished taps, so the gain at 0 Hz becomes 1.
        const double sum = Sum(c);
        c[centre] += 1.0;
        DivideBy(c, sum + 1.0);
        break;
    }
    case EResponse::Other:
        for (size_t j = 0; j < c.size(); ++j)
            c[j] *= w[j];
        DivideBy(c, Sum(c));
        break;
    }
}

// ---------------------------------------------------------------------------
// Filtering

double CKymFilter::Output(double centre, double a, double b) const
{
    // Subtraction works because centre is the input sample delayed by half the taps, the same
    // delay as a and b have. In a band stop f1 is above f2, so b is the wider low-pass, b - a is
    // the band between the cut-offs, and taking it from the centre leaves the rest.
    switch (m_kind)
    {
    case KIND_HIGH_PASS:
        return centre - b;
    case KIND_BAND_PASS:
        return a - b;
    case KIND_BAND_STOP:
        return centre - (b - a);
    default:
        return a;
    }
}

// Stores x at m_p and forms the products with the newest sample on tap 0 and older ones on higher
// taps. A product that m_kind does not use is returned as 0 without being computed. The caller
// reads the centre at m_p + taps / 2 before calling Advance.
void CKymFilter::Push(double x, double& a, double& b)
{
    m_line[static_cast<size_t>(m_p)] = x;
    m_line[static_cast<size_t>(m_p + m_taps)] = x;
    const double* line = m_line.data() + m_p;
    a = m_kind == KIND_HIGH_PASS ? 0.0 : Dot(line, m_a.data(), m_taps);
    b = m_kind == KIND_LOW_PASS ? 0.0 : Dot(line, m_b.data(), m_taps);
}

// The start moves downwards so that the next sample lands in front of the previous one; from 0 it
// wraps to taps - 1.
void CKymFilter::Advance()
{
    if (--m_p < 0)
        m_p += m_taps;
}

double CKymFilter::FilterSample(double x)
{
    if (m_taps < 1)
        return x;
    // The count only has to tell the warm-up apart: it stops just past the tap count.
    if (m_sampleCount <= m_taps)
        ++m_sampleCount;
    double a = 0.0, b = 0.0;
    Push(x, a, b);
    // The centre is h samples old, so output lags input by h. With 21 taps the first 10 calls
    // return their input unchanged, and the 11th returns the filtered value belonging to the first
    // sample.
    const int32_t h = m_taps / 2;
    const double y = m_sampleCount > h ? Output(m_line[static_cast<size_t>(m_p + h)], a, b) : x;
    Advance();
    return y;
}

// Subtracts the lower-cut-off low-pass m_b from the centre whatever m_kind says. Unlike
// FilterSample it returns 0 throughout the warm-up: with 21 taps the first 21 calls give 0 and the
// 22nd gives the first filtered value.
double CKymFilter::FilterHighPass(double x)
{
    if (m_taps < 1)
        return 0.0;
    if (m_sampleCount <= m_taps)
        ++m_sampleCount;
    m_line[static_cast<size_t>(m_p)] = x;
    m_line[static_cast<size_t>(m_p + m_taps)] = x;
    const double* line = m_line.data() + m_p;
    const double y = m_sampleCount > m_taps ? line[m_taps / 2] - Dot(line, m_b.data(), m_taps) : 0.0;
    Advance();
    return y;
}

void CKymFilter::FilterBlock(const CSampleStore& source, CSampleStore& output, int count)
{
    // A negative count becomes 0 and a large one stops at the end of the source. The output grows
    // if it is too short but is not cut down when it is longer.
    const size_t n = static_cast<size_t>(std::clamp<int64_t>(count, 0, static_cast<int64_t>(source.size())));
    if (output.size() < n)
        output.resize(n);
    if (m_taps < 1)
    {
        for (size_t i = 0; i < n; ++i)
            output[i] = source[i];
        return;
    }
    FilterRun(source, output, n);
}

template <class Source, class Destination>
void CKymFilter::FilterRun(const Source& source, Destination& output, size_t count)
{
    // Writing each result h places back removes the delay. With 5 taps and 10 samples, h is 2: i =
    // 3 writes output 1 and i = 9 writes output 7, while outputs 0, 8 and 9 stay 0. Samples from
    // an earlier run are still in the delay line, since nothing here clears it.
    const size_t h = static_cast<size_t>(m_taps / 2);
    for (size_t i = 0; i < count; ++i)
    {
        double a = 0.0, b = 0.0;
        Push(source[i], a, b);
        // The slot is cleared before source[i - h] is read in later rounds, so source and output
        // have to be separate arrays.
        output[i] = 0.0f;
        if (i > h)
            output[i - h] = static_cast<float>(Output(source[i - h], a, b));
        Advance();
    }
}

void CKymFilter::FilterArray(const float* source, float* output, int count)
{
    if (!source || !output || count <= 0)
        return;
    if (m_taps < 1)
    {
        std::copy(source, source + count, output);
        return;
    }
    FilterRun(source, output, static_cast<size_t>(count));
    const int32_t h = m_taps / 2;
    // The end reflected: the last samples fed again, newest first, complete the last h
    // outputs. A source shorter than that reflects what it has and writes inside it.
    for (int32_t j = 1; j <= h && count - j >= 0; ++j)
    {
        double a = 0.0, b = 0.0;
        Push(source[count - j], a, b);
        // Continues where FilterRun stopped: with 10 samples and h = 2, j = 1 and 2 fill outputs 8
        // and 9. The centre is taken from the delay line, which holds the true sample at that
        // place.
        const int32_t at = count - h - 1 + j;
        if (at >= 0 && at < count)
            output[at] = static_cast<float>(Output(m_line[static_cast<size_t>(m_p + h)], a, b));
        Advance();
    }
}

bool CKymFilter::SetupSmoothing(int taps)
{
    m_windowType = WINDOW_RECTANGULAR;
    if (!Size(taps))
        return false;
    // A quadratic fit evaluated at its centre: five taps give -3, 12, 17, 12, -3, each over 35,
    // which keeps slopes and curvature that a moving average would flatten.
    SavitzkyGolay(m_taps, 0, 2);
    m_c = m_a;
    return true;
}

void CKymFilter::NotchMains(const float* source, float* output, int count, int rate, int frequency, bool second)
{
    if (!source || !output || count <= 0)
        return;
    if (rate <= 0)
    {
        std::copy(source, source + count, output);
        return;
    }
    // Frequencies are handed over as fractions of the sampling rate: 50 Hz at 1000 Hz gives 0.05,
    // with 0.15 as the second argument.
    const double d = static_cast<double>(frequency) / rate;
    CBiquadFilter notch;
    notch.DesignNotch(d, 3.0 * d);
    for (int i = 0; i < count; ++i)
        output[i] = static_cast<float>(notch.Filter(source[i]));
    if (!second)
        return;
    // The second pass filters the result of the first, at twice the frequency, with a filter
    // object of its own so that no state carries over from the first.
    CBiquadFilter harmonic;
    harmonic.DesignNotch(2.0 * d, 0.0);
    for (int i = 0; i < count; ++i)
        output[i] = static_cast<float>(harmonic.Filter(output[i]));
}

// ---------------------------------------------------------------------------
// Frequency response

int CKymFilter::GetFrequencyResponse(std::vector<float>& out, int size)
{
    // A size too small for the taps is replaced by the first power of two from 1024 that holds
    // them: 1501 taps give 2048. A size that does hold them is used as given, and Radix2Transform
    // refuses it unless it is a power of two.
    const int m = static_cast<int>(m_c.size());
    if (size < m || size < 0)
    {
        size = 1024;
        while (size < m)
            size *= 2;
    }
    if (size > MAX_RESPONSE_SIZE)
        return -1;
    // Real and imaginary parts alternate; the taps fill the real places and the zeros after them
    // refine the frequency grid. Bin j lies at j / size of the sampling rate.
    std::vector<double> data(2 * static_cast<size_t>(size), 0.0);
    for (int k = 0; k < m; ++k)
        data[2 * static_cast<size_t>(k)] = m_c[static_cast<size_t>(k)];
    // The result is sized before the transform, so after a refusal there out already has its new
    // length.
    out.resize(static_cast<size_t>(size / 2), 0.0f);
    if (Radix2Transform(data.data(), size) != 0)
        return -1;
    for (int j = 0; j < size / 2; ++j)
    {
        const double re = data[2 * static_cast<size_t>(j)];
        const double im = data[2 * static_cast<size_t>(j) + 1];
        // An exact zero of the response is shown at -300 dB rather than minus infinity.
        const double power = std::max(re * re + im * im, 1e-30);
        // One unit is 100 dB and unit gain sits at 0.9: a power of 0.01, which is -20 dB, gives
        // (-2 + 10) / 10 - 0.1 = 0.7.
        out[static_cast<size_t>(j)] = static_cast<float>((std::log10(power) + 10.0) / 10.0 - 0.1);
    }
    if (!out.empty())
        out[0] = 0.0f;
    return size / 2;
}

int CKymFilter::Radix2Transform(double* data, int size)
{
    if (!data || size < 1 || (size & (size - 1)) != 0)
        return -1;
    using complex = std::complex<double>;
    // The standard lets an array of complex<double> be addressed as alternating real and imaginary
    // doubles, so the transform works directly in the caller's 2 x size values.
    auto* x = reinterpret_cast<complex*>(data);
    // Rotation factors exp(-2 pi i k / size), k = 1 .. size/2 - 1, by repeated
    // multiplication with the first.
    const int half = size / 2;
    // Factor 0 is 1 and is not stored: size 8 needs three entries, and sizes 1 and 2 need none,
    // which the max covers for a half of 0.
    std::vector<complex> table(static_cast<size_t>(std::max(half - 1, 0)));
    const complex step = std::polar(1.0, -2.0 * PI / size);
    complex w = step;
    for (int k = 0; k < half - 1; ++k)
    {
        table[static_cast<size_t>(k)] = w;
        w *= step;
    }
    auto rotation = [&](int k) { return k == 0 ? complex(1.0, 0.0) : table[static_cast<size_t>(k - 1)]; };
    // Decimation in frequency.
    for (int span = size, stride = 1; span >= 2; span /= 2, stride *= 2)
    {
        // Each stage halves the span and doubles the stride through the table. For size 8 the
        // rotation indices are 0 to 3, then 0 and 2, then 0, so they stay below size / 2.
        const int h = span / 2;
        for (int start = 0; start < size; start += span)
            for (int j = 0; j < h; ++j)
            {
                const complex u = x[start + j];
                const complex v = x[start + j + h];
                x[start + j] = u + v;
                x[start + j + h] = (u - v) * rotation(j * stride);
            }
    }
    // Bit reversal.
    for (int i = 1, j = 0; i < size; ++i)
    {
        // Adds one to j from the top bit downwards, which makes j the mirrored bits of i: for size
        // 8, i = 1, 2, 3 gives j = 4, 2, 6. Swapping only when i < j exchanges each pair once;
        // twice would undo it.
        int bit = size >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Savitzky-Golay coefficients and the window catalogue

void CKymFilter::SavitzkyGolay(int np, int ld, int m)
{
    // Least-squares fit of a polynomial of degree m over 2n + 1 points, giving the taps that yield
    // its coefficient of order ld at the centre. No factorial is applied, so ld = 2 gives half the
    // second derivative. Refused arguments leave m_a as it was.
    const int n = (np - 1) / 2;
    auto bad = [] { std::fputs("\n Bad args in savgol.\n", stdout); };
    // The design's own limits, and what keeps the work bounded and in range.
    if (np < 2 * n + 1 || m < ld || m > MAX_SAVGOL_ORDER || 2 * n < m || np < 1 || ld < 0 ||
        np > MAX_FIR_TAPS)
    {
        bad();
        return;
    }
    // Moments s_p = sum of k^p over the window, single precision.
    float moments[2 * MAX_SAVGOL_ORDER + 1] = {};
    for (int p = 0; p <= 2 * m; ++p)
    {
        float s = 0.0f;
        for (int k = -n; k <= n; ++k)
        {
            float power = 1.0f;
            for (int q = 0; q < p; ++q)
                power *= static_cast<float>(k);
            s += power;
        }
        moments[p] = s;
    }
    float a[MAX_SAVGOL_ORDER + 1][MAX_SAVGOL_ORDER + 1] = {};
    for (int i = 0; i <= m; ++i)
        for (int j = 0; j <= m; ++j)
        {
            // The normal equations of the fit have the moment s(i + j) at row i, column j. For
            // five points and degree 2 the non-zero moments are 5, 10 and 34.
            a[i][j] = moments[i + j];
            // A window so wide that its moments overflow single precision gives no fit.
            if (!std::isfinite(a[i][j]))
            {
                bad();
                return;
            }
        }
    int index[MAX_SAVGOL_ORDER + 1] = {};
    float parity = 1.0f;
    bool singular = false;
    LuDecompose(a, m + 1, index, parity, singular);
    if (singular)
    {
        bad();
        return;
    }
    float e[MAX_SAVGOL_ORDER + 1] = {};
    // A unit right-hand side picks one column of the inverse, so the matrix need not be inverted
    // in full.
    e[ld] = 1.0f;
    LuSolve(a, m + 1, index, e);
    if (m_a.size() < static_cast<size_t>(2 * n + 1))
        m_a.resize(static_cast<size_t>(2 * n + 1), 0.0);
    // Each tap is the solved polynomial evaluated at its position. For five points, e[0] = 34/70
    // and e[2] = -10/70 give 0.4857 at k = 0, 0.3429 at k = 1 and -0.0857 at k = 2.
    for (int k = -n; k <= n; ++k)
    {
        float sum = e[0];
        float power = 1.0f;
        for (int j = 1; j <= m; ++j)
        {
            power *= static_cast<float>(k);
            sum += e[j] * power;
        }
        m_a[static_cast<size_t>(k + n)] = sum;
    }
}

// Factors the matrix in place: the upper triangle with the diagonal, and below it the lower
// factor, whose diagonal of ones is not stored. index records the row exchanges that LuSolve has
// to repeat. When singular is set the factors and index are incomplete and must not be used.
void CKymFilter::LuDecompose(float a[][MAX_SAVGOL_ORDER + 1], int size, int* index, float& parity,
                             bool& singular)
{
    constexpr float TINY = 1e-12f;
    float scale[MAX_SAVGOL_ORDER + 1] = {};
    singular = false;
    parity = 1.0f;
    size = std::clamp(size, 0, MAX_SAVGOL_ORDER + 1);
    for (int i = 0; i < size; ++i)
    {
        float big = 0.0f;
        for (int j = 0; j < size; ++j)
            big = std::max(big, std::fabs(a[i][j]));
        if (big < TINY)
        {
            singular = true;
            return;
        }
        // Dividing by each row's largest entry lets pivots be compared fairly; the moments of high
        // powers would otherwise dominate the choice.
        scale[i] = 1.0f / big;
    }
    for (int j = 0; j < size; ++j)
    {
        for (int i = 0; i < j; ++i)
        {
            float sum = a[i][j];
            for (int k = 0; k < i; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        float big = 0.0f;
        int pivot = j;
        for (int i = j; i < size; ++i)
        {
            float sum = a[i][j];
            for (int k = 0; k < j; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            const float merit = scale[i] * std::fabs(sum);
            if (merit >= big)
            {
                big = merit;
                pivot = i;
            }
        }
        if (pivot != j)
        {
            // Whole rows are exchanged, including the multipliers already stored on the left, so
            // both factors stay in the same row order.
            for (int k = 0; k < size; ++k)
                std::swap(a[pivot][k], a[j][k]);
            parity = -parity;
            scale[pivot] = scale[j];
        }
        index[j] = pivot;
        // A vanishing pivot is replaced by a tiny one, so the divisions here and in LuSolve have a
        // non-zero denominator.
        if (std::fabs(a[j][j]) < TINY)
            a[j][j] = TINY;
        if (j != size - 1)
        {
            const float inverse = 1.0f / a[j][j];
            for (int i = j + 1; i < size; ++i)
                a[i][j] *= inverse;
        }
    }
}

void CKymFilter::LuSolve(const float a[][MAX_SAVGOL_ORDER + 1], int size, const int* index, float* b)
{
    size = std::clamp(size, 0, MAX_SAVGOL_ORDER + 1);
    int first = -1; // the first non-zero entry of the right-hand side
    for (int i = 0; i < size; ++i)
    {
        // Repeats the row exchanges of the factorisation during forward substitution. b is
        // overwritten with the solution, so the right-hand side is lost.
        const int p = index[i];
        float sum = b[p];
        b[p] = b[i];
        if (first >= 0)
            for (int j = first; j < i; ++j)
                sum -= a[i][j] * b[j];
        else if (sum != 0.0f)
            first = i;
        b[i] = sum;
    }
    // Back substitution runs from the last unknown up, because each row needs the unknowns after
    // it. The division belongs here, as the diagonal is stored with the upper factor.
    for (int i = size - 1; i >= 0; --i)
    {
        float sum = b[i];
        for (int j = i + 1; j < size; ++j)
            sum -= a[i][j] * b[j];
        b[i] = sum / a[i][i];
    }
}

void CKymFilter::DesignWindowedSinc(std::vector<double>& out, float fc, double b)
{
    const int N = m_taps;
    out.assign(static_cast<size_t>(std::max(N, 0)), 0.0);
    for (int i = 0; i < N; ++i)
    {
        const double x = (i - (N - 1) / 2) * static_cast<double>(fc) * PI;
        // fc x Sinc(pi fc k) equals sin(pi fc k) / (pi k), the same low-pass as IdealLowPass, with
        // Sinc handling the centre. The result goes to out alone; the filter's own taps are not
        // changed.
        out[static_cast<size_t>(i)] = fc * Sinc(x);
    }
    ApplyWindow(out, N, m_windowType, 0.0, b, true);
}

void CKymFilter::ApplyWindow(std::vector<double>& coefficients, int N, int kind, double a, double b,
                             bool normalise)
{
    // An unknown kind leaves the coefficients as they are.
    if (kind > 11 || kind < 0)
        return;
    N = std::min(N, static_cast<int>(std::min<size_t>(coefficients.size(), INT32_MAX)));
    if (N <= 0)
        return;
    a = a > 0.0 ? std::min(a, 1.0) : 0.0; // also a that is not a number
    if (kind == 1)
        a = 0.0;
    b = b > 0.0 ? std::min(b, 10.0) : 0.0;
    // a is the share of the window held flat at 1 in the middle. With N = 21 and a = 0.5, g is 10,
    // M is 11 and half is 5: places 0 to 4 and 16 to 20 are tapered, 5 to 15 are 1.
    int g = static_cast<int>(N * a);
    if (g % 2 != 0)
        ++g;
    g = std::min(g, N);
    const int M = N - g;  // the tapered length
    // Counting from 1 over M + 1 puts the zero end points just outside the window: for M = 11 the
    // first Hanning weight is 0.067, not 0, so no coefficient is lost.
    const int h = M + 1;
    const int half = M / 2;
    std::vector<double> w(static_cast<size_t>(N) + 2, 0.0);
    auto cosines = [&](int count, std::initializer_list<double> terms) {
        for (int i = 0; i < count; ++i)
        {
            const double l = i + 1;
            double v = 0.0;
            int r = 0;
            for (double t : terms)
                v += t * std::cos(2.0 * PI * r++ * l / h);
            w[static_cast<size_t>(i)] = v;
        }
    };
    switch (kind)
    {
    case 0:
        cosines(half, {0.54, -0.46});
        break;
    case 1:
        // One value more than half, so that the middle of an odd window is computed as well.
        cosines(half + 1, {1.0, -1.93293488969227, 1.28349769674027, -0.38130801681619, 0.02929730258511});
        break;
    case 2:
        // A rectangle.
        for (int i = 0; i < half; ++i)
            w[static_cast<size_t>(i)] = 1.0;
        break;
    case 3:
        cosines(half, {0.5, -0.5});
        break;
    case 4:
        cosines(half, {0.42, -0.5, 0.08});
        break;
    case 5:
        cosines(half, {0.35875, -0.48829, 0.14128, -0.01168});
        break;
    case 6:
        // The argument stays strictly between -pi and pi, where Sinc is positive, so a fractional
        // exponent b is defined. An exponent of 0 gives a rectangle.
        for (int i = 0; i < M; ++i)
            w[static_cast<size_t>(i)] = std::pow(Sinc(PI * (2 * i + 1 - M) / h), b);
        break;
    case 7:
        cosines(half, {0.3535819, -0.4891775, 0.1365995, -0.0106411});
        break;
    case 8:
        cosines(half, {0.355768, -0.487396, 0.144232, -0.012604});
        break;
    case 9:
        cosines(half, {0.402, -0.498, 0.098, 0.001});
        break;
    case 10:
    {
        // An odd length includes its middle in the ramp: M = 11 gives six steps, 1/6 up to 1.
        const int L = half + (M % 2 != 0 ? 1 : 0);
        for (int i = 0; i < L; ++i)
            w[static_cast<size_t>(i)] = static_cast<double>(i + 1) / L;
        break;
    }
    case 11:
        for (int i = 0; i < half; ++i)
        {
            const double l = i + 1;
            const double x = (l - h / 2.0) / (h / 2.0) * 2.7183;
            w[static_cast<size_t>(i)] = std::exp(-x * x);
        }
        break;
    default:
        break;
    }
    // Copies the left flank to the right end, so the window is symmetrical whichever formula
    // filled it.
    for (int i = 0; i < half; ++i)
        w[static_cast<size_t>(N - 1 - i)] = w[static_cast<size_t>(i)];
    // Kind 1 peaks at about 4.63, so filling its middle with ones would cut a notch into it; the
    // other kinds get 1 across the flat part.
    if (kind != 1)
        for (int i = half; i <= N - half - 1; ++i)
            w[static_cast<size_t>(i)] = 1.0;
    if (normalise)
    {
        double sum = 0.0;
        for (int i = 0; i < N; ++i)
            sum += w[static_cast<size_t>(i)];
        // Dividing by the mean gives the weights an average of 1, so windows of different shape
        // keep a comparable overall level.
        const double mean = sum / N;
        if (mean != 0.0)
            for (int i = 0; i < N; ++i)
                w[static_cast<size_t>(i)] /= mean;
    }
    for (int i = 0; i < N; ++i)
        coefficients[static_cast<size_t>(i)] *= w[static_cast<size_t>(i)];
}

// Sums the squares of (x/2)^k / k! up to k = 9. For x = 2 the terms 1, 1, 0.25 and 0.0278 already
// give 2.278. The series is cut at a fixed length, so accuracy falls as x grows.
double CKymFilter::BesselI0(double x)
{
    double sum = 1.0;
    double term = 1.0; // (x/2)^k / k!
    for (int k = 1; k <= 9; ++k)
    {
        term *= (x / 2.0) / k;
        sum += term * term;
    }
    return sum;
}

double CKymFilter::Sinc(double x)
{
    // Avoids 0 / 0; at this limit the true value differs from 1 by less than 2e-11.
    if (std::fabs(x) < 1e-5)
        return 1.0;
    return std::sin(x) / x;
}

float CKymFilter::MinFloat(float a, float b)
{
    // When either value is not a number the comparison is false and b is returned.
    return a < b ? a : b;
}
