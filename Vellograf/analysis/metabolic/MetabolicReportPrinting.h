#pragma once
// Printing of the metabolic report page through the toolkit's HTML printout: a
// preview window, and printing into a PostScript file without any dialog (what
// the preview's and the tests' road take; the "Print" button goes through the
// program's one HTML printer and its print dialog).
#include <wx/string.h>

class wxHtmlPrintout;
class wxWindow;

namespace MetabolicReportPrinting
{
// A printout of `html`, whose relative image paths are taken from `baseFolder`.
wxHtmlPrintout* MakePrintout(const wxString& html, const wxString& baseFolder);
// Opens the toolkit's print preview of the page; false with `error` when the
// preview cannot be made (no printer settings usable).
bool ShowPreview(wxWindow* parent, const wxString& html, const wxString& baseFolder, wxString& error);
// Prints the page into the PostScript file `path`; false with `error` when the
// file was not written.
bool PrintToFile(const wxString& html, const wxString& baseFolder, const wxString& path, wxString& error);
} // namespace MetabolicReportPrinting
