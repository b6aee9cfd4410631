// The data module's row exports (segments, stimulus responses, RR intervals, eye
// tracking) read back as plain text. The blocks are the counting blocks (block b's
// channel 0 holds 1000 b + i at sample i, 100 Hz); expected values follow from that.
#include "datamodule/DataModule.h"
#include "CountingBlocks.h"
#include "ScriptedEditHost.h"

#include "analysis/StimRespMeasurementSettings.h"
#include "data/SegmentExportData.h"
#include "foundation/ResultCodes.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace DataModuleRowExportsTestFile
{

namespace
{
struct RowExportFixture
{
    CTempDir dir;
    CDataModule module;
    CScriptedHost host;

    RowExportFixture()
    {
        module.SetWorkingFolder(wxString::FromUTF8(dir.Str()));
        module.SetBlockEditHost(&host);
        AppendCountingBlocks(module, dir, 2);
        int b = 0;
        for (COnlineBlock& block : module.GetBlockList())
        {
            block.GetAcquisitionSettings().SetStartTime(wxDateTime(1, wxDateTime::Jan, 2024, 10, b, 0));
            ++b;
        }
        module.GetAcquisitionSettings().SetSpeed(100.0);
    }
    std::string PathOf(const std::string& name) const { return (dir.Path() / name).string(); }
    wxString WxPathOf(const std::string& name) const { return wxString::FromUTF8(PathOf(name)); }
};

std::vector<std::string> Lines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The numbers after the first field of a comma-separated line.
std::vector<double> Values(const std::string& line)
{
    std::vector<double> values;
    std::stringstream cells(line);
    std::string cell;
    std::getline(cells, cell, ','); // the time of day
    while (std::getline(cells, cell, ','))
        if (!cell.empty())
            values.push_back(std::stod(cell));
    return values;
}
} // namespace

TEST(DataModuleRowExportsTest, SegmentsAskWhetherToAppendAndNeverHalfWrite)
{
    wxLogNull quiet;
    RowExportFixture f;
    static_cast<CBlock&>(f.module.GetBlockList().front()).AddMark("stim 1", 10, -1);
    static_cast<CBlock&>(f.module.GetBlockList().back()).AddMark("stim 2", 20, -1);
    CSegmentExportData data;
    data.m_mark_text = "stim";
    data.m_channel = 0;
    data.m_duration = 0.03; // three samples from each mark
    const std::vector<double> first{10, 11, 12}, second{1020, 1021, 1022};

    // A new file: nothing to append to, so nothing is asked (an answer asked
    // for would be Cancel, and no file).
    f.host.answers = {};
    ASSERT_EQ(f.module.ExportSegments(f.WxPathOf("seg.csv"), data), 0);
    std::vector<std::string> lines = Lines(f.PathOf("seg.csv"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Values(lines[0]), first);
    EXPECT_EQ(Values(lines[1]), second);
    EXPECT_EQ(f.host.messages, (std::vector<wxString>{"Exported Segment Data to file."}));

    f.host.answers = {CBlockEditHost::YES}; // append
    ASSERT_EQ(f.module.ExportSegments(f.WxPathOf("seg.csv"), data), 0);
    EXPECT_EQ(Lines(f.PathOf("seg.csv")).size(), 4u);

    f.host.answers = {CBlockEditHost::NO}; // overwrite
    ASSERT_EQ(f.module.ExportSegments(f.WxPathOf("seg.csv"), data), 0);
    EXPECT_EQ(Lines(f.PathOf("seg.csv")), lines);

    f.host.answers = {CBlockEditHost::CANCEL};
    f.host.messages.clear();
    EXPECT_EQ(f.module.ExportSegments(f.WxPathOf("seg.csv"), data), 0);
    EXPECT_EQ(Lines(f.PathOf("seg.csv")), lines);
    EXPECT_TRUE(f.host.messages.empty());

    // A channel the blocks do not hold: the error, and the old file untouched.
    data.m_channel = 7;
    f.host.answers = {CBlockEditHost::NO};
    EXPECT_EQ(f.module.ExportSegments(f.WxPathOf("seg.csv"), data), vgf::ERR_INVALID_CHANNEL);
    EXPECT_EQ(Lines(f.PathOf("seg.csv")), lines);
    EXPECT_TRUE(f.host.messages.empty());
    size_t leftovers = 0;
    for (const auto& entry : std::filesystem::directory_iterator(f.dir.Path()))
        leftovers += entry.path().filename().string().find(".part") != std::string::npos;
    EXPECT_EQ(leftovers, 0u);

    // A folder that does not exist: 15, nothing reported as done.
    data.m_channel = 0;
    f.host.answers = {CBlockEditHost::NO};
    EXPECT_EQ(f.module.ExportSegments(f.WxPathOf("missing/seg.csv"), data), vgf::ERR_OPEN_FILE_WRITE);
    EXPECT_TRUE(f.host.messages.empty());
}

TEST(DataModuleRowExportsTest, EyeTrackingWithNoSamplesReportsFailureAndWritesNothing)
{
    wxLogNull quiet;
    RowExportFixture f;
    EXPECT_EQ(f.module.ExportEyeTracking(f.WxPathOf("eyes.txt")), vgf::ERR_FUNCTION_NOT_SUPPORTED);
    EXPECT_FALSE(std::filesystem::exists(f.PathOf("eyes.txt")));
    EXPECT_FALSE(std::filesystem::exists(f.PathOf("eyes1.txt")));
    EXPECT_TRUE(f.host.messages.empty());
}

TEST(DataModuleRowExportsTest, RRIntervalsOfAHeartRateChannel)
{
    wxLogNull quiet;
    RowExportFixture f;
    // 60 beats per minute in block 0 and 120 in block 1, 10 s each at 100 Hz: one
    // interval of 1 s every 100 samples, then one of 0.5 s every 50 samples.
    float rate = 60.0f;
    for (COnlineBlock& block : f.module.GetBlockList())
    {
        CSampleStore& samples = block.FindDataChannel(0)->GetSamplesForWriting();
        for (float& s : samples)
            s = rate;
        rate *= 2.0f;
    }
    ASSERT_EQ(f.module.ExportRRIntervals(0.0, 0.0, 0, f.WxPathOf("rr.txt"), 0), 0);
    const std::vector<std::string> lines = Lines(f.PathOf("rr.txt"));
    // A heading that names the unit, then the intervals in seconds.
    ASSERT_EQ(lines.size(), 31u);
    EXPECT_EQ(lines[0], "RR (s)");
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_DOUBLE_EQ(std::stod(lines[i]), i <= 10 ? 1.0 : 0.5) << i;

    EXPECT_EQ(f.module.ExportRRIntervals(0.0, 0.0, 0, f.WxPathOf("missing/rr.txt"), 0), vgf::ERR_OPEN_FILE_WRITE);
    EXPECT_FALSE(std::filesystem::exists(f.PathOf("missing")));
}

// A pulse channel ("ECG, Pulse, BP"): block 0 holds 5-sample pulses of 10 every 80
// samples from 50 (12 pulses, the last from 930), block 1 every 60 samples from 30 (17,
// the last from 990). Each interval is a block's own, peak to peak: 11 of
// 0.8 s, then 16 of 0.6 s; none from block 0's last pulse to block 1's first, which
// would read (1000 - 934 + 34) / 100 = 1.0 s.
TEST(DataModuleRowExportsTest, RRIntervalsOfAPulseChannelStayInsideTheirBlocks)
{
    wxLogNull quiet;
    RowExportFixture f;
    const int first[] = {50, 30}, period[] = {80, 60};
    int b = 0;
    for (COnlineBlock& block : f.module.GetBlockList())
    {
        CSampleStore& samples = block.FindDataChannel(0)->GetSamplesForWriting();
        for (size_t i = 0; i < samples.size(); ++i)
        {
            const int at = static_cast<int>(i) - first[b];
            samples[i] = at >= 0 && at % period[b] < 5 ? 10.0f : 0.0f;
        }
        ++b;
    }
    ASSERT_EQ(f.module.ExportRRIntervals(5.0, 2.0, 0, f.WxPathOf("rr.csv"), 1), 0);
    const std::vector<std::string> lines = Lines(f.PathOf("rr.csv"));
    ASSERT_EQ(lines.size(), 1u + 11u + 16u);
    EXPECT_EQ(lines[0], "RR (s)");
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_DOUBLE_EQ(std::stod(lines[i]), i <= 11 ? 0.8 : 0.6) << i;
}

TEST(DataModuleRowExportsTest, StimulusResponseFilesPerStimulus)
{
    wxLogNull quiet;
    RowExportFixture f;
    CStimRespMeasurementSettings settings;
    settings.m_stimuli.resize(2);
    settings.m_stimuli[0].m_name = "A";
    settings.m_stimuli[1].m_name = "B";
    {
        std::ofstream old(f.PathOf("run_A.csv"), std::ios::binary);
        old << "old line\n";
    }
    // The existing file of the first stimulus asks once; Cancel ends everything.
    f.host.answers = {CBlockEditHost::CANCEL};
    EXPECT_EQ(f.module.ExportStimulusResponses(wxString::FromUTF8(f.dir.Str()), "run", settings), 0);
    EXPECT_EQ(Lines(f.PathOf("run_A.csv")), (std::vector<std::string>{"old line"}));
    EXPECT_FALSE(std::filesystem::exists(f.PathOf("run_B.csv")));
    EXPECT_TRUE(f.host.messages.empty());

    // Yes appends to A after its old line; B is new and asks nothing.
    f.host.answers = {CBlockEditHost::YES};
    EXPECT_EQ(f.module.ExportStimulusResponses(wxString::FromUTF8(f.dir.Str()), "run", settings), 0);
    EXPECT_TRUE(f.host.answers.empty());
    const std::vector<std::string> a = Lines(f.PathOf("run_A.csv"));
    ASSERT_GE(a.size(), 2u);
    EXPECT_EQ(a[0], "old line");
    auto hasHead = [](const std::vector<std::string>& lines) {
        for (const std::string& line : lines)
            if (line.find("Time,Mark,Stim Offset(ms),") == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(hasHead(a));
    EXPECT_TRUE(hasHead(Lines(f.PathOf("run_B.csv"))));
    EXPECT_EQ(f.host.messages, (std::vector<wxString>{"Exported Stimulus Response Data to file."}));
}

}  // namespace DataModuleRowExportsTestFile

namespace DataModuleRowExportsTestFile
{
namespace
{
CStimRespResponse StimResponse(const char* name, int32_t kind, double from, double to, double threshold = 0.0)
{
    CStimRespResponse r;
    r.m_name = name;
    r.m_channel = 0;
    r.m_kind = kind;
    r.m_from = from;
    r.m_to = to;
    r.m_threshold = threshold;
    return r;
}

CStimRespStimulus StimKind(const char* name, const char* mask)
{
    CStimRespStimulus s;
    s.m_name = wxString::FromUTF8(name);
    s.m_mark_mask = mask;
    return s;
}
} // namespace

// A recording of two blocks (100 Hz, block 0 holds i at sample i, block 1 1000 + i)
// with marks; every value below is worked out by hand from those samples.
TEST(DataModuleRowExportsTest, StimulusResponseTablesOfARecordingWithMarks)
{
    wxLogNull quiet;
    RowExportFixture f;
    auto& blocks = f.module.GetBlockList();
    static_cast<CBlock&>(blocks.front()).AddMark("tone 0", 2, -1);
    static_cast<CBlock&>(blocks.front()).AddMark("tone 1", 10, -1);
    static_cast<CBlock&>(blocks.front()).AddMark("light", 20, -1);
    static_cast<CBlock&>(blocks.front()).AddMark("tone 2", 40, -1);
    static_cast<CBlock&>(blocks.back()).AddMark("tone 3", 5, -1);
    CStimRespMeasurementSettings settings;
    settings.m_stimuli = {StimKind("tone", "tone*"), StimKind("light", "light")};
    settings.m_responses = {StimResponse("Mean", 0, 0.0, 0.05), StimResponse("Max", 1, 0.01, 0.03),
                            StimResponse("RT", 5, 0.0, 0.1, 15.0)};
    // A start moves onto the first sample at or above 12 found within 50 ms = 5
    // samples; read as seconds the search would run 5000 samples and "tone 0"
    // (crossing 10 samples on) would move too.
    settings.m_reposition_channel = 0;
    settings.m_reposition_threshold = 12.0;
    settings.m_max_offset = 50.0;
    ASSERT_EQ(f.module.ExportStimulusResponses(wxString::FromUTF8(f.dir.Str()), "run", settings), 0);
    EXPECT_EQ(f.host.messages, (std::vector<wxString>{"Exported Stimulus Response Data to file."}));
    EXPECT_EQ(f.module.GetStimRespSettings(), settings);

    const std::vector<std::string> tone = Lines(f.PathOf("run_tone.csv"));
    ASSERT_EQ(tone.size(), 9u);
    EXPECT_EQ(tone[0], "tone, Match Mark: tone*, Correct Response Channel: None");
    EXPECT_EQ(tone[1].rfind("Response: Mean,Channel: ", 0), 0u) << tone[1];
    EXPECT_NE(tone[1].find(",Measurement: Mean ,Selection Start: 0 sec,Selection Stop: 0.05 sec"), std::string::npos);
    EXPECT_NE(tone[3].find("Response Time ,Threshold: 15,"), std::string::npos) << tone[3];
    EXPECT_EQ(tone[4], "Time,Mark,Stim Offset(ms),Mean,Max,RT,");
    // tone 0 at 2: no crossing within 5 samples, start stays; mean of 2..6, max of
    // 3..4, nothing above 15 in 2..11. tone 1 at 10 moves 2 samples (20 ms) to 12:
    // mean of 12..16, max of 13..14, 16 is the first above 15: 40 ms.
    EXPECT_EQ(tone[5], "2024-01-01 10:00:00.020,tone 0,-,4,4,-1,");
    EXPECT_EQ(tone[6], "2024-01-01 10:00:00.120,tone 1,20,14,14,40,");
    EXPECT_EQ(tone[7], "2024-01-01 10:00:00.400,tone 2,0,42,42,0,");
    EXPECT_EQ(tone[8], "2024-01-01 10:01:00.050,tone 3,0,1007,1007,0,");
    const std::vector<std::string> light = Lines(f.PathOf("run_light.csv"));
    ASSERT_EQ(light.size(), 6u);
    EXPECT_EQ(light[0], "light, Match Mark: light, Correct Response Channel: None");
    EXPECT_EQ(light[5], "2024-01-01 10:00:00.200,light,0,22,22,0,");
}

// A stimulus name never leads out of the export folder, a file that cannot be
// written is named, and success is said only when every file was written.
TEST(DataModuleRowExportsTest, StimulusResponseFailuresAreNamedAndNeverReportedAsSuccess)
{
    wxLogNull quiet;
    RowExportFixture f;
    static_cast<CBlock&>(f.module.GetBlockList().front()).AddMark("S", 10, -1);
    const std::filesystem::path out = f.dir.Path() / "out";
    std::filesystem::create_directory(out);
    // A folder where one table should go: that file cannot be written.
    std::filesystem::create_directory(out / "run_blocked.csv");
    CStimRespMeasurementSettings settings;
    settings.m_stimuli = {StimKind("../escape", "*"), StimKind("ok", "*"), StimKind("blocked", "*"),
                          StimKind("sub/dir", "*"), StimKind("..", "*")};
    settings.m_responses = {StimResponse("Mean", 0, 0.0, 0.05)};
    EXPECT_EQ(f.module.ExportStimulusResponses(wxString::FromUTF8(out.string()), "run", settings),
              vgf::ERR_OPEN_FILE_WRITE);
    // Only the sound name's file exists; nothing was written beside or above the folder.
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(f.dir.Path()))
        if (entry.is_regular_file() && entry.path().extension() == ".csv")
            written.push_back(std::filesystem::relative(entry.path(), f.dir.Path()).string());
    EXPECT_EQ(written, (std::vector<std::string>{"out/run_ok.csv"}));
    ASSERT_EQ(f.host.messages.size(), 1u);
    const wxString& message = f.host.messages.front();
    EXPECT_TRUE(message.StartsWith("These stimulus response files were not written:")) << message;
    EXPECT_EQ(message.Find("Exported Stimulus Response Data"), wxNOT_FOUND);
    for (const char* named : {"run_../escape.csv", "run_blocked.csv", "run_sub/dir.csv", "run_...csv"})
        EXPECT_NE(message.Find(named), wxNOT_FOUND) << named << "\n" << message;
    EXPECT_EQ(message.Find("run_ok.csv"), wxNOT_FOUND);

    // Nothing defined: nothing written, and no success said.
    f.host.messages.clear();
    EXPECT_EQ(f.module.ExportStimulusResponses(wxString::FromUTF8(out.string()), "none", CStimRespMeasurementSettings()),
              vgf::ERR_INSUFFICIENT_DATA);
    EXPECT_EQ(f.host.messages, (std::vector<wxString>{"No stimulus is defined: nothing was exported."}));
}
} // namespace DataModuleRowExportsTestFile
