#pragma once
// Where macro file steps may go: a received macro names any path it likes, so
// each is checked against the folders the user's data belong in.
#include <wx/string.h>

#include <vector>

// The full path of a file (a relative name counts from base) when its folder
// exists and the file lies inside one of the roots once every "..", "." and
// symbolic link is resolved; empty otherwise. A file that exists as a
// symbolic link counts where the link points.
wxString ConfineMacroFile(const wxString& name, const wxString& base, const std::vector<wxString>& roots);
// The same for an existing folder, which may also be a root itself.
wxString ConfineMacroFolder(const wxString& name, const wxString& base, const std::vector<wxString>& roots);
// The real path of an existing file or folder; empty when it does not exist.
wxString RealMacroPath(const wxString& path);
