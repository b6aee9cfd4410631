// The journal's formatting tool bar on the real frame: its tools for each set
// of tool bits, formatting of the editor's selection through the tools' own
// click events, the pressed states that follow the caret, undo and redo, the
// font dialog's choice, the clipboard tools and Print reaching the frame.
// Expected values are the toolkit's rich-text measures: weight 700 for bold,
// alignment 1 left, 2 centre, 3 right, indents in tenths of a millimetre.
#include "../mainwin/FrameDocumentFixture.h"

#include "journal/FontToolBar.h"
#include "journal/JournalPanel.h"
#include "journal/MyRichTextCtrl.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/cmdproc.h>
#include <wx/fontdata.h>
#include <wx/frame.h>
#include <wx/prntbase.h>
#include <wx/richtext/richtextbuffer.h>

#include <vector>

namespace FontToolBarTestFile
{
namespace
{
constexpr int SEPARATOR = -1;

class FontToolBarTest : public CFrameDocumentFixture
{
protected:
    void MakeJournalFrame()
    {
        wxInitAllImageHandlers();
        MakeFrame(wxSize(1000, 700));
        m_journal = dynamic_cast<CJournalPanel*>(m_frame->GetJournal());
        ASSERT_NE(m_journal, nullptr) << "the frame has no journal pane";
        m_frame->LoadDocumentJournal();
        m_tools = wxDynamicCast(m_journal->FindWindow(CJournalPanel::ID_TOOL_BAR), wxFontToolBar);
        ASSERT_NE(m_tools, nullptr) << "the journal has no formatting tool bar";
        Editor()->Clear();
    }
    MyRichTextCtrl* Editor() { return m_journal->GetEditor(); }
    // A click on a tool as the toolkit delivers it: a toggle tool changes its
    // state first and the click carries the new state.
    void Press(int id)
    {
        wxToolBarToolBase* tool = m_tools->FindById(id);
        ASSERT_NE(tool, nullptr) << "no tool " << id;
        if (tool->CanBeToggled())
            m_tools->ToggleTool(id, !tool->IsToggled());
        m_tools->OnLeftClick(id, tool->IsToggled());
    }
    // The pressed states after the tool bar's update-UI pass.
    bool Pressed(int id)
    {
        m_tools->UpdateWindowUI(wxUPDATE_UI_NONE);
        return m_tools->GetToolState(id);
    }
    wxRichTextAttr StyleAt(long pos)
    {
        wxRichTextAttr attr;
        Editor()->GetStyle(pos, attr);
        return attr;
    }
    void SetIndent(long from, long to, int left, int sub)
    {
        wxRichTextAttr attr;
        attr.SetLeftIndent(left, sub);
        Editor()->SetStyle(wxRichTextRange(from, to), attr);
    }
    // A selection from `from` to `to` (exclusive) with the caret at `caret`,
    // as a drag that ends there leaves it.
    void Select(long from, long to, long caret)
    {
        Editor()->SetSelection(from, to);
        Editor()->MoveCaret(caret - 1, false);
        ASSERT_TRUE(Editor()->HasSelection());
        ASSERT_EQ(Editor()->GetInsertionPoint(), caret);
    }

    CJournalPanel* m_journal = nullptr;
    wxFontToolBar* m_tools = nullptr;
};

std::vector<int> ToolIds(wxToolBar& bar)
{
    std::vector<int> ids;
    for (size_t pos = 0; pos < bar.GetToolsCount(); ++pos)
    {
        const wxToolBarToolBase* tool = bar.GetToolByPos(static_cast<int>(pos));
        ids.push_back(tool->IsSeparator() ? SEPARATOR : tool->GetId());
    }
    return ids;
}
}   // namespace

// The tools each set of bits creates, in order, with a separator after each
// group that got a tool; Print is always last. Labels, short help and the
// toggle kinds are those the user sees.
TEST(FontToolBarToolsTest, BitsChooseTheTools)
{
    struct SCase
    {
        int bits;
        std::vector<int> ids;
    };
    const SCase cases[] = {
        {0xFCFF, {5032, 5031, 5033, SEPARATOR, 5008, 5007, SEPARATOR, 17382, 17383, 17384, SEPARATOR, 17390,
                  SEPARATOR, 17385, 17386, 17387, SEPARATOR, 17388, 17389, SEPARATOR, 11076}},
        {0x0022, {5032, SEPARATOR, 17382, SEPARATOR, 11076}},
        {0x0000, {11076}},
        {0x0300, {11076}},   // bits of no tool
        {0x1800, {17390, SEPARATOR, 17388, 17389, SEPARATOR, 11076}},
    };
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, wxT("tools"));
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.bits);
        auto* bar = new wxFontToolBar(frame, c.bits, 11209);
        EXPECT_EQ(ToolIds(*bar), c.ids);
        EXPECT_EQ(bar->GetName(), "toolbar");
        EXPECT_EQ(bar->GetToolFlags(), c.bits);
        bar->Destroy();
    }
    auto* bar = new wxFontToolBar(frame, 0xFCFF, 11209);
    const struct
    {
        int id;
        const char* label;
        bool toggle;
    } looks[] = {{5032, "Copy", false},       {5031, "Cut", false},          {5033, "Paste", false},
                 {5008, "Redo", true},        {5007, "Undo", true},          {17382, "Bold", true},
                 {17383, "Underline", true},  {17384, "Italic", true},       {17390, "Font", false},
                 {17385, "Align Left", true}, {17386, "Align Center", true}, {17387, "Align Right", true},
                 {17388, "Indent Less", false}, {17389, "Indent More", false}, {11076, "Print", false}};
    for (const auto& look : looks)
    {
        SCOPED_TRACE(look.label);
        const wxToolBarToolBase* tool = bar->FindById(look.id);
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->GetLabel(), look.label);
        EXPECT_EQ(tool->GetShortHelp(), look.label);
        EXPECT_TRUE(tool->GetLongHelp().empty());
        EXPECT_EQ(tool->CanBeToggled(), look.toggle);
        EXPECT_TRUE(tool->GetNormalBitmap().IsOk());
        EXPECT_EQ(tool->GetNormalBitmap().GetWidth(), 16);
    }
    frame->Destroy();
}

// Without an editor the tools pass their clicks on; an editor attached
// without consuming gets the change and the window above sees the click
// too; a consuming tool bar keeps it.
TEST(FontToolBarToolsTest, ConsumingDecidesWhetherClicksGoOn)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, wxT("tools"));
    int seen_above = 0;
    frame->Bind(wxEVT_TOOL, [&](wxCommandEvent&) { ++seen_above; }, wxFontToolBar::ID_BOLD);
    auto* bar = new wxFontToolBar(frame, 0xFCFF, 11209);
    auto* editor = new wxRichTextCtrl(frame, wxID_ANY);
    editor->WriteText("bold me");
    struct SCase
    {
        const char* name;
        bool attach;
        bool consume;
        int seen_above;
        bool bold;
    };
    const SCase cases[] = {{"no editor", false, true, 1, false},
                           {"passing on", true, false, 1, true},
                           {"consuming", true, true, 0, true}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        seen_above = 0;
        editor->SetSelection(0, 4);
        if (editor->IsSelectionBold())
            editor->ApplyBoldToSelection();
        ASSERT_FALSE(editor->IsSelectionBold());
        bar->AttachEditor(c.attach ? editor : nullptr, c.consume);
        bar->OnLeftClick(wxFontToolBar::ID_BOLD, true);
        EXPECT_EQ(seen_above, c.seen_above);
        EXPECT_EQ(editor->IsSelectionBold(), c.bold);
    }
    frame->Destroy();
}

// Bold, underline, italic and the alignments, clicked with a selection: the
// selected characters (and only they) get the attribute, the paragraphs get
// the alignment code; a second click on a style takes it off.
TEST_F(FontToolBarTest, ToolsFormatTheSelection)
{
    ASSERT_NO_FATAL_FAILURE(MakeJournalFrame());
    MyRichTextCtrl* editor = Editor();
    // "alpha beta" 0-9, paragraph break 10, "gamma" 11-15.
    editor->WriteText("alpha beta\ngamma");
    editor->SetSelection(6, 10);   // "beta"

    Press(wxFontToolBar::ID_BOLD);
    EXPECT_EQ(StyleAt(6).GetFontWeight(), 700);
    EXPECT_EQ(StyleAt(9).GetFontWeight(), 700);
    EXPECT_EQ(StyleAt(4).GetFontWeight(), 400);
    EXPECT_EQ(StyleAt(11).GetFontWeight(), 400);

    Press(wxFontToolBar::ID_ITALIC);
    EXPECT_EQ(StyleAt(7).GetFontStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_NE(StyleAt(5).GetFontStyle(), wxFONTSTYLE_ITALIC);

    Press(wxFontToolBar::ID_UNDERLINE);
    EXPECT_TRUE(StyleAt(8).GetFontUnderlined());
    EXPECT_FALSE(StyleAt(0).GetFontUnderlined());

    Press(wxFontToolBar::ID_BOLD);
    EXPECT_EQ(StyleAt(6).GetFontWeight(), 400);
    EXPECT_EQ(StyleAt(7).GetFontStyle(), wxFONTSTYLE_ITALIC);

    struct SCase
    {
        int tool;
        int code;
    };
    const SCase alignments[] = {{wxFontToolBar::ID_ALIGN_CENTER, 2},
                                {wxFontToolBar::ID_ALIGN_RIGHT, 3},
                                {wxFontToolBar::ID_ALIGN_LEFT, 1}};
    for (const SCase& c : alignments)
    {
        SCOPED_TRACE(c.tool);
        editor->SetSelection(2, 13);   // across both paragraphs
        Press(c.tool);
        EXPECT_EQ(static_cast<int>(StyleAt(0).GetAlignment()), c.code);
        EXPECT_EQ(static_cast<int>(StyleAt(14).GetAlignment()), c.code);
    }
    // A selection inside one paragraph aligns that paragraph only.
    editor->SetSelection(12, 14);
    Press(wxFontToolBar::ID_ALIGN_CENTER);
    EXPECT_EQ(static_cast<int>(StyleAt(14).GetAlignment()), 2);
    EXPECT_EQ(static_cast<int>(StyleAt(3).GetAlignment()), 1);
}

// The indent tools: the caret paragraph's indent one step (10 mm) more or less
// goes to the whole selection, a hanging indent is dropped, and an indent
// below one step stays.
TEST_F(FontToolBarTest, IndentToolsStepByTenMillimetres)
{
    ASSERT_NO_FATAL_FAILURE(MakeJournalFrame());
    MyRichTextCtrl* editor = Editor();
    // "first" 0-4, break 5, "second" 6-11.
    editor->WriteText("first\nsecond");

    // Caret in a paragraph of indent 50: Indent Less changes nothing.
    SetIndent(0, 4, 50, 0);
    editor->SetInsertionPoint(2);
    Press(wxFontToolBar::ID_INDENT_LESS);
    EXPECT_EQ(StyleAt(2).GetLeftIndent(), 50);
    // A selection inside it: Indent More gives 150 and no sub-indent.
    Select(1, 3, 3);
    Press(wxFontToolBar::ID_INDENT_MORE);
    EXPECT_EQ(StyleAt(2).GetLeftIndent(), 150);
    EXPECT_EQ(StyleAt(2).GetLeftSubIndent(), 0);
    EXPECT_EQ(StyleAt(8).GetLeftIndent(), 0) << "the other paragraph moved";
    // The caret alone: Indent Less takes 100 off its paragraph.
    editor->SetInsertionPoint(2);
    Press(wxFontToolBar::ID_INDENT_LESS);
    EXPECT_EQ(StyleAt(2).GetLeftIndent(), 50);

    // Indents 0 and 200 selected with the caret in the first: both get 100.
    SetIndent(0, 4, 0, 0);
    SetIndent(6, 11, 200, 0);
    Select(1, 9, 2);
    Press(wxFontToolBar::ID_INDENT_MORE);
    EXPECT_EQ(StyleAt(2).GetLeftIndent(), 100);
    EXPECT_EQ(StyleAt(8).GetLeftIndent(), 100);

    // A hanging paragraph (sub-indent 60) loses its sub-indent either way.
    const struct
    {
        int tool;
        int indent;
    } hanging[] = {{wxFontToolBar::ID_INDENT_MORE, 400}, {wxFontToolBar::ID_INDENT_LESS, 200}};
    for (const auto& c : hanging)
    {
        SCOPED_TRACE(c.tool);
        SetIndent(6, 11, 300, 60);
        ASSERT_EQ(StyleAt(8).GetLeftSubIndent(), 60);
        editor->SetInsertionPoint(8);
        Press(c.tool);
        EXPECT_EQ(StyleAt(8).GetLeftIndent(), c.indent);
        EXPECT_EQ(StyleAt(8).GetLeftSubIndent(), 0);
    }
}

// The toggle tools show the state of the selection under the caret, and Undo
// and Redo look pressed while there is something to undo or redo.
TEST_F(FontToolBarTest, PressedStatesFollowTheCaretAndTheHistory)
{
    ASSERT_NO_FATAL_FAILURE(MakeJournalFrame());
    MyRichTextCtrl* editor = Editor();
    editor->WriteText("plain bold\ncentred");
    editor->GetCommandProcessor()->ClearCommands();
    editor->SetSelection(6, 10);
    editor->ApplyBoldToSelection();
    editor->SetSelection(12, 15);
    editor->ApplyAlignmentToSelection(wxTEXT_ALIGNMENT_CENTRE);
    // A paragraph never aligned has the default alignment, which is none of
    // the three; this one is set left.
    editor->SetSelection(0, 3);
    editor->ApplyAlignmentToSelection(wxTEXT_ALIGNMENT_LEFT);

    struct SCase
    {
        const char* name;
        long from, to;
        bool bold, left, centre;
    };
    const SCase cases[] = {{"on bold text", 6, 10, true, true, false},
                           {"on plain text", 0, 5, false, true, false},
                           {"in the centred paragraph", 12, 16, false, false, true}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        editor->SetSelection(c.from, c.to);
        EXPECT_EQ(Pressed(wxFontToolBar::ID_BOLD), c.bold);
        EXPECT_FALSE(Pressed(wxFontToolBar::ID_ITALIC));
        EXPECT_FALSE(Pressed(wxFontToolBar::ID_UNDERLINE));
        EXPECT_EQ(Pressed(wxFontToolBar::ID_ALIGN_LEFT), c.left);
        EXPECT_EQ(Pressed(wxFontToolBar::ID_ALIGN_CENTER), c.centre);
        EXPECT_FALSE(Pressed(wxFontToolBar::ID_ALIGN_RIGHT));
    }

    // History: three changes were made, so Undo is pressed and Redo is not.
    EXPECT_TRUE(Pressed(wxID_UNDO));
    EXPECT_FALSE(Pressed(wxID_REDO));
    Press(wxID_UNDO);   // the left alignment
    Press(wxID_UNDO);   // the centring
    EXPECT_EQ(static_cast<int>(StyleAt(13).GetAlignment()), 1);
    EXPECT_TRUE(Pressed(wxID_REDO));
    Press(wxID_UNDO);   // the bold
    EXPECT_EQ(StyleAt(7).GetFontWeight(), 400);
    EXPECT_FALSE(Pressed(wxID_UNDO));
    EXPECT_TRUE(m_tools->GetToolEnabled(wxID_UNDO)) << "Undo must stay clickable";
    Press(wxID_UNDO);   // nothing left: a harmless click
    EXPECT_EQ(editor->GetValue(), "plain bold\ncentred");
    Press(wxID_REDO);
    EXPECT_EQ(StyleAt(7).GetFontWeight(), 700);
    Press(wxID_REDO);
    EXPECT_EQ(static_cast<int>(StyleAt(13).GetAlignment()), 2);
    Press(wxID_REDO);
    EXPECT_EQ(static_cast<int>(StyleAt(1).GetAlignment()), 1);
    EXPECT_FALSE(Pressed(wxID_REDO));
    EXPECT_TRUE(Pressed(wxID_UNDO));
}

// The Font tool starts the dialog from the caret's font and applies the
// chosen font and colour to the selection; Cancel changes nothing.
TEST_F(FontToolBarTest, FontToolAppliesTheChosenFont)
{
    ASSERT_NO_FATAL_FAILURE(MakeJournalFrame());
    MyRichTextCtrl* editor = Editor();
    editor->WriteText("some words here");
    int shown = 0;
    wxFont initial;
    bool accept = false;
    m_tools->SetFontChooser([&](wxWindow* parent, wxFontData& data) {
        ++shown;
        EXPECT_EQ(parent, m_tools);
        initial = data.GetInitialFont();
        data.SetChosenFont(wxFont(wxFontInfo(20).Family(wxFONTFAMILY_SWISS).Bold()));
        data.SetColour(wxColour(200, 0, 0));
        return accept;
    });

    Select(5, 10, 10);   // "words"
    Press(wxFontToolBar::ID_FONT);
    EXPECT_EQ(shown, 1);
    ASSERT_TRUE(initial.IsOk());
    EXPECT_EQ(initial.GetPointSize(), 12) << "the editor's font is 12 points";
    EXPECT_EQ(StyleAt(6).GetFontSize(), 12) << "Cancel changed the text";

    accept = true;
    Press(wxFontToolBar::ID_FONT);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(StyleAt(5).GetFontSize(), 20);
    EXPECT_EQ(StyleAt(9).GetFontWeight(), 700);
    EXPECT_EQ(StyleAt(9).GetTextColour(), wxColour(200, 0, 0));
    EXPECT_EQ(StyleAt(2).GetFontSize(), 12);
    EXPECT_EQ(StyleAt(12).GetFontSize(), 12);

    // The caret now in the changed words: the dialog starts from 20 points.
    editor->SetInsertionPoint(7);
    accept = false;
    Press(wxFontToolBar::ID_FONT);
    EXPECT_EQ(initial.GetPointSize(), 20);
}

// Copy, Cut and Paste act on the editor, also with nothing selected.
TEST_F(FontToolBarTest, ClipboardTools)
{
    ASSERT_NO_FATAL_FAILURE(MakeJournalFrame());
    MyRichTextCtrl* editor = Editor();
    editor->WriteText("one two");
    editor->SetSelection(0, 4);   // "one "
    Press(wxID_COPY);
    editor->SetInsertionPoint(editor->GetLastPosition());
    Press(wxID_PASTE);
    EXPECT_EQ(editor->GetValue(), "one twoone ");
    editor->SetSelection(4, 7);   // "two"
    Press(wxID_CUT);
    EXPECT_EQ(editor->GetValue(), "one one ");
    editor->SetInsertionPoint(0);
    Press(wxID_PASTE);
    EXPECT_EQ(editor->GetValue(), "twoone one ");
    // Nothing selected: Copy and Cut leave the text as it is.
    editor->SelectNone();
    Press(wxID_COPY);
    Press(wxID_CUT);
    EXPECT_EQ(editor->GetValue(), "twoone one ");
    for (int id : {wxID_COPY, wxID_CUT, wxID_PASTE})
        EXPECT_TRUE(m_tools->GetToolEnabled(id));
}

// The tool bar sits above the editor across its width, and its Print tool
// reaches the frame's Print Journal command, which opens the preview.
TEST_F(FontToolBarTest, SitsAboveTheEditorAndPrintOpensThePreview)
{
    ASSERT_NO_FATAL_FAILURE(MakeJournalFrame());
    m_journal->GetParent()->Layout();
    m_journal->Layout();
    m_tools->GetParent()->Layout();
    const wxRect bar = m_tools->GetRect();
    const wxRect editor = Editor()->GetRect();
    EXPECT_EQ(m_tools->GetParent(), Editor()->GetParent());
    EXPECT_GT(bar.height, 0);
    EXPECT_LE(bar.GetBottom(), editor.GetTop());
    EXPECT_GE(bar.width, editor.width);

    Editor()->WriteText("to print");
    Press(wxFontToolBar::ID_PRINT);
    wxPreviewFrame* preview = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* frame = dynamic_cast<wxPreviewFrame*>(window))
            preview = frame;
    ASSERT_NE(preview, nullptr) << "no print preview opened";
    EXPECT_EQ(preview->GetTitle(), "Journal Preview");
    preview->Close(true);
}
}   // namespace FontToolBarTestFile
