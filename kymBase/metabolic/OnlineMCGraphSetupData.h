#pragma once
// What the graphs of an online mixing-chamber test draw: the span of the time
// axis, the width of each graph and one y-axis per plotted metabolic variable.
// The data module owns one for the whole run and stores it in the document
// member "met_graphdata.txt" as one text block (CR LF, C locale).
#include <wx/colour.h>
#include <wx/stream.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

class wxArrayString;

// One y-axis of the multi-axis chart panel, as far as the graph set-up keeps it.
struct YAxisEntry
{
    wxString m_title = wxS("Title");
    float m_top = 5.0f;
    float m_bottom = -5.0f;
    wxColour m_colour = *wxBLACK;
    // Index into the metabolic result table (4 to 20 for the plotted variables).
    int32_t m_variable = 0;

    bool operator==(const YAxisEntry& other) const;
};

class COnlineMCGraphSetupData
{
public:
    static constexpr int32_t DEFAULT_TIME_MAX = 1800; // seconds
    static constexpr int32_t DEFAULT_GRAPH_WIDTH = 500; // pixels
    // More axes than this is a damaged block: the set-up offers 17 variables.
    static constexpr size_t MAX_AXES = 1000;
    // Result codes of the writer and reader.
    static constexpr int WRITE_FAILED = 28;
    static constexpr int READ_FAILED = 29;
    static constexpr int DAMAGED = 30;

    void Reset();

    // The block; WRITE_FAILED (and a log line) when the stream is not usable.
    int WriteFile(wxOutputStream& stream) const;
    // Replaces the record by the block of the stream. A stream that is not
    // usable gives READ_FAILED; a block that is damaged (no opening or closing
    // line, too many axes) gives DAMAGED with `error` naming what is wrong. In
    // both cases the record holds the defaults.
    int ReadFile(wxInputStream& stream, wxString* error = nullptr);
    // The same for lines already split (line ends removed).
    int ReadLines(const wxArrayString& lines, wxString* error = nullptr);

    bool operator==(const COnlineMCGraphSetupData& other) const;

    std::vector<YAxisEntry> m_axes;
    int32_t m_time_max = DEFAULT_TIME_MAX;
    int32_t m_graph_width = DEFAULT_GRAPH_WIDTH;
};
