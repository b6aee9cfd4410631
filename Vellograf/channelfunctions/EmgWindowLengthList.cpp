#include "channelfunctions/EmgWindowLengthList.h"

#include "analysis/CompChannelSettings.h"
#include "foundation/TruncateToInt.h"

#include <cmath>

#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

void CEmgWindowLengthList::CreateRows(wxWindow* parent, wxFlexGridSizer& grid, int lengthId, int pointsId)
{
    grid.Add(new wxStaticText(parent, wxID_STATIC, _("Window Length")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_list = new wxChoice(parent, lengthId);
    grid.Add(m_list, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid.Add(new wxStaticText(parent, wxID_STATIC, _("Moving Average Points")), 0, wxALIGN_CENTER_VERTICAL | wxALL,
             5);
    // The toolkit's own width: GTK's spin buttons leave nothing of a narrower field.
    m_points = new wxSpinCtrl(parent, pointsId, wxS("1000"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0,
                              100000, 1000);
    grid.Add(m_points, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    Fill(*m_list, 1000.0);
}

void CEmgWindowLengthList::Show(const CCompChannelSettings& d)
{
    Fill(*m_list, d.m_parameters[0]);
    m_points->SetValue(TruncateToInt32(d.m_parameters[1]));
}

void CEmgWindowLengthList::Read(CCompChannelSettings& d) const
{
    d.m_parameters[0] = Selected(*m_list, d.m_parameters[0]);
    d.m_parameters[1] = m_points->GetValue();
}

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
