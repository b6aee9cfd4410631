// The journal entry commands, the edit and navigation keys, and the
// preference, subject and stimulator commands, given as the user gives them
// (menu commands and accelerator ids) on the real frame over a document that
// recorded three channels of the simulated KYM366 at 1000 Hz.
#include "DialogAnswers.h"
#include "../mainwin/FrameDocumentFixture.h"
#include "FourSweepsFrameFixture.h"
#include "support/CapturingLog.h"
#include "support/KeyboardGrab.h"
#include "support/OnScreenText.h"
#include "kymBase/macros/MacroSteps.h"

#include "channels/DacChannelSettings.h"
#include "channels/DisplayState.h"
#include "datamodule/DataModule.h"
#include "displays/VoltText.h"
#include "mainwin/MainChartPanel.h"
#include "shared/MainWinChView.h"
#include "mainwin/StimToolBarPanel.h"

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/tokenzr.h>

namespace MainFrameJournalTestFile
{

namespace
{
// Stands in for the journal pane: keeps every row handed to its table.
class CRecordingJournal : public CMainFrame::IJournal
{
public:
    void AddTextToTable(const wxString& text) override { rows.push_back(text); }
    void InsertObject(const wxImage& image) override { images.push_back(image); }
    int GetNumberOfTableColumns() const override { return columns; }
    bool SetNumberOfTableColumns(int n) override
    {
        columns = n;
        return true;
    }
    std::vector<wxString> rows;
    std::vector<wxImage> images;
    int columns = 7;
};

// The frame with the modifier keys held as the test says, and the preferences
// dialog answered by the test.
class CJournalTestFrame : public CMainFrame
{
public:
    using CMainFrame::CMainFrame;
    int modifiers = 0;
    bool preferences_ok = false;
    std::vector<int> preference_masks;
    std::vector<uint32_t> words_at_preferences;   // the layout word the dialog was given
    std::vector<std::pair<wxString, wxString>> messages;   // caption, text

protected:
    int GetKeyModifiers() const override { return modifiers; }
    void ShowPlainMessage(const wxString& text, const wxString& caption) override
    {
        messages.emplace_back(caption, text);
    }
    bool RunPreferencesDialog(int mask) override
    {
        preference_masks.push_back(mask);
        words_at_preferences.push_back(GetDocument() ? GetDocument()->GetDocumentKeys().toolbarVisible : 0u);
        return preferences_ok;
    }
};

std::vector<wxString> Cells(const wxString& row, wxChar separator)
{
    std::vector<wxString> cells;
    wxStringTokenizer tokens(row, wxString(separator), wxTOKEN_RET_EMPTY_ALL);
    while (tokens.HasMoreTokens())
        cells.push_back(tokens.GetNextToken());
    return cells;
}

class MainFrameJournalTest : public CFrameDocumentFixture
{
protected:
    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        m_old_log = wxLog::SetActiveTarget(&m_log);
        // What the user is told is what these tests read.
        m_logging_was = wxLog::EnableLogging(true);
    }
    void TearDown() override
    {
        m_grab.reset();
        CFrameDocumentFixture::TearDown();
        wxLog::EnableLogging(m_logging_was);
        wxLog::SetActiveTarget(m_old_log);
    }
    // A recorded document shown with a chart per channel in the test's frame.
    void MakeRecordedFrame()
    {
        ASSERT_NO_FATAL_FAILURE(PlugRecorder());
        ASSERT_NO_FATAL_FAILURE(RecordAndShowSeconds(2));
        m_test_frame = new CJournalTestFrame(nullptr, ID_MAIN_FRAME, PRODUCT_NAME, wxDefaultPosition,
                                             wxSize(1000, 700), wxDEFAULT_FRAME_STYLE, m_doc.get());
        m_frame = m_test_frame;
        m_frame->SetFileCommandUi(&m_file_ui);
        m_router.SetFrame(m_frame);
        m_router.SetDocument(m_doc.get());
        m_router.Attach(*wxTheApp);
        m_frame->Show();
        ASSERT_NO_FATAL_FAILURE(ShowEveryChannel());
        m_channels = Module().GetDisplayChannelList();
        ASSERT_EQ(m_channels.size(), 3u);
    }
    void Run(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
    }
    bool Enabled(int id)
    {
        wxUpdateUIEvent event(id);
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
        return event.GetSetEnabled() ? event.GetEnabled() : true;
    }
    // Other test processes share the display: while the frame holds the
    // keyboard grab, the toolkit treats it as the focused window.
    void GrabKeyboard()
    {
        m_grab = std::make_unique<CScopedKeyboardGrab>(*m_frame);
        ASSERT_TRUE(m_grab->IsHeld()) << "the keyboard could not be grabbed";
    }
    void Focus(wxWindow* window)
    {
        m_frame->Raise();
        window->SetFocus();
        Pump([&] { return wxWindow::FindFocus() == window; });
    }
    // The columns of the first chart's picture that hold the cursor colour
    // from its top to its bottom: the cursor lines the user sees.
    std::vector<int> CursorColumns()
    {
        CMainChartPanel* panel = m_frame->GetProMainWindow()->GetChartPanel();
        m_frame->GetProMainWindow()->Redraw(true);
        wxBitmap bitmap;
        panel->GetChartsBitmap(bitmap);
        std::vector<int> columns;
        if (!bitmap.IsOk())
            return columns;
        const wxImage image = bitmap.ConvertToImage();
        wxRect area(panel->GetSashWindow(0)->GetPosition() + panel->GetChart(0)->GetPosition(),
                    panel->GetChart(0)->GetSize());
        area.Intersect(wxRect(0, 0, image.GetWidth(), image.GetHeight()));
        const wxColour cursor = Module().GetDisplaySettings().m_cursor_colour;
        for (int x = area.x; x < area.GetRight(); ++x)
        {
            int rows = 0;
            for (int y = area.y; y <= area.GetBottom(); ++y)
                rows += image.GetRed(x, y) == cursor.Red() && image.GetGreen(x, y) == cursor.Green() &&
                        image.GetBlue(x, y) == cursor.Blue();
            if (rows * 10 >= area.height * 9)
                columns.push_back(x);
        }
        return columns;
    }
    bool Logged(const wxString& text) const
    {
        for (const wxString& message : m_log.messages)
            if (message.Contains(text))
                return true;
        return false;
    }

    CCapturingLog m_log;
    wxLog* m_old_log = nullptr;
    bool m_logging_was = true;
    std::unique_ptr<CScopedKeyboardGrab> m_grab;
    CJournalTestFrame* m_test_frame = nullptr;
    CRecordingJournal m_journal;
    std::vector<CDisplayChannel*> m_channels;
};
}   // namespace

// With the comma separator, Add Meter Titles followed by Add Meter Data gives
// four rows whose cells line up; the unbound meter entry gives no column.
TEST_F(MainFrameJournalTest, MeterTitlesAndDataRowsLineUp)
{
    ASSERT_NO_FATAL_FAILURE(MakeRecordedFrame());
    m_frame->SetJournal(&m_journal);
    struct SCase
    {
        int choice;
        wxChar separator;
    };
    const SCase cases[] = {{2, ','}, {0, ' '}, {1, '\t'}, {3, ';'}, {4, ':'}};
    m_channels[0]->SetTitle("Flow");
    m_channels[2]->SetTitle("Pressure");
    CMainWinChView& view = m_doc->GetCurrentView();
    view.m_meter_channels.clear();
    Dspl_Channel_info first(m_channels[0]->GetMappedIndex());
    first.m_display_channel = m_channels[0];
    first.m_meter_function = 3;   // Max
    Dspl_Channel_info unbound;     // no channel
    Dspl_Channel_info third(m_channels[2]->GetMappedIndex());
    third.m_display_channel = m_channels[2];
    third.m_meter_function = 6;   // Max-Min
    view.m_meter_channels = {first, unbound, third};
    const wxString units0 = m_channels[0]->GetUnitsText();
    const wxString units2 = m_channels[2]->GetUnitsText();

    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.choice);
        m_journal.rows.clear();
        Module().GetDisplaySettings().m_data_separator = c.choice;
        // What the meters show at the moment of the command.
        m_frame->GetMeter(0)->m_text = "12.5 V";
        m_frame->GetMeter(1)->m_text = "not bound";
        m_frame->GetMeter(2)->m_text = "3.25 mmHg";
        Run(11112);
        Run(11111);
        ASSERT_EQ(m_journal.rows.size(), 4u);
        const wxString s(c.separator);
        EXPECT_EQ(m_journal.rows[0], "Time1" + s + "Time2" + s + "Time Diff" + s + "Flow" + s + "Pressure" + s);
        EXPECT_EQ(m_journal.rows[1], "-" + s + "-" + s + "-" + s + "Max" + s + "Max-Min" + s);
        EXPECT_EQ(m_journal.rows[2], "-" + s + "-" + s + "sec" + s + units0 + s + units2 + s);

        if (c.separator == ' ')
            continue;   // the time texts of the data row may hold blanks
        const std::vector<wxString> data = Cells(m_journal.rows[3], c.separator);
        ASSERT_EQ(data.size(), Cells(m_journal.rows[0], c.separator).size()) << m_journal.rows[3];
        EXPECT_EQ(data[3], "12.5 V");
        EXPECT_EQ(data[4], "3.25 mmHg");
        EXPECT_EQ(data[5], "");
    }
}

// The cursor cells of the data row are the times the cursors stand at.
TEST_F(MainFrameJournalTest, MeterDataRowHoldsTheCursorTimes)
{
    ASSERT_NO_FATAL_FAILURE(MakeRecordedFrame());
    m_frame->SetJournal(&m_journal);
    m_doc->GetCurrentView().m_meter_channels.clear();
    Module().GetDisplaySettings().m_data_separator = 3;   // semicolon
    CDisplayState& state = DisplayState();
    state.m_cursor_mode = 2;
    int32_t first = 0;
    int32_t last = 0;
    state.m_cursor1 = 100;
    state.m_cursor2 = 300;
    state.GetCursorIndexRange(&first, &last);
    ASSERT_EQ(first, 100);
    ASSERT_EQ(last, 300);
    Run(11111);
    ASSERT_EQ(m_journal.rows.size(), 1u);
    const std::vector<wxString> cells = Cells(m_journal.rows[0], ';');
    ASSERT_EQ(cells.size(), 4u) << m_journal.rows[0];
    // 1000 samples a second, one display point per sample: samples 100 and
    // 300 are 100 ms and 300 ms into the recording, 0.2 s apart.
    EXPECT_EQ(cells[0], "100 ms");
    EXPECT_EQ(cells[1], "300 ms");
    EXPECT_EQ(cells[2], "0.2");
    EXPECT_EQ(cells[3], "");
}

// Add Title to Journal in the recording window: one cell per chart's title,
// each followed by the separator text, and the line's end.
TEST_F(MainFrameJournalTest, TitleAndSpectrumCommandsSendTheirTexts)
{
    ASSERT_NO_FATAL_FAILURE(MakeRecordedFrame());
    m_frame->SetJournal(&m_journal);
    Module().GetDisplaySettings().m_data_separator = 2;   // ", "
    m_channels[0]->SetTitle("A");
    m_channels[1]->SetTitle("B");
    m_channels[2]->SetTitle("C");
    Run(11110);
    ASSERT_EQ(m_journal.rows.size(), 1u);
    EXPECT_EQ(m_journal.rows[0], "A, B, C, \r\n");

    // No spectrum has been computed: the values line is only its end.
    Run(11116);
    ASSERT_EQ(m_journal.rows.size(), 2u);
    EXPECT_EQ(m_journal.rows[1], "\n");

    // Add All Data: one line per chart, its title and the value its chart shows.
    Run(11109);
    ASSERT_EQ(m_journal.rows.size(), 3u);
    EXPECT_EQ(m_journal.rows[2], "A, " + m_channels[0]->GetValueText() + "\r\nB, " + m_channels[1]->GetValueText() +
                                     "\r\nC, " + m_channels[2]->GetValueText() + "\r\n");
    m_journal.rows.resize(2);

    // The picture of the recording window goes to the editor.
    Run(11117);
    ASSERT_EQ(m_journal.images.size(), 1u);
    const wxSize shown = m_frame->GetProMainWindow()->GetClientSize();
    EXPECT_EQ(m_journal.images[0].GetWidth(), shown.x);
    EXPECT_EQ(m_journal.images[0].GetHeight(), shown.y);
}

// Without a journal every entry command says so and nothing else happens.
TEST_F(MainFrameJournalTest, WithoutAJournalTheCommandsSaySo)
{
    ASSERT_NO_FATAL_FAILURE(MakeRecordedFrame());
    m_frame->SetJournal(nullptr);
    for (int id : {11108, 11109, 11110, 11111, 11112, 11115, 11116, 11117, (int)ID_TOGGLE_JOURNAL})
    {
        SCOPED_TRACE(id);
        m_log.messages.clear();
        Run(id);
        EXPECT_TRUE(Logged("The journal is not available yet.")) << (m_log.messages.empty() ? "" : m_log.messages[0]);
    }
    EXPECT_EQ(m_frame->GetJournalTableColumns(), 0);
    EXPECT_FALSE(m_frame->SetJournalTableColumns(4));
    m_frame->SetJournal(&m_journal);
    EXPECT_EQ(m_frame->GetJournalTableColumns(), 7);
    EXPECT_TRUE(m_frame->SetJournalTableColumns(4));
    EXPECT_EQ(m_journal.columns, 4);
    EXPECT_TRUE(m_frame->AddTextToJournal("a\tb"));
    ASSERT_EQ(m_journal.rows.size(), 1u);
    EXPECT_EQ(m_journal.rows[0], "a\tb");
}

// Undo, Redo, Paste and Cut: enabled and acted on by the journal's editor,
// enabled but idle in the journal's table, disabled anywhere else.
TEST_F(MainFrameJournalTest, EditCommandsFollowTheFocus)
{
    ASSERT_NO_FATAL_FAILURE(MakeRecordedFrame());
    ASSERT_NO_FATAL_FAILURE(GrabKeyboard());
    auto* editor = new wxRichTextCtrl(m_frame->GetProMainWindow(), ID_JOURNAL_EDITOR, wxEmptyString,
                                      wxPoint(0, 0), wxSize(200, 80));
    auto* table = new wxPanel(m_frame->GetProMainWindow(), 11213, wxPoint(0, 100), wxSize(200, 80));
    auto* cell = new wxTextCtrl(table, wxID_ANY, "cell", wxPoint(0, 0), wxSize(100, 30));
    editor->WriteText("abc");
    ASSERT_EQ(editor->GetValue(), "abc");
    ASSERT_TRUE(editor->CanUndo());

    struct SCase
    {
        const char* name;
        wxWindow* focus;
        bool enabled;
    };
    const SCase cases[] = {{"editor", editor, true},
                           {"table", cell, true},
                           {"display time box", m_frame->GetProMainWindow()->GetDisplayTimeBox(), false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Focus(c.focus);
        ASSERT_EQ(wxWindow::FindFocus(), c.focus);
        for (int id : {ID_EDIT_UNDO, ID_EDIT_REDO, ID_EDIT_PASTE, ID_EDIT_CUT})
            EXPECT_EQ(Enabled(id), c.enabled) << id;
    }

    // Undo in the table does nothing; in the editor it undoes the typing, and
    // Redo brings it back.
    Focus(cell);
    Run(ID_EDIT_UNDO);
    Pump([] { return false; }, 20);
    EXPECT_EQ(editor->GetValue(), "abc");
    EXPECT_EQ(cell->GetValue(), "cell");
    Focus(editor);
    Run(ID_EDIT_UNDO);
    EXPECT_TRUE(Pump([&] { return editor->GetValue().empty(); })) << editor->GetValue();
    Run(ID_EDIT_REDO);
    EXPECT_TRUE(Pump([&] { return editor->GetValue() == "abc"; })) << editor->GetValue();
    editor->Destroy();
    table->Destroy();
}

// The arrow keys step the recording window's cursors by 1, 6, 11 or 16
// samples; in the journal's editor they move only its caret; in the mark box
// they move its insertion point and step the cursors too.
TEST_F(MainFrameJournalTest, ArrowKeysMoveWhatHasTheFocus)
{
    ASSERT_NO_FATAL_FAILURE(MakeRecordedFrame());
    ASSERT_NO_FATAL_FAILURE(GrabKeyboard());
    CDisplayState& state = DisplayState();
    state.m_cursor_mode = 2;
    state.m_cursors_linked = false;
    state.m_active_cursor = 1;
    state.m_cursor1 = 200;
    state.m_cursor2 = 400;
    wxWindow* chart = m_frame->GetProMainWindow()->GetDisplayTimeBox();
    Focus(chart);
    ASSERT_EQ(wxWindow::FindFocus(), chart);

    // The Right arrow key itself, through the frame's accelerator.
    ASSERT_TRUE(m_grab->Send([](wxUIActionSimulator& keys) { return keys.Char(WXK_RIGHT); }));
    EXPECT_TRUE(Pump([&] { return state.m_cursor1 == 201; })) << state.m_cursor1;
    state.m_cursor1 = 200;

    struct SCase
    {
        int modifiers;
        int id;
        int moved;
    };
    const SCase cases[] = {{0, 13482, 1},
                           {0, 13481, -1},
                           {wxMOD_SHIFT, 13482, 6},
                           {wxMOD_CONTROL, 13481, -11},
                           {wxMOD_SHIFT | wxMOD_CONTROL, 13482, 16},
                           {wxMOD_SHIFT | wxMOD_CONTROL, 13481, -16}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.moved);
        m_test_frame->modifiers = c.modifiers;
        const int32_t before = state.m_cursor1;
        Run(c.id);
        EXPECT_EQ(state.m_cursor1, before + c.moved);
        EXPECT_EQ(state.m_cursor2, 400);
        EXPECT_TRUE(m_frame->GetProMainWindow()->IsRedrawNeeded());
    }

    // The cursor line the user sees moves right with a large step, and back.
    m_test_frame->modifiers = 0;
    const std::vector<int> before = CursorColumns();
    ASSERT_FALSE(before.empty()) << "no cursor line in the chart";
    for (int i = 0; i < 10; ++i)
        Run(13482);
    const std::vector<int> after = CursorColumns();
    ASSERT_FALSE(after.empty());
    EXPECT_GT(after.front(), before.front());
    for (int i = 0; i < 10; ++i)
        Run(13481);
    EXPECT_EQ(CursorColumns(), before);

    // The journal's editor: its caret moves and the cursors stay.
    auto* editor = new wxRichTextCtrl(m_frame->GetProMainWindow(), ID_JOURNAL_EDITOR, wxEmptyString,
                                      wxPoint(0, 0), wxSize(200, 80));
    editor->WriteText("abcdef");
    editor->SetInsertionPoint(4);
    Focus(editor);
    ASSERT_EQ(wxWindow::FindFocus(), editor);
    m_test_frame->modifiers = 0;
    const int32_t cursor = state.m_cursor1;
    Run(13481);
    EXPECT_EQ(editor->GetInsertionPoint(), 3);
    Run(13482);
    Run(13482);
    EXPECT_EQ(editor->GetInsertionPoint(), 5);
    m_test_frame->modifiers = wxMOD_SHIFT;
    Run(13481);
    EXPECT_EQ(editor->GetStringSelection(), "e");
    EXPECT_EQ(state.m_cursor1, cursor);
    editor->Destroy();

    // The mark box: one character back, and the cursors step by -1 as well.
    wxComboBox* box = m_frame->GetProMainWindow()->GetMarkText();
    box->ChangeValue("hello");
    Focus(box);
    ASSERT_EQ(wxWindow::FindFocus(), box);
    Pump([] { return false; }, 20);
    box->SetInsertionPoint(3);   // taking the focus selected the whole text
    ASSERT_EQ(box->GetInsertionPoint(), 3);
    m_test_frame->modifiers = 0;
    Run(13481);
    EXPECT_EQ(box->GetInsertionPoint(), 2);
    EXPECT_EQ(state.m_cursor1, cursor - 1);
    Run(13482);
    Run(13482);
    EXPECT_EQ(box->GetInsertionPoint(), 4);
    EXPECT_EQ(state.m_cursor1, cursor + 1);
    EXPECT_EQ(box->GetValue(), "hello");
}

// Return in the mark box or anywhere in the recording window makes the typed
// text a mark; in the journal's editor it starts a new paragraph.
TEST_F(MainFrameJournalTest, ReturnAddsTheTypedMarkOrANewParagraph)
{
    ASSERT_NO_FATAL_FAILURE(MakeRecordedFrame());
    ASSERT_NO_FATAL_FAILURE(GrabKeyboard());
    wxComboBox* box = m_frame->GetProMainWindow()->GetMarkText();
    box->ChangeValue("Stim A");
    Focus(box);
    const size_t before = Module().GetAllMarks().size();
    Run(13483);
    EXPECT_EQ(box->GetValue(), "");
    ASSERT_EQ(Module().GetAllMarks().size(), before + 1);
    bool found = false;
    for (const auto& mark : Module().GetAllMarks())
        found = found || mark.m_mark_value.Contains("Stim A");
    EXPECT_TRUE(found);

    auto* editor = new wxRichTextCtrl(m_frame->GetProMainWindow(), ID_JOURNAL_EDITOR, wxEmptyString,
                                      wxPoint(0, 0), wxSize(200, 80));
    editor->WriteText("one");
    Focus(editor);
    ASSERT_EQ(wxWindow::FindFocus(), editor);
    Run(13483);
    editor->WriteText("two");
    EXPECT_EQ(editor->GetNumberOfLines(), 2);
    EXPECT_EQ(editor->GetLineText(0), "one");
    EXPECT_EQ(editor->GetLineText(1), "two");
    EXPECT_EQ(Module().GetAllMarks().size(), before + 1);
    editor->Destroy();
}

// Ctrl+1 .. Ctrl+9 open the context menu of that chart, counted from the top;
// Ctrl+0 and a number past the charts open nothing. Inverting from the opened
// menu turns exactly that chart's channel upside down.
TEST_F(MainFrameJournalTest, ChartShortcutsOpenTheMenuOfThatChart)
{
    ASSERT_NO_FATAL_FAILURE(MakeRecordedFrame());
    CMainChartPanel* panel = m_frame->GetProMainWindow()->GetChartPanel();
    const int charts = panel->GetBoundCount();
    ASSERT_EQ(charts, 3);
    std::vector<wxString> shown;   // the labels of the menu the user would see
    int menus = 0;
    panel->SetMenuPopupHook([&](wxMenu& menu) {
        ++menus;
        shown.clear();
        for (const wxMenuItem* item : menu.GetMenuItems())
            if (!item->IsSeparator())
                shown.push_back(item->GetItemLabelText());
    });
    // Opened by the frame's command the channel menu keeps its quick items.
    const std::vector<wxString> recorded = {"Channel Function...", "Value Display...", "AutoScale", "Add Function",
                                            "Invert", "Copy Graph", "Hide", "Minimize", "Restore Size", "Title...",
                                            "Color...", "Units", "Scale", "Normalization", "Artifact", "Audio"};
    struct SCase
    {
        int n;
        int slot;   // -1: no menu
    };
    for (const SCase c : {SCase{0, -1}, SCase{1, 0}, SCase{3, 2}, SCase{2, 1}, SCase{4, -1}, SCase{9, -1}})
    {
        SCOPED_TRACE(c.n);
        menus = 0;
        shown.clear();
        panel->SetCurrentSlot(-1);
        m_log.messages.clear();
        Run(13615 + c.n);
        EXPECT_EQ(menus, c.slot >= 0 ? 1 : 0);
        EXPECT_EQ(panel->GetCurrentSlot(), c.slot);
        EXPECT_EQ(shown, c.slot >= 0 ? recorded : std::vector<wxString>());
        EXPECT_TRUE(m_log.messages.empty());
    }
    // Invert chosen from the menu of chart 2 reaches channel 2 only.
    Run(13615 + 2);
    wxCommandEvent invert(wxEVT_MENU, CMainChartPanel::ID_INVERT);
    invert.SetEventObject(panel);
    panel->ProcessWindowEvent(invert);
    EXPECT_FALSE(m_channels[0]->IsInverted());
    EXPECT_TRUE(m_channels[1]->IsInverted());
    EXPECT_FALSE(m_channels[2]->IsInverted());
    panel->SetMenuPopupHook(nullptr);
}

// The page mask follows bits 8 to 15 of the hardware set-up word.
TEST(MainFramePreferencePages, MaskFollowsTheHardwareWord)
{
    const struct
    {
        int word;
        int mask;
    } cases[] = {{0, 191}, {0xFF, 191}, {0x100, 255}, {0x8000, 255}, {0xFF00, 255}, {0x10000, 191}, {0x10001, 191}};
    for (const auto& c : cases)
        EXPECT_EQ(CMainFrame::PreferencePageMask(c.word), c.mask) << c.word;
}

// Preferences ask for the pages the recorder allows and are given the layout
// as it is; cancelled, nothing changes; after OK the macro and views tool bars
// show the document's lists. The stimulator command shows and hides the
// recording window's stimulator panel when an output can be offered, and says
// how to set one up when none can.
TEST_F(MainFrameJournalTest, PreferencesSubjectAndStimulatorCommands)
{
    ASSERT_NO_FATAL_FAILURE(MakeRecordedFrame());
    int setup = 0;
    Module().GetHardwareSetup(setup);
    // A PV-loop bit that no shown bar stands for: the dialog gets the word as the screen is.
    m_doc->GetDocumentKeys().toolbarVisible |= 0x8u;
    Run(5022);
    ASSERT_EQ(m_test_frame->preference_masks.size(), 1u);
    EXPECT_EQ(m_test_frame->preference_masks[0], (setup & 0xFF00) ? 255 : 191);
    ASSERT_EQ(m_test_frame->words_at_preferences.size(), 1u);
    EXPECT_EQ(m_test_frame->words_at_preferences[0] & 0x8u, 0u);

    // Cancelled, the macro and view tools stay as they were; after OK they
    // show the document's macro list and view names.
    wxAuiToolBar* macros = m_frame->GetMacroToolBar();
    ASSERT_NE(macros, nullptr);
    wxAuiToolBar* views = m_frame->GetViewsToolBar();
    ASSERT_NE(views, nullptr);
    const size_t tools = macros->GetToolCount();
    const int view_tool = ID_FIRST_VIEW + m_doc->GetCurrentViewIndex();
    const wxString view_name = views->GetToolLabel(view_tool);
    ASSERT_FALSE(view_name.empty());
    Module().GetMacros() = WriteMacroList({Macro(L"Warm-up", {})});
    m_doc->GetCurrentView().m_name = wxT("Renamed in preferences");
    Run(5022);
    EXPECT_EQ(macros->GetToolCount(), tools);
    EXPECT_EQ(views->GetToolLabel(view_tool), view_name);
    m_test_frame->preferences_ok = true;
    Run(5022);
    ASSERT_EQ(m_test_frame->preference_masks.size(), 3u);
    bool shown = false;
    for (size_t i = 0; i < macros->GetToolCount(); ++i)
        shown = shown || macros->FindToolByIndex(static_cast<int>(i))->GetLabel() == "Warm-up";
    EXPECT_TRUE(shown);
    EXPECT_EQ(views->GetToolLabel(view_tool), wxT("Renamed in preferences"));

    m_log.messages.clear();
    {
        CDialogAnswers subjectDialog;
        Run(11154);
        ASSERT_EQ(subjectDialog.titles.size(), 1u);
        EXPECT_EQ(subjectDialog.titles[0], wxT("Subject Setup Dialog"));
    }

    CProMainWindow* window = m_frame->GetProMainWindow();
    wxWindow* panel = window->GetStimToolbarPanel();
    ASSERT_NE(panel, nullptr);
    std::vector<CDacChannelSettings>& outputs = m_doc->GetDacSettings(false);
    outputs.assign(2, CDacChannelSettings());
    outputs[1].m_mode = 1;
    // The row of the second output's pulse protocol, whose first label is its amplitude.
    const wxString words = wxT("Amp");
    struct Step
    {
        const char* what;
        int stimulators;   // the acquisition settings' count
        int second_mode;   // protocol of the second output
        bool shown;
        bool told;
    };
    const Step steps[] = {
        {"no stimulator set up", 0, 1, false, false},
        {"shown", 1, 1, true, false},
        {"hidden again", 1, 1, false, false},
        {"outputs all off", 1, CDacChannelSettings::MODE_OFF, false, true},
        {"shown once more", 2, 1, true, false},
        {"hidden when the count drops", 0, 1, false, false},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        Module().GetAcquisitionSettings().m_num_outputs = step.stimulators;
        outputs[1].m_mode = step.second_mode;
        m_test_frame->messages.clear();
        m_log.messages.clear();
        Run(ID_STIMULATOR_PANEL);
        EXPECT_EQ(OnScreenText(panel), step.shown ? words : wxString());
        EXPECT_EQ(window->IsStimToolbarShown(), step.shown);
        EXPECT_EQ((m_doc->GetDocumentKeys().toolbarVisible & 0x1u) != 0, step.shown);
        m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_EQ(m_frame->GetMenuBar()->IsChecked(ID_STIMULATOR_PANEL), step.shown);
        EXPECT_TRUE(m_log.messages.empty());
        if (step.told)
        {
            ASSERT_EQ(m_test_frame->messages.size(), 1u);
            EXPECT_EQ(m_test_frame->messages[0].first, wxT("Message"));
            EXPECT_EQ(m_test_frame->messages[0].second,
                      wxT("No Stimulators have been enabled. Please setup the stimulators in the Preferences Dialog."));
        }
        else
            EXPECT_TRUE(m_test_frame->messages.empty());
    }
}

namespace
{
// The sweep grid of the four-sweep document, with the frame shown.
class SweepGridArrowKeysTest : public CFourSweepsFrameFixture
{
protected:
    void SetUp() override
    {
        CFourSweepsFrameFixture::SetUp();
        m_frame->Show();
    }
    void TearDown() override
    {
        m_grab.reset();
        CFourSweepsFrameFixture::TearDown();
    }

    std::unique_ptr<CScopedKeyboardGrab> m_grab;
};
}   // namespace

// With the sweep grid focused the arrow keys select the previous or next sweep
// (whatever the modifiers), and the display shows that sweep.
TEST_F(SweepGridArrowKeysTest, ArrowsSelectTheNeighbouringSweep)
{
    ASSERT_TRUE(m_window->GetSweepGrid()->IsShown());
    ASSERT_EQ(m_window->GetSelectedSweep(), 3);
    m_grab = std::make_unique<CScopedKeyboardGrab>(*m_frame);
    ASSERT_TRUE(m_grab->IsHeld());
    // The grid has no rows: it keeps the focus itself (a grid with cells
    // passes it to one of its own windows).
    wxGrid* grid = m_window->GetSweepGrid();
    m_frame->Raise();
    grid->SetFocus();
    auto in_grid = [grid] {
        const wxWindow* focus = wxWindow::FindFocus();
        return focus && (focus == grid || (focus->GetParent() == grid && focus->GetId() < 11000));
    };
    for (int i = 0; i < 500 && !in_grid(); ++i)
    {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
    ASSERT_TRUE(in_grid());

    const struct
    {
        int id;
        int sweep;
    } steps[] = {{13481, 2}, {13481, 1}, {13481, 0}, {13481, 0}, {13482, 1}, {13482, 2}, {13482, 3}, {13482, 3}};
    for (const auto& step : steps)
    {
        Command(step.id);
        EXPECT_EQ(m_window->GetSelectedSweep(), step.sweep);
        EXPECT_EQ(m_doc->GetSweepIndex(), step.sweep);
        // Sweep b starts 10 s after sweep b - 1.
        EXPECT_NEAR(m_doc->GetDisplayStartTime(), 10.0 * step.sweep, 1e-6);
    }
}

// Meter k shows entry k of the current view's meter list: another view with
// other entries changes what the meters show, and the titles row follows.
TEST_F(MainFrameJournalTest, MetersFollowTheSelectedViewsMeterEntries)
{
    ASSERT_NO_FATAL_FAILURE(MakeRecordedFrame());
    m_frame->SetJournal(&m_journal);
    Module().GetDisplaySettings().m_data_separator = 2;   // comma
    m_channels[0]->SetTitle("Flow");
    m_channels[1]->SetTitle("Temp");
    m_channels[2]->SetTitle("Pressure");
    const wxColour colours[3] = {wxColour(200, 0, 0), wxColour(0, 150, 0), wxColour(0, 0, 220)};
    for (size_t k = 0; k < 3; ++k)
        m_channels[k]->SetColour(colours[k]);

    // View 1 lists channel 2 ("V1") and channel 0 ("Mean"); the default view
    // lists every channel in order ("V2-V1"). Both show their meters.
    std::vector<CMainWinChView>& views = m_doc->GetViews();
    ASSERT_EQ(views.size(), 2u);
    Dspl_Channel_info pressure(m_channels[2]->GetMappedIndex());
    pressure.m_meter_function = 1;
    Dspl_Channel_info flow(m_channels[0]->GetMappedIndex());
    flow.m_meter_function = 5;
    views[1].m_meter_channels = {pressure, flow};
    views[1].m_shown_panels |= 0x2u;
    views[0].m_shown_panels |= 0x2u;

    struct SMeter
    {
        size_t channel;
        wxString caption;   // title:function (units)
    };
    const auto units = [&](size_t k) { return m_channels[k]->GetUnitsText(); };
    struct SCase
    {
        int view;
        std::vector<SMeter> meters;
        wxString titles, functions;
    };
    const SCase cases[] = {
        {1,
         {{2, "Pressure:V1 (" + units(2) + ")"}, {0, "Flow:Mean (" + units(0) + ")"}},
         "Time1,Time2,Time Diff,Pressure,Flow,",
         "-,-,-,V1,Mean,"},
        {0,
         {{0, "Flow:V2-V1 (" + units(0) + ")"},
          {1, "Temp:V2-V1 (" + units(1) + ")"},
          {2, "Pressure:V2-V1 (" + units(2) + ")"}},
         "Time1,Time2,Time Diff,Flow,Temp,Pressure,",
         "-,-,-,V2-V1,V2-V1,V2-V1,"},
        {1,
         {{2, "Pressure:V1 (" + units(2) + ")"}, {0, "Flow:Mean (" + units(0) + ")"}},
         "Time1,Time2,Time Diff,Pressure,Flow,",
         "-,-,-,V1,Mean,"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.view);
        Run(ID_FIRST_VIEW + c.view);
        ASSERT_EQ(m_doc->GetCurrentViewIndex(), c.view);
        ASSERT_TRUE(m_frame->IsDisplayPaneShown(ID_METER_PANEL));
        for (size_t k = 0; k < c.meters.size(); ++k)
        {
            SCOPED_TRACE(k);
            kymVoltText* meter = m_frame->GetMeter(static_cast<int>(k));
            const size_t channel = c.meters[k].channel;
            EXPECT_TRUE(meter->IsShown());
            EXPECT_TRUE(meter->m_text.EndsWith(" " + units(channel))) << meter->m_text;
            double value = 0.0;
            EXPECT_TRUE(meter->m_text.BeforeFirst(' ').ToCDouble(&value)) << meter->m_text;
            EXPECT_EQ(meter->GetToolTipText(), c.meters[k].caption);
            // The user sees the text in the channel's colour, and in no other channel's.
            const wxImage image = meter->RenderBitmap().ConvertToImage();
            ASSERT_TRUE(image.IsOk());
            for (size_t other = 0; other < 3; ++other)
            {
                int n = 0;
                for (int y = 0; y < image.GetHeight(); ++y)
                    for (int x = 0; x < image.GetWidth(); ++x)
                        n += image.GetRed(x, y) == colours[other].Red() &&
                             image.GetGreen(x, y) == colours[other].Green() &&
                             image.GetBlue(x, y) == colours[other].Blue();
                if (other == channel)
                    EXPECT_GT(n, 10) << other;
                else
                    EXPECT_EQ(n, 0) << other;
            }
        }
        for (size_t k = c.meters.size(); k < static_cast<size_t>(METER_COUNT); ++k)
            EXPECT_FALSE(m_frame->GetMeter(static_cast<int>(k))->IsShown()) << k;

        m_journal.rows.clear();
        Run(11112);
        ASSERT_EQ(m_journal.rows.size(), 3u);
        EXPECT_EQ(m_journal.rows[0], c.titles);
        EXPECT_EQ(m_journal.rows[1], c.functions);
        wxString unitRow = "-,-,sec,";
        for (const SMeter& m : c.meters)
            unitRow << units(m.channel) << ",";
        EXPECT_EQ(m_journal.rows[2], unitRow);
    }
}

}  // namespace MainFrameJournalTestFile
