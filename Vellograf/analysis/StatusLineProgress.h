#pragma once
// The status line of an analysis window as the progress of a pass over the data:
// each text is set at once. `cycles` shows each found-cycle count as well; `yield`
// lets pending events run after a text (the ECG pass) where the others only repaint
// the line. Events run at most ten times a second, and never more than a fifth of
// the time: each run repaints the window's charts, and a pass that finds a beat every
// second of a long recording would otherwise spend far longer repainting than
// working.
#include "analysis/AutoMarkProgress.h"

#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>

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
        if (!m_yield)
        {
            m_line->Update();
            return;
        }
        using Clock = std::chrono::steady_clock;
        const Clock::time_point now = Clock::now();
        if (m_yielded && now - m_last < std::max<Clock::duration>(std::chrono::milliseconds(100), 4 * m_cost))
            return;
        wxSafeYield(nullptr, true);
        m_yielded = true;
        m_last = Clock::now();
        m_cost = m_last - now;
    }

private:
    wxStaticText* m_line;
    bool m_cycles;
    bool m_yield;
    bool m_yielded = false;
    std::chrono::steady_clock::time_point m_last;
    std::chrono::steady_clock::duration m_cost{};
};
