// The saved display times as the user edits them: "Display Time:" > Manage...
// in the recording window opens the list, Add and Delete change it, and OK
// hands it back sorted; the display-time menu then offers the new list.
#include "../frame/DialogAnswers.h"
#include "../mainwin/FrameDocumentFixture.h"

#include "datamodule/DataModule.h"
#include "shared/DisplayTimeSetupDialog.h"
#include "support/CommaLocale.h"

#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <memory>
#include <vector>

namespace DisplayTimeSetupDialogTestFile
{

namespace
{
using Steps = std::vector<std::pair<int, wxString>>;   // button id, text typed first (Add) or entry (Delete)
// Edits the saved display times through the recording window and reads the result back from the
// data module. Play turns a list of steps into an answer for the dialog; Manage queues that answer
// first and then sends the menu event that opens the dialog, so the answer is ready when it is
// needed. The data module's list is the state that carries over from one Manage call to the next.
// Scenarios therefore set or clear it first, unless they check what an earlier call has left
// there.
constexpr int ADD = CDisplayTimeSetupDialog::ID_ADD;
constexpr int DEL = CDisplayTimeSetupDialog::ID_DELETE;

// Copies the entries in the order the list has them, without sorting, so that a caller can tell
// the order of adding from the sorted one.
std::vector<wxString> ListTexts(CDisplayTimeSetupDialog& dialog)
{
    std::vector<wxString> texts;
    for (unsigned n = 0; n < dialog.GetList()->GetCount(); ++n)
        texts.push_back(dialog.GetList()->GetString(n));
    return texts;
}

class DisplayTimeSetupDialogTest : public CFrameDocumentFixture
{
protected:
    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        m_window = MakeRecordingWindowFrame();
        // A fatal failure in SetUp keeps the test body from running, so the tests use m_window
        // without checking it.
        ASSERT_NE(m_window, nullptr);
        ASSERT_NE(wxWindow::FindWindowById(CProMainWindow::ID_DISPLAY_TIME_BUTTON, m_window), nullptr);
    }
    // "Manage..." of the display-time button's menu, answered by `answer`.
    void Manage(CDialogAnswers::Answer answer)
    {
        CDialogAnswers dialogs;
        dialogs.answers.push_back(std::move(answer));
        // This menu is only inspected, to show that it offers the entry, and is freed at the end
        // of the call. The event below goes straight to the window, so no popup has to be opened.
        std::unique_ptr<wxMenu> menu(m_doc->GetDisplayTimeMenu());
        ASSERT_NE(menu->FindItem(CVgfDocument::PRESET_MENU_MANAGE), nullptr);
        wxCommandEvent event(wxEVT_MENU, CVgfDocument::PRESET_MENU_MANAGE);
        event.SetEventObject(m_window);
        m_window->ProcessWindowEvent(event);
        // Exactly one title: the dialog came up once, and no other dialog was answered along with
        // it.
        ASSERT_EQ(dialogs.titles, std::vector<wxString>{wxT("Display Time Setup Dialog")});
    }
    // Plays the steps in the dialog, keeps what the list shows, ends with `end`.
    static CDialogAnswers::Answer Play(const Steps& steps, int end, std::vector<wxString>* shown = nullptr,
                                       std::vector<wxString>* opened = nullptr)
    {
        // Captured by value because the answer runs after Play has returned. The two pointers are
        // copied as pointers, so the vectors behind them must outlive the Manage call.
        return [=](wxDialog* window) {
            auto* dialog = dynamic_cast<CDisplayTimeSetupDialog*>(window);
            if (!dialog)
                return static_cast<int>(wxID_ABORT);
            if (opened)
                *opened = ListTexts(*dialog);
            for (const auto& [id, text] : steps)
            {
                // Add needs its text in the field before the click. For Delete, an empty text
                // clears the selection, and any other text selects the matching entry.
                if (id == ADD)
                    dialog->GetValueField()->ChangeValue(text);
                else
                    dialog->GetList()->SetSelection(text.empty() ? wxNOT_FOUND : dialog->GetList()->FindString(text));
                ClickButton(dialog, id);
            }
            // Read before the dialog ends, so it shows the entries in the order they were added;
            // the sorted order is seen in the data module afterwards.
            if (shown)
                *shown = ListTexts(*dialog);
            return end;
        };
    }
    // A reference to the module's own list, so assigning to it or clearing it decides what the
    // next dialog opens with.
    std::vector<double>& Saved() { return Module().GetSavedDisplayTimes(); }

    CProMainWindow* m_window = nullptr;
};
}   // namespace

TEST_F(DisplayTimeSetupDialogTest, AddDeleteAndOkGiveTheSortedList)
{
    struct SRow
    {
        const char* what;
        std::vector<double> before;
        Steps steps;
        int end;
        std::vector<wxString> shown;   // the list before the dialog ends
        std::vector<double> after;     // the data module's list afterwards
    };
    // Delete steps name an entry as the list shows it, with six decimals: "2.000000" finds the
    // entry, "2" would not.
    const SRow rows[] = {
        {"added in their order, stored sorted", {}, {{ADD, "5"}, {ADD, "1"}, {ADD, "2.5"}}, wxID_OK,
         {"5.000000", "1.000000", "2.500000"}, {1.0, 2.5, 5.0}},
        {"a value twice stays twice", {}, {{ADD, "2"}, {ADD, "2"}}, wxID_OK, {"2.000000", "2.000000"}, {2.0, 2.0}},
        {"letters, nan and an empty field add nothing", {3.0}, {{ADD, "abc"}, {ADD, "nan"}, {ADD, ""}, {ADD, "2x"}},
         wxID_OK, {"3.000000"}, {3.0}},
        {"zero and negative numbers are entries", {}, {{ADD, "0"}, {ADD, "-1.5"}}, wxID_OK,
         {"0.000000", "-1.500000"}, {-1.5, 0.0}},
        {"Delete without a selection does nothing", {1.0, 2.0}, {{DEL, ""}}, wxID_OK, {"1.000000", "2.000000"},
         {1.0, 2.0}},
        {"Delete removes the selected entry", {1.0, 2.0, 4.0}, {{DEL, "2.000000"}}, wxID_OK,
         {"1.000000", "4.000000"}, {1.0, 4.0}},
        {"every entry deleted leaves an empty list", {1.0, 2.0}, {{DEL, "1.000000"}, {DEL, "2.000000"}}, wxID_OK,
         {}, {}},
        {"Cancel keeps the list", {7.0}, {{ADD, "1"}, {DEL, "7.000000"}}, wxID_CANCEL, {"1.000000"}, {7.0}},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.what);
        Saved() = row.before;
        std::vector<wxString> shown;
        // A fatal failure inside Manage leaves only Manage; this wrapper makes it end the test as
        // well.
        ASSERT_NO_FATAL_FAILURE(Manage(Play(row.steps, row.end, &shown)));
        EXPECT_EQ(shown, row.shown);
        EXPECT_EQ(Saved(), row.after);
    }
}

TEST_F(DisplayTimeSetupDialogTest, ReopenedSortedAndOfferedByTheMenuWhileTheShownWidthStays)
{
    ASSERT_EQ(m_doc->SetDisplayTime(7.0), 0);   // a width that is not in the list
    Saved().clear();
    ASSERT_NO_FATAL_FAILURE(Manage(Play({{ADD, "5"}, {ADD, "1"}, {ADD, "2.5"}}, wxID_OK)));
    std::vector<wxString> opened;
    // No steps, just OK: this call records what the dialog opens with, so the list must not be
    // cleared after the call before it.
    ASSERT_NO_FATAL_FAILURE(Manage(Play({}, wxID_OK, nullptr, &opened)));
    EXPECT_EQ(opened, (std::vector<wxString>{"1.000000", "2.500000", "5.000000"}));
    EXPECT_DOUBLE_EQ(m_doc->GetDisplayTime(), 7.0);

    // Twelve times: the menu offers the first ten of the sorted list.
    Steps twelve;
    // Typed from 120 down to 10, so the menu's 10 to 100 can come only from sorting first and
    // cutting afterwards; 110 and 120 drop out.
    for (int n = 12; n >= 1; --n)
        twelve.push_back({ADD, wxString::Format(wxT("%d"), n * 10)});
    Saved().clear();
    ASSERT_NO_FATAL_FAILURE(Manage(Play(twelve, wxID_OK)));
    std::unique_ptr<wxMenu> menu(m_doc->GetDisplayTimeMenu());
    // Ten times, a separator and "Manage..." make 12. That this equals the number of saved times
    // is a coincidence.
    ASSERT_EQ(menu->GetMenuItemCount(), 12u);
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(menu->FindItemByPosition(static_cast<size_t>(n))->GetItemLabelText(),
                  wxString::Format(wxT("%d.000000"), (n + 1) * 10));
    EXPECT_TRUE(menu->FindItemByPosition(10)->IsSeparator());
    EXPECT_EQ(menu->FindItemByPosition(11)->GetItemLabelText(), wxT("Manage..."));
}

TEST_F(DisplayTimeSetupDialogTest, TypedAndShownInTheUsersLocale)
{
    CScopedCommaLocale comma;
    VGF_REQUIRE_COMMA_LOCALE(comma);
    Saved().clear();
    std::vector<wxString> shown;
    ASSERT_NO_FATAL_FAILURE(Manage(Play({{ADD, "2,5"}}, wxID_OK, &shown)));
    EXPECT_EQ(shown, std::vector<wxString>{"2,500000"});
    EXPECT_EQ(Saved(), std::vector<double>{2.5});
}

} // namespace DisplayTimeSetupDialogTestFile
