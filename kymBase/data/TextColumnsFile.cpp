/*
 * Turns delimited text into columns of doubles and writes columns of samples as tab-separated
 * text. Read loads the whole file into memory and passes it to Parse, which checks the parameters,
 * then the bytes, then goes through the lines once, splitting each into fields and converting the
 * wanted ones. The first error ends the import. Write works on its own column type and derives the
 * time of each row from a column's rate and start.
 */
#include "data/TextColumnsFile.h"

#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/ResultCodes.h"
#include "foundation/Utf8.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace
{
// Shared exit of Read and Parse for a refusal: emptying the columns here keeps rows parsed before
// the error from reaching the caller.
int Fail(wxString& error, std::vector<std::vector<double>>& columns, const wxString& text)
{
    columns.clear();
    error = text;
    return vgf::ERR_OPEN_FILE_READ;
}

// Numbers of the file, read without the process locale.
bool ParseNumber(std::string_view field, char decimal, double& value)
{
    while (!field.empty() && (field.front() == ' ' || field.front() == '"'))
        field.remove_prefix(1);
    while (!field.empty() && (field.back() == ' ' || field.back() == '"'))
        field.remove_suffix(1);
    if (field.empty() || field.size() > 64)
        return false;
    std::string text(field);
    if (decimal != '.')
    {
        // With a decimal comma a point is refused, not guessed at: "1.234" could mean 1234, yet
        // would otherwise be read as 1.234.
        if (text.find('.') != std::string::npos)
            return false;
        std::replace(text.begin(), text.end(), decimal, '.');
    }
    // from_chars takes a minus sign but no plus sign. A lone "+" becomes empty text, which
    // from_chars then rejects.
    if (text.front() == '+')
        text.erase(0, 1);
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole field must be used up, so "12abc" fails; isfinite turns down "inf" and "nan",
    // which from_chars accepts.
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

// The fields are views into the line and last only as long as its bytes. With mergeBlanks, "1  2"
// gives two fields, since the empty one ended by the second blank is dropped; "1;;2" still gives
// three, with an empty one in the middle.
std::vector<std::string_view> SplitFields(std::string_view line, std::string_view delimiters, bool mergeBlanks)
{
    std::vector<std::string_view> fields;
    size_t start = 0;
    // Runs one step past the last character so that the field at the end of the line, which no
    // delimiter closes, is added too.
    for (size_t i = 0; i <= line.size(); ++i)
    {
        if (i < line.size() && delimiters.find(line[i]) == std::string_view::npos)
            continue;
        std::string_view field = line.substr(start, i - start);
        // Runs of blanks separate like one blank.
        if (!(mergeBlanks && field.empty() && i < line.size() && line[i] == ' '))
            fields.push_back(field);
        start = i + 1;
    }
    // Blanks at the end of a line leave an empty last field that the loop above keeps; it is
    // removed here so that it does not count as a column.
    if (mergeBlanks)
        while (!fields.empty() && fields.back().empty())
            fields.pop_back();
    return fields;
}
} // namespace

int CTextColumnsFile::Read(const wxString& path, const CTextImportParameters& parameters,
                           std::vector<std::vector<double>>& columns, wxString& error)
{
    columns.clear();
    if (!wxFileName::FileExists(path))
        return Fail(error, columns, wxString::Format(_("The file %s does not exist."), path));
    wxFFile file(path, "rb");
    if (!file.IsOpened())
        return Fail(error, columns, wxString::Format(_("The file %s cannot be opened."), path));
    const wxFileOffset length = file.Length();
    // Checked before the buffer is allocated, so the file's size cannot ask for more than
    // MAX_FILE_BYTES.
    if (length < 0 || static_cast<unsigned long long>(length) > MAX_FILE_BYTES)
        return Fail(error, columns, wxString::Format(_("The file %s is too large to import."), path));
    std::string bytes(static_cast<size_t>(length), '\0');
    // A short read is an error. An empty file skips the read and is turned down in Parse.
    if (length > 0 && file.Read(bytes.data(), bytes.size()) != bytes.size())
        return Fail(error, columns, wxString::Format(_("The file %s cannot be read."), path));
    return Parse(bytes, parameters, columns, error);
}

int CTextColumnsFile::Parse(const std::string& bytes, const CTextImportParameters& parameters,
                            std::vector<std::vector<double>>& columns, wxString& error)
{
    columns.clear();
    const int32_t count = parameters.m_channel_count;
    if (count < 1 || count > MAX_COLUMNS)
        return Fail(error, columns, wxString::Format(_("The number of columns to import (%d) must lie between 1 and %d."),
                                                     static_cast<int>(count), static_cast<int>(MAX_COLUMNS)));
    if (parameters.m_starting_row < 0 || parameters.m_starting_row > MAX_SKIPPED_ROWS ||
        parameters.m_starting_column < 0 || parameters.m_starting_column > MAX_SKIPPED_COLUMNS)
        return Fail(error, columns, _("The first row or column to import is out of range."));
    // A NUL byte or bytes that are not UTF-8: a binary file, not a table.
    // (Checked in place: a copy as a string would take four times the file's size.)
    if (bytes.find('\0') != std::string::npos || !IsStrictUtf8(bytes.data(), bytes.size()))
        return Fail(error, columns, _("The file is not a text file."));
    char decimal = '.';
    if (parameters.m_decimal_point == L',')
        decimal = ',';
    else if (parameters.m_decimal_point != L'.')
        return Fail(error, columns, _("The decimal point must be '.' or ','."));

    std::string delimiters;
    // The decimal mark is dropped from the delimiters because it would cut numbers in two: with a
    // decimal comma, ";," leaves ";". If nothing remains, the default set below applies.
    for (wxUniChar c : parameters.m_delimiters)
        if (c.IsAscii() && c != static_cast<wxUniChar>(decimal) && c != '\r' && c != '\n')
            delimiters += static_cast<char>(c.GetValue());
    if (delimiters.empty())
        delimiters = decimal == ',' ? "\t; " : "\t;, ";
    const bool mergeBlanks = delimiters.find(' ') != std::string::npos;

    // count is at least 1 here, which the uses of columns[0] below rely on.
    columns.assign(static_cast<size_t>(count), {});
    const size_t first = static_cast<size_t>(parameters.m_starting_column);
    std::string_view rest(bytes);
    size_t lineNumber = 0;
    size_t pendingBlank = 0;
    while (!rest.empty())
    {
        const size_t eol = rest.find('\n');
        // Without a further line feed eol is npos and substr takes all that is left, so a last
        // line without a line end is read as well.
        std::string_view line = rest.substr(0, eol);
        rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Skipped rows are counted too, so messages give the line's number in the file, from 1.
        // With m_starting_row 1 the first line is passed over and the first data line is number 2.
        if (lineNumber++ < static_cast<size_t>(parameters.m_starting_row))
            continue;
        if (line.find_first_not_of(" \t") == std::string_view::npos)
        {
            ++pendingBlank; // only allowed at the end
            continue;
        }
        if (pendingBlank != 0)
            return Fail(error, columns, wxString::Format(_("Line %zu: empty line inside the data."), lineNumber - 1));
        const std::vector<std::string_view> fields = SplitFields(line, delimiters, mergeBlanks);
        // Only too few fields are an error; further columns to the right are ignored. Starting
        // column 1 with two channels needs three fields.
        if (fields.size() < first + static_cast<size_t>(count))
            return Fail(error, columns,
                        wxString::Format(_("Line %zu: %zu columns, %zu expected."), lineNumber, fields.size(),
                                         first + static_cast<size_t>(count)));
        for (int32_t c = 0; c < count; ++c)
        {
            double value = 0.0;
            if (!ParseNumber(fields[first + static_cast<size_t>(c)], decimal, value))
                return Fail(error, columns,
                            wxString::Format(_("Line %zu, column %zu: not a number."), lineNumber,
                                             first + static_cast<size_t>(c) + 1));
            columns[static_cast<size_t>(c)].push_back(value);
        }
        // Keeps the row count well within int32_t.
        if (columns[0].size() > static_cast<size_t>(INT32_MAX / 2))
            return Fail(error, columns, _("The file holds too many rows."));
    }
    if (columns[0].empty())
        return Fail(error, columns, _("The file holds no data to import."));
    error.clear();
    return vgf::RESULT_OK;
}

bool CTextColumnsFile::Write(wxOutputStream& stream, const std::vector<Column>& columns)
{
    wxCLocaleTextOutputStream out(stream, wxEOL_DOS, wxConvUTF8);
    wxString titles = "Time";
    wxString units = "s";
    size_t rows = 0;
    for (const Column& column : columns)
    {
        titles << '\t' << column.title;
        units << '\t' << column.units;
        rows = std::max(rows, column.values.size());
    }
    out.WriteString(titles + "\n" + units + "\n"); // the stream writes CR LF
    // The column that gives a row its time. For each row the loop takes the first column that
    // still has a value there and has a rate; if none does, the previous choice stays. With
    // columns of 100 and 300 values, both with a rate, rows from 100 on are timed by the second.
    const Column* clock = columns.empty() ? nullptr : &columns.front();
    for (size_t row = 0; row < rows && stream.IsOk(); ++row)
    {
        for (const Column& column : columns)
            if (row < column.values.size() && column.rate > 0.0)
            {
                clock = &column;
                break;
            }
        // Row 250 at 100 samples a second and start 0 gives 2.5. Without a rate the time cell
        // stays empty.
        if (clock != nullptr && clock->rate > 0.0)
            out.WriteDouble(clock->start + static_cast<double>(row) / clock->rate);
        for (const Column& column : columns)
        {
            // The tab is written even when the cell is empty, so the columns after it keep their
            // place.
            out.WriteString("\t");
            if (row < column.values.size())
                out.WriteDouble(column.values[row]);
        }
        out.WriteString("\n");
    }
    return stream.IsOk();
}
