// The event-related potential window's logic on synthetic epochs: at 1000 Hz, 10 ms
// before and 40 ms after the stimulus (50 samples, the stimulus at sample 10), the
// known wave w(i) = 5 sin(pi (i - 10) / 20) for 10 <= i < 30, else 0, plus an offset
// per epoch (removed by the prestimulus baseline) and noise 0.5 (-1)^(k + i) that
// alternates over the samples and between epochs k (cancelled by averaging an even
// number of epochs). Expected values from numpy (float32): w(22) = 4.7552824,
// w(25) = 3.535534, w(25) / 2 = 1.767767; the average is w itself.
#include <gtest/gtest.h>

#include <wx/filename.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "analysis/ERPAnalysis.h"
#include "analysis/OfflineCalcData.h"
#include "support/CommaLocale.h"

namespace ERPAnalysisTestFile
{
namespace
{
constexpr double RATE = 1000.0;
constexpr int LENGTH = 50;
const double PI = std::acos(-1.0);

float Wave(int i)
{
    return i >= 10 && i < 30 ? static_cast<float>(5.0 * std::sin(PI * (i - 10) / 20.0)) : 0.0f;
}

CERPGroupData Group(int epochs, float scale)
{
    const float offsets[] = {1.0f, -2.0f, 3.0f, 0.5f};
    CERPGroupData g;
    for (int k = 0; k < epochs; ++k)
    {
        CSampleStore s;
        for (int i = 0; i < LENGTH; ++i)
            s.push_back(scale * Wave(i) + 0.5f * ((k + i) % 2 == 0 ? 1.0f : -1.0f) + offsets[k % 4]);
        g.m_epochs.emplace_back(std::move(s));
        g.m_picked.push_back(k);
    }
    return g;
}

CERPSettings Settings(double from, double to, std::vector<double> cursors = {})
{
    CERPSettings s;
    s.m_baselineMode = CERPSettings::BASELINE_BEFORE_TRIGGER;
    s.m_preTriggerTime = 10.0;
    s.m_searchStart = from;
    s.m_searchEnd = to;
    for (size_t k = 0; k < cursors.size(); ++k)
        s.m_cursors[k] = cursors[k];
    return s;
}
std::string FileBytes(const wxString& path)
{
    std::ifstream in(path.fn_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
} // namespace

TEST(ERPAnalysisTest, MeasuresTheAverageOfAKnownWaveUnderAlternatingNoise)
{
    struct Case
    {
        const char* what;
        double from, to;
        double max, maxTime, min, minTime;
    };
    const Case cases[] = {
        // An empty window (a new analysis: 0 to 0) measures the whole average.
        {"empty window", 0.0, 0.0, 5.0, 10.0, 0.0, -10.0},
        // Samples 22 .. 34: the wave falls from w(22), reaching 0 at sample 30.
        {"window 12 to 25 ms", 12.0, 25.0, 4.7552824, 12.0, 0.0, 20.0},
    };
    for (const Case& c : cases)
    {
        CERPGroupData g = Group(4, 1.0f);
        const std::vector<double> row = MeasureERPStimulus(g, Settings(c.from, c.to, {25, 0, 60}), RATE);
        ASSERT_EQ(row.size(), 19u) << c.what;
        ASSERT_EQ(g.m_average.size(), 50u);
        for (int i = 0; i < LENGTH; ++i)
            EXPECT_NEAR(g.m_average[static_cast<size_t>(i)], Wave(i), 1e-5) << c.what << " at " << i;
        EXPECT_NEAR(row[1], c.max, 1e-5) << c.what;
        EXPECT_DOUBLE_EQ(row[2], c.maxTime) << c.what;
        EXPECT_NEAR(row[3], c.min, 1e-5) << c.what;
        EXPECT_DOUBLE_EQ(row[4], c.minTime) << c.what;
        EXPECT_NEAR(row[5], c.max - c.min, 1e-5) << c.what;
        // Cursor 1 at sample 25 (15 ms); cursor 2 at 0 and cursor 3 past the wave are blanks.
        EXPECT_NEAR(row[6], 3.535534, 1e-5) << c.what;
        EXPECT_DOUBLE_EQ(row[7], 15.0) << c.what;
        for (size_t i = 8; i < 18; ++i)
            EXPECT_TRUE(std::isnan(row[i])) << c.what << " entry " << i;
    }
}

TEST(ERPAnalysisTest, AnEmptyAverageGivesBlanks)
{
    struct Case
    {
        const char* what;
        CERPGroupData group;
    };
    CERPGroupData unpicked = Group(2, 1.0f);
    unpicked.m_picked.clear();
    CERPGroupData outside = Group(2, 1.0f);
    outside.m_picked = {7};
    Case cases[] = {{"no epochs", CERPGroupData()}, {"none picked", unpicked}, {"picked index outside", outside}};
    for (Case& c : cases)
    {
        const std::vector<double> row = MeasureERPStimulus(c.group, Settings(0.0, 0.0, {25}), RATE);
        ASSERT_EQ(row.size(), 19u) << c.what;
        for (size_t i = 1; i < 18; ++i)
            EXPECT_TRUE(std::isnan(row[i])) << c.what << " entry " << i;
    }
    // A window that lies past the wave finds nothing: blanks, not the search's start values.
    CERPGroupData g = Group(2, 1.0f);
    const std::vector<double> row = MeasureERPStimulus(g, Settings(100.0, 200.0), RATE);
    for (size_t i = 1; i <= 5; ++i)
        EXPECT_TRUE(std::isnan(row[i])) << i;
    // No difference without two classes or with a second class shorter than the first.
    EXPECT_TRUE(ERPDifferenceWave({g}).empty());
    CERPGroupData shortGroup;
    shortGroup.m_average = CSampleStore(3, 1.0f);
    EXPECT_TRUE(ERPDifferenceWave({g, shortGroup}).empty());
    const std::vector<double> none = MeasureERPDifference(CSampleStore(), Settings(0, 0, {25}), RATE);
    for (size_t i = 1; i < 18; ++i)
        EXPECT_TRUE(std::isnan(none[i])) << i;
}

TEST(ERPAnalysisTest, DifferenceWaveIsMeasuredOverItsWholeLength)
{
    std::vector<CERPGroupData> groups = {Group(4, 1.0f), Group(2, 0.5f)};
    const CERPSettings s = Settings(12.0, 25.0, {25});
    for (CERPGroupData& g : groups)
        MeasureERPStimulus(g, s, RATE);
    const CSampleStore wave = ERPDifferenceWave(groups);
    ASSERT_EQ(wave.size(), 50u);
    const std::vector<double> row = MeasureERPDifference(wave, s, RATE);
    // w / 2, its maximum 2.5 at sample 20 although the window starts at 22.
    EXPECT_NEAR(row[1], 2.5, 1e-5);
    EXPECT_DOUBLE_EQ(row[2], 10.0);
    EXPECT_NEAR(row[3], 0.0, 1e-5);
    EXPECT_DOUBLE_EQ(row[4], -10.0);
    EXPECT_NEAR(row[6], 1.767767, 1e-5);
    EXPECT_DOUBLE_EQ(row[7], 15.0);
}

TEST(ERPAnalysisTest, RecordDefaultsRangesAndCursors)
{
    COfflineCalcData fresh;
    CompleteERPRecord(fresh);
    EXPECT_EQ(fresh.m_channels, (std::vector<int32_t>{0, -1, -1}));
    ASSERT_EQ(fresh.m_parameters.size(), 26u);
    EXPECT_EQ(fresh.m_parameters[2], 1.0);
    EXPECT_EQ(fresh.m_parameters[4], 100.0);
    EXPECT_EQ(fresh.m_parameters[5], 1000.0);
    EXPECT_EQ(fresh.m_parameters[10], 100000.0);
    EXPECT_EQ(fresh.m_parameters[12], 6.0);
    EXPECT_EQ(fresh.m_parameters[13], 2.0);
    EXPECT_EQ(fresh.m_text_parameters.size(), 12u);

    COfflineCalcData old;
    old.m_channels = {3};
    old.m_parameters = {0, 0, 2, 2, 50, 200};
    CompleteERPRecord(old);
    EXPECT_EQ(old.m_channels, (std::vector<int32_t>{3, -1, -1}));
    EXPECT_EQ(old.m_parameters.size(), 26u);
    EXPECT_EQ(old.m_parameters[4], 50.0);
    EXPECT_EQ(old.m_parameters[13], 0.0);
    for (const double stored : {-1.0, 7.0, 9.0})
    {
        old.m_parameters[13] = stored;
        EXPECT_EQ(ERPStimulusCount(old), 4) << stored;
    }
    old.m_parameters[13] = 6.0;
    EXPECT_EQ(ERPStimulusCount(old), 6);

    // 100 ms before, 1000 ms after at 1000 Hz: samples 0 .. 1100; cursor 1 at 1100 / 8.
    const SERPSampleRange range = ERPVisibleSamples(-100.0, 1000.0, 100.0, 1000.0);
    EXPECT_EQ(range.first, 0);
    EXPECT_EQ(range.end, 1100);
    EXPECT_EQ(ERPDefaultCursor(range, 0), 137);
    EXPECT_EQ(ERPDefaultCursor(range, 5), 825);
    // After "Set X axis Scale" to 0 .. 500 ms the window starts at the stimulus.
    const SERPSampleRange zoomed = ERPVisibleSamples(0.0, 500.0, 100.0, 1000.0);
    EXPECT_EQ(zoomed.first, 100);
    EXPECT_EQ(zoomed.end, 600);

    old.m_parameters[8] = 12.5;
    old.m_parameters[14] = 25.0;
    const CERPSettings s = ERPSettingsFromRecord(old);
    EXPECT_EQ(s.m_baselineMode, 2.0);
    EXPECT_EQ(s.m_preTriggerTime, 50.0);
    EXPECT_EQ(s.m_searchStart, 12.5);
    EXPECT_EQ(s.m_cursors[0], 25.0);
}

TEST(ERPAnalysisTest, ExportWritesTheAveragesExactlyAndAtomically)
{
    CScopedCommaLocale comma;
    ASSERT_TRUE(comma.IsActive());
    std::vector<CERPGroupData> groups(3);
    groups[0].m_average = CSampleStore{1.0f, 2.5f, -0.125f};
    groups[1].m_average = CSampleStore{0.5f, 0.25f, 1e6f};
    // The third class has no segments: its column is blank.
    const wxString expected = wxS("Average ERP Segment Data\r\n"
                                  "1.000000, 0.500000, , \r\n"
                                  "2.500000, 0.250000, , \r\n"
                                  "-0.125000, 1000000.000000, , \r\n");
    EXPECT_EQ(ERPAverageExportText(groups), expected);

    const wxString dir = wxFileName::CreateTempFileName(wxS("erp"));
    wxRemoveFile(dir);
    ASSERT_TRUE(wxFileName::Mkdir(dir));
    const wxString path = dir + wxS("/ERP Data.txt");
    wxString error;
    ASSERT_TRUE(WriteERPAverages(path, groups, error)) << error;
    EXPECT_EQ(FileBytes(path), expected.utf8_string());

    // Nothing to export: the file stays as it was, and the reason is given.
    std::vector<CERPGroupData> empty(2);
    EXPECT_FALSE(WriteERPAverages(path, empty, error));
    EXPECT_NE(error.Find(wxS("Calculate")), wxNOT_FOUND) << error;
    EXPECT_FALSE(WriteERPAverages(path, {}, error));
    EXPECT_EQ(FileBytes(path), expected.utf8_string());
    // A folder that does not exist: false, naming the file.
    error.clear();
    EXPECT_FALSE(WriteERPAverages(dir + wxS("/missing/x.txt"), groups, error));
    EXPECT_NE(error.Find(wxS("missing")), wxNOT_FOUND) << error;
    wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
}
} // namespace ERPAnalysisTestFile
