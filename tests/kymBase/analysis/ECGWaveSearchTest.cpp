#include <gtest/gtest.h>

#include "analysis/AutoMarkCalculation.h"
#include "analysis/ECGSettings.h"
#include "analysis/ECGWaveSearch.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace ECGWaveSearchTestFile
{

namespace
{
using S = ECGSetting::Index;

// An averaged beat drawn through knots (time in ms from the onset of the QRS, value in
// mV), each pair joined by half a cosine, flat at every knot: a wave from a to b with
// its peak h at the middle is the raised cosine from a to b. Before the first knot and
// after the last the line keeps their values. The construction gives every wave point.
struct CKnot
{
    double ms;
    double mV;
};

double Through(const std::vector<CKnot>& knots, double t)
{
    if (t <= knots.front().ms)
        return knots.front().mV;
    for (size_t k = 1; k < knots.size(); ++k)
        if (t <= knots[k].ms)
        {
            const CKnot &a = knots[k - 1], &b = knots[k];
            const double x = (t - a.ms) / (b.ms - a.ms);
            return a.mV + (b.mV - a.mV) * 0.5 * (1.0 - std::cos(M_PI * x));
        }
    return knots.back().mV;
}

// P from -160 to -60 ms (0.15 mV); q 0 to 20 (-0.1), R 20 to 60 (1.0), S 60 to 80
// (-0.25); T from 160 to 340 (0.3, highest at 250).
std::vector<CKnot> PlainBeat(double pHeight = 0.15, double tHeight = 0.3)
{
    return {{-160, 0},  {-110, pHeight}, {-60, 0},  {0, 0},   {10, -0.1},
            {20, 0},    {40, 1.0},       {60, 0},   {70, -0.25}, {80, 0},
            {160, 0},   {250, tHeight},  {340, 0}};
}

// The "Human" preset as the window loads it; the thresholds at 0 %, the line from the
// pre-P stretch.
std::vector<double> HumanSettings()
{
    std::vector<double> p(ECGSetting::ECG_SETTING_COUNT, 0.0);
    const ECGAnimalPreset& human = ECG_ANIMAL_PRESETS[0];
    p[S::QRSWidth] = human.qrsWidth;
    p[S::PrePBaseline] = human.prePBaseline;
    p[S::MaxPR] = human.maxPR;
    p[S::MaxRT] = human.maxRT;
    p[S::MinRT] = human.minRT;
    p[S::STPoint] = human.stPoint;
    p[S::CycleDuration] = human.cycleDuration;
    p[S::QBeginMethod] = p[S::SEndMethod] = human.qsMethod;
    p[S::IsoelectricLine] = 1;
    p[S::DerivativeSmoothing] = 5;
    return p;
}

// The window's defaults (a small animal's durations).
std::vector<double> DefaultSettings()
{
    std::vector<double> p(ECGSetting::ECG_SETTING_COUNT, 0.0);
    p[S::QRSWidth] = 35;
    p[S::PrePBaseline] = 20;
    p[S::MaxPR] = 100;
    p[S::MaxRT] = 200;
    p[S::MinRT] = 0;
    p[S::CycleDuration] = 1000;
    p[S::IsoelectricLine] = 1;
    p[S::DerivativeSmoothing] = 5;
    return p;
}

struct CBeat
{
    std::vector<CKnot> knots;
    double rrMs = 800.0;
    double offset = 0.0;    // mV
    double drift = 0.0;     // mV/s
    double noise = 0.0;     // mV RMS
    double nextQrsMs = 0.0; // > 0: the next beat's P and QRS drawn in too, its QRS this far after
    double nextP = 0.0;     // ... its P this far before its QRS (ms)
};

// The beat at `rate` as the window cuts it: R (40 ms after the onset) at
// int(rate x (maximum P-R + pre-P) / 1000), over the cycle duration.
CAutoMarkQueue Draw(const CBeat& b, double rate, const std::vector<double>& p, double sign)
{
    const double rMs = p[S::MaxPR] + p[S::PrePBaseline];
    const int R = static_cast<int>(rate * rMs / 1000.0);
    const size_t n = static_cast<size_t>(rate * p[S::CycleDuration] / 1000.0);
    std::mt19937 generator(7);
    std::normal_distribution<double> noise(0.0, b.noise > 0.0 ? b.noise : 1.0);
    CAutoMarkQueue beat(n);
    for (size_t k = 0; k < n; ++k)
    {
        // ms from the QRS onset of this beat
        const double t = (static_cast<double>(k) - R) * 1000.0 / rate + 40.0;
        double v = Through(b.knots, t);
        if (b.nextQrsMs > 0.0)
        {
            const double u = t - b.nextQrsMs;
            v += Through({{-b.nextP, 0}, {-b.nextP + 45, 0.15}, {-b.nextP + 90, 0}, {0, 0}, {10, -0.1},
                          {20, 0}, {40, 1.0}, {60, 0}, {70, -0.25}, {80, 0}},
                         u);
        }
        v += b.offset + b.drift * t / 1000.0;
        if (b.noise > 0.0)
            v += noise(generator);
        beat[k] = static_cast<float>(sign * v);
    }
    return beat;
}

std::vector<double> Row(double rrMs)
{
    std::vector<double> row(49, 0.0);
    row[2] = 60000.0 / rrMs;
    row[3] = rrMs;
    return row;
}
} // namespace

// Beats of known waves (drawn through knots; the wave points are the knots) with the
// "Human" preset, at 250, 500 and 1000 samples/s and with the electrodes either way:
// the wave points lie where the waves begin, peak and end. The P and T waves point the
// way the trace shows, whichever way the QRS points; a sunken ST segment, a drifting
// line and a tall T wave that the next beat's P wave follows closely do not move them.
// Levels at 0 % end a wave where its trace meets the line beside it (exact on a clean
// line); the QRS ends where its slope has gone (within a sample and 2 ms).
TEST(ECGWaveSearch, WavePointsOfKnownBeatsWithTheHumanPreset)
{
    struct CExpected
    {
        double pBegin, pEnd, tBegin, tPeak, tEnd; // ms from the QRS onset
    };
    struct CCase
    {
        const char* name;
        CBeat beat;
        CExpected at;
        double levelMs; // allowed error of the wave points by level, beyond one sample
        double qrsMs;   // of the QRS onset and end, beyond one sample
    };
    std::vector<CKnot> sunken = PlainBeat();
    // The S wave comes back to -0.1 mV and stays there until the T wave rises from it.
    sunken[8] = {70, -0.35};
    sunken[9] = {80, -0.1};
    sunken[10] = {160, -0.1};
    std::vector<CKnot> fast = {{-130, 0}, {-85, 0.15}, {-40, 0}, {0, 0},  {10, -0.1}, {20, 0}, {40, 1.0},
                               {60, 0},   {70, -0.25}, {80, 0},  {110, 0}, {180, 1.5}, {250, 0}};
    const CCase cases[] = {
        {"upright", {PlainBeat()}, {-160, -60, 160, 250, 340}, 0, 2},
        {"T wave inverted", {PlainBeat(0.15, -0.3)}, {-160, -60, 160, 250, 340}, 0, 2},
        {"P wave inverted", {PlainBeat(-0.15, 0.3)}, {-160, -60, 160, 250, 340}, 0, 2},
        {"sunken ST segment", {sunken}, {-160, -60, 160, 250, 340}, 0, 2},
        // 150 beats/min: the next beat's P wave begins 20 ms after this T wave ends, its
        // QRS 400 ms after this one.
        {"tall T wave at 150/min", {fast, 400.0, 0, 0, 0, 400.0, 130.0}, {-130, -40, 110, 180, 250}, 4, 2},
        {"on a drifting line", {PlainBeat(), 800.0, 0.5, 0.3}, {-160, -60, 160, 250, 340}, 8, 2},
        {"with 10 uV of noise", {PlainBeat(), 800.0, 0, 0, 0.01}, {-160, -60, 160, 250, 340}, 20, 8},
    };
    CAutoMarkCalculation calc;
    const std::vector<double> p = HumanSettings();
    for (const CCase& c : cases)
        for (double rate : {250.0, 500.0, 1000.0})
        {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(static_cast<int>(rate)));
            const double sample = 1000.0 / rate;
            std::vector<double> rows[2];
            for (int turn = 0; turn < 2; ++turn)
            {
                const CAutoMarkQueue beat = Draw(c.beat, rate, p, turn ? -1.0 : 1.0);
                rows[turn] = Row(c.beat.rrMs);
                ECGWaveFit fit;
                ASSERT_EQ(calc.FindECGWaves(beat, rows[turn], static_cast<float>(rate), p, &fit), 0);
                EXPECT_FALSE(fit.tWaveCut || fit.qrsWider || fit.pWaveCut) << "the Human preset holds these waves";
            }
            const std::vector<double>& row = rows[0];
            const double onset = row[43] - 40.0 / sample; // R lies 40 ms after the QRS onset
            const auto ms = [&](size_t entry) { return (row[entry] - onset) * sample; };
            const double level = sample + c.levelMs + 1e-9, qrs = sample + c.qrsMs + 1e-9;
            EXPECT_NEAR(ms(38), c.at.pBegin, level) << "P begin";
            EXPECT_NEAR(ms(40), c.at.pEnd, level) << "P end";
            EXPECT_NEAR(ms(41), 0.0, qrs) << "QRS onset";
            EXPECT_NEAR(ms(45), 80.0, qrs) << "QRS end";
            EXPECT_NEAR(ms(46), c.at.tBegin, level) << "T begin";
            EXPECT_NEAR(ms(47), c.at.tPeak, level) << "T peak";
            EXPECT_NEAR(ms(48), c.at.tEnd, level) << "T end";
            // The intervals of the row are those of the construction.
            EXPECT_NEAR(row[5], -c.at.pBegin, level + qrs) << "PR";
            EXPECT_NEAR(row[6], 80.0, 2 * qrs) << "QRS";
            EXPECT_NEAR(row[7], c.at.tEnd, level + qrs) << "QT";
            EXPECT_NEAR(row[12], c.at.pEnd - c.at.pBegin, 2 * level) << "P duration";
            EXPECT_NEAR(row[11], c.at.tEnd - c.at.tBegin, 2 * level) << "T duration";
            // The same lead with its electrodes swapped: every wave point at the same sample.
            for (size_t k = 38; k <= 48; ++k)
                EXPECT_EQ(rows[1][k], row[k]) << "wave point " << k;
        }
}

// The window's defaults on the same human beat cannot hold its waves: the T wave runs
// past Maximum R-T (200 ms) and the P wave begins before Maximum P-R (100 ms); a QRS
// complex of 180 ms runs past 1.5 QRS widths of the Human preset; at 150/min the
// pre-P stretch (the first 120 ms of the beat window) lies on the previous beat's T
// wave; a beat window that ends before the T wave does; at the defaults, an RS complex
// of 150 ms whose R (the first wave) is followed by a deeper S wave with a flat notch
// on its way down runs past 1.5 QRS widths after R. The note names each setting that
// most groups' beats could not hold.
TEST(ECGWaveSearch, SettingsThatCannotHoldTheWavesAreNamed)
{
    std::vector<CKnot> wide = PlainBeat();
    // A QRS of 180 ms: q 0 to 20, R 20 to 100 (R at 60), S 100 to 180, T from 260.
    wide[6] = {60, 1.0};
    wide[7] = {100, 0};
    wide[8] = {140, -0.25};
    wide[9] = {180, 0};
    wide[10] = {260, 0};
    wide[11] = {340, 0.3};
    wide[12] = {420, 0};
    std::vector<CKnot> fast = {{-130, 0}, {-85, 0.15}, {-40, 0}, {0, 0},  {10, -0.1}, {20, 0}, {40, 1.0},
                               {60, 0},   {70, -0.25}, {80, 0},  {110, 0}, {180, 0.4}, {250, 0}};
    // r 0 to 40 ms (R at 40), down to -0.35 mV at 60, flat to 70, the S wave's lowest
    // point at 100, back at 150; T from 250 to 450.
    const std::vector<CKnot> notchedS = {{-160, 0},   {-110, 0.15}, {-60, 0},  {0, 0},   {40, 0.5},  {60, -0.35},
                                         {70, -0.35}, {100, -0.8},  {150, 0},  {250, 0}, {350, 0.3}, {450, 0}};
    std::vector<double> shortCycle = HumanSettings();
    shortCycle[S::CycleDuration] = 600; // the window ends 240 ms after R
    struct CCase
    {
        const char* name;
        CBeat beat;
        std::vector<double> settings;
        bool t, cycle, qrs, p, prep;
        const char* says; // in the note, or "" for none
    };
    // The wide complex: R at 60 ms after its onset, not 40; drawn as it is.
    const CCase cases[] = {
        {"defaults", {PlainBeat()}, DefaultSettings(), true, false, false, true, false, "T wave past Maximum R-T (200 ms)"},
        {"Human", {PlainBeat()}, HumanSettings(), false, false, false, false, false, ""},
        {"wide QRS", {wide}, HumanSettings(), false, false, true, false, false, "QRS wider than Typical QRS width (80 ms)"},
        {"fast", {fast, 400.0, 0, 0, 0, 400.0, 130.0}, HumanSettings(), false, false, false, false, true,
         "Pre-P Baseline (120 ms) lies on the previous T wave"},
        {"short cycle", {PlainBeat()}, shortCycle, true, true, false, false, false, "T wave past the beat window (Cycle Duration 600 ms)"},
        {"notched S wave at the defaults", {notchedS}, DefaultSettings(), true, false, true, true, false,
         "QRS wider than Typical QRS width (35 ms)"},
    };
    CAutoMarkCalculation calc;
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CAutoMarkQueue beat = Draw(c.beat, 500.0, c.settings, 1.0);
        std::vector<double> row = Row(c.beat.rrMs);
        ECGWaveFit fit;
        ASSERT_EQ(calc.FindECGWaves(beat, row, 500.0f, c.settings, &fit), 0);
        EXPECT_EQ(fit.tWaveCut, c.t);
        EXPECT_EQ(fit.cycleCut, c.cycle);
        EXPECT_EQ(fit.qrsWider, c.qrs);
        EXPECT_EQ(fit.pWaveCut, c.p);
        EXPECT_EQ(fit.prePOnT, c.prep);
        const wxString note = CECGWaveSearch::FitNote({fit, fit, ECGWaveFit()}, c.settings);
        if (*c.says)
            EXPECT_TRUE(note.Contains(c.says)) << note;
        else
            EXPECT_TRUE(note.empty()) << note;
        // One group of three is not most of them: no note.
        EXPECT_TRUE(CECGWaveSearch::FitNote({fit, ECGWaveFit(), ECGWaveFit()}, c.settings).empty());
    }
    // At the defaults the note names Maximum P-R too.
    std::vector<double> row = Row(800);
    ECGWaveFit fit;
    const std::vector<double> defaults = DefaultSettings();
    ASSERT_EQ(calc.FindECGWaves(Draw({PlainBeat()}, 500.0, defaults, 1.0), row, 500.0f, defaults, &fit), 0);
    EXPECT_TRUE(CECGWaveSearch::FitNote({fit}, defaults).Contains("P wave before Maximum P-R (100 ms)"));
    EXPECT_TRUE(CECGWaveSearch::FitNote({}, defaults).empty());
}

} // namespace ECGWaveSearchTestFile
