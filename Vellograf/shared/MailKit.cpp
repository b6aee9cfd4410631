#include "shared/MailKit.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <unistd.h>

CXdgEmailKit::CXdgEmailKit(const wxString& program) : m_program(program)
{
}

wxString CXdgEmailKit::FindProgram()
{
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

bool CXdgEmailKit::Send(const CMailMessage& message)
{
    const wxString program = m_program.empty() ? FindProgram() : m_program;
    if (program.empty() || !wxFileName(program).IsAbsolute())
        return false;
    if (!message.attachment_titles.empty() && message.attachment_titles.size() != message.attachments.size())
        return false;
    const std::vector<wxString> args = BuildArguments(program, message);
    std::vector<wxCharBuffer> held;
    held.reserve(args.size());
    std::vector<const char*> argv;
    for (const wxString& arg : args)
    {
        held.push_back(arg.utf8_str());
        argv.push_back(held.back().data());
    }
    argv.push_back(nullptr);
    // The menus that send mail are off while recording, so waiting for the hand-over
    // holds up nothing that must go on.
    return wxExecute(argv.data(), wxEXEC_SYNC | wxEXEC_HIDE_CONSOLE) == 0;
}
