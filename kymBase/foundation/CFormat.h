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

// Samples per second as texts and the audit trail name them: a whole rate without
// decimals ("128"), another with at most three ("85.333").
wxString FormatSamplingRate(double rate);
