// The offset and units dialog on its own: its controls as the user first sees
// them, the value it shows and reads back, the scope that greys the next-block
// box, and OK refused for a text that is not a number.
#include "shared/OffsetUnitsDlg.h"

#include "../frame/DialogAnswers.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>

namespace OffsetUnitsDlgTestFile
{

namespace
{
struct DialogCloser
{
    void operator()(wxDialog* dialog) const { dialog->Destroy(); }
};
using DialogPtr = std::unique_ptr<COffsetUnitsDlg, DialogCloser>;

DialogPtr MakeDialog()
{
    return DialogPtr(new COffsetUnitsDlg(nullptr));
}

// Picks a scope as a click on the radio box does.
void ChooseScope(COffsetUnitsDlg& dialog, int scope)
{
    wxRadioBox* box = dialog.GetScopeCtrl();
    box->SetSelection(scope);
    wxCommandEvent event(wxEVT_RADIOBOX, box->GetId());
    event.SetInt(scope);
    event.SetEventObject(box);
    box->ProcessWindowEvent(event);
}
} // namespace

TEST(OffsetUnitsDlgTest, ControlsAsFirstShown)
{
    DialogPtr dialog = MakeDialog();
    EXPECT_EQ(dialog->GetId(), 10267);
    EXPECT_EQ(dialog->GetTitle(), "Apply Offset to Data");
    auto* label = dynamic_cast<wxStaticText*>(wxWindow::FindWindowById(10270, dialog.get()));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetLabel(), "Set Mean Value between Cursors to:");
    EXPECT_EQ(wxWindow::FindWindowById(10271, dialog.get()), dialog->GetValueCtrl());
    EXPECT_EQ(dialog->GetValueCtrl()->GetValue(), "");

    wxRadioBox* scope = dialog->GetScopeCtrl();
    ASSERT_EQ(scope->GetId(), 10272);
    const char* texts[] = {
        "Apply the calculated offset only to this block",
        "Apply the calculated offset for this block to all blocks",
        "Calculate offset for each block using the locations of the cursors.",
        "Calculate offset for each Channel displayed using the locations of the cursors.",
    };
    ASSERT_EQ(scope->GetCount(), 4u);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(scope->GetString(i), texts[i]) << i;
    EXPECT_EQ(scope->GetSelection(), 0);

    wxCheckBox* next = dialog->GetNextBlockCtrl();
    ASSERT_EQ(next->GetId(), 10268);
    EXPECT_EQ(next->GetLabel(), "Apply units to the next recorded block");
    EXPECT_TRUE(next->GetValue());
    EXPECT_TRUE(next->IsEnabled());
    auto* ok = dynamic_cast<wxButton*>(wxWindow::FindWindowById(wxID_OK, dialog.get()));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(dialog->GetDefaultItem(), ok);
    EXPECT_NE(wxWindow::FindWindowById(wxID_CANCEL, dialog.get()), nullptr);
}

// The mean shown with six decimals; what the user types is read back whole, in
// the C notation as well, and anything but one finite number is refused.
TEST(OffsetUnitsDlgTest, ValueShownAndReadBack)
{
    const struct
    {
        double shown;
        const char* shownText;
    } shown[] = {{2.5, "2.500000"}, {-0.1234567, "-0.123457"}, {0.0, "0.000000"}, {1234.0000004, "1234.000000"}};
    for (const auto& c : shown)
    {
        DialogPtr dialog = MakeDialog();
        dialog->SetSettings(c.shown);
        EXPECT_EQ(dialog->GetValueCtrl()->GetValue(), c.shownText);
        // OK with the text unchanged: the rounded mean.
        double value = 99.0;
        bool next = false;
        int scope = -1;
        dialog->GetSettings(value, next, scope);
        double rounded = 0.0;
        ASSERT_TRUE(wxString(c.shownText).ToCDouble(&rounded));
        EXPECT_EQ(value, rounded);
        EXPECT_TRUE(next);
        EXPECT_EQ(scope, 0);
    }

    const struct
    {
        const char* typed;
        bool accepted;
        double value;
    } typed[] = {
        {"0", true, 0.0},     {" -3.25 ", true, -3.25}, {"1e3", true, 1000.0}, {"+7", true, 7.0},
        {"", false, 0},       {"abc", false, 0},        {"1.5mV", false, 0},   {"inf", false, 0},
        {"nan", false, 0},    {"1,5,0", false, 0},
    };
    for (const auto& c : typed)
    {
        SCOPED_TRACE(c.typed);
        DialogPtr dialog = MakeDialog();
        dialog->SetSettings(4.0);
        dialog->GetValueCtrl()->SetValue(c.typed);
        CDialogAnswers answers;
        EXPECT_EQ(dialog->Validate(), c.accepted);
        double value = 42.0;
        bool next = false;
        int scope = -1;
        dialog->GetSettings(value, next, scope);
        if (c.accepted)
        {
            EXPECT_TRUE(answers.messages.empty());
            EXPECT_EQ(value, c.value);
        }
        else
        {
            ASSERT_EQ(answers.messages.size(), 1u);
            EXPECT_TRUE(answers.messages[0].Contains(wxString("\"") + c.typed + "\" is not a number"))
                << answers.messages[0];
            EXPECT_EQ(value, 42.0);   // the caller's value stays
        }
    }
}

// Offsetting each block by its own mean ignores the next-block box: it greys
// while that scope is chosen and comes back as the user left it.
TEST(OffsetUnitsDlgTest, ScopesAndTheNextBlockBox)
{
    const struct
    {
        int scope;
        bool ticked;
        bool enabled;
    } steps[] = {{2, true, false}, {1, true, true}, {3, true, true}, {2, true, false}, {0, true, true}};
    DialogPtr dialog = MakeDialog();
    dialog->SetSettings(1.0);
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.scope);
        ChooseScope(*dialog, step.scope);
        EXPECT_EQ(dialog->GetNextBlockCtrl()->IsEnabled(), step.enabled);
        double value = 0.0;
        bool next = false;
        int scope = -1;
        dialog->GetSettings(value, next, scope);
        EXPECT_EQ(scope, step.scope);
        EXPECT_EQ(next, step.ticked);
    }
    // Unticked before the greying scope: still unticked after it.
    dialog->GetNextBlockCtrl()->SetValue(false);
    ChooseScope(*dialog, 2);
    ChooseScope(*dialog, 1);
    EXPECT_TRUE(dialog->GetNextBlockCtrl()->IsEnabled());
    EXPECT_FALSE(dialog->GetNextBlockCtrl()->GetValue());
}

// The document's question: shows the mean, gives the choices only on OK.
TEST(OffsetUnitsDlgTest, AskGivesTheChoicesOnlyOnOk)
{
    for (const bool confirm : {false, true})
    {
        CDialogAnswers answers;
        wxString shownText;
        answers.answers.push_back([&](wxDialog* d) {
            auto* dialog = dynamic_cast<COffsetUnitsDlg*>(d);
            if (!dialog)
                return static_cast<int>(wxID_ABORT);
            shownText = dialog->GetValueCtrl()->GetValue();
            dialog->GetValueCtrl()->SetValue("-1.5");
            ChooseScope(*dialog, 3);
            dialog->GetNextBlockCtrl()->SetValue(false);
            return static_cast<int>(confirm ? wxID_OK : wxID_CANCEL);
        });
        double value = 8.0;
        bool next = true;
        int scope = 0;
        EXPECT_EQ(COffsetUnitsDlg::Ask(12.25, value, next, scope), confirm);
        EXPECT_EQ(answers.titles, std::vector<wxString>{"Apply Offset to Data"});
        EXPECT_EQ(shownText, "12.250000");
        EXPECT_EQ(value, confirm ? -1.5 : 8.0);
        EXPECT_EQ(next, !confirm);
        EXPECT_EQ(scope, confirm ? 3 : 0);
    }
}

} // namespace OffsetUnitsDlgTestFile
