// Lymphatic contraction cycle parameters: one vector of 19 values per contraction.
#include "analysis/AutoMarkCalculation.h"
#include "analysis/OfflineCalcData.h"

#include <algorithm>
#include <limits>

namespace
{
enum LymphSlot : size_t
{
    LY_TIME = 1, LY_PERIOD = 2, LY_FREQUENCY = 3, LY_SYSTOLE = 4, LY_DIASTOLE = 5, LY_CYCLE = 6,
    LY_AMPLITUDE = 7, LY_MAX_SLOPE = 8, LY_MIN_SLOPE = 9, LY_AMP_FREQUENCY = 10, LY_SYS_AREA = 11,
    LY_DIAS_AREA = 12, LY_MAX_SLOPE_INDEX = 14, LY_PEAK = 15, LY_MIN_SLOPE_INDEX = 16, LY_START = 17,
    LY_END = 18,
};
} // namespace

std::vector<double> CAutoMarkCalculation::CalculateCycleParameters(const COfflineCalcData& record,
                                                                   const CAutoMarkQueue& x, const CAutoMarkQueue& dx,
                                                                   float rate, int32_t previous, int32_t current,
                                                                   int32_t next, int32_t floor)
{
    std::vector<double> v(LYMPH_SLOTS, 0.0);
    const int64_t N = static_cast<int64_t>(x.size());
    const int64_t b = previous, c = current, d = next;
    if (d - b <= 1 || d > N)
        return v;
    // Beyond what the rule above refuses: peaks out of order, or a derivative that does
    // not cover the span, would make the searches read outside the queues.
    if (b < 0 || c < b || c >= d || c >= N || static_cast<int64_t>(dx.size()) < d || !(rate > 0.0f))
        return v;
    auto X = [&x](int64_t i) { return static_cast<double>(x[static_cast<size_t>(i)]); };
    auto D = [&dx](int64_t i) { return static_cast<double>(dx[static_cast<size_t>(i)]); };
    const double r = rate;

    v[LY_PEAK] = static_cast<double>(c);
    double H = X(c);
    int64_t trough = c;
    for (int64_t k = b; k < c; ++k)
        if (X(k) < H)
        {
            H = X(k);
            trough = k;
        }
    const double V = (X(c) - H) / 10.0;

    // A contraction starts where the derivative last turned up before the run above the
    // ten-percent level that ends at its peak; `fallback` when it never turned up after
    // `floor`.
    auto contractionStart = [&](int64_t peakIndex, int64_t floor, int64_t fallback) {
        int64_t run = peakIndex;
        while (run - 1 > floor && X(run - 1) - H > V)
            --run;
        for (int64_t k = run - 2; k > floor; --k)
            if (D(k) < 0.0)
                return k;
        return fallback;
    };
    const int64_t I = contractionStart(c, trough, trough);
    const int64_t f = contractionStart(d, c, d); // the next contraction's start ends this cycle
    v[LY_START] = static_cast<double>(I);
    v[LY_END] = static_cast<double>(f);

    const float period = static_cast<float>(f - I) / rate;
    v[LY_PERIOD] = period;
    v[LY_CYCLE] = period;
    v[LY_TIME] = static_cast<float>(I) / rate;
    v[LY_FREQUENCY] = 60.0 / period;
    v[LY_SYSTOLE] = static_cast<double>(c - I);
    v[LY_DIASTOLE] = static_cast<double>(f - c);

    // f may be the next peak at the channel's end; the derivative is read below it.
    double largest = -std::numeric_limits<double>::max(), smallest = std::numeric_limits<double>::max();
    int64_t largestAt = I, smallestAt = I;
    for (int64_t k = I; k < f; ++k)
    {
        if (D(k) > largest)
        {
            largest = D(k);
            largestAt = k;
        }
        if (D(k) < smallest)
        {
            smallest = D(k);
            smallestAt = k;
        }
    }
    v[LY_MAX_SLOPE] = largest;
    v[LY_MIN_SLOPE] = smallest;
    v[LY_MAX_SLOPE_INDEX] = static_cast<double>(largestAt);
    v[LY_MIN_SLOPE_INDEX] = static_cast<double>(smallestAt);

    const double before =
        std::clamp(r * record.GetParameter(2), 0.0, static_cast<double>(std::max<int64_t>(I - std::max(floor, 0), 0)));
    const int64_t s0 = I - static_cast<int64_t>(before);
    double baseline = 0.0;
    for (int64_t k = s0; k <= I; ++k)
        baseline += X(k);
    baseline /= static_cast<double>(I - s0 + 1);
    v[LY_AMPLITUDE] = X(c) - baseline;
    v[LY_AMP_FREQUENCY] = v[LY_AMPLITUDE] * v[LY_FREQUENCY];

    // Trapezoids of the raw signal; a cycle end at the channel's end takes the last sample.
    auto area = [&](int64_t from, int64_t to) {
        double sum = 0.0;
        for (int64_t k = from; k < to; ++k)
            sum += X(k);
        return (sum + (X(std::min(to, N - 1)) - X(from)) / 2.0) / r;
    };
    v[LY_SYS_AREA] = area(I, c);
    v[LY_DIAS_AREA] = area(c, f);
    return v;
}
