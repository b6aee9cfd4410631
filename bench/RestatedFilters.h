#pragma once
// The filters of the sample path restated for the benchmarks' checks from their
// documented design, in plain loops that call none of the program's filter
// classes: the fourth-order Bessel low-pass and high-pass of two second-order
// sections (bilinear transform with its documented constants, 3.14159 and
// 6.28318 as written), the one- or two-frequency notch, and the direct form they
// run in, seeded by the first sample, a NaN output holding the last one, and the
// high-pass primed over its first N samples. The same operations in the same
// double arithmetic as documented: a check can hold them to float rounding.
#include <cmath>
#include <cstdint>
#include <vector>

namespace restated
{
struct Section
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

// Two sections; both pass-through until designed.
struct Design
{
    Section s1, s2;
    int32_t primingLength = -1; // N of a primed high-pass, else -1
};

// Low-pass section: k = kf t^2, B = k / (tf t + 1 + k), b = (B, 2B, B),
// a1 = 2B (1 - k) / k, a2 = 1 - (4B + a1).
inline Section BesselSection(double t, double kf, double tf)
{
    Section s;
    const double k = kf * t * t;
    const double b = k / (tf * t + 1.0 + k);
    s.b0 = b;
    s.b1 = 2.0 * b;
    s.b2 = b;
    s.a1 = 2.0 * b * (1.0 - k) / k;
    s.a2 = 1.0 - (4.0 * b + s.a1);
    return s;
}

// Bessel low-pass (kind 0) or high-pass (kind 1) at `fraction` = cut-off / rate;
// above 0.264 (or not positive) a pass-through. A primed high-pass collects
// N = 2 / fraction samples (at most 2 x rate) first.
inline Design Bessel(double fraction, double rate, int kind, bool primed)
{
    Design d;
    if (!(fraction > 0.0) || fraction > 0.264)
        return d;
    double e = fraction * 0.4730553;
    if (kind == 1)
    {
        e = 0.5 - e;
        if (primed)
        {
            int32_t n = static_cast<int32_t>(2.0 / fraction);
            if (n > static_cast<int32_t>(2.0 * rate))
                n = static_cast<int32_t>(2.0 * rate);
            d.primingLength = n >= 1 ? n : -1;
        }
    }
    const double t = std::tan(e * 3.14159);
    d.s1 = BesselSection(t, 11.4878, 4.2075788);
    d.s2 = BesselSection(t, 9.14013, 5.79242);
    if (kind == 1)
    {
        d.s1.b1 = -d.s1.b1;
        d.s1.a1 = -d.s1.a1;
        d.s2.b1 = -d.s2.b1;
        d.s2.a1 = -d.s2.a1;
    }
    return d;
}

// Notch at fraction1 of the rate, and at fraction2 when 0 < fraction2 < 0.5; the
// pole radius from fraction1's documented steps.
inline Design Notch(double fraction1, double fraction2)
{
    const double r = fraction1 >= 0.25    ? 0.95
                     : fraction1 >= 0.1   ? 0.98
                     : fraction1 >= 0.04  ? 0.99
                     : fraction1 >= 0.025 ? 0.995
                     : fraction1 >= 0.01  ? 0.998
                     : fraction1 >= 0.005 ? 0.999
                                          : 0.9995;
    const auto notch = [r](double fraction) {
        const double c = std::cos(fraction * 6.28318);
        return Section{1.0, -2.0 * c, 1.0, 2.0 * r * c, -r * r};
    };
    Design d;
    d.s1 = notch(fraction1);
    if (fraction2 > 0.0 && fraction2 < 0.5)
        d.s2 = notch(fraction2);
    return d;
}

// The two sections in direct form: y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] +
// a1 y[n-1] + a2 y[n-2] each, the second fed by the first.
class Cascade
{
public:
    explicit Cascade(const Design& design = {}) : m_d(design) {}

    // The first sample sets every input and output of both sections to itself.
    double Filter(double x)
    {
        if (m_count == 0)
        {
            m_count = 1;
            Seed(x);
        }
        return Step(x, true);
    }

    // Primed: 0 for the first N - 1 samples; at the N-th the state is seeded with
    // the mean of samples N/10 .. N-1, the filter run backwards over samples N-1
    // down to N/10 + 1 and forwards over N/10 .. N-1, and its last output given;
    // after that plain steps without the NaN hold.
    double FilterPrimed(double x)
    {
        const int32_t n = m_d.primingLength;
        if (n < 0 || m_count > n)
            return Step(x, false);
        ++m_count;
        m_buffer.push_back(x);
        if (m_count < n)
            return 0.0;
        m_count = n + 1;
        const size_t start = static_cast<size_t>(n / 10);
        double sum = 0.0;
        for (size_t i = start; i < m_buffer.size(); ++i)
            sum += m_buffer[i];
        Seed(m_buffer.size() > start ? sum / static_cast<double>(m_buffer.size() - start) : 0.0);
        double y = 0.0;
        for (size_t i = m_buffer.size() - 1; i > start; --i)
            y = Step(m_buffer[i], true);
        for (size_t i = start; i < m_buffer.size(); ++i)
            y = Step(m_buffer[i], true);
        return y;
    }

private:
    struct Lines
    {
        double in1 = 0.0, in2 = 0.0, out1 = 0.0, out2 = 0.0;
    };
    static double Run(const Section& s, Lines& l, double x, bool hold)
    {
        double y = s.b0 * x + s.b1 * l.in1 + s.b2 * l.in2 + s.a1 * l.out1 + s.a2 * l.out2;
        if (hold && std::isnan(y))
            y = l.out1;
        l.in2 = l.in1;
        l.in1 = x;
        l.out2 = l.out1;
        l.out1 = y;
        return y;
    }
    double Step(double x, bool hold) { return Run(m_d.s2, m_l2, Run(m_d.s1, m_l1, x, hold), hold); }
    void Seed(double v) { m_l1 = m_l2 = Lines{v, v, v, v}; }

    Design m_d;
    Lines m_l1, m_l2;
    int32_t m_count = 0;
    std::vector<double> m_buffer;
};

// The slope detector of the respiration converter: the sum of the last three
// values less the sum of the three before them, in floats, from zeros.
class SlopeDetector
{
public:
    float Step(float v)
    {
        const float sum = v + m_v1 + m_v2;
        const float result = sum - m_s3;
        m_v2 = m_v1;
        m_v1 = v;
        m_s3 = m_s2;
        m_s2 = m_s1;
        m_s1 = sum;
        return result;
    }

private:
    float m_v1 = 0, m_v2 = 0, m_s1 = 0, m_s2 = 0, m_s3 = 0;
};

// The dropout hold of the MU5's front ends: a zero word, or a lone mid-scale word
// (32768) while the last accepted one lay more than 100 away from it (up to four
// in a row), stands for the last accepted word.
class DropoutHold
{
public:
    bool Hold(float x)
    {
        if (x == 0.0f)
            return true;
        if (x == 32768.0f && (m_held > 32768.0f + 100.0f || m_held < 32768.0f - 100.0f))
        {
            if (++m_count < 5)
                return true;
            m_count = 0;
            m_held = x;
            return false;
        }
        m_count = 0;
        m_held = x;
        return false;
    }
    float Held() const { return m_held; }

private:
    float m_held = 0.0f;
    int m_count = 0;
};

// A hardware channel's path for one raw word, restated from its documented mode
// rules: the mode's converter (by its code and parameters p1, p2, p3) on
// slope x raw + offset in floats, then the anti-aliasing low-pass at 1 / (2 x
// oversampling) of the raw rate, or at the mode's bandwidth where that is lower
// (bandwidth / (2 x rate); five times p2 for codes 3 and 7, p2 / 10 for the
// sensor converters, a quarter of the rate for the MU5's front ends). Supported()
// is false for a converter not restated here.
class ChannelPath
{
public:
    ChannelPath(int code, int p1, int p2, int p3, float slope, float offset, float rate, float oversampling)
        : m_code(code), m_slope(slope), m_offset(offset)
    {
        const float base = 1.0f / (2.0f * oversampling);
        double fraction = -1.0, bandwidth = 0.0;
        switch (code)
        {
        case 0: break;
        case 3:
        case 7:
            bandwidth = p2;
            fraction = 5.0 * p2 / (2.0 * rate);
            break;
        case 4:
        case 101:
        case 114:
            bandwidth = p2;
            fraction = bandwidth / (2.0 * rate);
            m_supported = !(code == 114 && p1 > 500); // the FIR high-pass is not restated
            m_highPass = p1 > 0;
            break;
        case 102:
        case 107:
            bandwidth = p2 / 10.0;
            fraction = bandwidth / (2.0 * rate);
            break;
        case 120: m_notch = Cascade(Notch(p1 / static_cast<double>(rate), p2 != 0 ? 2.0 * p1 / rate : 0.0)); break;
        case 126: // the dropout hold, a high-pass when p1 > 0, the low-pass at a quarter of the rate
            bandwidth = p2;
            fraction = 0.25;
            m_highPass = p1 > 0;
            break;
        default: m_supported = false; break;
        }
        if (m_highPass)
            m_hp = Cascade(Bessel(static_cast<float>(p1 / 1000.0 / (2.0 * rate)), rate, 1, p3 == 1));
        m_aa = Cascade(Bessel(bandwidth > 0.0 && base > fraction ? fraction : base, rate, 0, false));
    }
    bool Supported() const { return m_supported; }

    // The filtered value of one raw word.
    double Step(float raw)
    {
        const float v =
            m_code == 126 && m_hold.Hold(raw) ? m_slope * m_hold.Held() + m_offset : m_slope * raw + m_offset;
        float c = v;
        if (m_highPass)
            c = static_cast<float>(m_hp.FilterPrimed(v));
        else if (m_code == 102)
            c = v == 0.0f ? v : 787000.0f / v - 15.0f;
        else if (m_code == 107)
            c = m_slope3.Step(v);
        else if (m_code == 120)
            c = static_cast<float>(m_notch.Filter(v));
        return m_aa.Filter(c);
    }

private:
    int m_code;
    float m_slope, m_offset;
    bool m_supported = true, m_highPass = false;
    Cascade m_hp, m_notch, m_aa;
    SlopeDetector m_slope3;
    DropoutHold m_hold;
};
} // namespace restated
