#pragma once
// The journal's editor: the toolkit's rich-text control with protected
// content. An object whose properties hold the integer "Lock" belongs to the
// protected run of that number: nothing in it can be deleted, and nothing can
// be typed or pasted inside a run or in front of a protected first object.
#include <wx/richtext/richtextctrl.h>

class wxRichTextTable;

class MyRichTextCtrl : public wxRichTextCtrl
{
public:
    // The property that marks protected objects.
    static const wxString LOCK_PROPERTY;   // "Lock"

    MyRichTextCtrl() = default;
    MyRichTextCtrl(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& value = wxEmptyString,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = wxRE_MULTILINE, const wxValidator& validator = wxDefaultValidator,
                   const wxString& name = wxASCII_STR(wxTextCtrlNameStr));
    ~MyRichTextCtrl() override;

    bool CanDeleteRange(wxRichTextParagraphLayoutBox& container, const wxRichTextRange& range) const override;
    bool CanInsertContent(wxRichTextParagraphLayoutBox& container, long pos) const override;
    // While locking is on, content inserted through the control is stamped
    // with the lock number.
    void PrepareContent(wxRichTextParagraphLayoutBox& container) override;

    // The leaf object at the selection's start when one position is selected,
    // else at the caret.
    wxRichTextObject* GetObjectAtCaret();
    // That object or its nearest enclosing table; null when there is none.
    wxRichTextTable* GetTableAtCaret();

    void SetLockContent(bool lock, int number)
    {
        m_lockContent = lock;
        m_lockNumber = number;
    }

    // The lock number of an object, -1 for none.
    static long LockOf(const wxRichTextObject* object);

    // A part of the window to repaint is first cut to the window: the control asks
    // for the lines it changed, which may lie below what it shows (a key typed
    // at a caret out of view), and a part with a negative height makes the
    // drawing library complain.
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;

    // Keyboard navigation for the frame's arrow commands.
    bool Navigate(int key_code, int flags) { return KeyboardNavigate(key_code, flags); }

private:
    bool m_lockContent = false;
    int m_lockNumber = 0;

    wxDECLARE_DYNAMIC_CLASS(MyRichTextCtrl);
};
