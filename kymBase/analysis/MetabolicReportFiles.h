#pragma once
// The files of the metabolic web page: the HTML file the user chose and the
// folder "<name>_files" beside it with copies of the report images. Replacing
// that folder removes only the folder itself: a symbolic link in its place is
// removed as a link (its target is never touched), links inside it are not
// followed, and a folder this program did not write (it lacks the program's
// marker file) is deleted only when `askForeign` agrees.
#include <wx/string.h>

#include <functional>

namespace MetabolicReportFiles
{
// Name of the marker file the program writes into each report folder.
extern const char* const MARKER;

// Removes `folder` as above; true when it is gone (or was never there), false
// with `error` saying why when it stays.
bool RemoveFolder(const wxString& folder, const std::function<bool(const wxString&)>& askForeign, wxString& error);
// Creates `folder` (rwxr-xr-x) with the marker file; a folder that was there
// already is left as it is, unmarked when it was not the program's.
bool CreateFolder(const wxString& folder, wxString& error);
// Writes `text` as UTF-8 to `path` through a temporary file in the same folder
// (the old file stays when writing fails).
bool WriteTextFile(const wxString& path, const wxString& text, wxString& error);
// Whether `path` names a readable JPEG or PNG file, by its first bytes.
bool IsImageFile(const wxString& path);

// "Save as HTML": the page with every image path under `imagesFolder` pointing
// into "<name>_files/", written to `htmlPath`; the folder replaced and filled
// with the JPEG files of `imagesFolder`. False with `error` when a step failed
// (nothing after it is done; a folder that stays leaves the page unwritten).
bool SaveWebPage(const wxString& htmlPath, const wxString& pageHtml, const wxString& imagesFolder,
                 const std::function<bool(const wxString&)>& askForeign, wxString& error);
} // namespace MetabolicReportFiles
