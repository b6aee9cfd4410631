/*
 * Turns tables of strings into text and back, in a plain and a quoted form. The plain form splits
 * and joins at a chosen separator without quoting, so a value that holds the separator comes back
 * as several cells. The quoted form runs each value through CsvField on writing, and its parser
 * undoes the quotes. All writers share Join; both parsers walk the text once, gathering characters
 * into a field, fields into a row and rows into the block.
 */
#include "shared/JournalTableText.h"

#include "foundation/CsvField.h"

#include <wx/convauto.h>
#include <wx/strconv.h>

namespace journal_text
{
namespace
{
wxString Join(const Block& block, const wxString& separator, const wxString& line_end, bool quoted)
{
    wxString text;
    for (size_t r = 0; r < block.size(); ++r)
    {
        if (r > 0)
            text << line_end;
        for (size_t c = 0; c < block[r].size(); ++c)
        {
            if (c > 0)
                text << separator;
            text << (quoted ? CsvField(block[r][c]) : block[r][c]);
        }
    }
    return text;
}

wxString DecodeFile(const std::string& bytes)
{
    if (bytes.empty())
        return wxString();
    // The automatic converter honours a byte-order mark and falls back to
    // Latin-1 for bytes that are not UTF-8.
    wxConvAuto conv(wxFONTENCODING_ISO8859_1);
    return wxString(bytes.data(), conv, bytes.size());
}
}   // namespace

wxChar SeparatorForChoice(int choice)
{
    static const wxChar SEPARATORS[] = {wxT(' '), wxT('\t'), wxT(','), wxT(';'), wxT(':')};
    return choice >= 0 && choice < 5 ? SEPARATORS[choice] : wxT('\t');
}

Block TextToCells(const wxString& text, wxChar separator)
{
    Block block;
    if (text.empty())
        return block;
    Row row;
    wxString field;
    // Tells whether anything has been read since the last line end, so "a\n" gives one row and not
    // a second, empty one.
    bool row_open = false;
    const size_t n = text.length();
    for (size_t i = 0; i < n; ++i)
    {
        const wxChar c = text[i];
        if (c == wxT('\r') || c == wxT('\n'))
        {
            if (c == wxT('\r') && i + 1 < n && text[i + 1] == wxT('\n'))
                ++i;
            // Pushed even when empty: with a tab as separator, "a\t\n" gives the cells "a" and "",
            // and an empty line gives one empty cell.
            row.push_back(field);
            field.clear();
            block.push_back(std::move(row));
            // A moved-from vector has no guaranteed content, so it is cleared before it is used
            // again.
            row.clear();
            row_open = false;
        }
        else if (c == separator)
        {
            row.push_back(field);
            field.clear();
            row_open = true;
        }
        else
        {
            field << c;
            row_open = true;
        }
    }
    // Without a line end the empty last field is dropped: "a\t" gives only the cell "a".
    if (!field.empty())
        row.push_back(field);
    if (row_open)
        block.push_back(std::move(row));
    return block;
}

wxString CellsToText(const Block& block, wxChar separator)
{
    return Join(block, wxString(separator), wxT("\n"), false);
}

std::string TableFileBytes(const Block& block)
{
    // CR LF whatever the platform: the file is the same on every system.
    wxString text = Join(block, wxT(","), wxT("\r\n"), true);
    // Join puts line ends only between rows, so the last row gets its own here.
    text << wxT("\r\n");
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

Block ParseTableFile(const std::string& bytes)
{
    const wxString text = DecodeFile(bytes);
    Block block;
    Row row;
    wxString field;
    bool pending = false;   // a line has begun
    const size_t n = text.length();
    size_t i = 0;
    while (i < n)
    {
        wxChar c = text[i];
        // A quote opens a quoted value only while the field is empty; in a"b it is an ordinary
        // character. Separators and line breaks inside the quotes belong to the value, and without
        // a closing quote the value runs to the end of the text.
        if (c == wxT('"') && field.empty())
        {
            // A quoted value: up to the lone closing quote, "" standing for one.
            ++i;
            while (i < n)
            {
                if (text[i] == wxT('"'))
                {
                    if (i + 1 < n && text[i + 1] == wxT('"'))
                    {
                        field << wxT('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field << text[i++];
            }
            pending = true;
            continue;
        }
        if (c == wxT('\r') || c == wxT('\n'))
        {
            if (c == wxT('\r') && i + 1 < n && text[i + 1] == wxT('\n'))
                ++i;
            ++i;
            // An empty line leaves all three conditions false and becomes a row with no cells,
            // while a line holding just "" has set `pending` and gives one empty cell.
            if (pending || !row.empty() || !field.empty())
                row.push_back(field);
            field.clear();
            block.push_back(std::move(row));
            row.clear();
            pending = false;
            continue;
        }
        if (c == wxT(','))
        {
            row.push_back(field);
            field.clear();
        }
        else
            field << c;
        pending = true;
        ++i;
    }
    if (pending)
    {
        // Unlike in TextToCells the last field counts even when empty: "a," gives "a" and "".
        row.push_back(field);
        block.push_back(std::move(row));
    }
    return block;
}

wxString CellsToCsv(const Block& block)
{
    // Not a form for ParseTableFile, which would take the blank after each comma into the next
    // value and then no longer see a quote as an opening one.
    return Join(block, wxT(", "), wxT("\n"), true);
}
}   // namespace journal_text
