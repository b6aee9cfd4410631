// New documents, text import and the scope export of the document: a new
// document keeps or drops the present settings as asked; good text files
// (also with comma decimals under a comma locale) become a block, words and
// short lines are read as the import reads them, files that cannot be imported
// are refused and change nothing; the scope export writes the chosen sweeps.
#include "TempDocumentFixture.h"

#include "channels/DisplayState.h"
#include "shared/MainWinChView.h"
#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace VgfDocumentNewTestFile
{

namespace
{
namespace fs = std::filesystem;

// Binary mode keeps the line ends and odd bytes of the test data exactly as written. An existing
// file is replaced, and the stream is closed on return, so an import can read the file straight
// away.
void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty string, which the caller then notices as missing
// rows.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class VgfDocumentNewTest : public CTempDocumentFixture
{
protected:
    // Each test starts from a reset module with eight channels switched on. Mode index 0 stands
    // for a channel in use and -1 for one that is off, so an import that switches channels off has
    // something to change.
    void SetUp() override
    {
        CTempDocumentFixture::SetUp();
        ASSERT_EQ(Module().Reset(), 0);
        // Eight channels in use, as a recorder would leave them.
        Module().GetAcquisitionSettings().GetAnalogUnitsSettings().resize(8);
        for (CChannelUnitsSettings& channel : Module().GetAcquisitionSettings().GetAnalogUnitsSettings())
            channel.SetModeIndex(0);
        // The channels were edited in place through a reference, so the module is told afterwards
        // that its settings have changed.
        Module().OnAcquisitionSettingsChanged(false);
    }
    // Looks the channel up anew on each call, so a test sees the settings as they stand after an
    // Import or NewFile and not through a reference kept from before.
    const CChannelUnitsSettings& Channel(int i)
    {
        return Module().GetAcquisitionSettings().GetAnalogUnitsSettings()[static_cast<size_t>(i)];
    }

    // Writes the file into the test's folder and returns parameters that describe it. Row and
    // column count from 0, so starting at 1 and 1 passes over the header line and the time column.
    // Tests change single members afterwards to get other load modes, decimal signs or invalid
    // values.
    CTextImportParameters Parameters(const std::string& name, const std::string& bytes, int columns)
    {
        const fs::path path = m_dir.Path() / name;
        WriteBytes(path, bytes);
        CTextImportParameters p;
        p.m_file_name = path.string();
        p.m_channel_count = columns;
        p.m_starting_row = 1;
        p.m_starting_column = 1;
        p.m_standard_speed = 10.0f;
        p.m_file_rate = 10.0f; // one line a sample
        p.m_load_mode = CTextImportParameters::LOAD_NEW_FILE;
        // The cap keeps the test with a million columns from building a million titles, and a
        // negative count adds none.
        for (int i = 0; i < std::min(columns, 100); ++i)
        {
            p.m_titles.Add(wxString::Format("T%d", i));
            p.m_units.Add(wxString::Format("U%d", i));
        }
        return p;
    }

    // Returns a channel's samples in the given block, which must exist. A channel the block does
    // not hold gives an empty vector, so a comparison fails with readable values.
    std::vector<float> Samples(int channel, size_t block = 0)
    {
        auto it = Module().GetBlockList().begin();
        std::advance(it, block);
        std::vector<float> values;
        const CDataChannel* data = it->FindDataChannel(channel);
        if (data != nullptr)
            for (int i = 0; i < data->GetSampleCount(); ++i)
                values.push_back(data->GetSample(i));
        return values;
    }
};

// Time, then three channels; a header row.
const std::string GOOD = "time\tA\tB\tC\r\n0\t1.5\t-2\t3e2\r\n0.1\t2.5\t-3\t4e2\r\n0.2\t3.5\t-4\t5e2\r\n\r\n";

TEST_F(VgfDocumentNewTest, NewFileWritesMissingWorkingSettingsAndKeepsOrDropsThePresentOnes)
{
    const fs::path settings = fs::path(m_doc->GetWorkingFolder().ToStdString()) / "cur_set.kymset";
    // Without this file, NewFile has nothing to load and has to write it from the present
    // settings.
    fs::remove(settings);
    // The import gives channel 1 the title T1, by which the rest of the test recognises the
    // settings.
    ASSERT_EQ(m_doc->Import(Parameters("a.txt", GOOD, 3)), 0);
    ASSERT_EQ(m_doc->NewFile(false), 0);
    EXPECT_TRUE(fs::exists(settings));
    // The document is empty; the settings it had when the file was missing stay.
    EXPECT_TRUE(Module().GetBlockList().empty());
    // T1 is still there because the present settings were the ones written to the file.
    EXPECT_EQ(Channel(1).GetUserTitle(), "T1");

    // Not saving: a change made since is dropped; saving: it is kept.
    Module().GetAcquisitionSettings().GetAnalogUnitsSettings()[1].SetTitle("Changed");
    // The file holds T1 from the first NewFile, and loading it replaces the changed title.
    ASSERT_EQ(m_doc->NewFile(false), 0);
    EXPECT_EQ(Channel(1).GetUserTitle(), "T1");
    Module().GetAcquisitionSettings().GetAnalogUnitsSettings()[1].SetTitle("Changed");
    ASSERT_EQ(m_doc->NewFile(true), 0);
    EXPECT_EQ(Channel(1).GetUserTitle(), "Changed");

    // A damaged working-settings file is written anew from the present settings.
    WriteBytes(settings, "not a container");
    // The damage is not reported as an error. The title in memory is "Changed" since the call
    // before, and that is what has to remain.
    EXPECT_EQ(m_doc->NewFile(false), 0);
    EXPECT_EQ(Channel(1).GetUserTitle(), "Changed");
}

TEST_F(VgfDocumentNewTest, GoodFileBecomesABlockAndUnusedChannelsAreSwitchedOff)
{
    ASSERT_EQ(m_doc->Import(Parameters("good.txt", GOOD, 3)), 0) << m_doc->GetLastFileError();
    ASSERT_EQ(Module().GetBlockList().size(), 1u);
    // Three data lines give three points; the header and the blank line at the end add none.
    EXPECT_EQ(Module().GetBlockList().front().GetPointCount(), 3);
    EXPECT_EQ(Samples(0), (std::vector<float>{1.5f, 2.5f, 3.5f}));
    EXPECT_EQ(Samples(1), (std::vector<float>{-2.f, -3.f, -4.f}));
    EXPECT_EQ(Samples(2), (std::vector<float>{300.f, 400.f, 500.f}));
    EXPECT_DOUBLE_EQ(Module().GetAcquisitionSettings().m_speed, 10.0);
    // Three samples at 10 per second last 0.3 s.
    EXPECT_NEAR(Module().GetTotalTime(), 0.3, 1e-9);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Channel(i).GetUserTitle(), wxString::Format("T%d", i));
        EXPECT_EQ(Channel(i).GetUnits(), wxString::Format("U%d", i));
        EXPECT_EQ(Channel(i).GetModeIndex(), 0);
    }
    // Set-up had switched all eight channels on, so channels 3 and up are off only because the
    // import did it.
    const size_t count = Module().GetAcquisitionSettings().GetAnalogUnitsSettings().size();
    for (size_t i = 3; i < count; ++i)
        EXPECT_EQ(Channel(static_cast<int>(i)).GetModeIndex(), -1) << i;
    // The document remembers the parameters of an import that succeeded; the test of bad files
    // relies on this.
    EXPECT_EQ(m_doc->GetTextImportParameters().m_file_name, (m_dir.Path() / "good.txt").string());
}

TEST_F(VgfDocumentNewTest, CommaDecimalFileUnderACommaLocale)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    // Semicolons separate the fields here because the comma is taken as the decimal sign.
    CTextImportParameters p = Parameters("comma.txt", "t;A;B\n0;1,25;-0,5\n1;2,75;0,5\n", 2);
    // The decimal sign comes from the parameters. If the comma ended the number, 1,25 would read
    // as 1 and the comparison below would fail.
    p.m_decimal_point = L',';
    ASSERT_EQ(m_doc->Import(p), 0) << m_doc->GetLastFileError();
    EXPECT_EQ(Samples(0), (std::vector<float>{1.25f, 2.75f}));
    EXPECT_EQ(Samples(1), (std::vector<float>{-0.5f, 0.5f}));
}

// What is not a number reads as 0 and does not stop the file; a number is read up
// to the first character that does not belong to it; a short line leaves its
// channel without a sample, so the block ends with its shortest channel.
TEST_F(VgfDocumentNewTest, WordsAndShortLinesAreReadNotRefused)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        int columns;
        wchar_t decimal;
        std::vector<std::vector<float>> expected; // per channel
    };
    // In "short row" the second line has a value for A only. B ends after one sample, so the block
    // is one point long and A's 3 is dropped. "An empty line" is passed over and adds no zero, and
    // 1e999, too large for a float, reads as 0. In a comma file 1.250 stops at the point and gives
    // 1.
    const Case cases[] = {
        {"letters", "t\tA\n0\tabc\n1\t2\n", 1, L'.', {{0.f, 2.f}}},
        {"not UTF-8", "t\tA\n0\t1\xff\xfe\n", 1, L'.', {{1.f}}},
        {"short row", "t\tA\tB\n0\t1\t2\n1\t3\n", 2, L'.', {{1.f}, {2.f}}},
        {"an empty line", "t\tA\n0\t1\n\n1\t2\n", 1, L'.', {{1.f, 2.f}}},
        {"infinite value", "t\tA\n0\t1e999\n1\t4\n", 1, L'.', {{0.f, 4.f}}},
        {"a point in a comma file", "t;A\n0;1.250\n", 1, L',', {{1.f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears the document between cases, so samples left by the case before cannot satisfy the
        // comparison.
        ASSERT_EQ(m_doc->NewFile(false), 0);
        // The loop variable is a reference into the array, so the pointer difference is the case's
        // index and gives each case its own file name.
        CTextImportParameters p = Parameters(std::string("odd_") + std::to_string(&c - cases) + ".txt", c.bytes, c.columns);
        p.m_decimal_point = c.decimal;
        ASSERT_EQ(m_doc->Import(p), 0) << m_doc->GetLastFileError();
        ASSERT_EQ(Module().GetBlockList().size(), 1u);
        for (size_t k = 0; k < c.expected.size(); ++k)
            EXPECT_EQ(Samples(static_cast<int>(k)), c.expected[k]) << k;
    }
}

TEST_F(VgfDocumentNewTest, BadFilesAreRefusedAndChangeNothing)
{
    // Gives the document known contents, which every refused import below has to leave as they
    // are.
    ASSERT_EQ(m_doc->Import(Parameters("good.txt", GOOD, 3)), 0);
    const std::vector<float> before = Samples(1);
    // The bytes look random but are the same on every run. As 131 is odd, the low byte passes
    // through all 256 values before it repeats (7, 138, 13, 144 and so on), so zeros and line ends
    // occur too.
    std::string garbage(4096, '\0');
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    struct Case
    {
        const char* name;
        std::string bytes;
        int columns;
        // With a time column: the words the message must hold.
        const char* why = nullptr;
    };
    const Case cases[] = {
        {"empty", "", 1},
        {"header only", "time\tA\r\n", 1},
        {"binary garbage", garbage, 1},
        {"no columns", "t\tA\n0\t1\n", 0},
        {"negative columns", "t\tA\n0\t1\n", -5},
        {"absurd columns", "t\tA\n0\t1\n", 1000000},
        {"more columns than a document holds", "t\tA\n0\t1\n", 65},
        {"a time that jumps past the year 9999", "t\tA\n0\t1\n0.1\t2\n1e20\t3\n", 1, "year 9999"},
        {"a time that jumps to infinity", "t\tA\n0\t1\n-1e308\t2\n1e308\t3\n", 1, "year 9999"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the count below shows that one refused import gives exactly
        // one message.
        m_ui.messages.clear();
        CTextImportParameters p = Parameters(std::string("bad_") + std::to_string(&c - cases) + ".txt", c.bytes, c.columns);
        // Only the cases with an expected reason have their time column evaluated; the others must
        // fail without it.
        p.m_discontinuous = c.why ? 1 : 0;
        EXPECT_NE(m_doc->Import(p), 0);
        EXPECT_FALSE(m_doc->GetLastFileError().empty());
        if (c.why)
            EXPECT_TRUE(m_doc->GetLastFileError().Contains(c.why)) << m_doc->GetLastFileError();
        EXPECT_EQ(m_ui.messages.size(), 1u);
        // From here on everything the good import left is compared: block, samples, titles,
        // channels on and off, speed and remembered parameters. A refusal that came after part of
        // the settings had been changed would show up here.
        EXPECT_EQ(Module().GetBlockList().size(), 1u);
        EXPECT_EQ(Samples(1), before);
        EXPECT_EQ(Channel(1).GetUserTitle(), "T1");
        EXPECT_EQ(Channel(2).GetModeIndex(), 0);
        EXPECT_EQ(Channel(3).GetModeIndex(), -1);
        EXPECT_DOUBLE_EQ(Module().GetAcquisitionSettings().m_speed, 10.0);
        EXPECT_EQ(m_doc->GetTextImportParameters().m_file_name, (m_dir.Path() / "good.txt").string());
    }
    // Titles missing for the columns, a missing file, no sampling rate.
    CTextImportParameters p = Parameters("few.txt", "t\tA\tB\n0\t1\t2\n", 2);
    // Leaves one title for two columns.
    p.m_titles.RemoveAt(1);
    EXPECT_NE(m_doc->Import(p), 0);
    p = Parameters("gone.txt", GOOD, 3);
    // Parameters() has just written the file, so it is removed again to make the path point at
    // nothing.
    fs::remove(p.m_file_name.ToStdString());
    EXPECT_NE(m_doc->Import(p), 0);
    p = Parameters("rate.txt", GOOD, 3);
    p.m_standard_speed = 0.0f;
    EXPECT_NE(m_doc->Import(p), 0);
    p = Parameters("file rate.txt", GOOD, 3);
    p.m_file_rate = 0.0f;
    EXPECT_NE(m_doc->Import(p), 0);
    EXPECT_EQ(Module().GetBlockList().size(), 1u);
}

TEST_F(VgfDocumentNewTest, AppendingChannelsStartsAfterTheLastChannelHoldingData)
{
    // Four columns fill channels 0 to 3 with two samples each, so the first free channel is 4 and
    // the block is two points long.
    const std::string four = "t\ta\tb\tc\td\n0\t1\t2\t3\t4\n1\t5\t6\t7\t8\n";
    ASSERT_EQ(m_doc->Import(Parameters("four.txt", four, 4)), 0);
    CTextImportParameters p = Parameters("more.txt", "t\tX\n0\t9\n1\t10\n", 1);
    // Parameters() sets the mode for a new file each time, so every appending import has to set
    // this again.
    p.m_load_mode = CTextImportParameters::LOAD_APPEND_CHANNELS;
    ASSERT_EQ(m_doc->Import(p), 0) << m_doc->GetLastFileError();
    // The channel chosen by the import is written into the remembered parameters, where it can be
    // read back.
    EXPECT_EQ(m_doc->GetTextImportParameters().m_first_channel, 4);
    ASSERT_EQ(Module().GetBlockList().size(), 1u);
    // Titles belong to the columns of the file and not to the channels: the first title, T0, lands
    // on channel 4, and channel 3 keeps its own.
    EXPECT_EQ(Channel(4).GetUserTitle(), "T0");
    EXPECT_EQ(Channel(3).GetUserTitle(), "T3");
    EXPECT_EQ(Samples(4), (std::vector<float>{9.f, 10.f}));
    EXPECT_EQ(Samples(0), (std::vector<float>{1.f, 5.f}));
    // A longer file is cut at the block's end, a shorter one padded with 0.
    p = Parameters("long.txt", "t\tY\n0\t1\n1\t2\n2\t3\n", 1);
    p.m_load_mode = CTextImportParameters::LOAD_APPEND_CHANNELS;
    ASSERT_EQ(m_doc->Import(p), 0) << m_doc->GetLastFileError();
    // Three lines meet a block of two points, so the third value is dropped and the block does not
    // grow.
    EXPECT_EQ(Samples(5), (std::vector<float>{1.f, 2.f}));
    p = Parameters("short.txt", "t\tZ\n0\t7\n", 1);
    p.m_load_mode = CTextImportParameters::LOAD_APPEND_CHANNELS;
    ASSERT_EQ(m_doc->Import(p), 0) << m_doc->GetLastFileError();
    EXPECT_EQ(m_doc->GetTextImportParameters().m_first_channel, 6);
    // One line meets a block of two points, so the second sample is filled with 0.
    EXPECT_EQ(Samples(6), (std::vector<float>{7.f, 0.f}));
    EXPECT_EQ(Module().GetBlockList().front().GetPointCount(), 2);
    // A channel switched off in the settings since still holds its data in the
    // block: the next columns go past it.
    CAcquisitionSettings settings = Module().GetAcquisitionSettings();
    // Channel 6 is off but its samples stay in the block. Choosing the first channel that is off
    // would put the new column over them.
    settings.GetAnalogUnitsSettings()[6].SetModeIndex(-1);
    m_doc->SetAcquisitionSettings(settings, false, true);
    p = Parameters("after.txt", "t\tW\n0\t5\n1\t6\n", 1);
    p.m_load_mode = CTextImportParameters::LOAD_APPEND_CHANNELS;
    ASSERT_EQ(m_doc->Import(p), 0) << m_doc->GetLastFileError();
    EXPECT_EQ(m_doc->GetTextImportParameters().m_first_channel, 7);
    EXPECT_EQ(Samples(6), (std::vector<float>{7.f, 0.f}));
    EXPECT_EQ(Samples(7), (std::vector<float>{5.f, 6.f}));
    // Columns beyond the last channel a document can hold are refused.
    std::string wide = "t";
    std::string row = "0";
    // Channels 0 to 7 hold data by now, so 62 more columns would need 70 channels, more than the
    // 65 already refused for a new file.
    for (int i = 0; i < 62; ++i)
    {
        wide += "\tc";
        row += "\t1";
    }
    p = Parameters("wide.txt", wide + "\n" + row + "\n" + row + "\n", 62);
    p.m_load_mode = CTextImportParameters::LOAD_APPEND_CHANNELS;
    EXPECT_NE(m_doc->Import(p), 0);
    // The channel list keeps its eight entries, so the refusal came before any channel was added.
    EXPECT_EQ(Module().GetAcquisitionSettings().GetAnalogUnitsSettings().size(), 8u);
}

TEST_F(VgfDocumentNewTest, ScopeExportTakesTheSelectedSweeps)
{
    ASSERT_EQ(m_doc->Import(Parameters("s1.txt", "t\tA\n0\t1\n1\t2\n", 1)), 0);
    CTextImportParameters p = Parameters("s2.txt", "t\tA\n0\t3\n1\t4\n", 1);
    // Appending data adds a second block, and each block counts as one sweep of the export.
    p.m_load_mode = CTextImportParameters::LOAD_APPEND_DATA;
    ASSERT_EQ(m_doc->Import(p), 0);
    ASSERT_EQ(Module().GetBlockList().size(), 2u);
    const fs::path out = m_dir.Path() / "scope.txt";
    int count = 0;
    // Sweeps are chosen by index from 0, so {1} is the second block with the values 3 and 4. The
    // number in the file name counts the files written instead, which makes this one scope1.txt.
    ASSERT_EQ(m_doc->ExportScopeData(out.string(), &count, {1}), 0);
    EXPECT_EQ(count, 1);
    // One file per sweep written, numbered from 1: a title line, then the time and
    // the sweep's values.
    EXPECT_FALSE(fs::exists(m_dir.Path() / "scope2.txt"));
    std::istringstream lines(ReadBytes(m_dir.Path() / "scope1.txt"));
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);)
        rows.push_back(line);
    ASSERT_EQ(rows.size(), 3u);
    // Row 0 is the title line, so the values start at row 1.
    for (const auto& [row, value] : {std::pair{1, "3"}, std::pair{2, "4"}})
    {
        const std::string& line = rows[static_cast<size_t>(row)];
        // Takes what follows the last separator, whichever of the four it is, so the test does not
        // depend on the separator in use.
        const size_t cut = line.find_last_of("\t;, ");
        ASSERT_NE(cut, std::string::npos) << line;
        std::string last = line.substr(cut + 1);
        // The file is read in binary and split at the line feed, so a carriage return may still
        // end the line.
        if (!last.empty() && last.back() == '\r')
            last.pop_back();
        // Compared as numbers, so that 3 and 3.000 count as equal.
        EXPECT_EQ(std::stod(last), std::stod(value)) << line;
    }
    // There is no sweep 7, and a selection that matches nothing returns a code of its own.
    EXPECT_EQ(m_doc->ExportScopeData(out.string(), &count, {7}), vgf::ERR_NO_DATA_RECORDED);
}

TEST_F(VgfDocumentNewTest, GoToTimeCentresTheDisplayOnTheMoment)
{
    std::string rows = "t\tA\n";
    // The time column is 0 throughout, as only the file rate gives the length here: 100 lines at
    // 10 per second are 10 s.
    for (int i = 0; i < 100; ++i)
        rows += "0\t" + std::to_string(i) + "\n";
    ASSERT_EQ(m_doc->Import(Parameters("ten.txt", rows, 1)), 0); // 10 s at 10 samples/s
    m_doc->SetDisplayTime(4.0);
    CDisplayState& state = DisplayState();
    // A value GoToTime would not set itself, so a cursor that was left alone can be told from one
    // that was moved.
    state.m_cursor1 = state.m_cursor2 = -7;
    EXPECT_EQ(m_doc->GoToTime(5), 0);
    // Half of the 4 s display lies before the moment: 5 - 2 = 3.
    EXPECT_NEAR(m_doc->GetDisplayStartTime(), 3.0, 1e-6);
    EXPECT_NEAR(m_doc->GetDisplayTime(), 4.0, 1e-9);
    // The cursors go to about one and two thirds of the display, as sample indices cut to whole
    // numbers. With 40 points they would be 13 and 26.
    const double points = m_doc->GetDisplaySpeed() * 4.0;
    EXPECT_EQ(state.m_cursor1, static_cast<int32_t>(0.33 * points));
    EXPECT_EQ(state.m_cursor2, static_cast<int32_t>(0.66 * points));
    // A moment before the recording starts changes nothing.
    state.m_cursor1 = -7;
    // The call still returns 0, so only the unchanged start and cursor show that nothing moved.
    EXPECT_EQ(m_doc->GoToTime(-60), 0);
    EXPECT_NEAR(m_doc->GetDisplayStartTime(), 3.0, 1e-6);
    EXPECT_EQ(state.m_cursor1, -7);
}

TEST_F(VgfDocumentNewTest, HandedOverSettingsReachTheModuleAndTheViews)
{
    // Works on a copy, so the module can learn of the changes only through SetAcquisitionSettings.
    CAcquisitionSettings settings = Module().GetAcquisitionSettings();
    settings.GetAnalogUnitsSettings()[7].SetModeIndex(-1);
    settings.m_acquisition_mode = CDataModule::MODE_MULTIPLE_CHART;
    // The two times differ on purpose, so that the checks below can tell which one was kept.
    m_doc->SetDisplayTime(6.0);
    m_doc->SetPreferedDisplayTime(2.0);
    m_doc->SetAcquisitionSettings(settings, false, false);
    EXPECT_TRUE(Channel(7).IsOff());
    EXPECT_EQ(m_doc->GetAcquisitionModeCopy(), CDataModule::MODE_MULTIPLE_CHART);
    // With the second argument false the prefered time stays at 2; the later call with true takes
    // over the present display time of 6.
    EXPECT_EQ(m_doc->GetPreferedDisplayTime(), 2.0);
    // Seven of the eight channels are still on, and the view lists just those.
    EXPECT_EQ(m_doc->GetCurrentView().m_chart_channels.size(), 7u);
    m_doc->SetAcquisitionSettings(settings, true, false);
    EXPECT_EQ(m_doc->GetPreferedDisplayTime(), 6.0);
}

} // namespace

}  // namespace VgfDocumentNewTestFile
