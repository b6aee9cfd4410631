// Marks and find through the document: a mark added while recording reaches
// the recording block through the worker at the sample asked for (and survives
// a save and an open); offline marks go straight into the recorded data; find
// centres the display and the cursors on the region found.
#include "channels/DisplayState.h"
#include "foundation/ResultCodes.h"
#include "RecordedDocumentFixture.h"

#include <vector>

namespace VgfDocumentMarksTestFile
{

namespace
{
using namespace recording_oracle;

class VgfDocumentMarksTest : public CRecordedDocumentFixture
{
protected:
    void SetUp() override
    {
        CRecordedDocumentFixture::SetUp();
        PlugRecorder();
    }

    void Advance(int seconds)
    {
        for (int s = 0; s < seconds; ++s)
        {
            const int32_t target = Module().GetRecordedPointCount() + 1000;
            m_usb->Recorders().front()->AdvanceClock(1000 * 1000);
            ASSERT_TRUE(WaitFor([&] { return Module().GetRecordedPointCount() >= target; }));
        }
    }

    // Records the given seconds into one block and stops.
    void Record(int seconds)
    {
        ASSERT_EQ(m_doc->Start(RECORD_TO_FILE, wxString()), 0);
        Advance(seconds);
        ASSERT_EQ(m_doc->Stop(), 0);
    }

    static const CMark* FindMark(COnlineBlock& block, const wxString& text)
    {
        for (const CMark& mark : block.GetMarks())
            if (mark.GetMarkValue() == text)
                return &mark;
        return nullptr;
    }
};

} // namespace

TEST_F(VgfDocumentMarksTest, MarksWhileRecordingLandAtTheAskedSampleAndSurviveSaveAndOpen)
{
    ASSERT_EQ(m_doc->Start(RECORD_TO_FILE, wxString()), 0);
    Advance(1);
    COnlineBlock* block = Module().GetRecordingBlock();
    ASSERT_NE(block, nullptr);

    // An explicit sample position; the worker takes it with its next samples.
    ASSERT_EQ(m_doc->AddMarkAt(wxT("at500"), -1, 500, 0), 0);
    Advance(1);
    ASSERT_TRUE(WaitFor([&] { return block->GetMarkCountLocked() >= 1; }));
    // -(k+1): the newest sample plus k milliseconds. The clock stands still, so
    // the newest sample is known.
    ASSERT_EQ(m_doc->AddMarkAt(wxT("plus20ms"), 2, -21, 0), 0);
    const int32_t nowSecond = Module().GetRecordedPointCount() + CAcquisitionModule::GetPublishedFramesPerRead();
    Advance(1);
    ASSERT_TRUE(WaitFor([&] { return block->GetMarkCountLocked() >= 2; }));
    ASSERT_EQ(m_doc->Stop(), 0);

    COnlineBlock& recorded = Module().GetBlockList().back();
    const CMark* first = FindMark(recorded, wxT("at500"));
    const CMark* second = FindMark(recorded, wxT("plus20ms"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetDatapointIndex(), 500);
    EXPECT_EQ(second->GetDatapointIndex(), nowSecond + 20);
    EXPECT_EQ(second->GetChannel(), 2);

    const wxString path = wxString::FromUTF8((m_dir.Path() / "marks.kymdata").string());
    ASSERT_EQ(m_doc->SaveFile(path, false, false), 0);
    bool mismatch = false;
    ASSERT_EQ(m_doc->LoadFile(path, &mismatch, false, false), 0);
    ASSERT_EQ(Module().GetBlockList().size(), 1u);
    COnlineBlock& loaded = Module().GetBlockList().front();
    const CMark* firstLoaded = FindMark(loaded, wxT("at500"));
    const CMark* secondLoaded = FindMark(loaded, wxT("plus20ms"));
    ASSERT_NE(firstLoaded, nullptr);
    ASSERT_NE(secondLoaded, nullptr);
    EXPECT_EQ(firstLoaded->GetDatapointIndex(), 500);
    EXPECT_EQ(secondLoaded->GetDatapointIndex(), nowSecond + 20);
}

TEST_F(VgfDocumentMarksTest, OfflineMarksGoIntoTheRecordedDataAndNeverIntoTheWorkersSlot)
{
    Record(2);
    ASSERT_EQ(Module().GetBlockList().size(), 1u);
    COnlineBlock& block = Module().GetBlockList().front();

    // A sample position of the recording (1000 samples per second).
    EXPECT_EQ(m_doc->AddMarkAt(wxT("offline"), -1, 1500, 7), 0);
    const CMark* mark = FindMark(block, wxT("offline"));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->GetDatapointIndex(), 1500);
    EXPECT_EQ(mark->GetKind(), 7);
    bool listed = false;
    for (const MarkTimeEntry& entry : m_doc->GetMarks(false))
        listed = listed || entry.m_mark_value == wxT("offline");
    EXPECT_TRUE(listed);

    // Beyond the recording: refused, nothing added.
    const size_t before = block.GetMarks().size();
    EXPECT_EQ(m_doc->AddMarkAt(wxT("beyond"), -1, 999999, 0), vgf::ERR_INVALID_MARK);
    EXPECT_EQ(block.GetMarks().size(), before);

    // "Now plus k ms" has no meaning offline: the mark goes to the first cursor,
    // and without a cursor it is refused.
    DisplayState().SetCursors(-1, -1);
    EXPECT_EQ(m_doc->AddMarkAt(wxT("nocursor"), -1, -1, 0), vgf::ERR_NO_CURSOR_FOR_MARK);
    EXPECT_EQ(m_doc->AddOfflineMark(wxT("50% done"), -1), vgf::ERR_NO_CURSOR_FOR_MARK);

    // Nothing was left in the slot: the next recording gets no stale mark.
    ASSERT_EQ(m_doc->Start(RECORD_TO_FILE, wxString()), 0);
    Advance(1);
    ASSERT_EQ(m_doc->Stop(), 0);
    EXPECT_TRUE(Module().GetBlockList().back().GetMarks().empty());
}

TEST(VgfDocumentFindTest, CentresTheRegionAndWidensTheDisplayOnlyWhenItDoesNotFit)
{
    struct Case
    {
        double from, to, width;
        double start, newWidth;
    } cases[] = {
        {100.0, 130.0, 10.0, 92.5, 45.0}, // 30 s region, 10 s display: 45 s, 7.5 s before
        {100.0, 102.0, 10.0, 96.0, 10.0}, // 2 s region: width kept, 4 s before
        {5.0, 15.0, 10.0, 5.0, 10.0},     // exactly fitting
    };
    for (const Case& c : cases)
    {
        double start = -1.0;
        double width = c.width;
        CVgfDocument::CentreRegion(c.from, c.to, start, width);
        EXPECT_DOUBLE_EQ(width, c.newWidth) << c.from << ".." << c.to;
        EXPECT_DOUBLE_EQ(start, c.start) << c.from << ".." << c.to;
    }
}

TEST_F(VgfDocumentMarksTest, FindAndShowMovesDisplayAndCursorsAndPassesCodesOn)
{
    Record(12);
    ASSERT_EQ(m_doc->SetDisplayTime(4.0), 0);

    // Without a search nothing moves.
    EXPECT_EQ(m_doc->FindAndShow(false), CDataModule::ERR_NOT_AVAILABLE);

    std::vector<std::pair<int, std::pair<double, double>>> answers;
    std::vector<bool> flags;
    m_doc->SetFindSearch([&](bool repeat, double& from, double& to) {
        flags.push_back(repeat);
        auto answer = answers.front();
        answers.erase(answers.begin());
        from = answer.second.first;
        to = answer.second.second;
        return answer.first;
    });

    answers = {{0, {5.0, 6.0}}};
    EXPECT_EQ(m_doc->FindAndShow(true), 0);
    EXPECT_NEAR(m_doc->GetDisplayStartTime(), 3.5, 1e-6);
    EXPECT_NEAR(m_doc->GetDisplayTime(), 4.0, 1e-9);
    int32_t c1 = 0;
    int32_t c2 = 0;
    DisplayState().GetCursorIndexRange(&c1, &c2);
    const double speed = Module().GetCurrentMaxSpeed();
    EXPECT_NEAR(c1 / speed + Module().GetDisplayStart(), 5.0, 2.0 / speed);
    EXPECT_NEAR(c2 / speed + Module().GetDisplayStart(), 6.0, 2.0 / speed);
    EXPECT_EQ(flags, std::vector<bool>{true});

    // 57: the first region is shown, the second search's 56 is returned and the
    // display stays where the first region put it (a 6 s region: 9 s wide).
    answers = {{vgf::ERR_FOUND_REGION_CONTINUES, {2.0, 8.0}}, {vgf::ERR_NOTHING_FOUND, {0.0, 0.0}}};
    flags.clear();
    EXPECT_EQ(m_doc->FindAndShow(false), vgf::ERR_NOTHING_FOUND);
    EXPECT_EQ(flags, (std::vector<bool>{false, false}));
    EXPECT_NEAR(m_doc->GetDisplayTime(), 9.0, 1e-9);
    EXPECT_NEAR(m_doc->GetDisplayStartTime(), 0.5, 1e-6);

    // Any other code leaves the display alone.
    answers = {{vgf::ERR_FOUND_REGION_OUTSIDE, {10.0, 11.0}}};
    EXPECT_EQ(m_doc->FindAndShow(false), vgf::ERR_FOUND_REGION_OUTSIDE);
    EXPECT_NEAR(m_doc->GetDisplayStartTime(), 0.5, 1e-6);
}

}  // namespace VgfDocumentMarksTestFile
