#pragma once
// Settings of the segment export: which marks start a segment, which channel,
// where the segment starts relative to the mark and how long it is.
#include <wx/string.h>

#include <cstdint>

class CSegmentExportData
{
public:
    CSegmentExportData() = default;
    CSegmentExportData(const CSegmentExportData&) = default;
    CSegmentExportData& operator=(const CSegmentExportData&) = default;
    virtual ~CSegmentExportData() = default;

    wxString m_mark_text;   // marks beginning with this text start a segment
    int32_t m_channel = 0;  // exported channel number
    double m_start = 0.0;     // seconds relative to the mark
    double m_duration = 0.0;  // seconds
    wxString m_skip_text;   // a segment holding a mark beginning with this is left out
};
