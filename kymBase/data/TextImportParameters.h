#pragma once
// Settings of a text-file import, as the import dialog fills them. They are
// kept with the document and stored in its containers as a text block
// (BEGIN_TEXT_IMPORT_PARAMETERS ... END_TEXT_IMPORT_PARAMETERS).
#include <wx/string.h>
#include <wx/arrstr.h>

#include <array>
#include <cstdint>

// The sampling rates offered for a recording, in samples per second (an imported
// block keeps its file's rate, whatever it is).
inline constexpr std::array<double, 20> SPEED_TABLE = {1,      2,      5,      10,      20,      50,     100,
                                                       200,    500,    1000,   2000,    5000,    10000,  20000,
                                                       50000,  100000, 200000, 500000,  1000000, 2000000};


class wxCLocaleTextInputStream;
class wxCLocaleTextOutputStream;

class CTextImportParameters
{
public:
    // Load modes of the import dialog.
    enum : int32_t
    {
        LOAD_APPEND_DATA = 0,
        LOAD_DEFAULT_SETTINGS = 1,
        LOAD_NEW_FILE = 2,
        LOAD_APPEND_CHANNELS = 3
    };

    CTextImportParameters() { SetDefaults(); }
    CTextImportParameters(const CTextImportParameters&) = default;
    CTextImportParameters& operator=(const CTextImportParameters&) = default;
    virtual ~CTextImportParameters() = default;

    void SetDefaults();

    // A stored block holds at most this many titles and as many units, and
    // counts no larger than this.
    static constexpr int32_t MAX_NAMES = 10000;

    // Writes the text block (settings line, delimiters, titles, units). 0.
    int32_t Write(wxCLocaleTextOutputStream& out) const;
    // Sets the defaults, then reads the block from the first line that holds
    // BEGIN_TEXT_IMPORT_PARAMETERS. A text without that line leaves the defaults
    // and gives 0 (nothing was stored). vgf::ERR_OPEN_FILE_READ for a block that
    // does not end, a settings line with a missing or non-numeric value, a value
    // out of range (a load mode other than 0 to 3, a negative count, a rate that
    // is not above 0) or more names than MAX_NAMES; the record then holds the
    // defaults again.
    int32_t Read(wxCLocaleTextInputStream& in);

    int32_t m_load_mode = LOAD_NEW_FILE;
    wxString m_file_name;
    float m_standard_speed = 100.0f; // the block's rate; the dialog gives it the file's
    int32_t m_channel_count = 1;
    int32_t m_first_channel = 0;
    int32_t m_starting_row = 1;     // zero-based
    int32_t m_starting_column = 1;  // zero-based
    wxString m_delimiters;
    int32_t m_point_count = 0;
    wxArrayString m_titles;
    wxArrayString m_units;
    bool m_enabled = true;
    float m_file_rate = 100.0f;
    wchar_t m_decimal_point = L'.';
    int32_t m_discontinuous = 0;  // the first column holds each row's time
    // True until the user confirmed the layout in the import dialog (defaults
    // and a stored block are not confirmed); never stored. A batch import
    // needs a confirmed layout.
    bool m_not_preset = true;
};
