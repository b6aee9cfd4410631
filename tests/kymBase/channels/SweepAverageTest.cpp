// The point-by-point mean of sweeps laid one after another: sweeps of uneven
// lengths, one that begins before the buffer and one that runs past its end, on
// every processor variant; the means worked out here, point by point, in double.
#include "channels/SweepAverage.h"

#include "foundation/CpuFeatures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace SweepAverageTestFile
{

TEST(SweepAverageTest, MeanOfTheSweepsThatReachEachPoint)
{
    struct Sweep
    {
        int64_t base;
        int64_t end;
    };
    struct Case
    {
        const char* name;
        int32_t length;
        std::vector<Sweep> sweeps;
    };
    // A buffer of 100 samples: sample j holds sin(j) + j / 7, no two alike.
    const Case cases[] = {
        {"three whole sweeps of 30", 30, {{0, 30}, {30, 60}, {60, 90}}},
        {"uneven lengths, not a multiple of the vector width", 23, {{0, 23}, {23, 40}, {40, 63}, {63, 64}}},
        {"a sweep that begins before the buffer", 20, {{-5, 15}, {15, 35}}},
        {"a sweep that runs past the buffer", 40, {{0, 40}, {80, 120}}},
        {"sweeps longer than the length", 10, {{0, 25}, {25, 50}}},
        {"no sweep", 12, {}},
    };
    std::vector<float> samples(100);
    for (size_t j = 0; j < samples.size(); ++j)
        samples[j] = static_cast<float>(std::sin(static_cast<double>(j)) + static_cast<double>(j) / 7.0);
    CSampleStore buffer(samples.begin(), samples.end());
    for (bool baseline : {false, true})
    {
        vgf::LimitToBaselineVectors(baseline);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (baseline ? " (baseline)" : ""));
            CSweepAverage sums(c.length);
            std::vector<double> sum(static_cast<size_t>(c.length), 0.0);
            std::vector<int> count(static_cast<size_t>(c.length), 0);
            for (const Sweep& s : c.sweeps)
            {
                sums.Add(buffer, s.base, s.end);
                for (int64_t i = 0; i < c.length; ++i)
                    if (s.base + i >= 0 && s.base + i < s.end && s.base + i < 100)
                    {
                        sum[static_cast<size_t>(i)] += samples[static_cast<size_t>(s.base + i)];
                        ++count[static_cast<size_t>(i)];
                    }
            }
            CSampleStore average{1.0f, 2.0f};
            sums.Finish(average);
            ASSERT_EQ(average.size(), static_cast<size_t>(c.length));
            for (size_t i = 0; i < average.size(); ++i)
            {
                const float expected = count[i] > 0 ? static_cast<float>(sum[i] / count[i]) : 0.0f;
                EXPECT_EQ(average[i], expected) << i;
            }
        }
    }
    vgf::LimitToBaselineVectors(false);
}

} // namespace SweepAverageTestFile
