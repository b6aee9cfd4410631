/*
 * Hands a message to the desktop's mail program by running xdg-email and waiting for it to end.
 * Send chooses the program, checks the message, has BuildArguments make the command line, and
 * turns a nonzero exit code into a text. m_failure is emptied at the start of each Send and filled
 * before each return of false, so it describes the latest call.
 */
#include "shared/MailKit.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/utils.h>

#include <unistd.h>

CXdgEmailKit::CXdgEmailKit(const wxString& program) : m_program(program)
{
}

wxString CXdgEmailKit::FindProgram()
{
    // Fixed folders are searched in this order instead of PATH; the first executable match wins,
    // and an empty result means none was found.
    static const char* const FOLDERS[] = {"/usr/bin", "/bin", "/usr/local/bin"};
    for (const char* folder : FOLDERS)
    {
        const wxString path = wxString::FromUTF8(folder) + wxT("/xdg-email");
        if (access(path.utf8_str(), X_OK) == 0)
            return path;
    }
    return {};
}

std::vector<wxString> CXdgEmailKit::BuildArguments(const wxString& program, const CMailMessage& message)
{
    // The program comes first because the list becomes argv, whose first entry is the program to
    // run.
    std::vector<wxString> args{program, wxT("--utf8")};
    if (!message.subject.empty())
    {
        args.push_back(wxT("--subject"));
        args.push_back(message.subject);
    }
    if (!message.body.empty())
    {
        args.push_back(wxT("--body"));
        args.push_back(message.body);
    }
    for (const wxString& path : message.attachments)
    {
        // An entry that names no existing file is left out, and the rest of the message still
        // goes.
        if (path.empty() || !wxFileExists(path))
            continue;
        args.push_back(wxT("--attach"));
        args.push_back(path);
    }
    // A recipient starting with "-" would be read as an option.
    for (const wxString& to : message.recipients)
        if (!to.empty() && !to.StartsWith(wxT("-")))
            args.push_back(to);
    return args;
}

wxString CXdgEmailKit::ExitCodeText(int code)
{
    switch (code)
    {
    // wxExecute itself returns -1 when the program cannot be started; the cases below are exit
    // codes of xdg-email.
    case -1:
        return _("the mail hand-over (xdg-email) could not be started");
    case 1:
        return _("the mail hand-over (xdg-email) refused its command line (code 1)");
    case 2:
        return _("a file to attach does not exist (xdg-email, code 2)");
    case 3:
        return _("no mail program was found on this desktop (xdg-email, code 3)");
    case 4:
        return _("the mail program did not take the message (xdg-email, code 4)");
    case 5:
        return _("a file to attach cannot be read (xdg-email, code 5)");
    default:
        return wxString::Format(_("the mail hand-over (xdg-email) ended with code %d"), code);
    }
}

bool CXdgEmailKit::Send(const CMailMessage& message)
{
    m_failure.clear();
    const wxString program = m_program.empty() ? FindProgram() : m_program;
    if (program.empty())
    {
        m_failure = _("the mail hand-over xdg-email (package xdg-utils) is not installed in /usr/bin, /bin or "
                      "/usr/local/bin");
        return false;
    }
    // This can only fail for a program given to the constructor, since FindProgram returns full
    // paths.
    if (!wxFileName(program).IsAbsolute())
    {
        m_failure = wxString::Format(_("the mail hand-over \"%s\" is not named by its full path"), program);
        return false;
    }
    // Titles are optional, but their number must match: two titles for three attachments are
    // refused.
    if (!message.attachment_titles.empty() && message.attachment_titles.size() != message.attachments.size())
    {
        m_failure = _("the message names a title for some of its attachments only");
        return false;
    }
    const std::vector<wxString> args = BuildArguments(program, message);
    // Owns the UTF-8 bytes that argv points into, so it must live until wxExecute has returned.
    std::vector<wxCharBuffer> held;
    held.reserve(args.size());
    std::vector<const char*> argv;
    for (const wxString& arg : args)
    {
        held.push_back(arg.utf8_str());
        argv.push_back(held.back().data());
    }
    // wxExecute finds the end of the array by this null. The arguments go over one by one with no
    // shell between, so blanks and quotes in a subject need no escaping.
    argv.push_back(nullptr);
    // The menus that send mail are off while recording, so waiting for the hand-over
    // holds up nothing that must go on.
    const long code = wxExecute(argv.data(), wxEXEC_SYNC | wxEXEC_HIDE_CONSOLE);
    if (code == 0)
        return true;
    m_failure = ExitCodeText(static_cast<int>(code));
    return false;
}
