#pragma once
// printf-style formatting in the C locale, whatever the user's locale: the texts
// of time labels, readouts and reports go into files and journals, where "." must
// stay the decimal separator. Numbers only: pass strings through wxString
// concatenation, not through "%s".
#include <wx/string.h>

wxString FormatCLocale(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// A number with `decimals` (0 to 15) decimals in the C locale. A value that is
// written as zero is written without a sign: -0.001 with two decimals gives
// "0.00", not "-0.00". Empty for a value that is not finite.
wxString FormatFixedCLocale(double value, int decimals);

// Samples per second as texts and the audit trail name them: a whole rate without
// decimals ("128"), another with at most three ("85.333").
wxString FormatSamplingRate(double rate);

// The number a text begins with, read as the C library reads one in the C locale
// (leading blanks, a sign, digits with "." as the decimal mark, an exponent):
// "2.5 s" gives 2.5. A text that does not begin with a number, and one that reads
// as infinity or not-a-number, gives 0.
double ReadLeadingNumberCLocale(const wxString& text);
