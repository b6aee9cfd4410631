#pragma once
// Columns of numbers in a delimited text file: the reader behind the text
// import and the writer behind the text exports. The reader takes a file from
// outside: it reads and checks the whole file before the caller changes
// anything, and bounds every count it is given.
#include "data/TextImportParameters.h"

#include <wx/string.h>

#include <cstddef>
#include <vector>

class wxOutputStream;

class CTextColumnsFile
{
public:
    // Bounds of a file taken in by the import.
    static constexpr int32_t MAX_COLUMNS = 64;
    static constexpr int32_t MAX_SKIPPED_ROWS = 10000;
    static constexpr int32_t MAX_SKIPPED_COLUMNS = 1000;
    static constexpr size_t MAX_FILE_BYTES = size_t{1} << 30;

    // The columns of the parameters (m_channel_count of them, from
    // m_starting_column on, rows from m_starting_row on), numbers written with
    // the parameters' decimal point whatever the locale. Delimiters: the
    // parameters' characters; none given: tab, ';', blank, and ',' when the
    // decimal point is '.'. Empty lines at the end are ignored. 0, or
    // vgf::ERR_OPEN_FILE_READ with the reason (and line) in error; columns is
    // then empty.
    static int Read(const wxString& path, const CTextImportParameters& parameters,
                    std::vector<std::vector<double>>& columns, wxString& error);
    // The same from the bytes of a file.
    static int Parse(const std::string& bytes, const CTextImportParameters& parameters,
                     std::vector<std::vector<double>>& columns, wxString& error);

    // One header line of titles, one of units, then one row per sample: the
    // time in seconds followed by the values, tab-separated, C locale, CR LF.
    // Columns may differ in length; a short column leaves its cell empty.
    struct Column
    {
        wxString title;
        wxString units;
        double rate = 0.0;          // samples per second
        double start = 0.0;         // time of the first sample, seconds
        std::vector<float> values;
    };
    static bool Write(wxOutputStream& stream, const std::vector<Column>& columns);
};
