// Calcium transient parameters: one vector of 40 values per transient peak.
#include "analysis/AutoMarkCalculation.h"
#include "analysis/CurveFit.h"
#include "analysis/OfflineCalcData.h"

#include <algorithm>
#include <cmath>

namespace
{
// Slots of the calcium vector that the steps below fill by name.
enum CalciumSlot : size_t
{
    // The last three names are the first slots of groups: 29 to 31 and 32 to 35 for the
    // exponential fits, 36 to 38 for the line. Slot 24 is unnamed and stays 0.
    CA_MARKER = 0, CA_TIME = 1, CA_FREQUENCY = 2, CA_MAXIMUM = 3, CA_MINIMUM = 4, CA_MAX_SLOPE = 5,
    CA_MIN_SLOPE = 6, CA_MEAN = 7, CA_AMPLITUDE = 8, CA_RISE = 9, CA_FALL = 10, CA_MIN_TO_MAX = 11,
    CA_PERIOD = 12, CA_AREA = 13, CA_TAU_W = 14, CA_TAU_L = 15, CA_TAU_G = 16, CA_TAU_M = 17,
    CA_SLOPE_A = 18, CA_SLOPE_B = 19, CA_TIME_A = 20, CA_TIME_B = 21, CA_TIME_BASELINE = 22,
    CA_BASELINE = 23, CA_MIN_INDEX = 25, CA_MAX_SLOPE_INDEX = 26, CA_PEAK_INDEX = 27,
    CA_MIN_SLOPE_INDEX = 28, CA_EXP = 29, CA_EXP_OFFSET = 32, CA_LINE = 36, CA_FIT_END = 39,
};
} // namespace

// Cuts a cycle window around the peak, takes the baseline from it, and measures the rise backwards
// and the decay forwards from the peak. The marker is set once the window has been accepted, so a
// rejected call returns zeros throughout.
std::vector<double> CAutoMarkCalculation::CalculateCalciumParameters(const COfflineCalcData& record,
                                                                     const CAutoMarkQueue& x,
                                                                     const CAutoMarkQueue& dx, float rate,
                                                                     int32_t peak)
{
    std::vector<double> v(CALCIUM_SLOTS, 0.0);
    const int64_t N = static_cast<int64_t>(x.size());
    const double r = rate;
    if (!(rate > 0.0f) || peak < 0 || peak >= N)
        return v;
    const double cycle = r * record.GetParameter(6);
    // Written as a negation so that a NaN is rejected too, before the conversion to an integer
    // below.
    if (!(cycle < 2.0e9))
        return v;
    const int64_t C = static_cast<int64_t>(cycle);
    const int64_t K = peak;
    // The window begins 30 percent of a cycle before the peak. With C = 1000 and K = 5000 it is
    // [4700, 5700); with K = 100 it is [0, 1000). The end of the data may shorten it, and
    // frequency, period and mean then follow the shorter n. K stays inside the window.
    const int64_t a = std::max<int64_t>(K - static_cast<int64_t>(0.3 * static_cast<double>(C)), 0);
    const int64_t e = std::min<int64_t>(a + C, N);
    const int64_t n = e - a;
    if (n <= 1 || static_cast<int64_t>(dx.size()) < e)
        return v;
    auto X = [&x](int64_t i) { return x[static_cast<size_t>(i)]; };
    auto D = [&dx](int64_t i) { return static_cast<double>(dx[static_cast<size_t>(i)]); };

    v[CA_PEAK_INDEX] = static_cast<double>(K);
    v[CA_MIN_INDEX] = static_cast<double>(a);

    // Baseline: single-precision mean over its window. A window without a sample
    // before the cycle end has no mean; the baseline is then 0, as for an empty window.
    float u = 0.0f;
    // Both bounds are seconds counted from the window start, not from the peak: 0 and 0.1 at a
    // rate of 1000 with a = 4700 average samples 4700 to 4799.
    const double from = r * record.GetParameter(3) + static_cast<double>(a);
    const double to = r * record.GetParameter(4) + static_cast<double>(a);
    if (to > from && from < static_cast<double>(e))
    {
        const float limit = static_cast<float>(to);
        float sum = 0.0f;
        int64_t count = 0;
        for (int64_t i = std::max<int64_t>(static_cast<int64_t>(from), 0);
             static_cast<float>(i) < limit && i < e; ++i, ++count)
            sum += X(i);
        if (count > 0)
            u = sum / static_cast<float>(count);
    }
    v[CA_BASELINE] = u;

    double meanSum = 0.0;
    // The minimum is sought before the peak alone. If no sample there is lower than the peak, J
    // stays X(K), the amplitude is 0 and the index stays at a.
    float J = X(K);
    double F = 0.0;
    int64_t minIndex = a, maxSlopeIndex = a;
    for (int64_t i = a; i < K; ++i)
    {
        meanSum += static_cast<double>(X(i) - u);
        if (X(i) < J)
        {
            J = X(i);
            minIndex = i;
        }
        if (D(i) > F)
        {
            F = D(i);
            maxSlopeIndex = i;
        }
    }
    // Starting from 0 lets negative slopes alone count. d is also where Tau M and the fits begin;
    // without a fall it stays at a, still a valid index.
    double G = 0.0;
    int64_t d = a;
    for (int64_t i = K; i < e; ++i)
    {
        meanSum += static_cast<double>(X(i) - u);
        if (D(i) < G)
        {
            G = D(i);
            d = i;
        }
    }
    v[CA_MIN_INDEX] = static_cast<double>(minIndex);
    v[CA_MAX_SLOPE_INDEX] = static_cast<double>(maxSlopeIndex);
    v[CA_MIN_SLOPE_INDEX] = static_cast<double>(d);

    const double A = static_cast<double>(X(K)) - u;
    v[CA_MEAN] = meanSum / static_cast<double>(n);
    v[CA_MARKER] = 1.0;
    v[CA_FREQUENCY] = r / static_cast<double>(n);
    v[CA_MAXIMUM] = A;
    v[CA_MINIMUM] = static_cast<double>(J) - u;
    v[CA_MAX_SLOPE] = F;
    v[CA_MIN_SLOPE] = G;
    v[CA_TIME] = static_cast<double>(K) / r;
    // Measured from the minimum, while CA_MAXIMUM is measured from the baseline: a peak of 1.5, a
    // baseline of 1.0 and a minimum of 0.9 give 0.6 and 0.5.
    v[CA_AMPLITUDE] = static_cast<double>(X(K)) - J;

    float low = 0.0f, high = 0.0f;
    // The levels serve both the rise and the fall. For u = 1.0 and A = 0.5 the default gives 1.05
    // and 1.45.
    switch (static_cast<int>(record.GetParameter(7)))
    {
    case 1:
        low = static_cast<float>(u + 0.05 * A);
        high = static_cast<float>(u + 0.95 * A);
        break;
    case 2:
        low = u;
        high = X(K);
        break;
    default:
        low = static_cast<float>(u + 0.1 * A);
        high = static_cast<float>(u + 0.9 * A);
        break;
    }

    // 0 can mean "not found" because j stays above a and so is at least 1. Going back from the
    // peak finds the crossings nearest to it; if one is missing, the rise is the time from minimum
    // to peak.
    int64_t P = 0, H = 0;
    for (int64_t j = K; j > a && (P == 0 || H == 0); --j)
    {
        if (P == 0 && X(j) <= low)
            P = j;
        if (H == 0 && X(j) <= high)
            H = j;
    }
    const double minToMax = static_cast<double>(K - minIndex) / r;
    v[CA_RISE] = (P >= 1 && H >= 1) ? static_cast<double>(H - P) / r : minToMax;
    v[CA_MIN_TO_MAX] = minToMax;
    v[CA_PERIOD] = static_cast<double>(n) / r;

    // Area of the transient above the baseline: trapezoids over the cycle window.
    double area = 0.0;
    for (int64_t i = a + 1; i < e; ++i)
        area += (0.5 * (static_cast<double>(X(i)) + X(i - 1)) - u) / r;
    v[CA_AREA] = area;

    // Decay crossings, side by side.
    const double levelA = u + (100.0 - record.GetParameter(1)) * A / 100.0;
    const double levelB = u + (100.0 - record.GetParameter(2)) * A / 100.0;
    bool foundA = false, foundB = false, foundBase = false;
    int64_t Fh = 0, Fl = 0;
    // Each condition records its first crossing only, and the loop ends early once all five are
    // met. A level never reached leaves its slots at 0.
    for (int64_t i = K + 1; i < e && !(foundA && foundB && foundBase && Fh != 0 && Fl != 0); ++i)
    {
        const double xi = X(i);
        const double later = static_cast<double>(i - K) / r;
        if (!foundA && xi <= levelA)
        {
            foundA = true;
            v[CA_SLOPE_A] = D(i);
            v[CA_TIME_A] = later;
        }
        if (!foundB && xi <= levelB)
        {
            foundB = true;
            v[CA_SLOPE_B] = D(i);
            v[CA_TIME_B] = later;
        }
        if (!foundBase && X(i) <= u)
        {
            foundBase = true;
            v[CA_TIME_BASELINE] = later;
        }
        if (Fh == 0 && X(i) <= high)
            Fh = i;
        if (Fl == 0 && X(i) <= low)
            Fl = i;
    }
    // Unlike the rise, a fall without both crossings has no substitute and is marked -1.
    v[CA_FALL] = (Fh >= 1 && Fl >= 1) ? static_cast<double>(Fl - Fh) / r : -1.0;

    // Tau M: from the steepest fall to half the way down to the minimum.
    const float half = J + (X(d) - J) / 2.0f;
    for (int64_t j = d + 1; j < e; ++j)
        if (X(j) < half)
        {
            v[CA_TAU_M] = static_cast<double>(j - d) / r;
            break;
        }

    // Decay stretch from the steepest fall down to the fit level; values shifted up
    // when the minimum is negative, so that the logarithms of the fits exist.
    const float fitLevel = static_cast<float>(u + record.GetParameter(0) * A / 100.0);
    // A minimum of -0.2 gives a shift of 0.4, which lifts that value to 0.2.
    const double shift = J < 0.0f ? 2.0 * std::fabs(static_cast<double>(J)) : 0.0;
    std::vector<double> values, slopes, times;
    for (int64_t i = d; i < e; ++i)
    {
        if (X(i) <= fitLevel)
        {
            v[CA_FIT_END] = static_cast<double>(i);
            break;
        }
        values.push_back(static_cast<double>(X(i)) + shift);
        slopes.push_back(D(i));
        // Evaluated before the push, so the first sample lies at 1 / r rather than at 0.
        times.push_back(static_cast<double>(times.size() + 1) / r);
    }

    CCurveFit fit;
    double correlation = 0.0, residual = 0.0, tau = 0.0;
    std::vector<double> c;
    // The exponential fits store b, a (and the offset c) and the correlation from
    // `slots` on; their time constant is -1 / b, or -1 when the fit fails or b is 0.
    auto exponential = [&](int32_t model, size_t coefficients, size_t slots, size_t tauSlot) {
        // Set first, so that the early return and a refused time constant both leave -1 behind.
        v[tauSlot] = -1.0;
        if (fit.Fit(model, times, values, correlation, residual, c) != 0 || c.size() < coefficients)
            return;
        v[slots] = c[1];
        v[slots + 1] = c[0];
        if (coefficients > 2)
            v[slots + 2] = c[2];
        v[slots + coefficients] = correlation;
        if (CCurveFit::TimeConstant(c, tau))
            v[tauSlot] = tau;
    };
    exponential(CURVE_FIT_EXPONENTIAL, 2, CA_EXP, CA_TAU_W);
    exponential(CURVE_FIT_EXPONENTIAL_OFFSET, 3, CA_EXP_OFFSET, CA_TAU_L);
    v[CA_TAU_G] = -1.0;
    // Here the slope is fitted against the value, not against time. In an exponential decay the
    // two are linearly related with a gradient of -1 / tau, so c[1] = -5 gives 0.2. The shift
    // moves the line sideways without changing its gradient.
    if (fit.Fit(CURVE_FIT_LINE, values, slopes, correlation, residual, c) == 0 && c.size() >= 2)
    {
        v[CA_LINE] = c[1];
        v[CA_LINE + 1] = static_cast<float>(c[0]);
        v[CA_LINE + 2] = correlation;
        const double g = -1.0 / c[1];
        // A gradient of 0 makes g infinite; the slot then keeps -1.
        if (std::isfinite(g))
            v[CA_TAU_G] = g;
    }
    return v;
}
