// Tools > Find, Find Next and Go To Time, and the marks commands of the View
// menu and the function keys, driven through the real frame: the display and
// the cursors the user sees move to what was asked for, typed times are
// checked, and marks reach the recorded data and the labels below the charts.
#include "frame/MainFrame.h"

#include "DialogAnswers.h"
#include "ScriptedFrameFixture.h"
#include "Vellograf/mainwin/FrameDocumentFixture.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "channels/Mark.h"
#include "charts/KymChGraph.h"
#include "datamodule/DataModule.h"
#include "analysis/FindDialog.h"
#include "shared/FrameIds.h"
#include "frame/GoToTimeDialog.h"
#include "frame/MarksDialog.h"
#include "mainwin/MainChartPanel.h"
#include "mainwin/MultiButton.h"
#include "mainwin/ProMainWindow.h"
#include "support/CapturingLog.h"
#include "support/KeyboardGrab.h"

#include <wx/grid.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace FindGoToMarksCommandsTestFile
{

namespace
{
using CFindMarksAnswers = CDialogAnswers;

template <class T>
T* FindDialogControl(wxWindow* dialog, int id)
{
    return dynamic_cast<T*>(dialog->FindWindow(id));
}

// Types the four fields of the go-to-time dialog and presses its OK button:
// the dialog's answer is OK only when the button ended it.
CFindMarksAnswers::Answer TypeTime(const wxString& d, const wxString& h, const wxString& m, const wxString& s)
{
    return [=](wxDialog* dialog) {
        auto* go = dynamic_cast<CGoToTimeDialog*>(dialog);
        if (!go)
            return static_cast<int>(wxID_CANCEL);
        go->GetDaysField()->ChangeValue(d);
        go->GetHoursField()->ChangeValue(h);
        go->GetMinutesField()->ChangeValue(m);
        go->GetSecondsField()->ChangeValue(s);
        // A dialog that is not shown cannot end: a refused press leaves its
        // return code unset, an accepted one asks to end with OK.
        go->SetReturnCode(wxID_NONE);
        wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
        press.SetEventObject(go->FindWindow(wxID_OK));
        go->ProcessWindowEvent(press);
        return go->GetReturnCode() == wxID_OK ? static_cast<int>(wxID_OK) : static_cast<int>(wxID_CANCEL);
    };
}

constexpr auto EnterMarkText = &CDialogAnswers::EnterText;

// A stored recording of 100 s at 100 Hz on analog channel 0, started at
// 2026-03-02 10:00:00, with marks at 20 s ("stim A"), 40 s ("rest") and 60 s
// ("stim B"), shown 10 s wide from its start.
class FindGoToCommandsTest : public CScriptedFrameFixture
{
protected:
    static constexpr double RATE = 100.0;
    static constexpr int POINTS = 10000;

    void SetUp() override
    {
        CScriptedFrameFixture::SetUp();
        CAcquisitionSettings s;
        s.m_ain_settings.assign(1, CChannelUnitsSettings());
        s.m_analog_used = 1;
        s.m_displayed.set(0);
        s.m_speed = RATE;
        s.SetPointCount(POINTS);
        s.SetStartTime(wxDateTime(2, wxDateTime::Mar, 2026, 10, 0, 0));
        COnlineBlock& block = Module().GetBlockList().emplace_back();
        block.GetAcquisitionSettings() = s;
        block.SetBlockNumber(0);
        block.CreateChannels();
        ASSERT_NE(block.FindDataChannel(0), nullptr);
        block.FindDataChannel(0)->GetSamplesForWriting().assign(POINTS, 1.0f);
        ASSERT_EQ(block.CBlock::AddMark(wxT("stim A"), 2000, -1), 0);
        ASSERT_EQ(block.CBlock::AddMark(wxT("rest"), 4000, -1), 0);
        ASSERT_EQ(block.CBlock::AddMark(wxT("stim B"), 6000, -1), 0);
        Module().UpdateBlockList();
        m_doc->SetAcquisitionSettings(s, false, true);
        m_doc->SetDisplayStartTime(0.0);
        ASSERT_EQ(m_doc->SetDisplayTime(10.0), 0);
        ASSERT_NEAR(Module().GetTotalTime(), 100.0, 1e-9);
        ASSERT_NEAR(Module().GetDisplayWidth(), 10.0, 1e-9);
    }

    // Seconds of the recording at the two cursors the charts show.
    std::pair<double, double> CursorTimes()
    {
        int32_t c1 = 0;
        int32_t c2 = 0;
        DisplayState().GetCursorIndexRange(&c1, &c2);
        return {c1 / RATE + Module().GetDisplayStart(), c2 / RATE + Module().GetDisplayStart()};
    }

    CFindMarksAnswers m_answers;
};
} // namespace

TEST(GoToTimeDialogTest, TypedFieldsGiveSecondsOrAClearRefusal)
{
    struct Case
    {
        const char *days, *hours, *minutes, *seconds;
        bool valid;
        int32_t total;
        const char* named;   // the field the refusal names
    };
    const Case cases[] = {
        {"0", "0", "0", "0", true, 0, ""},
        {"1", "2", "3", "4", true, 93784, ""},      // 86400 + 7200 + 180 + 4
        {"0", "0", "75", "0", true, 4500, ""},      // no field is limited to its natural range
        {"0", "1", "15", "0", true, 4500, ""},
        {" 0 ", "+0", "1", "-30", true, 30, ""},    // blanks and signs
        {"0", "0", "5x", "0", false, 0, "min"},
        {"0", "abc", "0", "0", false, 0, "hrs"},
        {"", "0", "0", "0", false, 0, "days"},
        {"0", "0", "0", "1.5", false, 0, "sec"},
        {"30000", "0", "0", "0", false, 0, ""},     // beyond 32-bit seconds
        {"99999999999999999999", "0", "0", "0", false, 0, "days"},
    };
    for (const Case& c : cases)
    {
        wxString error;
        const std::optional<int32_t> total = CGoToTimeDialog::TotalSeconds(c.days, c.hours, c.minutes, c.seconds, error);
        SCOPED_TRACE(wxString::Format("%s|%s|%s|%s", c.days, c.hours, c.minutes, c.seconds).ToStdString());
        ASSERT_EQ(total.has_value(), c.valid);
        if (c.valid)
        {
            EXPECT_EQ(*total, c.total);
            EXPECT_TRUE(error.empty());
        }
        else
        {
            EXPECT_FALSE(error.empty());
            EXPECT_TRUE(error.Contains(c.named)) << error;
        }
    }
}

TEST_F(FindGoToCommandsTest, GoToTimeCentresTheDisplayAndRefusesBadFields)
{
    // 50 s after the start: centred, the cursors at a third and two thirds.
    m_answers.answers.push_back(TypeTime("0", "0", "0", "50"));
    Command(ID_GO_TO_TIME);
    ASSERT_EQ(m_answers.titles.size(), 1u);
    EXPECT_EQ(m_answers.titles[0], "GoToTime Dialog");
    EXPECT_NEAR(Module().GetDisplayStart(), 45.0, 0.011);
    EXPECT_NEAR(Module().GetDisplayWidth(), 10.0, 1e-9);
    auto [t1, t2] = CursorTimes();
    EXPECT_NEAR(t1, 45.0 + 3.3, 0.02);
    EXPECT_NEAR(t2, 45.0 + 6.6, 0.02);

    // 1 min 15 s: the same field arithmetic the user expects.
    m_answers.answers.push_back(TypeTime("0", "0", "1", "15"));
    Command(ID_GO_TO_TIME);
    EXPECT_NEAR(Module().GetDisplayStart(), 70.0, 0.011);

    // A field that is not a whole number: the dialog says which and stays
    // open; nothing moves.
    m_answers.answers.push_back(TypeTime("0", "0", "5x", "0"));
    Command(ID_GO_TO_TIME);
    ASSERT_EQ(m_answers.messages.size(), 1u);
    EXPECT_TRUE(m_answers.messages[0].Contains("5x")) << m_answers.messages[0];
    EXPECT_TRUE(m_answers.messages[0].Contains("min")) << m_answers.messages[0];
    EXPECT_NEAR(Module().GetDisplayStart(), 70.0, 0.011);

    // Before the recording's start: no position, nothing moves, no message.
    m_answers.answers.push_back(TypeTime("0", "0", "0", "-10"));
    Command(ID_GO_TO_TIME);
    EXPECT_EQ(m_answers.messages.size(), 1u);
    EXPECT_NEAR(Module().GetDisplayStart(), 70.0, 0.011);

    // After its end: the end of the recording is shown.
    m_answers.answers.push_back(TypeTime("1", "0", "0", "0"));
    Command(ID_GO_TO_TIME);
    EXPECT_GE(Module().GetDisplayStart() + Module().GetDisplayWidth(), 100.0 - 0.011);
    EXPECT_LT(Module().GetDisplayStart(), 100.0);
}

TEST_F(FindGoToCommandsTest, FindShowsTheMarkedRegionsAndFindNextTheFollowingOne)
{
    // The user picks "Mark" mode: marks containing "stim", from 1 s before to
    // 2 s after each.
    m_answers.answers.push_back([](wxDialog* dialog) {
        auto* find = dynamic_cast<CFindDialog*>(dialog);
        if (!find)
            return static_cast<int>(wxID_CANCEL);
        find->SelectFindMode(CFindDialog::MODE_MARK);
        FindDialogControl<wxTextCtrl>(find, CFindDialog::ID_MARK_TEXT)->ChangeValue("stim");
        FindDialogControl<wxSpinCtrlDouble>(find, CFindDialog::ID_MARK_BEFORE)->SetValue(1.0);
        FindDialogControl<wxSpinCtrlDouble>(find, CFindDialog::ID_MARK_AFTER)->SetValue(2.0);
        // Find searches once: no repeat section.
        EXPECT_FALSE(find->FindWindow(CFindDialog::ID_REPEAT_PANEL)->IsShown());
        return static_cast<int>(wxID_OK);
    });
    Command(ID_FIND);
    ASSERT_EQ(m_answers.titles.size(), 1u);
    EXPECT_EQ(m_answers.titles[0], "Find Dialog");
    auto [a1, a2] = CursorTimes();
    EXPECT_NEAR(a1, 19.0, 0.02);
    EXPECT_NEAR(a2, 22.0, 0.02);
    // The 3 s region in the middle of the 10 s display.
    EXPECT_NEAR(Module().GetDisplayStart(), 20.5 - 5.0, 0.02);
    EXPECT_EQ(Module().GetFindCalculation().m_repeat_count, 1);

    Command(ID_FIND_NEXT);
    auto [b1, b2] = CursorTimes();
    EXPECT_NEAR(b1, 59.0, 0.02);
    EXPECT_NEAR(b2, 62.0, 0.02);
    EXPECT_NEAR(Module().GetDisplayStart(), 60.5 - 5.0, 0.02);

    // No further "stim": display and cursors stay.
    const double start = Module().GetDisplayStart();
    Command(ID_FIND_NEXT);
    auto [c1, c2] = CursorTimes();
    EXPECT_NEAR(c1, 59.0, 0.02);
    EXPECT_NEAR(c2, 62.0, 0.02);
    EXPECT_DOUBLE_EQ(Module().GetDisplayStart(), start);

    // Cancel keeps the stored settings and the display.
    Command(ID_FIND);
    EXPECT_EQ(m_answers.titles.size(), 2u);
    EXPECT_EQ(Module().GetFindCalculation().m_cursor1.mark_text, "stim");
    EXPECT_DOUBLE_EQ(Module().GetDisplayStart(), start);
}

// Auto Find's "Repeat Until" Number as the user set it comes back in its dialog
// after a Find... in between (Find itself searches once).
TEST_F(FindGoToCommandsTest, AFindInBetweenKeepsAutoFindsNumber)
{
    constexpr int AUTO_FIND = 11121;
    auto repeatCount = [](wxDialog* dialog) {
        return FindDialogControl<wxSpinCtrl>(dialog, CFindDialog::ID_REPEAT_COUNT);
    };
    for (int visit = 0; visit < 2; ++visit)
    {
        SCOPED_TRACE(visit);
        // Auto Find: mark mode on "stim", Number 4, OK (two regions are found).
        m_answers.answers.push_back([&](wxDialog* dialog) {
            auto* find = dynamic_cast<CFindDialog*>(dialog);
            if (!find)
                return static_cast<int>(wxID_CANCEL);
            find->SelectFindMode(CFindDialog::MODE_MARK);
            FindDialogControl<wxTextCtrl>(find, CFindDialog::ID_MARK_TEXT)->ChangeValue("stim");
            FindDialogControl<wxComboBox>(find, CFindDialog::ID_REPEAT_MODE)->SetSelection(0);
            repeatCount(find)->SetValue(4);
            return static_cast<int>(wxID_OK);
        });
        Command(AUTO_FIND);
        // Find..., OK.
        m_answers.answers.push_back([](wxDialog* dialog) {
            return static_cast<int>(dynamic_cast<CFindDialog*>(dialog) ? wxID_OK : wxID_CANCEL);
        });
        Command(ID_FIND);
        // Auto Find again: the Number reads 4.
        int shown = -1;
        m_answers.answers.push_back([&](wxDialog* dialog) {
            if (dynamic_cast<CFindDialog*>(dialog))
                shown = repeatCount(dialog)->GetValue();
            return static_cast<int>(wxID_CANCEL);
        });
        Command(AUTO_FIND);
        EXPECT_EQ(shown, 4);
        EXPECT_EQ(Module().GetFindCalculation().m_repeat_count, 4);
    }
}

TEST_F(FindGoToCommandsTest, CtrlFIsFindNextNotFind)
{
    CFindCalculation find;
    find.m_cursor1.rule = 4;
    find.m_cursor1.mark_text = "stim";
    find.m_cursor2.time = 1.0f;
    Module().SetFindCalculation(find);
    const_cast<CFindCalculation&>(Module().GetFindCalculation()).m_dialog_mode = 1;
    m_frame->Show();
    {
        CScopedKeyboardGrab grab(*m_frame);
        ASSERT_TRUE(grab.IsHeld()) << "the keyboard could not be grabbed";
        m_frame->Raise();
        m_frame->GetProMainWindow()->GetChartPanel()->SetFocus();
        for (int i = 0; i < 10; ++i)
            wxTheApp->Yield(true);
        ASSERT_TRUE(grab.Send([](wxUIActionSimulator& keys) { return keys.Char('f', wxMOD_CONTROL); }));
        for (int i = 0; i < 6000 && CursorTimes().first < 19.0; ++i)
        {
            wxTheApp->Yield(true);
            wxMilliSleep(10);
        }
    }
    EXPECT_TRUE(m_answers.titles.empty()) << "a dialog opened: " << m_answers.titles.front();
    auto [t1, t2] = CursorTimes();
    EXPECT_NEAR(t1, 20.0, 0.02);
    EXPECT_NEAR(t2, 21.0, 0.02);
}

TEST_F(FindGoToCommandsTest, FindDialogTurnsItsSimpleModesIntoCursorRules)
{
    CFindDialog dialog(m_frame, 10000, "Find Dialog", wxDefaultPosition, wxSize(700, 600),
                       wxCAPTION | wxRESIZE_BORDER);
    dialog.ReadSettingsFromDocument(m_doc.get());
    // Time: "Select" 30 seconds every 2 minutes.
    FindDialogControl<wxSpinCtrlDouble>(&dialog, CFindDialog::ID_TIME_SELECT)->SetValue(30.0);
    FindDialogControl<wxSpinCtrlDouble>(&dialog, CFindDialog::ID_TIME_EVERY)->SetValue(2.0);
    FindDialogControl<wxChoice>(&dialog, CFindDialog::ID_TIME_EVERY_UNIT)->SetSelection(1);
    dialog.GetSettings();
    {
        const CFindCalculation& f = dialog.GetFindCalculation();
        EXPECT_EQ(f.m_cursor1.rule, 0);
        EXPECT_FLOAT_EQ(f.m_cursor1.time, 120.0f);
        EXPECT_EQ(f.m_cursor2.rule, 0);
        EXPECT_FLOAT_EQ(f.m_cursor2.time, 30.0f);
    }
    // Mark: 2 s before, 3 s after.
    dialog.SelectFindMode(CFindDialog::MODE_MARK);
    FindDialogControl<wxSpinCtrlDouble>(&dialog, CFindDialog::ID_MARK_BEFORE)->SetValue(2.0);
    FindDialogControl<wxSpinCtrlDouble>(&dialog, CFindDialog::ID_MARK_AFTER)->SetValue(3.0);
    dialog.GetSettings();
    {
        const CFindCalculation& f = dialog.GetFindCalculation();
        EXPECT_EQ(f.m_cursor1.rule, 4);
        EXPECT_FLOAT_EQ(f.m_cursor1.time, -2.0f);
        EXPECT_EQ(f.m_cursor2.rule, 0);
        EXPECT_FLOAT_EQ(f.m_cursor2.time, 5.0f);
    }
    // Through "Advanced" and back: the Mark panel shows 2 and 3 again.
    dialog.SelectFindMode(CFindDialog::MODE_ADVANCED);
    EXPECT_TRUE(dialog.FindWindow(10029)->GetParent()->IsShown());
    EXPECT_FALSE(dialog.FindWindow(10036)->IsShown());
    EXPECT_FALSE(dialog.FindWindow(10041)->IsShown());
    dialog.SelectFindMode(CFindDialog::MODE_MARK);
    EXPECT_DOUBLE_EQ(FindDialogControl<wxSpinCtrlDouble>(&dialog, CFindDialog::ID_MARK_BEFORE)->GetValue(), 2.0);
    EXPECT_DOUBLE_EQ(FindDialogControl<wxSpinCtrlDouble>(&dialog, CFindDialog::ID_MARK_AFTER)->GetValue(), 3.0);
    // In "Advanced" an offset of +1.5 for cursor 1 shows as 0 s before the mark.
    dialog.SelectFindMode(CFindDialog::MODE_ADVANCED);
    FindDialogControl<wxSpinCtrlDouble>(&dialog, CFindDialog::ID_CURSOR1_OFFSET)->SetValue(1.5);
    dialog.SelectFindMode(CFindDialog::MODE_MARK);
    EXPECT_DOUBLE_EQ(FindDialogControl<wxSpinCtrlDouble>(&dialog, CFindDialog::ID_MARK_BEFORE)->GetValue(), 0.0);
}

TEST_F(FindGoToCommandsTest, FindSettingsFilesKeepTheSearch)
{
    const wxString base = wxString::FromUTF8((m_dir.Path() / "around").string());
    {
        CFindDialog dialog(m_frame, 10000, "Find Dialog", wxDefaultPosition, wxSize(700, 600), wxCAPTION);
        dialog.ReadSettingsFromDocument(m_doc.get());
        dialog.SelectFindMode(CFindDialog::MODE_MARK);
        FindDialogControl<wxTextCtrl>(&dialog, CFindDialog::ID_MARK_TEXT)->ChangeValue("stim");
        FindDialogControl<wxSpinCtrlDouble>(&dialog, CFindDialog::ID_MARK_BEFORE)->SetValue(1.0);
        FindDialogControl<wxSpinCtrlDouble>(&dialog, CFindDialog::ID_MARK_AFTER)->SetValue(2.0);
        dialog.GetSettings();
        // Another extension is replaced by the settings file's own.
        ASSERT_TRUE(dialog.SaveSettingsFile(base + ".txt"));
    }
    EXPECT_FALSE(wxFileExists(base + ".txt"));
    ASSERT_TRUE(wxFileExists(base + ".kymfind"));
    ASSERT_TRUE(wxCopyFile(base + ".kymfind", base + ".KYMFIND"));

    CFindDialog dialog(m_frame, 10000, "Find Dialog", wxDefaultPosition, wxSize(700, 600), wxCAPTION);
    dialog.ReadSettingsFromDocument(m_doc.get());
    EXPECT_FALSE(dialog.LoadSettingsFile(base + ".KYMFIND"));
    EXPECT_EQ(FindDialogControl<wxChoice>(&dialog, CFindDialog::ID_MODE)->GetSelection(), CFindDialog::MODE_TIME);
    ASSERT_TRUE(dialog.LoadSettingsFile(base + ".kymfind"));
    EXPECT_EQ(FindDialogControl<wxChoice>(&dialog, CFindDialog::ID_MODE)->GetSelection(), CFindDialog::MODE_MARK);
    EXPECT_EQ(FindDialogControl<wxTextCtrl>(&dialog, CFindDialog::ID_MARK_TEXT)->GetValue(), "stim");
    EXPECT_DOUBLE_EQ(FindDialogControl<wxSpinCtrlDouble>(&dialog, CFindDialog::ID_MARK_BEFORE)->GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(FindDialogControl<wxSpinCtrlDouble>(&dialog, CFindDialog::ID_MARK_AFTER)->GetValue(), 2.0);
    dialog.SaveSettingsToDocument(m_doc.get());
    // The loaded search finds the first "stim" region.
    Command(ID_FIND_NEXT);
    auto [t1, t2] = CursorTimes();
    EXPECT_NEAR(t1, 19.0, 0.02);
    EXPECT_NEAR(t2, 22.0, 0.02);
}

TEST_F(FindGoToCommandsTest, ThresholdsOutsideTheChannelsShownRangeStartInItsMiddle)
{
    std::map<int, wxString> titles;
    m_doc->GetChannelTitleMap(titles);
    ASSERT_FALSE(titles.empty());
    const int mapped = titles.begin()->first;
    const CDisplayChannel* channel = m_doc->FindDsplChannelByMappedIndex(mapped);
    ASSERT_NE(channel, nullptr);
    const double top = channel->GetYMax();
    const double bottom = channel->GetYMin();
    ASSERT_GT(top, bottom);
    CFindCalculation find;
    find.m_cursor1.rule = 5; // next maximum
    find.m_cursor1.channel = mapped;
    find.m_cursor1.high_threshold = static_cast<float>(top + 10.0 * (top - bottom));
    find.m_cursor1.low_threshold = static_cast<float>(bottom + 0.25 * (top - bottom));
    Module().SetFindCalculation(find);

    CFindDialog dialog(m_frame, 10000, "Find Dialog", wxDefaultPosition, wxSize(700, 600), wxCAPTION);
    dialog.ReadSettingsFromDocument(m_doc.get());
    dialog.SelectFindMode(CFindDialog::MODE_ADVANCED);
    FindDialogControl<wxComboBox>(&dialog, CFindDialog::ID_CURSOR1_RULE)->SetSelection(5);
    wxCommandEvent chosen(wxEVT_COMBOBOX, CFindDialog::ID_CURSOR1_RULE);
    chosen.SetEventObject(dialog.FindWindow(CFindDialog::ID_CURSOR1_RULE));
    dialog.FindWindow(CFindDialog::ID_CURSOR1_RULE)->ProcessWindowEvent(chosen);
    EXPECT_TRUE(dialog.FindWindow(CFindDialog::ID_CURSOR1_HIGH)->IsShown());
    EXPECT_NEAR(FindDialogControl<wxSpinCtrlDouble>(&dialog, CFindDialog::ID_CURSOR1_HIGH)->GetValue(), (top + bottom) / 2.0,
                0.001);
    EXPECT_NEAR(FindDialogControl<wxSpinCtrlDouble>(&dialog, CFindDialog::ID_CURSOR1_LOW)->GetValue(),
                bottom + 0.25 * (top - bottom), 0.001);
    EXPECT_EQ(FindDialogControl<wxComboBox>(&dialog, CFindDialog::ID_CURSOR1_CHANNEL)->GetValue(), titles.begin()->second);
}

TEST_F(FindGoToCommandsTest, FindAndGoToTimeOpenNothingOnAnEmptyDocument)
{
    Module().GetBlockList().clear();
    Module().UpdateBlockList();
    ASSERT_LE(Module().GetTotalTime(), 0.0);
    Command(ID_FIND);
    Command(ID_GO_TO_TIME);
    EXPECT_TRUE(m_answers.titles.empty());
}

namespace
{
// Selects the table rows of the marks dialog, presses one of its buttons, and
// ends the dialog with the answer (or with what the button left).
CFindMarksAnswers::Answer InMarksDialog(std::vector<int> rows, int button, int answer)
{
    return [rows, button, answer](wxDialog* dialog) {
        auto* marks = dynamic_cast<CMarksDialog*>(dialog);
        if (!marks)
            return static_cast<int>(wxID_CANCEL);
        marks->GetMarksSheet()->ClearSelection();
        for (int row : rows)
            marks->GetMarksSheet()->SelectRow(row, true);
        if (button != wxID_NONE)
            ClickButton(marks, button);
        return answer == wxID_NONE ? marks->GetReturnCode() : answer;
    };
}
} // namespace

TEST_F(FindGoToCommandsTest, MarksDialogDeletesOnOkOnlyAndGoesToTheChosenMarks)
{
    auto texts = [&] {
        std::vector<wxString> marks;
        for (const CMark& mark : Module().GetBlockList().front().GetMarks())
            marks.push_back(mark.GetMarkValue());
        return marks;
    };
    // Delete "stim A" and "stim B", then Cancel: all three stay.
    const bool modifiedBefore = Module().IsModified();
    m_answers.answers.push_back(InMarksDialog({0, 2}, CMarksDialog::ID_DELETE, wxID_CANCEL));
    m_answers.answers.push_back(CFindMarksAnswers::Reply(wxID_YES));
    Command(ID_MARKS_DIALOG);
    ASSERT_GE(m_answers.titles.size(), 1u);
    EXPECT_EQ(m_answers.titles[0], "Marks Dialog");
    EXPECT_EQ(texts(), (std::vector<wxString>{"stim A", "rest", "stim B"}));
    EXPECT_EQ(Module().IsModified(), modifiedBefore);

    // The same with OK: only "rest" is left, and the document is changed.
    m_answers.answers.push_back(InMarksDialog({0, 2}, CMarksDialog::ID_DELETE, wxID_OK));
    m_answers.answers.push_back(CFindMarksAnswers::Reply(wxID_YES));
    Command(ID_MARKS_DIALOG);
    EXPECT_EQ(texts(), (std::vector<wxString>{"rest"}));
    EXPECT_TRUE(Module().IsModified());

    // Go To Mark on the one row: the display is centred on 40 s, 10 s wide.
    m_answers.answers.push_back(InMarksDialog({0}, CMarksDialog::ID_GO_TO_MARK, wxID_NONE));
    Command(ID_MARKS_DIALOG);
    EXPECT_NEAR(Module().GetDisplayStart(), 35.0, 0.011);
    EXPECT_NEAR(Module().GetDisplayWidth(), 10.0, 1e-9);
}

TEST_F(FindGoToCommandsTest, MarksDialogShowsTheStretchBetweenTwoMarksAndKeepsThePresets)
{
    m_answers.answers.push_back([](wxDialog* dialog) {
        auto* marks = dynamic_cast<CMarksDialog*>(dialog);
        if (!marks)
            return static_cast<int>(wxID_CANCEL);
        dynamic_cast<wxTextCtrl*>(marks->FindWindow(CMarksDialog::ID_PRESET_TEXT))->ChangeValue("Bolus");
        ClickButton(marks, CMarksDialog::ID_ADD_PRESET);
        marks->GetMarksSheet()->SelectRow(0);
        marks->GetMarksSheet()->SelectRow(2, true);
        ClickButton(marks, CMarksDialog::ID_GO_TO_MARK);
        return marks->GetReturnCode();
    });
    const size_t presetsBefore = m_doc->GetPresetMarks().size();
    Command(ID_MARKS_DIALOG);
    EXPECT_NEAR(Module().GetDisplayStart(), 20.0, 0.011);
    EXPECT_NEAR(Module().GetDisplayWidth(), 40.0, 0.011);
    const wxArrayString presets = m_doc->GetPresetMarks();
    ASSERT_EQ(presets.size(), presetsBefore + 1);
    EXPECT_EQ(presets.Last(), "Bolus");
}

namespace
{
// The recording window over the simulated recorder: marks while recording and
// on the stored recording.
class MarksCommandsTest : public CFrameDocumentFixture
{
protected:
    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        m_window = MakeRecordingWindowFrame();
        ASSERT_NE(m_window, nullptr);
        PlugRecorder();
        ShowEveryChannel();
    }
    void TearDown() override
    {
        CMark::SetImageMarksShown(true);
        CFrameDocumentFixture::TearDown();
    }

    void Advance(int seconds)
    {
        for (int s = 0; s < seconds; ++s)
        {
            const int32_t target = Module().GetRecordedPointCount() + 1000;
            m_usb->Recorders().front()->AdvanceClock(1000 * 1000);
            ASSERT_TRUE(Pump([&] { return Module().GetRecordedPointCount() >= target; }));
        }
    }

    // Records the seconds, stops, and shows the whole recording.
    void RecordAndShow(int seconds)
    {
        ASSERT_NO_FATAL_FAILURE(StartRecording());
        ASSERT_NO_FATAL_FAILURE(Advance(seconds));
        ASSERT_EQ(m_doc->Stop(), 0);
        ASSERT_TRUE(Pump([&] { return m_window->GetRecordingState() == CProMainWindow::STATE_IDLE; }));
        m_doc->SetDisplayStartTime(0.0);
        ASSERT_EQ(m_doc->SetDisplayTime(seconds), 0);
    }

    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
    }

    void Redrawn()
    {
        m_window->Redraw(false);
        Pump([&] { return !m_window->IsRedrawNeeded(); });
    }

    std::vector<wxString> LabelTexts()
    {
        std::vector<wxString> texts;
        for (int i = 0; i < m_window->GetShownMarkLabelCount(); ++i)
            if (m_window->GetMarkLabel(i)->IsShown())
                texts.push_back(m_window->GetMarkLabel(i)->GetLabel());
        return texts;
    }

    // The keyboard held for the frame with the charts focused, as after a
    // click into them; null when the keyboard could not be taken.
    std::unique_ptr<CScopedKeyboardGrab> FocusChartsForKeys()
    {
        auto grab = std::make_unique<CScopedKeyboardGrab>(*m_frame);
        if (!grab->IsHeld())
            return nullptr;
        m_frame->Raise();
        m_window->GetChartPanel()->SetFocus();
        for (int i = 0; i < 10; ++i)
            wxTheApp->Yield(true);
        return grab;
    }

    // The marks of the first block: text and sample.
    std::vector<std::pair<wxString, int32_t>> BlockMarks()
    {
        std::vector<std::pair<wxString, int32_t>> marks;
        for (const CMark& mark : Module().GetBlockList().front().GetMarks())
            marks.emplace_back(mark.GetMarkValue(), mark.GetDatapointIndex());
        return marks;
    }

    CProMainWindow* m_window = nullptr;
    CFindMarksAnswers m_answers;
};
} // namespace

TEST_F(MarksCommandsTest, MarksWhileRecordingLandAtTheMomentOfTheCommand)
{
    ASSERT_NO_FATAL_FAILURE(StartRecording());
    ASSERT_TRUE(Pump([&] { return m_window->GetRecordingState() == CProMainWindow::STATE_RECORDING; }));
    ASSERT_NO_FATAL_FAILURE(Advance(1));

    // F3's command without preset texts: "F3" now.
    const int32_t at_preset = Module().GetRecordedPointCount();
    Command(ID_FIRST_PRESET_MARK + 2);
    ASSERT_NO_FATAL_FAILURE(Advance(1));

    // Add Mark: the typed text now.
    m_answers.answers.push_back(EnterMarkText("drug A"));
    const int32_t at_typed = Module().GetRecordedPointCount();
    Command(ID_ADD_MARK);
    ASSERT_EQ(m_answers.titles.size(), 1u);
    EXPECT_EQ(m_answers.titles[0], "Add Mark Dialog");
    ASSERT_NO_FATAL_FAILURE(Advance(1));
    ASSERT_EQ(m_doc->Stop(), 0);
    ASSERT_TRUE(Pump([&] { return m_window->GetRecordingState() == CProMainWindow::STATE_IDLE; }));

    const auto marks = BlockMarks();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].first, "F3");
    // "Now" of a preset mark is the sample count plus the recorder's latency.
    EXPECT_EQ(marks[0].second, at_preset + Module().GetBlockList().front().GetDeviceLatency());
    EXPECT_EQ(marks[1].first, "drug A");
    EXPECT_EQ(marks[1].second, at_typed);

    // Both show as labels below the charts once the recording is shown.
    m_doc->SetDisplayStartTime(0.0);
    ASSERT_EQ(m_doc->SetDisplayTime(3.0), 0);
    Redrawn();
    EXPECT_EQ(LabelTexts(), (std::vector<wxString>{"F3", "drug A"}));
}

TEST_F(MarksCommandsTest, MarksOnTheStoredRecordingGoToTheFirstCursor)
{
    ASSERT_NO_FATAL_FAILURE(RecordAndShow(2));
    DisplayState().m_cursor1 = 500;
    DisplayState().m_cursor2 = 1500;
    Redrawn();

    // A preset text for index 2 replaces "F3"; index 0 keeps "F1"; the last
    // index of the range gives "Mark23".
    wxArrayString presets;
    presets.Add("baseline");
    presets.Add("wash");
    presets.Add("drug B");
    Module().SetPresetMarks(presets);
    Command(ID_FIRST_PRESET_MARK + 2);
    DisplayState().m_cursor1 = 700;
    Module().SetPresetMarks(wxArrayString());
    Command(ID_FIRST_PRESET_MARK);
    DisplayState().m_cursor1 = 900;
    Command(ID_LAST_PRESET_MARK);

    // Add Mark cancelled adds nothing; with a text, the mark is at cursor 1.
    Command(ID_ADD_MARK);
    DisplayState().m_cursor1 = 1100;
    m_answers.answers.push_back(EnterMarkText("typed"));
    Command(ID_ADD_MARK);
    Redrawn();

    std::vector<wxString> texts;
    std::vector<int32_t> samples;
    for (const auto& [text, sample] : BlockMarks())
    {
        texts.push_back(text);
        samples.push_back(sample);
    }
    EXPECT_EQ(texts, (std::vector<wxString>{"drug B", "F1", "Mark23", "typed"}));
    // Cursor positions count from the display's start at 0 s, 1000 samples a second.
    ASSERT_EQ(samples.size(), 4u);
    EXPECT_NEAR(samples[0], 500, 2);
    EXPECT_NEAR(samples[1], 700, 2);
    EXPECT_NEAR(samples[2], 900, 2);
    EXPECT_NEAR(samples[3], 1100, 2);
    EXPECT_EQ(LabelTexts(), texts);
}

// A mark placed on, renamed in, moved in or deleted from the stored recording is
// part of the document: after the edit it counts as unsaved, and Exit asks to
// save it first.
TEST_F(MarksCommandsTest, MarkEditsOfTheStoredRecordingCountAsUnsavedAndExitAsks)
{
    ASSERT_NO_FATAL_FAILURE(RecordAndShow(2));
    DisplayState().m_cursor1 = 500;
    DisplayState().m_cursor2 = 1500;
    Redrawn();
    struct SRow
    {
        const char* name;
        std::function<void()> edit;
        size_t marks;   // the first block's marks after the edit
    };
    const SRow rows[] = {
        {"preset key", [&] { Command(ID_FIRST_PRESET_MARK); }, 1},
        {"Add Mark",
         [&] {
             DisplayState().m_cursor1 = 700;
             m_answers.answers.push_back(EnterMarkText("typed"));
             Command(ID_ADD_MARK);
         },
         2},
        {"remote mark at a sample", [&] { EXPECT_EQ(m_doc->AddMarkAt("remote", -1, 1200, 0), 0); }, 3},
        {"new text", [&] { EXPECT_EQ(Module().SetMarkText(0, "renamed"), 0); }, 3},
        {"moved onto a channel", [&] { EXPECT_EQ(Module().SetMarkPosition(1, 0, 0.5), 0); }, 3},
        {"deleted", [&] { EXPECT_EQ(m_doc->DeleteMark(1), 0); }, 2},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        Module().ClearModifiedFlags(CDataModule::MODIFIED_DOCUMENT);   // as after a save
        row.edit();
        Redrawn();
        EXPECT_EQ(BlockMarks().size(), row.marks);
        EXPECT_NE(Module().GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT, 0);
    }
    EXPECT_EQ(BlockMarks().front().first, "renamed");

    m_file_ui.answer = ESaveAnswer::Cancel;
    m_file_ui.questions = 0;
    Command(ID_FILE_EXIT);
    EXPECT_EQ(m_file_ui.questions, 1) << "Exit did not ask to save the marks";
    EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(m_frame)) << "Cancel keeps the program open";
}

// Letters typed after a click into a chart are the start of a mark's text:
// they go into the mark box (which takes the focus), none acts as a command
// or opens a dialog, and no mark is placed before Enter.
TEST_F(MarksCommandsTest, LettersTypedIntoAChartGoIntoTheMarkBoxAndActAsNoCommand)
{
    ASSERT_NO_FATAL_FAILURE(RecordAndShow(1));
    Module().ClearModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
    struct SRow
    {
        const char* name;
        std::vector<std::pair<int, int>> keys;   // key, modifiers
        const char* box;                         // the mark box afterwards
    };
    std::vector<std::pair<int, int>> alphabet;
    for (char c = 'a'; c <= 'z'; ++c)
        alphabet.emplace_back(c, wxMOD_NONE);
    const SRow rows[] = {
        {"a word", {{'s', wxMOD_NONE}, {'t', wxMOD_NONE}, {'i', wxMOD_NONE}, {'m', wxMOD_NONE}}, "stim"},
        {"capitals and a digit", {{'D', wxMOD_SHIFT}, {'o', wxMOD_NONE}, {'r', wxMOD_NONE}, {'2', wxMOD_NONE}}, "Dor2"},
        {"every letter", alphabet, "abcdefghijklmnopqrstuvwxyz"},
    };
    CkymChGraph* chart = m_window->GetChartPanel()->GetChart(0);
    ASSERT_NE(chart, nullptr);
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_window->GetMarkText()->ChangeValue(wxEmptyString);
        {
            const auto grab = FocusChartsForKeys();
            ASSERT_TRUE(grab) << "the keyboard could not be grabbed";
            chart->SetFocus();
            for (int i = 0; i < 10; ++i)
                wxTheApp->Yield(true);
            for (const auto& [key, modifiers] : row.keys)
                ASSERT_TRUE(grab->Send([&](wxUIActionSimulator& sim) { return sim.Char(key, modifiers); }));
            const wxString wanted = wxString::FromUTF8(row.box);
            EXPECT_TRUE(Pump([&] { return m_window->GetMarkText()->GetValue() == wanted; }))
                << "the box holds \"" << m_window->GetMarkText()->GetValue() << "\"";
        }
        EXPECT_TRUE(m_answers.titles.empty()) << "a key opened a dialog: " << m_answers.titles.front();
        EXPECT_TRUE(BlockMarks().empty());
        EXPECT_EQ(Module().GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT, 0);
    }
}

TEST_F(MarksCommandsTest, HideImageMarksTogglesTheirVisibilityAndTheCheckMark)
{
    wxMenuItem* item = m_frame->GetMenuBar()->FindItem(ID_HIDE_IMAGE_MARKS);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->IsCheckable());
    const CMark image(wxT("movie.mp4"), 0, 10, -1, false, 2001);
    const CMark plain(wxT("plain"), 0, 10, -1, false, 0);
    ASSERT_TRUE(image.IsVisible());

    Command(ID_HIDE_IMAGE_MARKS);
    m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    m_frame->GetMenuBar()->UpdateMenus();
    EXPECT_TRUE(item->IsChecked());
    EXPECT_FALSE(image.IsVisible());
    EXPECT_TRUE(plain.IsVisible());
    EXPECT_NE(Module().GetOptionFlags() & 0x1000u, 0u);

    Command(ID_HIDE_IMAGE_MARKS);
    m_frame->GetMenuBar()->UpdateMenus();
    EXPECT_FALSE(item->IsChecked());
    EXPECT_TRUE(image.IsVisible());
    EXPECT_EQ(Module().GetOptionFlags() & 0x1000u, 0u);
}

TEST_F(MarksCommandsTest, TheMarksListWaitsUntilTheRecordingStops)
{
    ASSERT_NO_FATAL_FAILURE(StartRecording());
    ASSERT_TRUE(Pump([&] { return m_window->GetRecordingState() == CProMainWindow::STATE_RECORDING; }));
    // The fixture keeps the log quiet; this message is the point here.
    CCapturingLog log;
    wxLog* before = wxLog::SetActiveTarget(&log);
    const bool wasLogging = wxLog::EnableLogging(true);
    Command(ID_MARKS_DIALOG);
    wxLog::EnableLogging(wasLogging);
    wxLog::SetActiveTarget(before);
    // The worker owns the blocks' marks: no list opens, the user is told why.
    EXPECT_TRUE(m_answers.titles.empty());
    EXPECT_EQ(log.messages.size(), 1u);
    ASSERT_EQ(m_doc->Stop(), 0);
    ASSERT_TRUE(Pump([&] { return m_window->GetRecordingState() == CProMainWindow::STATE_IDLE; }));
    Command(ID_MARKS_DIALOG);
    ASSERT_EQ(m_answers.titles.size(), 1u);
    EXPECT_EQ(m_answers.titles[0], "Marks Dialog");
}

TEST_F(MarksCommandsTest, TheF1KeyPlacesThePresetMarkNotTheManual)
{
    ASSERT_NO_FATAL_FAILURE(RecordAndShow(1));
    DisplayState().m_cursor1 = 250;
    {
        const auto grab = FocusChartsForKeys();
        ASSERT_TRUE(grab) << "the keyboard could not be grabbed";
        ASSERT_TRUE(grab->Send([](wxUIActionSimulator& keys) { return keys.Char(WXK_F1); }));
        ASSERT_TRUE(Pump([&] { return !BlockMarks().empty(); })) << "F1 placed no mark";
    }
    const auto marks = BlockMarks();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].first, "F1");
    // The manual's command opened nothing: no message about a missing manual.
    EXPECT_TRUE(m_answers.titles.empty());
}

// The Mark button with an empty box asks for the text with OK and Cancel:
// Escape (pressed in the shown dialog) and Cancel place no mark, OK with an
// emptied entry places "mark", OK with a text places that text.
TEST_F(MarksCommandsTest, TheMarkButtonWithAnEmptyBoxAsksAndCancelPlacesNoMark)
{
    ASSERT_NO_FATAL_FAILURE(RecordAndShow(2));
    // The user's Escape key in the dialog as it stands on the screen.
    bool escape_sent = false;
    const CFindMarksAnswers::Answer press_escape = [&escape_sent](wxDialog* dialog) {
        dialog->CallAfter([dialog, &escape_sent] {
            CScopedKeyboardGrab grab(*dialog);
            escape_sent =
                grab.IsHeld() && grab.Send([](wxUIActionSimulator& keys) { return keys.Char(WXK_ESCAPE); });
            if (!escape_sent)
                dialog->EndModal(wxID_ABORT);
            for (int i = 0; i < 100 && dialog->IsModal(); ++i)
            {
                wxTheApp->Yield(true);
                wxMilliSleep(10);
            }
        });
        return static_cast<int>(wxID_NONE);   // the dialog shows itself
    };
    struct SRow
    {
        const char* name;
        CFindMarksAnswers::Answer answer;
        int32_t cursor;
        std::vector<std::pair<wxString, int32_t>> marks;   // the block's marks afterwards
    };
    const SRow rows[] = {
        {"Escape", press_escape, 300, {}},
        {"Cancel", CFindMarksAnswers::Reply(wxID_CANCEL), 500, {}},
        {"OK with nothing typed", CFindMarksAnswers::EnterText(wxEmptyString), 700, {{"mark", 700}}},
        {"OK with a text", CFindMarksAnswers::EnterText("Door"), 900, {{"mark", 700}, {"Door", 900}}},
    };
    wxComboBox* box = m_window->GetMarkText();
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        DisplayState().m_cursor1 = row.cursor;
        Redrawn();
        m_answers.titles.clear();
        bool has_cancel = false;
        m_answers.answers.push_back([&has_cancel, answer = row.answer](wxDialog* dialog) {
            has_cancel = dialog->FindWindow(wxID_CANCEL) != nullptr;
            return answer(dialog);
        });
        box->ChangeValue(wxEmptyString);
        m_window->GetMarkButton()->ClickAt(1);
        Redrawn();
        ASSERT_EQ(m_answers.titles.size(), 1u);
        EXPECT_EQ(m_answers.titles[0], "Edit Mark Text");
        EXPECT_TRUE(has_cancel) << "the question has no Cancel button";
        if (std::string(row.name) == "Escape")
            EXPECT_TRUE(escape_sent) << "the Escape key could not be sent";
        const auto marks = BlockMarks();
        std::vector<wxString> texts;
        ASSERT_EQ(marks.size(), row.marks.size());
        for (size_t i = 0; i < marks.size(); ++i)
        {
            EXPECT_EQ(marks[i].first, row.marks[i].first);
            // Cursor positions count from the display's start at 0 s, 1000 samples a second.
            EXPECT_NEAR(marks[i].second, row.marks[i].second, 2) << marks[i].first;
            texts.push_back(marks[i].first);
        }
        EXPECT_EQ(LabelTexts(), texts);
        EXPECT_TRUE(box->GetValue().empty());
    }
}

// Alt and a title's letter open that menu and place no mark.
TEST_F(MarksCommandsTest, AltAndAMenuLetterOpenTheMenuWithoutMarking)
{
    ASSERT_NO_FATAL_FAILURE(RecordAndShow(1));
    struct SKey
    {
        const char* name;
        int key;
        int modifiers;
        const char* menu;   // the title of the menu that opens
    };
    const SKey keys[] = {
        {"Alt+F", 'F', wxMOD_ALT, "File"},
        {"Alt+T", 'T', wxMOD_ALT, "Tools"},
        {"Alt+H", 'H', wxMOD_ALT, "Help"},
    };
    wxMenuBar* bar = m_frame->GetMenuBar();
    wxMenu* opened = nullptr;
    bool closed = false;
    auto on_open = [&](wxMenuEvent& event) {
        // Only the bar's own menus count, not their submenus.
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
            if (bar->GetMenu(i) == event.GetMenu())
                opened = event.GetMenu();
        event.Skip();
    };
    auto on_close = [&](wxMenuEvent& event) {
        closed = true;
        event.Skip();
    };
    m_frame->Bind(wxEVT_MENU_OPEN, on_open);
    m_frame->Bind(wxEVT_MENU_CLOSE, on_close);
    for (const SKey& k : keys)
    {
        SCOPED_TRACE(k.name);
        opened = nullptr;
        closed = false;
        const auto grab = FocusChartsForKeys();
        ASSERT_TRUE(grab) << "the keyboard could not be grabbed";
        ASSERT_TRUE(grab->Send([&](wxUIActionSimulator& sim) { return sim.Char(k.key, k.modifiers); }));
        ASSERT_TRUE(Pump([&] { return opened != nullptr; })) << "no menu opened";
        const int index = bar->FindMenu(wxString::FromUTF8(k.menu));
        ASSERT_NE(index, wxNOT_FOUND);
        EXPECT_EQ(opened, bar->GetMenu(static_cast<size_t>(index)));
        ASSERT_TRUE(grab->Send([](wxUIActionSimulator& sim) { return sim.Char(WXK_ESCAPE); }));
        ASSERT_TRUE(Pump([&] { return closed; })) << "the menu stayed open";
    }
    m_frame->Unbind(wxEVT_MENU_OPEN, on_open);
    m_frame->Unbind(wxEVT_MENU_CLOSE, on_close);
    EXPECT_TRUE(BlockMarks().empty());
    EXPECT_TRUE(m_window->GetMarkText()->GetValue().empty());
}

// F10 places the tenth preset mark like the other function keys; it does not
// open the menu bar, so the letters typed after it are the next mark's text,
// not menu commands (F10, f, s was File > Save and its file chooser).
TEST_F(MarksCommandsTest, F10PlacesItsPresetMarkAndTheLettersAfterItAreNoMenuCommands)
{
    ASSERT_NO_FATAL_FAILURE(RecordAndShow(1));
    DisplayState().m_cursor1 = 400;
    Module().ClearModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
    bool menu_opened = false;
    auto on_open = [&](wxMenuEvent& event) {
        menu_opened = true;
        event.Skip();
    };
    m_frame->Bind(wxEVT_MENU_OPEN, on_open);
    {
        const auto grab = FocusChartsForKeys();
        ASSERT_TRUE(grab) << "the keyboard could not be grabbed";
        ASSERT_TRUE(grab->Send([](wxUIActionSimulator& sim) { return sim.Char(WXK_F10); }));
        ASSERT_TRUE(Pump([&] { return !BlockMarks().empty() || menu_opened; }));
        for (int key : {'f', 's'})
            ASSERT_TRUE(grab->Send([&](wxUIActionSimulator& sim) { return sim.Char(key); }));
        EXPECT_TRUE(Pump([&] { return m_window->GetMarkText()->GetValue() == "fs"; }))
            << "the box holds \"" << m_window->GetMarkText()->GetValue() << "\"";
        if (menu_opened)
            grab->Send([](wxUIActionSimulator& sim) { return sim.Char(WXK_ESCAPE); });
    }
    m_frame->Unbind(wxEVT_MENU_OPEN, on_open);
    EXPECT_FALSE(menu_opened) << "F10 opened the menu bar";
    EXPECT_TRUE(m_answers.titles.empty()) << "a key opened a dialog: " << m_answers.titles.front();
    const auto marks = BlockMarks();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].first, "F10");
    EXPECT_NEAR(marks[0].second, 400, 2);
}

}  // namespace FindGoToMarksCommandsTestFile
