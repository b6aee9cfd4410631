#pragma once
// The recording's texts for the user (the disk running low, its buffer files
// failing, a block full) in a window of their own, shown the moment each comes:
// the newest on top, those said before it below. Nothing waits behind another
// box: a new text takes the place of the one shown (the warning gives way to the
// failure that follows it). While no modal dialog is open the window leaves the
// program usable (the recording can be stopped with it open); while one is, it
// comes up modal above that one, where it can be read and closed.
#include <wx/dialog.h>
#include <wx/weakref.h>

#include <vector>

class wxStaticText;
class wxTextCtrl;

class CRecordingMessageDialog : public wxDialog
{
public:
    CRecordingMessageDialog(wxWindow* parent, const std::vector<wxString>& said);

    // The texts, newest last (as they were said).
    void SetTexts(const std::vector<wxString>& said);
    // What the window shows: the newest text, and the earlier ones newest first.
    wxString GetNewestText() const;
    wxString GetEarlierText() const;

private:
    void OnOk(wxCommandEvent& event);

    wxStaticText* m_newest = nullptr;
    wxStaticText* m_earlier_title = nullptr;
    wxTextCtrl* m_earlier = nullptr;
};

// The main frame's part: keeps what a recording said and the window that shows it.
class CRecordingMessages
{
public:
    // At most this many texts are kept, the newest.
    static constexpr size_t KEPT = 20;

    explicit CRecordingMessages(wxWindow* frame) : m_frame(frame) {}
    ~CRecordingMessages();
    CRecordingMessages(const CRecordingMessages&) = delete;
    CRecordingMessages& operator=(const CRecordingMessages&) = delete;

    void Say(const wxString& text);
    // The window while it exists (shown or not), else null.
    CRecordingMessageDialog* GetDialog() const { return m_dialog.get(); }

private:
    void ShowModalLater(CRecordingMessageDialog* dialog);

    wxWindow* m_frame;
    std::vector<wxString> m_said;
    wxWeakRef<CRecordingMessageDialog> m_dialog;
};
