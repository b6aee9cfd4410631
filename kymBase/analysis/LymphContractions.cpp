// Lymphatic contraction cycles of one displayed channel.
#include "analysis/LymphContractions.h"

#include "analysis/OfflineCalcData.h"

#include <algorithm>
#include <cmath>

namespace
{
// Positions in a row of CalculateCycleParameters. FindLymphCycles turns entries 4 and 5 into
// seconds but leaves 17 and 18 in samples, which LymphTotals counts on when it divides by the
// rate.
constexpr size_t LYMPH_START = 17;
constexpr size_t LYMPH_END = 18;
constexpr size_t LYMPH_SYSTOLE = 4;
constexpr size_t LYMPH_DIASTOLE = 5;
} // namespace

SLymphDerivative LymphContractionDerivative(const CAutoMarkQueue& x, float rate, int32_t halfWidth)
{
    SLymphDerivative d;
    const auto n = static_cast<int64_t>(x.size());
    d.raw = CAutoMarkQueue(x.size(), 0.0f);
    d.smoothed = CAutoMarkQueue(x.size(), 0.0f);
    if (n == 0)
        return d;
    // One factor 3 turns the sums into means, the other is their distance in samples. A ramp
    // rising 1 per sample at rate 100 gives a difference of 9, so a slope of 100.
    const float step = rate / 9.0f;
    auto at = [&x](int64_t i) { return i < 0 ? 0.0 : static_cast<double>(x[static_cast<size_t>(i)]); };
    auto sum3 = [&at](int64_t i) { return at(i) + at(i - 1) + at(i - 2); };
    for (int64_t i = 10; i < n; ++i)
        d.raw[static_cast<size_t>(i)] = static_cast<float>((sum3(i) - sum3(i - 3)) * static_cast<double>(step));

    // With n = 10 and a half-width of 8, h becomes 4: samples 4 and 5 are averaged over nine
    // values and the rest are copied.
    const int64_t h = std::clamp<int64_t>(halfWidth, 0, (n - 1) / 2);
    d.half_width = static_cast<int32_t>(h);
    for (int64_t k = 0; k < n; ++k)
    {
        if (k < h || k >= n - h)
        {
            // Skips the update below, so an unaveraged edge value never sets an extreme.
            d.smoothed[static_cast<size_t>(k)] = d.raw[static_cast<size_t>(k)];
            continue;
        }
        float sum = 0.0f;
        for (int64_t j = k - h; j <= k + h; ++j)
            sum += d.raw[static_cast<size_t>(j)];
        const float mean = sum / static_cast<float>(2 * h + 1);
        d.smoothed[static_cast<size_t>(k)] = mean;
        d.largest = std::max(d.largest, mean);
        d.smallest = std::min(d.smallest, mean);
    }
    return d;
}

float LymphThreshold(float extreme, double sensitivity)
{
    // Not-a-number and infinity also become 1. An extreme of -8 gives -2 at sensitivity 4 and
    // stays -8 at 0.5.
    const double divisor = std::isfinite(sensitivity) && sensitivity >= 1.0 ? sensitivity : 1.0;
    return static_cast<float>(extreme / divisor);
}

SLymphCycles FindLymphCycles(const COfflineCalcData& record, const CAutoMarkQueue& x, const CAutoMarkQueue& derivative,
                             float rate, float upper, float lower, double cursor1, double cursor2, int32_t floor)
{
    SLymphCycles c;
    const auto n = static_cast<int32_t>(std::min<size_t>(x.size(), INT32_MAX));
    auto whole = [](double v) { return std::isfinite(v) ? static_cast<int32_t>(std::clamp(v, -1.0, 2.0e9)) : -1; };
    const int32_t a = whole(cursor1), b = whole(cursor2);
    // Cursors 500 and -1 give 0 to 500 in either order; two absent ones leave end at -1, which the
    // next test widens to n.
    c.start = std::max(std::min(a, b), 0);
    c.end = std::max(a, b);
    if (c.end < c.start)
        c.end = n;
    c.start = std::min(c.start, n);
    c.end = std::min(c.end, n);
    // The selection is already set, so it is returned even without cycles.
    if (n == 0 || derivative.size() != x.size() || !(rate > 0.0f))
        return c;

    CAutoMarkCalculation calc;
    calc.FindCycles(x, derivative, c.peaks, n, upper, lower, c.start, c.end, 0, nullptr);
    int32_t longest = 0;
    // The last peak only closes the cycle before it: four peaks give three rows.
    for (size_t i = 0; i + 1 < c.peaks.size(); ++i)
    {
        const int32_t previous = i > 0 ? c.peaks[i - 1] : std::clamp(floor, 0, c.peaks[i]);
        std::vector<double> row =
            calc.CalculateCycleParameters(record, x, derivative, rate, previous, c.peaks[i], c.peaks[i + 1], floor);
        // The window shows both durations as seconds, as its other times.
        row[LYMPH_SYSTOLE] /= rate;
        row[LYMPH_DIASTOLE] /= rate;
        longest = std::max(longest, static_cast<int32_t>(row[LYMPH_END] - row[LYMPH_START]));
        c.rows.push_back(std::move(row));
    }
    // Rounded down: a longest cycle of 333 samples gives 399; without rows it is 0.
    c.window_length = static_cast<int32_t>(1.2 * longest);
    return c;
}

std::optional<SLymphTotals> LymphTotals(const std::vector<std::vector<double>>& rows, float rate)
{
    if (rows.size() < 2 || !(rate > 0.0f))
        return std::nullopt;
    // Gaps between rows count too. Three rows from sample 100 to 1600 at rate 100 give 15 s, so 12
    // per minute.
    const float period = static_cast<float>(rows.back()[LYMPH_END] - rows.front()[LYMPH_START]) / rate;
    if (!(period > 0.0f))
        return std::nullopt;
    SLymphTotals t;
    t.total_period = period;
    t.average_frequency = static_cast<float>(static_cast<float>(rows.size()) * 60.0f / period);
    return t;
}
