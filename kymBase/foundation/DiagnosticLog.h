#pragma once
// The diagnostic log: a global log-file path, empty while logging is off.
// Each call appends one text to the file, opening it in append mode and
// closing it afterwards, so nothing is lost when the program stops abruptly.
// Safe to call from any thread.
#include <wx/string.h>

void SetDiagnosticLogPath(const wxString& path);
wxString GetDiagnosticLogPath();
bool IsDiagnosticLogOn();
// Appends the text as it stands (callers end it with "\n"), UTF-8 encoded.
// Does nothing while the path is empty; returns false when the file cannot be written.
bool WriteDiagnosticLog(const wxString& text);
