#pragma once
// A request of the peak analysis: the stretch between two marks, how each peak's
// start and end are found, the marks to place and the columns of the journal table.
#include <wx/intl.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

// One column of the peak table: its bit in CPeakAnalysisSettings::m_columns and its
// title, one word or two (translated each and joined by a blank).
struct SPeakColumn
{
    uint32_t bit;
    const char* first;
    const char* second;   // null for a title of one piece
};

// The sixteen columns in table order, each with a bit of its own.
inline constexpr SPeakColumn PEAK_COLUMNS[] = {
    {0x1, wxTRANSLATE("Max"), wxTRANSLATE("Amplitude")},
    {0x2, wxTRANSLATE("Min"), wxTRANSLATE("Amplitude")},
    {0x4, wxTRANSLATE("Max-Min"), wxTRANSLATE("Amplitude")},
    {0x8, wxTRANSLATE("Mid"), wxTRANSLATE("Amplitude")},
    {0x800, wxTRANSLATE("Low Width"), nullptr},
    {0x1000, wxTRANSLATE("Mid Width"), nullptr},
    {0x2000, wxTRANSLATE("Top Width"), nullptr},
    {0x10, wxTRANSLATE("Latency"), nullptr},
    {0x20, wxTRANSLATE("Rise Time"), nullptr},
    {0x40, wxTRANSLATE("Fall Time"), nullptr},
    {0x80, wxTRANSLATE("Leading Slope"), nullptr},
    {0x100, wxTRANSLATE("Trailing Slope"), nullptr},
    {0x200, wxTRANSLATE("Max"), wxTRANSLATE("Slope")},
    {0x400, wxTRANSLATE("Min"), wxTRANSLATE("Slope")},
    {0x4000, wxTRANSLATE("Time at Max Slope"), nullptr},
    {0x8000, wxTRANSLATE("Time at Min Slope"), nullptr},
};

inline wxString PeakColumnTitle(const SPeakColumn& column)
{
    return column.second ? wxGetTranslation(column.first) + " " + wxGetTranslation(column.second)
                         : wxGetTranslation(column.first);
}

class CPeakAnalysisSettings
{
public:
    // Flag bits.
    static constexpr uint32_t MARK_MAXIMUM = 0x1;
    static constexpr uint32_t MARK_MINIMUM = 0x2;
    static constexpr uint32_t VALID = 0x1000000;
    static constexpr uint32_t END_MET = 0x40000000;
    static constexpr uint32_t START_MET = 0x80000000;
    // Entries of the parameters (4 to 8 go to the peak measurement as they are).
    enum
    {
        PARAM_START_MODE = 0,
        PARAM_START_OFFSET = 1,
        PARAM_END_MODE = 2,
        PARAM_END_OFFSET = 3,
        PARAMETER_COUNT = 9
    };
    // How a peak's start or end is found.
    enum EMode
    {
        MODE_MARK = 0,          // the next mark whose text holds the start or end text
        MODE_BLOCK_START = 1,   // the block's first sample, once
        MODE_RISING = 2,        // crossing the threshold upwards
        MODE_FALLING = 3        // crossing it downwards
    };

    int32_t m_start_mark = -1;  // mark number where the stretch starts; -1 the document's start
    int32_t m_end_mark = -1;    // mark number where it ends; -1 the document's end
    int32_t m_channel = 0;
    int32_t m_peak_number = 1;  // given to the next peak, raised after each
    double m_start_threshold = 0.0;
    double m_end_threshold = 0.0;
    uint32_t m_flags = VALID;
    std::vector<double> m_parameters = std::vector<double>(PARAMETER_COUNT, 0.0);
    wxString m_texts = "^^";    // start text, "^^", end text
    uint32_t m_columns = 0;     // the table's columns; 0 no table
};
