// Recordings of one or more blocks from the simulated KYM366 through the data
// module: the events defined in the data module fire on the recorded signal,
// the live display of a later block draws that block's marks and no earlier
// block's, and a stretch of the recording across blocks is written as block
// folders of an archive that the block reader takes back sample for sample.
// The recorder's clock is stepped by the test; every block restarts its stream,
// so block b holds the first frames of the stream, whatever b is.
#include "channels/DisplayState.h"
#include "data/BlockMembers.h"
#include "data/Event.h"
#include "datamodule/DataModule.h"
#include "RecordingOracle.h"
#include "SimulatedRecorderFixture.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace DataModuleSeveralBlocksTestFile
{

namespace
{
using namespace recording_oracle;

using MarkAt = std::pair<wxString, int>;

std::vector<MarkAt> MarksOf(const CMarkList& marks)
{
    std::vector<MarkAt> found;
    for (const CMark& mark : marks)
        found.emplace_back(mark.GetMarkValue(), mark.GetDatapointIndex());
    std::sort(found.begin(), found.end(), [](const MarkAt& a, const MarkAt& b) { return a.second < b.second; });
    return found;
}

class DataModuleSeveralBlocksTest : public CSimulatedRecorderTest
{
protected:
    DataModuleSeveralBlocksTest() : CSimulatedRecorderTest("S8B") {}

    void SetUp() override
    {
        ResetDisplayState();
        CSimulatedRecorderTest::SetUp();
    }

    void TearDown() override
    {
        CSimulatedRecorderTest::TearDown();
        ResetDisplayState();
    }

    // Records one whole block of that length, with marks asked for at their samples.
    void RecordBlock(int milliseconds, const std::vector<MarkAt>& marks = {})
    {
        ASSERT_EQ(Start(), 0);
        for (const MarkAt& mark : marks)
        {
            ASSERT_TRUE(RecordUntil(std::min(milliseconds, mark.second + 100)));
            ASSERT_EQ(m_module->AddMarkAt(mark.first, -1, mark.second, 0), 0);
        }
        ASSERT_TRUE(RecordUntil(milliseconds));
        ASSERT_EQ(m_module->Stop(true), 0);
    }

    ExpectedFrames Expected(int frames)
    {
        int oversampling = 0;
        return ConvertSubFrames(*m_recorder, m_module->GetAcquisitionSettings(), frames, oversampling);
    }
};

} // namespace

TEST_F(DataModuleSeveralBlocksTest, EventsOfTheDataModuleFireWhileRecording)
{
    constexpr double LOW = -0.1;
    constexpr double HIGH = 0.1;
    CEvent rising(SPEED, ANALOG, EVENT_TYPE_POSITIVE_EDGE, HIGH, LOW, true, 60);
    rising.SetName(wxT("rising"));
    rising.SetMarkRecord(true);
    rising.SetAction(0);   // runs a macro: the user interface is told
    CEvent falling(SPEED, ANALOG, EVENT_TYPE_NEGATIVE_EDGE, HIGH, LOW, true, 40);
    falling.SetName(wxT("falling"));
    falling.SetMarkRecord(true);
    CEvent off(SPEED, ANALOG, EVENT_TYPE_POSITIVE_EDGE, HIGH, LOW, false, 50);
    off.SetName(wxT("off"));
    off.SetMarkRecord(true);
    m_module->GetEvents() = {rising, falling, off};

    ASSERT_EQ(Start(), 0);
    COnlineBlock& block = m_module->GetBlockList().back();
    ASSERT_EQ(block.GetEventCount(), 3);
    std::vector<int> told;
    block.Bind(BLOCK_EVT_EVENT_FIRED, [&](wxCommandEvent& event) { told.push_back(event.GetId()); });

    constexpr int FRAMES = 3500;
    ASSERT_TRUE(RecordUntil(FRAMES));
    const std::vector<float> analog = Expected(FRAMES).analog;
    const std::vector<int> up = Edges(analog, LOW, HIGH, true);
    const std::vector<int> down = Edges(analog, LOW, HIGH, false);
    // A 1 Hz sine starting upwards, over 3.5 s: it falls through the window after
    // 0.5, 1.5 and 2.5 s and rises after 1, 2 and 3 s (not at the start: it begins inside).
    ASSERT_EQ(up.size(), 3u);
    ASSERT_EQ(down.size(), 3u);

    // A mark of a firing event stands at the block's sample count after the frame
    // that fired it, plus the device latency, as every mark placed at "now" does.
    const int latency = block.GetDeviceLatency();
    std::vector<MarkAt> expected;
    for (int i : up)
        expected.emplace_back(wxT("rising"), i + 1 + latency);
    for (int i : down)
        expected.emplace_back(wxT("falling"), i + 1 + latency);
    std::sort(expected.begin(), expected.end(), [](const MarkAt& a, const MarkAt& b) { return a.second < b.second; });

    // Seen during the recording, not only after it.
    ASSERT_TRUE(WaitFor([&] { return block.GetMarkCountLocked() >= expected.size(); }, 60000));
    ASSERT_TRUE(WaitFor(
        [&] {
            wxAppConsole::GetInstance()->ProcessPendingEvents();
            return told.size() >= up.size();
        },
        60000));
    EXPECT_TRUE(m_module->IsAcquiring());
    EXPECT_EQ(told, std::vector<int>(up.size(), 0));   // only the event with a macro tells
    EXPECT_EQ(block.GetBestEventIndex(), 0);             // the higher priority of the two that fired

    ASSERT_EQ(m_module->Stop(true), 0);
    const CMarkList& marks = m_module->GetBlockList().back().GetMarks();
    EXPECT_EQ(MarksOf(marks), expected);
    for (const CMark& mark : marks)
        EXPECT_EQ(mark.GetKind(), MARK_KIND_EVENT) << mark.GetMarkValue();
    // The definitions themselves never ran.
    EXPECT_EQ(m_module->GetEvents()[0].GetSampleCount(), 0);
}

TEST_F(DataModuleSeveralBlocksTest, TheLiveDisplayDrawsOnlyTheMarksOfTheBlockBeingRecorded)
{
    // The display channels, and with them the mark list the live charts draw.
    ASSERT_EQ(m_module->OnAcquisitionSettingsChanged(false), 0);
    {
        CSweepMarkAccess access = DisplayState().LockSweepsAndMarks();
        ASSERT_EQ(access.Marks(), &m_module->GetMarkList());
    }
    RecordBlock(3000, {{wxT("one-a"), 300}, {wxT("one-b"), 1700}});
    // After the stop the display shows the first block with its marks, as the document has it.
    double start = 0.0;
    double span = 10.0;
    ASSERT_EQ(m_module->FillDisplayChannels(start, span), 0);
    EXPECT_EQ(MarksOf(m_module->GetMarkList()), (std::vector<MarkAt>{{wxT("one-a"), 300}, {wxT("one-b"), 1700}}));

    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(RecordUntil(1000));
    ASSERT_EQ(m_module->AddMarkAt(wxT("two"), -1, 700, 0), 0);
    ASSERT_TRUE(RecordUntil(3000));

    // The newest of the 3000 samples is the last of the online window: sample 700
    // stands 2300 samples before it.
    const int window = DisplayState().GetOnlineWindow().m_count;
    ASSERT_GT(window, 2300);
    const int expectedPosition = window - 1 - (2999 - 700);
    struct Drawn
    {
        wxString text;
        int block;
        int position;
        bool operator==(const Drawn&) const = default;
    };
    std::vector<Drawn> drawn;
    auto collect = [&] {
        drawn.clear();
        CSweepMarkAccess access = DisplayState().LockSweepsAndMarks();
        for (const CMark& mark : *access.Marks())
            if (mark.GetDisplayIndex() >= 0 && mark.GetDisplayIndex() < window)
                drawn.push_back({mark.GetMarkValue(), mark.GetBlockNumber(), mark.GetDisplayIndex()});
        return drawn.size() == 1 && drawn.front().position == expectedPosition;
    };
    // The worker moves the window after it has counted the samples: wait for that.
    WaitFor(collect, 60000);
    EXPECT_EQ(drawn, (std::vector<Drawn>{{wxT("two"), 1, expectedPosition}}));
    ASSERT_EQ(m_module->Stop(true), 0);

    // Each block keeps its own marks at its own samples.
    auto& blocks = m_module->GetBlockList();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(MarksOf(blocks.front().GetMarks()), (std::vector<MarkAt>{{wxT("one-a"), 300}, {wxT("one-b"), 1700}}));
    for (const CMark& mark : blocks.front().GetMarks())
        EXPECT_EQ(mark.GetBlockNumber(), 0);
    EXPECT_EQ(MarksOf(blocks.back().GetMarks()), (std::vector<MarkAt>{{wxT("two"), 700}}));
    EXPECT_EQ(blocks.back().GetMarks().front().GetBlockNumber(), 1);
    // On the recording's axis: 0.3 s, 1.7 s and 3 s + 0.7 s.
    const std::vector<MarkTimeEntry>& all = m_module->GetAllMarks();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_DOUBLE_EQ(all[0].m_time, 0.3);
    EXPECT_DOUBLE_EQ(all[1].m_time, 1.7);
    EXPECT_DOUBLE_EQ(all[2].m_time, 3.7);
}

TEST_F(DataModuleSeveralBlocksTest, AStretchAcrossBlocksIsWrittenAsBlockFoldersAndReadsBack)
{
    // Blocks of 3 s, 2 s and 2 s: the recording's axis runs 0-3, 3-5 and 5-7 s.
    RecordBlock(3000);
    RecordBlock(2000, {{wxT("in the middle"), 1800}});
    RecordBlock(2000);
    ASSERT_EQ(m_module->GetBlockList().size(), 3u);
    const ExpectedFrames frames = Expected(3000);

    // Which block and which of its samples each written folder must hold.
    struct Part
    {
        int block;                   // the recorded block
        int first, end;              // its samples [first, end)
        std::vector<MarkAt> marks;   // counted from the folder's first sample
    };
    struct Case
    {
        const char* what;
        double start, duration;
        std::vector<Part> parts;
    };
    const std::vector<MarkAt> middle = {{wxT("in the middle"), 1800}};
    const Case cases[] = {
        {"the whole recording", 2.0, -1.0, {{0, 0, 3000, {}}, {1, 0, 2000, middle}, {2, 0, 2000, {}}}},
        {"from inside the second block into the third", 4.5, 2.0,
         {{1, 1500, 2000, {{wxT("in the middle"), 300}}}, {2, 0, 1500, {}}}},
        {"exactly the second block", 3.0, 2.0, {{1, 0, 2000, middle}}},
        {"a start beyond the end", 100.0, 1.0, {{0, 0, 1000, {}}}},
    };
    int number = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const wxString path = wxString::FromUTF8((m_dir.Path() / ("range" + std::to_string(number) + ".zip")).string());
        {
            wxFFileOutputStream file(path, "wb");
            ASSERT_TRUE(file.IsOk());
            wxZipOutputStream zip(file);
            uint32_t crc = 0;
            ASSERT_EQ(m_module->WriteBlocksInRange(zip, crc, c.start, c.duration), 0);
            zip.SetComment(CBlockMembers::FormatComment(crc));
            ASSERT_TRUE(zip.Close());
        }
        std::vector<std::unique_ptr<CBlock>> loaded;
        const wxString root = wxString::FromUTF8((m_dir.Path() / ("read" + std::to_string(number++))).string());
        ASSERT_TRUE(wxFileName::Mkdir(root));
        const CBlockLoadResult result = CBlockMembers::LoadBlocks(path, root, loaded);
        ASSERT_TRUE(result.Ok()) << result.code << " " << result.detail.utf8_string();
        ASSERT_EQ(loaded.size(), c.parts.size());
        for (size_t n = 0; n < c.parts.size(); ++n)
        {
            SCOPED_TRACE(n);
            const Part& part = c.parts[n];
            const CBlock& block = *loaded[n];
            EXPECT_EQ(block.GetPointCount(), part.end - part.first);
            auto slice = [&](const std::vector<float>& all) {
                return std::vector<float>(all.begin() + part.first, all.begin() + part.end);
            };
            ExpectSameSamples(BlockSamples(block, ANALOG), slice(frames.analog), "analog input");
            std::vector<float> output = BlockSamples(block, OUTPUT);
            // A later block's first output sample still holds the output of the stop
            // before it (the recorder's output word, not a sample of its stream).
            if (part.block > 0 && part.first == 0 && !output.empty())
                output.front() = frames.output.front();
            ExpectSameSamples(output, slice(frames.output), "output");
            ExpectSameSamples(BlockSamples(block, DIGITAL), slice(frames.digital), "digital input");
            EXPECT_EQ(MarksOf(block.GetMarks()), part.marks);
        }
    }

    // The recording itself is untouched by the writing.
    auto it = m_module->GetBlockList().begin();
    for (int samples : {3000, 2000, 2000})
        EXPECT_EQ((it++)->GetPointCount(), samples);

    // No blocks: nothing written, result 0.
    CDataModule empty;
    wxFFileOutputStream file(wxString::FromUTF8((m_dir.Path() / "empty.zip").string()), "wb");
    wxZipOutputStream zip(file);
    uint32_t crc = 0;
    EXPECT_EQ(empty.WriteBlocksInRange(zip, crc, 0.0, -1.0), 0);
    EXPECT_EQ(crc, 0u);
}

}  // namespace DataModuleSeveralBlocksTestFile
