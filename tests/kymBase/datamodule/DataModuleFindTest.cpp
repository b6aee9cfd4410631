// AutoFind steps over a small hand-made recording: three blocks of 1 s at 1000 Hz
// whose channel 0 holds known peaks and troughs, and marks at known times. Expected
// times come from where the blocks were built to have their features.
#include "datamodule/DataModule.h"

#include "RecordingOracle.h"
#include "channels/DisplayState.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace DataModuleFindTestFile
{

namespace
{
constexpr double RATE = 1000.0;
constexpr int POINTS = 1000;

// A triangle of height h (positive: a peak, negative: a trough) centred on c,
// 20 samples wide at its base.
float Triangle(int i, int c, float h)
{
    const int d = std::abs(i - c);
    return d <= 10 ? h * static_cast<float>(10 - d) / 10.0f : 0.0f;
}

// Block 0: peak of 10 at 300, trough of -10 at 700, marks "stim 1" at 0.2 s and
// "rest" at 0.5 s. Block 1: peak of 10 at 400, mark "stim 2" at 0.6 s (1.6 s on the
// recording). Block 2: flat.
struct FindFixture
{
    CTempDir dir;
    CDataModule module;

    FindFixture()
    {
        ResetDisplayState();
        module.SetWorkingFolder(wxString::FromUTF8(dir.Str()));
        CAcquisitionSettings s;
        s.m_ain_settings.assign(1, CChannelUnitsSettings());
        s.m_analog_used = 1;
        s.SetSpeed(RATE);
        s.SetPointCount(POINTS);
        for (int b = 0; b < 3; ++b)
        {
            COnlineBlock& block = module.GetBlockList().emplace_back();
            block.GetAcquisitionSettings() = s;
            block.SetBlockNumber(b);
            block.CreateChannels();
            CSampleStore& samples = block.FindDataChannel(0)->GetSamplesForWriting();
            for (int i = 0; i < POINTS; ++i)
            {
                float v = 0.0f;
                if (b == 0)
                    v = Triangle(i, 300, 10.0f) + Triangle(i, 700, -10.0f);
                else if (b == 1)
                    v = Triangle(i, 400, 10.0f);
                samples.push_back(v);
            }
        }
        CBlock& first = module.GetBlockList().front();
        first.AddMark("stim 1", 200, -1);
        first.AddMark("rest", 500, -1);
        static_cast<CBlock&>(*std::next(module.GetBlockList().begin())).AddMark("stim 2", 600, -1);
        // Display channels, so that the display can be placed at the recording's start.
        CAcquisitionSettings shown;
        recording_oracle::SelectThreeChannels(shown, RATE);
        module.GetAcquisitionSettings() = shown;
        module.OnAcquisitionSettingsChanged(false);
        module.RebuildAllMarks();
        double start = 0.0;
        double span = 1.0;
        EXPECT_EQ(module.FillDisplayChannels(start, span), 0);
        EXPECT_EQ(module.GetCurrentMaxSpeed(), RATE);
        EXPECT_EQ(module.GetDisplayStart(), 0.0);
    }
    ~FindFixture() { ResetDisplayState(); }

    // The display cursors at two times, as the document places them after a find.
    static void PlaceCursors(double t1, double t2)
    {
        DisplayState().m_cursor1 = static_cast<int32_t>(std::lround(t1 * RATE));
        DisplayState().m_cursor2 = static_cast<int32_t>(std::lround(t2 * RATE));
    }

    CFindCalculation& Find() { return const_cast<CFindCalculation&>(module.GetFindCalculation()); }

    // Fresh settings: the given rules, counter 0, dialog mode as given.
    void Rules(int rule1, int rule2, int repeatMode, int repeatCount, int dialogMode)
    {
        CFindCalculation find;
        find.m_cursor1.rule = rule1;
        find.m_cursor2.rule = rule2;
        find.m_repeat_mode = repeatMode;
        find.m_repeat_count = repeatCount;
        module.SetFindCalculation(find);
        Find().m_dialog_mode = dialogMode;
    }

    // Time mode: `count` regions of `select` s every `every` s, the cursors at 0.1 and 0.2 s.
    void TimeSteps(float every, float select, int count)
    {
        Rules(0, 0, 0, count, 0);
        Find().m_cursor1.time = every;
        Find().m_cursor2.time = select;
        PlaceCursors(0.1, 0.2);
    }

    // From each maximum above 5 to the next minimum, "max" and "min" marks with
    // the counter at both ends (repeat count 10).
    void MarkPeaksAndTroughs(int repeatMode)
    {
        Rules(5, 7, repeatMode, 10, 1);
        Find().m_cursor1.high_threshold = Find().m_cursor2.high_threshold = 5.0f;
        Find().m_cursor1.low_threshold = Find().m_cursor2.low_threshold = 2.0f;
        Find().m_add_mark1 = true;
        Find().m_mark_label1 = "max";
        Find().m_add_mark2 = true;
        Find().m_mark_label2 = "min";
    }

    std::vector<std::pair<int32_t, wxString>> MarksOf(int b)
    {
        auto it = module.GetBlockList().begin();
        std::advance(it, b);
        std::vector<std::pair<int32_t, wxString>> marks;
        for (const CMark& mark : it->GetMarks())
            marks.emplace_back(mark.GetDatapointIndex(), mark.GetMarkValue());
        return marks;
    }
};

constexpr double EPS = 1e-9;
} // namespace

TEST(DataModuleFind, NothingRecordedAndCursorsOutsideTheRecording)
{
    CDataModule empty;
    double c1 = 0.0;
    double c2 = 0.0;
    EXPECT_EQ(empty.FindNext(true, c1, c2), vgf::ERR_NO_DATA_RECORDED);

    FindFixture f;
    f.Rules(0, 0, 0, 10, 1);
    f.PlaceCursors(3.5, 0.5);
    EXPECT_EQ(f.module.FindNext(true, c1, c2), vgf::ERR_NOTHING_FOUND);
    f.PlaceCursors(0.5, 3.5);
    EXPECT_EQ(f.module.FindNext(true, c1, c2), vgf::ERR_NOTHING_FOUND);
}

TEST(DataModuleFind, TimeModeStepsByTheOffsetsAndStopsAfterTheCount)
{
    FindFixture f;
    f.TimeSteps(0.25f, 0.125f, 3);
    // The first region keeps cursor 1; each later one moves it by 0.25 s.
    const double expectedStarts[] = {0.1, 0.35, 0.6};
    for (double start : expectedStarts)
    {
        double c1 = -1.0;
        double c2 = -1.0;
        ASSERT_EQ(f.module.FindNext(true, c1, c2), 0) << start;
        EXPECT_NEAR(c1, start, EPS);
        EXPECT_NEAR(c2, start + 0.125, EPS);
        f.PlaceCursors(c1, c2);
    }
    // The fourth counted call ends the run at once, the cursors untouched.
    double c1 = -1.0;
    double c2 = -1.0;
    EXPECT_EQ(f.module.FindNext(true, c1, c2), vgf::ERR_NOTHING_FOUND);
    EXPECT_EQ(c1, -1.0);
    EXPECT_EQ(f.Find().m_run_counter, 4);
}

// A run begins afresh: after a counted run, or after Find Next steps (uncounted),
// the region where the cursors stand is the next run's first, not "the same
// region again". Select 0.125 s every 0.25 s, twice a run.
TEST(DataModuleFind, ARunAfterARunOrAfterFindNextStartsWhereTheCursorsAre)
{
    struct Case
    {
        int find_next_steps;   // uncounted steps between the two runs
        double second_start;   // the second run's first region
    };
    // The first run gives 0.1 and 0.35; each Find Next step moves on by 0.25.
    for (const Case& c : {Case{0, 0.35}, Case{2, 0.85}})
    {
        SCOPED_TRACE(c.find_next_steps);
        FindFixture f;
        f.TimeSteps(0.25f, 0.125f, 2);
        double c1 = 0.0;
        double c2 = 0.0;
        const auto step = [&](bool count, double start) {
            ASSERT_EQ(f.module.FindNext(count, c1, c2), 0) << start;
            EXPECT_NEAR(c1, start, EPS);
            EXPECT_NEAR(c2, start + 0.125, EPS);
            f.PlaceCursors(c1, c2);
        };
        step(true, 0.1);
        step(true, 0.35);
        EXPECT_EQ(f.module.FindNext(true, c1, c2), vgf::ERR_NOTHING_FOUND);
        for (int k = 1; k <= c.find_next_steps; ++k)
            step(false, 0.35 + 0.25 * k);
        // The dialog stores the settings again (the counter back at 0).
        const CFindCalculation again = f.module.GetFindCalculation();
        f.module.SetFindCalculation(again);
        f.Find().m_dialog_mode = 0;
        step(true, c.second_start);
        step(true, c.second_start + 0.25);
        EXPECT_EQ(f.module.FindNext(true, c1, c2), vgf::ERR_NOTHING_FOUND);
        EXPECT_EQ(f.module.GetFindHitStart(), -1.0);
    }
}

TEST(DataModuleFind, MarkRuleFollowsTheMarksWhoseTextMatches)
{
    struct Case
    {
        const char* text;
        std::vector<double> starts; // cursor 1 of each region, then the run ends
    };
    const Case cases[] = {
        {"", {0.2, 0.5, 1.6}},
        {"stim", {0.2, 1.6}},
        {"Stim", {}}, // the text is matched with its case
    };
    for (const Case& c : cases)
    {
        FindFixture f;
        f.Rules(4, 0, 0, 100, 1);
        f.Find().m_cursor1.mark_text = c.text;
        f.Find().m_cursor2.time = 0.05f;
        f.PlaceCursors(0.01, 0.02);
        std::vector<double> starts;
        for (int k = 0; k < 10; ++k)
        {
            double c1 = 0.0;
            double c2 = 0.0;
            const int result = f.module.FindNext(true, c1, c2);
            if (result != 0)
            {
                EXPECT_EQ(result, vgf::ERR_NOTHING_FOUND) << c.text;
                break;
            }
            EXPECT_NEAR(c2, c1 + 0.05, 1e-6) << c.text;
            starts.push_back(c1);
            f.PlaceCursors(c1, c2);
        }
        ASSERT_EQ(starts.size(), c.starts.size()) << c.text;
        for (size_t k = 0; k < starts.size(); ++k)
            EXPECT_NEAR(starts[k], c.starts[k], 1e-6) << c.text << " " << k;
    }
}

// A region never runs over a block seam: a step whose second cursor would land in the
// next block ends at its own block's last sample (0.999 s of 1 s blocks at 1 kHz), so
// that no value of it is read in the next block. 0.5 s every 0.3 s from 0.1 s: 0.1 to
// 0.6, 0.4 to 0.9, 0.7 to (1.2) 0.999, 1.0 to 1.5. From the mark "rest" (0.5 s) to the
// next mark, "stim 2" at 1.6 s in the next block: to 0.999 as well.
TEST(DataModuleFind, ARegionThatWouldCrossASeamEndsAtItsBlocksEnd)
{
    FindFixture f;
    f.TimeSteps(0.3f, 0.5f, 4);
    const std::pair<double, double> expected[] = {{0.1, 0.6}, {0.4, 0.9}, {0.7, 0.999}, {1.0, 1.5}};
    for (const auto& [start, end] : expected)
    {
        double c1 = -1.0;
        double c2 = -1.0;
        ASSERT_EQ(f.module.FindNext(true, c1, c2), 0) << start;
        EXPECT_NEAR(c1, start, 1e-6);
        EXPECT_NEAR(c2, end, 1e-6) << start;
        f.PlaceCursors(c1, c2);
    }

    FindFixture g;
    g.Rules(4, 4, 0, 10, 1);
    g.Find().m_cursor1.mark_text = "rest";
    g.Find().m_cursor2.mark_text = "stim";
    g.PlaceCursors(0.3, 0.31);
    double c1 = -1.0;
    double c2 = -1.0;
    ASSERT_EQ(g.module.FindNext(true, c1, c2), 0);
    EXPECT_NEAR(c1, 0.5, 1e-6);
    EXPECT_NEAR(c2, 0.999, 1e-6);
}

TEST(DataModuleFind, SignalRulesFindTheBuiltFeatures)
{
    struct Case
    {
        int rule1;
        double from;     // cursor 1 before the call
        int rule2;
        double expected1;
        double expected2;
    };
    // Thresholds: high 5, low 2; the peak of block 0 is at least 5 from 295 to 305
    // and above 2 from 293 to 307.
    const Case cases[] = {
        {5, 0.0, 7, 0.300, 0.700},  // next maximum, then the next minimum (the trough)
        {6, 0.6, 3, 0.300, 1.000},  // previous maximum, then the block's end
        {7, 0.0, 2, 0.700, 0.000},  // next minimum, then the block's start
        {9, 0.0, 10, 0.295, 0.308}, // up through 5 at 295, then down through 2 at 308
        {11, 0.6, 12, 0.305, 0.292}, // back up through 5 at 305, then back down through 2 at 292
    };
    for (size_t k = 0; k < std::size(cases); ++k)
    {
        const Case& c = cases[k];
        FindFixture f;
        f.Rules(c.rule1, c.rule2, 0, 10, 1);
        for (CFindCalculation::Cursor* cursor : {&f.Find().m_cursor1, &f.Find().m_cursor2})
        {
            cursor->channel = 0;
            cursor->high_threshold = 5.0f;
            cursor->low_threshold = 2.0f;
        }
        f.PlaceCursors(c.from, c.from + 0.001);
        double c1 = 0.0;
        double c2 = 0.0;
        const int result = f.module.FindNext(true, c1, c2);
        ASSERT_EQ(result, 0) << k;
        EXPECT_NEAR(c1, c.expected1, 1e-9) << k;
        EXPECT_NEAR(c2, c.expected2, 1e-9) << k;
    }

    // Block 1: the next maximum is the peak at 1.4 s; from there no further rising
    // crossing exists in the block, so nothing is found and the run ends.
    FindFixture f;
    f.Rules(5, 9, 0, 10, 1);
    f.Find().m_cursor1.high_threshold = f.Find().m_cursor2.high_threshold = 5.0f;
    f.Find().m_cursor1.low_threshold = f.Find().m_cursor2.low_threshold = 2.0f;
    f.PlaceCursors(1.1, 1.2);
    double c1 = 0.0;
    double c2 = 0.0;
    EXPECT_EQ(f.module.FindNext(true, c1, c2), vgf::ERR_NOTHING_FOUND);
}

TEST(DataModuleFind, FoundRegionsAreMarkedWithTheCounter)
{
    FindFixture f;
    f.MarkPeaksAndTroughs(0);
    // The block's folder, where a recovery after a crash finds its marks.
    const std::filesystem::path folder = std::filesystem::path(f.dir.Str()) / "blk0";
    std::filesystem::create_directories(folder);
    f.module.GetBlockList().front().SetWorkingFolder(wxString::FromUTF8(folder.string()));
    f.PlaceCursors(0.0, 0.001);
    double c1 = 0.0;
    double c2 = 0.0;
    ASSERT_EQ(f.module.FindNext(true, c1, c2), 0);
    const std::vector<std::pair<int32_t, wxString>> expected = {
        {200, "stim 1"}, {500, "rest"}, {300, "max1"}, {700, "min1"}};
    EXPECT_EQ(f.MarksOf(0), expected);
    EXPECT_TRUE(f.module.GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT);
    // A counted run writes the folder once, at its end.
    f.module.FinishFindRun();
    std::ifstream marks(folder / "marks.txt", std::ios::binary);
    const std::string stored((std::istreambuf_iterator<char>(marks)), std::istreambuf_iterator<char>());
    for (const char* text : {"stim 1", "rest", "max1", "min1"})
        EXPECT_NE(stored.find(text), std::string::npos) << text << " is not in the block folder's marks: " << stored;

    // A run that goes on until nothing more is found ends by itself (the EEG
    // display's AutoFind never calls FinishFindRun).
    FindFixture h;
    h.Rules(5, 7, 0, 10, 1);
    h.Find().m_cursor1.high_threshold = h.Find().m_cursor2.high_threshold = 5.0f;
    h.Find().m_cursor1.low_threshold = h.Find().m_cursor2.low_threshold = 2.0f;
    h.Find().m_add_mark1 = true;
    h.Find().m_mark_label1 = "max";
    const std::filesystem::path ownFolder = std::filesystem::path(h.dir.Str()) / "blk0";
    std::filesystem::create_directories(ownFolder);
    h.module.GetBlockList().front().SetWorkingFolder(wxString::FromUTF8(ownFolder.string()));
    h.PlaceCursors(0.0, 0.001);
    int steps = 0;
    while (h.module.FindNext(true, c1, c2) == 0 && steps < 1000)
        ++steps;
    ASSERT_GE(steps, 1);
    ASSERT_LT(steps, 1000);
    std::ifstream ownMarks(ownFolder / "marks.txt", std::ios::binary);
    const std::string ownStored((std::istreambuf_iterator<char>(ownMarks)), std::istreambuf_iterator<char>());
    EXPECT_NE(ownStored.find("max1"), std::string::npos) << ownStored;

    // An empty mark text places nothing.
    FindFixture g;
    g.Rules(5, 7, 0, 10, 1);
    g.Find().m_cursor1.high_threshold = g.Find().m_cursor2.high_threshold = 5.0f;
    g.Find().m_cursor1.low_threshold = g.Find().m_cursor2.low_threshold = 2.0f;
    g.Find().m_add_mark1 = true;
    g.PlaceCursors(0.0, 0.001);
    ASSERT_EQ(g.module.FindNext(true, c1, c2), 0);
    EXPECT_EQ(g.MarksOf(0).size(), 2u);
}

TEST(DataModuleFind, RepeatedRegionsIdenticalCursorsAndRegionsOutside)
{
    // The same region twice in a row ends the run (repeat modes 0 and 1).
    for (int mode : {0, 1})
    {
        FindFixture f;
        f.Rules(2, 3, mode, 10, 1);
        f.PlaceCursors(0.5, 0.6);
        double c1 = 0.0;
        double c2 = 0.0;
        ASSERT_EQ(f.module.FindNext(true, c1, c2), 0) << mode;
        EXPECT_NEAR(c1, 0.0, EPS);
        EXPECT_NEAR(c2, 1.0, EPS);
        EXPECT_EQ(f.module.FindNext(true, c1, c2), vgf::ERR_NOTHING_FOUND) << mode;
        EXPECT_EQ(f.module.GetFindHitStart(), -1.0);
        EXPECT_EQ(f.module.GetFindHitEnd(), -1.0);
    }

    // Both cursors on one time: nothing found.
    {
        FindFixture f;
        f.Rules(0, 0, 0, 10, 1);
        f.PlaceCursors(0.5, 0.6);
        double c1 = 0.0;
        double c2 = 0.0;
        EXPECT_EQ(f.module.FindNext(true, c1, c2), vgf::ERR_NOTHING_FOUND);
    }

    // A region before the recording's start: 59 and no region held.
    {
        FindFixture f;
        f.Rules(0, 0, 0, 10, 1);
        f.Find().m_cursor1.time = -0.5f;
        f.Find().m_cursor2.time = 0.25f;
        f.PlaceCursors(0.1, 0.2);
        double c1 = 0.0;
        double c2 = 0.0;
        EXPECT_EQ(f.module.FindNext(true, c1, c2), vgf::ERR_FOUND_REGION_OUTSIDE);
        EXPECT_NEAR(c1, -0.4, 1e-6);
        EXPECT_NEAR(c2, -0.15, 1e-6);
        EXPECT_EQ(f.module.GetFindHitStart(), -1.0);
    }
}

TEST(DataModuleFind, DocumentWideRunMovesOnToTheNextBlock)
{
    FindFixture f;
    f.Rules(5, 0, 2, 10, 1);
    f.Find().m_cursor1.high_threshold = 5.0f;
    f.Find().m_cursor1.low_threshold = 2.0f;
    f.Find().m_cursor2.time = 0.01f;
    // No maximum after 0.5 s in block 0: on to just after its end, 2 and 6 samples in.
    f.PlaceCursors(0.5, 0.6);
    double c1 = 0.0;
    double c2 = 0.0;
    EXPECT_EQ(f.module.FindNext(true, c1, c2), vgf::ERR_FOUND_REGION_CONTINUES);
    EXPECT_NEAR(c1, 1.002, 1e-9);
    EXPECT_NEAR(c2, 1.006, 1e-9);
    EXPECT_NEAR(f.module.GetFindHitStart(), 1.002, 1e-9);

    // From there the peak of block 1.
    f.PlaceCursors(c1, c2);
    ASSERT_EQ(f.module.FindNext(true, c1, c2), 0);
    EXPECT_NEAR(c1, 1.4, 1e-9);
    EXPECT_NEAR(c2, 1.41, 1e-6);

    // Nothing more in the last block: the run is over.
    f.PlaceCursors(2.5, 2.6);
    EXPECT_EQ(f.module.FindNext(true, c1, c2), vgf::ERR_NOTHING_FOUND);
    EXPECT_EQ(f.module.GetFindHitStart(), -1.0);
}

// A counted run that marks every region shows each region with the display
// marks a fill walking the whole mark lists gives: the same run with its fast
// fills turned off (the run closed after each step) is the reference. Block 0
// holds marks in no order of samples and a range listed end first.
TEST(DataModuleFind, DisplayMarksOfACountedRunAreThoseOfTheWholeWalk)
{
    using Shown = std::vector<std::tuple<int32_t, int32_t, int32_t, std::string>>;  // sample, point, kind, text
    struct SRun
    {
        std::vector<Shown> display;
        std::vector<std::vector<std::pair<int32_t, wxString>>> blocks;
    };
    const auto run = [](bool walk) {
        FindFixture f;
        CMarkList& first = f.module.GetBlockList().front().GetMarks();
        first.push_back(CMark("art end", 0, 820, -1, true, MARK_KIND_RANGE_END));
        first.push_back(CMark("late", 0, 900, -1, true, 0));
        first.push_back(CMark("art", 0, 250, -1, true, MARK_KIND_RANGE_START));
        first.push_back(CMark("early", 0, 100, -1, true, 0));
        first.push_back(CMark("art end", 0, 320, -1, true, MARK_KIND_RANGE_END));
        f.MarkPeaksAndTroughs(2);
        f.PlaceCursors(0.0, 0.001);
        SRun result;
        double c1 = 0.0;
        double c2 = 0.0;
        for (int step = 0; step < 50; ++step)
        {
            const int found = f.module.FindNext(true, c1, c2);
            if (walk)
                f.module.CloseFindRun();
            if (found != 0 && found != vgf::ERR_FOUND_REGION_CONTINUES)
                break;
            // As the document shows a region: the display around it, the cursors on it.
            double start = std::max(0.0, c1 - 0.25);
            double span = 0.6;
            EXPECT_EQ(f.module.FillDisplayChannels(start, span), 0);
            const double shownStart = f.module.GetDisplayStart();
            DisplayState().m_cursor1 = static_cast<int32_t>(std::floor((c1 - shownStart) * RATE + 0.5));
            DisplayState().m_cursor2 = static_cast<int32_t>(std::floor((c2 - shownStart) * RATE + 0.5));
            Shown shown;
            for (const CMark& m : f.module.GetMarkList())
                shown.emplace_back(m.GetDatapointIndex(), m.GetDisplayIndex(), m.GetKind(),
                                   m.GetMarkValue().ToStdString());
            result.display.push_back(shown);
        }
        f.module.FinishFindRun();
        for (int b = 0; b < 3; ++b)
            result.blocks.push_back(f.MarksOf(b));
        return result;
    };
    const SRun fast = run(false);
    const SRun walked = run(true);
    // Regions in blocks 0 and 1, and the display showed marks of the run.
    ASSERT_GE(walked.display.size(), 3u);
    EXPECT_EQ(fast.display, walked.display);
    EXPECT_EQ(fast.blocks, walked.blocks);
    bool runMarkShown = false;
    for (const Shown& shown : walked.display)
        for (const auto& mark : shown)
            runMarkShown = runMarkShown || std::get<3>(mark) == "max1";
    EXPECT_TRUE(runMarkShown);
}

// A mark moved in place while a run is open is not seen by the run's index; the
// data module's edits end with UpdateBlockList, which closes the run, and the
// next fill shows the mark where it now is.
TEST(DataModuleFind, AnEditOfTheMarksDuringARunIsShown)
{
    FindFixture f;
    f.MarkPeaksAndTroughs(2);
    f.PlaceCursors(0.0, 0.001);
    double c1 = 0.0;
    double c2 = 0.0;
    ASSERT_EQ(f.module.FindNext(true, c1, c2), 0);
    const auto shownAt = [&](int32_t sample) {
        double start = 0.0;
        double span = 0.6;
        EXPECT_EQ(f.module.FillDisplayChannels(start, span), 0);
        for (const CMark& m : f.module.GetMarkList())
            if (m.GetDatapointIndex() == sample)
                return true;
        return false;
    };
    // The run's trough mark lies after the window shown; moved into it, it is shown.
    CMark& trough = f.module.GetBlockList().front().GetMarks().back();
    ASSERT_EQ(trough.GetMarkValue(), "min1");
    ASSERT_EQ(trough.GetDatapointIndex(), 700);
    EXPECT_FALSE(shownAt(700));
    EXPECT_FALSE(shownAt(450));
    trough.SetDatapointIndex(450);
    f.module.UpdateBlockList();
    EXPECT_TRUE(shownAt(450));
}

}  // namespace DataModuleFindTestFile
