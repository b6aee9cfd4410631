/*
 * Turns command numbers into the settings of a new computed channel and checks what a user would
 * first see: function type, title, parameters, units and display range. Each call returns the
 * channel's definition and fills a separate units object passed by reference, so the tests look at
 * both. Title and units are built from the source channel named in the call, which is why the
 * shared settings give every channel its own text. The last test also publishes result columns,
 * which are static state and have to be withdrawn again.
 */
#include "computed/ComputedChannelDefaults.h"

#include <gtest/gtest.h>

#include "acquisition/AcquisitionSettings.h"
#include "channels/ChannelUnitsSettings.h"
#include "analysis/CompChannelSettings.h"

namespace ComputedChannelDefaultsTestFile
{

namespace
{
// Two analog inputs, numbered 0 and 1, and one digital input, which is channel 96. Most calls use
// source 1, so text taken from the first channel by mistake would show up as "First" or "V".
CAcquisitionSettings Settings()
{
    CAcquisitionSettings s;
    s.m_speed = 1000.0;
    s.m_ain_settings.resize(2);
    s.m_ain_settings[0].SetTitle(wxS("First"));
    s.m_ain_settings[0].SetUnits(wxS("V"));
    s.m_ain_settings[1].SetTitle(wxS("Pressure"));
    s.m_ain_settings[1].SetUnits(wxS("mmHg"));
    s.m_din_settings.resize(1);
    s.m_din_settings[0].SetTitle(wxS("Din"));
    s.m_din_settings[0].SetUnits(wxS("bit"));
    return s;
}
} // namespace

TEST(ComputedChannelDefaults, DefaultsByFunctionType)
{
    const CAcquisitionSettings s = Settings();
    // One row per command. The four parameters are listed in the order of m_parameters, and extra
    // must match in length as well as in content, so {} demands that there are no extra
    // parameters.
    struct Case
    {
        int32_t command;
        int32_t type;
        int32_t sub;
        const char* title;
        double p[4];
        const char* units;     // displayed units
        const char* rawUnits;
        std::vector<double> extra;
    };
    // Half the 1000 Hz sampling rate set in Settings(). The window filter and the power function
    // take their first parameter from it, so these rows depend on the speed.
    const double rateHalf = 500.0;
    // Consecutive commands step through the sub-functions of a type: 20001 is type 1 sub 0, 20007
    // is sub 6, 20017 is sub 16, and 20018 starts type 2. Displayed and raw units differ in the
    // count and duty cycle rows, which is why both are listed. The value 0.10000000149011612 is
    // the float 0.1 widened to double; the comparison is exact, so a plain 0.1 would not match.
    // The last two commands have no function and give type -1 with just the source's title.
    const Case cases[] = {
        {20000, 0, 0, "Raw(Pressure)", {0, 0, 0, 0}, "mmHg", "mmHg", {}},
        {20001, 1, 0, "P.Rate(Pressure)", {0, 0, 60, 3}, "bpm", "bpm", {}},
        {20007, 1, 6, "P.Max dV/dt(Pressure)", {0, 0, 60, 3}, "mmHg/s", "mmHg/s", {}},
        {20010, 1, 9, " P.RMS(Pressure)", {0, 0, 60, 3}, "mmHg", "mmHg", {}},
        {20012, 1, 11, " P.Count(Pressure)", {0, 0, 60, 3}, "mmHg", "#", {}},
        {20016, 1, 15, "DutyCycle(Pressure)", {0, 0, 60, 3}, "mmHg", "%", {}},
        {20017, 1, 16, "Envelop(Pressure)", {0, 0, 60, 3}, "mmHg", "mmHg", {}},
        {20018, 2, 0, "Std. Int.(Pressure)", {0, 0, 0, 0}, "mmHg.s", "mmHg.s", {}},
        {20022, 3, 0, "Derivative(Pressure)", {0, 0, 0, 0}, "mmHg/s", "mmHg/s", {}},
        {20026, 4, 3, "VO2-BbyB(Pressure)", {0, 0, 50, 2}, "L/min/kg", "L/min/kg", {100, 21}},
        {20027, 4, 4, "VCO2-BbyB(Pressure)", {0, 0, 50, 2}, "L/min/kg", "L/min/kg", {100, 0.04}},
        {20028, 4, 5, "RER or RQ(Pressure)", {10, 50, 8, 0}, "#", "#", {}},
        {20031, 4, 8, "STPD Vol.MC(Pressure)", {-1, 0, 5, 0.45}, "Liters", "Liters", {760, 0, 0, 1}},
        {20034, 6, 0, "Ch. Math(Pressure)", {0, 0, 0, 0}, "mmHg", "mmHg", {1, 1, 1, 1}},
        {20036, 7, 1, "Notch Filter(Pressure)", {60, 1, 0, 0}, "mmHg", "mmHg", {}},
        {20037, 7, 2, "Window(Pressure)", {rateHalf, 0, 51, 0}, "mmHg", "mmHg", {}},
        {20038, 8, 0, "Smoothing(Pressure)", {1, 0, 3, 0}, "mmHg", "mmHg", {}},
        {20040, 10, 0, "Power(Pressure)", {rateHalf, 0, 51, 2}, "mmHg", "mmHg", {}},
        {20047, 11, 6, "HRV HP(Pressure)", {0, 0, 60, 3}, "ms.ms", "ms.ms", {}},
        // The QRS detector (extra parameter 5) for a new detector or heart rate; the
        // rate counts its rises through 1 after falls below 0.5.
        {20049, 11, 8, "QRS(Pressure)", {0, 0, 60, 3}, "#", "#", {0, 0, 0, 0, 0, 1}},
        {20050, 11, 9, "Rate(Pressure)", {1, 0.5, -1, -1}, "bpm", "bpm", {1, 0, 0, 0, 0, 1}},
        {20054, 12, 3, "Delta(Pressure)", {3, 0.10000000149011612, 51, 0}, "mmHg", "mmHg", {}},
        {20065, 12, 14, "Gamma(Pressure)", {0, 0, 51, 0}, "mmHg*mmHg", "mmHg*mmHg", {}},
        {20067, 12, 16, "Indices(Pressure)", {0, 0, 51, 0}, "#", "#", {}},
        {20069, 14, 0, "Din:Raw(Pressure)", {0, 0, 0, 0}, "#", "#", {}},
        {20080, 17, 2, "V_admit(Pressure)", {120000, 0, 1635, 2345}, "uL", "uL",
         {500, 4, 1000, 3, 2000, 2, 3000, 1, 4000, 0.5, 5000, 0.5, 25, 4.5, 2}},
        {20081, 17, 3, "Gb(Pressure)", {120000, 0, 1635, 2345}, "uS", "uS",
         {500, 4, 1000, 3, 2000, 2, 3000, 1, 4000, 0.5, 5000, 0.5, 25, 4.5, 2}},
        {20089, 19, 4, "Correct Response(Pressure)", {500, 100, 0, 0}, "ms", "ms", {}},
        {20092, 21, 0, "MV-366(Pressure)", {0, 1, 0, 0}, "\u00B0C", "\u00B0C", {}},
        {20104, 25, 2, "TKE(Pressure)", {100, 1, 0, 0}, "tke", "tke", {}},
        {20110, 25, 8, "TTP(Pressure)", {1000, 1000, 0, 0}, "mmHg.mmHg", "mmHg.mmHg", {}},
        {20113, -1, 0, "(Pressure)", {0, 0, 0, 0}, "mmHg", "mmHg", {}},
        {20200, -1, 0, "(Pressure)", {0, 0, 0, 0}, "mmHg", "mmHg", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        CChannelUnitsSettings units;
        const CCompChannelSettings d = s.MakeCompChannelSettings(c.command, 1, units);
        EXPECT_EQ(d.m_functionType, c.type);
        EXPECT_EQ(d.m_functionOption, c.sub);
        // Read as UTF-8 because the temperature row has a degree sign in its units; title and
        // units are converted the same way.
        EXPECT_EQ(d.m_channelName, wxString::FromUTF8(c.title));
        EXPECT_EQ(d.m_expression, wxS("A"));
        EXPECT_EQ(d.m_samplingRate, 1000.0);
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ(d.m_parameters[k], c.p[k]) << k;
            // All four source slots start on the chosen channel, also for functions that may read
            // fewer.
            EXPECT_EQ(d.m_sourceChannels[k], 1);
        }
        EXPECT_EQ(units.GetUnits(), wxString::FromUTF8(c.units));
        EXPECT_EQ(units.GetHardwareUnits(), wxString::FromUTF8(c.rawUnits));
        EXPECT_EQ(d.m_extraParameters, c.extra);
    }
}

// A new computed channel opens on a range that shows its values: a rate in
// bpm on 0 to 200, a percentage on 0 to 100, a function that keeps the
// source's values (copy, filter, cyclic RMS) on the source's range (here
// 40 to 160 mmHg), an integral on what a second at the source's largest
// value adds up to (160 mmHg.s, on its own side for the one-sided kinds); any
// other takes its range from its first values.
TEST(ComputedChannelDefaults, ANewChannelOpensOnARangeThatHoldsItsValues)
{
    // The source's bottom is 40 and not 0 so that the rules give different numbers. A copy opens
    // on 160 to 40, whereas an integral reaches 160 x 1 s = 160, not the 120 between the two ends.
    CAcquisitionSettings s = Settings();
    s.m_ain_settings[1].SetTop(160.0);
    s.m_ain_settings[1].SetBottom(40.0);
    struct Case
    {
        int32_t command;
        const char* what;
        double top, bottom;
        // True while the range is a placeholder waiting for the first values. In these rows that
        // is the derivative, whose 5 to -5 says nothing about the source.
        bool fromData;
    };
    const Case cases[] = {
        {20001, "periodic rate, bpm", 200.0, 0.0, false},
        {20050, "cardiac rate, bpm", 200.0, 0.0, false},
        {20096, "oximeter saturation, %", 100.0, 0.0, false},
        {20000, "raw copy", 160.0, 40.0, false},
        {20036, "notch filter", 160.0, 40.0, false},
        {20010, "cyclic RMS", 160.0, 40.0, false},
        {20022, "derivative", 5.0, -5.0, true},
        {20018, "integral", 160.0, -160.0, false},
        {20019, "absolute integral", 160.0, 0.0, false},
        {20020, "positive integral", 160.0, 0.0, false},
        {20021, "negative integral", 0.0, -160.0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CChannelUnitsSettings units;
        CComputedChannelDefaults::Make(s, c.command, 1, units);
        EXPECT_EQ(units.GetTop(), c.top);
        EXPECT_EQ(units.GetBottom(), c.bottom);
        EXPECT_EQ(units.IsRangeFromData(), c.fromData);
        // A range someone sets ends the wait for the first values; the same
        // numbers typed again (the preferences' OK) do not.
        units.SetTop(units.GetTop());
        EXPECT_EQ(units.IsRangeFromData(), c.fromData);
        // A real change of the top has to end the waiting state. This matters for the derivative
        // row; in the others the flag is false from the start.
        units.SetTop(units.GetTop() + 1.0);
        EXPECT_FALSE(units.IsRangeFromData());
    }
}

TEST(ComputedChannelDefaults, SourcesAndOnlineResultTypes)
{
    CAcquisitionSettings s = Settings();
    // A source beyond its list takes the first analog channel's title and units; the
    // digital inputs are found by their numbers.
    CChannelUnitsSettings units;
    CCompChannelSettings d = s.MakeCompChannelSettings(20000, 200, units);
    EXPECT_EQ(d.m_channelName, wxS("Raw(First)"));
    EXPECT_EQ(units.GetUnits(), wxS("V"));
    // The title falls back to the first channel, but the source number itself is kept.
    EXPECT_EQ(d.m_sourceChannels[0], 200);
    d = s.MakeCompChannelSettings(20000, 96, units);
    EXPECT_EQ(d.m_channelName, wxS("Raw(Din)"));
    d = s.MakeCompChannelSettings(20000, 5000, units);
    // Unlike 200, a number this far out is not stored; the source becomes -1, meaning none.
    EXPECT_EQ(d.m_sourceChannels[0], -1);

    // Types 100 to 103: the sub-function indexes the published result columns.
    int32_t type = 0;
    int32_t sub = 0;
    EXPECT_TRUE(CComputedChannelDefaults::DecodeCommand(22230, type, sub));
    EXPECT_EQ(type, 100);
    EXPECT_EQ(sub, 4);
    EXPECT_TRUE(CComputedChannelDefaults::DecodeCommand(22299, type, sub));
    EXPECT_EQ(type, 103);
    EXPECT_EQ(sub, 20);
    // This number belongs to no type although it lies between two that do. The call returns false
    // and resets type to -1, so the 103 from the previous call does not linger.
    EXPECT_FALSE(CComputedChannelDefaults::DecodeCommand(22246, type, sub));
    EXPECT_EQ(type, -1);
    d = s.MakeCompChannelSettings(22230, 1, units);
    EXPECT_EQ(d.m_functionType, 100);
    EXPECT_EQ(d.m_channelName, wxS("(Pressure)")) << "no table published yet";
    wxArrayString names;
    wxArrayString columnUnits;
    // The position in the list is the sub-function: "Time" is 0 and "EF" is 4, the sub-function
    // decoded from 22230 above. The units list has to follow the same order, which gives "%" for
    // "EF".
    for (const char* n : {"Time", "EDV", "ESV", "SV", "EF"})
        names.Add(n);
    for (const char* u : {"s", "uL", "uL", "uL", "%"})
        columnUnits.Add(u);
    CComputedChannelDefaults::SetOnlineColumns(100, names, columnUnits);
    d = s.MakeCompChannelSettings(22230, 1, units);
    EXPECT_EQ(d.m_channelName, wxS("EF(Pressure)"));
    EXPECT_EQ(units.GetUnits(), wxS("%"));
    // The columns are kept in static state, so publishing empty lists stops them from reaching
    // tests that run later in the same process.
    CComputedChannelDefaults::SetOnlineColumns(100, wxArrayString(), wxArrayString());
    EXPECT_EQ(CComputedChannelDefaults::GetFunctionTableEntry(26), wxS(""));
    EXPECT_EQ(CComputedChannelDefaults::GetFunctionTableEntry(-1), wxS(""));
}

}  // namespace ComputedChannelDefaultsTestFile
