#pragma once
// Shared pieces of the block's one-record-per-line member texts ("marks.txt",
// "artifacts.txt"): the line loop and strict parsing of their values. Every value
// comes from a file and is checked before it is used.
#include "foundation/CLocaleTextInputStream.h"

#include <wx/string.h>

#include <cstdint>

// Calls handle(line) for every line until the stream ends or fails.
template <typename Handler>
void ForEachMemberLine(wxCLocaleTextInputStream& in, Handler&& handle)
{
    wxInputStream& stream = in.GetInputStream();
    while (stream.IsOk())
    {
        const wxString line = in.ReadLine();
        handle(line);
    }
}

// A decimal 32-bit integer, blanks around it allowed; false for anything else.
bool ParseMemberInt(const wxString& text, int32_t& value);
// A finite decimal number with "." as separator and an optional exponent; false otherwise.
bool ParseMemberDouble(const wxString& text, double& value);
