// Printing, Copy and the cursor lock as the user reaches them from the menus: the
// page is the active window's picture fitted between the margins; copies are
// separate jobs and a failed one stops the rest with a message that says what
// happened; the preview opens; Copy puts the picture on the clipboard.
#include "../mainwin/FrameDocumentFixture.h"

#include "channels/DisplayState.h"

#include <wx/clipbrd.h>
#include <wx/cmndata.h>
#include <wx/dcmemory.h>
#include <wx/print.h>

#include <vector>

namespace MainFramePrintTestFile
{

namespace
{
class CPrintFrame : public CMainFrame
{
public:
    explicit CPrintFrame(CVgfDocument* doc)
        : CMainFrame(nullptr, ID_MAIN_FRAME, PRODUCT_NAME, wxDefaultPosition, wxSize(1000, 700),
                     wxDEFAULT_FRAME_STYLE, doc)
    {
    }
    void Run(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        ProcessWindowEvent(event);
    }
    int copies_chosen = 1;
    bool print_ok = true;
    int page_setups = 0;
    // Per job: the error to give, or no entry for a printed job.
    std::vector<int> failures;
    int jobs = 0;
    std::vector<wxString> messages;
    wxBitmap printed_page;

protected:
    bool ShowPrintDialog(wxPrintDialogData& data) override
    {
        data.SetNoCopies(copies_chosen);
        return print_ok;
    }
    void ShowPageSetupDialog(wxPageSetupDialogData&) override { ++page_setups; }
    bool PrintJob(wxPrinter&, wxPrintout& printout, int& error) override
    {
        const size_t job = static_cast<size_t>(jobs++);
        // The job's page, rendered as a printer would.
        printed_page = wxBitmap(420, 594, 24);
        wxMemoryDC dc(printed_page);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        printout.SetDC(&dc);
        int a = 0, b = 0, c = 0, d = 0;
        printout.GetPageInfo(&a, &b, &c, &d);
        const bool drawn = printout.HasPage(1) && printout.OnPrintPage(1);
        printout.SetDC(nullptr);
        dc.SelectObject(wxNullBitmap);
        if (job < failures.size() && failures[job] >= 0)
        {
            error = failures[job];
            return false;
        }
        error = wxPRINTER_NO_ERROR;
        return drawn;
    }
    void ShowPlainMessage(const wxString& text, const wxString& caption) override
    {
        messages.push_back(caption + ": " + text);
    }
};

class MainFramePrintTest : public CFrameDocumentFixture
{
protected:
    void MakePrintFrame()
    {
        m_print = new CPrintFrame(m_doc.get());
        m_frame = m_print;
        m_frame->SetFileCommandUi(&m_file_ui);
        m_router.SetFrame(m_frame);
        m_router.SetDocument(m_doc.get());
        m_router.Attach(*wxTheApp);
        m_frame->Show();
    }
    // Pixels of the image that are neither white nor near white.
    static int Inked(const wxImage& image, const wxRect& area)
    {
        int count = 0;
        for (int y = area.y; y < area.GetBottom(); ++y)
            for (int x = area.x; x < area.GetRight(); ++x)
                if (image.GetRed(x, y) < 200 || image.GetGreen(x, y) < 200 || image.GetBlue(x, y) < 200)
                    ++count;
        return count;
    }
    CPrintFrame* m_print = nullptr;
};

// A plain red picture on an A4 page of 2 pixels per millimetre with 10 mm margins.
wxBitmap RedPicture(int w, int h)
{
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), 255, 0, 0);
    return wxBitmap(image);
}

bool IsRed(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) > 200 && image.GetGreen(x, y) < 60 && image.GetBlue(x, y) < 60;
}

bool IsWhite(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) > 240 && image.GetGreen(x, y) > 240 && image.GetBlue(x, y) > 240;
}
}   // namespace

// The page's geometry: the picture keeps its aspect ratio, fills the printable
// width or height, and starts at the top-left margin corner; in landscape the
// pixels per millimetre come from the page height. Without a picture the page
// says "PAGE 1".
TEST_F(MainFramePrintTest, PagePictureFitsBetweenTheMargins)
{
    MakePrintFrame();
    wxPageSetupDialogData& setup = m_print->GetPageSetupData();
    setup.SetPaperSize(wxSize(210, 297));
    EXPECT_EQ(setup.GetMarginTopLeft(), wxPoint(10, 10));
    EXPECT_EQ(setup.GetMarginBottomRight(), wxPoint(10, 10));
    struct Row
    {
        bool landscape;
        wxSize page;
        wxSize picture;
        wxRect drawn;   // where the picture must land, by hand
    };
    const Row rows[] = {
        // 2 px/mm: margins of 20 px, printable 380 x 554; 190 x 100 doubles to
        // 380 x 200 (width-bound: enlarged).
        {false, {420, 594}, {190, 100}, {20, 20, 380, 200}},
        // 760 x 100 halves to 380 x 50 (wider than the printable area).
        {false, {420, 594}, {760, 100}, {20, 20, 380, 50}},
        // Height-bound: 100 x 554 stays 100 x 554.
        {false, {420, 594}, {100, 554}, {20, 20, 100, 554}},
        // Landscape: 594 x 420 page, 420 / 210 = 2 px/mm again; printable
        // 554 x 380; 100 x 100 grows to 380 x 380.
        {true, {594, 420}, {100, 100}, {20, 20, 380, 380}},
    };
    for (const Row& row : rows)
    {
        setup.GetPrintData().SetOrientation(row.landscape ? wxLANDSCAPE : wxPORTRAIT);
        wxBitmap page(row.page.x, row.page.y, 24);
        {
            wxMemoryDC dc(page);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            EXPECT_TRUE(m_print->PrintPage(dc, RedPicture(row.picture.x, row.picture.y), 1));
        }
        const wxImage image = page.ConvertToImage();
        const wxRect& r = row.drawn;
        SCOPED_TRACE(testing::Message() << "picture " << row.picture.x << "x" << row.picture.y
                                        << (row.landscape ? " landscape" : " portrait"));
        EXPECT_TRUE(IsRed(image, r.x + 1, r.y + 1));
        EXPECT_TRUE(IsRed(image, r.GetRight() - 1, r.GetBottom() - 1));
        EXPECT_TRUE(IsWhite(image, r.x - 2, r.y - 2));
        EXPECT_TRUE(IsWhite(image, std::min(r.GetRight() + 3, row.page.x - 1), r.y + 5));
        EXPECT_TRUE(IsWhite(image, r.x + 5, std::min(r.GetBottom() + 3, row.page.y - 1)));
    }

    // No picture: "PAGE 1" near the page's corner, nothing elsewhere.
    wxBitmap page(420, 594, 24);
    {
        wxMemoryDC dc(page);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        m_print->PrintPage(dc, wxBitmap(), 1);
    }
    const wxImage image = page.ConvertToImage();
    EXPECT_GT(Inked(image, wxRect(10, 10, 80, 25)), 20);
    EXPECT_EQ(Inked(image, wxRect(0, 60, 420, 534)), 0);
}

// Print View: the first Print shows the page set-up, later ones do not; three
// copies are three jobs of the recording window's picture; a cancelled second
// job stops the third and says so; a printer failure says the printer did not
// print, also when the printer gave no error code; the print data keeps its
// values after a failure and takes the copies after success.
TEST_F(MainFramePrintTest, CopiesAreSeparateJobsAndFailuresSayWhatHappened)
{
    ASSERT_NO_FATAL_FAILURE(PlugRecorder());
    ASSERT_NO_FATAL_FAILURE(RecordAndShowSeconds(2));
    MakePrintFrame();
    ASSERT_TRUE(Pump([] { return false; }, 30) || true);
    m_print->GetPageSetupData().SetPaperSize(wxSize(210, 297));

    m_print->copies_chosen = 3;
    m_print->failures = {-1, wxPRINTER_CANCELLED};
    m_print->Run(5010);
    EXPECT_EQ(m_print->page_setups, 1);
    EXPECT_TRUE(m_print->IsPageSetupDone());
    EXPECT_EQ(m_print->jobs, 2);
    ASSERT_EQ(m_print->messages.size(), 1u);
    EXPECT_EQ(m_print->messages[0], "Printing: You canceled printing");
    EXPECT_EQ(m_print->GetPrintData().GetNoCopies(), 1);
    // The page carried the recording window's picture inside the margins.
    const wxImage page = m_print->printed_page.ConvertToImage();
    EXPECT_GT(Inked(page, wxRect(20, 20, 380, 200)), 500);
    EXPECT_EQ(Inked(page, wxRect(0, 0, 420, 19)), 0);

    // Later prints skip the page set-up; all three copies print.
    m_print->jobs = 0;
    m_print->failures.clear();
    m_print->messages.clear();
    m_print->Run(5010);
    EXPECT_EQ(m_print->page_setups, 1);
    EXPECT_EQ(m_print->jobs, 3);
    EXPECT_TRUE(m_print->messages.empty());
    EXPECT_EQ(m_print->GetPrintData().GetNoCopies(), 3);

    // A printer error, and a failure without any error code, are not cancellations.
    const wxString problem = "Printing: There was a problem printing.\nPerhaps your current printer is not set correctly?";
    for (int error : {static_cast<int>(wxPRINTER_ERROR), static_cast<int>(wxPRINTER_NO_ERROR)})
    {
        m_print->jobs = 0;
        m_print->copies_chosen = 2;
        m_print->failures = {error};
        m_print->messages.clear();
        m_print->Run(5010);
        EXPECT_EQ(m_print->jobs, 1) << "error " << error;
        ASSERT_EQ(m_print->messages.size(), 1u) << "error " << error;
        EXPECT_EQ(m_print->messages[0], problem);
        EXPECT_EQ(m_print->GetPrintData().GetNoCopies(), 3) << "the print data keeps its values";
    }

    // A cancelled print dialog prints nothing.
    m_print->jobs = 0;
    m_print->print_ok = false;
    m_print->Run(5010);
    EXPECT_EQ(m_print->jobs, 0);
}

// Print Preview opens the preview frame over the page; Copy puts the recording
// window's picture on the clipboard; Lock Cursor Separation toggles the lock and
// its check mark.
TEST_F(MainFramePrintTest, PreviewCopyAndCursorLock)
{
    ASSERT_NO_FATAL_FAILURE(PlugRecorder());
    ASSERT_NO_FATAL_FAILURE(RecordAndShowSeconds(2));
    MakePrintFrame();
    Pump([] { return false; }, 30);

    m_print->Run(5013);
    wxWindow* preview = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (window->GetLabel() == "Demo Print Preview")
            preview = window;
    if (m_print->messages.empty())
    {
        ASSERT_NE(preview, nullptr);
        EXPECT_TRUE(preview->IsShown());
        EXPECT_NE(dynamic_cast<wxPreviewFrame*>(preview), nullptr);
        EXPECT_EQ(m_print->page_setups, 0) << "the preview shows no page set-up";
        preview->Close(true);
    }
    else
    {
        // Without a print system the preview says so instead of opening.
        EXPECT_EQ(m_print->messages[0],
                  "Previewing: There was a problem previewing.\nPerhaps your current printer is not set correctly?");
        EXPECT_EQ(preview, nullptr);
    }

    // Copy with the focus on the recording window's chart.
    m_frame->GetProMainWindow()->SetFocus();
    Pump([&] { return wxWindow::FindFocus() != nullptr; }, 10000);
    ASSERT_NE(wxWindow::FindFocus(), nullptr);
    m_print->Run(ID_EDIT_COPY);
    ASSERT_TRUE(wxTheClipboard->Open());
    wxBitmapDataObject data;
    const bool has = wxTheClipboard->IsSupported(wxDF_BITMAP) && wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    ASSERT_TRUE(has);
    EXPECT_EQ(data.GetBitmap().GetSize(), m_frame->GetProMainWindow()->GetClientSize());
    EXPECT_GT(Inked(data.GetBitmap().ConvertToImage(), wxRect(wxPoint(0, 0), data.GetBitmap().GetSize())), 500);

    // Lock Cursor Separation: on, then off again; the menu's check follows.
    wxMenuItem* item = m_frame->GetMenuBar()->FindItem(11122);
    ASSERT_NE(item, nullptr);
    const bool before = DisplayState().m_cursors_linked;
    m_print->Run(11122);
    EXPECT_NE(DisplayState().m_cursors_linked, before);
    m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    m_frame->GetMenuBar()->UpdateMenus();
    EXPECT_EQ(item->IsChecked(), DisplayState().m_cursors_linked);
    m_print->Run(11122);
    EXPECT_EQ(DisplayState().m_cursors_linked, before);
}

}  // namespace MainFramePrintTestFile
