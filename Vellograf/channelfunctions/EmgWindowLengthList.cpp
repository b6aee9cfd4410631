#include "channelfunctions/EmgWindowLengthList.h"

#include <cmath>

#include <wx/choice.h>
#include <wx/intl.h>

void CEmgWindowLengthList::Fill(wxChoice& list, double stored)
{
    static const struct
    {
        const char* label;
        double ms;
    } LENGTHS[] = {
        {wxTRANSLATE("100 ms ( Freq resolution : 10 Hz)"), 100},
        {wxTRANSLATE("200 ms ( Freq resolution : 5 Hz)"), 200},
        {wxTRANSLATE("500 ms ( Freq resolution : 2 Hz)"), 500},
        {wxTRANSLATE("1 sec ( Freq resolution : 1 Hz)"), 1000},
        {wxTRANSLATE("2 sec ( Freq resolution : 0.5 Hz)"), 2000},
        {wxTRANSLATE("5 sec ( Freq resolution : 0.2 Hz)"), 5000},
        {wxTRANSLATE("10 sec ( Freq resolution : 0.1 Hz)"), 10000},
    };
    constexpr int ONE_SECOND = 3;
    list.Clear();
    m_lengths.clear();
    int select = -1;
    for (const auto& length : LENGTHS)
    {
        if (stored == length.ms)
            select = static_cast<int>(m_lengths.size());
        m_lengths.push_back(length.ms);
        list.Append(wxGetTranslation(length.label));
    }
    if (select < 0 && std::isfinite(stored) && stored > 0)
    {
        select = static_cast<int>(m_lengths.size());
        m_lengths.push_back(stored);
        list.Append(wxString::Format(_("%g ms ( Freq resolution : %g Hz)"), stored, 1000.0 / stored));
    }
    list.SetSelection(select < 0 ? ONE_SECOND : select);
}

double CEmgWindowLengthList::Selected(const wxChoice& list, double fallback) const
{
    const int line = list.GetSelection();
    if (line < 0 || static_cast<size_t>(line) >= m_lengths.size())
        return fallback;
    return m_lengths[static_cast<size_t>(line)];
}
