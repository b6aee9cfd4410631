/*
 * Checks the converters that turn raw channel samples into units, and the function that picks one
 * of them for a channel mode. Stateless converters are listed as raw value and expected result,
 * and each row builds its own object through a stored factory. Converters that remember earlier
 * samples (slope detector, thermistor cursor, lead-off period) are driven with sequences, where
 * the order and number of calls decide the result. The last two tests go through
 * CreateUnitsConverter and check the class chosen, the bandwidth fraction, the settling count and
 * the calibration carried over.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "channels/UnitsConverter.h"
#include "channels/UnitsConverterFactory.h"
#include "channels/UnitsConverterFilters.h"
#include "channels/UnitsConverterOximetry.h"

namespace UnitsConverterTestFile
{

namespace
{
using Maker = std::function<std::unique_ptr<CKymHardwareChUnitsConverter>()>;

// Delays construction: the arguments are copied into the closure, so a row can keep them after
// MakerOf has returned and build its converter when the loop reaches it. Type erasure through
// Maker lets rows of different classes share one table.
template <class T, class... A>
Maker MakerOf(A... args)
{
    return [=] { return std::make_unique<T>(args...); };
}

// Takes the base class, so the override of each row's own class is reached through the virtual
// call.
float ConvertOnce(CKymHardwareChUnitsConverter& c, float raw)
{
    return c.Convert(raw);
}
} // namespace

// raw -> units for the stateless converters. Expected values follow from each
// sensor's formula with v = slope x raw + offset, worked out by hand.
TEST(UnitsConverterTest, RawToUnitsPerSensorKind)
{
    // The rows sit on both sides of each converter's special values. In the 55x rows the fraction
    // is dropped, the low byte kept and its two hex digits swapped: 421 is 0x1A5, the byte is
    // 0xA5, the result 0x5A = 90. In the clamp rows the third and fourth arguments are the top and
    // the bottom, and the limits apply after calibration.
    struct Case
    {
        const char* what;
        Maker make;
        float raw;
        float expected;
    } cases[] = {
        {"base: 2 x 3 + 1", MakerOf<CKymHardwareChUnitsConverter>(2.0f, 1.0f), 3.0f, 7.0f},
        {"base: volts of a 16-bit word", MakerOf<CKymHardwareChUnitsConverter>(10.0f / 65535.0f, -5.0f), 0.0f, -5.0f},
        {"55x dout: 0x1A5 -> 0x5A", MakerOf<CKymHardware55xDoutCh>(1.0f, 0.0f), 421.0f, 90.0f},
        {"55x dout: 18.7 -> 0x12 -> 0x21", MakerOf<CKymHardware55xDoutCh>(1.0f, 0.0f), 18.7f, 33.0f},
        {"audio beep at limit", MakerOf<CKymHardwareAudioBeep>(1.0f, 0.0f), 32000.0f, 32000.0f},
        {"audio beep above limit", MakerOf<CKymHardwareAudioBeep>(1.0f, 0.0f), 32000.5f, 0.0f},
        {"ZV bio: zero stays zero", MakerOf<CKymHardwareZVBIOCh>(1.0f, 0.0f), 0.0f, 0.0f},
        {"ZV bio: 2e6 / (250 - 200)", MakerOf<CKymHardwareZVBIOCh>(1.0f, 0.0f), 250.0f, 40000.0f},
        {"ZV bio: v = 2 x 150 -> 2e6 / 100", MakerOf<CKymHardwareZVBIOCh>(2.0f, 0.0f), 150.0f, 20000.0f},
        {"GSR: 787000 / 787 - 15", MakerOf<CKymHardwareGSRCh>(1.0f, 0.0f), 787.0f, 985.0f},
        {"GSR: zero stays zero", MakerOf<CKymHardwareGSRCh>(1.0f, 0.0f), 0.0f, 0.0f},
        {"GSR756: over-range word", MakerOf<CKymHardwareGSR756Ch>(3.0f, 7.0f), 65535.0f, 0.0f},
        {"GSR756: 1e6 / (2 x 500)", MakerOf<CKymHardwareGSR756Ch>(2.0f, 0.0f), 500.0f, 1000.0f},
        {"GSR756: v <= 0", MakerOf<CKymHardwareGSR756Ch>(1.0f, -10.0f), 5.0f, 0.0f},
        {"OV bio below 0.5", MakerOf<CKymHardwareOVBIOCh>(1.0f, 0.0f), 0.4f, 0.0f},
        {"OV bio at 0.5", MakerOf<CKymHardwareOVBIOCh>(1.0f, 0.0f), 0.5f, 0.5f},
        {"MV bio ohm negative", MakerOf<CKymHardwareMVBIO_OhmCh>(1.0f, 0.0f), -3.0f, 0.0f},
        {"MV bio ohm positive", MakerOf<CKymHardwareMVBIO_OhmCh>(1.0f, 1.0f), 3.0f, 4.0f},
        {"ICG", MakerOf<CKymHardwareICGCh>(0.5f, 1.0f), 4.0f, 3.0f},
        {"Tallo resp", MakerOf<CKymHardwareTalloRespCh>(0.5f, -1.0f), 4.0f, 1.0f},
        {"MU5 dout ignores calibration", MakerOf<CKymHardwareMU5DoutCh>(3.0f, 9.0f), 17.0f, 17.0f},
        {"lead-off: 0.5 x 125", MakerOf<CKymHardwarePelkoLeadOffCh>(0.5f, 0.0f), 1.0f, 62.5f},
        {"lead-off pos/neg: -0.2 x 125", MakerOf<CKymHardwarePelkoLeadOffPosNegCh>(1.0f, 0.0f), -0.2f, -25.0f},
        {"clamp: above top", MakerOf<CKymHardwareClampDataCh>(1.0f, 0.0f, 10.0f, -10.0f), 12.0f, 10.0f},
        {"clamp: below bottom", MakerOf<CKymHardwareClampDataCh>(1.0f, 0.0f, 10.0f, -10.0f), -12.0f, -10.0f},
        {"clamp: inside", MakerOf<CKymHardwareClampDataCh>(2.0f, 0.0f, 10.0f, -10.0f), 1.5f, 3.0f},
    };
    for (const Case& c : cases)
    {
        auto conv = c.make();
        // Compared within a few float steps, because values such as -0.2 have no exact float form
        // and the products and quotients are rounded.
        EXPECT_FLOAT_EQ(ConvertOnce(*conv, c.raw), c.expected) << c.what;
    }
}

// Both slope classes must give the newest three samples summed, less the sum of the three before
// them, over a history that starts as zeros.
TEST(UnitsConverterTest, SlopeDetectorSumsThreeLessThreeBefore)
{
    for (bool resp : {false, true})
    {
        std::unique_ptr<CKymHardwareChUnitsConverter> c;
        if (resp)
            c = std::make_unique<CKymHardwareRespCh>(1.0f, 0.0f);
        else
            c = std::make_unique<CKymHardwareDerivativeCh>(1.0f, 0.0f);
        // With a constant 1 the newer sum fills first (1, 2, 3), then the older sum fills and
        // takes it back (2, 1, 0). From the sixth sample on the two cancel.
        const float expected[] = {1, 2, 3, 2, 1, 0, 0, 0};
        for (float e : expected)
            EXPECT_EQ(c->Convert(1.0f), e);
    }
    // A ramp of 1 per sample rises by 9 over the two three-sample sums.
    CKymHardwareDerivativeCh ramp(1.0f, 0.0f);
    float y = 0;
    for (int n = 1; n <= 10; ++n)
        y = ramp.Convert(static_cast<float>(n));
    // At n = 10 the sums are 10 + 9 + 8 = 27 and 7 + 6 + 5 = 18, so the difference is 9. Exact
    // equality holds because small whole numbers are exact in float.
    EXPECT_EQ(y, 9.0f);
}

// Temperatures for table values worked out from the table's own entries:
// 11000 lies (11418.9 - 11000) / (11418.9 - 10922.0) = 0.843 of the way from 22 to 23.
TEST(UnitsConverterTest, ThermistorLookup)
{
    // Values fall as temperature rises in all five tables, including table 5 with its negative
    // entries, so a value above the first entry reads 0 and one below the last reads 50. Selectors
    // 0 and 9 give the same 25 degrees for 10000 as table 1. The tolerance of 1e-4 accepts 22.84
    // but not 22.843, so that row also pins the result to hundredths.
    struct Case
    {
        int table;
        float value;
        float expected;
    } cases[] = {
        {1, 10000.0f, 25.0f},   {1, 32650.5f, 0.0f},  {1, 12491.6f, 20.0f}, {1, 11000.0f, 22.84f},
        {1, 3603.0f, 50.0f},    {1, 31032.1f, 1.0f},  {2, 5000.0f, 25.0f},  {3, 3000.0f, 25.0f},
        {4, 2252.0f, 25.0f},    {5, -38520.19f, 25.0f}, {0, 10000.0f, 25.0f}, {9, 10000.0f, 25.0f},
        // Beyond the table: held at its ends, never read outside it.
        {1, 40000.0f, 0.0f},    {1, 1000.0f, 50.0f},  {5, 0.0f, 0.0f},      {5, -50000.0f, 50.0f},
    };
    for (const Case& c : cases)
    {
        CKymHardwareTemperatureCh conv(1.0f, 0.0f, c.table);
        EXPECT_NEAR(conv.Convert(c.value), c.expected, 1e-4) << c.table << " " << c.value;
    }
}

TEST(UnitsConverterTest, ThermistorCursorGivesTheSameAnswerFromAnyStart)
{
    // A sweep down and up through and beyond the table, including exact entries
    // repeated (the case that would look one entry before the table).
    const float values[] = {32650.5f, 32650.5f, 40000.0f, 32000.0f, 3603.1f, 3603.1f, 100.0f,
                            5000.0f, 11000.0f, 11418.9f, 20000.0f, 32650.5f};
    // This converter lives through the whole sweep, so each lookup starts from wherever the
    // previous value left the cursor.
    CKymHardwareTemperatureCh walking(1.0f, 0.0f, 1);
    for (float v : values)
    {
        // A new converter per value has no earlier lookup behind it and serves as the reference.
        // The match is exact, since the same table interval must lead to the same arithmetic.
        CKymHardwareTemperatureCh fresh(1.0f, 0.0f, 1);
        const float expected = fresh.Convert(v);
        EXPECT_EQ(walking.Convert(v), expected) << v;
        EXPECT_GE(expected, 0.0f);
        EXPECT_LE(expected, 50.0f);
    }
}

// The order of the two calls matters: 2 x 5000 = 10000 first sets 25 degrees, and the NaN must
// then return that held value instead of spreading into the output.
TEST(UnitsConverterTest, ThermistorHoldsOnNaNAndUsesCalibration)
{
    CKymHardwareBioTempCh bio(2.0f, 0.0f); // v = 2 x raw
    EXPECT_NEAR(bio.Convert(5000.0f), 25.0f, 1e-4);
    EXPECT_NEAR(bio.Convert(std::numeric_limits<float>::quiet_NaN()), 25.0f, 1e-4);
}

TEST(UnitsConverterTest, LeadOffMeasuresOncePerPeriod)
{
    CKymHardwareLeadOffCh c(1.0f, 0.0f, 1000.0f);
    EXPECT_EQ(c.GetPeriod(), 320);
    // The output stays at its initial 0 for 319 samples; the measurement appears with the 320th.
    for (int n = 1; n < 320; ++n)
        ASSERT_EQ(c.Convert(100.0f), 0.0f) << n;
    // Constant input: peak-to-peak 0, so (0 - 260) / 5.
    EXPECT_FLOAT_EQ(c.Convert(100.0f), -52.0f);
    // The second period shows that the count restarts after a measurement and that the old result
    // is held until the next one is due, even while the input swings between -1000 and 1000.
    for (int n = 1; n < 320; ++n)
        ASSERT_FLOAT_EQ(c.Convert(n % 2 ? 1000.0f : -1000.0f), -52.0f);
    // A fast square wave is mostly removed by the 50 Hz low-pass but still shows.
    EXPECT_GT(c.Convert(1000.0f), -52.0f);

    CKymHardwareLeadOffCh slow(1.0f, 0.0f, 0.5f); // fewer samples than one period
    // The period never drops below one sample. Each sample is then a measurement of its own, with
    // peak-to-peak 0 and again -260 / 5 = -52.
    EXPECT_EQ(slow.GetPeriod(), 1);
    EXPECT_FLOAT_EQ(slow.Convert(3.0f), -52.0f);
}

// The converter each code selects, and the bandwidth the channel's filter is narrowed to.
TEST(UnitsConverterTest, SelectionByConverterCode)
{
    // Rows that share a code show how the parameters steer the choice. Codes 101, 4 and 114 give
    // the plain converter when p1 is 0 but keep the bandwidth; code 114 moves from the recursive
    // filter to the FIR one between p1 = 500 and 501; code 100 needs a table number in p3. Codes
    // 110, 127 and -3 end at the plain converter without a bandwidth.
    struct Case
    {
        int code, p1, p2, p3;
        const std::type_info& type;
        bool hasBandwidth;
        double fraction;
    } cases[] = {
        {0, -1, -1, 0, typeid(CKymHardwareChUnitsConverter), false, 1.0},
        {3, -1, 100, 0, typeid(CKymHardwareChUnitsConverter), true, 0.25},
        {7, -1, 100, 0, typeid(CKymHardwareChUnitsConverter), true, 0.25},
        {101, 500, 100, 0, typeid(CKymHardwareFilterCh), true, 0.05},
        {101, 0, 100, 0, typeid(CKymHardwareChUnitsConverter), true, 0.05},
        {4, 0, 100, 0, typeid(CKymHardwareChUnitsConverter), true, 0.05},
        {4, 500, 100, 1, typeid(CKymHardwareFilterCh), true, 0.05},
        {114, 0, 100, 0, typeid(CKymHardwareChUnitsConverter), true, 0.05},
        {114, 500, 100, 0, typeid(CKymHardwareFilterCh), true, 0.05},
        {114, 501, 100, 0, typeid(CKymHardwareFIRFilterCh), true, 0.05},
        {100, -1, 100, 2, typeid(CKymHardwareTemperatureCh), true, 0.005},
        {100, -1, 100, 0, typeid(CKymHardwareChUnitsConverter), false, 1.0},
        {102, -1, 100, 0, typeid(CKymHardwareGSRCh), true, 0.005},
        {103, -1, 100, 0, typeid(CKymHardwareLeadOffCh), false, 1.0},
        {104, -1, 100, 0, typeid(CKymHardwareBioTempCh), true, 0.005},
        {105, -1, 100, 0, typeid(CKymHardwareMVBIO_OhmCh), true, 0.005},
        {106, -1, 100, 0, typeid(CKymHardwareOVBIOCh), true, 0.005},
        {107, -1, 100, 0, typeid(CKymHardwareRespCh), true, 0.005},
        {108, -1, 100, 0, typeid(CKymHardwareZVBIOCh), true, 0.005},
        {109, -1, 100, 0, typeid(CKymHardware55xDoutCh), false, 1.0},
        {111, -1, 100, 0, typeid(CKymHardwareDerivativeCh), true, 0.005},
        {115, -1, 100, 0, typeid(CKymHardwarePelkoLeadOffCh), false, 1.0},
        {116, -1, 100, 0, typeid(CKymHardwarePelkoLeadOffPosNegCh), false, 1.0},
        {117, -1, 100, 0, typeid(CKymHardwareSPO2Ch), false, 1.0},
        {118, -1, 100, 0, typeid(CKymHardwareClampDataCh), false, 1.0},
        {119, -1, 100, 0, typeid(CKymHardwareTalloRespCh), true, 0.005},
        {120, 50, 1, 0, typeid(CKymHardwareNotchFilterCh), false, 1.0},
        {122, -1, 100, 0, typeid(CKymHardwareMU5SPO2Ch), false, 1.0},
        {123, -1, 100, 0, typeid(CKymHardwareGSR756Ch), true, 0.005},
        {124, -1, 100, 0, typeid(CKymHardwareAudioBeep), false, 1.0},
        {125, -1, 100, 0, typeid(CKymHardwareMu5PulseCh), true, 0.005},
        {126, 500, 100, 0, typeid(CKymHardwareChMU5NIVO), true, 0.25},
        {110, -1, 100, 0, typeid(CKymHardwareChUnitsConverter), false, 1.0},
        {127, -1, 100, 0, typeid(CKymHardwareChUnitsConverter), false, 1.0},
        {-3, -1, 100, 0, typeid(CKymHardwareChUnitsConverter), false, 1.0},
    };
    for (const Case& c : cases)
    {
        CChannelMode mode;
        mode.m_converterCode = c.code;
        mode.m_parameter1 = c.p1;
        mode.m_parameter2 = c.p2;
        mode.m_parameter3 = c.p3;
        const CUnitsConverterChoice choice = CreateUnitsConverter(mode, 1.0f, 0.0f, 1000.0f, 100.0f);
        // Stops the test here on an empty pointer, because the next line dereferences it.
        ASSERT_TRUE(choice.m_converter) << c.code;
        const CKymHardwareChUnitsConverter& conv = *choice.m_converter;
        // typeid on a reference to a polymorphic object gives the object's actual class, so a
        // class derived from the expected one fails too, which a dynamic_cast would let through.
        EXPECT_EQ(typeid(conv), c.type) << c.code;
        EXPECT_EQ(choice.m_hasBandwidth, c.hasBandwidth) << c.code;
        // The fraction is compared only where a bandwidth was chosen; in the other rows the 1.0 is
        // just a filler.
        if (c.hasBandwidth)
        {
            EXPECT_NEAR(choice.m_fraction, c.fraction, 1e-12) << c.code;
        }
        // Code 125, the pulse converter, is the one row that asks for settling samples.
        EXPECT_EQ(choice.m_settlingCount, c.code == 125 ? 23 : 0) << c.code;
    }
}

// Slope and offset must reach the created object, and the limits must come from the mode.
TEST(UnitsConverterTest, SelectedConverterKeepsCalibration)
{
    CChannelMode mode;
    mode.m_converterCode = 118;
    mode.m_top = 5.0f;
    mode.m_bottom = -5.0f;
    const CUnitsConverterChoice choice = CreateUnitsConverter(mode, 2.0f, 1.0f, 1000.0f, 1000.0f);
    EXPECT_EQ(choice.m_converter->GetSlope(), 2.0f);
    EXPECT_EQ(choice.m_converter->GetOffset(), 1.0f);
    EXPECT_EQ(choice.m_converter->Convert(1.0f), 3.0f);
    // Calibration comes before the clamp: 2 x 10 + 1 = 21 is cut to 5. Clamping the raw value
    // first would give 2 x 5 + 1 = 11.
    EXPECT_EQ(choice.m_converter->Convert(10.0f), 5.0f);
}

}  // namespace UnitsConverterTestFile
