// The HTML page dialog of the analysis help: its controls, the page it shows
// and prints (always the last one given), and its size at a scale factor.
#include "shared/HtmlDialog.h"

#include "frame/MainFrame.h"
#include "shared/HtmlMsgDialog.h"
#include "shared/HtmlPrinter.h"
#include "Vellograf/shared/HtmlPrintRecorder.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <memory>
#include <vector>

namespace HtmlDialogTestFile
{

namespace
{

// Sets the global ui_scale_factor for one scope. The member initialiser reads the old factor
// before the body overwrites it, and the destructor puts it back even when an ASSERT leaves the
// test early, so later tests start unscaled.
class CScale
{
public:
    explicit CScale(float scale) : m_old(ui_scale_factor) { ui_scale_factor = scale; }
    ~CScale() { ui_scale_factor = m_old; }

private:
    float m_old;
};

// Finds the button by id below the dialog and sends it a click in the same call, so the handler
// has finished when Press returns. The ASSERT returns from Press alone; the calling test goes on.
void Press(wxWindow* dialog, int id)
{
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

// Gives the dialogs a parent frame that is never shown. The tests keep their dialogs on the stack,
// so these are gone before TearDown destroys the parent.
class HtmlDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { m_parent = new wxFrame(nullptr, wxID_ANY, wxS("parent")); }
    void TearDown() override { m_parent->Destroy(); }
    wxFrame* m_parent = nullptr;
};
} // namespace

TEST_F(HtmlDialogTest, PrintsTheLastPageGivenWithAnEmptyBase)
{
    CHtmlPrintRecorder printer;
    CHtmlDialog dialog(m_parent);
    EXPECT_EQ(dialog.GetTitle(), wxS("Html Dialog"));
    EXPECT_EQ(dialog.GetId(), CHtmlDialog::ID_DIALOG);
    ASSERT_NE(dialog.GetHtmlWindow(), nullptr);
    EXPECT_EQ(dialog.GetHtmlWindow()->GetId(), CHtmlDialog::ID_HTML_WINDOW);
    EXPECT_EQ(dialog.GetHtmlWindow()->GetName(), wxS("htmlWindow"));
    auto* print = dynamic_cast<wxButton*>(dialog.FindWindow(wxID_PRINT));
    auto* ok = dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OK));
    ASSERT_TRUE(print && ok);
    EXPECT_EQ(print->GetLabel(), wxS("&Print"));
    EXPECT_EQ(ok->GetLabel(), wxS("OK"));

    // Before any page: an empty text.
    Press(&dialog, wxID_PRINT);
    dialog.SetPage(wxS("<p>first</p>"));
    dialog.SetPage(wxS("<p>second &amp; last</p>"));
    Press(&dialog, wxID_PRINT);
    // Two presses and two SetPage calls give two pages: setting a page prints nothing by itself,
    // and a press before any page still reaches the printer.
    ASSERT_EQ(printer.pages.size(), 2u);
    EXPECT_EQ(printer.pages[0], wxString());
    EXPECT_EQ(printer.pages[1], wxS("<p>second &amp; last</p>"));
    EXPECT_EQ(printer.bases[1], wxString());
    // The printer gets the markup as given, with its entity, while the window's text has it
    // decoded to a plain ampersand.
    EXPECT_TRUE(dialog.GetHtmlWindow()->ToText().Contains(wxS("second & last")));
    EXPECT_FALSE(dialog.GetHtmlWindow()->ToText().Contains(wxS("first")));
}

// Without a window manager (the virtual display) the maximised state is never
// confirmed, so only the restored size is checked.
TEST_F(HtmlDialogTest, RestoresToTheScaledSize)
{
    // Must be set before the dialog is built, since the size is checked straight after
    // construction: 800 * 1.5 = 1200 and 600 * 1.5 = 900.
    CScale scale(1.5f);
    CHtmlDialog dialog(m_parent, CHtmlDialog::ID_DIALOG, wxS("Html Dialog"), wxDefaultPosition, wxSize(800, 600));
    EXPECT_EQ(dialog.GetSize(), wxSize(1200, 900));
}

TEST_F(HtmlDialogTest, WithoutAPrinterPrintSaysSo)
{
    // The printer is shared by the whole program, so it is put back before the first ASSERT in
    // this body that could return early.
    IHtmlPrinter* before = IHtmlPrinter::Get();
    IHtmlPrinter::Set(nullptr);
    struct SAnswers : wxModalDialogHook
    {
        std::vector<wxString> messages;
        SAnswers() { Register(); }
        ~SAnswers() override { Unregister(); }
        int Enter(wxDialog* dialog) override
        {
            // Any result but wxID_NONE makes ShowModal return at once without showing the dialog,
            // so the test does not block. Message boxes leave their text here first; other dialogs
            // are just answered with OK.
            if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
                messages.push_back(box->GetMessage());
            return wxID_OK;
        }
        void Exit(wxDialog*) override {}
    } answers;
    CHtmlDialog dialog(m_parent);
    dialog.SetPage(wxS("x"));
    Press(&dialog, wxID_PRINT);
    IHtmlPrinter::Set(before);
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(answers.messages[0], wxS("Printing is not available."));
}

} // namespace HtmlDialogTestFile
