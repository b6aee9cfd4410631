#pragma once
// Keeps what the code under test logs instead of showing it: a message box
// left for the toolkit's clean-up would wait for a click that never comes.
#include <wx/log.h>

#include <vector>

class CCapturingLog : public wxLog
{
public:
    std::vector<wxString> messages;
    // Status-line texts are kept too when this is raised to wxLOG_Status.
    wxLogLevel max_level = wxLOG_Message;

    // Whether a kept message holds the text.
    bool Has(const wxString& text) const
    {
        for (const wxString& line : messages)
            if (line.Contains(text))
                return true;
        return false;
    }

protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& text) override
    {
        if (level <= max_level)
            messages.push_back(text);
    }
};
