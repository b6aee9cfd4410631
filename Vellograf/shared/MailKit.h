#pragma once
// Hands a message to the user's mail program through the desktop's xdg-email,
// so that the user sees and sends it there: the program itself never sends mail
// and never contacts another host.
#include <wx/string.h>

#include <vector>

struct CMailMessage
{
    std::vector<wxString> recipients;
    wxString subject;
    wxString body;
    std::vector<wxString> attachments;        // full paths
    std::vector<wxString> attachment_titles;  // none, or one per attachment
};

class IMailKit
{
public:
    virtual ~IMailKit() = default;
    // True when the mail program took the message.
    virtual bool Send(const CMailMessage& message) = 0;
    // Why the last Send returned false, in words for the user; empty when
    // nothing is known.
    virtual wxString GetFailure() const { return {}; }
};

class CXdgEmailKit : public IMailKit
{
public:
    // The program is taken from fixed system folders only, never from the
    // search path or the current folder; a full path may be given instead.
    explicit CXdgEmailKit(const wxString& program = wxString());
    bool Send(const CMailMessage& message) override;
    wxString GetFailure() const override { return m_failure; }
    // The words for an exit code of xdg-email (its manual's codes 1 to 5).
    static wxString ExitCodeText(int code);

    // The argument vector handed to the program: attachments that name no file
    // are left out (xdg-email refuses the whole message for one of them).
    static std::vector<wxString> BuildArguments(const wxString& program, const CMailMessage& message);
    // The first executable xdg-email in the system folders; empty when none.
    static wxString FindProgram();

private:
    wxString m_program;
    wxString m_failure;
};
