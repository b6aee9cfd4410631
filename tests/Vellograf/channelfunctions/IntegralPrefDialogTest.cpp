// The integral set-up dialog: the reset mode and its time, the zero period, the
// corrections its filling writes into the definition (kept on Cancel), texts
// that begin with a number, and the reset time shown only for the modes that
// use it.
#include "channelfunctions/IntegralPrefDialog.h"

#include "../frame/DialogAnswers.h"
#include "SetupDialogHarness.h"
#include "analysis/CompChannelSettings.h"
#include "shared/AppResources.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <limits>

namespace IntegralPrefDialogTestFile
{
using D = CIntegralPrefDialog;
using namespace setup_harness;

// Builds the edit that makes a definition an integral (type 2): parameter 0 is the reset time, 1
// the mode and 2 the zero period, all held as doubles. Parameter 3 gets 8.5, a marker that the
// read-back must leave alone.
auto Stored(double resetTime, double mode, double zero)
{
    return [=](CCompChannelSettings& d) {
        d.m_functionType = 2;
        d.m_functionOption = 1;
        d.m_parameters[0] = resetTime;
        d.m_parameters[1] = mode;
        d.m_parameters[2] = zero;
        d.m_parameters[3] = 8.5;
    };
}

// Picks a line of the mode list as the user does: the selection, then its event.
Action PickMode(int line)
{
    // Selecting a line from code sends no event, so the event is sent by hand; the dialog shows or
    // hides the reset time in answer to it. The result is false when the window is not a combo
    // box.
    return [line](wxWindow* w) {
        auto* list = dynamic_cast<wxComboBox*>(w);
        if (!list)
            return false;
        list->SetSelection(line);
        wxCommandEvent picked(wxEVT_COMBOBOX, list->GetId());
        picked.SetInt(line);
        picked.SetEventObject(list);
        list->ProcessWindowEvent(picked);
        return true;
    };
}

TEST(IntegralPrefDialog, ShowsTheStoredModeAndTimesAndWritesThemBack)
{
    const auto make = [] { return new D(nullptr); };
    RunFill<D>(
        {
            {"reset after 5 s", Stored(5, 1, 2), D::ID_RESET_MODE, "1"},
            {"its time", Stored(5, 1, 2), D::ID_RESET_TIME, "5"},
            {"zero period", Stored(5, 1, 0.25), D::ID_ZERO_PERIOD, "0.25"},
            {"time constant 2.5", Stored(2.5, 3, 0), D::ID_RESET_TIME, "2.5"},
            {"every cycle: no time", Stored(5, 2, 0), D::ID_RESET_TIME, "0"},
            {"zero period -1 shows 0", Stored(1, 1, -1), D::ID_ZERO_PERIOD, "0"},
            {"mode 5 never resets, as No Reset", Stored(0, 5, 0), D::ID_RESET_MODE, "0"},
            {"mode 9 is no mode: nothing selected", Stored(3, 9, 0), D::ID_RESET_MODE, "-1"},
        },
        make);
    // Each row edits one control and reads one parameter back. Text without a leading number keeps
    // the old value, so "abc" leaves 7, while a negative zero period becomes 0. The unknown mode 9
    // selects no line, so its code and its time 3 must both survive a read-back.
    RunReadBack<D>(
        {
            {"reset after 2.5 typed with a letter", Stored(0, 0, 0), D::ID_RESET_MODE,
             [](wxWindow* w) {
                 // The mode is picked first because the definition starts at No Reset, which
                 // stores no time: the typed 2.5 would be dropped. The edit receives only the mode
                 // list, so the time box is found through their common parent.
                 PickMode(1)(w);
                 dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(D::ID_RESET_TIME, w->GetParent()))
                     ->SetValue(wxS("2.5s"));
                 return true;
             },
             Param(0), 2.5},
            {"its mode", Stored(0, 0, 0), D::ID_RESET_MODE, PickMode(1), Param(1), 1},
            {"nothing typed keeps the time (0 for a mode that had none)", Stored(7, 2, 0), D::ID_RESET_MODE,
             [](wxWindow* w) {
                 // Filling already cleared the stored 7, as mode 2 has no time. The emptied box
                 // therefore keeps 0, not 7, after the switch to Average.
                 PickMode(4)(w);
                 dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(D::ID_RESET_TIME, w->GetParent()))
                     ->SetValue(wxEmptyString);
                 return true;
             },
             Param(0), 0},
            {"no number keeps the reset time", Stored(7, 1, 0), D::ID_RESET_TIME, Type("abc"), Param(0), 7},
            {"decimal point", Stored(7, 1, 0), D::ID_RESET_TIME, Type("1.75"), Param(0), 1.75},
            {"No Reset stores no time", Stored(7, 1, 0), D::ID_RESET_MODE, PickMode(0), Param(0), 0},
            {"zero period typed", Stored(7, 1, 0), D::ID_ZERO_PERIOD, Type("0.5"), Param(2), 0.5},
            {"zero period with text after it", Stored(7, 1, 0), D::ID_ZERO_PERIOD, Type(" 3 seconds"), Param(2),
             3},
            {"zero period not a number keeps it", Stored(7, 1, 1.5), D::ID_ZERO_PERIOD, Type("x"), Param(2), 1.5},
            {"negative zero period is none", Stored(7, 1, 1.5), D::ID_ZERO_PERIOD, Type("-2"), Param(2), 0},
            {"mode 9 untouched keeps its code", Stored(3, 9, 0), D::ID_ZERO_PERIOD, Type("0"), Param(1), 9},
            {"and its time", Stored(3, 9, 0), D::ID_ZERO_PERIOD, Type("0"), Param(0), 3},
            {"parameter 4 untouched", Stored(3, 1, 0), D::ID_RESET_MODE, PickMode(3), Param(3), 8.5},
        },
        make);
}

// Cancel reads nothing back, so whatever differs afterwards was written while the dialog was being
// filled.
TEST(IntegralPrefDialog, FillingCorrectsTheDefinitionEvenWhenCancelled)
{
    // A NaN fails every ordered comparison, so a plain check for values below zero would let it
    // through; it has to end as 0, just as -1 does.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* name;
        double resetTime, mode, zero;
        double expectedTime, expectedZero;
    } rows[] = {
        {"every cycle with a stored time 5", 5, 2, 1, 0, 1},
        {"no reset with a time", 4, 0, 1, 0, 1},
        {"mode 5 with a time", 4, 5, 1, 0, 1},
        {"reset after keeps its time", 4, 1, 1, 4, 1},
        {"zero period -1", 4, 1, -1, 4, 0},
        {"zero period not a number", 4, 1, nan, 4, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        CAcquisitionSettings settings = MakeSettings(2, 1, Stored(row.resetTime, row.mode, row.zero));
        CDialogAnswers answers;
        answers.answers.push_back(CDialogAnswers::Reply(wxID_CANCEL));
        // Channel 129 is computed channel 1 (129 - 128), the definition examined below.
        AppResources::OnFnSetup(&settings, 129, nullptr, nullptr);
        ASSERT_EQ(answers.titles.size(), 1u);
        EXPECT_EQ(answers.titles[0], "Integral Setup");
        const CCompChannelSettings& d = settings.GetCompChannelSettings()[1];
        EXPECT_EQ(d.m_parameters[0], row.expectedTime);
        EXPECT_EQ(d.m_parameters[2], row.expectedZero);
        EXPECT_EQ(d.m_parameters[1], row.mode);
    }
}

TEST(IntegralPrefDialog, ResetTimeShownOnlyForModesThatUseIt)
{
    // Mode 4, Average, uses a time, so the box has to be visible from the filling alone, before
    // any selection event.
    CAcquisitionSettings settings = MakeSettings(2, 1, Stored(6, 4, 0));
    D dialog(nullptr);
    dialog.SetSettings(settings, 1);
    auto* list = dynamic_cast<wxComboBox*>(wxWindow::FindWindowById(D::ID_RESET_MODE, &dialog));
    wxWindow* time = wxWindow::FindWindowById(D::ID_RESET_TIME, &dialog);
    wxWindow* sec = wxWindow::FindWindowById(D::ID_SEC_LABEL, &dialog);
    ASSERT_TRUE(list && time && sec);
    // Indexed by the line of the mode list.
    const bool shownFor[5] = {false, true, false, true, true};
    EXPECT_TRUE(time->IsShown());
    for (int line : {0, 4, 2, 1, 3, 0})
    {
        PickMode(line)(list);
        // IsShown reports the control's own state, so it can be tested though the dialog itself is
        // never shown.
        EXPECT_EQ(time->IsShown(), shownFor[line]) << line;
        EXPECT_EQ(sec->IsShown(), shownFor[line]) << line;
    }
    // Back to Average: the field shows the text it had.
    PickMode(4)(list);
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(time)->GetValue(), "6");
    // The list offers the five modes.
    ASSERT_EQ(list->GetCount(), 5u);
    EXPECT_EQ(list->GetString(0), "No Reset");
    EXPECT_EQ(list->GetString(2), "Reset Every Cycle");
    EXPECT_EQ(list->GetString(4), "Average");
}

// The number may follow a space and end at the first character that does not continue it: "-1e2q"
// gives -100. An "e" without digits is no exponent, so "1e" gives 1.
TEST(IntegralPrefDialog, LeadingNumberOfAText)
{
    const struct
    {
        const char* text;
        bool ok;
        double value;
    } rows[] = {{"2.5", true, 2.5},   {"2.5x", true, 2.5}, {" 3 s", true, 3}, {"-1e2q", true, -100},
                {"", false, 0},       {"abc", false, 0},   {".5", true, 0.5}, {"1e", true, 1}};
    for (const auto& row : rows)
    {
        // Set anew for each row, so a text without a number must leave 0 here and cannot pass with
        // the value of the row before.
        double value = 0;
        EXPECT_EQ(D::LeadingNumber(row.text, value), row.ok) << row.text;
        EXPECT_EQ(value, row.value) << row.text;
    }
}
} // namespace IntegralPrefDialogTestFile
