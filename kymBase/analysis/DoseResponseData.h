#pragma once
// One measured response of the dose-response analysis: the trace of a
// response window after a dose (minus its baseline), the concentration, the
// compound and units, the start time and the marks that defined the window.
// The analysis saves its list of records as a dose-response data file
// (".kymdrd"): a zip archive with one record block per member "drdata,N".
#include <wx/colour.h>
#include <wx/datetime.h>
#include <wx/stream.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

class CTextLineReader;
class wxCLocaleTextOutputStream;

class CDoseResponseData
{
public:
    // Bounds on what a file may hold; more is a damaged file. The trace bound
    // holds for one record and for all records of a data file together.
    static constexpr size_t MAX_TRACE_VALUES = 20'000'000;
    static constexpr size_t MAX_MARKS = 1'000'000;
    static constexpr size_t MAX_RECORDS = 100'000;
    // Text of one record's block.
    static constexpr size_t MAX_MEMBER_BYTES = size_t{512} << 20;

    CDoseResponseData() { Reset(); }
    CDoseResponseData(const CDoseResponseData&) = default;
    CDoseResponseData& operator=(const CDoseResponseData&) = default;
    virtual ~CDoseResponseData() = default;
    bool operator==(const CDoseResponseData&) const = default;

    // The defaults; the start time becomes the current time.
    void Reset();

    // Writes the record's block; false when the stream failed.
    bool WriteFile(wxOutputStream& out) const;
    void WriteFile(wxCLocaleTextOutputStream& out) const;
    // Reads one block. A text without the block's opening line gives a reset
    // record; missing keys keep their reset values. False only for a damaged
    // text (beyond the bounds above, or a trace line that is not a number):
    // the record then stays as it was and error says why.
    bool ReadFile(wxInputStream& in, wxString* error = nullptr);
    bool ReadFile(CTextLineReader& in);

    // The data file: members "drdata,1", "drdata,2", ... in list order, saved
    // atomically. Reading appends one record per member whose name holds
    // "drdata", in archive order, and only when every one of them reads.
    static bool WriteDataFile(const wxString& path, const std::vector<CDoseResponseData>& records, wxString& error);
    static bool ReadDataFile(const wxString& path, std::vector<CDoseResponseData>& records, wxString& error);

    std::vector<double> m_trace;
    int32_t m_start_sample = 0;
    double m_concentration = 0.0;
    double m_baseline = 0.0;
    double m_response = 0.0;
    wxString m_compound_name;
    wxString m_compound_units;
    wxString m_response_units;
    double m_sampling_rate = 100.0;
    double m_maximum = 0.0;
    double m_minimum = 0.0;
    int32_t m_selected = 1;
    wxDateTime m_start_time;
    wxColour m_trace_colour;
    wxColour m_second_colour;
    std::vector<wxString> m_mark_texts;
    std::vector<int32_t> m_mark_positions;
};
