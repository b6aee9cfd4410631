#include "data/BandLimitedResampler.h"

#include "foundation/CFormat.h"
#include "foundation/CpuFeatures.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace
{
// Where the stopband starts: the lower rate's Nyquist frequency, as a share of it.
constexpr double STOPBAND = 1.0;
// Taps a row holds a multiple of (the widest vector's doubles).
constexpr size_t TAP_GROUP = 4;
// Doubles the bank may take; rates whose common period needs more rows are
// served by fewer rows and an interpolation between them.
constexpr size_t MOST_BANK_DOUBLES = size_t{1} << 20;
constexpr size_t MOST_BLENDED_PHASES = 4096;
// Inputs taken off their line at a time.
constexpr int64_t RESIDUAL_PIECE = int64_t{1} << 16;

// up / down equal to `ratio` to a few ulps, both below 2^31; false when there is none.
bool Rational(double ratio, int64_t& up, int64_t& down)
{
    // The continued fraction's convergents.
    double x = ratio;
    int64_t h0 = 1, h1 = 0, k0 = 0, k1 = 1;
    for (int step = 0; step < 64; ++step)
    {
        const double a = std::floor(x);
        if (a > 2147483647.0)
            return false;
        const auto ai = static_cast<int64_t>(a);
        const int64_t h = ai * h0 + h1, k = ai * k0 + k1;
        if (h > 2147483647 || k > 2147483647)
            return false;
        h1 = h0;
        h0 = h;
        k1 = k0;
        k0 = k;
        if (std::abs(static_cast<double>(h) / static_cast<double>(k) - ratio) <= 1e-14 * ratio)
        {
            up = h;
            down = k;
            return h > 0;
        }
        const double rest = x - a;
        if (rest <= 0.0)
            return false;
        x = 1.0 / rest;
    }
    return false;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
typedef double Double4 __attribute__((vector_size(32)));

// The sum of taps[j] * x[j] over n taps (a multiple of 4), in four lanes side by side.
inline __attribute__((always_inline)) double DotOf(const double* taps, const double* x, size_t n)
{
    Double4 a = {0, 0, 0, 0}, b = {0, 0, 0, 0};
    size_t j = 0;
    for (; j + 8 <= n; j += 8)
    {
        Double4 t0, t1, x0, x1;
        std::memcpy(&t0, taps + j, sizeof t0);
        std::memcpy(&x0, x + j, sizeof x0);
        std::memcpy(&t1, taps + j + 4, sizeof t1);
        std::memcpy(&x1, x + j + 4, sizeof x1);
        a += t0 * x0;
        b += t1 * x1;
    }
    for (; j < n; j += 4)
    {
        Double4 t0, x0;
        std::memcpy(&t0, taps + j, sizeof t0);
        std::memcpy(&x0, x + j, sizeof x0);
        a += t0 * x0;
    }
    a += b;
    return (a[0] + a[1]) + (a[2] + a[3]);
}

double DotPortable(const double* taps, const double* x, size_t n) { return DotOf(taps, x, n); }

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("avx2,fma"))) double DotAvx2(const double* taps, const double* x, size_t n)
{
    return DotOf(taps, x, n);
}
#endif
#pragma GCC diagnostic pop

using DotFunction = double (*)(const double*, const double*, size_t);

DotFunction ChooseDot()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (vgf::HasAvx2Fma())
        return &DotAvx2;
#endif
    return &DotPortable;
}
} // namespace

CBandLimitedResampler::CBandLimitedResampler(double inRate, double outRate, int bits)
    : m_bits(std::clamp(bits, 8, 32)), m_in(inRate), m_out(outRate)
{
    if (!(inRate > 0.0) || !(outRate > 0.0) || !std::isfinite(inRate) || !std::isfinite(outRate))
        return;
    const double ratio = outRate / inRate;
    if (!std::isfinite(ratio) || !(ratio > 0.0))
        return;
    // The lower rate's share of the input rate: the filter is laid out in the
    // lower rate's samples and stretched to the input's.
    const double lower = std::min(1.0, ratio);
    m_passband = PASSBAND * 0.5 * std::min(inRate, outRate);
    // Kaiser's design: ripple and stopband both below half a step of `bits` bits.
    const double attenuation = 20.0 * std::log10(2.0) * (m_bits + 1);
    const double beta = 0.1102 * (attenuation - 8.7);
    const double transition = 2.0 * std::numbers::pi * 0.5 * (STOPBAND - PASSBAND); // rad per lower-rate sample
    const double length = (attenuation - 7.95) / (2.285 * transition) + 1.0;        // lower-rate samples
    const double half = 0.5 * length / lower;                                        // input samples
    const double cutoff = 0.25 * (PASSBAND + STOPBAND) * lower;                      // cycles per input sample
    // Wide enough for the rows a blend reaches past a whole interval.
    m_half = static_cast<size_t>(std::ceil(half + 0.01));
    m_taps = (2 * m_half + TAP_GROUP - 1) / TAP_GROUP * TAP_GROUP;

    if (Rational(ratio, m_up, m_down) && static_cast<size_t>(m_up) * m_taps <= MOST_BANK_DOUBLES)
    {
        m_exact_phases = true;
        m_phases = static_cast<size_t>(m_up);
    }
    else
    {
        if (m_up <= 0)
            m_step = inRate / outRate;
        m_phases = std::clamp<size_t>(MOST_BANK_DOUBLES / m_taps, 4, MOST_BLENDED_PHASES);
    }
    // Rows of phases 0 .. m_phases - 1; a blend also takes -1, m_phases and m_phases + 1.
    const size_t rows = m_exact_phases ? m_phases : m_phases + 3;
    const double i0beta = std::cyl_bessel_i(0.0, beta);
    m_bank.assign(rows * m_taps, 0.0);
    for (size_t row = 0; row < rows; ++row)
    {
        const double phase = (static_cast<double>(row) - (m_exact_phases ? 0.0 : 1.0)) / static_cast<double>(m_phases);
        double* taps = m_bank.data() + row * m_taps;
        double sum = 0.0;
        for (size_t j = 0; j < 2 * m_half; ++j)
        {
            // Tap j weighs input i - m_half + 1 + j; the output lies at i + phase.
            const double tau = static_cast<double>(j) - static_cast<double>(m_half) + 1.0 - phase;
            const double edge = tau / half;
            if (std::abs(edge) >= 1.0)
                continue;
            const double x = 2.0 * cutoff * tau;
            const double sinc = x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
            taps[j] = 2.0 * cutoff * sinc * std::cyl_bessel_i(0.0, beta * std::sqrt(1.0 - edge * edge)) / i0beta;
            sum += taps[j];
        }
        // A constant passes as it is.
        for (size_t j = 0; j < m_taps; ++j)
            taps[j] /= sum;
    }
    m_usable = true;
}

wxString CBandLimitedResampler::Describe() const
{
    return wxString::Format(_("band-limited sinc interpolation (the band up to %s Hz kept within half a step of %d "
                              "bits)"),
                            FormatSamplingRate(m_passband), m_bits);
}

int64_t CBandLimitedResampler::ConvertedCount(int64_t n, double inRate, double outRate)
{
    if (n <= 0 || !(inRate > 0.0) || !(outRate > 0.0))
        return 0;
    const double exact = static_cast<double>(n) * outRate / inRate;
    return static_cast<int64_t>(std::floor(exact * (1.0 + 1e-12) + 1e-9));
}

bool CBandLimitedResampler::Convert(const float* in, size_t n, size_t count, std::vector<float>& out) const
{
    out.clear();
    if (!m_usable)
        return false;
    if (n == 0 || count == 0)
    {
        out.assign(count, 0.0f);
        return true;
    }
    // The line through the ends, in input samples from the first.
    const double first = in[0];
    const double last = in[n - 1];
    const double span = static_cast<double>(n - 1);
    auto line = [&](double t) { return span > 0.0 ? first + (last - first) * std::min(t, span) / span : first; };
    const DotFunction dot = ChooseDot();
    const auto half = static_cast<int64_t>(m_half);
    const auto inputs = static_cast<int64_t>(n);
    // What is left of the signal, a piece at a time (zeros where the taps reach
    // past its ends), so that no copy of a long signal is held beside it.
    const auto taps = static_cast<int64_t>(m_taps);
    std::vector<double> residual(static_cast<size_t>(RESIDUAL_PIECE + taps));
    int64_t base = 0; // the input that residual[0] stands for
    bool filled = false;
    auto window = [&](int64_t start) {
        if (!filled || start < base || start - base > RESIDUAL_PIECE)
        {
            base = start;
            filled = true;
            for (int64_t j = 0; j < RESIDUAL_PIECE + taps; ++j)
            {
                const int64_t i = base + j;
                residual[static_cast<size_t>(j)] =
                    i >= 0 && i < inputs ? static_cast<double>(in[i]) - line(static_cast<double>(i)) : 0.0;
            }
        }
        return residual.data() + (start - base);
    };
    out.resize(count);
    for (size_t k = 0; k < count; ++k)
    {
        int64_t i = 0;
        double phase = 0.0;
        size_t row = 0;
        if (m_up > 0)
        {
            const int64_t at = static_cast<int64_t>(k) * m_down;
            i = at / m_up;
            row = static_cast<size_t>(at % m_up);
            phase = static_cast<double>(row) / static_cast<double>(m_up);
        }
        else
        {
            const double t = static_cast<double>(k) * m_step;
            i = static_cast<int64_t>(std::floor(t));
            phase = t - static_cast<double>(i);
        }
        const double t = static_cast<double>(i) + phase;
        double value = 0.0;
        if (i - half + 1 <= inputs - 1)
        {
            const double* x = window(i - half + 1);
            if (m_exact_phases)
                value = dot(Taps(row), x, m_taps);
            else
            {
                // Four neighbouring rows, weighed by the cubic through them.
                const double at = phase * static_cast<double>(m_phases);
                const auto p = std::min(static_cast<size_t>(at), m_phases - 1);
                const double a = at - static_cast<double>(p);
                const double w0 = -a * (a - 1.0) * (a - 2.0) / 6.0;
                const double w1 = (a + 1.0) * (a - 1.0) * (a - 2.0) / 2.0;
                const double w2 = -(a + 1.0) * a * (a - 2.0) / 2.0;
                const double w3 = (a + 1.0) * a * (a - 1.0) / 6.0;
                // Row p + 1 holds phase p (row 0 holds phase -1).
                value = w0 * dot(Taps(p), x, m_taps) + w1 * dot(Taps(p + 1), x, m_taps) +
                        w2 * dot(Taps(p + 2), x, m_taps) + w3 * dot(Taps(p + 3), x, m_taps);
            }
        }
        out[k] = static_cast<float>(value + line(t));
    }
    return true;
}

bool CBandLimitedResampler::Hold(const float* in, size_t n, double inRate, double outRate, size_t count,
                                 std::vector<float>& out)
{
    out.clear();
    if (!(inRate > 0.0) || !(outRate > 0.0) || !std::isfinite(inRate) || !std::isfinite(outRate))
        return false;
    if (n == 0)
    {
        out.assign(count, 0.0f);
        return true;
    }
    // The rates of one file are samples per record over one duration: their ratio
    // is rational, and the steps are worked out exactly.
    int64_t up = 0, down = 0;
    const bool rational = Rational(outRate / inRate, up, down);
    const double step = inRate / outRate;
    out.resize(count);
    for (size_t k = 0; k < count; ++k)
    {
        const size_t i = rational ? static_cast<size_t>(static_cast<int64_t>(k) * down / up)
                                  : static_cast<size_t>(std::floor(static_cast<double>(k) * step));
        out[k] = in[std::min(i, n - 1)];
    }
    return true;
}
