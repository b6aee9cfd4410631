#pragma once
// Opens a file with the desktop's default application for its type (xdg-open),
// without waiting for it. The file name is one argument of its own, never read by
// a shell. Tests replace the starter to see the argument vector instead.
#include <wx/string.h>

#include <functional>
#include <vector>

namespace default_application
{
// Starts the program of the argument vector without waiting; true when it started.
using Starter = std::function<bool(const std::vector<wxString>& arguments)>;

// The argument vector that opens the file: "xdg-open" and the file's absolute
// path (absolute, so that a name beginning with "-" is no option).
std::vector<wxString> Arguments(const wxString& path);
// Opens the file; false when it does not exist or the opener did not start.
bool Open(const wxString& path);
// Replaces the starter; an empty one restores the real start of xdg-open.
void SetStarter(Starter starter);
} // namespace default_application
