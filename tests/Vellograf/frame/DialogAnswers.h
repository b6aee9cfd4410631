#pragma once
// Answers each modal dialog the code under test shows with the next scripted
// answer and keeps the dialogs' titles and message-box texts; with no answer
// left a dialog is cancelled.
#include <gtest/gtest.h>
#include <wx/choicdlg.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/utils.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/utils.h>

#include <deque>
#include <functional>
#include <vector>

class CDialogAnswers : public wxModalDialogHook
{
public:
    using Answer = std::function<int(wxDialog*)>;
    std::deque<Answer> answers;
    std::vector<wxString> titles, messages;
    // The parent of each dialog shown: the window it stands over.
    std::vector<wxWindow*> parents;

    CDialogAnswers() { Register(); }
    ~CDialogAnswers() override { Unregister(); }

    // Ends the dialog with the id.
    static Answer Reply(int id)
    {
        return [id](wxDialog*) { return id; };
    }
    // Types the path into a file chooser and presses OK; `then` runs just before
    // OK (the moment the user's choice is made). Cancels any other dialog.
    static Answer ChooseFile(const wxString& path, std::function<void()> then = {})
    {
        return [path, then](wxDialog* dialog) {
            auto* chooser = dynamic_cast<wxFileDialog*>(dialog);
            if (!chooser)
                return static_cast<int>(wxID_CANCEL);
            chooser->SetPath(path);
            // The toolkit takes the folder in its own time.
            for (int i = 0; i < 3000 && chooser->GetPath() != path; ++i)
            {
                wxTheApp->Yield(true);
                wxMilliSleep(10);
            }
            EXPECT_EQ(chooser->GetPath(), path);
            if (then)
                then();
            return static_cast<int>(wxID_OK);
        };
    }
    // Types the text into a text-entry dialog and presses OK.
    static Answer EnterText(const wxString& text)
    {
        return [text](wxDialog* dialog) {
            auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog);
            if (!entry)
                return static_cast<int>(wxID_CANCEL);
            entry->SetValue(text);
            return static_cast<int>(wxID_OK);
        };
    }
    // Picks item `index` of a single-choice dialog and presses OK; cancels any other.
    static Answer Choose(int index)
    {
        return [index](wxDialog* dialog) {
            auto* choice = dynamic_cast<wxSingleChoiceDialog*>(dialog);
            if (!choice)
                return static_cast<int>(wxID_CANCEL);
            choice->SetSelection(index);
            return static_cast<int>(wxID_OK);
        };
    }
    // Types the texts into the dialog's text boxes, in their order, and presses OK;
    // cancels a dialog with another number of boxes.
    static Answer TypeIntoBoxes(const std::vector<wxString>& texts)
    {
        return [texts](wxDialog* dialog) {
            std::vector<wxTextCtrl*> boxes;
            for (wxWindow* child : dialog->GetChildren())
                if (auto* box = dynamic_cast<wxTextCtrl*>(child))
                    boxes.push_back(box);
            if (boxes.size() != texts.size())
                return static_cast<int>(wxID_CANCEL);
            for (size_t i = 0; i < texts.size(); ++i)
                boxes[i]->SetValue(texts[i]);
            return static_cast<int>(wxID_OK);
        };
    }

protected:
    int Enter(wxDialog* dialog) override
    {
        titles.push_back(dialog->GetTitle());
        parents.push_back(dialog->GetParent());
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

// Clicks the button with the id inside `window`, as the user would.
inline void ClickButton(wxWindow* window, int id)
{
    wxWindow* button = wxWindow::FindWindowById(id, window);
    if (!button)
    {
        ADD_FAILURE() << "no button with id " << id;
        return;
    }
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}
