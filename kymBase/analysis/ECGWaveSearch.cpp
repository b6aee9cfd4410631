// The wave points of an averaged ECG beat.
#include "analysis/ECGWaveSearch.h"

#include "analysis/CompChannelSettings.h"
#include "analysis/ECGSettings.h"
#include "analysis/KymFilter.h"
#include "foundation/TruncateToInt.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>

namespace
{
// Entries of the result row.
enum : size_t
{
    ROW_P_BEGIN = 38,
    ROW_P_PEAK,
    ROW_P_END,
    ROW_Q_BEGIN,
    ROW_Q,
    ROW_R,
    ROW_S,
    ROW_S_END,
    ROW_T_BEGIN,
    ROW_T_PEAK,
    ROW_T_END,
};

// Methods of the P/T and Q/S lists.
constexpr double LEVEL_METHOD = 0.0;  // "IsoElec. Cross. +" (Q/S: "pos IsoElec. Cross. +")
constexpr double DERIVATIVE_METHOD = 1.0; // P/T: "dvdt zero +"
constexpr double QS_NEGATIVE = 1.0;   // "neg IsoElec. Cross. +"
constexpr double QS_MINIMUM = 2.0;    // "Minimum Value"
constexpr double QS_SLOPE = 3.0;      // "dvdt zero +"

// The longest QT a heart shows at its rate: a QT of 550 ms corrected by Bazett's
// formula is beyond almost every recording, long-QT ones included, while the next
// beat's P wave lies past it.
constexpr double LONGEST_QTC_MS = 550.0;
// The T wave ends before this share of the R-R interval after the QRS begins.
constexpr double LONGEST_QT_SHARE = 0.9;
// The QRS complex is searched this many QRS widths either side of R.
constexpr double QRS_REACH = 1.5;

std::vector<double> HannKernel(double width)
{
    int64_t taps = std::max<int64_t>(3, TruncateToInt32(width));
    if (taps % 2 == 0)
        ++taps;
    std::vector<double> k(static_cast<size_t>(taps));
    double sum = 0.0;
    for (int64_t i = 0; i < taps; ++i)
    {
        k[static_cast<size_t>(i)] = 0.5 * (1.0 - std::cos(2.0 * M_PI * static_cast<double>(i + 1) /
                                                           static_cast<double>(taps + 1)));
        sum += k[static_cast<size_t>(i)];
    }
    for (double& v : k)
        v /= sum;
    return k;
}

// The trace smoothed by the kernel, its ends extended by their own samples.
std::vector<double> Smooth(const std::vector<double>& x, const std::vector<double>& k)
{
    const int64_t n = static_cast<int64_t>(x.size());
    const int64_t half = static_cast<int64_t>(k.size()) / 2;
    std::vector<double> y(x.size(), 0.0);
    for (int64_t i = 0; i < n; ++i)
    {
        double sum = 0.0;
        for (int64_t j = -half; j <= half; ++j)
            sum += k[static_cast<size_t>(j + half)] * x[static_cast<size_t>(std::clamp<int64_t>(i + j, 0, n - 1))];
        y[static_cast<size_t>(i)] = sum;
    }
    return y;
}

// Slope per sample over h samples either side (fewer at the ends).
std::vector<double> Slope(const std::vector<double>& x, int64_t h)
{
    const int64_t n = static_cast<int64_t>(x.size());
    std::vector<double> d(x.size(), 0.0);
    for (int64_t i = 0; i < n; ++i)
    {
        const int64_t a = std::max<int64_t>(0, i - h), b = std::min<int64_t>(n - 1, i + h);
        if (b > a)
            d[static_cast<size_t>(i)] = (x[static_cast<size_t>(b)] - x[static_cast<size_t>(a)]) /
                                        static_cast<double>(b - a);
    }
    return d;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    const size_t m = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + static_cast<ptrdiff_t>(m), v.end());
    double median = v[m];
    if (v.size() % 2 == 0)
        median = 0.5 * (median + *std::max_element(v.begin(), v.begin() + static_cast<ptrdiff_t>(m)));
    return median;
}

// A robust standard deviation: 1.4826 median absolute deviations.
double Spread(const std::vector<double>& v)
{
    const double m = Median(v);
    std::vector<double> a(v.size());
    std::transform(v.begin(), v.end(), a.begin(), [m](double x) { return std::fabs(x - m); });
    return 1.4826 * Median(std::move(a));
}

double MedianOf(const std::vector<double>& y, int64_t from, int64_t to)
{
    const int64_t n = static_cast<int64_t>(y.size());
    from = std::clamp<int64_t>(from, 0, n - 1);
    to = std::clamp<int64_t>(to, from + 1, n);
    return Median(std::vector<double>(y.begin() + from, y.begin() + to));
}

// The index of [i0, i1] farthest from the chord between its ends, on the side `side`
// (+1 above, -1 below): where the trace bends from a wave onto a flat stretch.
int64_t Knee(const std::vector<double>& y, int64_t i0, int64_t i1, int side)
{
    if (i1 - i0 < 2)
        return i0;
    const double y0 = y[static_cast<size_t>(i0)], y1 = y[static_cast<size_t>(i1)];
    double best = -std::numeric_limits<double>::infinity();
    int64_t at = i0;
    for (int64_t i = i0; i <= i1; ++i)
    {
        const double chord = y0 + (y1 - y0) * static_cast<double>(i - i0) / static_cast<double>(i1 - i0);
        const double d = side * (y[static_cast<size_t>(i)] - chord);
        if (d > best)
        {
            best = d;
            at = i;
        }
    }
    return at;
}

int SignOf(double v)
{
    return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0);
}

// The settings' derivative trace: a quadratic Savitzky-Golay derivative over
// (2 s + 1) ms through the delay-compensated pass (only its sign is used).
std::vector<double> DerivativeTrace(const std::vector<double>& beat, float rate, double smoothingMs)
{
    CCompChannelSettings settings;
    settings.m_functionType = CCompChannelSettings::FUNCTION_SMOOTHING;
    settings.m_samplingRate = rate;
    settings.SetParameter(1, 2.0);
    settings.SetParameter(2, 0.0);
    settings.SetParameter(3, static_cast<float>(static_cast<float>(2.0 * smoothingMs + 1.0) * rate / 1000.0f));
    settings.SetParameter(4, 2.0);
    CKymFilter filter;
    filter.SetupFromSettings(settings);
    CAutoMarkQueue in(beat.size()), out(beat.size(), 0.0f);
    for (size_t k = 0; k < beat.size(); ++k)
        in[k] = static_cast<float>(beat[k]);
    CFirDelayLine line(filter.GetCoefficients());
    line.FilterQueue(in, out);
    return std::vector<double>(out.begin(), out.end());
}
} // namespace

CECGWaveSearch::CECGWaveSearch(const CAutoMarkQueue& upright, float rate, const std::vector<double>& parameters,
                               double rrMs)
    : m_parameters(parameters), m_rate(rate), m_rr(rrMs > 0.0 && std::isfinite(rrMs) ? rrMs : 0.0),
      m_n(static_cast<int64_t>(upright.size()))
{
    const double qrs = Par(ECGSetting::QRSWidth);
    m_scale = qrs > 0.0 ? qrs / 80.0 : 1.0;
    m_r = TruncateToInt32(Samples(Par(ECGSetting::MaxPR)) + Samples(Par(ECGSetting::PrePBaseline)));
    m_u.assign(upright.begin(), upright.end());
    const std::vector<double> kq = HannKernel(Samples(6.0 * m_scale));
    const std::vector<double> kl = HannKernel(Samples(16.0 * m_scale));
    m_yq = Smooth(m_u, kq);
    m_yl = Smooth(m_u, kl);
    const std::vector<double> kw = HannKernel(Samples(40.0 * m_scale));
    m_yw = Smooth(m_u, kw);
    m_wide_reach = static_cast<int64_t>(kw.size()) / 2;
    const int64_t h = std::max<int64_t>(1, Scaled(4.0));
    m_dq = Slope(m_yq, h);
    m_d = DerivativeTrace(m_u, rate, Par(ECGSetting::DerivativeSmoothing));

    // The noise of the beat: what the light smoothing takes away, and what is left of
    // it in the smoothed trace and in its slope.
    std::vector<double> residual(m_u.size());
    for (size_t k = 0; k < m_u.size(); ++k)
        residual[k] = m_u[k] - m_yl[k];
    const double sigma = Spread(residual);
    double energy = 0.0;
    for (double v : kl)
        energy += v * v;
    // A clean line is flat to the rounding of the smoothing, no more.
    const auto range = std::minmax_element(m_u.begin(), m_u.end());
    const double rounding = m_u.empty() ? 0.0 : 1e-9 * (*range.second - *range.first);
    m_band = std::max(2.0 * sigma * std::sqrt(energy), rounding);
    m_raw_band = std::max(2.0 * sigma, rounding);
    m_refine = static_cast<int64_t>(kl.size()) / 2;
    m_slope_noise = Spread(Slope(Smooth(residual, kq), h));
}

double CECGWaveSearch::Par(size_t k) const
{
    const double v = ParameterOrZero(m_parameters, k);
    return std::isfinite(v) ? v : 0.0;
}

int64_t CECGWaveSearch::Scaled(double ms) const
{
    return static_cast<int64_t>(std::llround(Samples(ms * m_scale)));
}

int64_t CECGWaveSearch::Clamp(int64_t i) const
{
    return std::clamp<int64_t>(i, 0, m_n - 1);
}

int64_t CECGWaveSearch::FarthestExtreme(int64_t from, int64_t to, int64_t half, double level, int only,
                                        int& sign) const
{
    const std::vector<double>& y = m_yw;
    int64_t at = -1;
    double farthest = -1.0;
    sign = 0;
    for (int64_t i = from + 1; i + 1 < to; ++i)
    {
        const int64_t lo = std::max(from, i - half), hi = std::min(to - 1, i + half);
        const double v = y[static_cast<size_t>(i)];
        bool peak = v > y[static_cast<size_t>(lo)] && v > y[static_cast<size_t>(hi)];
        bool trough = v < y[static_cast<size_t>(lo)] && v < y[static_cast<size_t>(hi)];
        for (int64_t j = lo; j <= hi && (peak || trough); ++j)
        {
            peak = peak && y[static_cast<size_t>(j)] <= v;
            trough = trough && y[static_cast<size_t>(j)] >= v;
        }
        const int s = peak ? 1 : (trough ? -1 : 0);
        if (s == 0 || (only != 0 && s != only))
            continue;
        const double d = std::fabs(v - level);
        if (d > farthest)
        {
            farthest = d;
            at = i;
            sign = s;
        }
    }
    return at;
}

int64_t CECGWaveSearch::Refine(int64_t i, int64_t half, int64_t from, int64_t to, int sign) const
{
    const int64_t lo = std::max(from, i - half), hi = std::min(to - 1, i + half);
    int64_t at = i;
    for (int64_t j = lo; j <= hi; ++j)
        if (sign * m_yl[static_cast<size_t>(j)] > sign * m_yl[static_cast<size_t>(at)])
            at = j;
    return at;
}

CECGWaveSearch::CSide CECGWaveSearch::LevelSide(int64_t peak, int64_t far, int sign, double pct) const
{
    CSide side;
    side.index = peak;
    side.baseline = m_yl[static_cast<size_t>(peak)];
    if (far == peak)
        return side;
    const int64_t lo = std::min(far, peak), hi = std::max(far, peak);
    const int64_t knee = Knee(m_yl, lo, hi, -sign);
    const int64_t flat = std::max<int64_t>(1, Scaled(20.0));
    // The level of the beat's own samples beyond the bend (a median: noise does not move it).
    side.baseline = far < peak ? MedianOf(m_u, std::max(lo, knee - flat), knee + 1)
                               : MedianOf(m_u, knee, std::min(hi, knee + flat) + 1);
    const double level = side.baseline + (m_u[static_cast<size_t>(peak)] - side.baseline) * pct / 100.0;
    const auto within = [&](const std::vector<double>& y, int64_t i, double band)
    { return sign * (y[static_cast<size_t>(i)] - level) <= band; };
    const int64_t step = far > peak ? 1 : -1;
    int64_t i = peak;
    while (i != far && !within(m_yl, i, m_band))
        i += step;
    if (i == far && !within(m_yl, i, m_band))
    {
        side.index = knee;
        return side;
    }
    side.reached = true;
    // The smoothing moves the crossing of a steep side a little outward: back to the
    // beat's own first sample at the level, within the smoothing's reach.
    for (int64_t k = 0; k < m_refine && i - step != peak && within(m_u, i - step, m_raw_band); ++k)
        i -= step;
    for (int64_t k = 0; k < m_refine && i != far && !within(m_u, i, m_raw_band); ++k)
        i += step;
    side.index = i;
    return side;
}

void CECGWaveSearch::Find(std::vector<double>& row, ECGWaveFit& fit) const
{
    fit = ECGWaveFit();
    const auto samplesOf = [this](size_t k) { return Samples(Par(k)); };
    const double w = samplesOf(ECGSetting::QRSWidth);
    const double pre = samplesOf(ECGSetting::PrePBaseline);
    const double a = samplesOf(ECGSetting::MaxPR);
    const double b = samplesOf(ECGSetting::MaxRT);
    const double c = samplesOf(ECGSetting::MinRT);
    const int64_t R = m_r, n = m_n;
    const std::vector<double>& u = m_u;
    const auto at = [&u, this](int64_t i) { return u[static_cast<size_t>(Clamp(i))]; };

    // Q and S: the lowest samples within the QRS width before and after R.
    const int64_t width = TruncateToInt32(w);
    double Q = static_cast<double>(R) - w / 2.0, S = static_cast<double>(R) + w / 4.0;
    double qValue = u[static_cast<size_t>(R)], sValue = qValue;
    for (int64_t k = 1; k < width; ++k)
    {
        if (R - k >= 0 && u[static_cast<size_t>(R - k)] < qValue)
        {
            Q = static_cast<double>(R - k);
            qValue = u[static_cast<size_t>(R - k)];
        }
        if (R + k < n && u[static_cast<size_t>(R + k)] < sValue)
        {
            S = static_cast<double>(R + k);
            sValue = u[static_cast<size_t>(R + k)];
        }
    }
    const int64_t q = TruncateToInt32(Q);
    int64_t g = TruncateToInt32(S);

    // The QRS complex by its slopes: the steep samples around R, across the turning
    // points of its waves (and, after R, across the short flat notches of a slurred
    // S wave), then out from the first and last wave's steepest slope to where the
    // slope has fallen to a fifth (a quarter after R) of it.
    const int64_t lo = std::max<int64_t>(1, TruncateToInt32(static_cast<double>(R) - QRS_REACH * w));
    const int64_t hi = std::min<int64_t>(n - 2, TruncateToInt32(static_cast<double>(R) + QRS_REACH * w));
    double steepest = 0.0;
    for (int64_t i = std::max<int64_t>(0, R - width); i <= std::min(n - 1, R + width); ++i)
        steepest = std::max(steepest, std::fabs(m_dq[static_cast<size_t>(i)]));
    const bool sloped = steepest > 0.0 && lo < R && hi > R;
    const double steep = std::max(0.03 * steepest, 5.0 * m_slope_noise);
    const int64_t turn = std::max<int64_t>(1, Scaled(12.0));
    const auto dq = [this](int64_t i) { return m_dq[static_cast<size_t>(i)]; };
    // A walk that stops still farther from the line (before R the beat's median, after R
    // the trace before the complex) than half the complex's largest wave stops inside a
    // wave, on a notch wider than the setting's share of a wider complex: it goes on from
    // the next steep sample, and where none comes before the limit the complex runs past it.
    const auto midWave = [&](int64_t e, double line)
    {
        double largest = 0.0;
        const int64_t from = std::max<int64_t>(0, std::min(e, R - width)), to = std::min(n - 1, std::max(e, R + width));
        for (int64_t i = from; i <= to; ++i)
            largest = std::max(largest, std::fabs(m_yq[static_cast<size_t>(i)] - line));
        return std::fabs(m_yq[static_cast<size_t>(e)] - line) > 0.5 * largest;
    };
    const auto edge = [&](int64_t step, int64_t limit, int64_t gap, double line)
    {
        const auto within = [step, limit](int64_t j) { return step < 0 ? j >= limit : j <= limit; };
        int64_t e = R;
        for (;;)
        {
            int64_t next = -1;
            for (int64_t k = 1; k <= std::max(turn, gap) && within(e + step * k); ++k)
                if (std::fabs(dq(e + step * k)) >= steep)
                {
                    next = e + step * k;
                    break;
                }
            const int64_t k = std::abs(next - e);
            const bool same = next >= 0 && SignOf(dq(next)) == SignOf(dq(e));
            if (next >= 0 && (k == 1 || (same && k <= gap + 1) || (!same && k <= turn + 1)))
            {
                e = next;
                continue;
            }
            if (!midWave(e, line))
                return e;
            do
                e += step;
            while (within(e) && std::fabs(dq(e)) < steep);
            if (!within(e))
                return limit;
        }
    };
    int64_t on = R, off = R;
    if (sloped)
    {
        const int64_t first = edge(-1, lo, 1, Median(m_yq));
        int64_t f1 = first;
        while (f1 + 1 < R && SignOf(dq(f1 + 1)) == SignOf(dq(first)) && std::fabs(dq(f1 + 1)) >= std::fabs(dq(f1)))
            ++f1;
        on = f1;
        while (on > lo && std::fabs(dq(on)) >= 0.2 * std::fabs(dq(f1)) && SignOf(dq(on)) == SignOf(dq(f1)))
            --on;
        if (first <= lo)
            on = lo;
    }
    // The isoelectric line beside the QRS: the trace just before it begins.
    const double B = MedianOf(m_yq, on - Scaled(10.0), on + 1);
    if (sloped)
    {
        // The complex ends after the last slope of its last run that is steep for that
        // run (a slurred S wave's return counts; the slow ST segment after it does not).
        const int64_t last = edge(1, hi, turn, B);
        int64_t runStart = last;
        while (runStart - 1 > R && SignOf(dq(runStart - 1)) == SignOf(dq(last)))
            --runStart;
        double runSteepest = 0.0;
        for (int64_t i = runStart; i <= last; ++i)
            runSteepest = std::max(runSteepest, std::fabs(dq(i)));
        int64_t f2 = last;
        for (int64_t i = last; i >= runStart; --i)
            if (std::fabs(dq(i)) >= 0.3 * runSteepest && std::fabs(dq(i)) >= std::fabs(dq(std::max(i - 1, runStart))) &&
                std::fabs(dq(i)) >= std::fabs(dq(std::min(i + 1, last))))
            {
                f2 = i;
                break;
            }
        off = f2;
        while (off < hi && std::fabs(dq(off)) >= 0.15 * std::fabs(dq(f2)) && SignOf(dq(off)) == SignOf(dq(f2)))
            ++off;
        // A return that slows gradually ends where it bends onto the ST segment, before
        // any wave that turns the other way.
        int64_t bend = off;
        while (bend < hi && !(SignOf(dq(bend)) == -SignOf(dq(f2)) && std::fabs(dq(bend)) >= steep))
            ++bend;
        off = last >= hi ? hi : std::max(off, Knee(m_yq, f2, bend, SignOf(dq(f2))));
        fit.qrsWider = on <= lo || off >= hi;
    }

    // Q begin and S end by the chosen methods, the levels from that line.
    const double A = std::fabs(u[static_cast<size_t>(R)] - B);
    const double qMethod = Par(ECGSetting::QBeginMethod), sMethod = Par(ECGSetting::SEndMethod);
    const double lq = B + A * Par(ECGSetting::QBeginPercent) / 100.0;
    const double ls = sMethod == LEVEL_METHOD ? B + A * Par(ECGSetting::SEndPercent) / 100.0 : B;
    int64_t d = -1, e2 = -1;
    for (int64_t k = 1; k < width; ++k)
    {
        if (qMethod == LEVEL_METHOD)
        {
            if (d == -1 && k <= q && at(q - k) >= lq)
                d = q - k;
        }
        else if (qMethod == QS_MINIMUM)
            d = q;
        else if (qMethod == QS_NEGATIVE)
        {
            if (d == -1 && k <= R && at(R - k) <= lq)
                d = R - k;
        }
        if (sMethod == LEVEL_METHOD)
        {
            if (e2 == -1 && k <= g && g + k < n && at(g + k) >= ls)
                e2 = g + k;
        }
        else if (sMethod == QS_MINIMUM)
            e2 = g;
        else if (sMethod == QS_NEGATIVE)
        {
            if (e2 == -1 && R + k < n && at(R + k) <= ls)
            {
                e2 = R + k;
                g = R + k;
            }
        }
    }
    if (qMethod == QS_SLOPE)
        d = on;
    if (sMethod == QS_SLOPE)
        e2 = off;
    const int64_t Qb = d > 0 ? d : q;
    const int64_t E = e2 > 0 ? e2 : g;

    // The T window: from the end of the QRS (and "Minumum R-T") to "Maximum R-T", or
    // sooner where the beat's rate lets the next beat's P wave begin.
    const int64_t settingEnd = TruncateToInt32(static_cast<double>(R) + b);
    int64_t end = std::min<int64_t>(n, settingEnd);
    bool endBySetting = true;
    if (m_rr > 0.0)
    {
        const double longest = std::min(Samples(LONGEST_QTC_MS * std::sqrt(m_rr / 1000.0)),
                                        LONGEST_QT_SHARE * Samples(m_rr));
        const int64_t limit = TruncateToInt32(static_cast<double>(Qb) + longest);
        if (limit < end)
        {
            end = limit;
            endBySetting = false;
        }
    }
    end = std::clamp<int64_t>(end, 1, n);
    const int64_t start =
        std::min(end - 1, std::max({std::min<int64_t>(end, TruncateToInt32(static_cast<double>(R) + c)), E, off}));
    const bool invertedT = Par(ECGSetting::InvertedT) > 0.0;
    int tSign = 0;
    // The broad smoothing carries the QRS into the first samples after it: the T wave
    // turns beyond them.
    const int64_t turning = FarthestExtreme(std::min(end - 1, start + m_wide_reach), end,
                                            std::max<int64_t>(1, Scaled(30.0)), B, invertedT ? -1 : 0, tSign);
    const bool tInside = turning >= 0;
    double tBegin = -1.0, tPeak = static_cast<double>(start), tEnd = -1.0;
    double tBaseline = B;
    bool tEnded = true;
    if (!tInside)
    {
        // No wave turns inside the window: the first two runs of the derivative's sign
        // from its start.
        const auto signRun = [this, end](int64_t i)
        {
            const bool rising = m_d[static_cast<size_t>(Clamp(i))] > 0.0;
            do
                ++i;
            while (i < end && (rising ? m_d[static_cast<size_t>(i)] > 0.0 : m_d[static_cast<size_t>(i)] < 0.0));
            return i;
        };
        int64_t i = signRun(start);
        tBegin = static_cast<double>(i - 1);
        i = signRun(i);
        tEnd = static_cast<double>(i - 1);
        tPeak = (tBegin + tEnd) / 2.0;
    }
    else
    {
        const int64_t T = Refine(turning, Scaled(15.0), start, end, tSign);
        tPeak = static_cast<double>(T);
        const double tEndMethod = Par(ECGSetting::TEndMethod), tBeginMethod = Par(ECGSetting::TBeginMethod);
        // "dvdt zero": past the run of the derivative that leaves the wave's peak, then
        // the run back toward it (each the other way round for an inverted wave).
        const auto pastRuns = [this](int64_t i, int64_t to, int sign)
        {
            while (i < to && sign * m_d[static_cast<size_t>(i)] < 0.0)
                ++i;
            while (i < to && sign * m_d[static_cast<size_t>(i)] > 0.0)
                ++i;
            return i;
        };
        if (tEndMethod == LEVEL_METHOD)
        {
            const CSide side = LevelSide(T, end - 1, tSign, Par(ECGSetting::TEndPercent));
            tEnd = static_cast<double>(side.index);
            tBaseline = side.baseline;
            // Ended close to the window's end: the window cut it there.
            tEnded = side.reached && side.index < end - 1 - Scaled(20.0);
        }
        else if (tEndMethod == DERIVATIVE_METHOD)
            tEnd = static_cast<double>(pastRuns(T, end, tSign));
        if (tBeginMethod == LEVEL_METHOD)
        {
            const CSide side = LevelSide(T, std::min(E, T), tSign, Par(ECGSetting::TBeginPercent));
            if (side.index > E)
                tBegin = static_cast<double>(side.index);
        }
        else if (tBeginMethod == DERIVATIVE_METHOD)
            tBegin = static_cast<double>(pastRuns(start, end, tSign));
        if (tBegin < 0.0)
            tBegin = static_cast<double>(E + 1);
        if (tBegin >= tPeak)
            tPeak = tBegin + 1.0;
    }
    if (endBySetting)
    {
        // A wave past the window, before the next beat's P wave could begin, farther
        // from the T wave's baseline than the T wave found: the real T wave lies beyond.
        int64_t reach = n;
        if (m_rr > 0.0)
            reach = std::min<int64_t>(
                n, TruncateToInt32(static_cast<double>(Qb) +
                                   std::min(Samples(LONGEST_QTC_MS * std::sqrt(m_rr / 1000.0)),
                                            LONGEST_QT_SHARE * Samples(m_rr))));
        const double found = std::fabs(m_yw[static_cast<size_t>(Clamp(TruncateToInt32(tPeak)))] - tBaseline);
        bool beyond = false;
        for (int64_t i = end; i < reach && !beyond; ++i)
            beyond = std::fabs(m_yw[static_cast<size_t>(i)] - tBaseline) > found;
        fit.tWaveCut = !tInside || !tEnded || beyond;
        fit.cycleCut = fit.tWaveCut && n < settingEnd;
    }

    // The P window: from "Maximum P-R" (and past the pre-P stretch), or from where the
    // previous beat's T wave ended, to the QRS.
    const int64_t U = TruncateToInt32(static_cast<double>(R) - a);
    int64_t pStart = std::max<int64_t>({U + 1, 1, static_cast<int64_t>(std::floor(pre)) + 1});
    bool pBySetting = true;
    const double tEndIndex = tEnd >= 0.0 ? tEnd : static_cast<double>(end - 1);
    if (m_rr > 0.0)
    {
        const int64_t previous = TruncateToInt32(tEndIndex - Samples(m_rr)) + 1;
        if (previous > pStart)
        {
            pStart = previous;
            pBySetting = false;
        }
    }
    pStart = std::min(pStart, Qb);
    int pSign = 0;
    // The broad smoothing carries the QRS back into the last samples before it.
    const int64_t pStop = std::max(pStart + 1, Qb - m_wide_reach);
    int64_t P = FarthestExtreme(pStart, pStop, std::max<int64_t>(1, Scaled(20.0)), B, 0, pSign);
    if (P < 0)
    {
        P = pStart;
        for (int64_t i = pStart; i < pStop; ++i)
            if (std::fabs(m_yw[static_cast<size_t>(i)] - B) > std::fabs(m_yw[static_cast<size_t>(P)] - B))
                P = i;
        pSign = m_yw[static_cast<size_t>(P)] >= B ? 1 : -1;
    }
    else
        P = Refine(P, Scaled(10.0), pStart, Qb, pSign);

    int64_t pEnd = -1, pBegin = -1;
    bool pBegan = true;
    const double pEndMethod = Par(ECGSetting::PEndMethod), pBeginMethod = Par(ECGSetting::PBeginMethod);
    if (pEndMethod == LEVEL_METHOD)
        pEnd = LevelSide(P, Qb, pSign, Par(ECGSetting::PEndPercent)).index;
    else if (pEndMethod == DERIVATIVE_METHOD)
    {
        // The slope back at zero after the peak (a flat PR segment counts).
        for (int64_t i = P + 2; i < Qb && pEnd < 0; ++i)
            if (pSign * m_d[static_cast<size_t>(i)] >= 0.0)
                pEnd = i - 1;
    }
    if (pEnd < 0)
        pEnd = (Qb + P) / 2;
    if (pBeginMethod == LEVEL_METHOD)
    {
        const CSide side = LevelSide(P, pStart, pSign, Par(ECGSetting::PBeginPercent));
        pBegin = side.index;
        pBegan = side.reached && side.index > pStart + Scaled(10.0);
    }
    else if (pBeginMethod == DERIVATIVE_METHOD)
    {
        for (int64_t i = P - 2; i > pStart && pBegin < 0; --i)
            if (pSign * m_d[static_cast<size_t>(i)] <= 0.0)
                pBegin = i + 1;
        pBegan = pBegin >= 0;
    }
    if (pBegin < 1)
        pBegin = std::max<int64_t>(U, 1);
    // The P wave found at the window's first samples, or reaching back past them: it
    // lies before Maximum P-R.
    fit.pWaveCut = pBySetting && (!pBegan || P <= pStart + Scaled(20.0));
    // The pre-P baseline gives the isoelectric line only when the previous T wave has
    // ended within its first half.
    fit.prePOnT = Par(ECGSetting::IsoelectricLine) == 1.0 && m_rr > 0.0 && tEndIndex - Samples(m_rr) > pre / 2.0;

    row[ROW_P_BEGIN] = static_cast<double>(pBegin);
    row[ROW_P_PEAK] = static_cast<double>(P);
    row[ROW_P_END] = static_cast<double>(pEnd);
    row[ROW_Q_BEGIN] = static_cast<double>(Qb);
    row[ROW_Q] = Q;
    row[ROW_R] = static_cast<double>(R);
    row[ROW_S] = S;
    row[ROW_S_END] = static_cast<double>(E);
    row[ROW_T_BEGIN] = tBegin;
    row[ROW_T_PEAK] = tPeak;
    row[ROW_T_END] = tEnd;

    // Every landmark inside [0, end - 1].
    if (row[ROW_T_END] < 0.0)
        row[ROW_T_END] = static_cast<double>(end - 1);
    for (size_t k = ROW_P_BEGIN; k <= ROW_T_END; ++k)
    {
        if (row[k] >= static_cast<double>(end))
            row[k] = static_cast<double>(end - 1);
        if (!(row[k] >= 0.0))
            row[k] = 0.0;
    }
    // No interval or duration negative: the P wave begins before it ends and before
    // the QRS begins, the T wave once the S wave has ended, and it holds its peak.
    row[ROW_P_BEGIN] = std::min({row[ROW_P_BEGIN], row[ROW_P_END], row[ROW_Q_BEGIN]});
    row[ROW_P_END] = std::min(row[ROW_P_END], row[ROW_Q_BEGIN]);
    row[ROW_P_PEAK] = std::clamp(row[ROW_P_PEAK], row[ROW_P_BEGIN], row[ROW_P_END]);
    row[ROW_T_BEGIN] = std::max(row[ROW_T_BEGIN], row[ROW_S_END]);
    row[ROW_T_PEAK] = std::max(row[ROW_T_PEAK], row[ROW_T_BEGIN]);
    row[ROW_T_END] = std::max(row[ROW_T_END], row[ROW_T_PEAK]);
}

wxString CECGWaveSearch::FitNote(const std::vector<ECGWaveFit>& fits, const std::vector<double>& parameters)
{
    if (fits.empty())
        return wxString();
    size_t t = 0, cycle = 0, qrs = 0, p = 0, prep = 0;
    for (const ECGWaveFit& f : fits)
    {
        t += f.tWaveCut;
        cycle += f.cycleCut;
        qrs += f.qrsWider;
        p += f.pWaveCut;
        prep += f.prePOnT;
    }
    // A setting that cannot hold the waves fails on most groups' beats, not on one
    // group's noise.
    const auto most = [&fits](size_t count) { return 2 * count > fits.size(); };
    const auto ms = [&parameters](size_t k) { return static_cast<int>(std::lround(ParameterOrZero(parameters, k))); };
    wxArrayString cut;
    if (most(t))
        cut.Add(most(cycle) ? wxString::Format(_("T wave past the beat window (Cycle Duration %d ms)"),
                                                  ms(ECGSetting::CycleDuration))
                               : wxString::Format(_("T wave past Maximum R-T (%d ms)"), ms(ECGSetting::MaxRT)));
    if (most(qrs))
        cut.Add(wxString::Format(_("QRS wider than Typical QRS width (%d ms) allows"), ms(ECGSetting::QRSWidth)));
    if (most(p))
        cut.Add(wxString::Format(_("P wave before Maximum P-R (%d ms)"), ms(ECGSetting::MaxPR)));
    wxString note;
    if (!cut.empty())
    {
        note << _("Settings do not hold these waves:") << wxS(" ");
        for (size_t k = 0; k < cut.size(); ++k)
            note << (k ? wxS("; ") : wxS("")) << cut[k];
        note << wxS(". ") << (cut.size() > 1 ? _("Raise them or Load Presets...") : _("Raise it or Load Presets..."));
    }
    if (most(prep))
        note << (note.empty() ? wxS("") : wxS(" "))
             << wxString::Format(_("Pre-P Baseline (%d ms) lies on the previous T wave: shorten it or Maximum P-R "
                                   "(%d ms)."),
                                 ms(ECGSetting::PrePBaseline), ms(ECGSetting::MaxPR));
    return note;
}
