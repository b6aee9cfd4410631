/*
 * Returns the field unchanged unless it needs quoting: a"b becomes "a""b", while an empty field
 * stays empty, without quotes.
 */
#include "foundation/CsvField.h"

wxString CsvField(const wxString& field, bool quoteEndBlanks)
{
    const bool quote = field.find_first_of(wxS(",\"\r\n")) != wxString::npos ||
                       (quoteEndBlanks && !field.empty() && (field[0] == ' ' || field.Last() == ' '));
    if (!quote)
        return field;
    wxString escaped = field;
    escaped.Replace(wxS("\""), wxS("\"\""));
    return wxS("\"") + escaped + wxS("\"");
}
