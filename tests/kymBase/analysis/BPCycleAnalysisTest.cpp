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
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "support/CommaLocale.h"
#include "analysis/BPCycleAnalysis.h"
#include "analysis/BPMarkValues.h"
#include "analysis/BPParameters.h"
#include "analysis/OfflineCalcData.h"
#include "acquisition/DemoPlaybackFile.h"
#include "kymBase/analysis/SyntheticArterialPressure.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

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
    return sel;
}

// The wave's mean over the samples [a, e) of a display shifted by `shift`.
double MeanOf(int32_t a, int32_t e, int32_t shift = 400)
{
    double sum = 0.0;
    for (int32_t i = a; i < e; ++i)
        sum += Wave((i + shift) % PERIOD);
    return sum / (e - a);
}
} // namespace

// A cycle's time is its upstroke's onset, where the tangent at the steepest rise (phase
// 250: 62 mmHg, 100 pi / 200 mmHg a sample) meets the lowest pressure since the beat
// before (0 mmHg): phase 250 - 62 / (pi / 2) = 210.53, 610.53 + 800 k on the display;
// its samples start at its foot, the lowest sample in the 30 ms before the onset (here,
// as the ventricle fills throughout, the first of them: phase 180), less 5 samples.
TEST(BPCycleAnalysisTest, CycleValuesOfASyntheticWave)
{
    const CBPSignals signals = Signals(4000);
    CBPCycleResults out;
    ASSERT_TRUE(CalculateBPCycles(Record(), signals, Selection(4000), out));
    ASSERT_EQ(out.bounds.size(), 5u);
    ASSERT_EQ(out.cycle_count, 4);
    ASSERT_EQ(out.rows.size(), 4u);
    EXPECT_TRUE(out.artifacts.empty());
    for (size_t j = 0; j < 4; ++j)
    {
        const std::vector<double>& row = out.rows[j];
        ASSERT_EQ(row.size(), 149u);
        SCOPED_TRACE(j);
        const double end = 600.0 + 800.0 * j; // the end of the filling
        const double onset = end + 10.53;
        EXPECT_NEAR(row[1], onset / 1000.0, 0.001); // Time: the onset
        EXPECT_EQ(out.bounds[j], std::floor(onset) - 30);
        const double a = out.bounds[j] - 5;
        EXPECT_EQ(row[148], a);                     // first sample: 5 before the foot
        EXPECT_NEAR(row[2], 75.0, 1e-4);            // HR: 60 s / 800 ms, upstroke to upstroke
        EXPECT_NEAR(row[5], 800.0, 1e-3);           // DURc: the same 800 ms
        EXPECT_NEAR(row[8], 112.0, 1e-4);           // Pmax (systolic)
        EXPECT_NEAR(row[9], 0.0, 1e-4);             // Pmin: the lowest of the cycle, early in its filling
        EXPECT_NEAR(row[12], MeanOf(static_cast<int32_t>(a), out.bounds[j + 1]), 1e-4); // Pmean over [a, e)
        EXPECT_NEAR(row[10], 1569.5046, 0.05);      // dP/dt max
        EXPECT_NEAR(row[11], -2631.5214, 0.05);     // dP/dt min
        EXPECT_EQ(row[142], end + 102);             // dP/dt min at phase 302
        EXPECT_EQ(row[143], end + 100);             // peak at phase 300
        EXPECT_NEAR(row[22], 40.0, 0.2);            // Tau Weiss
        EXPECT_NEAR(row[24], 40.485, 0.2);          // Tau Glantz
        EXPECT_EQ(out.waveforms[j].size(), std::min(1100.0, 4000 - a)); // the graph width, cut at the data
        EXPECT_EQ(out.waveforms[j][0], Wave((static_cast<int32_t>(a) + 400) % PERIOD));
    }
    // The longest cycle (805) plus 10 %, and at least the cycle duration (1000) plus 10 %.
    EXPECT_EQ(out.graph_length, 1100);
}

TEST(BPCycleAnalysisTest, StretchEdges)
{
    // Cursors 1700 and 900 (either order): only the foot at 1380 lies inside: no whole
    // cycle, and the previous results go.
    const CBPSignals signals = Signals(4000);
    CBPCycleResults out;
    out.rows.assign(1, std::vector<double>(149, 7.0));
    CBPSelection sel = Selection(4000);
    sel.cursor1 = 1700;
    sel.cursor2 = 900;
    EXPECT_FALSE(CalculateBPCycles(Record(), signals, sel, out));
    EXPECT_EQ(out.cycle_count, 0);
    EXPECT_TRUE(out.rows.empty());
    EXPECT_TRUE(out.waveforms.empty());
    // 700 .. 3300 holds three feet each followed by a whole rise: two cycles, found on
    // the slope and on the pressure alike.
    sel.cursor1 = 3300;
    sel.cursor2 = 700;
    for (bool slope : {true, false})
    {
        SCOPED_TRACE(slope);
        sel.use_derivative = slope;
        ASSERT_TRUE(CalculateBPCycles(Record(), signals, sel, out));
        ASSERT_EQ(out.bounds.size(), 3u);
        for (size_t j = 0; j < 3; ++j)
            EXPECT_EQ(out.bounds[j], 1380 + 800 * static_cast<int32_t>(j));
        EXPECT_EQ(out.cycle_count, 2);
        EXPECT_GT(out.upper, 0.0f);
    }
    sel.use_derivative = true;

    // A foot 2 samples into the display (an arterial pressure at 125/s whose upstrokes
    // rise within a few samples of their feet): the first cycle starts at sample 0, not
    // before.
    synthetic_arterial::CShape shape = synthetic_arterial::Regular(125.0, 12.0, 75.0);
    const synthetic_arterial::CWave w = synthetic_arterial::Make(shape);
    const auto skip = static_cast<size_t>(std::lround(w.feet[2] * 125.0)) - 2;
    CBPSignals early;
    early.raw[0].assign(w.pressure.begin() + static_cast<std::ptrdiff_t>(skip), w.pressure.end());
    early.Prepare(0, 125.0f);
    CBPSelection at125 = Selection(static_cast<int32_t>(early.raw[0].size()));
    at125.rate = 125.0f;
    CBPCycleResults first;
    ASSERT_TRUE(CalculateBPCycles(Record(), early, at125, first));
    ASSERT_LT(first.bounds.front(), 5);
    EXPECT_EQ(first.rows[0][148], 0.0);
    EXPECT_EQ(first.waveforms[0][0], early.raw[0][0]);
    const size_t rows = first.rows.size();
    ASSERT_GT(rows, 8u);

    // No pressure channel 1: nothing, and the rows stay.
    CBPSignals none;
    EXPECT_FALSE(CalculateBPCycles(Record(), none, Selection(0), first));
    EXPECT_EQ(first.rows.size(), rows);
}

TEST(BPCycleAnalysisTest, MarkValuesCarryFromCycleToCycle)
{
    const CBPSignals signals = Signals(4000);
    CBPSelection sel = Selection(4000);
    // Cycle 1 (about 1395 .. 2200) holds a mark of sensor 3 and the barometric pressure.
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


namespace
{
// The window's default settings on an arterial pressure 1.
COfflineCalcData ArterialRecord()
{
    COfflineCalcData record = Record();
    for (size_t k = 0; k < 4; ++k)
        record.m_parameters[7 * k + 5] = 0;
    return record;
}

CBPSignals SignalsOf(const std::vector<float>& p, float rate)
{
    CBPSignals s;
    s.raw[0].assign(p.begin(), p.end());
    s.Prepare(0, rate);
    return s;
}

// A selection between two cursors of a pressure in mmHg.
CBPSelection SelectionOf(const std::vector<float>& p, float rate, int32_t first, int32_t last)
{
    CBPSelection sel;
    sel.rate = rate;
    sel.display_length = static_cast<int32_t>(p.size());
    sel.cursor1 = first;
    sel.cursor2 = last;
    sel.range = BPPhysiologicalRange(wxS("mmHg"));
    return sel;
}
} // namespace

// A real arterial trace's fault class (SyntheticArterialPressure.h): a dip before the
// dicrotic wave 1.5 mmHg above the foot, rates of 110 to 150 a minute and premature
// pulses rising 12 and 15 mmHg among beats of 120/80. One row per pulse, small ones
// too; its heart rate is the constructed rate and 60 000 / its cycle duration.
TEST(BPCycleAnalysisTest, ArterialCyclesStartAtTheFootOfEachUpstroke)
{
    for (double rate : {125.0, 1000.0})
    {
        SCOPED_TRACE(rate);
        synthetic_arterial::CShape shape;
        shape.rate = rate;
        shape.seconds = 60.0;
        shape.noise = 0.2;
        const synthetic_arterial::CWave w = synthetic_arterial::Make(shape);
        const auto R = static_cast<float>(rate);
        const CBPSignals signals = SignalsOf(w.pressure, R);
        // The cursors halfway between two feet.
        auto between = [&](double t) {
            const auto k = static_cast<size_t>(std::upper_bound(w.feet.begin(), w.feet.end(), t) - w.feet.begin());
            return static_cast<int32_t>(0.5 * (w.feet[k - 1] + w.feet[k]) * rate);
        };
        const int32_t first = between(5.0), last = between(55.0);
        CBPCycleResults out;
        ASSERT_TRUE(CalculateBPCycles(ArterialRecord(), signals, SelectionOf(w.pressure, R, first, last), out));
        std::vector<size_t> inside;
        for (size_t k = 0; k < w.feet.size(); ++k)
            if (w.feet[k] * rate > first && w.feet[k] * rate < last)
                inside.push_back(k);
        ASSERT_EQ(out.cycle_count, static_cast<int32_t>(inside.size()) - 1);
        int within3 = 0, small = 0;
        for (size_t j = 0; j + 1 < inside.size(); ++j)
        {
            SCOPED_TRACE(j);
            const std::vector<double>& row = out.rows[j];
            const double built = 60.0 / (w.feet[inside[j + 1]] - w.feet[inside[j]]);
            EXPECT_NEAR(row[2], built, 6.0);
            within3 += std::abs(row[2] - built) <= 3.0 ? 1 : 0;
            EXPECT_NEAR(row[2] * row[5], 60000.0, 0.01 * row[5]);
            // The cycle starts at its foot: within 60 ms of where it was made.
            EXPECT_NEAR(out.bounds[j] / rate, w.feet[inside[j]], 0.06);
            if (w.small[inside[j]])
            {
                ++small;
                EXPECT_LT(row[8], 96.5); // Pmax: 80 + 12 or 15 and the noise
                EXPECT_GT(row[8], 90.5);
            }
            else
                EXPECT_NEAR(row[8], 120.0, 1.0);
        }
        EXPECT_GE(small, 4);
        EXPECT_GE(within3, 0.95 * (inside.size() - 1)) << within3 << " of " << inside.size() - 1;
    }
}

// 75 a minute exactly at 250/s (feet 200 samples apart): 75 and 800 ms in every row;
// a stretch holding one upstroke is no cycle, and the rows of the stretch before go.
TEST(BPCycleAnalysisTest, HeartRateFootToFootAndIncompleteCycles)
{
    const synthetic_arterial::CWave w = synthetic_arterial::Make(synthetic_arterial::Regular(250.0, 20.0, 75.0));
    const CBPSignals signals = SignalsOf(w.pressure, 250.0f);
    CBPCycleResults out;
    ASSERT_TRUE(CalculateBPCycles(ArterialRecord(), signals, SelectionOf(w.pressure, 250.0f, 500, 4500), out));
    ASSERT_EQ(out.cycle_count, 19);
    for (const std::vector<double>& row : out.rows)
    {
        EXPECT_NEAR(row[2], 75.0, 1e-4);
        EXPECT_NEAR(row[5], 800.0, 1e-3);
        EXPECT_NEAR(row[8], 120.0, 0.02); // the highest sample, 2 ms from the peak
        EXPECT_NEAR(row[9], 80.0, 1e-3);
    }
    // 0.8 s from 0.1 s before the foot at 8.3 s hold its upstroke and no other.
    EXPECT_FALSE(CalculateBPCycles(ArterialRecord(), signals, SelectionOf(w.pressure, 250.0f, 2050, 2250), out));
    EXPECT_EQ(out.cycle_count, 0);
    EXPECT_TRUE(out.rows.empty());
    EXPECT_TRUE(out.labels.empty());
    EXPECT_TRUE(out.waveforms.empty());
}

// The demonstration recording's pressure (250/s): its feet are the lowest samples in
// the 0.4 s before each rise through 112 mmHg, counted here apart from the program.
// Every row's heart rate is 60 s over the time between them and 60 000 / the row's
// cycle duration; the rows measure from the upstrokes' onsets, which lie between
// samples, so a row may differ from the feet's whole samples by up to two (8 ms).
TEST(BPCycleAnalysisTest, DemonstrationRecordingFootToFoot)
{
    constexpr int R = DemoPlaybackLayout::SPEED;
    const std::vector<float> frames = MakeDemoPlaybackSamples();
    std::vector<float> p;
    for (int i = 0; i < 20 * R; ++i)
        p.push_back(frames[static_cast<size_t>(i) * DemoPlaybackLayout::CHANNELS + DemoPlaybackLayout::PRESSURE]);
    const std::vector<int> feet = synthetic_arterial::FeetBeforeRises(p, R, 112.0f);
    ASSERT_GE(feet.size(), 20u);
    const CBPSignals signals = SignalsOf(p, static_cast<float>(R));
    CBPCycleResults out;
    ASSERT_TRUE(CalculateBPCycles(Record(), signals,
                                  SelectionOf(p, static_cast<float>(R), feet.front() - R / 10, feet.back() + R / 10),
                                  out));
    ASSERT_EQ(out.bounds, CAutoMarkIndices(feet.begin(), feet.end()));
    for (size_t j = 0; j + 1 < feet.size(); ++j)
    {
        SCOPED_TRACE(j);
        const double period = (feet[j + 1] - feet[j]) / static_cast<double>(R);
        EXPECT_NEAR(out.rows[j][2], 60.0 / period, 1.0);
        EXPECT_NEAR(out.rows[j][5], 1000.0 * period, 8.0);
        EXPECT_NEAR(out.rows[j][2] * out.rows[j][5], 60000.0, 0.01);
    }
}


// A real pulse wave: the finger plethysmogram of an ICU record (a103l, 250/s, a rate of
// about 125 a minute, its dicrotic notch on every beat), 140 s before its first sensor
// drop-out, beside the R waves that both ECG leads show (real_pulse.py, read with MNE
// and SciPy). The pulse comes about one beat after its R wave; the delay is taken
// where most onsets meet an R wave. Every R wave has one cycle, and a cycle's heart
// rate is that of its two R waves within 5 a minute (the pulse's transit time varies
// from beat to beat) on at least 95 % of them.
TEST(BPCycleAnalysisTest, RealPulseWaveFollowsTheEcg)
{
    CTempDir folder;
    const std::string script = (std::filesystem::path(FixturesFolder()) / "analysis" / "real_pulse.py").string();
    const std::string edf = (std::filesystem::path(FixturesFolder()) / "real" / "a103l.edf").string();
    const std::string command = "/usr/bin/python3 '" + script + "' '" + edf + "' '" + folder.Str() + "' > '" +
                                folder.Str() + "/log.txt' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << std::ifstream(folder.Str() + "/log.txt").rdbuf();
    std::ifstream in(folder.Str() + "/pleth.f32", std::ios::binary);
    std::vector<float> p;
    for (float v; in.read(reinterpret_cast<char*>(&v), sizeof v);)
        p.push_back(v);
    std::vector<double> beats;
    std::ifstream beatFile(folder.Str() + "/beats.txt");
    for (double t; beatFile >> t;)
        beats.push_back(t);
    constexpr float R = 250.0f;
    ASSERT_EQ(p.size(), 330u * 250u);
    ASSERT_GT(beats.size(), 600u);
    const CBPSignals signals = SignalsOf(p, R);
    auto nearestBeat = [&](double t) {
        const auto k = static_cast<size_t>(std::lower_bound(beats.begin(), beats.end(), t) - beats.begin());
        if (k == 0)
            return size_t{0};
        return k < beats.size() && beats[k] - t < t - beats[k - 1] ? k : k - 1;
    };
    const double from = 10.0, to = 150.0;
    CBPCycleResults out;
    ASSERT_TRUE(CalculateBPCycles(Record(), signals,
                                  SelectionOf(p, R, static_cast<int32_t>(from * R), static_cast<int32_t>(to * R)),
                                  out));
    std::vector<double> onsets;
    for (double o : out.onsets)
        onsets.push_back(o / R);
    int bestCount = -1;
    double delay = 0.0;
    for (double d = 0.0; d < 0.8; d += 0.004)
    {
        int count = 0;
        for (double o : onsets)
            count += std::abs(beats[nearestBeat(o - d)] - (o - d)) <= 0.04 ? 1 : 0;
        if (count > bestCount)
        {
            bestCount = count;
            delay = d;
        }
    }
    const auto first = nearestBeat(onsets.front() - delay), last = nearestBeat(onsets.back() - delay);
    EXPECT_NEAR(static_cast<double>(onsets.size()), static_cast<double>(last - first + 1), 2.0);
    int judged = 0, within = 0;
    for (size_t c = 0; c < out.cycles.size(); ++c)
    {
        const size_t j = out.cycles[c];
        const size_t a = nearestBeat(onsets[j] - delay), b = nearestBeat(onsets[j + 1] - delay);
        if (b != a + 1 || std::abs(beats[a] - (onsets[j] - delay)) > 0.06 ||
            std::abs(beats[b] - (onsets[j + 1] - delay)) > 0.06)
            continue;
        ++judged;
        within += std::abs(out.rows[c][2] - 60.0 / (beats[b] - beats[a])) <= 5.0 ? 1 : 0;
    }
    EXPECT_GE(judged, 0.9 * out.cycle_count);
    EXPECT_GE(within, 0.95 * judged);
}

// The rows of an arterial pressure at 125/s (75 a minute, 120/80) spoilt two ways: a
// flush at 20 s (rising at 7000 mmHg/s to 270 mmHg, held 2 s) and a calibration square
// wave from 40 s to 45 s (-72 and -24 mmHg, 4 samples each). No row crosses either, every
// cycle before them and from the first foot a quarter of a second after them has its row
// at 75 a minute and 120 mmHg, and
// what was left out is said: a selection of the square wave alone has no row (never one
// of 938 a minute whose Pmax is its Pmin) and says the pressure was out of range.
TEST(BPCycleAnalysisTest, ArtifactsGiveNoRowsAndAreSaid)
{
    constexpr float R = 125.0f;
    synthetic_arterial::CWave w = synthetic_arterial::Make(synthetic_arterial::Regular(R, 60.0, 75.0));
    std::vector<float>& p = w.pressure;
    for (size_t i = 20 * 125; i < 22 * 125; ++i)
        p[i] = static_cast<float>(std::min(270.0, 80.0 + 7000.0 * (i / 125.0 - 20.0)));
    for (size_t i = 40 * 125; i < 45 * 125; ++i)
        p[i] = (i / 4) % 2 ? -24.0f : -72.0f;
    const CBPSignals signals = SignalsOf(p, R);
    CBPCycleResults out;
    ASSERT_TRUE(CalculateBPCycles(ArterialRecord(), signals,
                                  SelectionOf(p, R, 125, static_cast<int32_t>(p.size()) - 125), out));
    ASSERT_EQ(out.rows.size(), out.cycles.size());
    size_t away = 0;
    for (size_t c = 0; c < out.rows.size(); ++c)
    {
        const double a = out.bounds[out.cycles[c]] / R, b = out.bounds[out.cycles[c] + 1] / R;
        EXPECT_FALSE(a < 22.0 && b > 20.0) << a;
        EXPECT_FALSE(a < 45.0 && b > 40.0) << a;
        EXPECT_NEAR(out.rows[c][2], 75.0, 0.5) << a;
        EXPECT_NEAR(out.rows[c][8], 120.0, 0.5) << a;
    }
    // The cycles before each stretch and those from the first foot a quarter of a second
    // (the line's settling) after it.
    for (size_t k = 0; k + 1 < w.feet.size(); ++k)
    {
        const double a = w.feet[k], b = w.feet[k + 1];
        if (a < 1.05 || b > 58.95 || (b > 20.0 && a < 22.25) || (b > 40.0 && a < 45.25))
            continue;
        ++away;
    }
    EXPECT_EQ(out.rows.size(), away);
    CBPLeftOut leftOut;
    leftOut.Add(out.artifacts, R);
    EXPECT_GE(leftOut.total, 6.5);
    EXPECT_GE(leftOut.by_kind[static_cast<size_t>(EPressureArtifact::Flush)] +
                  leftOut.by_kind[static_cast<size_t>(EPressureArtifact::Flat)],
              1.8);
    // The square wave is out of range too; it counts once, as what it is.
    EXPECT_GE(leftOut.by_kind[static_cast<size_t>(EPressureArtifact::Steps)], 4.9);
    double parts = 0.0;
    for (double seconds : leftOut.by_kind)
        parts += seconds;
    EXPECT_NEAR(parts, leftOut.total, 1e-9);
    const wxString text = leftOut.Text();
    EXPECT_TRUE(text.StartsWith(wxString::Format("%.1f s left out: ", leftOut.total))) << text;
    EXPECT_NE(text.Find("square wave"), wxNOT_FOUND) << text;
    EXPECT_NE(text.Find(" s flush"), wxNOT_FOUND) << text;
    // What flushes a pressure line is a step on a pulse wave.
    const wxString wave = leftOut.Text(false);
    EXPECT_EQ(wave.Find(" s flush"), wxNOT_FOUND) << wave;
    EXPECT_NE(wave.Find(" s step"), wxNOT_FOUND) << wave;

    // The square wave alone.
    EXPECT_FALSE(CalculateBPCycles(ArterialRecord(), signals, SelectionOf(p, R, 40 * 125, 45 * 125), out));
    EXPECT_TRUE(out.rows.empty());
    CBPLeftOut square;
    square.Add(out.artifacts, R);
    EXPECT_NEAR(square.total, 5.0, 0.05);
    EXPECT_NE(square.Text().Find("square wave"), wxNOT_FOUND) << square.Text();
}

}  // namespace BPCycleAnalysisTestFile
