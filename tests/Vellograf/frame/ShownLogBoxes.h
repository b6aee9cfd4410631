#pragma once
// What a person at the screen is shown of the messages logged: the toolkit's
// log target of the attended program (wxLogGui) keeps them, Show flushes it as
// the next idle time would, and the box it opens is read instead of shown. One
// message stands alone in a message box; several make the log dialog, whose
// headline is the last of them and whose Details list every one.
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>

#include <vector>

class CShownLogBoxes : public wxModalDialogHook
{
public:
    struct CBox
    {
        wxString title;
        // The text in the box's face: the whole message, or the log dialog's headline.
        wxString headline;
        // The rows of the log dialog's Details (empty for a single message).
        std::vector<wxString> details;
    };
    std::vector<CBox> boxes;

    CShownLogBoxes()
    {
        m_old = wxLog::SetActiveTarget(&m_gui);
        m_was_logging = wxLog::EnableLogging(true);
        Register();
    }
    ~CShownLogBoxes() override
    {
        Unregister();
        wxLog::EnableLogging(m_was_logging);
        wxLog::SetActiveTarget(m_old);
    }
    CShownLogBoxes(const CShownLogBoxes&) = delete;
    CShownLogBoxes& operator=(const CShownLogBoxes&) = delete;

    // Opens (and reads) the box of what was logged since the last call.
    void Show()
    {
        m_showing = true;
        m_gui.Flush();
        m_showing = false;
    }

protected:
    int Enter(wxDialog* dialog) override
    {
        // Other dialogs are the test's own to answer.
        if (!m_showing)
            return wxID_NONE;
        CBox box;
        box.title = dialog->GetTitle();
        if (auto* message = dynamic_cast<wxMessageDialog*>(dialog))
            box.headline = message->GetMessage();
        else
            Read(dialog, dialog, box);
        boxes.push_back(box);
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}

private:
    // The log dialog writes its headline a line to a static text of its own and
    // its details as the rows of a list.
    static void Read(wxWindow* dialog, wxWindow* window, CBox& box)
    {
        for (wxWindow* child : window->GetChildren())
        {
            if (auto* text = dynamic_cast<wxStaticText*>(child); text != nullptr && child->GetParent() == dialog)
                box.headline += (box.headline.empty() ? wxString() : wxString("\n")) + text->GetLabel();
            else if (auto* list = dynamic_cast<wxListCtrl*>(child))
                for (long row = 0; row < list->GetItemCount(); ++row)
                    box.details.push_back(list->GetItemText(row));
            Read(dialog, child, box);
        }
    }

    wxLogGui m_gui;
    wxLog* m_old = nullptr;
    bool m_was_logging = true;
    bool m_showing = false;
};
