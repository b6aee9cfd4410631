#pragma once
// A status line for the analyses' progress: keeps its current text, as a status
// field would, and every text shown, in order.
#include "analysis/AutoMarkProgress.h"

#include <string>
#include <vector>

class CRecordingStatus : public IAutoMarkProgress
{
public:
    void ShowFoundCycles(const wxString&, int) override {}
    wxString GetStatusText() const override { return m_text; }
    void ShowStatus(const wxString& text) override
    {
        m_text = text;
        m_shown.push_back(text.ToStdString());
    }
    wxString m_text;
    std::vector<std::string> m_shown;
};
