#pragma once
// What an action writes to the diagnostic log: the log is switched on into a
// temporary file for the action's length and read back ("" when nothing was
// written).
#include "foundation/DiagnosticLog.h"
#include "support/TempDir.h"

#include <wx/ffile.h>
#include <wx/filename.h>

#include <functional>

inline wxString DiagnosticLinesOf(const std::function<void()>& action)
{
    CTempDir dir;
    const wxString path = wxString::FromUTF8((dir.Path() / "diag.log").string());
    SetDiagnosticLogPath(path);
    action();
    SetDiagnosticLogPath(wxEmptyString);
    wxString text;
    if (wxFileName::FileExists(path))
        wxFFile(path).ReadAll(&text);
    return text;
}
