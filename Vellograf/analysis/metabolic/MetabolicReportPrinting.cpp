/*
 * Lays out an HTML report as printed pages, shown in a preview window or written as PostScript to
 * a file. Both routes get their pages from MakePrintout, so title and footer match. A failure
 * returns false with a translated message in error, which success leaves untouched.
 */
#include "analysis/metabolic/MetabolicReportPrinting.h"

#include <wx/filename.h>
#include <wx/generic/printps.h>
#include <wx/html/htmprint.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/print.h>

namespace MetabolicReportPrinting
{
// The caller owns the result: ShowPreview hands it to the preview, PrintToFile deletes it.
wxHtmlPrintout* MakePrintout(const wxString& html, const wxString& baseFolder)
{
    auto* printout = new wxHtmlPrintout(_("Metabolic Results"));
    // An empty page still prints (one blank page), as the toolkit prints it.
    printout->SetHtmlText(html, baseFolder, true);
    printout->SetFooter(wxS("<p align='right'>@PAGENUM@ / @PAGESCNT@</p>"));
    return printout;
}

bool ShowPreview(wxWindow* parent, const wxString& html, const wxString& baseFolder, wxString& error)
{
    wxPrintDialogData data;
    // The first printout draws the preview, the second prints from it; the preview object deletes
    // both.
    auto* preview = new wxPrintPreview(MakePrintout(html, baseFolder), MakePrintout(html, baseFolder), &data);
    if (!preview->IsOk())
    {
        delete preview;
        error = _("The print preview could not be made: no usable printer settings.");
        return false;
    }
    // The frame takes over the preview, so only the failure path above deletes it.
    auto* frame = new wxPreviewFrame(preview, parent, _("Print Preview"), wxDefaultPosition, wxSize(900, 700));
    frame->Centre(wxBOTH);
    frame->Initialize();
    frame->Show(true);
    return true;
}

bool PrintToFile(const wxString& html, const wxString& baseFolder, const wxString& path, wxString& error)
{
    wxPrintData print;
    print.SetFilename(path);
    print.SetPrintMode(wxPRINT_MODE_FILE);
    print.SetPaperId(wxPAPER_A4);
    wxPrintDialogData data(print);
    wxPostScriptPrinter printer(&data);
    wxHtmlPrintout* printout = MakePrintout(html, baseFolder);
    bool ok = false;
    {
        wxLogNull quiet;
        ok = printer.Print(nullptr, printout, false);
    }
    delete printout;
    wxFileName file(path);
    // Print's result alone does not suffice: a missing or zero-byte file also counts as failure.
    if (!ok || !file.FileExists() || file.GetSize() == 0)
    {
        error = wxString::Format(_("The report could not be printed into %s."), path);
        return false;
    }
    return true;
}
} // namespace MetabolicReportPrinting
