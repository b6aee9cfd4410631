#pragma once
// The status line of an analysis window as the progress of a pass over the data:
// its texts are shown at once. `cycles` shows each found-cycle count as well;
// `yield` lets pending events run after each text (the ECG pass) where the others
// only repaint the line.
#include "analysis/AutoMarkProgress.h"

#include <wx/stattext.h>
#include <wx/utils.h>

class CStatusLineProgress : public IAutoMarkProgress
{
public:
    explicit CStatusLineProgress(wxStaticText* line, bool cycles = false, bool yield = false)
        : m_line(line), m_cycles(cycles), m_yield(yield)
    {
    }
    void ShowFoundCycles(const wxString& text, int) override
    {
        if (m_cycles)
            ShowStatus(text);
    }
    wxString GetStatusText() const override { return m_line ? m_line->GetLabel() : wxString(); }
    void ShowStatus(const wxString& text) override
    {
        if (!m_line)
            return;
        m_line->SetLabel(text);
        if (m_yield)
            wxSafeYield(nullptr, true);
        else
            m_line->Update();
    }

private:
    wxStaticText* m_line;
    bool m_cycles;
    bool m_yield;
};
