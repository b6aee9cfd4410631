// The set-scale dialog as its openers use it: the two fields filled with the
// range ("%f"), what OK with typed texts gives back, Cancel, and a range of no
// height.
#include "shared/SetScaleDlg.h"

#include "../frame/DialogAnswers.h"
#include "shared/AppResources.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

namespace SetScaleDlgTestFile
{
// Each row opens the dialog through AskForRange with a queued answer that notes the filled texts,
// types new ones and presses a button. The same two variables carry the range in and out, so the
// checks cover the return value, the resulting range and the number of messages. A last call
// without a channel must open nothing.
TEST(SetScaleDlg, OpenerFillsAndReadsTheRange)
{
    struct Row
    {
        const char* name;
        double top, bottom;
        const char* typedMax; // null: leave the field
        const char* typedMin;
        int button;
        bool answer;
        double newTop, newBottom;
        size_t messages;
    };
    // A leading number counts and the rest is dropped: "12 mV" gives 12 and " -2.5x" gives -2.5.
    // Text with no number, such as "abc", leaves that end at its old value while the other end
    // still changes. Order is not enforced, so -1 over 1 passes; only equal ends are refused.
    const Row table[] = {
        {"range 0 to 10 kept with OK", 10, 0, nullptr, nullptr, wxID_OK, true, 10, 0, 0},
        {"typed 200 over 100", 10, 0, "200", "100", wxID_OK, true, 200, 100, 0},
        {"top below bottom passed on", 10, 0, "-1", "1", wxID_OK, true, -1, 1, 0},
        {"letters keep the top", 10, 0, "abc", "-3", wxID_OK, true, 10, -3, 0},
        {"a leading number is taken", 10, 0, "12 mV", " -2.5x", wxID_OK, true, 12, -2.5, 0},
        {"Cancel changes nothing", 10, 0, "200", "100", wxID_CANCEL, false, 10, 0, 0},
        // A range of no height cannot be drawn: said, then the user cancels.
        {"equal ends refused", 10, 0, "4", "4", wxID_OK, false, 10, 0, 1},
    };
    for (const Row& row : table)
    {
        SCOPED_TRACE(row.name);
        CDialogAnswers answers;
        wxString shownMax, shownMin;
        answers.answers.push_back([&](wxDialog* dialog) {
            auto* d = dynamic_cast<CSetScaleDlg*>(dialog);
            if (!d)
                return static_cast<int>(wxID_CANCEL);
            // Read before anything is typed, so these hold the opener's own texts.
            shownMax = d->m_max_text->GetValue();
            shownMin = d->m_min_text->GetValue();
            if (row.typedMax)
                d->m_max_text->SetValue(row.typedMax);
            if (row.typedMin)
                d->m_min_text->SetValue(row.typedMin);
            return row.button;
        });
        double top = row.top, bottom = row.bottom;
        EXPECT_EQ(AppResources::AskForRange(nullptr, "Set Scale Dialog", top, bottom), row.answer);
        // Six decimals come from "%f". The constants fit every row because each one starts from
        // the range 0 to 10.
        EXPECT_EQ(shownMax, "10.000000");
        EXPECT_EQ(shownMin, "0.000000");
        // Exact comparison holds because the values used, -2.5 among them, have exact binary
        // forms.
        EXPECT_EQ(top, row.newTop);
        EXPECT_EQ(bottom, row.newBottom);
        EXPECT_EQ(answers.messages.size(), row.messages);
        // Guards the access to the first title.
        ASSERT_FALSE(answers.titles.empty());
        EXPECT_EQ(answers.titles[0], "Set Scale Dialog");
    }
    // No channel: nothing opens.
    CDialogAnswers answers;
    EXPECT_FALSE(AppResources::ShowChannelSetScaleDialog(nullptr, nullptr));
    EXPECT_TRUE(answers.titles.empty());
}

// Built directly, the form shows its own defaults, "5" and "-5" without decimals; the "%f" texts
// appear when AskForRange fills the fields.
TEST(SetScaleDlg, FormWithoutAnOpener)
{
    CSetScaleDlg dialog(nullptr);
    EXPECT_EQ(dialog.GetTitle(), "Set Scale Dialog");
    EXPECT_EQ(dialog.GetId(), CSetScaleDlg::ID_DIALOG);
    EXPECT_EQ(dialog.m_max_text->GetValue(), "5");
    EXPECT_EQ(dialog.m_min_text->GetValue(), "-5");
    EXPECT_EQ(dialog.m_max_text->GetId(), CSetScaleDlg::ID_MAX);
    EXPECT_EQ(dialog.m_min_text->GetId(), CSetScaleDlg::ID_MIN);
}
} // namespace SetScaleDlgTestFile
