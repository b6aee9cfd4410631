/*
 * Computes band power, or a ratio of band powers, from overlapping windows of one source. Push
 * stores each sample in a ring and, once per hop, windows and transforms a stretch of it into
 * m_real and m_imag; the derived class sums the bins it wants and then calls Advance to move the
 * read position. Between analyses Calculate repeats the last result, and with a rejected window
 * length Push never reports a spectrum.
 */
#include "computed/KymOnlineSpectralFunctions.h"

#include "channels/UnitsConverter.h"
#include "analysis/CompChannelSettings.h"
#include "computed/OnlineSourceChannel.h"

#include <algorithm>
#include <utility>

namespace vgf_spectral_fn
{
// Power of bins lo..hi (clamped to the window) with each bin's re² + im² times weight,
// accumulated in single precision.
float BandPower(const std::vector<double>& re, const std::vector<double>& im, int32_t lo, int32_t hi, double weight)
{
    // Clamping both limits means a band wholly above the last bin leaves the loop empty and gives
    // 0.
    const int32_t last = static_cast<int32_t>(re.size()) - 1;
    lo = std::max(lo, 0);
    hi = std::min(hi, last);
    float sum = 0.0f;
    for (int32_t k = lo; k <= hi; ++k)
    {
        const size_t i = static_cast<size_t>(k);
        sum += static_cast<float>(weight * (re[i] * re[i] + im[i] * im[i]));
    }
    return sum;
}
} // namespace vgf_spectral_fn

CKymOnlineSpectralWindow::CKymOnlineSpectralWindow(CCompChannelSettings& definition, int32_t n)
    : CKymOnlineGenericFn(definition), m_n(n)
{
    m_active = n >= 2 && n <= MAX_WINDOW && CKymFFT::IsTransformLength(n);
    if (!m_active)
    {
        m_n = 0;
        return;
    }
    m_ring_length = 10 * n;
    m_hop = n / 5;
    // With n = 1024 the hop is 204, so the first analysis comes at sample 1228 and the next ones
    // every 204 samples.
    m_countdown = n + n / 5;
    m_ring.assign(static_cast<size_t>(m_ring_length), 0.0f);
    m_real.assign(static_cast<size_t>(n), 0.0);
    m_imag.assign(static_cast<size_t>(n), 0.0);
    m_window.assign(static_cast<size_t>(n), 0.0);
    CKymFFT::BlackmanWindow(m_window.data(), n);
}

// True means a new spectrum is ready; the caller must then call Advance once, or the next analysis
// starts from the same ring position again.
bool CKymOnlineSpectralWindow::Push(double x)
{
    if (!m_active)
        return false;
    m_ring[static_cast<size_t>(m_write)] = static_cast<float>(x);
    if (++m_write == m_ring_length)
        m_write = 0;
    if (--m_countdown > 0)
        return false;
    // A window shorter than five samples has no hop: analyse every sample.
    m_countdown = std::max(m_hop, 1);
    for (int32_t i = 0; i < m_n; ++i)
    {
        // m_read stays below the ring length and i below n, so one subtraction is enough to wrap.
        int32_t j = m_read + i;
        if (j >= m_ring_length)
            j -= m_ring_length;
        m_real[static_cast<size_t>(i)] = m_ring[static_cast<size_t>(j)] * m_window[static_cast<size_t>(i)];
    }
    m_fft.ForwardRealTransform(m_real.data(), m_imag.data(), m_n);
    return true;
}

void CKymOnlineSpectralWindow::Advance()
{
    m_read += m_hop;
    if (m_read >= m_ring_length)
        m_read -= m_ring_length;
}

// Parameter 3 sets the bin width in Hz: 512 Hz with 0.5 asks for a window of 1024 samples.
CKymOnlinePower::CKymOnlinePower(CCompChannelSettings& definition)
    : CKymOnlineSpectralWindow(definition,
                               TruncToInt32(static_cast<float>(definition.m_samplingRate) /
                                            static_cast<float>(definition.GetParameter(3)))),
      m_source(CheckedSourceChannel(definition, 1))
{
    // Band edges may come in either order and are cut to whole Hz before use.
    int32_t lower = TruncToInt32(definition.GetParameter(2));
    int32_t upper = TruncToInt32(definition.GetParameter(1));
    if (lower > upper)
        std::swap(lower, upper);
    const float rate = static_cast<float>(definition.m_samplingRate);
    if (IsActive() && rate > 0.0f)
    {
        const int64_t n = m_n;
        // An edge becomes a bin as n × edge / rate: 1024 × 12 / 512 = 24. The 64-bit n keeps the
        // product from overflowing.
        m_lower_bin = TruncToInt32(static_cast<float>(n * lower) / rate);
        m_upper_bin = TruncToInt32(static_cast<float>(n * upper) / rate);
    }
}

CKymOnlinePower::~CKymOnlinePower() = default;

float CKymOnlinePower::Calculate(const float* frame)
{
    if (!Push(FrameValue(frame, m_source)))
        return m_power;
    // A band above the highest bin (edges beyond the rate) is cut at the last bin.
    m_power = m_lower_bin > m_upper_bin ? 0.0f : vgf_spectral_fn::BandPower(m_real, m_imag, m_lower_bin, m_upper_bin, 1.0);
    Advance();
    return m_power;
}

// One second of samples makes the bins 1 Hz wide. Mask bits 1, 2, 4 and 8 select alpha, beta,
// theta and delta, so masks 12 and 3 give theta plus delta over alpha plus beta.
CKymOnlinePowerRatio::CKymOnlinePowerRatio(CCompChannelSettings& definition)
    : CKymOnlineSpectralWindow(definition, TruncToInt32(static_cast<float>(definition.m_samplingRate))),
      m_numerator_mask(TruncToInt32(definition.GetParameter(1)) & 15),
      m_denominator_mask(TruncToInt32(definition.GetParameter(2)) & 15),
      m_source(CheckedSourceChannel(definition, 1))
{
}

CKymOnlinePowerRatio::~CKymOnlinePowerRatio() = default;

float CKymOnlinePowerRatio::Calculate(const float* frame)
{
    return CalculateValue(FrameValue(frame, m_source));
}

float CKymOnlinePowerRatio::CalculateValue(float value)
{
    if (!Push(value))
        return m_ratio;
    using vgf_spectral_fn::BandPower;
    // Bins are 1 Hz apart; bands beyond a short window's last bin contribute nothing.
    const float bands[4] = {
        BandPower(m_real, m_imag, 8, 11, 0.5),  // alpha
        BandPower(m_real, m_imag, 12, 39, 0.5), // beta
        BandPower(m_real, m_imag, 4, 6, 0.5),   // theta
        BandPower(m_real, m_imag, 1, 2, 0.5),   // delta
    };
    float numerator = 0.0f;
    float denominator = 0.0f;
    for (int32_t b = 0; b < 4; ++b)
    {
        if (m_numerator_mask & (1 << b))
            numerator += bands[b];
        if (m_denominator_mask & (1 << b))
            denominator += bands[b];
    }
    m_ratio = denominator != 0.0f ? numerator / denominator : 0.0f;
    Advance();
    return m_ratio;
}
