// Mail from the program: the crash report offered after an unclean end, the bug
// report on request and the current data file. Each goes to the user's mail
// program, where the user reads it and sends it, or not.
#include "frame/MainFrame.h"
#include "shared/DialogParent.h"

#include "document/VgfDocument.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/Version.h"
#include "shared/MailKit.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/textfile.h>

#include <cstdlib>

namespace
{
// The crash log without its first line (the mark of an unclean end).
wxString CrashReportBody(const wxString& info_path)
{
    wxTextFile file;
    wxLogNull quiet;
    if (!wxFileExists(info_path) || !file.Open(info_path) || file.GetLineCount() == 0)
        return {};
    wxString body;
    for (size_t i = 1; i < file.GetLineCount(); ++i)
        body += file.GetLine(i) + wxT("\n");
    return body + wxT("\n");
}
}   // namespace

// Major and minor of the build's version as one number, e.g. 0.1 for "0.1.0".
const double CMainFrame::PROGRAM_VERSION_NUMBER = std::strtod(vgf::VERSION_TEXT, nullptr);
const wxString CMainFrame::DEFAULT_SUPPORT_EMAIL = wxT("support@vellograf.org");

IMailKit& CMainFrame::MailKit()
{
    if (m_mail_kit)
        return *m_mail_kit;
    if (!m_own_mail_kit)
        m_own_mail_kit = std::make_unique<CXdgEmailKit>();
    return *m_own_mail_kit;
}

wxString CMainFrame::GetCrashInfoPath() const
{
    const wxString folder = m_doc ? m_doc->GetWorkingFolder() : wxString();
    return folder + wxFileName::GetPathSeparator() + CVgfDocument::CRASH_INFO_FILE;
}

wxString CMainFrame::GetCrashSettingPath() const
{
    const wxString folder = m_doc ? m_doc->GetWorkingFolder() : wxString();
    return folder + wxFileName::GetPathSeparator() + CVgfDocument::CRASH_SETTINGS_FILE;
}

void CMainFrame::SendCrashFiles(const wxString& subject_format, const wxString& body)
{
    const wxString data_path = m_doc ? m_doc->GetCrashDataPath() : wxString();
    CMailMessage message;
    message.attachments = {GetCrashSettingPath(), GetCrashInfoPath(), data_path};
    message.attachment_titles.assign(message.attachments.size(), wxString());
    message.subject = wxString::Format(subject_format, PROGRAM_VERSION_NUMBER);
    message.recipients = {m_support_email};
    message.body = body;
    if (MailKit().Send(message))
        return;
    ShowPlainMessage(_("Unable to send report, please email ") + m_support_email + wxT(" the following files:\n") +
                         GetCrashInfoPath() + wxT("\n") + GetCrashSettingPath() + wxT("\n") + data_path + wxT("\n") +
                         FailureLine(MailKit().GetFailure()),
                     wxT("Message"));
}

wxString CMainFrame::FailureLine(const wxString& failure)
{
    if (failure.empty())
        return {};
    // "the mail program ..." as a sentence of its own.
    wxString sentence = failure;
    sentence[0] = wxToupper(sentence[0]);
    return wxT("\n") + sentence + wxT(".\n");
}

void CMainFrame::EmailIfCrashed()
{
    WriteDiagnosticLog(wxT("CMainFrame::EmailIfCrashed entered\n"));
    // A run the system ended, which kept its unsaved data, did not crash.
    if (!m_doc || !m_doc->IsCrashed() || m_doc->WasEndedForRecovery())
        return;
    if (AskYesNoCancel(_("Would you like to Email a bug Report?"), _("Bug Report")) != wxYES)
        return;
    SendCrashFiles(wxT("velloGraf v%f crash report."), CrashReportBody(GetCrashInfoPath()));
}

void CMainFrame::OnSendBugReport(wxCommandEvent&)
{
    const int answer = AskYesNoCancel(
        _("Have you restarted Vellograf after a crash, and wish to send the report from the previous session?"),
        _("Bug Report"));
    if (answer == wxCANCEL)
        return;
    if (answer == wxNO && m_doc)
        m_doc->CollectCurrentRunCrashFiles();
    SendCrashFiles(wxT("velloGraf v%f Bug Report."), wxString());
}

void CMainFrame::OnEmailDocument(wxCommandEvent&)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnEmailDocument enter \n"));
    if (!m_doc || m_doc->GetTotalTime() <= 0)
    {
        wxLogMessage(_("No Data Recorded."));
        WriteDiagnosticLog(wxT("CMainFrame::OnEmailDocument: No Data Recorded exit \n"));
        return;
    }
    SaveIfModified(false);
    CMailMessage message;
    message.attachments = {m_file_path};
    message.attachment_titles = {wxString()};
    message.subject = wxFileName(m_file_path).GetName();
    // A message without its data file would reach the mail program as if it
    // were whole: a recording never saved is refused instead, with the reason.
    const bool saved = !m_file_path.empty() && wxFileExists(m_file_path);
    if (saved && MailKit().Send(message))
    {
        WriteDiagnosticLog(wxT("CMainFrame::OnEmailDocument exit \n"));
        return;
    }
    wxString text = _("Error!. Unable to send the Datafile\n");
    if (!saved)
        text += FailureLine(m_file_path.empty()
                                ? wxString(_("the recording has not been saved to a file yet: save it first"))
                                : wxString::Format(_("the data file \"%s\" does not exist: save the recording first"),
                                                   m_file_path));
    else
        text += FailureLine(MailKit().GetFailure()) + wxT("\n") + _("Please attach this file to an e-mail by hand:") +
                wxT("\n") + m_file_path + wxT("\n");
    ShowPlainMessage(text, wxT("Message"));
    WriteDiagnosticLog(wxT("CMainFrame::OnEmailDocument exit \n"));
}

int CMainFrame::AskYesNoCancel(const wxString& text, const wxString& caption)
{
    return wxMessageBox(text, caption, wxYES_NO | wxCANCEL | wxICON_QUESTION, DialogParent());
}
