// Breath-by-breath analysis of a synthetic volume at 100 Hz whose breaths are known
// by construction: a pause of 50 samples at 0 L, inspiration rising linearly to
// 0.6 L over 150 samples, expiration falling linearly to 0 over 250 samples (450
// samples a breath). Sample i is at phase (i + 300) mod 450, so the recording
// begins in mid-expiration and the pauses begin at 150, 600, 1050, ...
//
// Worked by hand for every whole breath (s = pause start, w = s + 200 the peak, e =
// s + 450):
//   rate 60 x 100 / 450 = 13.333 bpm; VT 0.6; VE 0.6 x 13.333 = 8.0;
//   flow on the ramps 0.6 / 150 x 100 = 0.4 L/s and -0.6 / 250 x 100 = -0.24 L/s, so
//   PIF (the minimum) -0.24, PEF 0.4; Insp. T 200 / 100 = 2.0 s; Exp T 2.5 s; FIT
//   200 / 450;
//   end-of-breath level 1 %: L = 0.006; the expiration falls below it at m > 247.5
//   (m = 248, s + 448), the next inspiration rises above it at k > 1.5 (k = 2,
//   e + 52 = s + 502): apneic time 0.54 s;
//   pressure P = 2 V + 1 + 0.25 F: compliance 0.6 / (P(w) - P(s)) = 0.6 / (1.2 +
//   0.25 x (0.4 + 0.24)) = 0.6 / 1.36; isovolume level 65 % of VT = 0.39 L, crossed
//   rising at k > 97.5 (s + 148) and falling at m > 87.5 (s + 288); there
//   dP = 2 (0.6 (1 - 88/250) - 0.6 x 98/150) + 0.25 (-0.24 - 0.4) = -0.1664 and dF =
//   -0.64: resistance 0.26, conductance 1 / 0.26.
#include <gtest/gtest.h>

#include "analysis/OfflineCalcData.h"
#include "analysis/RespirationAnalysis.h"

#include <cmath>

namespace RespirationAnalysisTestFile
{
namespace
{
constexpr float RATE = 100.0f;
constexpr int SAMPLES = 3000;

float Volume(int i)
{
    const int phase = (i + 300) % 450;
    if (phase < 50)
        return 0.0f;
    if (phase <= 200)
        return static_cast<float>(0.6 * (phase - 50) / 150.0);
    return static_cast<float>(0.6 * (1.0 - (phase - 200) / 250.0));
}

COfflineCalcData Record(double endOfBreath, double resistanceLevel, double sensitivity)
{
    COfflineCalcData r;
    r.m_analysis_type = 9;
    r.m_parameters = {endOfBreath, resistanceLevel, sensitivity};
    return r;
}

struct SSignals
{
    CAutoMarkQueue volume, pressure;
    SRespirationSignals derived;
};

SSignals Make(bool withPressure, double sensitivity = 5.0)
{
    SSignals s;
    for (int i = 0; i < SAMPLES; ++i)
        s.volume.push_back(Volume(i));
    s.derived = RespirationSignals(s.volume, RATE, sensitivity);
    if (withPressure)
        for (int i = 0; i < SAMPLES; ++i)
            s.pressure.push_back(2.0f * s.volume[static_cast<size_t>(i)] + 1.0f +
                                 0.25f * s.derived.flow[static_cast<size_t>(i)]);
    return s;
}

SBreathCycles Find(const SSignals& s, const COfflineCalcData& record, double c1, double c2)
{
    return FindBreathCycles(record, s.volume, s.pressure, RATE, c1, c2);
}
} // namespace

TEST(RespirationAnalysis, FlowAndThresholdsOfTheVolume)
{
    const SSignals s = Make(false, 5.0);
    ASSERT_EQ(s.derived.flow.size(), static_cast<size_t>(SAMPLES));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(s.derived.flow[static_cast<size_t>(i)], 0.0f) << i;
    // Well inside the ramps (pause at 600, peak at 800, next pause at 1050).
    EXPECT_NEAR(s.derived.flow[700], 0.4, 1e-5);
    EXPECT_NEAR(s.derived.flow[900], -0.24, 1e-5);
    EXPECT_NEAR(s.derived.flow[630], 0.0, 1e-6);
    EXPECT_NEAR(s.derived.flow_max, 0.4, 1e-5);
    EXPECT_NEAR(s.derived.flow_min, -0.24, 1e-5);
    EXPECT_NEAR(s.derived.upper, 0.08, 1e-6);
    EXPECT_NEAR(s.derived.lower, -0.048, 1e-6);
}

TEST(RespirationAnalysis, BreathParametersOfKnownBreaths)
{
    const SSignals s = Make(true);
    const SBreathCycles c = Find(s, Record(1, 65, 5), -1, -1); // both cursors negative: everything
    EXPECT_EQ(c.start, 0);
    EXPECT_EQ(c.end, SAMPLES);
    // The trough at 2850 ends the sixth breath: the next inspiration has begun there.
    const CAutoMarkIndices boundaries = {150, 600, 1050, 1500, 1950, 2400, 2850};
    EXPECT_EQ(c.boundaries, boundaries);
    ASSERT_EQ(c.rows.size(), 6u);
    EXPECT_EQ(c.starts, CAutoMarkIndices(boundaries.begin(), boundaries.end() - 1));
    EXPECT_EQ(c.longest, 450);
    EXPECT_EQ(c.window, 540);
    for (size_t k = 0; k < c.rows.size(); ++k)
    {
        const std::vector<double>& v = c.rows[k];
        ASSERT_EQ(v.size(), 17u);
        const double s0 = boundaries[k];
        SCOPED_TRACE(k);
        EXPECT_EQ(v[RSP_TICKED], 1.0);
        EXPECT_NEAR(v[RSP_TIME], s0 / 100.0, 1e-5);
        EXPECT_NEAR(v[RSP_RATE], 60.0 * 100.0 / 450.0, 1e-9);
        EXPECT_NEAR(v[RSP_TIDAL_VOLUME], 0.6, 1e-6);
        EXPECT_NEAR(v[RSP_MINUTE_VOLUME], 8.0, 1e-5);
        EXPECT_NEAR(v[RSP_PEAK_INSPIRATORY_FLOW], -0.24, 1e-5);
        EXPECT_NEAR(v[RSP_PEAK_EXPIRATORY_FLOW], 0.4, 1e-5);
        EXPECT_NEAR(v[RSP_INSPIRATION_TIME], 2.0, 1e-6);
        EXPECT_NEAR(v[RSP_EXPIRATION_TIME], 2.5, 1e-6);
        EXPECT_NEAR(v[RSP_FRACTIONAL_INSPIRATORY_TIME], 200.0 / 450.0, 1e-9);
        EXPECT_NEAR(v[RSP_APNEIC_TIME], 0.54, 1e-6);
        EXPECT_NEAR(v[RSP_COMPLIANCE], 0.6 / 1.36, 1e-4);
        EXPECT_EQ(v[RSP_RISING_ISOVOLUME], s0 + 148);
        EXPECT_EQ(v[RSP_FALLING_ISOVOLUME], s0 + 288);
        EXPECT_NEAR(v[RSP_RESISTANCE], 0.26, 1e-4);
        EXPECT_NEAR(v[RSP_CONDUCTANCE], 1.0 / 0.26, 1e-3);
        EXPECT_EQ(v[14], 0.0);
    }
}

TEST(RespirationAnalysis, WithoutPressureTheMechanicsStayZero)
{
    const SSignals s = Make(false);
    const SBreathCycles c = Find(s, Record(1, 65, 5), 0, SAMPLES);
    ASSERT_EQ(c.rows.size(), 6u);
    for (const auto& v : c.rows)
    {
        EXPECT_NEAR(v[RSP_TIDAL_VOLUME], 0.6, 1e-6);
        for (size_t e : {RSP_COMPLIANCE, RSP_RESISTANCE, RSP_CONDUCTANCE, RSP_RISING_ISOVOLUME, RSP_FALLING_ISOVOLUME})
            EXPECT_EQ(v[e], 0.0) << e;
    }
}

TEST(RespirationAnalysis, SelectionsAndTheirBreaths)
{
    const SSignals s = Make(false);
    struct Case
    {
        const char* name;
        double c1, c2;
        CAutoMarkIndices boundaries;
        int32_t start, end;
    } cases[] = {
        // The cursors in either order; a boundary is never the selection's start or end.
        {"reversed cursors", 1600, 500, {600, 1050, 1500}, 500, 1600},
        {"start on a trough", 600, 1600, {1050, 1500}, 600, 1600},
        {"end beyond the data", 1000, 99999, {1050, 1500, 1950, 2400, 2850}, 1000, SAMPLES},
        {"start below 0", -5, 1200, {150, 600, 1050}, 0, 1200},
        // No whole breath, and nothing at all: no rows (the sheet shows blanks).
        {"one trough only", 500, 700, {600}, 500, 700},
        {"zero width", 800, 800, {}, 800, 800},
        {"before the first breath", 0, 100, {}, 0, 100},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        const SBreathCycles c = Find(s, Record(1, 65, 5), k.c1, k.c2);
        EXPECT_EQ(c.start, k.start);
        EXPECT_EQ(c.end, k.end);
        EXPECT_EQ(c.boundaries, k.boundaries);
        EXPECT_EQ(c.rows.size(), k.boundaries.size() > 1 ? k.boundaries.size() - 1 : 0u);
        if (c.rows.empty())
        {
            EXPECT_EQ(c.longest, 0);
            EXPECT_EQ(c.window, 0);
        }
    }
}

TEST(RespirationAnalysis, NoBreathsInFlatOrMissingSignals)
{
    const CAutoMarkQueue flat(1000, 0.25f);
    const SRespirationSignals d = RespirationSignals(flat, RATE, 5);
    EXPECT_EQ(d.flow_max, 0.0f);
    EXPECT_EQ(d.flow_min, 0.0f);
    EXPECT_TRUE(FindBreathCycles(Record(1, 65, 5), flat, {}, RATE, -1, -1).rows.empty());
    const CAutoMarkQueue none;
    const SBreathCycles c = FindBreathCycles(Record(1, 65, 5), none, none, RATE, -1, -1);
    EXPECT_TRUE(c.rows.empty());
    EXPECT_EQ(c.end, 0);
    // No sampling rate: nothing is measured.
    const SSignals s = Make(false);
    EXPECT_TRUE(FindBreathCycles(Record(1, 65, 5), s.volume, {}, 0.0f, -1, -1).rows.empty());
}

TEST(RespirationAnalysis, ApneicTimeWithoutTheNextRiseIsBlank)
{
    const SSignals s = Make(false);
    // Level 11 % (0.066 L): below it at m > 222.5 (s + 423), above it again at k > 16.5
    // (the next breath's s + 517): 0.94 s. The last breath's search ends at the
    // selection's end, 2460, before the next rise at 2467: no apneic time there.
    const SBreathCycles c = Find(s, Record(11, 65, 5), 0, 2460);
    ASSERT_EQ(c.rows.size(), 5u);
    for (size_t k = 0; k + 1 < c.rows.size(); ++k)
        EXPECT_NEAR(c.rows[k][RSP_APNEIC_TIME], 0.94, 1e-6) << k;
    EXPECT_TRUE(std::isnan(c.rows[4][RSP_APNEIC_TIME]));
    EXPECT_NEAR(c.rows[4][RSP_TIDAL_VOLUME], 0.6, 1e-6);

    // Level 0 %: the volume never falls below 0 L, so no breath ends: blanks, not the
    // time from a missing index.
    const SBreathCycles zero = Find(s, Record(0, 65, 5), -1, -1);
    ASSERT_FALSE(zero.rows.empty());
    for (const auto& v : zero.rows)
        EXPECT_TRUE(std::isnan(v[RSP_APNEIC_TIME]));
}

TEST(RespirationAnalysis, ReportOfTheSelection)
{
    const wxDateTime start(19, wxDateTime::Dec, 2026, 10, 20, 30, 250);
    const wxString pressure = wxS("Paw");
    const wxString four = RespirationReport(wxS("Flow vol"), nullptr, start, 12.5);
    EXPECT_EQ(four, wxS("Volume Channel \tFlow vol\n"
                        "Selection Start:\t2026-12-19    10:20:30.250\n"
                        "Selection Duration:\t12.5\tsec\n"
                        "Selection Stop: 2026-12-19    10:20:42.750\n"));
    const wxString five = RespirationReport(wxS("V"), &pressure, start, 0.0015);
    EXPECT_EQ(five, wxS("Volume Channel \tV\n"
                        "Pressure Channel \tPaw\n"
                        "Selection Start:\t2026-12-19    10:20:30.250\n"
                        "Selection Duration:\t0.0015\tsec\n"
                        "Selection Stop: 2026-12-19    10:20:30.251\n"));
    // Without a known start the times are dashes, not a made-up date.
    EXPECT_TRUE(RespirationReport(wxS("V"), nullptr, wxDateTime(), 1.0).Contains(wxS("Start:\t-\n")));
}
} // namespace RespirationAnalysisTestFile
