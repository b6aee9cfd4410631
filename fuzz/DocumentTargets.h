#pragma once
// Shared by the targets that drive the document.
#include <wx/string.h>

namespace vgf::fuzz
{
// A fresh document in the private working folder opens the file at `path`; the
// media and macro files it takes must land in its own folders.
void OpenDocument(const wxString& path);
// A fresh document in the private working folder saved as a data file (for seeds).
bool SaveNewDocument(const wxString& path);
} // namespace vgf::fuzz
