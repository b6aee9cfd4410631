#pragma once
// Numbers and durations of macro steps, always with "." as the decimal point
// whatever the user's locale.
#include <wx/string.h>

#include <cstdint>

// The leading integer of the text (atoi): 0 when there is none; clamped to 32 bits.
int32_t ParseMacroInt(const wxString& text);
// The leading decimal number of the text (atof): 0 when there is none.
double ParseMacroReal(const wxString& text);
// True and the value when the whole text (blanks around it aside) is a base-10 integer.
bool ParseWholeMacroInt(const wxString& text, int32_t& value);
wxString FormatMacroInt(int32_t value);
// "-", integer part, ".", exactly 16 fractional digits.
wxString FormatMacroReal(double value);
// As "%g" writes it (six significant digits, no trailing zeros), with a point.
wxString FormatMacroShort(double value);

// A duration as text: "250 ms", "12.5 s", "01:30.5", "01:00:0".
wxString FormatMacroDuration(double seconds);
// Seconds of "01:30", "01:02:03", "12.5", "2 s", "250 ms"; 0 for empty text.
double ParseMacroDuration(const wxString& text);
// The same as a step keeps it (a float): a time beyond the float range is
// held at its largest value rather than converted, which is undefined.
float ParseMacroStepDuration(const wxString& text);
