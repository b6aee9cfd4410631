#pragma once
// What the data module's block editing needs of the user interface: the display
// cursors and the questions it puts to the user. The application implements it
// with its cursor state and dialogs; tests answer from a script.
#include <wx/arrstr.h>
#include <wx/string.h>

class CBlockEditHost
{
public:
    virtual ~CBlockEditHost() = default;

    // Sample indices of the two display cursors on the display's axis; -1 when a
    // cursor is not placed.
    virtual void GetCursorIndexRange(int& first, int& second) const = 0;
    // Samples per second of the display the cursor indices refer to.
    virtual float GetDisplayRate() const = 0;
    // An informational log message.
    virtual void ShowInfo(const wxString& text) = 0;
    // A message box with an OK button.
    virtual void ShowMessage(const wxString& text, const wxString& caption) = 0;
    // Yes, No and Cancel with a question icon: YES, NO or CANCEL.
    enum EAnswer { YES, NO, CANCEL };
    virtual EAnswer AskYesNoCancel(const wxString& text, const wxString& caption) = 0;
    // Yes and No with a warning icon, No the default: true only for Yes. Asked
    // before recorded data are changed or put away for good.
    virtual bool Confirm(const wxString& text, const wxString& caption) = 0;
    // A single-choice dialog: the chosen index, -1 when cancelled.
    virtual int ChooseOne(const wxString& text, const wxString& caption, const wxArrayString& choices) = 0;
    // A text-entry dialog with value as default; false when cancelled.
    virtual bool AskText(const wxString& text, const wxString& caption, wxString& value) = 0;
    // The busy cursor on or off.
    virtual void SetBusy(bool busy) = 0;
};

// Keeps the host's busy cursor on for the lifetime of an edit.
class CBlockEditBusy
{
public:
    explicit CBlockEditBusy(CBlockEditHost& host) : m_host(host) { m_host.SetBusy(true); }
    ~CBlockEditBusy() { m_host.SetBusy(false); }
    CBlockEditBusy(const CBlockEditBusy&) = delete;
    CBlockEditBusy& operator=(const CBlockEditBusy&) = delete;

private:
    CBlockEditHost& m_host;
};
