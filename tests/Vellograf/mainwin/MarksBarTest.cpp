// Marks from the main window's bar: typed marks land in the recording at the
// sample of the key press (also when a dialog asks for the text first) and
// survive a save and an open; channel suffix, preset hints, the Marks menu's
// filter, presets and label placement.
#include "mainwin/MarksBar.h"

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "foundation/ErrorTexts.h"
#include "foundation/ResultCodes.h"
#include "shared/MainWinChView.h"
#include "../document/RecordedDocumentFixture.h"

#include <wx/menu.h>

#include <vector>

namespace MarksBarTestFile
{

namespace
{
using namespace recording_oracle;

class MarksBarTest : public CRecordedDocumentFixture
{
protected:
    void SetUp() override
    {
        CRecordedDocumentFixture::SetUp();
        PlugRecorder();
    }

    bool AdvanceOneSecond()
    {
        const int32_t target = Module().GetRecordedPointCount() + 1000;
        m_usb->Recorders().front()->AdvanceClock(1000 * 1000);
        return WaitFor([&] { return Module().GetRecordedPointCount() >= target; });
    }

    static const CMark* FindMark(COnlineBlock& block, const wxString& text)
    {
        for (const CMark& mark : block.GetMarks())
            if (mark.GetMarkValue() == text)
                return &mark;
        return nullptr;
    }

    // Records and stops with marks at the given samples (offline marks).
    void RecordWithMarks(const std::vector<std::pair<wxString, int>>& marks)
    {
        ASSERT_EQ(m_doc->Start(RECORD_TO_FILE, wxString()), 0);
        ASSERT_TRUE(AdvanceOneSecond());
        ASSERT_TRUE(AdvanceOneSecond());
        ASSERT_EQ(m_doc->Stop(), 0);
        for (const auto& [text, sample] : marks)
            ASSERT_EQ(m_doc->AddMarkAt(text, -1, sample, 0), 0);
        m_doc->GetMarks(true);
    }
};

} // namespace

TEST_F(MarksBarTest, TypedMarksLandAtTheSampleOfTheKeyPressAndSurviveSaveAndOpen)
{
    CMarksBar bar(*m_doc);
    ASSERT_EQ(m_doc->Start(RECORD_TO_FILE, wxString()), 0);
    ASSERT_TRUE(AdvanceOneSecond());
    COnlineBlock* block = Module().GetRecordingBlock();
    ASSERT_NE(block, nullptr);

    bool redraw = false;
    const int32_t typedAt = Module().GetRecordedPointCount();
    ASSERT_TRUE(bar.AddMarkFromBar(wxT("Door"), CMarksBar::STATE_RECORDING, false, redraw));
    EXPECT_FALSE(redraw);
    ASSERT_TRUE(AdvanceOneSecond());
    ASSERT_TRUE(WaitFor([&] { return block->GetMarkCountLocked() >= 1; }));

    // An empty box asks for the text; the recording goes on while the dialog is
    // open, and the mark keeps the moment of the press. An empty answer is "mark".
    const int32_t pressedAt = Module().GetRecordedPointCount();
    bar.m_ask_mark_text = [&](wxString& text) {
        AdvanceOneSecond();
        text.clear();
        return true;
    };
    ASSERT_TRUE(bar.AddMarkFromBar(wxString(), CMarksBar::STATE_RECORDING, true, redraw));
    EXPECT_TRUE(redraw); // the display is paused: the window redraws itself
    ASSERT_TRUE(AdvanceOneSecond());
    ASSERT_TRUE(WaitFor([&] { return block->GetMarkCountLocked() >= 2; }));

    // Previewing and stopping add nothing.
    EXPECT_TRUE(bar.AddMarkFromBar(wxT("preview"), CMarksBar::STATE_PREVIEW, false, redraw));
    EXPECT_TRUE(bar.AddMarkFromBar(wxT("stopping"), CMarksBar::STATE_STOPPING, false, redraw));
    ASSERT_TRUE(AdvanceOneSecond());
    ASSERT_EQ(m_doc->Stop(), 0);

    COnlineBlock& recorded = Module().GetBlockList().back();
    EXPECT_EQ(recorded.GetMarks().size(), 2u);
    const CMark* door = FindMark(recorded, wxT("Door"));
    const CMark* asked = FindMark(recorded, wxT("mark"));
    ASSERT_NE(door, nullptr);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(door->GetDatapointIndex(), typedAt);
    EXPECT_EQ(asked->GetDatapointIndex(), pressedAt);
    EXPECT_EQ(door->GetKind(), CMarksBar::KIND_TYPED);

    const wxString path = wxString::FromUTF8((m_dir.Path() / "typed.kymdata").string());
    ASSERT_EQ(m_doc->SaveFile(path, false, false), 0);
    bool mismatch = false;
    ASSERT_EQ(m_doc->LoadFile(path, &mismatch, false, false), 0);
    ASSERT_EQ(Module().GetBlockList().size(), 1u);
    COnlineBlock& loaded = Module().GetBlockList().front();
    ASSERT_NE(FindMark(loaded, wxT("Door")), nullptr);
    ASSERT_NE(FindMark(loaded, wxT("mark")), nullptr);
    EXPECT_EQ(FindMark(loaded, wxT("Door"))->GetDatapointIndex(), typedAt);
    EXPECT_EQ(FindMark(loaded, wxT("mark"))->GetDatapointIndex(), pressedAt);
}

TEST_F(MarksBarTest, TextsGetTheChannelSuffixUnlessTheyNameAChannelAndLoseThePresetHint)
{
    CMarksBar bar(*m_doc);
    m_doc->ResolveViewChannels();
    CDisplayChannel* channel = nullptr;
    int mapped = -1;
    for (const Dspl_Channel_info& entry : m_doc->GetCurrentView().m_chart_channels)
        if (entry.m_display_channel && entry.m_display_channel->GetSettings())
        {
            channel = entry.m_display_channel;
            mapped = entry.m_channel;
            break;
        }
    ASSERT_NE(channel, nullptr);
    channel->GetSettings()->SetLabel(wxT("C2"));

    // The channel menu lists the view's channels by label.
    std::unique_ptr<wxMenu> menu(bar.BuildMarkChannelMenu());
    ASSERT_NE(menu->FindItem(CMarksBar::ID_FIRST_CHANNEL + mapped), nullptr);
    EXPECT_EQ(menu->GetLabelText(CMarksBar::ID_FIRST_CHANNEL + mapped), wxT("C2"));

    EXPECT_EQ(bar.ChooseMarkChannel(CMarksBar::ID_FIRST_CHANNEL + mapped), wxT("C2"));
    EXPECT_EQ(bar.GetMarkChannel(), mapped);
    struct Case
    {
        const wchar_t* box;
        const wchar_t* composed;
    };
    for (const Case& c : {Case{L"Door", L"Door^C2"}, Case{L"Door^A1", L"Door^A1"}, Case{L"", L"^C2"}})
        EXPECT_EQ(bar.ComposeBarText(c.box), wxString(c.composed)) << c.box;

    EXPECT_EQ(bar.ChooseMarkChannel(CMarksBar::ID_CHANNEL_ALL), wxT("All"));
    EXPECT_EQ(bar.GetMarkChannel(), -1);
    EXPECT_EQ(bar.ComposeBarText(wxT("Door")), wxT("Door"));

    for (const Case& c : {Case{L"Stim    (F2)", L"Stim "}, Case{L"    (F2)", L"    (F2)"}, Case{L"Plain", L"Plain"},
                          Case{L"A   (F1)", L"A   (F1)"}})
        EXPECT_EQ(CMarksBar::StripPresetHint(c.box), wxString(c.composed)) << c.box;

    // Offline the hint is cut before the mark is added at the cursor.
    RecordWithMarks({});
    bool redraw = false;
    wxString text = wxT("Stim    (F2)");
    ASSERT_TRUE(bar.EditMarkText(text, CMarksBar::STATE_IDLE, false, redraw));
    EXPECT_EQ(text, wxT("Stim "));
    EXPECT_TRUE(redraw);
    EXPECT_NE(FindMark(Module().GetBlockList().back(), wxT("Stim ")), nullptr);
}

TEST_F(MarksBarTest, OfflineErrorsAreShownAndTheBoxKeepsItsText)
{
    // Offline the mark goes to the first cursor; without one it is refused.
    RecordWithMarks({});
    CMarksBar bar(*m_doc);
    std::vector<wxString> shown;
    bar.m_show_message = [&](const wxString& message) { shown.push_back(message); };
    DisplayState().SetCursorIndices(-1, -1, false);
    bool redraw = false;
    EXPECT_FALSE(bar.AddMarkFromBar(wxT("nocursor"), CMarksBar::STATE_IDLE, false, redraw));
    EXPECT_FALSE(redraw);
    EXPECT_EQ(shown, (std::vector<wxString>{GetErrorText(vgf::ERR_NO_CURSOR_FOR_MARK)}));
    EXPECT_EQ(FindMark(Module().GetBlockList().back(), wxT("nocursor")), nullptr);

    DisplayState().SetCursorIndices(100, 200, false);
    EXPECT_TRUE(bar.AddMarkFromBar(wxT("atcursor"), CMarksBar::STATE_IDLE, false, redraw));
    EXPECT_TRUE(redraw);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_NE(FindMark(Module().GetBlockList().back(), wxT("atcursor")), nullptr);
}

TEST_F(MarksBarTest, MarksMenuFiltersButKeepsTheIdsOfTheMarkVector)
{
    RecordWithMarks({{wxT("Stim 1"), 100}, {wxT("Rest"), 200}, {wxT("Stim 2"), 300}, {wxT("stim low"), 400}});
    CMarksBar bar(*m_doc);
    const auto& marks = m_doc->GetMarks(false);
    ASSERT_EQ(marks.size(), 4u);
    auto idOf = [&](const wxString& text) {
        for (size_t i = 0; i < marks.size(); ++i)
            if (marks[i].m_mark_value == text)
                return CMarksBar::ID_FIRST_GOTO_MARK + static_cast<int>(i);
        return -1;
    };

    EXPECT_EQ(bar.ListedMarkIds(true).size(), 4u);
    bar.SetFilter(wxT("Stim"));
    EXPECT_EQ(bar.ListedMarkIds(true), (std::vector<int>{idOf(wxT("Stim 1")), idOf(wxT("Stim 2"))}));
    std::unique_ptr<wxMenu> idle(bar.BuildMarksMenu(true));
    EXPECT_EQ(idle->GetMenuItemCount(), 5u + 1u + 2u);
    EXPECT_EQ(idle->GetLabelText(idOf(wxT("Stim 2"))), wxT("Stim 2"));

    // While recording only the five fixed items.
    std::unique_ptr<wxMenu> recording(bar.BuildMarksMenu(false));
    EXPECT_EQ(recording->GetMenuItemCount(), 5u);

    // Cancelling the filter question clears the filter.
    bar.AskFilter();
    EXPECT_TRUE(bar.GetFilter().empty());

    // Go to mark centres the display on it, only while idle.
    ASSERT_EQ(m_doc->SetDisplayTime(0.2), 0);
    EXPECT_FALSE(bar.GoToMark(idOf(wxT("Stim 2")), false));
    EXPECT_FALSE(bar.GoToMark(CMarksBar::ID_FIRST_GOTO_MARK + 50, true));
    ASSERT_TRUE(bar.GoToMark(idOf(wxT("Stim 2")), true));
    EXPECT_NEAR(m_doc->GetDisplayStartTime(), 0.3 - 0.1, 1e-6);
}

TEST_F(MarksBarTest, PresetsAreAddedAndDeletedOnlyForASelection)
{
    CMarksBar bar(*m_doc);
    wxArrayString& presets = m_doc->GetPresetMarks();
    presets.Clear();
    bar.AddPreset(wxT("Stim    (F2)"));
    bar.AddPreset(wxString());
    ASSERT_EQ(presets.size(), 2u);
    bar.DeletePreset(-1);
    bar.DeletePreset(2);
    EXPECT_EQ(presets.size(), 2u);
    bar.DeletePreset(0);
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_TRUE(presets[0].empty());
}

TEST_F(MarksBarTest, LabelsGoToMarksWithoutChannelInsideTheDisplayAtMostSixtyFour)
{
    CMarksBar bar(*m_doc);
    ASSERT_EQ(m_doc->SetDisplayTime(1.0), 0);
    const double points = m_doc->GetDisplayTime() * Module().GetCurrentMaxSpeed();
    ASSERT_GT(points, 0.0);
    CMarkList& list = Module().GetMarkList();
    list.clear();
    auto add = [&](const wxString& text, int index, int channel) {
        CMark mark(text, 0, index, channel, false, 0);
        mark.SetDisplayIndex(index);
        list.push_back(mark);
    };
    add(wxT("left"), -10, -1);        // left of the display: no label
    add(wxT("onchannel"), 10, 3);     // drawn in its chart, not as a label
    add(wxT("first"), static_cast<int>(points / 2), -1);
    for (int i = 0; i < 70; ++i)
        add(wxString::Format(wxT("m%d"), i), i, -1);

    const auto places = bar.PlaceMarkLabels(1055, 55.0, wxPoint(3, 40));
    ASSERT_EQ(places.size(), static_cast<size_t>(CMarksBar::MAX_MARK_LABELS));
    EXPECT_EQ(places[0].m_text, wxT("first"));
    // Usable width 1000 from x 3 + 55: the middle of the display at 558.
    EXPECT_EQ(places[0].m_position, wxPoint(static_cast<int>(1000.0 * static_cast<int>(points / 2) / points + 58), 40));
    // The left mark counts for the label commands though it shows no label.
    EXPECT_EQ(places[0].m_mark_index, 1);
    EXPECT_EQ(places[1].m_text, wxT("m0"));
    EXPECT_EQ(places.back().m_text, wxT("m62"));
}

}  // namespace MarksBarTestFile
