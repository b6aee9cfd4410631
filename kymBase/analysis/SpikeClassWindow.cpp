#include "analysis/SpikeClassWindow.h"

#include <wx/gdicmn.h>
#include <wx/tokenzr.h>

#include <charconv>
#include <utility>

namespace
{
wxString ShortestNumber(double value)
{
    // The shortest C-locale text that reads back as exactly this value: a window
    // dragged to any height keeps sorting every spike as it did after a save and
    // open (six digits could move a limit across a spike).
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return wxString::FromAscii(buffer, static_cast<size_t>(result.ptr - buffer));
}

void ReadLimit(const wxString& field, double& limit)
{
    double value = 0.0;
    if (field.ToCDouble(&value))
        limit = value;
}
} // namespace

bool SpikeClassWindow::Contains(double peak, double width) const
{
    return m_peak_lower <= peak && peak < m_peak_upper && m_width_lower <= width && width < m_width_upper;
}

wxString SpikeClassWindow::ToString() const
{
    wxString text = "2";
    for (double limit : {m_peak_upper, m_peak_lower, m_width_upper, m_width_lower})
    {
        text += SEPARATOR;
        text += ShortestNumber(limit);
    }
    text += SEPARATOR;
    // Colour names need the toolkit's colour database, which exists only once the GUI
    // is up; without it the rgb() form is written.
    const long flags = wxTheColourDatabase ? (wxC2S_NAME | wxC2S_CSS_SYNTAX) : wxC2S_CSS_SYNTAX;
    text += m_colour.IsOk() ? m_colour.GetAsString(flags) : wxString();
    return text;
}

bool SpikeClassWindow::FromString(const wxString& text)
{
    const wxString separators = wxString(",") + SEPARATOR;
    wxArrayString fields = wxStringTokenize(text, separators, wxTOKEN_RET_EMPTY_ALL);
    long version = 0;
    if (!fields.empty() && fields[0].ToLong(&version) && version == 2)
        fields = wxStringTokenize(text, wxString(SEPARATOR), wxTOKEN_RET_EMPTY_ALL);
    double* limits[] = {&m_peak_upper, &m_peak_lower, &m_width_upper, &m_width_lower};
    for (size_t k = 0; k < 4 && k + 1 < fields.size(); ++k)
        ReadLimit(fields[k + 1], *limits[k]);
    if (fields.size() > 5)
    {
        // Names need the toolkit's colour database (GUI only); the rgb() and # forms
        // parse without it.
        const wxString& field = fields[5];
        const bool named = !field.Lower().StartsWith("rgb") && !field.StartsWith("#");
        wxColour colour;
        if ((!named || wxTheColourDatabase) && colour.Set(field))
            m_colour = colour;
    }
    return true;
}

void OrderLimitPairs(SpikeClassWindow& window)
{
    if (window.m_peak_lower > window.m_peak_upper)
        std::swap(window.m_peak_lower, window.m_peak_upper);
    if (window.m_width_lower > window.m_width_upper)
        std::swap(window.m_width_lower, window.m_width_upper);
}
