// The HTML message dialog as the user meets it: its controls, the page shown,
// texts from devices and files shown as written, links handed to the desktop
// only when clicked, and the results of its buttons.
#include "shared/HtmlMsgDialog.h"

#include "foundation/HtmlEscape.h"
#include "frame/MainFrame.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <functional>
#include <vector>

namespace HtmlMsgDialogTestFile
{

namespace
{
// Replaces the link opener, which all HtmlWindow objects share, with one that notes the target in
// m_opened and reports success. No test here starts a browser or mail program, and a test can tell
// exactly which targets were handed over.
class HtmlMsgDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HtmlWindow::SetLinkOpener([this](const wxString& target) {
            m_opened.push_back(target);
            return true;
        });
    }
    // The opener captures this fixture, so it has to be cleared before the fixture goes; a later
    // click would otherwise write into a destroyed m_opened.
    void TearDown() override { HtmlWindow::SetLinkOpener({}); }

    // Runs the button's handlers before returning; as a command event the click can climb from the
    // button to the dialog.
    static void Click(wxButton* button)
    {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }
    // Lets window events and queued calls run without a main loop. Handling one event may queue
    // another, hence several rounds rather than one. The true argument makes a nested Yield return
    // quietly instead of raising an error.
    static void Pump()
    {
        for (int i = 0; i < 5; ++i)
        {
            wxTheApp->Yield(true);
            wxTheApp->ProcessPendingEvents();
        }
    }
    std::vector<wxString> m_opened;
};

// Holds ui_scale_factor at a chosen value for one scope and restores the earlier value on every
// way out, including a failed ASSERT.
class CScaleGuard
{
public:
    explicit CScaleGuard(float scale) : m_old(ui_scale_factor) { ui_scale_factor = scale; }
    ~CScaleGuard() { ui_scale_factor = m_old; }

private:
    float m_old;
};
}

TEST_F(HtmlMsgDialogTest, IsBuiltWithItsControls)
{
    CHtmlMsgDialog dialog(nullptr, 10504, wxT("Instructions"));
    EXPECT_EQ(dialog.GetName(), wxString(wxT("dialog")));
    EXPECT_EQ(dialog.GetTitle(), wxString(wxT("Instructions")));
    ASSERT_NE(dialog.m_html_window, nullptr);
    EXPECT_EQ(dialog.m_html_window->GetId(), 10505);
    EXPECT_EQ(dialog.m_html_window->GetName(), wxString(wxT("htmlWindow")));
    ASSERT_NE(dialog.m_gauge, nullptr);
    EXPECT_EQ(dialog.m_gauge->GetId(), 10666);
    EXPECT_EQ(dialog.m_gauge->GetRange(), 100);
    EXPECT_EQ(dialog.m_gauge->GetValue(), 1);
    EXPECT_FALSE(dialog.m_gauge->IsShown());
    EXPECT_EQ(dialog.m_next_button->GetId(), wxID_OK);
    EXPECT_EQ(dialog.m_next_button->GetLabel(), wxString(wxT("Next")));
    EXPECT_EQ(dialog.m_cancel_button->GetId(), wxID_CANCEL);
    EXPECT_EQ(dialog.m_cancel_button->GetLabel(), wxString(wxT("&Cancel")));
    EXPECT_TRUE(dialog.GetPageText().empty());
    // With this style, command events stop at the dialog instead of climbing on to its parent
    // window.
    EXPECT_TRUE(dialog.GetExtraStyle() & wxWS_EX_BLOCK_EVENTS);
}

TEST_F(HtmlMsgDialogTest, SizeFollowsTheScaleFactor)
{
    // The base size is 500 by 400, and the full constructor multiplies both sides: at 1.25 that
    // gives 625 by 500.
    const struct
    {
        float scale;
        wxSize size;
    } cases[] = {{1.0f, {500, 400}}, {1.5f, {750, 600}}, {1.25f, {625, 500}}};
    for (const auto& c : cases)
    {
        // Declared before the dialog, so the factor is in force while the constructor works out
        // the size, and is put back after the dialog is gone.
        CScaleGuard scale(c.scale);
        CHtmlMsgDialog dialog(nullptr, wxID_ANY, wxT("x"));
        EXPECT_EQ(dialog.GetSize(), c.size) << c.scale;
    }
    // Two-step creation takes the size as given.
    CScaleGuard scale(1.5f);
    CHtmlMsgDialog twoStep;
    ASSERT_TRUE(twoStep.Create(nullptr, wxID_ANY, wxT("x")));
    // A scaled size would be 750 by 600 here, so the factor of 1.5 tells the two ways of creation
    // apart.
    EXPECT_EQ(twoStep.GetSize(), wxSize(500, 400));
}

TEST_F(HtmlMsgDialogTest, ShowsTheLastPageWithDeviceAndFileTextsAsWritten)
{
    CHtmlMsgDialog dialog(nullptr, wxID_ANY, wxT("x"));
    dialog.SetPage(wxT("<html><body>first page</body></html>"));
    // Both texts carry tags, quotes or an ampersand. Put into the page unescaped, the tags would
    // be taken as markup and vanish from the shown text, and the comparisons below would fail.
    const wxString device = wxT("KYM<b>366</b> <a href=\"http://evil.example\">update</a> & more");
    const wxString file = wxT("/tmp/<img src=\"http://x/y.png\">.kymset");
    dialog.SetPage(wxT("<html><body><p>Device: ") + EscapeHtml(device) + wxT("</p><p>File: ") + EscapeHtml(file) +
                   wxT("</p></body></html>"));
    const wxString shown = dialog.m_html_window->ToText();
    EXPECT_FALSE(shown.Contains(wxT("first page")));
    EXPECT_TRUE(shown.Contains(wxT("Device: ") + device)) << shown;
    EXPECT_TRUE(shown.Contains(wxT("File: ") + file)) << shown;
    // GetPageText returns the markup, so the escaped form is found here, while ToText above gives
    // the decoded characters.
    EXPECT_TRUE(dialog.GetPageText().Contains(wxT("&lt;a href=")));
}

TEST_F(HtmlMsgDialogTest, LinksOpenOnTheDesktopOnlyWhenClicked)
{
    CHtmlMsgDialog dialog(nullptr, wxID_ANY, wxT("x"));
    // Holds three things that could reach out by themselves: a link, a remote picture and a
    // refresh. Showing the dialog and pumping events gives them the chance to do so.
    dialog.SetPage(wxT("<html><body><a href=\"http://example.com/a\">web</a> <img src=\"http://example.com/i.png\">"
                       "<meta http-equiv=\"refresh\" content=\"0; url=http://example.com/r\"></body></html>"));
    dialog.Show();
    Pump();
    EXPECT_TRUE(m_opened.empty()) << "nothing opens before a click";
    // Pictures from other hosts are never fetched.
    wxString redirect;
    // Asks the window's own loading hook directly, so the answer does not depend on a network.
    EXPECT_EQ(dialog.m_html_window->OnOpeningURL(wxHTML_URL_IMAGE, wxT("http://example.com/i.png"), &redirect),
              wxHTML_BLOCK);
    // The scheme in capitals shows that the check ignores case. Remote pages are refused inside
    // the window as well; a clicked link goes to the opener instead.
    EXPECT_EQ(dialog.m_html_window->OnOpeningURL(wxHTML_URL_PAGE, wxT("HTTPS://example.com/"), &redirect),
              wxHTML_BLOCK);

    const struct
    {
        const wchar_t* target;
        bool desktop;
    } cases[] = {{L"http://example.com/a", true},
                 {L"https://example.com/b", true},
                 {L"mailto:lab@example.com", true},
                 {L"other.html", false},
                 {L"ftp://example.com/c", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(wxString(c.target));
        // Cleared for each target, so the comparison below means exactly one hand-over from this
        // click.
        m_opened.clear();
        // Silences log messages until the end of this round, such as those a target that cannot be
        // loaded may raise.
        wxLogNull quiet;
        dialog.m_html_window->OnLinkClicked(wxHtmlLinkInfo(c.target));
        if (c.desktop)
        {
            EXPECT_EQ(m_opened, std::vector<wxString>{c.target});
            // A link handed to the desktop must not replace the page, so the text of the first
            // link is still there.
            EXPECT_TRUE(dialog.m_html_window->ToText().Contains(wxT("web"))) << "the page stays";
        }
        else
            EXPECT_TRUE(m_opened.empty());
    }
}

TEST_F(HtmlMsgDialogTest, ButtonsEndTheDialog)
{
    struct Case
    {
        const char* name;
        std::function<void(CHtmlMsgDialog&)> act;
        int result;
    };
    const Case cases[] = {
        {"Next", [](CHtmlMsgDialog& d) { Click(d.m_next_button); }, wxID_OK},
        {"Cancel", [](CHtmlMsgDialog& d) { Click(d.m_cancel_button); }, wxID_CANCEL},
        {"close box", [](CHtmlMsgDialog& d) { d.Close(); }, wxID_CANCEL},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CHtmlMsgDialog dialog(nullptr, wxID_ANY, wxT("x"));
        dialog.SetPage(wxT("<p>modal</p>"));
        CHtmlMsgDialog* shown = &dialog;
        // Queued before ShowModal, because that call blocks: the modal loop runs the action, which
        // ends the dialog. The references stay valid, as both dialog and c live until ShowModal
        // has returned.
        wxTheApp->CallAfter([shown, &c] { c.act(*shown); });
        EXPECT_EQ(dialog.ShowModal(), c.result);
    }
    // Modeless, either button hides it: a caller polling IsShown sees it gone.
    for (bool next : {true, false})
    {
        CHtmlMsgDialog dialog(nullptr, wxID_ANY, wxT("x"));
        dialog.Show();
        Pump();
        ASSERT_TRUE(dialog.IsShown());
        // There is no modal loop to end here, so no result is checked, just that the dialog hides.
        Click(next ? dialog.m_next_button : dialog.m_cancel_button);
        Pump();
        EXPECT_FALSE(dialog.IsShown()) << next;
    }
}

}  // namespace HtmlMsgDialogTestFile
