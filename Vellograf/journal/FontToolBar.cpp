/*
 * Turns tool clicks into operations on an attached wxRichTextCtrl and shows the editor's state in
 * the pressed tools. CreateTools selects the tools by flag bits and draws or fetches their
 * pictures, and Realize must follow it. AttachEditor sets the editor and whether handled events
 * stop here. Click and update handlers both go through Handle, which checks for an editor first,
 * so the actions inside can use m_editor directly.
 */
#include "journal/FontToolBar.h"

#include <wx/artprov.h>
#include <wx/dcmemory.h>
#include <wx/fontdlg.h>
#include <wx/richtext/richtextctrl.h>

#include <functional>
#include <vector>

wxIMPLEMENT_DYNAMIC_CLASS(wxFontToolBar, wxToolBar);

// clang-format off
wxBEGIN_EVENT_TABLE(wxFontToolBar, wxToolBar)
    EVT_TOOL(wxFontToolBar::ID_BOLD, wxFontToolBar::OnBold)
    EVT_TOOL(wxFontToolBar::ID_ITALIC, wxFontToolBar::OnItalic)
    EVT_TOOL(wxFontToolBar::ID_UNDERLINE, wxFontToolBar::OnUnderline)
    EVT_TOOL(wxID_UNDO, wxFontToolBar::OnUndo)
    EVT_TOOL(wxID_REDO, wxFontToolBar::OnRedo)
    EVT_TOOL(wxID_COPY, wxFontToolBar::OnCopy)
    EVT_TOOL(wxID_CUT, wxFontToolBar::OnCut)
    EVT_TOOL(wxID_PASTE, wxFontToolBar::OnPaste)
    EVT_TOOL(wxFontToolBar::ID_ALIGN_LEFT, wxFontToolBar::OnAlignLeft)
    EVT_TOOL(wxFontToolBar::ID_ALIGN_CENTER, wxFontToolBar::OnAlignCenter)
    EVT_TOOL(wxFontToolBar::ID_ALIGN_RIGHT, wxFontToolBar::OnAlignRight)
    EVT_TOOL(wxFontToolBar::ID_INDENT_LESS, wxFontToolBar::OnIndentLess)
    EVT_TOOL(wxFontToolBar::ID_INDENT_MORE, wxFontToolBar::OnIndentMore)
    EVT_TOOL(wxFontToolBar::ID_FONT, wxFontToolBar::OnFont)
    EVT_UPDATE_UI(wxFontToolBar::ID_BOLD, wxFontToolBar::OnUpdateBold)
    EVT_UPDATE_UI(wxFontToolBar::ID_ITALIC, wxFontToolBar::OnUpdateItalic)
    EVT_UPDATE_UI(wxFontToolBar::ID_UNDERLINE, wxFontToolBar::OnUpdateUnderline)
    EVT_UPDATE_UI(wxID_UNDO, wxFontToolBar::OnUpdateUndo)
    EVT_UPDATE_UI(wxID_REDO, wxFontToolBar::OnUpdateRedo)
    EVT_UPDATE_UI(wxFontToolBar::ID_ALIGN_LEFT, wxFontToolBar::OnUpdateAlignLeft)
    EVT_UPDATE_UI(wxFontToolBar::ID_ALIGN_CENTER, wxFontToolBar::OnUpdateAlignCenter)
    EVT_UPDATE_UI(wxFontToolBar::ID_ALIGN_RIGHT, wxFontToolBar::OnUpdateAlignRight)
wxEND_EVENT_TABLE()
// clang-format on

namespace font_tool_pictures
{
// Width of every tool picture, and its height unless a caller of Glyph or ThemeOr passes another.
constexpr int ICON = 16;

// A picture drawn in black on white becomes a dark glyph on a transparent
// ground, so it sits on any tool bar colour.
wxBitmap Glyph(int height, const std::function<void(wxDC&)>& draw)
{
    wxBitmap canvas(ICON, height, 24);
    {
        // The inner block ends the drawing context before the bitmap is read, as a bitmap should
        // not be converted while it is still selected into one.
        wxMemoryDC dc(canvas);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(*wxBLACK_BRUSH);
        dc.SetTextForeground(*wxBLACK);
        draw(dc);
    }
    wxImage image = canvas.ConvertToImage();
    // The 24-bit canvas has no alpha channel; it must exist before SetAlpha writes to it.
    image.InitAlpha();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < ICON; ++x)
        {
            // Darkness becomes opacity: black (0) gives 255, white (255) gives 0, and a smoothed
            // edge of 200 gives 55. One channel is enough for black on white.
            image.SetAlpha(x, y, static_cast<unsigned char>(255 - image.GetRed(x, y)));
            // Must follow the alpha line: with the colour set first, every pixel would read 32 and
            // get alpha 223, a solid square.
            image.SetRGB(x, y, 32, 32, 32);
        }
    return wxBitmap(image);
}

wxBitmap Letter(const wxString& letter, wxFontWeight weight, wxFontStyle style, bool underline)
{
    // Capturing by reference works because Glyph runs the callback before it returns.
    return Glyph(ICON, [&](wxDC& dc) {
        wxFont font(wxFontInfo(11).Family(wxFONTFAMILY_ROMAN));
        font.SetWeight(weight);
        font.SetStyle(style);
        dc.SetFont(font);
        const wxSize extent = dc.GetTextExtent(letter);
        // An underlined letter starts at the top edge instead of the middle, to leave room for the
        // bar drawn at row 14.
        dc.DrawText(letter, (ICON - extent.x) / 2, underline ? 0 : (ICON - extent.y) / 2);
        if (underline)
            dc.DrawRectangle(3, 14, 10, 1);
    });
}

// Four lines of text set to one side, the middle or the other.
wxBitmap AlignmentPicture(wxTextAttrAlignment alignment)
{
    return Glyph(ICON, [&](wxDC& dc) {
        // Five bars at rows 2, 5, 8, 11 and 14, alternately 14 and 8 pixels wide.
        for (int line = 0; line < 5; ++line)
        {
            const int width = line % 2 ? 8 : 14;
            // Only the short bars move: 8 pixels wide, they start at 1, 4 or 7 for left, centre
            // and right. The long ones start at 1 in all three cases.
            int left = 1;
            if (alignment == wxTEXT_ALIGNMENT_CENTRE)
                left = (ICON - width) / 2;
            else if (alignment == wxTEXT_ALIGNMENT_RIGHT)
                left = ICON - 1 - width;
            dc.DrawRectangle(left, 2 + line * 3, width, 1);
        }
    });
}

// Lines shifted right with an arrow pointing the way the indent goes.
wxBitmap IndentPicture(bool more)
{
    return Glyph(ICON, [&](wxDC& dc) {
        dc.DrawRectangle(1, 2, 14, 1);
        // The three short bars at rows 5, 8 and 11 begin at column 7, which keeps columns 1 to 5
        // free for the arrow.
        for (int line = 1; line < 4; ++line)
            dc.DrawRectangle(7, 2 + line * 3, 8, 1);
        dc.DrawRectangle(1, 14, 14, 1);
        const wxPoint right[] = {{1, 5}, {5, 8}, {1, 11}};
        const wxPoint left[] = {{5, 5}, {1, 8}, {5, 11}};
        dc.DrawPolygon(3, more ? right : left);
    });
}

// A large serif letter beside a small sans-serif one, at fixed positions without measuring the
// text.
wxBitmap FontPicture()
{
    return Glyph(ICON, [](wxDC& dc) {
        dc.SetFont(wxFont(wxFontInfo(12).Family(wxFONTFAMILY_ROMAN)));
        dc.DrawText(wxT("A"), 0, 0);
        dc.SetFont(wxFont(wxFontInfo(8).Family(wxFONTFAMILY_SWISS)));
        dc.DrawText(wxT("a"), 9, 5);
    });
}

// The desktop's own picture where the theme has one, a drawn stand-in where
// it does not (a bare display without an icon theme).
wxBitmap ThemeOr(const wxArtID& art, int height, const wxString& stand_in)
{
    wxBitmap bitmap = wxArtProvider::GetBitmap(art, wxART_TOOLBAR, wxSize(ICON, height));
    if (bitmap.IsOk() && bitmap.GetWidth() == ICON && bitmap.GetHeight() == height)
        return bitmap;
    // A theme picture of another size is stretched to exactly ICON by height without keeping its
    // proportions: 24 by 24 becomes 16 by 15 for Undo.
    if (bitmap.IsOk())
    {
        wxImage image = bitmap.ConvertToImage();
        return wxBitmap(image.Rescale(ICON, height, wxIMAGE_QUALITY_HIGH));
    }
    return Glyph(height, [&](wxDC& dc) {
        dc.SetFont(wxFont(wxFontInfo(7).Family(wxFONTFAMILY_SWISS)));
        dc.DrawText(stand_in, 0, (height - dc.GetTextExtent(stand_in).y) / 2);
    });
}
}   // namespace font_tool_pictures

// Creates no window and no tools; those steps, and Realize, are done only by the other
// constructor.
wxFontToolBar::wxFontToolBar() = default;

wxFontToolBar::wxFontToolBar(wxWindow* parent, int tool_flags, wxWindowID id, const wxPoint& pos, const wxSize& size,
                             long style)
    : wxToolBar(parent, id, pos, size, style, wxT("toolbar"))
{
    CreateTools(tool_flags);
    // Tools added before this call are laid out by it, so it has to come after CreateTools.
    Realize();
}

wxFontToolBar::~wxFontToolBar() = default;

// Walks a table of groups in display order and adds the tools whose bit is set in tool_flags. One
// bit can stand for several tools: TOOL_ALIGN brings three, TOOL_INDENT two.
void wxFontToolBar::CreateTools(int tool_flags)
{
    namespace pics = font_tool_pictures;
    m_toolFlags = tool_flags;
    SetToolBitmapSize(wxSize(pics::ICON, pics::ICON));
    // The picture is a callback, so only the pictures of tools really added are made. The label is
    // the untranslated text, looked up when the tool is added.
    struct Tool
    {
        int bit;
        int id;
        const char* label;
        wxItemKind kind;
        std::function<wxBitmap()> picture;
    };
    // These helpers return closures that run after the helper has ended, so they capture by value;
    // references to its parameters would dangle.
    auto theme = [](const wxArtID& art, int height, const wxChar* stand_in) {
        return [=] { return pics::ThemeOr(art, height, stand_in); };
    };
    auto letter = [](const wxChar* text, wxFontWeight weight, wxFontStyle style, bool underline) {
        return [=] { return pics::Letter(text, weight, style, underline); };
    };
    auto align = [](wxTextAttrAlignment alignment) { return [=] { return pics::AlignmentPicture(alignment); }; };
    auto indent = [](bool more) { return [=] { return pics::IndentPicture(more); }; };
    const int icon = pics::ICON;
    const std::vector<std::vector<Tool>> groups = {
        {{TOOL_COPY, wxID_COPY, wxTRANSLATE("Copy"), wxITEM_NORMAL, theme(wxART_COPY, icon, wxT("Cp"))},
         {TOOL_CUT, wxID_CUT, wxTRANSLATE("Cut"), wxITEM_NORMAL, theme(wxART_CUT, icon, wxT("Ct"))},
         {TOOL_PASTE, wxID_PASTE, wxTRANSLATE("Paste"), wxITEM_NORMAL, theme(wxART_PASTE, icon, wxT("Ps"))}},
        {{TOOL_REDO, wxID_REDO, wxTRANSLATE("Redo"), wxITEM_CHECK, theme(wxART_REDO, 15, wxT("Re"))},
         {TOOL_UNDO, wxID_UNDO, wxTRANSLATE("Undo"), wxITEM_CHECK, theme(wxART_UNDO, 15, wxT("Un"))}},
        {{TOOL_BOLD, ID_BOLD, wxTRANSLATE("Bold"), wxITEM_CHECK,
          letter(wxT("B"), wxFONTWEIGHT_BOLD, wxFONTSTYLE_NORMAL, false)},
         {TOOL_UNDERLINE, ID_UNDERLINE, wxTRANSLATE("Underline"), wxITEM_CHECK,
          letter(wxT("U"), wxFONTWEIGHT_NORMAL, wxFONTSTYLE_NORMAL, true)},
         {TOOL_ITALIC, ID_ITALIC, wxTRANSLATE("Italic"), wxITEM_CHECK,
          letter(wxT("I"), wxFONTWEIGHT_NORMAL, wxFONTSTYLE_ITALIC, false)}},
        {{TOOL_FONT, ID_FONT, wxTRANSLATE("Font"), wxITEM_NORMAL, pics::FontPicture}},
        {{TOOL_ALIGN, ID_ALIGN_LEFT, wxTRANSLATE("Align Left"), wxITEM_CHECK, align(wxTEXT_ALIGNMENT_LEFT)},
         {TOOL_ALIGN, ID_ALIGN_CENTER, wxTRANSLATE("Align Center"), wxITEM_CHECK, align(wxTEXT_ALIGNMENT_CENTRE)},
         {TOOL_ALIGN, ID_ALIGN_RIGHT, wxTRANSLATE("Align Right"), wxITEM_CHECK, align(wxTEXT_ALIGNMENT_RIGHT)}},
        {{TOOL_INDENT, ID_INDENT_LESS, wxTRANSLATE("Indent Less"), wxITEM_NORMAL, indent(false)},
         {TOOL_INDENT, ID_INDENT_MORE, wxTRANSLATE("Indent More"), wxITEM_NORMAL, indent(true)}},
    };
    for (const auto& group : groups)
    {
        bool added = false;
        for (const Tool& tool : group)
        {
            if (!(tool_flags & tool.bit))
                continue;
            const wxString text = wxGetTranslation(tool.label);
            AddTool(tool.id, text, tool.picture(), wxNullBitmap, tool.kind, text, wxEmptyString);
            added = true;
        }
        // A separator follows only a group that added something, so left-out groups leave no
        // double separators. With just TOOL_BOLD and TOOL_ALIGN the bar reads Bold, separator,
        // three alignments, separator, Print.
        if (added)
            AddSeparator();
    }
    const wxString print = _("Print");
    // Print depends on no flag and has no entry in the event table, so its click travels on to the
    // parent windows.
    AddTool(ID_PRINT, print, pics::ThemeOr(wxART_PRINT, icon, wxT("Pr")), wxNullBitmap, wxITEM_NORMAL, print,
            wxEmptyString);
}

// A null editor detaches the bar, and consume is then ignored. With consume off, handled events
// are passed on as well.
void wxFontToolBar::AttachEditor(wxRichTextCtrl* editor, bool consume)
{
    m_editor = editor;
    m_consumeEvents = editor != nullptr && consume;
}

// The one gate for all handlers, a template because it serves both command and update events.
// Without an editor the action is not run and the event is passed on, so another handler can take
// it.
template <class Event, class Action>
void wxFontToolBar::Handle(Event& event, Action action)
{
    if (!m_editor)
    {
        event.Skip();
        return;
    }
    action();
    // The action has already run here; Skip only lets further handlers see the same event.
    if (!m_consumeEvents)
        event.Skip();
}

void wxFontToolBar::OnBold(wxCommandEvent& event)
{
    // Toggles: a selection that is already bold loses the weight. Italic and underline work the
    // same way.
    Handle(event, [this] { m_editor->ApplyBoldToSelection(); });
}

void wxFontToolBar::OnItalic(wxCommandEvent& event)
{
    Handle(event, [this] { m_editor->ApplyItalicToSelection(); });
}

void wxFontToolBar::OnUnderline(wxCommandEvent& event)
{
    Handle(event, [this] { m_editor->ApplyUnderlineToSelection(); });
}

void wxFontToolBar::OnUndo(wxCommandEvent& event)
{
    Handle(event, [this] { m_editor->Undo(); });
}

void wxFontToolBar::OnRedo(wxCommandEvent& event)
{
    Handle(event, [this] { m_editor->Redo(); });
}

// Copy, cut, paste, undo and redo use stock ids, which a parent window may handle too. With
// consume off, such a handler runs after this one.
void wxFontToolBar::OnCopy(wxCommandEvent& event)
{
    Handle(event, [this] { m_editor->Copy(); });
}

void wxFontToolBar::OnCut(wxCommandEvent& event)
{
    Handle(event, [this] { m_editor->Cut(); });
}

// With consume off, a parent that also pastes on wxID_PASTE would insert the text a second time.
void wxFontToolBar::OnPaste(wxCommandEvent& event)
{
    Handle(event, [this] { m_editor->Paste(); });
}

// Uses m_editor unchecked, so it may be called only from inside Handle, as the three alignment
// handlers do.
void wxFontToolBar::AlignSelection(wxTextAttrAlignment alignment)
{
    m_editor->ApplyAlignmentToSelection(alignment);
}

void wxFontToolBar::OnAlignLeft(wxCommandEvent& event)
{
    Handle(event, [this] { AlignSelection(wxTEXT_ALIGNMENT_LEFT); });
}

void wxFontToolBar::OnAlignCenter(wxCommandEvent& event)
{
    Handle(event, [this] { AlignSelection(wxTEXT_ALIGNMENT_CENTRE); });
}

void wxFontToolBar::OnAlignRight(wxCommandEvent& event)
{
    Handle(event, [this] { AlignSelection(wxTEXT_ALIGNMENT_RIGHT); });
}

// The caret paragraph's indent, one step more or less, goes to the whole
// selection (or the caret paragraph); a hanging indent is dropped.
void wxFontToolBar::ChangeIndent(int step)
{
    wxRichTextAttr attr;
    attr.SetFlags(wxTEXT_ATTR_LEFT_INDENT);
    const long caret = m_editor->GetInsertionPoint();
    // Without a readable style there is no indent to start from, and nothing is changed.
    if (!m_editor->GetStyle(caret, attr))
        return;
    wxRichTextRange range(caret, caret);
    if (m_editor->HasSelection())
        range = m_editor->GetSelectionRange();
    const int indent = attr.GetLeftIndent() + step;
    // A step that would pass zero is refused whole, not cut to zero: at indent 0, Indent Less does
    // nothing.
    if (indent < 0)
        return;
    // Only the indent goes back: the style read carries the caret
    // paragraph's other attributes, which must not spread over the range.
    wxRichTextAttr change;
    // The second argument is the extra indent of the lines after the first; zero is what drops a
    // hanging indent.
    change.SetLeftIndent(indent, 0);
    m_editor->SetStyle(range, change);
}

void wxFontToolBar::OnIndentLess(wxCommandEvent& event)
{
    Handle(event, [this] { ChangeIndent(-INDENT_STEP); });
}

void wxFontToolBar::OnIndentMore(wxCommandEvent& event)
{
    Handle(event, [this] { ChangeIndent(INDENT_STEP); });
}

void wxFontToolBar::OnFont(wxCommandEvent& event)
{
    Handle(event, [this] {
        // Taken before the dialog opens, so the choice goes to the text that was selected at the
        // click.
        const wxRichTextRange range = m_editor->GetSelectionRange();
        wxFontData data;
        wxRichTextAttr current;
        current.SetFlags(wxTEXT_ATTR_FONT | wxTEXT_ATTR_TEXT_COLOUR);
        // The chooser starts with the font and colour at the caret, even if the selection mixes
        // several. If the style cannot be read, it starts with the defaults of wxFontData.
        if (m_editor->GetStyle(m_editor->GetInsertionPoint(), current))
        {
            data.SetInitialFont(current.GetFont());
            if (current.HasTextColour())
                data.SetColour(current.GetTextColour());
        }
        bool chosen = false;
        // A function in m_fontChooser replaces the modal dialog. It has to do what the other
        // branch does: leave the choice in data and return whether one was made.
        if (m_fontChooser)
            chosen = m_fontChooser(this, data);
        else
        {
            wxFontDialog dialog(this, data);
            chosen = dialog.ShowModal() == wxID_OK;
            if (chosen)
                data = dialog.GetFontData();
        }
        if (!chosen)
            return;
        const wxFont font = data.GetChosenFont();
        // An accepted choice without a valid font changes nothing, not even the colour.
        if (!font.IsOk())
            return;
        wxRichTextAttr style;
        style.SetFont(font);
        // Font and colour are applied together over the whole range, also when the user changed
        // only one of them.
        style.SetTextColour(data.GetColour());
        m_editor->SetStyle(range, style);
    });
}

// Only records the state in the event; the toolkit sets the tool from it once the handlers have
// run.
void wxFontToolBar::ShowPressed(wxUpdateUIEvent& event, bool pressed)
{
    event.Check(pressed);
}

// A click flips a check tool by itself, whatever the text became. The update handlers bring the
// tool back in line with the editor.
void wxFontToolBar::OnUpdateBold(wxUpdateUIEvent& event)
{
    Handle(event, [&] { ShowPressed(event, m_editor->IsSelectionBold()); });
}

void wxFontToolBar::OnUpdateItalic(wxUpdateUIEvent& event)
{
    Handle(event, [&] { ShowPressed(event, m_editor->IsSelectionItalics()); });
}

void wxFontToolBar::OnUpdateUnderline(wxUpdateUIEvent& event)
{
    Handle(event, [&] { ShowPressed(event, m_editor->IsSelectionUnderlined()); });
}

// For Undo and Redo, pressed means that there is something to undo or redo; the tools are not
// disabled otherwise.
void wxFontToolBar::OnUpdateUndo(wxUpdateUIEvent& event)
{
    Handle(event, [&] { ShowPressed(event, m_editor->CanUndo()); });
}

void wxFontToolBar::OnUpdateRedo(wxUpdateUIEvent& event)
{
    Handle(event, [&] { ShowPressed(event, m_editor->CanRedo()); });
}

// The three alignment tools are independent check items. They act like a choice of one because
// each compares the selection with its own alignment: clicking Align Left on left-aligned text
// flips the tool, and this check presses it again.
void wxFontToolBar::OnUpdateAlignLeft(wxUpdateUIEvent& event)
{
    Handle(event, [&] { ShowPressed(event, m_editor->IsSelectionAligned(wxTEXT_ALIGNMENT_LEFT)); });
}

void wxFontToolBar::OnUpdateAlignCenter(wxUpdateUIEvent& event)
{
    Handle(event, [&] { ShowPressed(event, m_editor->IsSelectionAligned(wxTEXT_ALIGNMENT_CENTRE)); });
}

void wxFontToolBar::OnUpdateAlignRight(wxUpdateUIEvent& event)
{
    Handle(event, [&] { ShowPressed(event, m_editor->IsSelectionAligned(wxTEXT_ALIGNMENT_RIGHT)); });
}
