// Print View, Page Setup and Print Preview print a picture of the active window on
// one page; Copy puts that picture on the clipboard; Lock Cursor Separation moves
// both cursors together.
#include "shared/FrameIds.h"
#include "frame/KymPrintout.h"
#include "frame/TextPrintout.h"
#include "frame/MainFrame.h"
#include "analysiswindow/AnalysisWindow.h"
#include "scope/ScopeWindow.h"

#include "channels/DisplayState.h"
#include "document/VgfDocument.h"
#include "foundation/DiagnosticLog.h"
#include "mainwin/ProMainWindow.h"
#include "shared/HtmlPrinter.h"
#include "spectrum/FFTWindow.h"

#include <wx/clipbrd.h>
#include <wx/cmndata.h>
#include <wx/dc.h>
#include <wx/filename.h>
#include <wx/html/htmprint.h>
#include <wx/image.h>
#include <wx/printdlg.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int ID_PRINT_VIEW = 5010;
constexpr int ID_PAGE_SETUP = 5011;
constexpr int ID_PRINT_PREVIEW = 5013;
constexpr int ID_LOCK_CURSORS = 11122;
// The journal's table: Cut and Copy in its cells are the journal's.
constexpr int ID_JOURNAL_TABLE = 11213;
// A paper size the toolkit could not work out stands as A4 rather than dividing
// by zero.
constexpr int A4_WIDTH_MM = 210;
} // namespace

// Creates the print data, page setup data and HTML printer that the handlers below dereference
// without a null test, so it has to run before a print command can arrive.
void CMainFrame::BindPrintCommands()
{
    m_print_data = std::make_unique<wxPrintData>();
    m_page_setup_data = std::make_unique<wxPageSetupDialogData>(*m_print_data);
    // Margins are in millimetres, the same unit as the paper size; PrintPage turns them into
    // device units.
    m_page_setup_data->SetMarginTopLeft(wxPoint(10, 10));
    m_page_setup_data->SetMarginBottomRight(wxPoint(10, 10));
    m_html_printer = std::make_unique<wxHtmlEasyPrinting>(_("Vgf2-Output"), this);
    m_html_page_printer = MakeEasyHtmlPrinter(*m_html_printer);
    // The interface is given a raw pointer while the frame keeps ownership, so m_html_page_printer
    // has to outlive every use made through IHtmlPrinter.
    IHtmlPrinter::Set(m_html_page_printer.get());
    Bind(wxEVT_MENU, &CMainFrame::OnPrint, this, ID_PRINT_VIEW);
    Bind(wxEVT_MENU, &CMainFrame::OnPageSetup, this, ID_PAGE_SETUP);
    Bind(wxEVT_MENU, &CMainFrame::OnPrintPreview, this, ID_PRINT_PREVIEW);
    Bind(wxEVT_MENU, &CMainFrame::OnCopy, this, ID_EDIT_COPY);
    Bind(wxEVT_MENU, &CMainFrame::OnCut, this, ID_EDIT_CUT);
    Bind(wxEVT_MENU, &CMainFrame::OnLockCursors, this, ID_LOCK_CURSORS);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateLockCursors, this, ID_LOCK_CURSORS);
}

// The bare file name without folder or extension: a path ending in run1.vgf gives "run1", and an
// empty path gives an empty title.
wxString CMainFrame::GetPrintTitle() const
{
    return wxFileName(m_file_path).GetName();
}

// The picture is fitted to a single page, so both the page range and the default selection are 1
// to 1.
void CMainFrame::GetPageInfo(int& min_page, int& max_page, int& first_page, int& last_page) const
{
    min_page = max_page = first_page = last_page = 1;
}

bool CMainFrame::PrintPage(wxDC& dc, const wxBitmap& picture, int page)
{
    WriteDiagnosticLog(wxT("CMainFrame::PrintPage enter: \n"));
    // GetActiveWindowBitmap gives an invalid bitmap when no window matches; the page then carries
    // only its number, and the division by the picture's size below is never reached.
    if (!picture.IsOk())
    {
        dc.SetDeviceOrigin(0, 0);
        dc.SetUserScale(1.0, 1.0);
        dc.DrawText(wxString::Format(wxT("PAGE %d"), page), 10, 10);
        return true;
    }
    int pageWidth = 0, pageHeight = 0;
    dc.GetSize(&pageWidth, &pageHeight);
    const wxPageSetupDialogData& setup = *m_page_setup_data;
    int paperWidth = setup.GetPaperSize().x;
    if (paperWidth <= 0)
        paperWidth = A4_WIDTH_MM;
    // The paper size is kept in portrait terms.
    const bool landscape = setup.GetPrintData().GetOrientation() == wxLANDSCAPE;
    // Device units per millimetre, measured along the paper's short side. A4 at 2100 x 2970 units
    // gives 2100 / 210 = 10; turned to landscape the short side is the page height, and the result
    // is again 10.
    const float perMm = static_cast<float>(landscape ? pageHeight : pageWidth) / static_cast<float>(paperWidth);
    const wxPoint topLeft = setup.GetMarginTopLeft();
    const wxPoint bottomRight = setup.GetMarginBottomRight();
    // The smaller ratio keeps the whole picture inside the margins with its proportions intact.
    // With 10 units per mm and 10 mm margins, 2100 x 2970 leaves 1900 x 2770; a 950 x 554 picture
    // gives ratios 2.0 and 5.0, so it is drawn at 2.0 and fills the width.
    const double scale =
        std::min((pageWidth - (topLeft.x + bottomRight.x) * perMm) / static_cast<double>(picture.GetWidth()),
                 (pageHeight - (topLeft.y + bottomRight.y) * perMm) / static_cast<double>(picture.GetHeight()));
    dc.SetUserScale(scale, scale);
    // The origin is in device units and is not multiplied by the user scale, so the margin is
    // converted with perMm alone and the bitmap is drawn at 0, 0.
    dc.SetDeviceOrigin(static_cast<wxCoord>(topLeft.x * perMm), static_cast<wxCoord>(topLeft.y * perMm));
    dc.DrawBitmap(picture, 0, 0, false);
    return true;
}

// Redraws the active window before taking its picture. A window has to be both the current one and
// existing; otherwise the result is an invalid bitmap, which callers must allow for.
wxBitmap CMainFrame::GetActiveWindowBitmap()
{
    RedrawActiveWindow(true);
    if (m_current_window == ACTIVE_MAIN && m_pro_main_window)
        return m_pro_main_window->GetWindowBitmap();
    if (m_current_window == ACTIVE_FFT && m_fft_window)
        return m_fft_window->GetWindowBitmap();
    if (m_current_window == ACTIVE_SCOPE && m_scope_window)
        return m_scope_window->GetWindowBitmap();
    if (m_current_window == ACTIVE_ANALYSIS && m_analysis_window)
        return m_analysis_window->GetWindowBitmap();
    return wxBitmap();
}

void CMainFrame::OnPrint(wxCommandEvent& event)
{
    // Page setup comes first until it has been through once. It writes the chosen paper and
    // orientation into m_print_data, so it has to finish before that data is copied for the print
    // dialog.
    if (!m_page_setup_done)
        OnPageSetup(event);
    PrintWithDialog(wxPrintDialogData(*m_print_data), [this] {
        return std::make_unique<CKymPrintout>(this, GetActiveWindowBitmap(), GetPrintTitle());
    });
}

// The printout is built by make only after the dialog is accepted, so a cancelled dialog costs no
// redraw or picture.
void CMainFrame::PrintWithDialog(wxPrintDialogData dialogData, const std::function<std::unique_ptr<wxPrintout>()>& make)
{
    if (!ShowPrintDialog(dialogData))
        return;
    // Copies are made by the loop below, one job each. For 3 copies the printer is told 1 and gets
    // three jobs; leaving the count at 3 could give nine sheets of a one-page picture.
    const int copies = std::max(1, dialogData.GetNoCopies());
    // The dialog data and the print data inside it each keep a copy count.
    dialogData.SetNoCopies(1);
    dialogData.GetPrintData().SetNoCopies(1);
    wxPrinter printer(&dialogData);
    // One printout serves all the copies, so they show the same picture even if the window changes
    // between jobs.
    const std::unique_ptr<wxPrintout> printout = make();
    for (int copy = 0; copy < copies; ++copy)
    {
        int error = wxPRINTER_NO_ERROR;
        if (PrintJob(printer, *printout, error))
            continue;
        // Only a cancellation is said to be one; any other failure says the
        // printer did not print.
        ShowPlainMessage(error == wxPRINTER_CANCELLED
                             ? _("You canceled printing")
                             : _("There was a problem printing.\nPerhaps your current printer is not set correctly?"),
                         _("Printing"));
        // The first failed job ends the run: the remaining copies are dropped and m_print_data
        // keeps its earlier settings.
        return;
    }
    wxPrintDialogData& printed = printer.GetPrintDialogData();
    // Puts the user's count back in both places before the settings are kept, since the loop ran
    // with 1.
    printed.SetNoCopies(copies);
    printed.GetPrintData().SetNoCopies(copies);
    *m_print_data = printed.GetPrintData();
}

void CMainFrame::PrintText(const wxString& title, const wxString& text)
{
    wxPrintDialogData dialogData(*m_print_data);
    // A text runs over as many pages as it needs: all of them, unless the user chooses.
    dialogData.SetAllPages(true);
    dialogData.SetFromPage(0);
    dialogData.SetToPage(0);
    const wxPoint margin = m_page_setup_data->GetMarginTopLeft();
    // The larger of the left and top margins serves as the text's single margin. Capturing by
    // reference works because make is called before PrintWithDialog returns.
    PrintWithDialog(dialogData, [&] { return std::make_unique<CTextPrintout>(title, text, std::max(margin.x, margin.y)); });
}

void CMainFrame::OnPageSetup(wxCommandEvent&)
{
    // Brings in the printer settings kept by the last print job, so the dialog starts from them;
    // afterwards the result is copied back to both members.
    m_page_setup_data->SetPrintData(*m_print_data);
    wxPageSetupDialogData data(*m_page_setup_data);
    ShowPageSetupDialog(data);
    *m_print_data = data.GetPrintData();
    *m_page_setup_data = data;
    m_page_setup_done = true;
}

void CMainFrame::OnPrintPreview(wxCommandEvent&)
{
    wxPrintDialogData dialogData(*m_print_data);
    dialogData.SetNoCopies(1);
    dialogData.GetPrintData().SetNoCopies(1);
    // The picture is taken once and shared by both printouts: the first is for the screen, the
    // second for printing from the preview.
    const wxBitmap picture = GetActiveWindowBitmap();
    const wxString title = GetPrintTitle();
    auto* preview = new wxPrintPreview(new CKymPrintout(this, picture, title), new CKymPrintout(this, picture, title),
                                       &dialogData);
    if (!preview->IsOk())
    {
        // No frame has taken the preview yet, so it is deleted here, and its two printouts go with
        // it. Once the preview frame below is created, the frame owns it.
        delete preview;
        ShowPlainMessage(_("There was a problem previewing.\nPerhaps your current printer is not set correctly?"),
                         wxT("Previewing"));
        return;
    }
    const auto scaled = [](int pixels) { return static_cast<int>(std::lround(pixels * ui_scale_factor)); };
    auto* frame = new wxPreviewFrame(preview, this, _("Demo Print Preview"), wxPoint(scaled(100), scaled(100)),
                                     wxSize(scaled(600), scaled(650)),
                                     wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT, wxT("frame"));
    frame->Centre(wxBOTH);
    // Initialize builds the preview's canvas and control bar, so it has to come before Show.
    frame->Initialize();
    frame->Show();
}

bool CMainFrame::ShowPrintDialog(wxPrintDialogData& data)
{
    wxPrintDialog dialog(this, &data);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    data = dialog.GetPrintDialogData();
    return true;
}

void CMainFrame::ShowPageSetupDialog(wxPageSetupDialogData& data)
{
    wxPageSetupDialog dialog(this, &data);
    dialog.ShowModal();
    data = dialog.GetPageSetupDialogData();
}

bool CMainFrame::PrintJob(wxPrinter& printer, wxPrintout& printout, int& error)
{
    // The last argument suppresses the printer's own dialog, because PrintWithDialog has already
    // shown one. The error is static to wxPrinter, so it is read straight after the job.
    const bool printed = printer.Print(this, &printout, false);
    error = wxPrinter::GetLastError();
    return printed;
}

void CMainFrame::OnCopy(wxCommandEvent& event)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnCopy enter: "));
    wxWindow* focus = wxWindow::FindFocus();
    if (!focus)
    {
        // With no focused window the event is passed on for other handlers instead of being used
        // up here.
        event.Skip();
        return;
    }
    if (RouteClipboardToJournal(event, false))
        return;   // the journal copies its own selection
    const wxBitmap picture = GetActiveWindowBitmap();
    // The clipboard carries pictures as PNG.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // The picture is tested first, so the clipboard is opened only when there is something to put
    // on it and each successful Open meets its Close.
    if (!picture.IsOk() || !wxTheClipboard->Open())
        return;
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    wxTheClipboard->SetData(new wxBitmapDataObject(picture));
    wxTheClipboard->Close();
}

void CMainFrame::OnCut(wxCommandEvent& event)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnCut enter: "));
    // Only the journal cuts; elsewhere nothing is cut.
    if (!RouteClipboardToJournal(event, true) && !wxWindow::FindFocus())
        event.Skip();
}

void CMainFrame::OnLockCursors(wxCommandEvent&)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnLockCursors enter "));
    DisplayState().ToggleLinkedCursors();
}

void CMainFrame::OnUpdateLockCursors(wxUpdateUIEvent& event)
{
    // The check mark needs a document with display channels as well as the linked state; without
    // channels it is off although the toggled state itself is kept.
    const bool channels = m_doc && !m_doc->GetDataModule().GetDisplayChannels().empty();
    event.Check(channels && DisplayState().m_cursors_linked);
}
