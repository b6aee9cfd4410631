// A recorder's hardware test as the user meets it: Help > About with Shift and
// Ctrl held starts it, its questions open as dialogs (answered Yes here, as the
// user who follows the prompts), and its whole report and verdict fill a window
// of their own, which saves the report as a text file and prints it. The
// simulated KYM366P follows the confirmed prompts and passes; with its own
// signal on the input it fails.
#include "../mainwin/FrameDocumentFixture.h"
#include "DialogAnswers.h"

#include "app/DeviceDialogs.h"
#include "frame/DeviceTestReportDialog.h"
#include "frame/TextPrintout.h"
#include "support/RecorderDriverFixture.h"

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/ffile.h>
#include <wx/print.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>
#include <vector>

namespace DeviceTestReportTestFile
{

namespace
{
// The frame with Shift and Ctrl held for the About command, the about box counted, and
// the printer replaced by a page the test can look at.
class CTestReportFrame : public CMainFrame
{
public:
    explicit CTestReportFrame(CVgfDocument* doc)
        : CMainFrame(nullptr, ID_MAIN_FRAME, PRODUCT_NAME, wxDefaultPosition, wxSize(1000, 700),
                     wxDEFAULT_FRAME_STYLE, doc)
    {
    }
    int about_boxes = 0;
    int print_dialogs = 0;
    int jobs = 0;
    int pages = 0;
    wxBitmap printed_page;
    std::vector<wxString> messages;

protected:
    bool AreShiftAndControlDown() const override { return true; }
    void ShowAboutBox(CAboutDlg&) override { ++about_boxes; }
    void ShowPlainMessage(const wxString& text, const wxString& caption) override
    {
        messages.push_back(caption + ": " + text);
    }
    bool ShowPrintDialog(wxPrintDialogData&) override
    {
        ++print_dialogs;
        return true;
    }
    bool PrintJob(wxPrinter&, wxPrintout& printout, int& error) override
    {
        ++jobs;
        // The first page as a printer of 72 dots per inch would get it.
        printed_page = wxBitmap(595, 842, 24);
        wxMemoryDC dc(printed_page);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        printout.SetDC(&dc);
        printout.SetPPIScreen(72, 72);
        printout.SetPPIPrinter(72, 72);
        printout.SetPageSizePixels(595, 842);
        printout.SetPageSizeMM(210, 297);
        printout.SetPaperRectPixels(wxRect(0, 0, 595, 842));
        printout.OnPreparePrinting();
        printout.OnBeginPrinting();
        int first = 0, last = 0, from = 0, to = 0;
        printout.GetPageInfo(&first, &last, &from, &to);
        pages = last;
        const bool drawn = printout.OnBeginDocument(1, last) && printout.HasPage(1) && printout.OnPrintPage(1);
        printout.OnEndDocument();
        printout.OnEndPrinting();
        printout.SetDC(nullptr);
        dc.SelectObject(wxNullBitmap);
        error = wxPRINTER_NO_ERROR;
        return drawn;
    }
};

class DeviceTestReportTest : public CFrameDocumentFixture
{
protected:
    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        m_report_frame = new CTestReportFrame(m_doc.get());
        m_frame = m_report_frame;
        m_frame->SetFileCommandUi(&m_file_ui);
        m_router.SetFrame(m_frame);
        m_router.SetDocument(m_doc.get());
        m_router.Attach(*wxTheApp);
        m_frame->Show();
        m_dialogs = std::make_unique<CDeviceDialogs>(false);
        m_dialogs->Install();
    }
    void TearDown() override
    {
        if (m_doc)
            m_doc->Stop();
        m_dialogs.reset();
        CFrameDocumentFixture::TearDown();
    }

    void Plug(const std::string& entry)
    {
        m_usb.reset();   // the old set goes first: its end restores the variable
        m_usb = std::make_unique<CScopedSimulatedUsb>(entry);
        ASSERT_EQ(m_usb->Recorders().size(), 1u);
        wxArrayString lines;
        ASSERT_EQ(m_doc->FindHardware(lines, 1), 1);
    }

    static int Inked(const wxImage& image, const wxRect& area)
    {
        int count = 0;
        for (int y = area.y; y < area.GetBottom(); ++y)
            for (int x = area.x; x < area.GetRight(); ++x)
                if (image.GetRed(x, y) < 128 && image.GetGreen(x, y) < 128 && image.GetBlue(x, y) < 128)
                    ++count;
        return count;
    }

    CTestReportFrame* m_report_frame = nullptr;
    std::unique_ptr<CDeviceDialogs> m_dialogs;
};
}   // namespace

TEST_F(DeviceTestReportTest, TheWholeReportAndItsVerdictShowInAWindowThatSavesAndPrints)
{
    struct SRow
    {
        const char* entry;
        CDeviceTestReportDialog::EVerdict verdict;
        const char* verdict_text;
        std::vector<const char*> report_has;   // from the test's successive texts, in order
    };
    const SRow rows[] = {
        {"kym366p:serial=2021D77E4D1F5,clock=manual",
         CDeviceTestReportDialog::EVerdict::Passed,
         "PASSED: the recorder passed its test",
         {"Testing \tQV366P \n SN \t2021D77E4D1F5", "10K sampling\t", "200 sampling\t", "0.05Hz\t", "100Hz\t",
          "25mV\t2.0\t", "0.5mV\t0.6\t", "Congratulations!!!! Device Passed Test"}},
        {"kym366p:serial=2021D77E4D2F5,clock=manual,inputs=signal",
         CDeviceTestReportDialog::EVerdict::Failed,
         "FAILED: the recorder failed its test",
         {"Testing \tQV366P", "FAILED\t mean < 20; Diff < 10", "0.05Hz\t", "Device Failed Test"}},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.entry);
        ASSERT_NO_FATAL_FAILURE(Plug(row.entry));
        CDialogAnswers answers;
        // Each question stands over the report window, its parent: the toolkit
        // brings a message's parent to the front, and the frame there would hide
        // the report behind it when no window manager restacks them.
        std::vector<wxWindow*> parents;
        const CDialogAnswers::Answer yes = [&parents](wxDialog* dialog) {
            parents.push_back(dialog->GetParent());
            return static_cast<int>(wxID_YES);
        };
        answers.answers = {yes, yes};
        CClockStepper stepper(*m_usb->Recorders().front());
        wxCommandEvent about(wxEVT_MENU, 5014);
        m_frame->ProcessWindowEvent(about);

        // The test, not the about box, answers Shift+Ctrl+About: a modal box
        // would keep the user from the report window.
        EXPECT_EQ(m_report_frame->about_boxes, 0);
        CDeviceTestReportDialog* report = m_frame->GetTestReportDialog();
        ASSERT_NE(report, nullptr);
        EXPECT_TRUE(report->IsShown());
        EXPECT_EQ(report->GetTitle(), "Hardware Test: KYM366P");
        ASSERT_TRUE(Pump([&] { return !report->IsRunning(); })) << "the test did not end";
        ASSERT_EQ(answers.titles.size(), 2u);
        EXPECT_EQ(answers.titles[0], "Testing QV-366P");
        EXPECT_EQ(parents, (std::vector<wxWindow*>{report, report}));

        // What the window shows: the verdict above, every section of the report below.
        EXPECT_EQ(report->GetVerdict(), row.verdict);
        EXPECT_EQ(report->GetVerdictControl()->GetLabel(), wxString::FromUTF8(row.verdict_text));
        const wxString shown = report->GetReportControl()->GetValue();
        size_t from = 0;
        for (const char* part : row.report_has)
        {
            const size_t at = shown.find(wxString::FromUTF8(part), from);
            ASSERT_NE(at, wxString::npos) << part << "\n" << shown;
            from = at;
        }
        EXPECT_EQ(shown.Freq('\n'), report->GetReport().Freq('\n'));
        EXPECT_TRUE(m_report_frame->messages.empty());

        // Save: a text file of CR LF lines with the heading and the whole report.
        const wxString path = wxString::FromUTF8((m_dir.Path() / "report.txt").string());
        m_file_ui.save_path = path;
        wxCommandEvent save(wxEVT_BUTTON, CDeviceTestReportDialog::ID_SAVE);
        save.SetEventObject(report->FindWindow(CDeviceTestReportDialog::ID_SAVE));
        report->ProcessWindowEvent(save);
        EXPECT_EQ(m_file_ui.default_name, "Hardware test KYM366P.txt");
        wxFFile file(path, "rb");
        ASSERT_TRUE(file.IsOpened());
        wxString saved;
        ASSERT_TRUE(file.ReadAll(&saved, wxConvUTF8));
        file.Close();
        EXPECT_TRUE(saved.StartsWith("Hardware Test: KYM366P\r\nStarted: ")) << saved.Left(80);
        EXPECT_NE(saved.Find("\r\n" + wxString::FromUTF8(row.verdict_text) + "\r\n\r\n"), wxNOT_FOUND);
        wxString lf = saved;
        EXPECT_EQ(lf.Replace("\r\n", "\n"), static_cast<int>(saved.Freq('\n')));
        EXPECT_NE(saved.Find(wxString(row.report_has.back())), wxNOT_FOUND);

        // Print: the print dialog, then one page that carries the text.
        m_report_frame->jobs = 0;
        wxCommandEvent print(wxEVT_BUTTON, CDeviceTestReportDialog::ID_PRINT);
        print.SetEventObject(report->FindWindow(CDeviceTestReportDialog::ID_PRINT));
        report->ProcessWindowEvent(print);
        EXPECT_EQ(m_report_frame->jobs, 1);
        EXPECT_EQ(m_report_frame->pages, 1);
        ASSERT_TRUE(m_report_frame->printed_page.IsOk());
        EXPECT_GT(Inked(m_report_frame->printed_page.ConvertToImage(), wxRect(0, 0, 595, 300)), 500);
        EXPECT_TRUE(m_report_frame->messages.empty());

        // Close hides the window; the next test brings it back empty.
        wxCommandEvent close(wxEVT_BUTTON, wxID_CLOSE);
        report->ProcessWindowEvent(close);
        EXPECT_FALSE(report->IsShown());
    }
}

// How the report grows from the texts a test shows: appended lines continue a
// section, a replaced text starts a new one; the verdict is the last verdict line.
TEST(DeviceTestReportMerge, SectionsAndVerdict)
{
    using D = CDeviceTestReportDialog;
    struct SStep
    {
        const char* text;
        const char* report;
        D::EVerdict verdict;
    };
    const SStep steps[] = {
        {"Testing QV551 \n ", "Testing QV551 \n ", D::EVerdict::None},
        {"LV DAC: Value = -10.0 V\n", "Testing QV551 \n \nLV DAC: Value = -10.0 V\n", D::EVerdict::None},
        {"LV DAC: Value = 10.0 V\n", "Testing QV551 \n \nLV DAC: Value = -10.0 V\nLV DAC: Value = 10.0 V\n",
         D::EVerdict::None},
        {"LV DAC: Value = 10.0 V\nDevice Failed Test\n",
         "Testing QV551 \n \nLV DAC: Value = -10.0 V\nLV DAC: Value = 10.0 V\nDevice Failed Test\n",
         D::EVerdict::Failed},
        {"Congratulations!!!! Device Passed Test\n",
         "Testing QV551 \n \nLV DAC: Value = -10.0 V\nLV DAC: Value = 10.0 V\nDevice Failed Test\n"
         "Congratulations!!!! Device Passed Test\n",
         D::EVerdict::Passed},
    };
    wxString report, previous;
    for (const SStep& step : steps)
    {
        report = D::Merge(report, previous, wxString::FromUTF8(step.text));
        previous = wxString::FromUTF8(step.text);
        EXPECT_EQ(report, wxString::FromUTF8(step.report)) << step.text;
        EXPECT_EQ(D::VerdictOf(report), step.verdict) << step.text;
    }
}

// The printed lines keep the report's columns: every tab goes to the next
// eighth column, line ends of either kind end a line, trailing empty lines go.
TEST(TextPrintout, TabsGoToEveryEighthColumn)
{
    const struct
    {
        const char* text;
        std::vector<const char*> lines;
    } rows[] = {
        {"Speed\tMean\tMax", {"Speed   Mean    Max"}},
        {"1\t0.0305176\t-1\n", {"1       0.0305176       -1"}},
        {"a\r\nb\n\n", {"a", "b"}},
        {"\tx", {"        x"}},
    };
    for (const auto& row : rows)
    {
        std::vector<wxString> expected;
        for (const char* line : row.lines)
            expected.push_back(wxString::FromUTF8(line));
        EXPECT_EQ(CTextPrintout::PrintedLines(wxString::FromUTF8(row.text)), expected) << row.text;
    }
}

}  // namespace DeviceTestReportTestFile
