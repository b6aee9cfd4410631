/*
 * Stores the import settings as a block of text lines and reads them back. Write emits the begin
 * line, a settings line with caret-separated values, the delimiters, the optional lists of titles
 * and units, and the end line. Read starts from the defaults, looks for the begin line and then
 * recognises each line by the key it contains, so the order inside the block does not matter. A
 * failure on the way puts the defaults back.
 */
#include "data/TextImportParameters.h"

#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/MemberLines.h"
#include "foundation/ResultCodes.h"

#include <cfloat>
#include <vector>

// Also decides what a stored block leaves open: file name, point count, enabled flag, decimal
// point and m_not_preset are not written, so after Read they hold the values set here.
void CTextImportParameters::SetDefaults()
{
    m_load_mode = LOAD_NEW_FILE;
    m_file_name.clear();
    m_standard_speed = 100.0f;
    m_channel_count = 1;
    m_first_channel = 0;
    m_starting_row = 1;
    m_starting_column = 1;
    m_delimiters.clear();
    m_point_count = 0;
    m_titles.clear();
    m_units.clear();
    m_enabled = true;
    m_not_preset = true;
    m_file_rate = 100.0f;
    m_decimal_point = L'.';
    m_discontinuous = 0;
}

namespace
{
const wxString BLOCK_BEGIN = wxT("BEGIN_TEXT_IMPORT_PARAMETERS");
const wxString BLOCK_END = wxT("END_TEXT_IMPORT_PARAMETERS");
const wxString SETTINGS_KEY = wxT("TEXT_IMPORT_SETTING1");
const wxString DELIMITERS_KEY = wxT("TEXT_IMPORT_SETTING_DELIMITERS");
const wxString TITLES_BEGIN = wxT("BEGIN_TEXT_IMPORT_TITLE_STRING_VCTR");
const wxString TITLES_END = wxT("END_TEXT_IMPORT_TITLE_STRING_VCTR");
const wxString UNITS_BEGIN = wxT("BEGIN_TEXT_IMPORT_UNITS_STRING_VCTR");
const wxString UNITS_END = wxT("END_TEXT_IMPORT_UNITS_STRING_VCTR");
// Separates the values of the settings line; stands for a line break in a name.
const wxUniChar CARET(wxT('^'));

// The next line; false once the stream has nothing more.
bool NextLine(wxCLocaleTextInputStream& in, wxString& line)
{
    wxInputStream& stream = in.GetInputStream();
    if (!stream.IsOk())
        return false;
    line = in.ReadLine();
    // An empty line counts as long as the stream is still good. Text that ends without a line
    // break also counts, although reading it has brought the stream to its end.
    return !line.empty() || stream.IsOk();
}

// A name on one line: its line breaks become carets.
wxString OneLine(const wxString& name)
{
    wxString line(name);
    // The pair goes first; otherwise "a\r\nb" would become "a^^b" and come back with two line
    // breaks.
    line.Replace(wxT("\r\n"), wxT("^"));
    line.Replace(wxT("\r"), wxT("^"));
    line.Replace(wxT("\n"), wxT("^"));
    return line;
}

void WriteNames(wxCLocaleTextOutputStream& out, const wxArrayString& names, const wxString& begin,
                const wxString& end)
{
    // An empty list leaves no trace in the block; on reading, the list simply stays empty from the
    // defaults.
    if (names.empty())
        return;
    out << begin << "\n";
    for (const wxString& name : names)
        out << OneLine(name) << "\n";
    out << end << "\n";
}

// The names up to the end line; false when the block stops before it or holds too many.
bool ReadNames(wxCLocaleTextInputStream& in, const wxString& end, wxArrayString& names)
{
    wxString line;
    while (NextLine(in, line))
    {
        if (line.Contains(end))
            return true;
        if (names.size() >= static_cast<size_t>(CTextImportParameters::MAX_NAMES))
            return false;
        // Undoes OneLine, with a line feed for each caret whichever kind of line break the name
        // had.
        line.Replace(wxT("^"), wxT("\n"));
        names.Add(line);
    }
    return false;
}

// The range is checked after the number is stored, so value may hold an out-of-range number when
// this returns false. Read makes up for that by resetting the whole record.
bool ParseCountField(const wxString& field, int32_t low, int32_t high, int32_t& value)
{
    return ParseMemberInt(field, value) && value >= low && value <= high;
}

bool ParseRateField(const wxString& field, float& value)
{
    double rate = 0.0;
    // Written as !(rate > 0.0) so that NaN is refused too. The upper bound keeps the conversion to
    // float from overflowing.
    if (!ParseMemberDouble(field, rate) || !(rate > 0.0) || rate > static_cast<double>(FLT_MAX))
        return false;
    value = static_cast<float>(rate);
    return true;
}

// "TEXT_IMPORT_SETTING1^ mode^ channels^ row^ column^ rate^ file rate^ [first^ discontinuous^ ]":
// blocks of older versions end after the two rates.
bool ReadSettingsLine(const wxString& line, CTextImportParameters& p)
{
    const std::vector<wxString> fields = SplitFields(line, CARET);
    // Field 0 is the key, so seven fields are the key and the six values that a block must have.
    if (fields.size() < 7)
        return false;
    const int32_t most = CTextImportParameters::MAX_NAMES;
    if (!ParseCountField(fields[1], CTextImportParameters::LOAD_APPEND_DATA, CTextImportParameters::LOAD_APPEND_CHANNELS,
                         p.m_load_mode) ||
        !ParseCountField(fields[2], 0, most, p.m_channel_count) ||
        !ParseCountField(fields[3], 0, INT32_MAX, p.m_starting_row) ||
        !ParseCountField(fields[4], 0, INT32_MAX, p.m_starting_column) ||
        !ParseRateField(fields[5], p.m_standard_speed) || !ParseRateField(fields[6], p.m_file_rate))
        return false;
    p.m_first_channel = 0;
    p.m_discontinuous = 0;
    // A missing or blank field is accepted and leaves the 0 set above; one that holds text must be
    // a number from 0 to high.
    const auto optional = [&](size_t index, int32_t high, int32_t& value) {
        if (index >= fields.size() || wxString(fields[index]).Trim(true).Trim(false).empty())
            return true;
        return ParseCountField(fields[index], 0, high, value);
    };
    if (!optional(7, most, p.m_first_channel) || !optional(8, INT32_MAX, p.m_discontinuous))
        return false;
    // Any number other than 0 is stored as 1, so the member works as a flag.
    p.m_discontinuous = p.m_discontinuous != 0 ? 1 : 0;
    return true;
}
} // namespace

int32_t CTextImportParameters::Write(wxCLocaleTextOutputStream& out) const
{
    out << BLOCK_BEGIN << "\n";
    out << SETTINGS_KEY << "^ " << m_load_mode << "^ " << m_channel_count << "^ " << m_starting_row << "^ "
        << m_starting_column << "^ " << m_standard_speed << "^ " << m_file_rate << "^ " << m_first_channel << "^ "
        << m_discontinuous << "^ \n";
    // The delimiters stay as they are (a blank or a tab among them included);
    // a line break cannot be one.
    wxString delimiters(m_delimiters);
    delimiters.Replace(wxT("\r"), wxEmptyString);
    delimiters.Replace(wxT("\n"), wxEmptyString);
    out << DELIMITERS_KEY << "^ " << delimiters << "\n";
    WriteNames(out, m_titles, TITLES_BEGIN, TITLES_END);
    WriteNames(out, m_units, UNITS_BEGIN, UNITS_END);
    out << BLOCK_END << "\n";
    return vgf::RESULT_OK;
}

int32_t CTextImportParameters::Read(wxCLocaleTextInputStream& in)
{
    SetDefaults();
    wxString line;
    bool begun = false;
    while (!begun && NextLine(in, line))
        begun = line.Contains(BLOCK_BEGIN);
    if (!begun)
        return vgf::RESULT_OK;

    // By the time a line is refused, earlier ones have already changed the members, so the error
    // code is returned only after a reset.
    const auto fail = [this] {
        SetDefaults();
        return vgf::ERR_OPEN_FILE_READ;
    };
    // Lines without a known key are passed over, and a block without a settings line still
    // succeeds with the default values.
    while (NextLine(in, line))
    {
        if (line.Contains(BLOCK_END))
            return vgf::RESULT_OK;
        if (line.Contains(TITLES_BEGIN))
        {
            if (!ReadNames(in, TITLES_END, m_titles))
                return fail();
        }
        else if (line.Contains(UNITS_BEGIN))
        {
            if (!ReadNames(in, UNITS_END, m_units))
                return fail();
        }
        else if (line.Contains(SETTINGS_KEY))
        {
            if (!ReadSettingsLine(line, *this))
                return fail();
        }
        else if (line.Contains(DELIMITERS_KEY))
        {
            const int at = line.Find(DELIMITERS_KEY);
            wxString rest = line.Mid(static_cast<size_t>(at) + DELIMITERS_KEY.length());
            // Removes just the one blank that Write adds after the caret, because further blanks
            // are delimiters: "^  ;" yields a blank and ";". The second test accepts a line
            // without that blank.
            if (rest.StartsWith(wxT("^ "), &rest) || rest.StartsWith(wxT("^"), &rest))
                m_delimiters = rest;
            else
                m_delimiters.clear();
        }
    }
    // The block stops before its end line: a truncated member.
    return fail();
}
