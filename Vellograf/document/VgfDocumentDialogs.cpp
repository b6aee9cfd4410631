/*
 * Puts the document's start-up and recovery questions to the user in modal toolkit dialogs and
 * turns each outcome into a plain value. The questions are built on the stack with the current
 * parent and run through RunModal; a dismissed one gives -1, an empty path, false or Cancel, so
 * the caller needs no dialog classes. Only the progress dialog outlives a call: the first progress
 * update creates it and EndRecoveryProgress destroys it.
 */
#include "document/VgfDocumentDialogs.h"

#include <wx/choicdlg.h>
#include <wx/dirdlg.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <algorithm>

CVgfDocumentDialogs::CVgfDocumentDialogs() = default;
// Defined here and not in the header, because the unique_ptr to wxProgressDialog needs the
// complete type when it is destroyed.
CVgfDocumentDialogs::~CVgfDocumentDialogs() = default;

// Virtual, so a derived class can answer without a window. Callers read the selection or path from
// the dialog afterwards, so an override returning wxID_OK must leave those set.
int CVgfDocumentDialogs::RunModal(wxDialog& dialog)
{
    return dialog.ShowModal();
}

ERecoverAnswer CVgfDocumentDialogs::AskTryRecoverData()
{
    wxMessageDialog dialog(GetParent(), _("Try to recover Data?"), _("Crash Recovery"),
                           wxYES_NO | wxCANCEL | wxICON_QUESTION);
    switch (RunModal(dialog))
    {
    case wxID_YES:
        return ERecoverAnswer::Yes;
    case wxID_NO:
        return ERecoverAnswer::No;
    // Closing the dialog counts as Cancel, not as No.
    default:
        return ERecoverAnswer::Cancel;
    }
}

bool CVgfDocumentDialogs::AskSetFactoryDefaults()
{
    wxMessageDialog dialog(GetParent(), _("Are you sure you want to set preferences to Factory Defaults?"),
                           _("Set Factory Defaults"), wxYES_NO | wxICON_QUESTION);
    return RunModal(dialog) == wxID_YES;
}

int CVgfDocumentDialogs::ChooseLanguage(const wxArrayString& names)
{
    wxSingleChoiceDialog dialog(GetParent(), _("Please choose language:"), _("Language"), names);
    FitChoices(dialog, names);
    // The index refers to the order of the names; GetLanguage looks it up in LANGUAGE_CHOICES,
    // where 2 is German in both lists. It turns -1 into English.
    return RunModal(dialog) == wxID_OK ? dialog.GetSelection() : -1;
}

bool CVgfDocumentDialogs::IsFactoryResetKeyDown()
{
    // Reads the key at the moment of the call, so it must still be held down then.
    return wxGetKeyState(WXK_CONTROL);
}

wxString CVgfDocumentDialogs::ChooseWorkingFolder(const wxString& start)
{
    wxDirDialog dialog(GetParent(), _("Choose directory to Store Buffer Files"), start,
                       wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    return RunModal(dialog) == wxID_OK ? dialog.GetPath() : wxString();
}

bool CVgfDocumentDialogs::UpdateRecoveryProgress(int percent, const wxString& message)
{
    if (!m_progress)
        m_progress = std::make_unique<wxProgressDialog>(_("Crash Recovery"), message, 100, GetParent(),
                                                        wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE);
    // False once the user has pressed the abort button. The dialog was created with a maximum of
    // 100, so percent must stay within 0 to 100.
    return m_progress->Update(percent);
}

void CVgfDocumentDialogs::EndRecoveryProgress()
{
    m_progress.reset();
}

void CVgfDocumentDialogs::FitChoices(wxSingleChoiceDialog& dialog, const wxArrayString& choices)
{
    wxListBox* list = nullptr;
    for (wxWindow* child : dialog.GetChildren())
        if (auto* box = dynamic_cast<wxListBox*>(child))
            list = box;
    if (!list || choices.empty())
        return;
    // The toolkit sizes the list from the text height alone, while the rows of
    // the list are taller (cell padding): the last choice came out cut. Half a
    // text height of padding per row is more than the usual themes use.
    int width = 0;
    int height = 0;
    for (const wxString& choice : choices)
    {
        const wxSize text = list->GetTextExtent(choice);
        width = std::max(width, text.x);
        height = std::max(height, text.y);
    }
    // At most 12 rows count towards the height; longer lists scroll. Four choices with a text
    // height of 16 and a character width of 8 need 4 * 24 + 16 = 112 pixels.
    const int rows = static_cast<int>(std::min<size_t>(choices.size(), 12));
    const int frame = 2 * list->GetCharWidth();
    const wxSize needed(width + 2 * frame + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list),
                        rows * (height + height / 2) + frame);
    const wxSize present = list->GetMinSize();
    // Only ever enlarges the minimum, so a theme that already asks for more keeps its size.
    list->SetMinSize(wxSize(std::max(needed.x, present.x), std::max(needed.y, present.y)));
    if (wxSizer* sizer = dialog.GetSizer())
    {
        // The new minimum of the list reaches the dialog only through its sizer.
        sizer->SetSizeHints(&dialog);
        dialog.Fit();
    }
    dialog.CentreOnParent();
}

int CVgfDocumentDialogs::ChooseRecoveryAction(int preselected)
{
    wxArrayString choices;
    // The caller gets only the index, so the order of these four entries is part of the interface:
    // 0 recovers, 3 is the factory reset.
    choices.Add(_("Recover Data"));
    choices.Add(_("Load default settings"));
    choices.Add(_("Load last used settings"));
    choices.Add(_("Reset to Factory Default"));
    wxSingleChoiceDialog dialog(GetParent(), _("Choose the operation you would like to perform"),
                                _("Recover or Reset Settings Dialog"), choices);
    if (preselected >= 0 && preselected < static_cast<int>(choices.size()))
        dialog.SetSelection(preselected);
    FitChoices(dialog, choices);
    return RunModal(dialog) == wxID_OK ? dialog.GetSelection() : -1;
}

bool CVgfDocumentDialogs::AskPackElsewhere(const wxString& text)
{
    wxMessageDialog dialog(GetParent(), text, _("Crash Recovery"), wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
    // Only the labels change; the buttons still end with wxID_YES and wxID_NO. No is the default,
    // so Enter keeps the data for the next start.
    dialog.SetYesNoLabels(_("Pack into Another Folder..."), _("Keep for the Next Start"));
    return RunModal(dialog) == wxID_YES;
}

wxString CVgfDocumentDialogs::ChooseCrashDataFolder(const wxString& start)
{
    wxDirDialog dialog(GetParent(), _("Choose a Folder for the Crash Data File"), start,
                       wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    return RunModal(dialog) == wxID_OK ? dialog.GetPath() : wxString();
}

void CVgfDocumentDialogs::ShowMessage(const wxString& text)
{
    // The text is passed as an argument, not as the format, so a percent sign in it is printed as
    // it stands.
    wxLogMessage("%s", text);
}
