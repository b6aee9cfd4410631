// The start-up questions of the document as the user sees them: they belong to
// the main frame once it exists, the answers to "Try to recover Data?" stay
// apart, and the recover-or-reset choice shows every choice whole.
#include "document/VgfDocumentDialogs.h"
#include "support/ScreenShot.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/choicdlg.h>
#include <wx/dirdlg.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <cstdlib>
#include <functional>
#include <map>

namespace VgfDocumentDialogsTestFile
{

namespace
{
// The dialogs with the modal run replaced: the test looks at the dialog and
// says which button ended it.
class CInspectedDialogs : public CVgfDocumentDialogs
{
public:
    std::function<int(wxDialog&)> inspect;

protected:
    int RunModal(wxDialog& dialog) override { return inspect(dialog); }
};

// The text lines drawn inside a list, read from the screen: a pixel is ink when
// it stands out from the most common colour of its pixel row (the background,
// or the highlight of the selected choice).
struct CListPicture
{
    int lines = 0;          // separate runs of pixel rows with ink
    bool bottomInk = false; // ink at the lower edge: a line cut by the bottom
    bool rightInk = false;  // ink at the right edge: a line cut by the side
};

CListPicture PictureOf(wxWindow& list)
{
    const wxImage image = ScreenShot(list.GetScreenRect());
    CListPicture picture;
    if (!image.IsOk())
        return picture;
    const int inset = 2; // the list's frame
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    bool previous = false;
    for (int y = inset; y < height - inset; ++y)
    {
        std::map<unsigned, int> counts;
        for (int x = inset; x < width - inset; ++x)
            ++counts[(image.GetRed(x, y) << 16) | (image.GetGreen(x, y) << 8) | image.GetBlue(x, y)];
        unsigned mode = 0;
        int most = 0;
        for (const auto& [colour, count] : counts)
            if (count > most)
            {
                most = count;
                mode = colour;
            }
        bool ink = false;
        for (int x = inset; x < width - inset; ++x)
        {
            const int difference = std::abs(image.GetRed(x, y) - static_cast<int>(mode >> 16)) +
                                   std::abs(image.GetGreen(x, y) - static_cast<int>((mode >> 8) & 0xFF)) +
                                   std::abs(image.GetBlue(x, y) - static_cast<int>(mode & 0xFF));
            if (difference > 150)
            {
                ink = true;
                picture.rightInk = picture.rightInk || x >= width - inset - 3;
            }
        }
        if (ink && !previous)
            ++picture.lines;
        picture.bottomInk = picture.bottomInk || (ink && y >= height - inset - 2);
        previous = ink;
    }
    return picture;
}

wxListBox* ListOf(wxDialog& dialog)
{
    for (wxWindow* child : dialog.GetChildren())
        if (auto* list = dynamic_cast<wxListBox*>(child))
            return list;
    return nullptr;
}

void Settle()
{
    for (int i = 0; i < 5; ++i)
    {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        wxMilliSleep(20);
    }
}

class VgfDocumentDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A dialog without a parent is given the application's top window:
        // that is another window here, so that only the given parent passes.
        m_other = new wxFrame(nullptr, wxID_ANY, "Other window", wxDefaultPosition, wxSize(300, 200));
        wxTheApp->SetTopWindow(m_other);
        m_frame = new wxFrame(nullptr, wxID_ANY, "Main frame", wxDefaultPosition, wxSize(400, 300));
        m_frame->Show();
        m_dialogs.SetParent(m_frame);
    }
    void TearDown() override
    {
        wxTheApp->SetTopWindow(nullptr);
        m_frame->Destroy();
        m_other->Destroy();
        wxTheApp->ProcessIdle();
    }

    wxFrame* m_other = nullptr;
    wxFrame* m_frame = nullptr;
    CInspectedDialogs m_dialogs;
};
} // namespace

TEST_F(VgfDocumentDialogsTest, RecoverQuestionBelongsToTheFrameAndKeepsEveryAnswer)
{
    const struct
    {
        int button;
        ERecoverAnswer answer;
    } cases[] = {{wxID_YES, ERecoverAnswer::Yes}, {wxID_NO, ERecoverAnswer::No}, {wxID_CANCEL, ERecoverAnswer::Cancel}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.button);
        bool shown = false;
        m_dialogs.inspect = [&](wxDialog& dialog) {
            shown = true;
            auto* box = dynamic_cast<wxMessageDialog*>(&dialog);
            EXPECT_NE(box, nullptr);
            if (box)
            {
                EXPECT_EQ(box->GetParent(), m_frame);
                EXPECT_EQ(box->GetMessage(), "Try to recover Data?");
                EXPECT_EQ(box->GetCaption(), "Crash Recovery");
                EXPECT_EQ(box->GetMessageDialogStyle() & (wxYES_NO | wxCANCEL), wxYES_NO | wxCANCEL);
            }
            return c.button;
        };
        EXPECT_EQ(m_dialogs.AskTryRecoverData(), c.answer);
        EXPECT_TRUE(shown);
    }
}

// Buffer files that could not be packed: the question says why and where they
// are kept, above the frame, with its two answers named for what they do; the
// folder chooser for the other folder says what it is for, and a cancel keeps them.
TEST_F(VgfDocumentDialogsTest, PackElsewhereQuestionNamesItsAnswersAndTheChooserFollows)
{
    const wxString text = wxT("The last recording could not be packed for its recovery: the disk of /w is full.");
    for (const auto& [button, expected] : {std::pair{wxID_YES, true}, std::pair{wxID_NO, false}})
    {
        SCOPED_TRACE(button);
        m_dialogs.inspect = [&](wxDialog& dialog) {
            auto* box = dynamic_cast<wxMessageDialog*>(&dialog);
            EXPECT_NE(box, nullptr);
            if (box)
            {
                EXPECT_EQ(box->GetParent(), m_frame);
                EXPECT_EQ(box->GetMessage(), text);
                EXPECT_EQ(box->GetCaption(), "Crash Recovery");
                EXPECT_EQ(box->GetYesLabel(), "Pack into Another Folder...");
                EXPECT_EQ(box->GetNoLabel(), "Keep for the Next Start");
                EXPECT_TRUE(box->GetMessageDialogStyle() & wxNO_DEFAULT) << "keeping them is the default";
            }
            return button;
        };
        EXPECT_EQ(m_dialogs.AskPackElsewhere(text), expected);
    }
    bool chosen = false;
    m_dialogs.inspect = [&](wxDialog& dialog) {
        auto* chooser = dynamic_cast<wxDirDialog*>(&dialog);
        EXPECT_NE(chooser, nullptr);
        if (chooser)
        {
            chosen = true;
            EXPECT_EQ(chooser->GetParent(), m_frame);
            EXPECT_EQ(chooser->GetMessage(), "Choose a Folder for the Crash Data File");
        }
        return static_cast<int>(wxID_CANCEL);
    };
    EXPECT_EQ(m_dialogs.ChooseCrashDataFolder("/tmp"), wxString()) << "cancelled";
    EXPECT_TRUE(chosen);
}

// The choice opens with the given entry selected, above the frame, with all four
// choices fully in view (the list used to cut the last one in half).
TEST_F(VgfDocumentDialogsTest, RecoveryChoiceBelongsToTheFrameAndShowsEveryChoiceWhole)
{
    const wxString choices[] = {"Recover Data", "Load default settings", "Load last used settings",
                                "Reset to Factory Default"};
    for (const int preselected : {0, 2})
    {
        SCOPED_TRACE(preselected);
        CListPicture picture;
        m_dialogs.inspect = [&](wxDialog& dialog) {
            auto* chooser = dynamic_cast<wxSingleChoiceDialog*>(&dialog);
            EXPECT_NE(chooser, nullptr);
            wxListBox* list = ListOf(dialog);
            EXPECT_NE(list, nullptr);
            if (!chooser || !list)
                return static_cast<int>(wxID_CANCEL);
            EXPECT_EQ(dialog.GetParent(), m_frame);
            EXPECT_EQ(dialog.GetTitle(), "Recover or Reset Settings Dialog");
            EXPECT_EQ(chooser->GetSelection(), preselected);
            EXPECT_EQ(list->GetCount(), 4u);
            for (unsigned i = 0; i < list->GetCount() && i < 4; ++i)
                EXPECT_EQ(list->GetString(i), choices[i]);
            // Shown where the windows of other tests on the same display do not
            // lie, and looked at until it is on the screen.
            const wxRect screen = wxDisplay(0u).GetClientArea();
            dialog.Move(screen.GetRight() - dialog.GetSize().x - 10, screen.GetBottom() - dialog.GetSize().y - 10);
            dialog.Show();
            for (int attempt = 0; attempt < 300; ++attempt)
            {
                dialog.Raise();
                Settle();
                picture = PictureOf(*list);
                if (picture.lines >= 4 && !picture.bottomInk && !picture.rightInk)
                    break;
            }
            dialog.Hide();
            chooser->SetSelection(3);
            return static_cast<int>(wxID_OK);
        };
        EXPECT_EQ(m_dialogs.ChooseRecoveryAction(preselected), 3);
        EXPECT_GE(picture.lines, 4) << "a choice is not in view";
        EXPECT_FALSE(picture.bottomInk) << "the last choice is cut at the bottom";
        EXPECT_FALSE(picture.rightInk) << "a choice is cut at the side";
    }

    m_dialogs.inspect = [](wxDialog&) { return static_cast<int>(wxID_CANCEL); };
    EXPECT_EQ(m_dialogs.ChooseRecoveryAction(0), -1);
}

}  // namespace VgfDocumentDialogsTestFile
