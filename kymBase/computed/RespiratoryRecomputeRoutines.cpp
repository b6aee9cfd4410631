// Block-wise respiratory and metabolic routines.
#include "analysis/CurveFit.h"
#include "channels/UnitsConverter.h"
#include "computed/CompChannelSettings.h"
#include "computed/PhysiologyRecomputeRoutines.h"

#include <algorithm>
#include <vector>

namespace physiology_recompute
{
int32_t RecalcMixingChamberVE(CComputedChannelJob& job)
{
    const CRoutineContext c(job);
    const CSampleStore* x = c.Source(1);
    if (x == nullptr)
        return 0;
    // The change of the cumulative volume over 15 s, scaled to a minute.
    const int64_t period = TruncToInt32(c.rate * 15.0);
    int64_t counter = 0;
    double held = 0.0, last = 0.0;
    for (size_t i = 0, e = std::min(c.n, x->size()); i < e; ++i)
    {
        if (++counter > period)
        {
            counter = 0;
            held = ((*x)[i] - last) * 4.0;
            last = (*x)[i];
        }
        c.out[i] = static_cast<float>(held);
    }
    return 0;
}

int32_t RecalcRER(CComputedChannelJob& job)
{
    const CRoutineContext c(job);
    const CSampleStore* o2 = c.Source(1);
    const CSampleStore* co2 = c.Source(2);
    if (o2 == nullptr)
        return 0;
    if (co2 == nullptr)
    {
        c.out.clear(); // the ratio needs both gases
        return 0;
    }
    const int64_t n = static_cast<int64_t>(std::min({c.n, o2->size(), co2->size()}));
    const int32_t mode = TruncToInt32(c.definition.GetParameter(3));
    const float window = static_cast<float>(c.rate * c.definition.GetParameter(1));
    const float span = mode != 0 ? static_cast<float>(TruncToInt32(c.definition.GetParameter(4) * 60.0 * c.rate) +
                                                      TruncToInt32(window))
                                 : window;
    if (!(static_cast<float>(n) > span))
    {
        c.out.clear();
        return 0;
    }
    // A window that is not positive takes nothing, and nothing is written before the
    // block's start or after its end.
    const int64_t lastStart = std::clamp<int64_t>(TruncToInt32(static_cast<float>(n) - span), 0, n);
    const int64_t offset = std::max<int64_t>(TruncToInt32(span * 0.5), 0);
    const float* o = o2->data();
    const float* d = co2->data();
    float* out = c.out.data();
    int64_t fill = 0;
    double last = 0.0;
    if (mode == 0)
    {
        // A moving ratio over blocks of the window, written half a span later.
        for (int64_t i = 0; i < lastStart;)
        {
            double sumO2 = 0.0, sumCO2 = 0.0;
            int64_t p = i;
            for (int64_t taken = 0; static_cast<float>(taken) < window && p < lastStart; ++taken, ++p)
            {
                sumO2 += o[p];
                sumCO2 += d[p];
            }
            last = sumO2 > 0.0 ? sumCO2 / sumO2 : 0.0;
            for (; fill <= p && fill < lastStart; ++fill)
                out[fill + offset] = static_cast<float>(last);
            i = p + 1;
        }
    }
    else if (mode == 1)
    {
        // Closed chamber: the ratio of the two gases' slopes, the first and last two
        // minutes left out.
        const int64_t skip = std::max<int64_t>(TruncToInt32(c.rate * 120.0), 0);
        std::vector<double> t, yO2, yCO2;
        for (int64_t i = skip; i < n - skip; ++i)
        {
            t.push_back(static_cast<double>(i) * 0.0001);
            yO2.push_back(o[i]);
            yCO2.push_back(d[i]);
        }
        if (t.size() > 10)
            last = -CCurveFit::Slope(t, yCO2) / CCurveFit::Slope(t, yO2);
    }
    else if (mode == 2)
    {
        // Haldane transformation over consecutive blocks.
        const int64_t length = TruncToInt32(window);
        for (int64_t i = 0; i < lastStart;)
        {
            double sumO2 = 0.0, sumCO2 = 0.0;
            for (int64_t k = i; k < std::min(i + length, n); ++k)
            {
                sumO2 += o[k];
                sumCO2 += d[k];
            }
            const double feO2 = sumO2 / static_cast<double>(length);
            const double feCO2 = sumCO2 / static_cast<double>(length);
            const double feN2 = 100.0 - (feCO2 + feO2);
            const double r = feN2 / 79.06;
            last = feO2 != 20.9 ? (feCO2 - r * 0.04) / (feN2 * 0.265 - feO2) : r;
            const int64_t end = i + std::max<int64_t>(length, 0);
            for (; fill <= end && fill < n; ++fill)
                out[fill] = static_cast<float>(last);
            i = end + 1;
        }
    }
    else
        return 0;
    // The samples after the last one filled hold the last value (from sample 1 on in
    // mode 1, where nothing was filled).
    std::fill(out + std::clamp<int64_t>(fill, 1, n), out + n, static_cast<float>(last));
    c.SetOffset(static_cast<int32_t>(offset));
    return 0;
}
} // namespace physiology_recompute
