/*
 * Derives oxygen saturation figures from red and infrared light samples, and a smoothed slope from
 * a pulse signal. Both saturation converters unpack the colours from the raw word, feed one
 * sliding window per colour and turn the ratio of the two relative swings into an estimate. They
 * differ in when an estimate may reach the output: one measures periodically and waits for
 * repeats, the other judges every sample by the range the estimate falls in. The pulse converter
 * limits sudden jumps before handing the signal to a Savitzky-Golay derivative.
 */
#include "channels/UnitsConverterOximetry.h"

#include <algorithm>
#include <cmath>

namespace
{
// SpO2 estimate 110 - 25 R, truncated; computed in double and bounded before the
// conversion so that a huge or undefined ratio cannot overflow the integer.
int32_t EstimateFromRatio(double r)
{
    // R = 0.5 gives 97.5, returned as 97; R = 1 gives 85.
    const double e = 110.0 - 25.0 * r;
    if (std::isnan(e))
        return 0;
    return TruncToInt32(e);
}

double Ratio(double redAC, double redDC, double irAC, double irDC)
{
    // Dividing each swing by its own level cancels differences in brightness: 10 / 1000 over 20 /
    // 1000 is 0.5. Zero divisors are not caught here, so callers check the inputs or the result.
    return (redAC / redDC) / (irAC / irDC);
}
} // namespace

// ---------------------------------------------------------------------------

CKymHardwareSPO2Ch::CKymHardwareSPO2Ch(float slope, float offset, float rate)
    : CKymHardwareChUnitsConverter(slope, offset),
      m_window(rate),
      m_redWindow(TruncToInt32(rate)),
      m_irWindow(TruncToInt32(rate))
{
}

float CKymHardwareSPO2Ch::Convert(const float& raw)
{
    // One word carries both colours, red in the upper 16 bits and infrared in the lower, so slope
    // and offset are not applied.
    const uint32_t w = TruncToUInt32(raw);
    m_red = static_cast<int32_t>(w >> 16);
    m_infrared = static_cast<int32_t>(w & 0xFFFFu);
    m_redDC = m_redWindow.Add(m_red);
    m_irDC = m_irWindow.Add(m_infrared);

    // The windows take in every sample, but a result is worked out only when the counter exceeds
    // m_window: with 100, on the 101st call.
    if (!(++m_sampleCounter > m_window))
        return m_output;
    m_sampleCounter = 0;
    m_redAC = m_redWindow.GetRange();
    m_irAC = m_irWindow.GetRange();
    // A missing level shows 80 at once, without waiting for repeats.
    if (m_redDC <= 0.0 || m_irDC <= 0.0)
    {
        m_output = 80.0f;
        m_repeatCount = 0;
        return m_output;
    }

    int32_t estimate = 80;
    const double r = Ratio(m_redAC, m_redDC, m_irAC, m_irDC);
    // If no usable ratio exists the estimate stays at 80 and still goes through the repeat test.
    if (m_irAC != 0.0 && std::isfinite(r))
    {
        estimate = EstimateFromRatio(r);
        if (estimate > 99)
            estimate = 99;
        if (estimate < 80)
            estimate = 80;
    }
    m_estimate = estimate;
    // A changed estimate sets the count to 0, so it has to turn up four times in a row before it
    // is shown.
    if (estimate == m_lastEstimate)
    {
        if (++m_repeatCount >= 3)
            m_output = static_cast<float>(estimate);
    }
    else
        m_repeatCount = 0;
    m_lastEstimate = estimate;
    return m_output;
}
CKymHardwareSPO2Ch::~CKymHardwareSPO2Ch() = default;

// ---------------------------------------------------------------------------

CKymHardwareMU5SPO2Ch::CKymHardwareMU5SPO2Ch(float slope, float offset, float rate)
    : CKymHardwareChUnitsConverter(slope, offset),
      m_rate(rate),
      m_redWindow(TruncToInt32(rate)),
      m_irWindow(TruncToInt32(rate))
{
    const float fraction = static_cast<float>(10.0 / (2.0 * rate));
    m_irSmoother.Design(fraction, rate, 0, 0);
    m_redSmoother.Design(fraction, rate, 0, 0);
    m_slowFilter.Design(0.0002, 1.0, 0, 0);
    m_fastFilter.Design(0.001, 1.0, 0, 0);
}

// Smooths an accepted estimate, shows it and restarts the timer. m_lastValue takes the smoothed
// figure, so the next jump test compares against what is displayed.
void CKymHardwareMU5SPO2Ch::Accept(int32_t a)
{
    const int32_t y = static_cast<int32_t>(std::round(m_slowFilter.Filter(a)));
    m_sampleCounter = 0;
    m_estimate = y;
    m_lastValue = y;
    m_output = static_cast<float>(y);
}

float CKymHardwareMU5SPO2Ch::Convert(const float& raw)
{
    const uint32_t w = TruncToUInt32(raw);
    const double s = static_cast<double>(w & 0x7FFFu);
    // Bit 15 names the colour and the low 15 bits hold the sample: 0x8064 is red 100, 0x0064
    // infrared 100. The other colour re-enters its window with its previous value.
    if (w & 0x8000u)
        m_red = TruncToInt32(m_redSmoother.Filter(s));
    else
        m_infrared = TruncToInt32(m_irSmoother.Filter(s));

    m_redDC = m_redWindow.Add(m_red);
    m_irDC = m_irWindow.Add(m_infrared);
    m_redAC = m_redWindow.GetRange();
    m_irAC = m_irWindow.GetRange();
    ++m_sampleCounter;

    // These floors also keep zero divisors out of Ratio.
    if (m_redDC > 10.0 && m_irDC > 10.0 && m_redAC > 2.0 && m_irAC > 2.0)
    {
        const double r = Ratio(m_redAC, m_redDC, m_irAC, m_irDC);
        if (!(r > 0.0 && r < 2.0))
            return m_output;
        const int32_t estimate = EstimateFromRatio(r);
        if (estimate >= 95 && estimate <= 99)
            Accept(estimate);
        else if (estimate >= 90 && estimate <= 94)
        {
            // A jump of 3 or more restarts the wait: after 97, an estimate of 92 sets the count to
            // 0 and becomes the new reference. Closer values need half a second of samples; the
            // count is not cleared on acceptance, so later ones pass directly until the next jump.
            if (std::abs(estimate - m_lastValue) >= 3)
            {
                m_stableCount = 0;
                m_lastValue = estimate;
            }
            else
            {
                const int32_t e = static_cast<int32_t>(std::round(m_fastFilter.Filter(estimate)));
                if (++m_stableCount >= m_rate * 0.5)
                    Accept(e);
                else
                    m_lastValue = e;
            }
        }
        else
        {
            int32_t last = estimate;
            // Low readings reach the output only after five seconds without an update, and never
            // below 80. Estimates of 87 to 89, or 100 and above, just move the reference.
            if (estimate < 87 && m_sampleCounter > m_rate * 5.0)
            {
                if (last < 80)
                    last = 80;
                m_output = static_cast<float>(last);
                m_sampleCounter = 0;
            }
            m_lastValue = last;
        }
    }
    else if (m_sampleCounter > m_rate * 10.0)
    {
        m_output = 80.0f;
        m_stableCount = 0;
    }
    return m_output;
}
CKymHardwareMU5SPO2Ch::~CKymHardwareMU5SPO2Ch() = default;

// ---------------------------------------------------------------------------

float CPulseSlewLimiter::Step(float x)
{
    float t = x;
    if (m_count > 1000.0f)
    {
        const float d = x - m_previous;
        // A large step is followed at 1/200 of the gap per sample: from 0 towards 1000 the first
        // output is 5. The sign kept in m_direction continues this after the gap shrinks below
        // 100.
        if (std::fabs(d) > 100.0f)
        {
            t = m_previous + d / 200.0f;
            m_direction = TruncToInt32(d);
        }
        else if (m_direction > 0)
        {
            t = m_previous + d / 200.0f;
            // Limiting ends once the input has crossed the followed value, so following samples
            // pass unchanged.
            if (m_previous > x)
                m_direction = 0;
        }
        else if (m_direction < 0)
        {
            t = m_previous + d / 200.0f;
            if (x > m_previous)
                m_direction = 0;
        }
    }
    else
        m_count += 1.0f;
    m_previous = t;
    return t;
}

CKymHardwareMu5PulseCh::CKymHardwareMu5PulseCh(float slope, float offset, float rate)
    : CKymHardwareChUnitsConverter(slope, offset), m_smoother(slope, offset, rate, 150, 2)
{
}

float CKymHardwareMu5PulseCh::Convert(const float& raw)
{
    if (m_limiter.IsFirst())
    {
        // Fill the smoother's lines with the first sample so it starts settled.
        for (int i = 0; i < 1000; ++i)
            m_smoother.Convert(raw);
    }
    const float t = m_limiter.Step(raw);
    return m_smoother.Convert(t);
}

void CKymHardwareMu5PulseCh::ConvertRun(const float* raw, double* out, size_t n)
{
    if (n == 0)
        return;
    size_t done = 0;
    // The first sample goes through Convert, which also pre-fills the smoother.
    if (m_limiter.IsFirst())
    {
        out[0] = static_cast<double>(Convert(raw[0]));
        done = 1;
    }
    // The limited run, then the smoother's own batch over it.
    constexpr size_t CHUNK = 256;
    float limited[CHUNK];
    while (done < n)
    {
        const size_t m = std::min(CHUNK, n - done);
        // Writing the copy back after each chunk carries the limiter across chunks. With n = 600
        // and the first sample done, the chunks are 256, 256 and 87.
        CPulseSlewLimiter limiter = m_limiter;
        for (size_t i = 0; i < m; ++i)
            limited[i] = limiter.Step(raw[done + i]);
        m_limiter = limiter;
        m_smoother.ConvertRun(limited, out + done, m);
        done += m;
    }
}
CKymHardwareMu5PulseCh::~CKymHardwareMu5PulseCh() = default;
