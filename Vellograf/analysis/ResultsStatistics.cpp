/*
 * Each parameter gets its own pass over the rows, which gathers the values that count into a
 * temporary list and then derives the figures from it. Nothing is kept between calls, and the
 * result is indexed by parameter number.
 */
#include "analysis/ResultsStatistics.h"

#include <algorithm>
#include <charconv>
#include <cmath>

std::vector<SParameterStatistics> ComputeResultStatistics(const std::vector<std::vector<double>>& rows,
                                                          const std::vector<bool>& ticked, int parameterCount,
                                                          const std::bitset<256>& blankIfMinusOne)
{
    // A negative count yields an empty result, and the upper bound keeps blankIfMinusOne.test(p)
    // in range, which would otherwise throw.
    const int count = std::clamp(parameterCount, 0, 256);
    std::vector<SParameterStatistics> stats(static_cast<size_t>(count));
    for (int i = 1; i < count; ++i)
    {
        const size_t p = static_cast<size_t>(i);
        std::vector<double> values;
        for (size_t j = 0; j < rows.size(); ++j)
        {
            if (j < ticked.size() && !ticked[j])
                continue;
            if (p >= rows[j].size())
                continue;
            const double v = rows[j][p];
            if (!std::isfinite(v) || (blankIfMinusOne.test(p) && v == -1.0))
                continue;
            values.push_back(v);
        }
        SParameterStatistics& s = stats[p];
        s.count = static_cast<int32_t>(values.size());
        if (values.empty())
            continue;
        double sum = 0.0;
        for (double v : values)
            sum += v;
        const double mean = sum / static_cast<double>(values.size());
        double squares = 0.0;
        for (double v : values)
            squares += (v - mean) * (v - mean);
        s.mean = mean;
        // Divides by n, not n - 1: the values 1 and 3 have mean 2, squares 2 and SD 1. A single
        // value gives 0.
        s.sd = std::sqrt(squares / static_cast<double>(values.size()));
        s.max = *std::max_element(values.begin(), values.end());
        s.min = *std::min_element(values.begin(), values.end());
    }
    return stats;
}
