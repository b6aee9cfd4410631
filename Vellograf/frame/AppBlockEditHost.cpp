/*
 * Gives the block editing code its view of the application: cursor positions and sample rate come
 * in through the first two methods, everything else puts text, questions or the busy cursor on the
 * screen. Each question opens a modal dialog over the parent and returns only when it is closed.
 * The unattended flag is tested before a dialog is built, so such a run never waits for a user.
 * The one state kept between calls here is the nesting depth of the busy cursor.
 */
#include "frame/AppBlockEditHost.h"

#include "channels/DisplayState.h"
#include "datamodule/DataModule.h"

#include <wx/choicdlg.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>
#include <wx/utils.h>

void CAppBlockEditHost::GetCursorIndexRange(int& first, int& second) const
{
    // Both start at -1, so that is what the caller gets if the display state leaves them unset.
    int32_t a = -1, b = -1;
    DisplayState().GetCursorIndexRange(&a, &b);
    first = a;
    second = b;
}

// The cursors index the display channels, which run at the fastest rate of the recording.
float CAppBlockEditHost::GetDisplayRate() const
{
    return m_module.GetCurrentMaxSpeed();
}

void CAppBlockEditHost::ShowInfo(const wxString& text)
{
    wxLogMessage("%s", text);
}

void CAppBlockEditHost::ShowMessage(const wxString& text, const wxString& caption)
{
    if (m_unattended)
    {
        wxLogMessage("%s: %s", caption, text);
        return;
    }
    wxMessageBox(text, caption, wxOK, m_parent);
}

CBlockEditHost::EAnswer CAppBlockEditHost::AskYesNoCancel(const wxString& text, const wxString& caption)
{
    if (m_unattended)
        return CANCEL;
    wxMessageDialog dialog(m_parent, text, caption, wxYES_NO | wxCANCEL | wxICON_QUESTION);
    switch (dialog.ShowModal())
    {
    case wxID_YES:
        return YES;
    case wxID_NO:
        return NO;
    default:
        return CANCEL;
    }
}

bool CAppBlockEditHost::Confirm(const wxString& text, const wxString& caption)
{
    if (m_unattended)
    {
        wxLogMessage("%s: %s (%s)", caption, text, _("not confirmed in an unattended run"));
        return false;
    }
    wxMessageDialog dialog(m_parent, text, caption, wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
    return dialog.ShowModal() == wxID_YES;
}

int CAppBlockEditHost::ChooseOne(const wxString& text, const wxString& caption, const wxArrayString& choices)
{
    // -1 stands for an unattended run, an empty list and a cancelled dialog alike; otherwise the
    // result is an index into choices, counted from 0.
    if (m_unattended || choices.empty())
        return -1;
    wxSingleChoiceDialog dialog(m_parent, text, caption, choices);
    return dialog.ShowModal() == wxID_OK ? dialog.GetSelection() : -1;
}

bool CAppBlockEditHost::AskText(const wxString& text, const wxString& caption, wxString& value)
{
    if (m_unattended)
        return false;
    wxTextEntryDialog dialog(m_parent, text, caption, value, wxOK | wxCANCEL | wxCENTRE);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // The caller's text seeds the dialog and is overwritten only after OK, so a cancelled question
    // leaves it as it was.
    value = dialog.GetValue();
    return true;
}

// Nested edits keep the cursor busy until the outermost one ends.
void CAppBlockEditHost::SetBusy(bool busy)
{
    if (busy)
    {
        // Calls of true, true, false, false take the depth through 1, 2, 1, 0: the cursor turns
        // busy at the first call and normal at the last. A surplus false at depth 0 is ignored, so
        // the toolkit's own begin and end calls stay paired.
        if (m_busy_depth++ == 0)
            wxBeginBusyCursor();
    }
    else if (m_busy_depth > 0 && --m_busy_depth == 0)
        wxEndBusyCursor();
}
