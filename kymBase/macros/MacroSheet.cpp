// Reading macro spreadsheets and the operations on their current row.
#include "macros/MacroSheet.h"

#include "foundation/Utf8.h"
#include "macros/MacroNumbers.h"

#include <wx/ffile.h>
#include <wx/intl.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>

namespace
{
// Rows of one sheet; more is a damaged or foreign file.
constexpr size_t MAX_ROWS = 1000000;

// UTF-8 that is well formed, else the local code page where it gives characters
// (it keeps what it cannot read as values that are none), else byte by byte.
wxString DecodeWithoutMark(const char* bytes, size_t count)
{
    // The strict test comes before the conversion because wxString::FromUTF8 gives an empty string
    // for malformed bytes, which would look like an empty sheet.
    if (IsStrictUtf8(bytes, count))
        return wxString::FromUTF8(bytes, count);
    // A conversion that fails as a whole gives an empty string, hence the test for emptiness; one
    // that succeeds may still hold values that are no characters, hence the test of each value.
    const wxString local(bytes, *wxConvCurrent, count);
    const bool characters = !local.empty() && std::all_of(local.begin(), local.end(), [](wxUniChar c) {
        return IsUnicodeScalar(c.GetValue());
    });
    // ISO 8859-1 maps each byte to the character of the same value, so this last resort cannot
    // fail.
    return characters ? local : wxString(bytes, wxConvISO8859_1, count);
}

wxString Decode(const std::string& bytes)
{
    // The size is tested first, so a file shorter than a mark does not match it.
    auto starts = [&](const char* bom, size_t n) { return bytes.size() >= n && bytes.compare(0, n, bom, n) == 0; };
    if (starts("\xEF\xBB\xBF", 3))
        return DecodeWithoutMark(bytes.data() + 3, bytes.size() - 3);
    if (starts("\xFF\xFE", 2))
        return wxString(bytes.data() + 2, wxMBConvUTF16LE(), bytes.size() - 2);
    if (starts("\xFE\xFF", 2))
        return wxString(bytes.data() + 2, wxMBConvUTF16BE(), bytes.size() - 2);
    return DecodeWithoutMark(bytes.data(), bytes.size());
}

void Shuffle(std::vector<int32_t>& order)
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    std::mt19937 generator(static_cast<std::mt19937::result_type>(std::rand()));
    // The upper bound of the distribution is included, so an element may stay where it is; without
    // that, some orders could not occur. From 0,1,2 the picks 0 and 0 give 1,0,2 and then 2,0,1.
    // Lists of no or one element pass through unchanged.
    for (size_t i = 1; i < order.size(); ++i)
    {
        std::uniform_int_distribution<size_t> pick(0, i);
        std::swap(order[i], order[pick(generator)]);
    }
}
}   // namespace

bool CMacroSheet::ReadFile(const wxString& path)
{
    // Cleared before the file is opened, so that each early return below leaves a sheet without a
    // current row instead of the rows of the previous file.
    m_rows.clear();
    m_rowCount = 0;
    m_currentRow = 0;
    m_randomOrder.clear();
    wxFFile file;
    {
        // Silences the wxWidgets message about a file that cannot be opened; the block ends the
        // silence right after the attempt.
        wxLogNull quiet;
        if (!file.Open(path, wxT("rb")))
            return false;
    }
    const wxFileOffset length = file.Length();
    // Length() is negative when it fails, so the sign is tested before the cast to an unsigned
    // type.
    if (length < 0 || static_cast<size_t>(length) > MAX_FILE_BYTES)
        return false;
    std::string bytes(static_cast<size_t>(length), '\0');
    if (length > 0 && file.Read(bytes.data(), bytes.size()) != bytes.size())
        return false;
    ReadText(Decode(bytes));
    return true;
}

void CMacroSheet::ReadText(const wxString& text)
{
    m_rows.clear();
    m_randomOrder.clear();
    m_randomPos = -1;
    // In this mode a run of delimiters counts as one, so "\r\n" ends one line and blank lines give
    // no row.
    wxStringTokenizer lines(text, wxT("\r\n"), wxTOKEN_STRTOK);
    while (lines.HasMoreTokens() && m_rows.size() < MAX_ROWS)
    {
        const wxString line = lines.GetNextToken();
        std::vector<wxString> cells;
        wxString cell;
        // Quotes have no special meaning here: a comma separates cells even inside quoted text.
        for (wxUniChar c : line)
        {
            if (c == ',')
            {
                cells.push_back(cell);
                cell.clear();
            }
            else
                cell += c;
        }
        // No comma follows the last cell, so it is added here. "a,,b,," gives five cells and keeps
        // three: the empty one in the middle stays, so that "b" remains column 2.
        cells.push_back(cell);
        // Empty cells after the last one that holds text are dropped; a line
        // of commas only keeps one empty cell.
        while (cells.size() > 1 && cells.back().empty())
            cells.pop_back();
        if (line.empty())
            continue;
        m_rows.push_back(std::move(cells));
    }
    // Must equal the size of m_rows: HasCurrentRow tests only this count, and the getters then
    // index m_rows without another check.
    m_rowCount = static_cast<int32_t>(m_rows.size());
    m_currentRow = 0;
}

wxString CMacroSheet::GetMacroSheetCellText(int column) const
{
    if (!HasCurrentRow() || column < 0)
        return wxString();
    const std::vector<wxString>& row = m_rows[static_cast<size_t>(m_currentRow)];
    return static_cast<size_t>(column) < row.size() ? row[static_cast<size_t>(column)] : wxString();
}

wxColour CMacroSheet::GetMacroSheetCellColour(int column) const
{
    // HasCurrentRow has to be tested first, because the last condition already indexes the row.
    if (!HasCurrentRow() || column < 0 ||
        static_cast<size_t>(column) >= m_rows[static_cast<size_t>(m_currentRow)].size())
        return *wxWHITE;
    // An empty cell inside the row also gets here and gives an invalid colour, not white: for
    // "a,,b" column 1 is invalid and column 3 is white.
    wxColour colour;
    // Colour names and codes are ASCII: other text names no colour.
    const wxString text = GetMacroSheetCellText(column).Trim(true).Trim(false);
    if (text.IsAscii())
        colour.Set(text);
    return colour;
}

std::vector<wxString> CMacroSheet::GetMacroSheetRow() const
{
    return HasCurrentRow() ? m_rows[static_cast<size_t>(m_currentRow)] : std::vector<wxString>();
}

void CMacroSheet::PickRandomSheetRow()
{
    if (m_rowCount <= 0)
        return;
    // The sizes differ on the first pick after ReadText, which empties the order; the list of row
    // numbers is then built and shuffled anew.
    if (m_randomOrder.size() != static_cast<size_t>(m_rowCount))
    {
        m_randomOrder.resize(static_cast<size_t>(m_rowCount));
        for (int32_t i = 0; i < m_rowCount; ++i)
            m_randomOrder[static_cast<size_t>(i)] = i;
        Shuffle(m_randomOrder);
        m_randomPos = -1;
    }
    // With the order 2,0,1 three calls give rows 2, 0 and 1; the fourth moves to position 3,
    // shuffles again and starts at 0. The last row of one round may be the first of the next.
    ++m_randomPos;
    if (m_randomPos < 0 || static_cast<size_t>(m_randomPos) >= m_randomOrder.size())
    {
        Shuffle(m_randomOrder);
        m_randomPos = 0;
    }
    m_currentRow = m_randomOrder[static_cast<size_t>(m_randomPos)];
}

void CMacroSheet::GetMacroTextStyle(MacroTextStyle& style) const
{
    style.text.clear();
    style.textColour = wxT("BLACK");
    style.background = wxT("WHITE");
    style.angle = 0;
    // Without a current row the size, italic and weight stay as the caller passed them in.
    if (!HasCurrentRow())
        return;
    float size = 12;
    bool italic = false;
    int weight = 400;
    const std::vector<wxString>& row = m_rows[static_cast<size_t>(m_currentRow)];
    const size_t n = row.size();
    if (n >= 1)
        style.text = row[0];
    if (n >= 2)
    {
        // Sizes below -1 become -1, the default size: -5 gives -1, while 12 stays 12.
        const int32_t points = ParseMacroInt(row[1]);
        size = points < -1 ? -1.0f : static_cast<float>(points);
    }
    if (n >= 3)
    {
        // Each word is searched for separately, so "bold italic" sets both. The words are
        // translated at the time of the call, so they follow the language in use then.
        const wxString lower = row[2].Lower();
        if (lower.Contains(wxString(_("Bold")).Lower()))
            weight = 700;
        if (lower.Contains(wxString(_("Italic")).Lower()))
            italic = true;
    }
    if (n >= 4)
        style.angle = ParseMacroReal(row[3]);
    if (n >= 5)
        style.textColour = row[4];
    if (n >= 6)
        style.background = row[5];
    style.pointSize = size;
    style.italic = italic;
    style.weight = weight;
}
