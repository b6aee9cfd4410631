#pragma once
// Keeps the conditions of the toolkit's assertion reports instead of showing
// them (the program switches the reports off; a test reads what was reported).
#include <wx/debug.h>
#include <wx/string.h>

#include <vector>

class CAssertRecorder
{
public:
    CAssertRecorder() : m_old(wxSetAssertHandler(&CAssertRecorder::Record)) { Conditions().clear(); }
    ~CAssertRecorder() { wxSetAssertHandler(m_old); }
    CAssertRecorder(const CAssertRecorder&) = delete;
    CAssertRecorder& operator=(const CAssertRecorder&) = delete;

    static std::vector<wxString>& Conditions()
    {
        static std::vector<wxString> conditions;
        return conditions;
    }

private:
    // The checks hand over their condition as quoted text ("\"x != 0\""); the
    // quotes are no part of the condition.
    static void Record(const wxString&, int, const wxString&, const wxString& cond, const wxString&)
    {
        wxString text = cond;
        if (text.length() >= 2 && text.StartsWith("\"") && text.EndsWith("\""))
            text = text.Mid(1, text.length() - 2);
        Conditions().push_back(text);
    }
    wxAssertHandler_t m_old;
};
