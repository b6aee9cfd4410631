// Text files imported by the data module as blocks: one sample a line at the
// file's own rate; a block of another rate gets the lines converted band-limited,
// as scipy converts them (and says so); header rows and columns, delimiters and
// decimal commas, words where numbers belong, a time column whose jumps start new
// blocks (and one that jumps past any date, refused), the program's own text export
// read back sample for sample (its time column's rounding no jump), and a file's
// columns added to the last block as channels (padded when short, cut when long).
#include "datamodule/DataModule.h"

#include "data/ExportParameters.h"
#include "support/CommaLocale.h"
#include "support/ExportBlock.h"
#include "support/IndependentSignals.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <wx/wfstream.h>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace DataModuleTextImportTestFile
{

namespace
{
struct TextFixture
{
    CTempDir dir;
    CDataModule module;

    TextFixture()
    {
        module.SetWorkingFolder(wxString::FromUTF8(dir.Str()));
        module.GetAcquisitionSettings().m_ain_settings.assign(3, CChannelUnitsSettings());
        module.GetAcquisitionSettings().m_analog_used = 7;
    }
    CTextImportParameters Parameters(const std::string& text, int channels, float fileRate, float blockRate)
    {
        const auto path = dir.Path() / "in.txt";
        std::ofstream(path, std::ios::binary) << text;
        CTextImportParameters p;
        p.m_file_name = wxString::FromUTF8(path.string());
        p.m_channel_count = channels;
        p.m_file_rate = fileRate;
        p.m_standard_speed = blockRate;
        p.m_starting_row = 0;
        p.m_starting_column = 0;
        p.m_delimiters = "\t";
        return p;
    }
    // Channel c's samples of every block, block by block.
    std::vector<std::vector<float>> Samples(int c)
    {
        std::vector<std::vector<float>> out;
        for (COnlineBlock& block : module.GetBlockList())
        {
            std::vector<float> values;
            const CDataChannel* channel = block.FindDataChannel(c);
            for (int i = 0; channel != nullptr && i < block.GetPointCount(); ++i)
                values.push_back(channel->GetSample(i));
            out.push_back(values);
        }
        return out;
    }
};
} // namespace

TEST(DataModuleTextImportTest, LinesBecomeSamples)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    using Blocks = std::vector<std::vector<float>>;
    struct Case
    {
        const char* what;
        std::string text;
        int channels, startRow, startColumn;
        float fileRate, blockRate;
        std::string delimiters;
        wchar_t decimal;
        int discontinuous;
        int channel;
        Blocks expected;
    };
    const std::vector<Case> cases = {
        {"equal rates", "1\n2\n3\n", 1, 0, 0, 100, 100, "\t", L'.', 0, 0, {{1, 2, 3}}},
        {"two header lines", "a\nb\n1\n2\n", 1, 2, 0, 100, 100, "\t", L'.', 0, 0, {{1, 2}}},
        {"an empty field between tabs", "1.5\t\t2.5\n", 3, 0, 0, 100, 100, "\t", L'.', 0, 1, {{0}}},
        {"the third column after the empty one", "1.5\t\t2.5\n", 3, 0, 0, 100, 100, "\t", L'.', 0, 2, {{2.5}}},
        {"blanks run together", "1.5   2.5\n", 2, 0, 0, 100, 100, " ", L'.', 0, 1, {{2.5}}},
        {"decimal commas", "1,5;2,25\n", 2, 0, 0, 100, 100, ";", L',', 0, 1, {{2.25}}},
        {"a skipped first column", "9\t7\n9\t8\n", 1, 0, 1, 100, 100, "\t", L'.', 0, 0, {{7, 8}}},
        // A word where a number belongs is 0; the rest of the file is read.
        {"a word", "1\tn/a\n2\t5\n", 2, 0, 0, 100, 100, "\t", L'.', 0, 1, {{0, 5}}},
        // A number followed by other characters is read up to them.
        {"trailing characters", "1\t2.5mV\n", 2, 0, 0, 100, 100, "\t", L'.', 0, 1, {{2.5}}},
        // A short line gives the missing channel no sample: the block follows the
        // shortest channel.
        {"a short line", "1\t2\n3\n5\t6\n", 2, 0, 0, 100, 100, "\t", L'.', 0, 0, {{1, 3}}},
        // Time column at 4 lines a second: a step of 0.5 s (two intervals) goes on,
        // 0.75 s starts the next block with that line.
        {"a time column that jumps", "0\t1\n0.25\t2\n0.75\t3\n1.5\t4\n1.75\t5\n", 1, 0, 0, 4, 4, "\t", L'.', 1, 0,
         {{1, 2, 3}, {4, 5}}},
        // The same with a column before the data counted from the time column.
        {"a time column and a skipped column", "0\t9\t1\n0.25\t9\t2\n1\t9\t3\n", 1, 0, 2, 4, 4, "\t", L'.', 1, 0,
         {{1, 2}, {3}}},
    };
    for (const Case& c : cases)
    {
        TextFixture f;
        CTextImportParameters p = f.Parameters(c.text, c.channels, c.fileRate, c.blockRate);
        p.m_starting_row = c.startRow;
        p.m_starting_column = c.startColumn;
        p.m_delimiters = c.delimiters;
        p.m_decimal_point = c.decimal;
        p.m_discontinuous = c.discontinuous;
        ASSERT_EQ(f.module.ImportTextFile(p), 0) << c.what;
        EXPECT_EQ(f.module.GetAcquisitionSettings().m_speed, c.blockRate) << c.what;
        EXPECT_EQ(f.Samples(c.channel), c.expected) << c.what;
    }
}

TEST(DataModuleTextImportTest, BlocksGetFoldersAndStartTimes)
{
    TextFixture f;
    CTextImportParameters p = f.Parameters("0\t1\n0.25\t2\n5\t3\n", 1, 4, 4);
    p.m_discontinuous = 1;
    ASSERT_EQ(f.module.ImportTextFile(p), 0);
    ASSERT_EQ(f.module.GetBlockList().size(), 2u);
    const COnlineBlock& first = f.module.GetBlockList().front();
    const COnlineBlock& second = f.module.GetBlockList().back();
    // The next start: two samples at 4 per second and the jump of 4.75 s, whole seconds: 5.
    EXPECT_EQ((second.GetStartTime() - first.GetStartTime()).GetSeconds().ToLong(), 5);
    for (const char* folder : {"blk0", "blk1"})
        for (const char* name : {"marks.txt", "blk_setting.txt", "CH000.dat"})
            EXPECT_TRUE(std::filesystem::exists(f.dir.Path() / "cur_file" / folder / name)) << folder << " " << name;
}

// The next block starts after the first block's samples and the jump, in whole
// seconds. A jump that would start it after the end of the year 9999 (or never)
// is a damaged time column: the import is refused and the blocks already there
// stay as they were.
TEST(DataModuleTextImportTest, ATimeColumnJumpPastAnyDateIsRefused)
{
    struct Case
    {
        const char* time; // of the third line, after 0 and `before` at 4 lines a second
        bool refused;
        long long startsLater; // seconds: trunc(2 / 4 + time - 0.25)
        const char* before = "0.25";
    };
    const Case cases[] = {
        {"1e9", false, 1000000000LL},
        // Some 6 300 years on: still a date.
        {"2e11", false, 200000000000LL},
        // Some 9 500 years on: past the year 9999.
        {"3e11", true, 0},
        {"1e20", true, 0},
        // From the lowest double to the highest: a jump beyond a double, infinity.
        {"1e308", true, 0, "-1e308"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.time);
        TextFixture f;
        ASSERT_EQ(f.module.ImportTextFile(f.Parameters("7\n8\n", 1, 4, 4)), 0);
        CTextImportParameters p =
            f.Parameters(std::string("0\t1\n") + c.before + "\t2\n" + c.time + "\t3\n", 1, 4, 4);
        p.m_discontinuous = 1;
        const int result = f.module.ImportTextFile(p);
        if (c.refused)
        {
            EXPECT_EQ(result, vgf::ERR_TEXT_TIME_OUT_OF_RANGE);
            EXPECT_EQ(f.Samples(0), (std::vector<std::vector<float>>{{7, 8}}));
            continue;
        }
        ASSERT_EQ(result, 0);
        ASSERT_EQ(f.module.GetBlockList().size(), 3u);
        EXPECT_EQ(f.Samples(0), (std::vector<std::vector<float>>{{7, 8}, {1, 2}, {3}}));
        auto block = f.module.GetBlockList().begin();
        const wxDateTime first = (++block)->GetStartTime();
        const wxDateTime second = (++block)->GetStartTime();
        EXPECT_EQ((second - first).GetSeconds().GetValue(), c.startsLater);
    }
}

// A block of another rate than the file's (parameters from elsewhere than the
// dialog, which gives the block the file's rate): the lines are converted as scipy's
// band-limited conversion converts them, a line and a constant come through as
// they are, and the import says what it did.
TEST(DataModuleTextImportTest, AnotherBlockRateConvertsTheLinesBandLimited)
{
    CTempDir scratch;
    std::string error;
    const std::vector<double> ecg = independent_signals::RealEcg(scratch.Path());
    ASSERT_FALSE(ecg.empty());
    struct Case
    {
        const char* what;
        int fileRate, blockRate, up, down;
        std::vector<double> lines;
        bool scipy; // otherwise worked by hand below
    };
    std::vector<double> ramp, constant, sine;
    for (int k = 0; k < 90; ++k)
        ramp.push_back(0.5 * k);
    constant.assign(60, 2.0);
    for (int k = 0; k < 3000; ++k)
        sine.push_back(std::sin(0.3 * k));
    const std::vector<Case> cases = {
        {"the real ECG, 360 into 500", 360, 500, 25, 18, std::vector<double>(ecg.begin(), ecg.begin() + 3600), true},
        {"a sine, 256 into 500", 256, 500, 125, 64, sine, true},
        // Worked by hand: the ramp's samples at the block's times, 0.5 * 30 / 50 a sample.
        {"a ramp, 30 into 50", 30, 50, 5, 3, ramp, false},
        {"a constant, 30 into 50", 30, 50, 5, 3, constant, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TextFixture f;
        std::string text;
        for (const double v : c.lines)
        {
            char number[64];
            std::snprintf(number, sizeof number, "%.17g\n", v);
            text += number;
        }
        CTextImportParameters p = f.Parameters(text, 1, static_cast<float>(c.fileRate), static_cast<float>(c.blockRate));
        p.m_titles.Add("Lead II");
        ASSERT_EQ(f.module.ImportTextFile(p), 0);
        const std::vector<std::vector<float>> samples = f.Samples(0);
        ASSERT_EQ(samples.size(), 1u);
        // The same span at the block's rate.
        ASSERT_EQ(samples[0].size(), c.lines.size() * c.blockRate / c.fileRate);
        EXPECT_EQ(f.module.GetBlockList().front().GetRate(), c.blockRate);
        std::vector<double> expected;
        if (c.scipy)
            expected = independent_signals::BandLimitedReference(c.lines, c.up, c.down, scratch.Path(), error);
        else
            for (size_t i = 0; i < samples[0].size(); ++i)
                expected.push_back(c.lines[0] + (c.lines[1] - c.lines[0]) * c.fileRate / c.blockRate * i);
        // scipy counts a part of a sample past the span as one more.
        ASSERT_GE(expected.size(), samples[0].size()) << error;
        ASSERT_LE(expected.size(), samples[0].size() + 1);
        // Up to the last line's time; after it scipy extends the signal by its own rule.
        const double last = static_cast<double>(c.lines.size() - 1) / c.fileRate;
        for (size_t i = 0; i < expected.size() && static_cast<double>(i) / c.blockRate <= last; ++i)
            ASSERT_NEAR(samples[0][i], expected[i], c.scipy ? 0.004 : 1e-5) << i;
        const std::vector<wxString>& notes = f.module.GetLastImportNotes();
        ASSERT_EQ(notes.size(), 1u);
        // The band kept: 95 % of the lower rate's Nyquist frequency, within half a step of a float's 24 bits.
        EXPECT_EQ(notes[0], wxString::Format("Column 1 (\"Lead II\") of in.txt was read at %d samples/s; it was "
                                             "converted to the block's %d samples/s by band-limited sinc "
                                             "interpolation (the band up to %g Hz kept within half a step of 24 bits).",
                                             c.fileRate, c.blockRate, 0.95 * std::min(c.fileRate, c.blockRate) / 2));
    }
    // At the file's own rate every line is a sample, as it stands, and nothing is said.
    TextFixture f;
    ASSERT_EQ(f.module.ImportTextFile(f.Parameters("0.1\n-0.2\n0.3\n", 1, 360, 360)), 0);
    EXPECT_EQ(f.Samples(0), (std::vector<std::vector<float>>{{0.1f, -0.2f, 0.3f}}));
    EXPECT_TRUE(f.module.GetLastImportNotes().empty());
}

// The program's own text export (values and times as %g writes them) read back at
// the rate typed: every sample as written, in one block. The time column is
// written with six significant digits: from 1000 s on its steps at 360 a second
// are 0 or 0.01 s, which is no jump.
TEST(DataModuleTextImportTest, TextExportsComeBackSampleForSample)
{
    CTempDir scratch;
    std::string error;
    const std::vector<double> ecg = independent_signals::RealEcg(scratch.Path());
    ASSERT_FALSE(ecg.empty());
    struct Case
    {
        const char* what;
        double rate;
        size_t samples;
        bool time;
    };
    const Case cases[] = {
        {"360 a second with a time column", 360, 36000, true},
        {"360 a second without", 360, 36000, false},
        {"256 a second with a time column", 256, 25600, true},
        {"20 minutes at 360 a second", 360, 432000, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<float> values;
        for (size_t i = 0; i < c.samples; ++i)
            values.push_back(static_cast<float>(ecg[i % ecg.size()]));
        CExportBlock block(c.rate, {{"ECG", "mV", values}});
        TextFixture f;
        const auto path = f.dir.Path() / "export.txt";
        {
            wxFFileOutputStream out(wxString::FromUTF8(path.string()), "wb");
            ASSERT_TRUE(out.IsOk());
            ExportParameters options;
            options.include_time = c.time;
            double start = 0.0, duration = 1e9;
            ASSERT_EQ(block.block.ExportText(out, "\t", block.channels, start, duration, options), 0);
        }
        CTextImportParameters p;
        p.m_file_name = wxString::FromUTF8(path.string());
        p.m_channel_count = 1;
        p.m_file_rate = static_cast<float>(c.rate);
        p.m_standard_speed = static_cast<float>(c.rate);
        p.m_starting_row = 1;
        p.m_starting_column = c.time ? 1 : 0;
        p.m_delimiters = "\t";
        p.m_discontinuous = c.time ? 1 : 0;
        ASSERT_EQ(f.module.ImportTextFile(p), 0);
        ASSERT_EQ(f.module.GetBlockList().size(), 1u);
        EXPECT_EQ(f.module.GetBlockList().front().GetRate(), c.rate);
        const std::vector<float> back = f.Samples(0)[0];
        ASSERT_EQ(back.size(), values.size());
        // Six significant digits.
        for (size_t i = 0; i < values.size(); ++i)
            ASSERT_NEAR(back[i], values[i], 5e-6 * std::abs(values[i]) + 1e-7) << i;
        EXPECT_TRUE(f.module.GetLastImportNotes().empty());
    }
}

TEST(DataModuleTextImportTest, FailuresAddNoBlock)
{
    struct Case
    {
        const char* what;
        std::string text;
        float fileRate;
        int result;
    };
    const std::vector<Case> cases = {
        {"a missing file", "", 100, 16},
        {"a rate below 1", "1\n", 0.5f, 40},
        {"an empty file", "", 100, 21},
        {"header lines only", "title\nunits\n", 100, 21},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TextFixture f;
        CTextImportParameters p = f.Parameters(c.text, 1, c.fileRate, 100);
        p.m_starting_row = 2;
        if (c.result == 16)
            p.m_file_name = wxString::FromUTF8((f.dir.Path() / "missing.txt").string());
        const double speed = f.module.GetAcquisitionSettings().m_speed;
        EXPECT_EQ(f.module.ImportTextFile(p), c.result);
        EXPECT_TRUE(f.module.GetBlockList().empty());
        EXPECT_EQ(f.module.GetAcquisitionSettings().m_speed, speed);
    }
}

namespace
{
// A block of two channels at 10 samples a second, 0.5 s long, with a mark.
struct AppendFixture : TextFixture
{
    AppendFixture()
    {
        module.GetAcquisitionSettings().m_ain_settings[2].SetModeIndex(-1);
        module.GetAcquisitionSettings().m_analog_used = 3;
        CTextImportParameters p = Parameters("1\t10\n2\t20\n3\t30\n4\t40\n5\t50\n", 2, 10, 10);
        EXPECT_EQ(module.ImportTextFile(p), 0);
        static_cast<CBlock&>(module.GetBlockList().back()).AddMark(wxS("kept"), 2, 1);
        // The document's part: the third channel on with its title and units.
        CChannelUnitsSettings& third = module.GetAcquisitionSettings().m_ain_settings[2];
        third.SetModeIndex(0);
        third.SetTitle("Added");
    }
    CTextImportParameters Append(const std::string& text, float fileRate)
    {
        CTextImportParameters p = Parameters(text, 1, fileRate, 999);
        p.m_load_mode = CTextImportParameters::LOAD_APPEND_CHANNELS;
        p.m_first_channel = 2;
        p.m_titles.Add("Flow");
        p.m_units.Add("l/s");
        return p;
    }
    std::string ChannelFile(int n)
    {
        std::ifstream in(dir.Path() / "cur_file" / "blk0" / ("CH00" + std::to_string(n) + ".dat"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};
} // namespace

// The file's column becomes channel 2 of the block: padded with 0 when short, cut
// at the block's end when long, converted from its rate to the block's; the
// block's channels, marks and rate stay, and the new channel's file is written.
TEST(DataModuleTextImportTest, AppendedChannelsArePaddedOrCutToTheBlock)
{
    struct Case
    {
        const char* what;
        std::string text;
        float fileRate;
        std::vector<float> expected;
    };
    const std::vector<Case> cases = {
        {"shorter", "7\n8\n", 10, {7, 8, 0, 0, 0}},
        {"as long", "7\n8\n9\n10\n11\n", 10, {7, 8, 9, 10, 11}},
        {"longer", "7\n8\n9\n10\n11\n12\n13\n", 10, {7, 8, 9, 10, 11}},
        // 5 lines a second into 10: the line through the two at the block's times
        // (0, 0.1, 0.2 s), its last value held over the last line's interval, then 0.
        {"slower", "7\n8\n", 5, {7, 7.5, 8, 8, 0}},
        {"a word", "7\nx\n9\n", 10, {7, 0, 9, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AppendFixture f;
        const std::string before = f.ChannelFile(0);
        ASSERT_EQ(f.module.ImportTextFile(f.Append(c.text, c.fileRate)), 0);
        ASSERT_EQ(f.module.GetBlockList().size(), 1u);
        COnlineBlock& block = f.module.GetBlockList().back();
        EXPECT_EQ(block.GetPointCount(), 5);
        EXPECT_EQ(block.GetRate(), 10.0);
        const std::vector<float> added = f.Samples(2)[0];
        ASSERT_EQ(added.size(), c.expected.size());
        for (size_t i = 0; i < added.size(); ++i)
            EXPECT_NEAR(added[i], c.expected[i], 1e-5) << i;
        // Only a file of another rate than the block's is converted, and said.
        EXPECT_EQ(f.module.GetLastImportNotes().size(), c.fileRate == 10 ? 0u : 1u);
        EXPECT_EQ(f.Samples(0)[0], (std::vector<float>{1, 2, 3, 4, 5}));
        EXPECT_EQ(f.Samples(1)[0], (std::vector<float>{10, 20, 30, 40, 50}));
        EXPECT_EQ(block.GetAcquisitionSettings().m_ain_settings[2].GetTitle(), "Flow");
        EXPECT_EQ(block.GetAcquisitionSettings().m_ain_settings[2].GetUnits(), "l/s");
        ASSERT_EQ(block.GetMarks().size(), 1u);
        EXPECT_EQ(f.ChannelFile(0), before);
        // 128 header bytes and ten bytes a sample.
        EXPECT_EQ(f.ChannelFile(2).size(), 128u + 10u * 5u);
    }
}

TEST(DataModuleTextImportTest, AFailedAppendLeavesTheBlockAsItWas)
{
    AppendFixture f;
    CTextImportParameters p = f.Append("7\n", 10);
    p.m_file_name = wxString::FromUTF8((f.dir.Path() / "missing.txt").string());
    EXPECT_EQ(f.module.ImportTextFile(p), 16);
    p = f.Append("7\n", 10);
    p.m_first_channel = 3; // one past the three inputs of the settings
    EXPECT_EQ(f.module.ImportTextFile(p), 22);
    p = f.Append("7\n", 10);
    p.m_first_channel = 1; // a channel the block holds
    EXPECT_EQ(f.module.ImportTextFile(p), 22);
    const COnlineBlock& block = f.module.GetBlockList().back();
    EXPECT_EQ(block.FindDataChannel(2), nullptr);
    EXPECT_TRUE(f.ChannelFile(2).empty());
    EXPECT_EQ(f.Samples(1)[0], (std::vector<float>{10, 20, 30, 40, 50}));
    // Without a block the columns become one.
    TextFixture empty;
    p = empty.Parameters("4\n5\n", 1, 10, 10);
    p.m_load_mode = CTextImportParameters::LOAD_APPEND_CHANNELS;
    ASSERT_EQ(empty.module.ImportTextFile(p), 0);
    EXPECT_EQ(empty.Samples(0), (std::vector<std::vector<float>>{{4, 5}}));
}

}  // namespace DataModuleTextImportTestFile
