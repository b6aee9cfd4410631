// The blood-pressure analysis of a displayed stretch, its mark values and its
// parameter index. The pressure wave is synthetic: per 800-sample cycle at 1 kHz a
// diastolic rise 0 -> 12 mmHg (200 samples), a half-cosine systole to 112 mmHg (100
// samples) and an exact exponential fall 112 e^(-t / 40 ms). The expected cycle values
// were worked out with numpy from that definition (the
// mean-difference derivative (mean of j-2..j less mean of j-5..j-3) * R / 3
// at j - 3, float64), the time constants from the wave's own 40 ms: the Glantz
// regression of that derivative against pressure gives 40.485 ms on a sampled
// exponential (slope (1 + r + r^2)(r^3 - 1) / r^2 * R / 9 with r = e^(-1/40)).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/CommaLocale.h"
#include "analysis/BPCycleAnalysis.h"
#include "analysis/BPMarkValues.h"
#include "analysis/BPParameters.h"
#include "analysis/OfflineCalcData.h"

namespace BPCycleAnalysisTestFile
{

namespace
{
constexpr float RATE = 1000.0f;
constexpr int32_t PERIOD = 800;

float Wave(int32_t phase)
{
    if (phase < 200)
        return static_cast<float>(12.0 * phase / 200.0);
    if (phase < 300)
        return static_cast<float>(12.0 + 100.0 * (1.0 - std::cos(M_PI * (phase - 200) / 100.0)) / 2.0);
    return static_cast<float>(112.0 * std::exp(-(phase - 300) / 40.0));
}

// Ventricular pressure 1: fit limit 5 mmHg above EDP; sensitivity 5, rates 10 to 1000
// bpm, cycle duration 1000 ms.
COfflineCalcData Record()
{
    COfflineCalcData record;
    record.m_parameters.assign(42, 0.0);
    for (size_t k = 0; k < 4; ++k)
    {
        record.m_parameters[7 * k + 0] = 5;
        record.m_parameters[7 * k + 1] = 5;
        record.m_parameters[7 * k + 2] = 50;
        record.m_parameters[7 * k + 3] = 5;
        record.m_parameters[7 * k + 4] = 10;
        record.m_parameters[7 * k + 5] = 1; // ventricular
    }
    record.m_parameters[33] = 0;
    record.m_parameters[34] = 5;
    record.m_parameters[35] = 1;
    record.m_parameters[38] = 1000;
    record.m_parameters[39] = 10;
    record.m_parameters[41] = 1000;
    return record;
}

// The display starts halfway through a cycle (shift 400), so its troughs lie at
// 400 + 800 k.
CBPSignals Signals(int32_t n, int32_t shift = 400)
{
    CBPSignals s;
    for (int32_t i = 0; i < n; ++i)
        s.raw[0].push_back(Wave((i + shift) % PERIOD));
    s.Prepare(0, RATE);
    return s;
}

CBPSelection Selection(int32_t n)
{
    CBPSelection sel;
    sel.rate = RATE;
    sel.display_length = n;
    // The quick derivative's extremes (numpy: 1569.50 and -2631.52 mmHg/s).
    sel.derivative_max = 1569.5f;
    sel.derivative_min = -2631.5f;
    return sel;
}
} // namespace

TEST(BPCycleAnalysisTest, CycleValuesOfASyntheticWave)
{
    const CBPSignals signals = Signals(4000);
    CBPCycleResults out;
    ASSERT_TRUE(CalculateBPCycles(Record(), signals, Selection(4000), out));
    EXPECT_EQ(out.bounds, (CAutoMarkIndices{400, 1200, 2000, 2800, 3600}));
    ASSERT_EQ(out.cycle_count, 4);
    ASSERT_EQ(out.rows.size(), 4u);
    EXPECT_FLOAT_EQ(out.upper, 1569.5f / 5);
    EXPECT_FLOAT_EQ(out.lower, -2631.5f / 5);
    for (size_t j = 0; j < 4; ++j)
    {
        const std::vector<double>& row = out.rows[j];
        ASSERT_EQ(row.size(), 149u);
        SCOPED_TRACE(j);
        const double a = 400.0 + 800.0 * j - 5;
        EXPECT_EQ(row[148], a);                     // first sample: 5 before the trough
        EXPECT_NEAR(row[2], 74.5342, 1e-3);         // HR: 60 s / 805 ms
        EXPECT_NEAR(row[8], 112.0, 1e-4);           // Pmax (systolic)
        EXPECT_NEAR(row[9], 0.0, 1e-4);             // Pmin (diastolic) before the peak
        EXPECT_NEAR(row[12], 14.758036, 1e-4);      // Pmean over [a, e)
        EXPECT_NEAR(row[10], 1569.5046, 0.05);      // dP/dt max
        EXPECT_NEAR(row[11], -2631.5214, 0.05);     // dP/dt min
        EXPECT_EQ(row[142], a + 307);               // at phase 302
        EXPECT_EQ(row[143], a + 305);               // peak at phase 300
        EXPECT_NEAR(row[22], 40.0, 0.2);            // Tau Weiss
        EXPECT_NEAR(row[24], 40.485, 0.2);          // Tau Glantz
        EXPECT_EQ(out.waveforms[j].size(), std::min(1100.0, 4000 - a)); // the graph width, cut at the data
        EXPECT_EQ(out.waveforms[j][5], 0.0f);       // the trough
    }
    // The longest cycle (805) plus 10 %, and at least the cycle duration (1000) plus 10 %.
    EXPECT_EQ(out.graph_length, 1100);
}

TEST(BPCycleAnalysisTest, StretchThresholdsAndEdges)
{
    // Cursors 1700 and 900 (either order): only the trough at 1200 lies inside: no
    // cycle, the previous results stay.
    const CBPSignals signals = Signals(4000);
    CBPCycleResults out;
    out.rows.assign(1, std::vector<double>(149, 7.0));
    CBPSelection sel = Selection(4000);
    sel.cursor1 = 1700;
    sel.cursor2 = 900;
    EXPECT_FALSE(CalculateBPCycles(Record(), signals, sel, out));
    EXPECT_EQ(out.cycle_count, 0);
    EXPECT_EQ(out.rows.size(), 1u);
    // 700 .. 3300 holds three troughs each followed by a whole rise: two cycles.
    sel.cursor1 = 3300;
    sel.cursor2 = 700;
    ASSERT_TRUE(CalculateBPCycles(Record(), signals, sel, out));
    EXPECT_EQ(out.bounds, (CAutoMarkIndices{1200, 2000, 2800}));
    EXPECT_EQ(out.cycle_count, 2);

    // Without the derivative: the pressure range of the stretch around its midpoint.
    COfflineCalcData record = Record();
    sel.use_derivative = false;
    sel.cursor1 = sel.cursor2 = -1;
    CalculateBPCycles(record, signals, sel, out);
    EXPECT_FLOAT_EQ(out.upper, 56.0f + 112.0f / 5);
    EXPECT_FLOAT_EQ(out.lower, 56.0f - 112.0f / 5);

    // A trough 2 samples into the display: the first cycle starts at sample 0, not before.
    const CBPSignals early = Signals(2500, 798);
    CBPCycleResults first;
    ASSERT_TRUE(CalculateBPCycles(Record(), early, Selection(2500), first));
    ASSERT_EQ(first.bounds.front(), 2);
    EXPECT_EQ(first.rows[0][148], 0.0);
    EXPECT_EQ(first.waveforms[0][0], early.raw[0][0]);

    // No pressure channel 1: nothing.
    CBPSignals none;
    EXPECT_FALSE(CalculateBPCycles(Record(), none, Selection(0), first));
    EXPECT_EQ(first.rows.size(), 2u);
}

TEST(BPCycleAnalysisTest, MarkValuesCarryFromCycleToCycle)
{
    const CBPSignals signals = Signals(4000);
    CBPSelection sel = Selection(4000);
    // Cycle 1 (1195 .. 2000) holds a mark of sensor 3 and the barometric pressure.
    sel.label_of = [](int32_t a, int32_t e) {
        return a <= 1600 && 1600 < e ? wxString::FromUTF8("Temp3= 36.6\xC2\xB0" "C Baro.P.= 755 mmHg") : wxString();
    };
    CBPCycleResults out;
    ASSERT_TRUE(CalculateBPCycles(Record(), signals, sel, out));
    ASSERT_EQ(out.rows.size(), 4u);
    EXPECT_EQ(out.rows[0][115], 0.0);
    EXPECT_DOUBLE_EQ(out.rows[3][115], 36.6);
    EXPECT_DOUBLE_EQ(out.rows[1][115], 36.6);
    EXPECT_DOUBLE_EQ(out.rows[2][115], 36.6);
    EXPECT_DOUBLE_EQ(out.rows[2][112], 755.0);
    EXPECT_EQ(out.labels[0], wxString());
    EXPECT_EQ(out.labels[1], wxString::FromUTF8("Temp3= 36.6\xC2\xB0" "C Baro.P.= 755 mmHg"));
}

TEST(BPCycleAnalysisTest, MarkTextsAreReadInTheCLocale)
{
    struct Case
    {
        const char* label; // UTF-8
        size_t entry;
        double expected;   // entries start at -7 (a carried value)
    };
    const Case cases[] = {
        {"Baro.P.= 755 mmHg", 112, 755},
        {"Baro.P.=760mmHg and more", 112, 760},
        {"Baro.P.= high", 112, -7},              // no number: the carried value stays
        {"Temp.= 22.5\xC2\xB0" "C: room", 113, 22.5},
        {"Temp.= 22,5\xC2\xB0" "C:", 113, 22},   // C locale: the comma ends the number
        {"Temp.= nan\xC2\xB0" "C:", 113, -7},    // not a finite number
        {"Temp.= 20\xC2\xB0" "C: Temp1= 37.0\xC2\xB0" "C", 113, 37}, // the numbered key wins
        {"Temp2= -1.5\xC2\xB0" "C", 114, -1.5},
        {"Temp3= 36.6\xC2\xB0" "C", 115, 36.6},
        {"Temp12= 30\xC2\xB0" "C", 124, 30},
        {"Act2= 5#", 126, 5},
        {"Act2=15#", 126, 15},                   // no blank after the key
        {"Act4= #", 128, 0},                     // a numbered key with no number gives 0
        {"Act12= 3.5e1# rest", 136, 35},
        {"Act1= 2.5", 125, 2.5},                 // no terminator: to the end
        {"Temp3= 36.6 \xC2\xB0" "F", 115, 36.6}, // trailing text ignored
    };
    CScopedCommaLocale comma;
    ASSERT_TRUE(comma.IsActive());
    for (const Case& c : cases)
    {
        std::vector<double> row(149, -7.0);
        ReadBPMarkValues(wxString::FromUTF8(c.label), row);
        EXPECT_DOUBLE_EQ(row[c.entry], c.expected) << c.label;
        // Nothing outside the mark entries moves.
        EXPECT_EQ(row[111], -7.0) << c.label;
        EXPECT_EQ(row[137], -7.0) << c.label;
    }
    // A row too short for the mark entries is left alone.
    std::vector<double> shortRow(100, 1.0);
    ReadBPMarkValues("Act1= 3#", shortRow);
    EXPECT_EQ(shortRow, std::vector<double>(100, 1.0));
}

TEST(BPCycleAnalysisTest, ParameterIndex)
{
    const auto& title = BPParameterTitles();
    const auto& name = BPParameterShortNames();
    const auto& unit = BPParameterUnits();
    struct Case
    {
        size_t i;
        const char *title, *name, *unit; // UTF-8
        int decimals;
    };
    const Case cases[] = {
        {0, "Beat #(#)", "#", "#", 0},
        {1, "Time(sec)", "Time", "sec", 3},
        {2, "Heart Rate (HR)", "HR", "bpm", 0},
        {3, "Systolic Duration", "DURs", "ms", 3},
        {5, "Cycle Duration", "DURc", "ms", 3},
        {7, "Time:ESP-EDP", "T:ES-ED", "ms", 3},
        {12, "P1:Mean Pressure", "P1:Pmean", "mmHg", 3},
        {38, "P2:Mean Pressure", "P2:Pmean", "mmHg", 3},
        {19, "P1:Developed Pressure", "P1:ESP-EDP", "mmHg", 3},
        {10, "P1:Max dP/dt (dPmax)", "P1:dPmax", "mmHg/sec", 3},
        {88, "P4:Max dP/dt (dPmax)", "P4:dPmax", "mmHg/sec", 3},
        {28, "P1:Pct Recovery", "P1:%Rec", "%", 3},
        {55, "P2:Tension Time Index", "P2:TTI", "#", 3},
        {16, "P1:Pulse Height", "P1:PH", "mmHg", 3},
        {111, "P4:IsoVolumetric Time", "P4:IVT", "ms", 3},
        {112, "Mark: Pressure", "Mark:P", "mmHg", 3},
        {113, "Mark: Temp1", "Mark: Temp1", "\xC2\xB0" "C", 1},
        {124, "Mark: Temp12", "Mark: Temp12", "\xC2\xB0" "C", 1},
        {125, "Mark: Activity1", "Mark: Act1", "#", 1},
        {136, "Mark: Activity12", "Mark: Act12", "#", 1},
        {137, "Mark", "Mark", "-", 3},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(title[c.i], wxString::FromUTF8(c.title)) << c.i;
        EXPECT_EQ(name[c.i], wxString::FromUTF8(c.name)) << c.i;
        EXPECT_EQ(unit[c.i], wxString::FromUTF8(c.unit)) << c.i;
        EXPECT_EQ(BPParameterDecimals[c.i], c.decimals) << c.i;
    }
    // Units repeat every 26 indexes.
    for (size_t i = 8; i < 86; ++i)
        EXPECT_EQ(unit[i], unit[i + 26]) << i;
    EXPECT_EQ(BPParameterCount, 138u);
}

// Troughs handed to the notch merge on a hand-made pressure: 0 everywhere but a
// peak of `height` a few samples after each trough. A beat rises 40, a notch 5; a
// cycle rising less than a third of the upper quartile of the rises (40 / 3) goes.
TEST(BPCycleAnalysis, NotchTroughsAreMergedIntoTheBeatBefore)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int32_t, float>> cycles; // (trough, rise of the cycle it starts)
        CAutoMarkIndices kept;
    };
    const Case cases[] = {
        {"beats alike stay", {{10, 40}, {110, 38}, {210, 42}, {310, 0}}, {10, 110, 210, 310}},
        {"a notch after each beat goes", {{10, 40}, {50, 5}, {110, 40}, {150, 5}, {210, 40}, {250, 5}, {310, 0}},
         {10, 110, 210, 310}},
        {"a stretch starting at a notch", {{10, 5}, {50, 40}, {150, 40}, {250, 0}}, {50, 150, 250}},
        {"two troughs: nothing to compare", {{10, 5}, {50, 0}}, {10, 50}},
        {"a weak beat above a third stays", {{10, 40}, {110, 14}, {210, 40}, {310, 0}}, {10, 110, 210, 310}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAutoMarkQueue pressure(400, 0.0f);
        CAutoMarkIndices bounds;
        for (const auto& [trough, rise] : c.cycles)
        {
            bounds.push_back(trough);
            pressure[static_cast<size_t>(trough + 3)] = rise;
        }
        MergeNotchCycles(pressure, bounds);
        EXPECT_EQ(bounds, c.kept);
    }
}

}  // namespace BPCycleAnalysisTestFile
