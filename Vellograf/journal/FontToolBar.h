#pragma once
// The small formatting tool bar above the journal's rich-text editor:
// clipboard, undo and redo, bold, underline, italic, the font dialog,
// paragraph alignment, paragraph indent and Print. It applies its tools to the
// one editor attached to it; Print goes up the window chain to the frame's
// Print Journal command.
#include <wx/toolbar.h>

#include <functional>

class wxFontData;
class wxRichTextCtrl;

class wxFontToolBar : public wxToolBar
{
public:
    // Which tools to create; Print is always there.
    enum
    {
        TOOL_CUT = 0x0001,
        TOOL_COPY = 0x0002,
        TOOL_PASTE = 0x0004,
        TOOL_REDO = 0x0008,
        TOOL_UNDO = 0x0010,
        TOOL_BOLD = 0x0020,
        TOOL_ITALIC = 0x0040,
        TOOL_UNDERLINE = 0x0080,
        TOOL_ALIGN = 0x0400,
        TOOL_INDENT = 0x0800,
        TOOL_FONT = 0x1000,
    };
    // Tool ids that are not the toolkit's standard ones.
    enum
    {
        ID_BOLD = 17382,
        ID_UNDERLINE = 17383,
        ID_ITALIC = 17384,
        ID_ALIGN_LEFT = 17385,
        ID_ALIGN_CENTER = 17386,
        ID_ALIGN_RIGHT = 17387,
        ID_INDENT_LESS = 17388,
        ID_INDENT_MORE = 17389,
        ID_FONT = 17390,
        ID_PRINT = 11076,   // the frame's Print Journal command
    };
    // One indent step, in tenths of a millimetre.
    static constexpr int INDENT_STEP = 100;

    // Shows the font dialog over `parent` starting from `data`; true with
    // `data` holding the choice when the user pressed OK. Tests answer it.
    using FontChooser = std::function<bool(wxWindow* parent, wxFontData& data)>;

    wxFontToolBar();
    wxFontToolBar(wxWindow* parent, int tool_flags, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = wxTB_HORIZONTAL | wxTB_FLAT);
    ~wxFontToolBar() override;

    void CreateTools(int tool_flags);
    // With `consume` the tool bar keeps the events it handles; otherwise
    // they go on up the window chain as well.
    void AttachEditor(wxRichTextCtrl* editor, bool consume);
    wxRichTextCtrl* GetEditor() const { return m_editor; }
    int GetToolFlags() const { return m_toolFlags; }
    void SetFontChooser(FontChooser chooser) { m_fontChooser = std::move(chooser); }

    void OnBold(wxCommandEvent& event);
    void OnItalic(wxCommandEvent& event);
    void OnUnderline(wxCommandEvent& event);
    void OnUndo(wxCommandEvent& event);
    void OnRedo(wxCommandEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnCut(wxCommandEvent& event);
    void OnPaste(wxCommandEvent& event);
    void OnAlignLeft(wxCommandEvent& event);
    void OnAlignCenter(wxCommandEvent& event);
    void OnAlignRight(wxCommandEvent& event);
    void OnIndentLess(wxCommandEvent& event);
    void OnIndentMore(wxCommandEvent& event);
    void OnFont(wxCommandEvent& event);
    void OnUpdateBold(wxUpdateUIEvent& event);
    void OnUpdateItalic(wxUpdateUIEvent& event);
    void OnUpdateUnderline(wxUpdateUIEvent& event);
    void OnUpdateUndo(wxUpdateUIEvent& event);
    void OnUpdateRedo(wxUpdateUIEvent& event);
    void OnUpdateAlignLeft(wxUpdateUIEvent& event);
    void OnUpdateAlignCenter(wxUpdateUIEvent& event);
    void OnUpdateAlignRight(wxUpdateUIEvent& event);

private:
    // Applies `action` to the editor when there is one, then passes the
    // event on unless the tool bar consumes it.
    template <class Event, class Action>
    void Handle(Event& event, Action action);
    void ChangeIndent(int step);
    void AlignSelection(wxTextAttrAlignment alignment);
    void ShowPressed(wxUpdateUIEvent& event, bool pressed);

    int m_toolFlags = 0;
    wxRichTextCtrl* m_editor = nullptr;
    bool m_consumeEvents = false;
    FontChooser m_fontChooser;

    wxDECLARE_DYNAMIC_CLASS(wxFontToolBar);
    wxDECLARE_EVENT_TABLE();
};
