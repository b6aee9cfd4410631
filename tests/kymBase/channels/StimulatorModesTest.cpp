// The mode names and the offered-mode mask: exact texts, ascending lists of only
// the offered codes, bits above the 21 modes ignored.
#include "channels/StimulatorModes.h"

#include <gtest/gtest.h>

namespace StimulatorModesTestFile
{

TEST(StimulatorModesTest, NamesAreTheExactTexts)
{
    // The position in this array is the mode code, so the order matters: "Pulse" is 1 and "Heater"
    // is 20. A new mode needs its text here too, as the loop below indexes up to
    // STIMULATOR_MODE_COUNT.
    const char* expected[] = {"Off",          "Pulse",          "Train",        "Constant",
                              "Step",         "Ramp",           "Triangle",     "Custom_Voltage",
                              "HV Train mA",  "Custom_Time_Voltage", "S1-S2-S3", "Analog Channel",
                              "Differential", "SineWave",       "SquareWave",   "Burst Pacing",
                              "Audio",        "Simulator",      "HV Tissue",    "Analog Ch. TTL out",
                              "Heater"};
    for (int code = 0; code < STIMULATOR_MODE_COUNT; ++code)
        EXPECT_EQ(GetStimulatorModeName(code), wxString(expected[code])) << code;
    // Codes just outside 0 to 20 give an empty name on either side.
    EXPECT_TRUE(GetStimulatorModeName(-1).empty());
    EXPECT_TRUE(GetStimulatorModeName(21).empty());
}

TEST(StimulatorModesTest, ListsHoldOnlyOfferedCodesInOrder)
{
    struct Case
    {
        // Bit n offers code n: 0x7F sets bits 0 to 6 and lists codes 0 to 6.
        uint32_t mask;
        std::vector<StimulatorMode> codes;
    };
    const Case cases[] = {
        {0x7F, {0, 1, 2, 3, 4, 5, 6}},
        {(1u << 1) | (1u << 8), {1, 8}},
        {0xFFE00000u | (1u << 20), {20}},   // only bit 20 of the high bits counts
        {0xFFE00000u, {}},
        {0, {}},
        {0x1FFFFF, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListStimulatorModes(c.mask), c.codes) << std::hex << c.mask;
    // Even with every bit set, 21 and -1 are refused, so the code's range counts as well as the
    // mask.
    EXPECT_FALSE(OffersStimulatorMode(0xFFFFFFFFu, 21));
    EXPECT_FALSE(OffersStimulatorMode(0xFFFFFFFFu, -1));
    EXPECT_TRUE(OffersStimulatorMode(0x100, 8));
    EXPECT_FALSE(OffersStimulatorMode(0x100, 1));
}

}   // namespace StimulatorModesTestFile
