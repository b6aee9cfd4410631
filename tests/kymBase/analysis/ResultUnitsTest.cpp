// The units of result columns from their channels', worked by hand: each word
// of a compound unit that names the measured quantity becomes the channel's.
#include <gtest/gtest.h>

#include "analysis/ResultUnits.h"

namespace ResultUnitsTestFile
{

TEST(ResultUnits, WordsOfCompoundUnitsBecomeTheChannels)
{
    const std::vector<wxString> table = {wxS("#"),       wxS("sec"),    wxS("mN"),      wxS("mN/sec"),
                                         wxS("mN.sec"),  wxS("L/sec"),  wxS("Liters"),  wxS("mmHg.s/Liters"),
                                         wxS("Liters/mmHg.s"), wxS("mN*min"), wxString()};
    struct Case
    {
        const char* what;
        std::vector<std::pair<wxString, wxString>> words;
        std::vector<wxString> expected;
    };
    const Case cases[] = {
        {"an amplitude in mV",
         {{wxS("mN"), wxS("mV")}},
         {wxS("#"), wxS("sec"), wxS("mV"), wxS("mV/sec"), wxS("mV.sec"), wxS("L/sec"), wxS("Liters"),
          wxS("mmHg.s/Liters"), wxS("Liters/mmHg.s"), wxS("mV*min"), wxString()}},
        {"a volume and a pressure",
         {{wxS("Liters"), wxS("mL")}, {wxS("L"), wxS("mL")}, {wxS("mmHg"), wxS("cmH2O")}},
         {wxS("#"), wxS("sec"), wxS("mN"), wxS("mN/sec"), wxS("mN.sec"), wxS("mL/sec"), wxS("mL"),
          wxS("cmH2O.s/mL"), wxS("mL/cmH2O.s"), wxS("mN*min"), wxString()}},
        // "s" of "mmHg.s" is no "sec", and "L" is not part of "Liters".
        {"whole words only", {{wxS("s"), wxS("x")}, {wxS("L"), wxS("y")}},
         {wxS("#"), wxS("sec"), wxS("mN"), wxS("mN/sec"), wxS("mN.sec"), wxS("y/sec"), wxS("Liters"),
          wxS("mmHg.x/Liters"), wxS("Liters/mmHg.x"), wxS("mN*min"), wxString()}},
        {"no words", {}, table},
        // A channel without a unit: the quantity's word is left out.
        {"a channel without units", {{wxS("mN"), wxString()}},
         {wxS("#"), wxS("sec"), wxString(), wxS("/sec"), wxS(".sec"), wxS("L/sec"), wxS("Liters"),
          wxS("mmHg.s/Liters"), wxS("Liters/mmHg.s"), wxS("*min"), wxString()}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnitsOfChannels(table, c.words), c.expected) << c.what;
}

} // namespace ResultUnitsTestFile
