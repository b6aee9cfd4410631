// The window filter set-up dialog: window type and limits shown after filling,
// what the user's choices store (types by their position in the list, limits as
// shown, six significant digits, within +-100000), and the dispatcher road.
#include "channelfunctions/WindowFilterDialog.h"

#include "../frame/DialogAnswers.h"
#include "SetupDialogHarness.h"
#include "shared/AppResources.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

namespace WindowFilterDialogTestFile
{
using namespace setup_harness;
using D = CWindowFilterDialog;

// Captures by value, since the returned lambda outlives the parameters. The 9 sits in a parameter
// the dialog does not edit, and a read-back case checks that it is still there.
auto Stored(double type, double lower, double upper)
{
    return [=](CCompChannelSettings& d) {
        d.m_functionType = 7;
        d.m_functionOption = 2;
        d.m_sourceChannels[0] = 1;
        d.m_parameters[0] = type;
        d.m_parameters[1] = lower;
        d.m_parameters[2] = upper;
        d.m_parameters[3] = 9.0;
    };
}

// Types the text into a limit's box.
Action TypeLimit(const wxString& text)
{
    return [text](wxWindow* w) {
        auto* spin = dynamic_cast<CSpinDouble*>(w);
        if (!spin)
            return false;
        // SetValue of a text control sends wxEVT_TEXT, unlike ChangeValue, so the spin control
        // reacts as it does to typing.
        spin->GetText()->SetValue(text);
        return true;
    };
}

TEST(WindowFilterDialog, FillShowsTypeAndLimits)
{
    struct Row
    {
        const char* name;
        std::function<void(CCompChannelSettings&)> stored;
        // Position in the type list; -1 is wxNOT_FOUND, with nothing selected.
        int type;
        const char* lower;
        const char* upper;
    };
    const Row table[] = {
        {"values between -5 and 5", Stored(0, -5, 5), 0, "-5", "5"},
        {"peaks", Stored(1, 0, 51), 1, "0", "51"},
        {"1.9 truncates to peaks", Stored(1.9, 0, 0), 1, "0", "0"},
        {"troughs", Stored(2, 1.5, 2.25), 2, "1.5", "2.25"},
        {"3 is no type", Stored(3, 0, 0), -1, "0", "0"},
        {"-1 is no type", Stored(-1, 0, 0), -1, "0", "0"},
        {"half the rate of a new filter channel is no type", Stored(500, 0, 51), -1, "0", "51"},
        {"limits beyond the range show the bound", Stored(0, -250000, 250000), 0, "-100000", "100000"},
        {"six significant digits", Stored(0, 0.1234567, 1234.5678), 0, "0.123457", "1234.57"},
    };
    for (const Row& row : table)
    {
        SCOPED_TRACE(row.name);
        CAcquisitionSettings settings = MakeSettings(3, 1, row.stored);
        D dialog(nullptr);
        dialog.SetSettings(settings, 1);
        EXPECT_EQ(dialog.GetTypeChoice()->GetSelection(), row.type);
        // Compares the texts and not the numbers, so that rounding and format are checked too:
        // 1234.5678 has to read 1234.57, and -5 has no trailing zeros.
        EXPECT_EQ(dialog.GetLowerSpin()->GetText()->GetValue(), row.lower);
        EXPECT_EQ(dialog.GetUpperSpin()->GetText()->GetValue(), row.upper);
    }
}

TEST(WindowFilterDialog, ControlsWriteTheirParameters)
{
    // Changes nothing but reports success, so its cases show what filling and reading back do by
    // themselves: 1.9 becomes 1 and 250000 becomes 100000.
    const Action untouched = [](wxWindow*) { return true; };
    // The control acted on and the parameter read need not belong together: "no type chosen" types
    // a lower limit and reads the type. The limits are bounded singly, not against each other, so
    // a lower limit of 10 stays above an upper one of 2.
    const std::vector<ReadBackCase> table = {
        {"peaks chosen", Stored(0, 0, 0), D::ID_TYPE, Select(1), Param(0), 1},
        {"troughs chosen over a new channel's rate", Stored(500, 0, 51), D::ID_TYPE, Select(2), Param(0), 2},
        {"1.9 stored back as 1", Stored(1.9, 0, 0), D::ID_TYPE, untouched, Param(0), 1},
        {"no type chosen stores -1", Stored(500, 0, 51), D::ID_LOWER, TypeLimit("0"), Param(0), -1},
        {"lower limit -5", Stored(0, 0, 5), D::ID_LOWER, TypeLimit("-5"), Param(1), -5},
        {"lower above upper kept", Stored(0, 0, 2), D::ID_LOWER, TypeLimit("10"), Param(1), 10},
        {"upper below lower kept", Stored(0, 10, 5), D::ID_UPPER, TypeLimit("2"), Param(2), 2},
        {"typed limit keeps six digits", Stored(0, 0, 0), D::ID_UPPER, TypeLimit("1234.5678"), Param(2), 1234.57},
        {"stored limit keeps six digits", Stored(0, 0.1234567, 0), D::ID_UPPER, untouched, Param(1), 0.123457},
        {"typed limit beyond the range", Stored(0, 0, 0), D::ID_UPPER, TypeLimit("250000"), Param(2), 100000},
        {"stored limit beyond the range", Stored(0, 0, 250000), D::ID_TYPE, untouched, Param(2), 100000},
        {"text that is no number keeps the limit", Stored(0, 4, 0), D::ID_LOWER, TypeLimit("four"), Param(1), 4},
        {"fourth parameter untouched", Stored(0, 0, 0), D::ID_TYPE, Select(2), Param(3), 9},
    };
    RunReadBack<D>(table, [] { return new D(nullptr); });
}

TEST(WindowFilterDialog, DispatcherOpensItAndWritesBackOnlyOnOK)
{
    for (const int button : {wxID_OK, wxID_CANCEL})
    {
        CAcquisitionSettings settings = MakeSettings(2, 1, Stored(500, 0, 51));
        CDialogAnswers answers;
        answers.answers.push_back([button](wxDialog* dialog) {
            // SetSelection sends no event, so the new type reaches the settings only if the dialog
            // reads the list itself on OK.
            dynamic_cast<wxChoice*>(wxWindow::FindWindowById(D::ID_TYPE, dialog))->SetSelection(1);
            dynamic_cast<CSpinDouble*>(wxWindow::FindWindowById(D::ID_LOWER, dialog))->GetText()->SetValue("-0.5");
            return button;
        });
        AppResources::OnFnSetup(&settings, 129, nullptr, nullptr);
        // Fatal, so that titles[0] is not read from an empty list; a failure also ends the test
        // before the Cancel round.
        ASSERT_EQ(answers.titles.size(), 1u);
        EXPECT_EQ(answers.titles[0], "Window Filter Dialog");
        const CCompChannelSettings& d = settings.GetCompChannelSettings()[1];
        // OK turns 500, 0, 51 into 1, -0.5, 51, and Cancel leaves the stored three. These values
        // are exact in binary, so plain equality works.
        EXPECT_EQ(d.m_parameters[0], button == wxID_OK ? 1.0 : 500.0);
        EXPECT_EQ(d.m_parameters[1], button == wxID_OK ? -0.5 : 0.0);
        EXPECT_EQ(d.m_parameters[2], 51.0);
    }
}
TEST(WindowFilterDialog, OKWithoutAWindowTypeAsksForOne)
{
    // A new filter channel opens without a type; OK then says what is missing
    // and keeps the dialog open, so no channel that only reads 0 is made.
    CAcquisitionSettings settings = MakeSettings(2, 1, Stored(500, 0, 51));
    CDialogAnswers answers;
    // Starts as true, so that a callback that is never called fails the check below instead of
    // passing it.
    bool ended = true;
    answers.answers.push_back([&ended](wxDialog* dialog) {
        // Sends the button's event to reach the dialog's own OK handling; returning wxID_OK from
        // the callback would not show whether the dialog refuses it.
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(dialog);
        dialog->ProcessWindowEvent(ok);
        // The return code becomes wxID_OK only when the OK handling has really ended the dialog.
        ended = dialog->GetReturnCode() == wxID_OK;
        // Ends the refused dialog with Cancel, so the stored 500 has to survive.
        return static_cast<int>(wxID_CANCEL);
    });
    AppResources::OnFnSetup(&settings, 129, nullptr, nullptr);
    // Fatal, because the next line reads the first message.
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(answers.messages[0], "Choose a window type.");
    EXPECT_EQ(answers.titles.back(), "Window Filter Dialog");
    EXPECT_FALSE(ended);
    EXPECT_EQ(settings.GetCompChannelSettings()[1].m_parameters[0], 500.0);
}
} // namespace WindowFilterDialogTestFile
