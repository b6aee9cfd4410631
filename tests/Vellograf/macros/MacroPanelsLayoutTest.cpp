// The five step panels and the media dialog laid out on the screen: every
// control that shows has a size, lies inside its window and overlaps no other
// control. With VGF_MACRO_PANEL_SHOTS naming a folder, a picture of the screen
// is written there for each (for looking at the layout by eye).
#include "Vellograf/document/TempDocumentFixture.h"
#include "kymBase/macros/MacroSteps.h"
#include "Vellograf/macros/ChooseEntry.h"
#include "support/ScreenShot.h"

#include "macros/MacroApplicationPanel.h"
#include "macros/MacroKeyboardPanel.h"
#include "macros/MacroLSLPanel.h"
#include "macros/MacroMessagePanel.h"
#include "macros/MacroWaitPanel.h"
#include "macros/ManageMediaFiles.h"

#include <wx/filename.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cstdlib>
#include <fstream>

namespace MacroPanelsLayoutTestFile
{
namespace
{
void Settle()
{
    for (int i = 0; i < 20; ++i)
    {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
}

// Each shown child: a size, inside the window's client area, clear of the others.
void ExpectTidy(wxWindow* window)
{
    SCOPED_TRACE(window->GetClassInfo()->GetClassName());
    const wxRect area(window->GetClientSize());
    std::vector<wxWindow*> shown;
    for (wxWindow* child : window->GetChildren())
        if (child->IsShown() && !child->IsTopLevel())
            shown.push_back(child);
    ASSERT_FALSE(shown.empty());
    for (size_t i = 0; i < shown.size(); ++i)
    {
        const wxRect r = shown[i]->GetRect();
        SCOPED_TRACE(shown[i]->GetClassInfo()->GetClassName());
        EXPECT_GT(r.width, 0);
        EXPECT_GT(r.height, 0);
        // Narrower than it needs cuts off text or a spin field's arrows.
        EXPECT_GE(r.width, shown[i]->GetBestSize().GetWidth());
        EXPECT_TRUE(area.Contains(r)) << r.x << "," << r.y << " " << r.width << "x" << r.height << " in "
                                      << area.width << "x" << area.height;
        for (size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(r.Intersects(shown[j]->GetRect())) << "overlaps " << shown[j]->GetClassInfo()->GetClassName();
    }
}

void Shot(const wxString& name)
{
    const char* folder = std::getenv("VGF_MACRO_PANEL_SHOTS");
    if (!folder)
        return;
    Settle();
    const wxImage image = ScreenShot(wxRect(0, 0, 1000, 800));
    if (image.IsOk())
        image.SaveFile(wxString::FromUTF8(folder) + wxT("/") + name + wxT(".png"), wxBITMAP_TYPE_PNG);
}

class MacroPanelsLayoutTest : public CTempDocumentFixture
{
protected:
    void SetUp() override
    {
        CTempDocumentFixture::SetUp();
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("step panels"), wxPoint(0, 0), wxSize(900, 560));
        m_sizer = new wxBoxSizer(wxVERTICAL);
        m_frame->SetSizer(m_sizer);
    }
    void TearDown() override
    {
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
        CTempDocumentFixture::TearDown();
    }
    // A panel under its heading, as the macro page's editor pane holds it.
    template <class Panel>
    Panel* Add(const wxString& heading, int proportion)
    {
        m_sizer->Add(new wxStaticText(m_frame, wxID_ANY, heading), 0, wxLEFT | wxTOP, 5);
        auto* panel = new Panel(m_frame, Panel::ID_PANEL);
        m_sizer->Add(panel, proportion, wxEXPAND);
        return panel;
    }

    wxFrame* m_frame = nullptr;
    wxBoxSizer* m_sizer = nullptr;
};
}   // namespace

TEST_F(MacroPanelsLayoutTest, StepPanelsShowTheirControlsSideBySideWithoutOverlap)
{
    auto* wait = Add<CMacroWaitPanel>(wxT("Wait"), 0);
    auto* keyboard = Add<CMacroKeyboardPanel>(wxT("Keyboard"), 0);
    auto* app = Add<CMacroApplicationPanel>(wxT("Application"), 0);
    auto* lsl = Add<CMacroLSLPanel>(wxT("Send LSL Message"), 1);
    auto* message = Add<CMacroMessagePanel>(wxT("Message"), 1);
    keyboard->SetSettings(Step(MACRO_KEYBOARD, {1, 0, 0}, {}, {wxT("start trial")}));
    app->SetSettings(Step(MACRO_APP, {}, {}, {wxT("https://example.org/protocol")}));
    lsl->SetSettings(Step(MACRO_LSL_MESSAGE, {}, {}, {wxT("marker=start\nsubject=7")}));
    message->SetSettings(Step(MACRO_MESSAGE, {1, 1}, {}, {wxT("<b>Rest</b> for one minute")}));
    m_frame->Show();
    m_frame->Layout();
    Settle();
    for (int kind = 0; kind < 8; ++kind)
    {
        SCOPED_TRACE(kind);
        wait->SetSettings(Step(MACRO_WAIT, {kind, kind == 2 ? 3 : 0}, {0.25f, 90.f}));
        m_frame->Layout();
        ExpectTidy(wait);
        if (kind == 1 || kind == 3)
            Shot(wxString::Format(wxT("step-panels-wait-kind-%d"), kind));
    }
    for (wxWindow* panel : std::initializer_list<wxWindow*>{keyboard, app, lsl, message})
        ExpectTidy(panel);
}

TEST_F(MacroPanelsLayoutTest, MediaDialogShowsItsListAndButtonsWithoutOverlap)
{
    const wxString folder = m_doc->GetMediaFolderPath();
    wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL);
    for (const char* name : {"rest.png", "task video.mp4", "beep.wav"})
        std::ofstream(wxFileName(folder, name).GetFullPath().utf8_string()) << "x";
    m_doc->LoadMediaFileLists();
    auto* dialog = new CManageMediaFiles(nullptr, CManageMediaFiles::ID_DIALOG, wxT("Manage Media Files"),
                                         wxDefaultPosition, wxSize(400, 300), CManageMediaFiles::DEFAULT_STYLE,
                                         m_doc.get());
    dialog->Move(0, 0);
    dialog->Show();
    Settle();
    EXPECT_EQ(dialog->m_list->GetCount(), 3u);
    // The list takes the height it asks for; the dialog is at least the size asked.
    EXPECT_GE(dialog->m_list->GetSize().GetHeight(), 400);
    EXPECT_GE(dialog->GetSize().GetWidth(), 400);
    ExpectTidy(dialog);
    Shot(wxT("media-dialog"));
    dialog->Destroy();
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    m_doc->LoadMediaFileLists();
}
}   // namespace MacroPanelsLayoutTestFile
