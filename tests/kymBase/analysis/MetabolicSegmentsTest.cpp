// Metabolic segments of synthetic recordings. The expected segments come from
// tests/fixtures/analysis/make_segment_reference.py, which works the segment rules,
// Lusk's table and the REE formula out with numpy.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/AutoMarkCalculation.h"
#include "kymBase/analysis/AnalysisInputs.h"
#include "analysis/AutoMarkProgress.h"
#include "analysis/OfflineCalcData.h"
#include "analysis/SegmentMarks.h"
#include "kymBase/analysis/ReferenceCases.h"

namespace MetabolicSegmentsTestFile
{

namespace
{
using Queue = CAutoMarkQueue;
using Segments = std::vector<std::vector<double>>;

// Marks given as index, hidden, lactate, power; mark k reads "M<k>".
class CTestMarks : public ISegmentMarks
{
public:
    explicit CTestMarks(const std::vector<double>& flat)
    {
        for (size_t k = 0; k + 3 < flat.size(); k += 4)
            m_marks.push_back({static_cast<int32_t>(flat[k]), flat[k + 1] != 0, flat[k + 2], flat[k + 3]});
    }
    size_t GetMarkCount() const override { return m_marks.size(); }
    bool AppendLabelIfInRange(size_t k, int32_t from, int32_t to, wxString& label) const override
    {
        const Mark& m = m_marks[k];
        if (m.hidden || m.index < from || m.index >= to)
            return false;
        label += wxString::Format("M%d ", static_cast<int>(k));
        return true;
    }
    double GetLactateValue(size_t k) const override { return m_marks[k].lactate; }
    double GetPowerValue(size_t k) const override { return m_marks[k].power; }

private:
    struct Mark
    {
        int32_t index;
        bool hidden;
        double lactate, power;
    };
    std::vector<Mark> m_marks;
};

wxString ExpectedLabel(const std::vector<double>& marks)
{
    wxString label;
    for (double k : marks)
        if (k >= 0)
            label += wxString::Format("M%d ", static_cast<int>(k));
    return label;
}

class CStatusTexts : public IAutoMarkProgress
{
public:
    void ShowFoundCycles(const wxString&, int) override {}
    void ShowStatus(const wxString& text) override { m_texts.push_back(text.ToStdString()); }
    std::vector<std::string> m_texts;
};

const CReferenceCase* FindCase(const std::string& name)
{
    static const std::vector<CReferenceCase> cases = LoadReferenceCases("analysis/segment_reference.txt");
    for (const CReferenceCase& c : cases)
        if (c.name == name)
            return &c;
    return nullptr;
}

void ExpectSegments(const CReferenceCase& c, const Segments& results, const std::vector<wxString>& labels,
                    size_t slots)
{
    const size_t count = static_cast<size_t>(c.Value("count"));
    ASSERT_EQ(results.size(), count);
    ASSERT_EQ(labels.size(), count);
    for (size_t s = 0; s < count; ++s)
    {
        const std::vector<double>& expected = c.Values("seg" + std::to_string(s));
        ASSERT_EQ(results[s].size(), slots);
        ASSERT_EQ(expected.size(), slots);
        for (size_t k = 0; k < slots; ++k)
            EXPECT_NEAR(results[s][k], expected[k], 1e-9 + 1e-9 * std::fabs(expected[k]))
                << c.name << " segment " << s << " entry " << k;
        EXPECT_EQ(labels[s], ExpectedLabel(c.Values("label" + std::to_string(s)))) << "segment " << s;
    }
}

} // namespace

TEST(MetabolicSegments, BreathByBreathMatchesReference)
{
    const CReferenceCase* c = FindCase("breath_by_breath");
    ASSERT_NE(c, nullptr);
    Segments results;
    std::vector<wxString> labels;
    CStatusTexts status;
    const CTestMarks marks(c->Values("marks"));
    EXPECT_EQ(CAutoMarkCalculation().CalculateSegments(
                  Record(c->Values("params")), ToQueue(c->Values("o2")), ToQueue(c->Values("co2")),
                  ToQueue(c->Values("volume")), ToQueue(c->Values("hr")), ToQueue(c->Values("power")), Queue(),
                  Queue(), ToQueue(c->Values("smo2")), results, labels, static_cast<float>(c->Value("rate")), 1,
                  &status, marks),
              0);
    ExpectSegments(*c, results, labels, 24);
    ASSERT_FALSE(status.m_texts.empty());
    EXPECT_EQ(status.m_texts.front(), "Starting Calculations");
    EXPECT_EQ(status.m_texts.back(), "Calculating Segment # " + std::to_string(results.size()));
}

TEST(MetabolicSegments, MixingChamberMatchesReference)
{
    // The second and third recordings have exchange ratios below 0.70 and above 1.00;
    // their volume and companion signals are those of the first.
    const CReferenceCase* first = FindCase("mixing_chamber");
    ASSERT_NE(first, nullptr);
    for (const char* name : {"mixing_chamber", "mixing_chamber_low_rer", "mixing_chamber_high_rer"})
    {
        const CReferenceCase* c = FindCase(name);
        ASSERT_NE(c, nullptr) << name;
        Segments results;
        std::vector<wxString> labels;
        const CTestMarks marks(c->Values("marks"));
        EXPECT_EQ(CAutoMarkCalculation().CalculateSegments(
                      Record(c->Values("params")), ToQueue(c->Values("o2")), ToQueue(c->Values("co2")),
                      ToQueue(first->Values("volume")), ToQueue(first->Values("hr")), Queue(),
                      ToQueue(first->Values("rr")), ToQueue(first->Values("cadence")), Queue(), results, labels,
                      static_cast<float>(c->Value("rate")), 0, nullptr, marks),
                  0);
        ExpectSegments(*c, results, labels, 23);
    }
}

TEST(MetabolicSegments, PeriodsShorterThanABreath)
{
    // Periods of 2 s, breaths of 3.6 to 4.4 s: a period holds the one breath whose
    // middle it holds, or none and gives no row.
    const CReferenceCase* c = FindCase("breath_by_breath");
    const CReferenceCase* shortPeriods = FindCase("breath_by_breath_short");
    ASSERT_NE(c, nullptr);
    ASSERT_NE(shortPeriods, nullptr);
    Segments results;
    std::vector<wxString> labels;
    const CTestMarks marks(c->Values("marks"));
    CAutoMarkCalculation().CalculateSegments(Record(shortPeriods->Values("params")), ToQueue(c->Values("o2")),
                                             ToQueue(c->Values("co2")), ToQueue(c->Values("volume")),
                                             ToQueue(c->Values("hr")), ToQueue(c->Values("power")), Queue(), Queue(),
                                             ToQueue(c->Values("smo2")), results, labels,
                                             static_cast<float>(c->Value("rate")), 1, nullptr, marks);
    ExpectSegments(*shortPeriods, results, labels, 24);
}

TEST(MetabolicSegments, LuskTable)
{
    const CReferenceCase* c = FindCase("lusk");
    ASSERT_NE(c, nullptr);
    const std::vector<double>& table = c->Values("table");
    ASSERT_EQ(table.size(), 31u);
    for (size_t k = 0; k < 31; ++k)
        EXPECT_EQ(CAutoMarkCalculation::LUSK_KCAL_PER_LITRE[k], table[k]) << k;
}

namespace
{
// A breath-by-breath recording of `breaths` square CO2 breaths of 20 samples at 10 Hz
// (CO2 5 % for the last 10 samples), O2 mirroring it, and the given volume.
struct CSquareBreaths
{
    Queue o2, co2, volume;
    CSquareBreaths(int breaths, bool volumeFalls)
    {
        for (int i = 0; i < breaths * 20; ++i)
        {
            const int phase = i % 20;
            co2.push_back(phase < 10 ? 0.0f : 5.0f - 0.1f * static_cast<float>(19 - phase));
            o2.push_back(phase < 10 ? 20.9f : 16.0f);
            volume.push_back(volumeFalls && phase >= 10 ? static_cast<float>(10 - (phase - 10))
                                                        : static_cast<float>(i));
        }
    }
};
} // namespace

TEST(MetabolicSegments, NoExpiredVolumeGivesNoUptakeInsteadOfNaN)
{
    // The volume only rises: no breath has an expired volume, so VO2 and VCO2 are 0
    // (not 0 / 0), RER stays 0 and the fat share at its limit 100.
    const CSquareBreaths r(12, false);
    Segments results;
    std::vector<wxString> labels;
    CAutoMarkCalculation().CalculateSegments(Record({20.9, 0.04, 4, 70, 0, 0, 0}), r.o2, r.co2, r.volume, Queue(),
                                             Queue(), Queue(), Queue(), Queue(), results, labels, 10.0f, 1, nullptr,
                                             CNoSegmentMarks());
    ASSERT_FALSE(results.empty());
    for (const auto& v : results)
    {
        for (double d : v)
            EXPECT_TRUE(std::isfinite(d));
        EXPECT_EQ(v[2], 0.0);
        EXPECT_EQ(v[3], 0.0);
        EXPECT_EQ(v[6], 0.0);
        EXPECT_EQ(v[17], 100.0);
        EXPECT_EQ(v[19], 0.0);
        EXPECT_EQ(v[11], 0.0); // tidal volume
    }
}

TEST(MetabolicSegments, NothingToMeasure)
{
    const CSquareBreaths r(12, true);
    const CSquareBreaths two(2, true);
    const struct
    {
        const char* what;
        const CSquareBreaths& rec;
        std::vector<double> parameters;
        float rate;
        int32_t mode;
    } cases[] = {
        {"fewer than 3 CO2 cycles", two, {20.9, 0.04, 4, 70, 0, 0, 0}, 10.0f, 1},
        {"no inspired nitrogen, breath by breath", r, {99.0, 1.0, 4, 70, 0, 0, 0}, 10.0f, 1},
        {"no inspired nitrogen, mixing chamber", r, {99.0, 1.0, 4, 70, 0, 0, 0}, 10.0f, 0},
        {"rate 0, breath by breath", r, {20.9, 0.04, 4, 70, 0, 0, 0}, 0.0f, 1},
        {"rate 0, mixing chamber", r, {20.9, 0.04, 4, 70, 0, 0, 0}, 0.0f, 0},
        {"recording shorter than a period", r, {20.9, 0.04, 1000, 70, 0, 0, 0}, 10.0f, 0},
        {"empty recording", CSquareBreaths(0, true), {20.9, 0.04, 4, 70, 0, 0, 0}, 10.0f, 0},
    };
    for (const auto& c : cases)
    {
        Segments results;
        std::vector<wxString> labels;
        EXPECT_EQ(CAutoMarkCalculation().CalculateSegments(Record(c.parameters), c.rec.o2, c.rec.co2, c.rec.volume,
                                                           Queue(), Queue(), Queue(), Queue(), Queue(), results,
                                                           labels, c.rate, c.mode, nullptr, CNoSegmentMarks()),
                  0)
            << c.what;
        EXPECT_TRUE(results.empty()) << c.what;
        EXPECT_TRUE(labels.empty()) << c.what;
    }
}

TEST(MetabolicSegments, MixingChamberEverySampleClosesAPeriodAtAveragingTimeZero)
{
    const CSquareBreaths r(3, true);
    Segments results;
    std::vector<wxString> labels;
    const Queue power(r.co2.size(), 50.0f);
    CAutoMarkCalculation().CalculateSegments(Record({20.9, 0.04, 0, 70, 0, 0, 0}), r.o2, r.co2, r.volume, Queue(),
                                             power, Queue(), Queue(), Queue(), results, labels, 10.0f, 0, nullptr,
                                             CNoSegmentMarks());
    ASSERT_EQ(results.size(), r.co2.size());
    for (size_t i = 0; i < results.size(); ++i)
    {
        EXPECT_DOUBLE_EQ(results[i][1], static_cast<double>(i) / 10.0);
        EXPECT_EQ(results[i][15], 50.0);  // the power channel's mean
        EXPECT_EQ(results[i][18], -1.0);  // no lactate
        // The gas is read 8 s (80 samples) later, clamped to the last sample.
        EXPECT_DOUBLE_EQ(results[i][12], r.o2[std::min<size_t>(i + 80, r.o2.size() - 1)]);
    }
}

TEST(MetabolicSegments, MixingChamberPowerFromMarksCarriesOver)
{
    // Without a power channel, a mark's power fills the segment it falls in and the
    // ones after it until another mark gives a new value; a power channel wins.
    const CSquareBreaths r(12, true); // 240 samples, periods of 40 (4 s at 10 Hz)
    const CTestMarks marks({50, 0, -1, 120, 130, 0, 3.5, -1, 170, 0, -1, 200, 175, 1, -1, 999});
    for (const bool channel : {false, true})
    {
        Segments results;
        std::vector<wxString> labels;
        const Queue power = channel ? Queue(r.co2.size(), 60.0f) : Queue();
        CAutoMarkCalculation().CalculateSegments(Record({20.9, 0.04, 4, 70, 0, 0, 0}), r.o2, r.co2, r.volume,
                                                 Queue(), power, Queue(), Queue(), Queue(), results, labels, 10.0f, 0,
                                                 nullptr, marks);
        ASSERT_EQ(results.size(), 6u);
        const double expectedPower[6] = {0, 120, 120, 120, 200, 200};
        const double expectedLactate[6] = {-1, -1, -1, 3.5, -1, -1};
        const char* expectedLabels[6] = {"", "M0 ", "", "M1 ", "M2 ", ""};
        for (size_t s = 0; s < 6; ++s)
        {
            EXPECT_EQ(results[s][15], channel ? 60.0 : expectedPower[s]) << s;
            EXPECT_EQ(results[s][18], expectedLactate[s]) << s;
            EXPECT_EQ(labels[s], expectedLabels[s]) << s;
        }
    }
}

TEST(MetabolicSegments, ThreeCyclesGiveTwoBreaths)
{
    // CO2 maxima at 19, 39 and 59: the breaths [19, 39) and [39, 59), their
    // middles at 29 and 49. Periods of one sample from the CO2's rise at 10: each
    // breath alone in the period of its middle. The first breath's volume window
    // starts at the volume trough before 19, one cycle's length back.
    const CSquareBreaths r(3, true);
    Segments results;
    std::vector<wxString> labels;
    CAutoMarkCalculation().CalculateSegments(Record({20.9, 0.04, 0.1, 70, 0, 0, 0}), r.o2, r.co2, r.volume, Queue(),
                                             Queue(), Queue(), Queue(), Queue(), results, labels, 10.0f, 1, nullptr,
                                             CNoSegmentMarks());
    ASSERT_EQ(results.size(), 2u);
    const double times[] = {2.9, 4.9}; // (19 + 39) / 20, (39 + 59) / 20
    for (size_t k = 0; k < 2; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_DOUBLE_EQ(results[k][1], times[k]);
        EXPECT_DOUBLE_EQ(results[k][12], 30.0); // 60 * 10 / 20 breaths per minute
        EXPECT_DOUBLE_EQ(results[k][10], 5.0);  // CO2 at the breath's start
        EXPECT_DOUBLE_EQ(results[k][9], 16.0);  // O2 minimum
    }
    // The first breath's window: samples 0 to 19 from the trough at 0, where the
    // volume rises 0 ... 10 and falls 10, 9 ... 1: an expired volume of 9.
    EXPECT_DOUBLE_EQ(results[0][11], 9.0);
}

}  // namespace MetabolicSegmentsTestFile
