#include "document/VgfDocumentDialogs.h"

#include <wx/choicdlg.h>
#include <wx/dirdlg.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/utils.h>

CVgfDocumentDialogs::CVgfDocumentDialogs() = default;
CVgfDocumentDialogs::~CVgfDocumentDialogs() = default;

bool CVgfDocumentDialogs::AskTryRecoverData()
{
    return wxMessageBox(_("Try to recover Data?"), _("Crash Recovery"), wxYES_NO | wxCANCEL | wxICON_QUESTION) == wxYES;
}

bool CVgfDocumentDialogs::AskSetFactoryDefaults()
{
    return wxMessageBox(_("Are you sure you want to set preferences to Factory Defaults?"), _("Set Factory Defaults"),
                        wxYES_NO | wxICON_QUESTION) == wxYES;
}

int CVgfDocumentDialogs::ChooseLanguage(const wxArrayString& names)
{
    wxSingleChoiceDialog dialog(nullptr, _("Please choose language:"), _("Language"), names);
    return dialog.ShowModal() == wxID_OK ? dialog.GetSelection() : -1;
}

bool CVgfDocumentDialogs::IsFactoryResetKeyDown()
{
    return wxGetKeyState(WXK_CONTROL);
}

wxString CVgfDocumentDialogs::ChooseWorkingFolder(const wxString& start)
{
    wxDirDialog dialog(nullptr, _("Choose directory to Store Buffer Files"), start, wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

bool CVgfDocumentDialogs::UpdateRecoveryProgress(int percent, const wxString& message)
{
    if (!m_progress)
        m_progress = std::make_unique<wxProgressDialog>(_("Crash Recovery"), message, 100, nullptr,
                                                        wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE);
    return m_progress->Update(percent);
}

void CVgfDocumentDialogs::EndRecoveryProgress()
{
    m_progress.reset();
}

int CVgfDocumentDialogs::ChooseRecoveryAction()
{
    wxArrayString choices;
    choices.Add(_("Recover Data"));
    choices.Add(_("Load default settings"));
    choices.Add(_("Load last used settings"));
    choices.Add(_("Reset to Factory Default"));
    wxSingleChoiceDialog dialog(nullptr, _("Choose the operation you would like to perform"),
                                _("Recover or Reset Settings Dialog"), choices);
    return dialog.ShowModal() == wxID_OK ? dialog.GetSelection() : -1;
}

void CVgfDocumentDialogs::ShowMessage(const wxString& text)
{
    wxLogMessage("%s", text);
}
