// The simulated recorders' sine waves: a run filled from the table of a turn must
// hold exactly what the word functions compute sub-frame by sub-frame (the tests of
// the recorders take those as their reference), and both must be the wave they
// name, checked here against the sine of the phase worked out in wide integers.
#include "platform/usb/SimulatedSine.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace SimulatedSineTestFile
{

TEST(SimulatedSine, RunsFromTheTableAreTheWaveOfEverySubFrame)
{
    struct Row
    {
        uint64_t p, q;
        double rate;
        uint64_t first, count;
    };
    const Row rows[] = {
        {1, 1, 200000.0, 0, 450000},             // over two turns of the 1 Hz wave at the top rate
        {3, 1, 20000.0, 19990, 300},             // 3 Hz across the end of a turn
        {5, 4, 2000.0, 1234567, 20000},          // 1.25 Hz (a KYM9xx input): a turn of 4 R steps
        {156, 5, 12500.0, 0, 70000},             // 31.2 Hz
        {2, 1, 10000.0, uint64_t{1} << 40, 5000}, // far into a long recording
        {1, 1, 10001.0, 0, 30000},               // a turn whose steps are no multiple of 4
        {1, 1, 200000.0 / 3.0, 0, 5000},         // a rate that is no whole number: no table
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.p << "/" << row.q << " Hz at " << row.rate);
        CSimulatedSine sine;
        std::vector<double> run(row.count);
        std::vector<uint8_t> firstHalfBytes(row.count);
        bool* firstHalf = reinterpret_cast<bool*>(firstHalfBytes.data());
        // In two pieces, so that the second continues from the table the first made.
        const uint64_t split = row.count / 3;
        sine.Run(row.first, split, row.p, row.q, row.rate, run.data(), firstHalf);
        sine.Run(row.first + split, row.count - split, row.p, row.q, row.rate, run.data() + split, firstHalf + split);
        const bool whole = row.rate == std::floor(row.rate);
        const auto n = static_cast<unsigned __int128>(row.q) * static_cast<uint64_t>(row.rate);
        for (uint64_t j = 0; j < row.count; ++j)
        {
            const uint64_t i = row.first + j;
            const double wave = CSimulatedSine::Wave(i, row.p, row.q, row.rate);
            ASSERT_EQ(std::bit_cast<uint64_t>(wave), std::bit_cast<uint64_t>(run[j])) << "sub-frame " << i;
            ASSERT_EQ(CSimulatedSine::InFirstHalf(i, row.p, row.q, row.rate), firstHalf[j]) << "sub-frame " << i;
            // The wave it names: the phase i p / (q R) of a turn, its whole turns
            // taken off exactly where the rate is a whole number.
            long double phase = 0;
            if (whole)
                phase = static_cast<long double>(static_cast<uint64_t>(static_cast<unsigned __int128>(i) * row.p % n)) /
                        static_cast<long double>(static_cast<uint64_t>(n));
            else
            {
                const long double turns = static_cast<long double>(i) * row.p / row.q / row.rate;
                phase = turns - std::floor(turns);
            }
            ASSERT_NEAR(static_cast<double>(std::sin(2 * std::numbers::pi_v<long double> * phase)), wave, 1e-12)
                << "sub-frame " << i;
            ASSERT_EQ(phase < 0.5L, firstHalf[j]) << "sub-frame " << i;
        }
    }
}

TEST(SimulatedSine, RoundsHalvesAwayFromZeroAsLround)
{
    std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 0.49999999999999994,
                                  -0.49999999999999994, 4503599627370495.5, -4503599627370495.5, 7999.5, -8000.5};
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> spread(-70000.0, 70000.0);
    for (int k = 0; k < 100000; ++k)
    {
        values.push_back(spread(random));
        values.push_back(std::floor(spread(random)) + 0.5); // exact halves
        values.push_back(std::nextafter(std::floor(spread(random)) + 0.5, 0.0));
    }
    for (const double x : values)
        ASSERT_EQ(std::lround(x), CSimulatedSine::RoundHalfAway(x)) << x;
}

} // namespace SimulatedSineTestFile
