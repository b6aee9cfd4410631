#pragma once
// Spike sorting records: one measured spike (its two classifier parameters, peak value
// and width at half peak) and a classifier window, a rectangle in the (peak, width)
// plane with the colour its spikes are drawn in.
#include <wx/colour.h>
#include <wx/string.h>

#include <cstdint>

struct SpikeRecord
{
    double m_peak = 0.0;       // channel value at the spike
    double m_width = 0.0;      // width at half peak, microseconds
    double m_third = 0.0;
    int32_t m_position = 0;    // sample index in the block
    int32_t m_class = 0;       // set by the sorting module
    int32_t m_absolute_position = 0;
};

class SpikeClassWindow
{
public:
    // Text form: "2", then each limit and the colour, each after the separator 0x1D.
    static constexpr wchar_t SEPARATOR = 0x1D;

    // Limits in upper, lower order (see OrderLimitPairs).
    double m_peak_upper = 0.0;
    double m_peak_lower = 0.0;
    double m_width_upper = 0.0;
    double m_width_lower = 0.0;
    wxColour m_colour;

    // lower <= value < upper for both parameters.
    bool Contains(double peak, double width) const;

    // The limits in the C locale whatever the user's locale, each in the shortest
    // form that reads back as the same double, so that the reader, which takes
    // C-locale numbers, reads exactly what was written.
    wxString ToString() const;
    // Reads the current form (first field 2) or the older comma-separated one. A limit
    // that is not a number keeps its value; a colour that cannot be parsed keeps the
    // colour. Returns true.
    bool FromString(const wxString& text);
};

// Puts each pair of limits in upper, lower order.
void OrderLimitPairs(SpikeClassWindow& window);
