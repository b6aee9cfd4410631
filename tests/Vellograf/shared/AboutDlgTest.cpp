// Help > About as the user meets it: the version the build states, the
// connected recorder with its firmware and serial number, and the web address
// that opens in the browser when clicked (the browser is replaced by a record).
#include "../frame/DialogAnswers.h"
#include "Vellograf/document/TempDocumentFixture.h"

#include "frame/MainFrame.h"
#include "shared/AboutDlg.h"
#include "shared/ClickText.h"
#include "support/SimulatedUsb.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace AboutDlgTestFile
{

namespace
{
// The project's name and version as the top-level CMakeLists.txt states them.
void ProjectLine(std::string& name, std::string& version)
{
    std::ifstream in(FixturesFolder() + "/../../CMakeLists.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::smatch match;
    const std::string all = text.str();
    ASSERT_TRUE(std::regex_search(all, match, std::regex(R"(project\(\s*(\w+)\s+VERSION\s+([0-9.]+))")));
    name = match[1];
    version = match[2];
}

bool Pump(const std::function<bool()>& condition)
{
    for (int i = 0; i < 3000; ++i)
    {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        if (condition())
            return true;
        wxMilliSleep(10);
    }
    return condition();
}

// The frame with the modal box shown without a loop of its own, so that the
// test can look at it and click in it, and the browser replaced by a record.
class CAboutFrame : public CMainFrame
{
public:
    explicit CAboutFrame(CVgfDocument* doc)
        : CMainFrame(nullptr, ID_MAIN_FRAME, PRODUCT_NAME, wxDefaultPosition, wxSize(800, 600),
                     wxDEFAULT_FRAME_STYLE, doc)
    {
    }
    std::vector<wxString> browsed;
    std::function<void(CAboutDlg&)> look;

    void RunAbout()
    {
        wxCommandEvent event(wxEVT_MENU, 5014);
        event.SetEventObject(this);
        ProcessWindowEvent(event);
    }

protected:
    bool LaunchBrowser(const wxString& address) override
    {
        browsed.push_back(address);
        return true;
    }
    bool AreShiftAndControlDown() const override { return false; }
    void ShowAboutBox(CAboutDlg& box) override
    {
        box.Show();
        if (look)
            look(box);
        box.Hide();
    }
};

class AboutDlgTest : public CTempDocumentFixture
{
protected:
    void SetUp() override
    {
        CTempDocumentFixture::SetUp();
        m_frame = new CAboutFrame(m_doc.get());
        m_frame->Show();
    }
    void TearDown() override
    {
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
        CTempDocumentFixture::TearDown();
    }
    CAboutFrame* m_frame = nullptr;
};
}   // namespace

TEST_F(AboutDlgTest, ShowsTheBuildsVersionAndTheConnectedRecorder)
{
    std::string name, version;
    ASSERT_NO_FATAL_FAILURE(ProjectLine(name, version));
    const wxString version_line = wxString::FromUTF8(name + " Version: " + version);

    struct SRow
    {
        const char* recorders;   // simulated recorders plugged in; empty: none
        const char* hardware;
        const char* firmware;
        const char* serial;
    };
    const SRow rows[] = {
        {"", "None", "None", "None"},
        // The serial's closing "F5" is its firmware number.
        {"kym366:serial=2021B55N123F5", "KYM366 ", "5 ", "2021B55N123F5 "},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.recorders);
        CScopedSimulatedUsb usb(row.recorders);
        if (*row.recorders)
        {
            wxArrayString lines;
            ASSERT_EQ(m_doc->FindHardware(lines, 1), 1);
        }
        bool looked = false;
        m_frame->look = [&](CAboutDlg& box) {
            looked = true;
            EXPECT_EQ(box.GetTitle(), wxT("About Dialog"));
            EXPECT_EQ(box.GetVersionLine()->GetLabel(), version_line);
            // The program file is there, so its date shows.
            EXPECT_TRUE(box.GetDateLine()->IsShown());
            EXPECT_TRUE(box.GetDateLine()->GetLabel().StartsWith(wxT("Modified on: ")));
            EXPECT_EQ(box.GetHardwareValue()->GetLabel(), wxString::FromUTF8(row.hardware));
            EXPECT_EQ(box.GetFirmwareValue()->GetLabel(), wxString::FromUTF8(row.firmware));
            EXPECT_EQ(box.GetSerialValue()->GetLabel(), wxString::FromUTF8(row.serial));
            EXPECT_TRUE(box.GetNoticeLine()->GetLabel().Contains(wxT("Copyright")));
            // Every value fits inside the box.
            const wxRect inside = box.GetClientRect();
            for (wxWindow* shown : {static_cast<wxWindow*>(box.GetHardwareValue()),
                                    static_cast<wxWindow*>(box.GetSerialValue())})
                EXPECT_TRUE(inside.Contains(shown->GetRect())) << shown->GetLabel();
        };
        m_frame->RunAbout();
        EXPECT_TRUE(looked);
    }
    EXPECT_TRUE(m_frame->browsed.empty());
}

TEST_F(AboutDlgTest, ClickingTheWebAddressOpensItInTheBrowserOnce)
{
    m_frame->SetWebPageAddress(wxT("https://lab.example/vellograf"));
    m_frame->look = [&](CAboutDlg& box) {
        wxClickText* link = box.GetWebLink();
        ASSERT_TRUE(link->IsShown());
        EXPECT_EQ(link->GetLabel(), wxT("https://lab.example/vellograf"));
        ASSERT_TRUE(Pump([&] { return link->GetScreenRect().width > 0 && box.IsShownOnScreen(); }));
        const wxColour parent = box.GetBackgroundColour();

        wxUIActionSimulator mouse;
        const wxPoint centre = link->GetScreenRect().GetPosition() + link->GetSize() / 2;
        mouse.MouseMove(centre);
        // Under the pointer the text lights up: each of red, green and blue
        // half-way towards white.
        const wxColour lit((parent.Red() + 255) / 2, (parent.Green() + 255) / 2, (parent.Blue() + 255) / 2);
        EXPECT_TRUE(Pump([&] { return link->GetBackgroundColour() == lit; }))
            << link->GetBackgroundColour().GetAsString(wxC2S_HTML_SYNTAX) << " against "
            << lit.GetAsString(wxC2S_HTML_SYNTAX);
        EXPECT_TRUE(m_frame->browsed.empty());

        mouse.MouseClick();
        EXPECT_TRUE(Pump([&] { return !m_frame->browsed.empty(); }));

        // Off the text it takes the box's colour again.
        mouse.MouseMove(box.GetScreenRect().GetPosition() + wxPoint(2, 2));
        EXPECT_TRUE(Pump([&] { return link->GetBackgroundColour() == parent; }));
    };
    m_frame->RunAbout();
    EXPECT_EQ(m_frame->browsed, std::vector<wxString>{wxT("https://lab.example/vellograf")});

    // Without an address there is nothing to click; Escape closes the box,
    // which has no button of its own.
    m_frame->SetWebPageAddress(wxString());
    m_frame->look = [&](CAboutDlg& box) {
        EXPECT_FALSE(box.GetWebLink()->IsShown());
        wxKeyEvent escape(wxEVT_CHAR_HOOK);
        escape.m_keyCode = WXK_ESCAPE;
        escape.SetEventObject(&box);
        box.ProcessWindowEvent(escape);
        EXPECT_FALSE(box.IsShown());
    };
    m_frame->RunAbout();
    EXPECT_EQ(m_frame->browsed.size(), 1u);
}

} // namespace AboutDlgTestFile
