#pragma once
// Answers the modal dialogs a command opens, through the toolkit's modal-dialog
// hook, from the test's script; no real dialog ever waits for a user.
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <deque>
#include <functional>
#include <vector>

// Answers each modal dialog with the next scripted answer and keeps the
// dialogs' titles and messages; with no answer left a dialog is cancelled.
class CDialogAnswers : public wxModalDialogHook
{
public:
    using Answer = std::function<int(wxDialog*)>;
    std::deque<Answer> answers;
    std::vector<wxString> titles, messages;

    CDialogAnswers() { Register(); }
    ~CDialogAnswers() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        titles.push_back(dialog->GetTitle());
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            messages.push_back(box->GetMessage());
        if (answers.empty())
            return wxID_CANCEL;
        Answer answer = std::move(answers.front());
        answers.pop_front();
        return answer(dialog);
    }
    void Exit(wxDialog*) override {}
};

inline CDialogAnswers::Answer Reply(int id)
{
    return [id](wxDialog*) { return id; };
}
