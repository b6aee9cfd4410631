// Advanced > Export Segments and Export RR Intervals in the running frame: the real
// dialogs are answered through the toolkit's modal-dialog hook, the file chooser by
// the test's script, and the written file is read back and compared with values the
// test computes from the samples it put into the blocks.
#include "frame/MainFrame.h"

#include "CsvRows.h"
#include "DialogAnswers.h"
#include "ScriptedFrameFixture.h"
#include "charts/KymBaseChart.h"
#include "datamodule/DataModule.h"
#include "frame/RRIntervalExportDialog.h"
#include "frame/SegmentsExportDialog.h"
#include "kymBase/datamodule/RecordingOracle.h"
#include "support/FullFolder.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/spinctrl.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace SegmentExportCommandsTestFile
{

namespace
{
constexpr auto Reply = &CDialogAnswers::Reply;

class SegmentExportCommandsTest : public CScriptedFrameFixture
{
protected:
    // Blocks at `rate` with one analog channel holding the given samples.
    void UseBlocks(double rate, const std::vector<std::vector<float>>& blocks)
    {
        Module().GetBlockList().clear();
        for (size_t b = 0; b < blocks.size(); ++b)
        {
            COnlineBlock& block = Module().GetBlockList().emplace_back();
            CAcquisitionSettings s;
            s.m_ain_settings.assign(1, CChannelUnitsSettings());
            s.m_analog_used = 1;
            s.SetSpeed(rate);
            s.SetPointCount(static_cast<int>(blocks[b].size()));
            s.SetStartTime(wxDateTime(3, wxDateTime::Jun, 2024, 10, static_cast<wxDateTime::wxDateTime_t>(b), 0));
            block.GetAcquisitionSettings() = s;
            block.SetBlockNumber(static_cast<int>(b));
            block.CreateChannels();
            CSampleStore& samples = block.FindDataChannel(0)->GetSamplesForWriting();
            samples.assign(blocks[b].begin(), blocks[b].end());
            const std::filesystem::path folder = m_dir.Path() / ("blk" + std::to_string(b));
            std::filesystem::create_directories(folder);
            block.SetWorkingFolder(wxString::FromUTF8(folder.string()));
        }
        // The document records analog channel 0, as the blocks do.
        CAcquisitionSettings settings = Module().GetAcquisitionSettings();
        settings.m_ain_settings.resize(std::max<size_t>(settings.m_ain_settings.size(), 1));
        recording_oracle::SelectThreeChannels(settings, rate);
        m_doc->SetAcquisitionSettings(settings, false, true);
        Module().UpdateBlockList();
        m_frame->OnFileChanged();
        std::map<int, wxString> titles;
        m_doc->GetChannelTitleMap(titles);
        ASSERT_TRUE(titles.count(0)) << "channel 0 is not listed";
        ASSERT_NE(m_doc->FindDsplChannelByMappedIndex(0), nullptr);
    }
    COnlineBlock& Block(int b)
    {
        auto it = Module().GetBlockList().begin();
        std::advance(it, b);
        return *it;
    }
    // A mark for all channels at the sample of block b.
    void Mark(int b, const char* text, int32_t sample) { static_cast<CBlock&>(Block(b)).AddMark(text, sample, -1); }
    wxString Target(const char* name) const { return wxString::FromUTF8((m_dir.Path() / name).string()); }

    CDialogAnswers m_dialogs;
};

// Block b holds 1000 b + i at sample i (100 Hz, 10 s).
std::vector<float> Counting(int b)
{
    std::vector<float> samples;
    for (int i = 0; i < 1000; ++i)
        samples.push_back(static_cast<float>(1000 * b + i));
    return samples;
}

// Fills the segment dialog and presses OK the way the button does (validation first).
CDialogAnswers::Answer FillSegments(const wxString& mark, double start, double duration, const wxString& skip,
                                    std::vector<wxString>* channels = nullptr)
{
    return [=](wxDialog* dialog) {
        auto* segments = dynamic_cast<CSegmentsExportDialog*>(dialog);
        if (!segments)
            return static_cast<int>(wxID_CANCEL);
        if (channels)
            for (unsigned i = 0; i < segments->GetChannelChoice()->GetCount(); ++i)
                channels->push_back(segments->GetChannelChoice()->GetString(i));
        segments->GetMarkTextCtrl()->SetValue(mark);
        segments->GetOffsetCtrl()->SetValue(start);
        segments->GetDurationCtrl()->SetValue(duration);
        segments->GetSkipTextCtrl()->SetValue(skip);
        return static_cast<int>(segments->TransferDataFromWindow() ? wxID_OK : wxID_CANCEL);
    };
}
} // namespace

TEST_F(SegmentExportCommandsTest, SegmentsAfterTheMarksAreWrittenFromTheSamples)
{
    UseBlocks(100.0, {Counting(0), Counting(1)});
    Mark(0, "stim A", 200);
    Mark(0, "stim B", 500);
    Mark(0, "bad", 502); // inside the second segment: it is left out
    Mark(0, "other", 700);
    Mark(1, "stim C", 300);
    const std::filesystem::path target = m_dir.Path() / "segments.csv";
    m_ui_script.save_path = Target("segments.csv");

    // 50 ms before each mark, 100 ms long: samples mark - 5 to mark + 4. A new
    // file: no question whether to append to it, only the closing message.
    std::vector<wxString> channels;
    m_dialogs.answers = {FillSegments("stim", 0.05, 0.1, "bad", &channels), Reply(wxID_OK)};
    Command(11159);
    EXPECT_EQ(m_dialogs.titles, (std::vector<wxString>{"Segment Export Dialog", "Segment Export"}));
    EXPECT_EQ(m_dialogs.messages.back(), "Exported Segment Data to file.");
    EXPECT_EQ(m_ui_script.default_name, "Export Segments");
    EXPECT_FALSE(channels.empty());
    for (const wxString& message : m_log.messages)
        EXPECT_FALSE(message.Contains("not available")) << message;

    struct Segment
    {
        int block;
        int mark;
    };
    const Segment expected[] = {{0, 200}, {1, 300}};
    const auto rows = ReadCsv(target);
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t k = 0; k < rows.size(); ++k)
    {
        SCOPED_TRACE(k);
        // The time of day of the mark, then the ten samples.
        ASSERT_EQ(rows[k].size(), 11u);
        const double markMs = expected[k].mark * 10.0;
        const wxDateTime at = wxDateTime(3, wxDateTime::Jun, 2024, 10, static_cast<wxDateTime::wxDateTime_t>(expected[k].block), 0) +
                              wxTimeSpan::Milliseconds(static_cast<wxLongLong_t>(markMs));
        EXPECT_EQ(rows[k][0], at.Format("%Y-%m-%d %H:%M:%S.%l").utf8_string());
        for (int j = 0; j < 10; ++j)
            EXPECT_DOUBLE_EQ(std::stod(rows[k][static_cast<size_t>(j + 1)]),
                             1000.0 * expected[k].block + expected[k].mark - 5 + j)
                << j;
    }

    // The next export starts from these settings; Yes appends to the file.
    CSegmentExportData shown;
    m_dialogs.answers = {[&](wxDialog* dialog) {
                             auto* segments = dynamic_cast<CSegmentsExportDialog*>(dialog);
                             if (!segments)
                                 return static_cast<int>(wxID_CANCEL);
                             shown = segments->GetSettings();
                             return static_cast<int>(wxID_OK);
                         },
                         Reply(wxID_YES), Reply(wxID_OK)};
    m_dialogs.titles.clear();
    m_dialogs.messages.clear();
    Command(11159);
    ASSERT_EQ(m_dialogs.titles.size(), 3u);
    EXPECT_EQ(m_dialogs.titles[1], "Append File");
    EXPECT_EQ(m_dialogs.messages.at(0),
              "Press Yes to append to the existing file.\n Press No to overwrite the existing file.");
    EXPECT_EQ(shown.m_mark_text, "stim");
    EXPECT_EQ(shown.m_skip_text, "bad");
    EXPECT_DOUBLE_EQ(shown.m_start, 0.05);
    EXPECT_DOUBLE_EQ(shown.m_duration, 0.1);
    EXPECT_EQ(shown.m_channel, 0);
    EXPECT_EQ(ReadCsv(target).size(), 4u);

    // Cancel at the append question: the file stays as it was.
    m_dialogs.answers = {Reply(wxID_OK), Reply(wxID_CANCEL)};
    Command(11159);
    EXPECT_EQ(ReadCsv(target).size(), 4u);
}

TEST_F(SegmentExportCommandsTest, SegmentExportRefusesBadTimesAndReportsAFileItCannotWrite)
{
    UseBlocks(100.0, {Counting(0)});
    Mark(0, "stim", 200);

    // A duration of 0 (a negative one stops at 0): OK is refused with a message.
    for (const double duration : {0.0, -1.0})
    {
        SCOPED_TRACE(duration);
        m_dialogs.titles.clear();
        // The refusal's message box, then the dialog is cancelled.
        m_dialogs.answers = {FillSegments("stim", 0.05, duration, ""), Reply(wxID_OK)};
        m_ui_script.save_dialogs = 0;
        Command(11159);
        ASSERT_EQ(m_dialogs.titles.size(), 2u);
        EXPECT_EQ(m_dialogs.titles[1], "Segment Export");
        EXPECT_EQ(m_ui_script.save_dialogs, 0);
    }

    // A folder that does not exist: the failure is shown and no file appears.
    const std::filesystem::path target = m_dir.Path() / "missing" / "segments.csv";
    m_ui_script.save_path = wxString::FromUTF8(target.string());
    m_dialogs.answers = {FillSegments("stim", 0.0, 0.1, "")};
    m_log.messages.clear();
    Command(11159);
    EXPECT_FALSE(std::filesystem::exists(target));
    ASSERT_FALSE(m_log.messages.empty());
    EXPECT_TRUE(m_log.messages.back().Contains(target.filename().string())) << m_log.messages.back();

    // A full disk: the file and the system's reason, and nothing left on it.
    const CFullFolder full(m_dir.Path() / "full");
    const wxString onFull = wxString::FromUTF8((full.Path() / "segments.csv").string());
    m_ui_script.save_path = onFull;
    m_dialogs.answers = {FillSegments("stim", 0.0, 0.1, "")};
    m_log.messages.clear();
    Command(11159);
    ASSERT_EQ(m_log.messages.size(), 1u);
    EXPECT_TRUE(m_log.messages[0].EndsWith("Export: " + onFull +
                                           "\nThe file could not be written: No space left on device."))
        << m_log.messages[0];
    for (const auto& entry : std::filesystem::directory_iterator(full.Path()))
        EXPECT_EQ(entry.path().filename(), "filler");
}

namespace
{
// 1000 Hz pulses: a floor of -1000 with triangles up to +1000 (50 samples either
// side) peaking at the given samples.
std::vector<float> Pulses(int n, const std::vector<int>& peaks)
{
    std::vector<float> samples(static_cast<size_t>(n), -1000.0f);
    for (int peak : peaks)
        for (int k = -49; k <= 49; ++k)
            samples[static_cast<size_t>(peak + k)] = 1000.0f - 2000.0f * static_cast<float>(std::abs(k)) / 50.0f;
    return samples;
}
} // namespace

TEST_F(SegmentExportCommandsTest, RRIntervalsOfEveryBlockFromTheBeatsOrTheRate)
{
    struct Case
    {
        const char* what;
        int type; // entry of the type choice
        std::vector<std::vector<float>> blocks;
        std::vector<double> intervals; // seconds, computed from the samples placed
    };
    const std::vector<int> peaks0 = {100, 350, 700, 1250};
    const std::vector<int> peaks1 = {150, 600};
    std::vector<double> beats;
    for (size_t k = 1; k < peaks0.size(); ++k)
        beats.push_back((peaks0[k] - peaks0[k - 1]) / 1000.0);
    beats.push_back((peaks1[1] - peaks1[0]) / 1000.0);
    // 75 beats/min throughout one 2 s block: one 0.8 s interval, then another from
    // sample 800 and 1600.
    const Case cases[] = {
        {"beats", CRRIntervalExportDialog::TYPE_PULSATILE, {Pulses(1500, peaks0), Pulses(800, peaks1)}, beats},
        {"heart rate", CRRIntervalExportDialog::TYPE_HEART_RATE, {std::vector<float>(2000, 75.0f)}, {0.8, 0.8, 0.8}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        UseBlocks(1000.0, c.blocks);
        const std::filesystem::path target = m_dir.Path() / (std::string(c.what) + ".csv");
        m_ui_script.save_path = wxString::FromUTF8(target.string());
        wxString shownType;
        int channel = -2;
        m_dialogs.titles.clear();
        m_dialogs.answers = {[&](wxDialog* dialog) {
            auto* rr = dynamic_cast<CRRIntervalExportDialog*>(dialog);
            if (!rr)
                return static_cast<int>(wxID_CANCEL);
            shownType = rr->GetTypeChoice()->GetStringSelection();
            channel = rr->GetChannel();
            rr->GetTypeChoice()->SetSelection(c.type);
            return static_cast<int>(wxID_OK);
        }};
        Command(11158);
        ASSERT_FALSE(m_dialogs.titles.empty());
        EXPECT_EQ(m_dialogs.titles[0], "RR Interval Export Dialog");
        EXPECT_EQ(shownType, "ECG, Pulse, BP");
        EXPECT_EQ(channel, 0);
        EXPECT_TRUE(m_ui_script.default_name.EndsWith("_RR")) << m_ui_script.default_name;
        // The heading names the unit, then one interval in seconds a line.
        const auto rows = ReadCsv(target);
        ASSERT_EQ(rows.size(), c.intervals.size() + 1);
        EXPECT_EQ(rows[0], std::vector<std::string>{"RR (s)"});
        for (size_t k = 0; k < c.intervals.size(); ++k)
        {
            ASSERT_EQ(rows[k + 1].size(), 1u) << k;
            EXPECT_NEAR(std::stod(rows[k + 1][0]), c.intervals[k], 1e-6) << k;
        }
        for (const wxString& message : m_log.messages)
            EXPECT_FALSE(message.Contains("not available")) << message;
        // One number a line, each line ended by CR LF.
        std::ifstream raw(target, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
        size_t ends = 0;
        for (size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] == '\n')
            {
                EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "a line ending without CR at byte " << i;
                ++ends;
            }
        EXPECT_EQ(ends, c.intervals.size() + 1);
        if (c.type == CRRIntervalExportDialog::TYPE_HEART_RATE)
            EXPECT_EQ(bytes, "RR (s)\r\n0.800000\r\n0.800000\r\n0.800000\r\n");
    }

    // A folder that does not exist: the failure is shown and no file appears.
    const std::filesystem::path missing = m_dir.Path() / "missing" / "rr.csv";
    m_ui_script.save_path = wxString::FromUTF8(missing.string());
    m_dialogs.answers = {Reply(wxID_OK)};
    m_log.messages.clear();
    Command(11158);
    EXPECT_FALSE(std::filesystem::exists(missing));
    ASSERT_FALSE(m_log.messages.empty());
    EXPECT_TRUE(m_log.messages.back().Contains(missing.filename().string())) << m_log.messages.back();

    // Cancelled dialog: no file dialog, no file.
    m_ui_script.save_dialogs = 0;
    m_dialogs.answers = {Reply(wxID_CANCEL)};
    Command(11158);
    EXPECT_EQ(m_ui_script.save_dialogs, 0);
}

// A pulse channel without beats (a lead gone flat: nothing crosses the cursors), or
// a rate channel of zeros: no interval in any block. The user is told so, and a file of a heading
// alone is not written over the one already there.
TEST_F(SegmentExportCommandsTest, RRExportThatFindsNoIntervalSaysSoAndWritesNothing)
{
    struct Case
    {
        const char* what;
        int type;
        std::vector<float> samples;
        const char* said;
    };
    const Case cases[] = {
        {"no beats", CRRIntervalExportDialog::TYPE_PULSATILE, std::vector<float>(1500, -1000.0f),
         "no two beats cross both cursors"},
        {"no rate", CRRIntervalExportDialog::TYPE_HEART_RATE, std::vector<float>(2000, 0.0f),
         "the channel holds no rate above 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        UseBlocks(1000.0, {c.samples, c.samples});
        const std::filesystem::path target = m_dir.Path() / "kept.csv";
        std::ofstream(target, std::ios::binary) << "earlier\r\n";
        m_ui_script.save_path = wxString::FromUTF8(target.string());
        m_dialogs.answers = {[&](wxDialog* dialog) {
            auto* rr = dynamic_cast<CRRIntervalExportDialog*>(dialog);
            if (!rr)
                return static_cast<int>(wxID_CANCEL);
            rr->GetTypeChoice()->SetSelection(c.type);
            return static_cast<int>(wxID_OK);
        }};
        m_log.messages.clear();
        Command(11158);
        ASSERT_EQ(m_log.messages.size(), 1u);
        EXPECT_TRUE(m_log.messages[0].Contains("No R-R interval was found")) << m_log.messages[0];
        EXPECT_TRUE(m_log.messages[0].Contains(c.said)) << m_log.messages[0];
        EXPECT_TRUE(m_log.messages[0].Contains(target.filename().string())) << m_log.messages[0];
        std::ifstream kept(target, std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()), "earlier\r\n");
    }
}

TEST_F(SegmentExportCommandsTest, RRLevelsFollowTheCursorsWithinOneAndNinetyNinePercent)
{
    UseBlocks(1000.0, {Pulses(1500, {100, 350, 700, 1250})});
    CRRIntervalExportDialog dialog(m_frame);
    dialog.SetChannels(m_doc.get());
    CDisplayChannel* shown = m_doc->FindDsplChannelByMappedIndex(0);
    ASSERT_NE(shown, nullptr);
    const double top = shown->GetYMax(), bottom = shown->GetYMin();
    ASSERT_GT(top, bottom);
    struct Case
    {
        float first, second; // cursor positions, -1 bottom to +1 top
        double upper, lower; // percent of the range
    };
    const Case cases[] = {
        {0.7f, -0.4f, 85.0, 30.0}, // where the dialog puts them
        {1.0f, -1.0f, 99.0, 1.0},  // at the very edges
        {-0.4f, 0.7f, 85.0, 30.0}, // dragged past each other
    };
    for (const Case& c : cases)
    {
        dialog.GetChart()->SetCursorPositions(c.first, c.second);
        double upper = 0, lower = 0;
        dialog.GetLevels(upper, lower);
        EXPECT_NEAR(upper, bottom + (top - bottom) * c.upper / 100.0, 1e-6 * (top - bottom)) << c.first; // float cursors
        EXPECT_NEAR(lower, bottom + (top - bottom) * c.lower / 100.0, 1e-6 * (top - bottom)) << c.first; // float cursors
    }
}

}  // namespace SegmentExportCommandsTestFile
