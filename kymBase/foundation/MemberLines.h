#pragma once
// Shared pieces of the block's one-record-per-line member texts ("marks.txt",
// "artifacts.txt"): the line loop and strict parsing of their values. Every value
// comes from a file and is checked before it is used.
#include "foundation/CLocaleTextInputStream.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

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
// The decimal 32-bit integer with which text[pos..] begins (blanks and tabs skipped, an
// optional sign, then digits; what follows them is ignored); false when no number begins
// there or it does not fit 32 bits.
bool ParseLeadingInt(const wxString& text, int32_t& value, size_t pos = 0);
// A finite decimal number with "." as separator and an optional exponent; false otherwise.
bool ParseMemberDouble(const wxString& text, double& value);

// The key of a settings line: its text up to the first of the separators, so that
// a key inside a value (a title, a name) is never taken for the line's key.
wxString LineKey(const wxString& line, const wxString& separators);
// A text value written between separators on one line: each separator character
// and each line end becomes a blank, so the values after it cannot shift.
wxString OneLineField(const wxString& text, const wxString& separators);
// Puts a line that a nested reader read but does not own back in front of the
// stream (as UTF-8 with a line end), so that the reader of the enclosing block
// sees it next.
void PushBackLine(wxInputStream& stream, const wxString& line);
// Fields of a line split at every separator: an empty field between two
// separators counts, the empty text after a final separator does not.
std::vector<wxString> SplitFields(const wxString& line, wxUniChar separator);
// Tokens of a line split at any of the separators, consecutive separators
// counting as one (no empty tokens).
std::vector<wxString> SplitTokens(const wxString& line, const wxString& separators);

// A start time written as "%Y-%m-%d", "%H:%M:%S" and the milliseconds (the three
// fields of a STARTTIME line): the milliseconds are added when they are a number
// below a second. False when the date or the time does not parse (time untouched).
bool ParseMemberStartTime(const wxString& date, const wxString& timeOfDay, const wxString& milliseconds,
                          wxDateTime& time);
