/*
 * Checks the conversion between floating-point values and ten-byte extended records, stored with
 * the highest byte first. Fixed byte patterns and edge cases pin the rules for zeros, infinities,
 * not-a-number and rounding; a million random doubles are then sent there and back. Where long
 * double is the x87 format, the processor's own conversions serve as the reference for both
 * directions. The last test covers FloatsToExtended80, which converts strided runs and is run both
 * with and without the limit to baseline vectors.
 */
#include "foundation/Extended80.h"
#include "foundation/CpuFeatures.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

namespace Extended80TestFile
{

namespace
{
using Bytes = std::array<uint8_t, EXTENDED80_SIZE>;

// Sign and exponent fill the first two bytes, the significand the other eight, highest byte first.
// MakeExtended(0x3FFF, 1 << 63 as 64 bits) gives 3F FF 80 and seven zero bytes, which is 1.0.
Bytes MakeExtended(uint16_t signAndExponent, uint64_t significand)
{
    Bytes b{};
    b[0] = static_cast<uint8_t>(signAndExponent >> 8);
    b[1] = static_cast<uint8_t>(signAndExponent);
    for (int i = 0; i < 8; ++i)
        b[2 + i] = static_cast<uint8_t>(significand >> (56 - 8 * i));
    return b;
}

// Comparing bit patterns tells -0.0 from 0.0, which == on doubles does not.
uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }

// 2^-1074, the smallest positive double.
constexpr double kMinSubnormal = std::numeric_limits<double>::denorm_min();
} // namespace

TEST(Extended80Test, WritesGoldenBytes)
{
    struct Case
    {
        double value;
        Bytes bytes;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The exponent field is the power of two plus 16383, and the significand keeps its leading 1
    // as a stored bit. -2.5 is -1.25 x 2^1: 0x3FFF + 1 with the sign bit gives C0 00, and 1.25
    // gives A0. 44100 is 0xAC44 with its top bit at 2^15: 0x3FFF + 15 = 0x400E, followed by AC 44.
    // Not-a-number loses its sign and is written like positive infinity.
    const Case cases[] = {
        {1.0, {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}},
        {-2.5, {0xC0, 0x00, 0xA0, 0, 0, 0, 0, 0, 0, 0}},
        {0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {-0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, // both zeros are ten zero bytes
        {kMinSubnormal, {0x3B, 0xCD, 0x80, 0, 0, 0, 0, 0, 0, 0}},
        {DBL_MIN - kMinSubnormal, {0x3C, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0x00}},
        {DBL_MIN, {0x3C, 0x01, 0x80, 0, 0, 0, 0, 0, 0, 0}},
        {DBL_MAX, {0x43, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF8, 0x00}},
        {44100.0, {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}}, // the AIFF sample-rate field
        {inf, {0x7F, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}},
        {-inf, {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}},
        {nan, {0x7F, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}},
        {-nan, {0x7F, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DoubleToExtended80(c.value), c.bytes) << "value " << c.value;
}

// The extended format has 64 significand bits against 53 and a wider exponent range, so no finite
// double needs rounding on the way out, and the way back must restore each bit.
TEST(Extended80Test, EveryFiniteDoubleReadsBackExactly)
{
    std::vector<double> values = {0.0, -0.0, kMinSubnormal, -kMinSubnormal, 2 * kMinSubnormal,
                                  DBL_MIN - kMinSubnormal, DBL_MIN, -DBL_MIN, DBL_MAX, -DBL_MAX,
                                  1.0, -1.0, std::nextafter(1.0, 2.0), 0.1, 1e308, 1e-310};
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937_64 random(20240601);
    for (int i = 0; i < 1000000; ++i)
        values.push_back(std::bit_cast<double>(random()));
    // Subnormals with every leading-zero count.
    for (int shift = 0; shift < 52; ++shift)
        values.push_back(std::bit_cast<double>((random() & ((uint64_t{1} << 52) - 1)) >> shift | 1));

    for (double v : values)
    {
        // Random bit patterns also produce infinities and not-a-number, which do not all survive
        // the trip; the next test covers them.
        if (!std::isfinite(v))
            continue;
        const double back = Extended80ToDouble(DoubleToExtended80(v));
        // Negative zero is stored as zero, so it comes back as +0.
        ASSERT_EQ(Bits(back), Bits(v == 0.0 ? 0.0 : v)) << "value " << v;
    }
}

TEST(Extended80Test, InfinitiesReadBackAndNotANumberBecomesPositiveInfinity)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Extended80ToDouble(DoubleToExtended80(inf)), inf);
    EXPECT_EQ(Extended80ToDouble(DoubleToExtended80(-inf)), -inf);
    EXPECT_EQ(Extended80ToDouble(DoubleToExtended80(std::numeric_limits<double>::quiet_NaN())), inf);
}

TEST(Extended80Test, AZeroWithItsSignBitSetStillReadsAsZero)
{
    // Earlier writers stored negative zero as 80 00 00 ...; such files stay readable.
    const double back = Extended80ToDouble(MakeExtended(0x8000, 0));
    // This comparison holds for either sign of zero, so the sign of the result is left open.
    EXPECT_EQ(back, 0.0);
    EXPECT_FALSE(std::isnan(back));
}

TEST(Extended80Test, ReadsValuesOutsideTheDoubleRangeSensibly)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* what;
        Bytes bytes;
        double expected;
    };
    // The integer bit alone, a significand of exactly 1.0.
    const uint64_t one = uint64_t{1} << 63;
    // A double keeps the top 53 of the 64 significand bits, so the low 11 are rounded away and
    // 0x400 is exactly half a unit. DBL_MAX ends in F800: FC00 is the tie and goes up to infinity,
    // FBFF is just below it and stays. In the ties near 1, bit 10 is worth 2^(10 - 63) = 2^-53; 1
    // + 3 x 2^-53 lies midway between 1 + 2^-52 and 1 + 2^-51, and the latter is even.
    const Case cases[] = {
        {"largest extended", MakeExtended(0x7FFE, ~uint64_t{0}), inf},
        {"largest extended, negative", MakeExtended(0xFFFE, ~uint64_t{0}), -inf},
        {"2^1024", MakeExtended(0x3FFF + 1024, one), inf},
        {"DBL_MAX + half ulp rounds to even, up", MakeExtended(0x43FE, 0xFFFFFFFFFFFFFC00), inf},
        {"just below that stays DBL_MAX", MakeExtended(0x43FE, 0xFFFFFFFFFFFFFBFF), DBL_MAX},
        {"smallest extended normal", MakeExtended(0x0001, one), 0.0},
        {"extended subnormal, negative", MakeExtended(0x8000, 1), -0.0},
        {"2^-1075 ties to even zero", MakeExtended(0x3FFF - 1075, one), 0.0},
        {"just above 2^-1075", MakeExtended(0x3FFF - 1075, one | 1), kMinSubnormal},
        {"2^-1076", MakeExtended(0x3FFF - 1076, ~uint64_t{0}), 0.0},
        {"1.5 x 2^-1074 ties to even 2^-1073", MakeExtended(0x3FFF - 1074, 0xC000000000000000), 2 * kMinSubnormal},
        {"2^-1023 is subnormal", MakeExtended(0x3FFF - 1023, one), DBL_MIN / 2},
        {"just below DBL_MIN rounds up to it", MakeExtended(0x3FFF - 1023, ~uint64_t{0}), DBL_MIN},
        {"1 + 2^-53 ties to even 1", MakeExtended(0x3FFF, one | (uint64_t{1} << 10)), 1.0},
        {"1 + 3 x 2^-53 ties to even up", MakeExtended(0x3FFF, one | (uint64_t{3} << 10)), 1.0 + 4 * DBL_EPSILON / 2},
        {"pseudo-infinity without integer bit", MakeExtended(0x7FFF, 0), inf},
        {"infinity with integer bit", MakeExtended(0xFFFF, one), -inf},
        {"unnormal reads by its value", MakeExtended(0x3FFF, one >> 1), 0.5},
        {"zero significand with exponent", MakeExtended(0x4000, 0), 0.0},
    };
    for (const Case& c : cases)
    {
        // Compared by bits, so the negative extended subnormal must come back as -0.0 and not
        // merely as zero.
        const double got = Extended80ToDouble(c.bytes);
        EXPECT_EQ(Bits(got), Bits(c.expected)) << c.what << ": got " << got;
    }
    // With the top exponent, any bit set below the integer bit makes the value not-a-number; the
    // table above has both forms without such a bit, which read as infinity.
    EXPECT_TRUE(std::isnan(Extended80ToDouble(MakeExtended(0x7FFF, 0xC000000000000000))));
    EXPECT_TRUE(std::isnan(Extended80ToDouble(MakeExtended(0x7FFF, 1))));
}

// Where the platform's long double is the x87 format, it is an independent reference
// for both directions, rounding included.
TEST(Extended80Test, AgreesWithX87ExtendedWhereAvailable)
{
    // 64 significand digits identify the x87 format, and the byte reversal below is right only on
    // a little-endian machine.
    if constexpr (std::numeric_limits<long double>::digits != 64 || std::endian::native != std::endian::little)
    {
        GTEST_SKIP() << "long double is not the x87 extended format here";
    }
    else
    {
        auto toX87 = [](const Bytes& b) {
            // A long double takes up more than ten bytes in memory; zeroing the array gives the
            // padding a defined value.
            uint8_t raw[sizeof(long double)] = {};
            for (int i = 0; i < EXTENDED80_SIZE; ++i)
                raw[i] = b[EXTENDED80_SIZE - 1 - i];
            long double ld;
            std::memcpy(&ld, raw, sizeof ld);
            return ld;
        };
        std::mt19937_64 random(7);
        for (int i = 0; i < 200000; ++i)
        {
            const double d = std::bit_cast<double>(random());
            // Not-a-number is written as infinity, so it has no matching long double to compare
            // with.
            if (!std::isnan(d))
            {
                ASSERT_EQ(toX87(DoubleToExtended80(d)), static_cast<long double>(d)) << d;
            }

            // Random normal extended values across the whole exponent range.
            // Half of them near the double range, where rounding and subnormals happen.
            const auto exponent = static_cast<uint16_t>((random() & 1) ? 15300 + random() % 2130
                                                                       : random() % 0x7FFF);
            // One half of the exponents runs from 15300 to 17429, a little past both ends of the
            // double range (15309 for 2^-1074, 17406 for DBL_MAX). The other half stops at 0x7FFE,
            // so neither infinity nor not-a-number arises. Exponent 0 marks extended subnormals,
            // which do not go with the integer bit forced below.
            if (exponent == 0)
                continue;
            const Bytes b = MakeExtended(static_cast<uint16_t>(exponent | (random() & 0x8000)),
                                         random() | (uint64_t{1} << 63));
            // The processor does the rounding here, to nearest with ties to even unless the
            // program has changed the mode.
            const double expected = static_cast<double>(toX87(b));
            ASSERT_EQ(Bits(Extended80ToDouble(b)), Bits(expected)) << "exponent " << exponent;
        }
    }
}

// A run of floats as the buffer files write them, on the processor's widest path and
// on the baseline, against the bytes each value must have: x87's extended form of the
// float where long double is that format (the rules of the header for zeros,
// infinities and not-a-number), whatever the stride, count and values around them.
TEST(Extended80Test, RunsOfFloatsWriteEachValuesBytes)
{
    if constexpr (std::numeric_limits<long double>::digits != 64 || std::endian::native != std::endian::little)
    {
        GTEST_SKIP() << "long double is not the x87 extended format here";
    }
    else
    {
        auto expected = [](float f) {
            if (std::isnan(f))
                return MakeExtended(0x7FFF, 0);
            if (std::isinf(f))
                return MakeExtended(static_cast<uint16_t>(f < 0 ? 0xFFFF : 0x7FFF), 0);
            Bytes b{};
            // True for -0.0f as well, so both zeros expect ten zero bytes.
            if (f == 0.0f)
                return b;
            // Each finite float fits a long double exactly, so the reference involves no rounding.
            const long double ld = f;
            uint8_t raw[sizeof(long double)] = {};
            std::memcpy(raw, &ld, sizeof ld);
            for (int i = 0; i < EXTENDED80_SIZE; ++i)
                b[static_cast<size_t>(i)] = raw[EXTENDED80_SIZE - 1 - i];
            return b;
        };
        // Recorded-looking words scaled to volts, with the values that take other
        // paths scattered among them.
        std::mt19937 random(11);
        std::normal_distribution<float> noise(0.0f, 0.3f);
        std::vector<float> values;
        for (int i = 0; i < 4000; ++i)
            values.push_back(std::sin(static_cast<float>(i) * 0.013f) * 2.5f + noise(random));
        const float odd[] = {0.0f, -0.0f, std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::denorm_min(), -1e-40f, FLT_MIN, -FLT_MAX, FLT_MAX, 1.0f};
        // Lands on indices 5, 42, 79 and so on up to 375, each among ordinary values, so that one
        // special value must not disturb its neighbours.
        for (size_t i = 0; i < std::size(odd); ++i)
            values[37 * i + 5] = odd[i];
        // Arbitrary bit patterns in 1000 to 1499 can bring in subnormals, huge values and
        // not-a-number.
        for (int i = 0; i < 500; ++i)
            values[static_cast<size_t>(1000 + i)] = std::bit_cast<float>(static_cast<uint32_t>(random()));
        for (int i = 1500; i < 1600; ++i)
            values[static_cast<size_t>(i)] = 0.0f; // a silent input

        struct SRun
        {
            // Stride and first count floats, not bytes. Each run must stay inside the 4000 values:
            // {3, 1, 1333} ends at 1 + 1332 * 3 = 3997.
            size_t stride, first, n;
        };
        const SRun runs[] = {{1, 0, 0}, {1, 0, 7}, {1, 3, 8}, {1, 0, 4000}, {3, 1, 1333}, {25, 4, 159},
                             {25, 0, 17}, {2, 999, 700}, {16, 0, 250}, {7, 2, 9}};
        for (const bool baseline : {false, true})
        {
            // The limit is a setting of the whole program, not of one call, so it is set before
            // the runs and lifted after the loop.
            vgf::LimitToBaselineVectors(baseline);
            for (const SRun& run : runs)
            {
                SCOPED_TRACE(testing::Message() << (baseline ? "baseline" : "widest") << " stride " << run.stride
                                                << " from " << run.first << " n " << run.n);
                // A guard after the last record: nothing is written past it.
                std::vector<uint8_t> out(run.n * EXTENDED80_SIZE + 64, 0xA5);
                FloatsToExtended80(values.data() + run.first, run.stride, run.n, out.data());
                for (size_t i = 0; i < run.n; ++i)
                {
                    const float f = values[run.first + i * run.stride];
                    const Bytes want = expected(f);
                    ASSERT_TRUE(std::equal(want.begin(), want.end(), out.begin() + static_cast<std::ptrdiff_t>(i * EXTENDED80_SIZE)))
                        << "value " << i << " (" << f << ")";
                }
                // For the run of no values this checks the whole buffer: nothing at all may be
                // written.
                for (size_t k = run.n * EXTENDED80_SIZE; k < out.size(); ++k)
                    ASSERT_EQ(out[k], 0xA5) << "byte " << k << " past the records";
            }
        }
        vgf::LimitToBaselineVectors(false);
    }
}

}  // namespace Extended80TestFile
