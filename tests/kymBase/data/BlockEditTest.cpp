// Cropping and downsampling a block: samples, marks, artifacts, settings and the
// members of its folder stay consistent, and a failed write changes nothing.
#include "data/Block.h"

#include "foundation/CLocaleTextInputStream.h"
#include "support/CommaLocale.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/wfstream.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace BlockEditTestFile
{

namespace
{
// A block of `points` samples of channel 0 (sample i = i) at `rate`, with its folder.
struct EditFixture
{
    // Declared first, so it is destroyed last: the block goes away while the directory that holds
    // its folder still has its owner.
    CTempDir dir;
    CBlock block{0};
    wxString folder;

    // The settings go in before CreateChannels, and the channel must exist before the samples are
    // added, because FindDataChannel(0) is dereferenced unchecked. The folder is made but left
    // empty, so a member file found there later came from the edit or from the test itself.
    EditFixture(double rate, int32_t points)
    {
        folder = (dir.Path() / "blk0").string();
        std::filesystem::create_directory(folder.ToStdString());
        CAcquisitionSettings s;
        s.m_ain_settings.assign(1, CChannelUnitsSettings());
        s.m_analog_used = 1;
        s.SetSpeed(rate);
        s.SetPointCount(points);
        s.SetStartTime(wxDateTime(1, wxDateTime::Jan, 2024, 10, 0, 0));
        block.GetAcquisitionSettings() = s;
        block.CreateChannels();
        CSampleStore& samples = block.FindDataChannel(0)->GetSamplesForWriting();
        for (int32_t i = 0; i < points; ++i)
            samples.push_back(static_cast<float>(i));
        block.SetWorkingFolder(folder);
    }
    // Looks the channel up afresh on each call, so a test reads whatever channel the block holds
    // after an edit rather than a reference taken before it.
    const CDataChannel& Channel() { return *block.FindDataChannel(0); }
    std::vector<int32_t> MarkIndices() const
    {
        std::vector<int32_t> out;
        for (const CMark& m : block.GetMarks())
            out.push_back(m.GetDatapointIndex());
        return out;
    }
};

// Parses the member back with ReadMarks, so the tests compare indices and not the file's layout. A
// failed open is recorded but does not stop the helper; the caller's comparison still runs on
// whatever was read.
std::vector<int32_t> MarkIndicesInFile(const wxString& path)
{
    wxFFileInputStream in(path, "rb");
    EXPECT_TRUE(in.IsOk()) << path;
    wxCLocaleTextInputStream text(in, " \t", wxConvUTF8);
    CMarkList marks;
    ReadMarks(text, marks, 0);
    std::vector<int32_t> out;
    for (const CMark& m : marks)
        out.push_back(m.GetDatapointIndex());
    return out;
}

// Loads the samples through a fresh channel 0, independent of the block under test. The store is
// returned by value because that channel ends with the function. A read error is only recorded
// here, so callers check the size with ASSERT before they touch an element.
CSampleStore SamplesInFile(const wxString& folder)
{
    CDataChannel channel(0);
    int counter = 0;
    EXPECT_EQ(channel.ReadChannelFile(folder, counter), 0) << folder;
    return channel.GetSamples();
}

CArtifactList ArtifactsInFile(const wxString& path)
{
    wxFFileInputStream in(path, "rb");
    EXPECT_TRUE(in.IsOk()) << path;
    wxCLocaleTextInputStream text(in, " \t", wxConvUTF8);
    CArtifactList list;
    ReadArtifacts(text, list);
    return list;
}

// Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
// string, which differs from the "old" expected by the caller.
std::string FileText(const wxString& path)
{
    std::ifstream in(path.ToStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
} // namespace

TEST(BlockEditTest, CropKeepsOneStretchInEveryMember)
{
    // Writing and reading back both happen under a comma-decimal locale, so a number formatted or
    // parsed by the user's locale would upset the values below.
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    EditFixture f(100.0, 1000);
    // The crop runs from 2 s for 3 s at 100 Hz, which is samples 200 up to but not including 500.
    // The marks sit on both sides of each edge: 150 and 500 must go, 200 and 499 must stay and
    // become 0 and 299.
    f.block.AddMark("a", 150, -1);
    f.block.AddMark("b", 200, -1);
    f.block.AddMark("c", 499, -1);
    f.block.AddMark("d", 500, -1);
    // Straddles the start of the stretch: 150..250 is clipped to 200..250 and then shifted by 200,
    // giving 0..50.
    f.block.AddArtifact(150, 250, 0);
    std::vector<int> gauge;
    EXPECT_EQ(f.block.Crop([&](int v) { gauge.push_back(v); }, {}, CBlock::CROP_KEEP_BETWEEN, 2.0, 3.0, "_c"), 0);

    EXPECT_EQ(f.block.GetWorkingFolder(), f.folder + "_c");
    EXPECT_EQ(f.block.GetPointCount(), 300);
    // The clock moves on by the samples cut from the front: 200 / 100 Hz = 2 s.
    EXPECT_EQ(f.block.GetStartTime(), wxDateTime(1, wxDateTime::Jan, 2024, 10, 0, 2));
    ASSERT_EQ(f.Channel().GetSampleCount(), 300);
    EXPECT_EQ(f.Channel().GetSample(0), 200.0f);
    EXPECT_EQ(f.Channel().GetSample(299), 499.0f);
    EXPECT_EQ(f.MarkIndices(), (std::vector<int32_t>{0, 299}));
    ASSERT_EQ(f.block.GetArtifacts().size(), 1u);
    EXPECT_EQ(f.block.GetArtifacts()[0].m_start, 0u);
    EXPECT_EQ(f.block.GetArtifacts()[0].m_end, 50u);
    // The whole progress sequence is compared, so an added, dropped or reordered gauge step in
    // Crop fails here.
    EXPECT_EQ(gauge, (std::vector<int>{0, 5, 6, 10, 90}));

    const wxString cropped = f.folder + "_c";
    EXPECT_EQ(MarkIndicesInFile(cropped + "/marks.txt"), (std::vector<int32_t>{0, 299}));
    const CSampleStore onDisk = SamplesInFile(cropped);
    ASSERT_EQ(onDisk.size(), 300u);
    EXPECT_EQ(onDisk.front(), 200.0f);
    EXPECT_EQ(ArtifactsInFile(cropped + "/artifacts.txt"), f.block.GetArtifacts());
    EXPECT_TRUE(std::filesystem::exists((cropped + "/blk_setting.txt").ToStdString()));
    // The staging place is used only during the write; a successful crop must not leave it among
    // the members.
    EXPECT_FALSE(std::filesystem::exists((cropped + "/.staging").ToStdString()));
    EXPECT_FALSE(std::filesystem::exists((f.folder + "/CH000.dat").ToStdString())) << "the old folder is left alone";
}

TEST(BlockEditTest, CropKindsSelectTheirStretch)
{
    struct Case
    {
        int32_t kind;
        double rate;
        int32_t points;
        double start, duration;
        int32_t count;
        // Not compared when count is 0, as there is then no sample to read.
        float firstSample;
        int64_t advanceMs;
    };
    // In the first case 0.0125 s at 1000 Hz is 12.5 samples. Index 12 is used, leaving 100 - 12 =
    // 88 samples, and the start time moves by 12 ms, not 12.5, so it stays the time of the first
    // kept sample. In the third, 8 s + 5 s passes the 10 s block, so samples 800..999 remain, 200
    // of them.
    const std::vector<Case> cases = {
        {CBlock::CROP_DELETE_BEFORE, 1000.0, 100, 0.0125, -1.0, 88, 12.0f, 12},
        {CBlock::CROP_DELETE_AFTER, 200.0, 1000, 0.0, 1.5, 300, 0.0f, 0},
        {CBlock::CROP_KEEP_BETWEEN, 100.0, 1000, 8.0, 5.0, 200, 800.0f, 8000}, // end past the block
        {CBlock::CROP_DELETE_AFTER, 100.0, 1000, 0.0, 50.0, 1000, 0.0f, 0},    // end past the block
        {CBlock::CROP_KEEP_BETWEEN, 100.0, 1000, 3.0, 0.0, 0, 0.0f, 3000},     // cursors at one index
    };
    for (const Case& c : cases)
    {
        EditFixture f(c.rate, c.points);
        const wxDateTime before = f.block.GetStartTime();
        ASSERT_EQ(f.block.Crop({}, {}, c.kind, c.start, c.duration, "_c"), 0) << c.kind;
        EXPECT_EQ(f.block.GetPointCount(), c.count) << c.kind;
        EXPECT_EQ(f.Channel().GetSampleCount(), c.count) << c.kind;
        if (c.count > 0)
            EXPECT_EQ(f.Channel().GetSample(0), c.firstSample) << c.kind;
        EXPECT_EQ((f.block.GetStartTime() - before).GetMilliseconds().GetValue(), c.advanceMs) << c.kind;
    }
    // Other kinds do nothing at all.
    for (int32_t kind : {1, 5})
    {
        EditFixture f(100.0, 10);
        std::vector<wxString> texts;
        // An unknown kind still returns 0, so the return value alone does not tell that a crop
        // took place; the unchanged folder and point count do.
        EXPECT_EQ(f.block.Crop({}, [&](const wxString& t) { texts.push_back(t); }, kind, 0.01, 0.02, "_c"), 0);
        EXPECT_EQ(texts, (std::vector<wxString>{"Calculating Data to be deleted"}));
        EXPECT_EQ(f.block.GetPointCount(), 10);
        EXPECT_EQ(f.block.GetWorkingFolder(), f.folder);
        EXPECT_FALSE(std::filesystem::exists((f.folder + "_c").ToStdString()));
    }
}

TEST(BlockEditTest, FailedCropLeavesTheBlockAsItWas)
{
    // The new folder cannot be made (its parent is missing).
    {
        EditFixture f(100.0, 100);
        f.block.SetWorkingFolder(f.folder + "/missing/blk0");
        // Code 47 stands for the folder that could not be made, apart from the 15 returned below
        // when a member cannot be written or put in place.
        EXPECT_EQ(f.block.Crop({}, {}, CBlock::CROP_KEEP_BETWEEN, 0.1, 0.2, "_c"), 47);
        EXPECT_EQ(f.block.GetWorkingFolder(), f.folder + "/missing/blk0");
        EXPECT_EQ(f.block.GetPointCount(), 100);
    }
    // A member cannot be written (the staging place is taken by a file), or cannot
    // replace its target (a folder in the way).
    for (const char* obstacle : {"/.staging", "/CH000.dat/"})
    {
        EditFixture f(100.0, 100);
        f.block.AddMark("m", 50, -1);
        f.block.AddArtifact(10, 20, 0);
        const std::string target = (f.folder + "_c").ToStdString();
        // The target folder exists beforehand in both cases and Crop accepts it, so the failure
        // comes later, at the members.
        std::filesystem::create_directory(target);
        // A trailing slash in the obstacle's name only selects a folder as the obstacle; otherwise
        // a plain file is put there.
        if (std::string(obstacle).back() == '/')
            std::filesystem::create_directory(target + "/CH000.dat");
        else
            std::ofstream(target + obstacle) << "x";
        // The stretch starts at sample 30. Had the crop reached memory, mark 50 would read 20 and
        // the artifact 10..20 would be gone, so the old values below show that nothing was
        // applied.
        EXPECT_EQ(f.block.Crop({}, {}, CBlock::CROP_KEEP_BETWEEN, 0.3, 0.4, "_c"), 15) << obstacle;
        EXPECT_EQ(f.block.GetWorkingFolder(), f.folder) << obstacle;
        EXPECT_EQ(f.block.GetPointCount(), 100);
        EXPECT_EQ(f.Channel().GetSampleCount(), 100);
        EXPECT_EQ(f.MarkIndices(), (std::vector<int32_t>{50}));
        EXPECT_EQ(f.block.GetArtifacts().size(), 1u);
        EXPECT_EQ(f.block.GetArtifacts()[0].m_start, 10u);
    }
}

TEST(BlockEditTest, DownSampleAveragesAndDividesIndices)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    EditFixture f(1000.0, 10000);
    f.block.AddMark("m", 1234, -1);
    f.block.AddArtifact(1000, 1999, 0);
    // 1000 / 200 makes groups of 5 samples, so 10000 points become 2000. Unlike Crop, this takes
    // no folder suffix: the members are written to the block's present folder.
    EXPECT_EQ(f.block.DownSample(200.0f, {}, {}), 0);
    EXPECT_EQ(f.block.GetRate(), 200.0);
    EXPECT_EQ(f.block.GetPointCount(), 2000);
    ASSERT_EQ(f.Channel().GetSampleCount(), 2000);
    EXPECT_EQ(f.Channel().GetSample(0), 2.0f);  // mean of 0..4
    EXPECT_EQ(f.Channel().GetSample(1), 7.0f);  // mean of 5..9
    // Indices are divided by the group size and truncated: 1234 / 5 = 246.8 gives 246, the group
    // that holds the old sample. The artifact's 1000 and 1999 become 200 and 399 in the same way.
    EXPECT_EQ(f.MarkIndices(), (std::vector<int32_t>{246}));
    ASSERT_EQ(f.block.GetArtifacts().size(), 1u);
    EXPECT_EQ(f.block.GetArtifacts()[0].m_start, 200u);
    EXPECT_EQ(f.block.GetArtifacts()[0].m_end, 399u);
    EXPECT_EQ(MarkIndicesInFile(f.folder + "/marks.txt"), (std::vector<int32_t>{246}));
    const CSampleStore onDisk = SamplesInFile(f.folder);
    ASSERT_EQ(onDisk.size(), 2000u);
    EXPECT_EQ(onDisk[1], 7.0f);
    EXPECT_EQ(ArtifactsInFile(f.folder + "/artifacts.txt"), f.block.GetArtifacts());

}

TEST(BlockEditTest, DownSampleStoresTheRateOfTheAveragedSamples)
{
    // Groups of F = trunc(old / chosen) samples are averaged, so the samples come at
    // old / F per second whatever rate was chosen; the settings member says the same.
    struct Case
    {
        double rate;
        int32_t points;
        float chosen;
        double stored;
        int32_t count;   // the block's point count: whole groups only
        int32_t samples; // a channel's samples: a shorter last group gives one more
        float second;    // mean of samples F .. 2F - 1
    };
    // For 300 the ratio 3.33 gives F = 3: 3333 whole groups, one sample left over for a 3334th,
    // and a second value of (3 + 4 + 5) / 3 = 4. For 199.9 the ratio 5.003 gives F = 5, so the
    // stored rate is 200 and not the chosen one.
    const std::vector<Case> cases = {
        {1000.0, 10000, 300.0f, 1000.0 / 3.0, 3333, 3334, 4.0f},
        {1000.0, 10000, 199.9f, 200.0, 2000, 2000, 7.0f},
        {1000.0, 10000, 500.0f, 500.0, 5000, 5000, 2.5f},
        {100.0, 1000, 60.0f, 100.0, 1000, 1000, 1.0f}, // F 1: the samples stay
    };
    for (const Case& c : cases)
    {
        EditFixture f(c.rate, c.points);
        const wxDateTime start = f.block.GetStartTime();
        ASSERT_EQ(f.block.DownSample(c.chosen, {}, {}), 0) << c.chosen;
        EXPECT_DOUBLE_EQ(f.block.GetRate(), c.stored) << c.chosen;
        EXPECT_EQ(f.block.GetPointCount(), c.count) << c.chosen;
        ASSERT_EQ(f.Channel().GetSampleCount(), c.samples) << c.chosen;
        EXPECT_FLOAT_EQ(f.Channel().GetSample(1), c.second) << c.chosen;

        wxFFileInputStream in(f.folder + "/blk_setting.txt", "rb");
        CAcquisitionSettings reread;
        ASSERT_EQ(reread.ReadSettings(in), 0) << c.chosen;
        // The tolerance is relative because the rate has been through the file, and 1000 / 3 has
        // no exact decimal form.
        EXPECT_NEAR(reread.GetSpeed(), c.stored, 1e-6 * c.stored) << c.chosen;
        EXPECT_EQ(reread.GetPointCount(), c.count) << c.chosen;
        // The first group begins at old sample 0, so downsampling leaves the start time alone.
        EXPECT_EQ(reread.GetStartTime(), start) << c.chosen;
    }
}

TEST(BlockEditTest, DownSampleRefusesOrFailsWithoutChange)
{
    // One rate above the block's own, then zero and a negative one: each is refused with 22, a
    // different code from a failed write.
    for (float rate : {2000.0f, 0.0f, -5.0f})
    {
        EditFixture f(1000.0, 100);
        EXPECT_EQ(f.block.DownSample(rate, {}, {}), 22) << rate;
        EXPECT_EQ(f.block.GetRate(), 1000.0);
        EXPECT_EQ(f.Channel().GetSampleCount(), 100);
    }
    EditFixture f(1000.0, 100);
    f.block.AddMark("m", 40, -1);
    // The text is deliberately not what the block's mark would produce, so a restored file can be
    // told from a newly written one.
    std::ofstream(f.folder.ToStdString() + "/marks.txt") << "old";
    std::filesystem::create_directory(f.folder.ToStdString() + "/CH000.dat"); // the samples cannot land
    // Groups of 10 would have turned 100 points into 10 and mark 40 into 4; the checks below
    // expect the old numbers.
    EXPECT_EQ(f.block.DownSample(100.0f, {}, {}), 15);
    EXPECT_EQ(f.block.GetRate(), 1000.0);
    EXPECT_EQ(f.block.GetPointCount(), 100);
    EXPECT_EQ(f.Channel().GetSampleCount(), 100);
    EXPECT_EQ(f.MarkIndices(), (std::vector<int32_t>{40}));
    EXPECT_EQ(FileText(f.folder + "/marks.txt"), "old") << "members replaced before the failure are put back";
    // This member did not exist before the call, so going back to the former state means its
    // absence, not an older copy.
    EXPECT_FALSE(std::filesystem::exists(f.folder.ToStdString() + "/blk_setting.txt"));
}

}  // namespace BlockEditTestFile
