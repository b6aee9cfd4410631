#pragma once
// A value as a field of comma-separated text: quoted (quotes doubled) when it
// holds a comma, a quote, a line break or (unless `quoteEndBlanks` is false) a
// blank at either end, so that any reader gets the value back as it was.
#include <wx/string.h>

wxString CsvField(const wxString& field, bool quoteEndBlanks = true);
