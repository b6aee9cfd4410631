// The spectral EMG set-up dialogs: the window-length list (a line per length,
// the stored length selected, a length of its own kept), the moving-average
// points and the frequency ratio's four band limits, shown from a stored
// definition and written back on OK.
#include "channelfunctions/EMGFrequencyAnalysisDialog.h"
#include "channelfunctions/EMGFrequencyRatioDialog.h"

#include "SetupDialogHarness.h"
#include "analysis/CompChannelSettings.h"

#include <gtest/gtest.h>
#include <wx/choice.h>

namespace EMGFrequencyDialogsTestFile
{
using namespace setup_harness;
using A = EMGFrequencyAnalysisDialog;
using R = EMGFrequencyRatioDialog;

// Parameters 0 and 1 are the window length in milliseconds and the number of points. The dialog
// does not edit the other two; 3.25 and -2 are easy to recognise when a test checks that they come
// through unchanged.
void NewSpectral(CCompChannelSettings& d)
{
    // What a newly added channel of sub-types 5 to 9 carries.
    d.m_functionType = 25;
    d.m_functionOption = 6;
    d.m_parameters[0] = 1000;
    d.m_parameters[1] = 1000;
    d.m_parameters[2] = 3.25;
    d.m_parameters[3] = -2;
}
auto Length(double ms)
{
    return [ms](CCompChannelSettings& d) {
        // Has to run before the length is set, because it writes 1000 into the same parameter.
        NewSpectral(d);
        d.m_parameters[0] = ms;
    };
}
Field Extra(size_t k)
{
    // The explicit double& return type matters: without it the lambda would return a copy. With
    // at(), a list that is too short throws instead of being read past its end.
    return [k](CCompChannelSettings& d) -> double& { return d.m_extraParameters.at(k); };
}

TEST(EMGFrequencyAnalysisDialog, ShowsTheStoredLengthAndPointsAndWritesThemBack)
{
    const auto make = [] { return new A(nullptr); };
    RunFill<A>(
        {
            {"new channel: one second", NewSpectral, A::ID_LENGTH, "3"},
            {"new channel: 1000 points", NewSpectral, A::ID_POINTS, "1000"},
            {"two seconds", Length(2000), A::ID_LENGTH, "4"},
            {"100 ms", Length(100), A::ID_LENGTH, "0"},
            {"10 s", Length(10000), A::ID_LENGTH, "6"},
            {"250.6 points show as 250", [](CCompChannelSettings& d) { NewSpectral(d); d.m_parameters[1] = 250.6; },
             A::ID_POINTS, "250"},
            {"1500 ms is none of the seven: a line of its own", Length(1500), A::ID_LENGTH, "7"},
            {"0 ms: the one-second line", Length(0), A::ID_LENGTH, "3"},
            {"negative: the one-second line", Length(-100), A::ID_LENGTH, "3"},
        },
        make);
    // A row gives the stored definition, the control and what is done to it, then the parameter
    // read after OK and its expected value. "Untouched" sets the points to the 1000 they already
    // have. For 250.6 points only the length is chosen, yet the points come back as 250, because
    // the whole number shown is what gets stored.
    RunReadBack<A>(
        {
            {"OK untouched keeps 2000", Length(2000), A::ID_POINTS, Spin(1000), Param(0), 2000},
            {"choosing the first line stores 100", Length(2000), A::ID_LENGTH, Select(0), Param(0), 100},
            {"choosing 5 s stores 5000", Length(2000), A::ID_LENGTH, Select(5), Param(0), 5000},
            {"250.6 points stored back as 250",
             [](CCompChannelSettings& d) { NewSpectral(d); d.m_parameters[1] = 250.6; }, A::ID_LENGTH, Select(3),
             Param(1), 250},
            {"points", Length(1000), A::ID_POINTS, Spin(77), Param(1), 77},
            {"a length of its own is kept", Length(1500), A::ID_POINTS, Spin(5), Param(0), 1500},
            {"0 ms becomes the one second shown", Length(0), A::ID_POINTS, Spin(5), Param(0), 1000},
            {"no line selected keeps the stored length", Length(200), A::ID_LENGTH, Select(wxNOT_FOUND), Param(0),
             200},
            {"parameter 3 untouched", Length(200), A::ID_LENGTH, Select(1), Param(2), 3.25},
            {"parameter 4 untouched", Length(200), A::ID_LENGTH, Select(1), Param(3), -2},
        },
        make);
}

TEST(EMGFrequencyAnalysisDialog, LinesCarryTheirLengthWhateverTheirText)
{
    // The labels are translated; what is stored comes from the line's position.
    A dialog(nullptr);
    CCompChannelSettings d;
    NewSpectral(d);
    dialog.SetCompChSettingsToDialog(d);
    // Searching below this dialog only keeps another window with the same id from being found.
    auto* list = dynamic_cast<wxChoice*>(wxWindow::FindWindowById(A::ID_LENGTH, &dialog));
    ASSERT_NE(list, nullptr);
    // The stored 1000 ms is one of the fixed lengths, so no extra line is added and the positions
    // below match the lengths array.
    ASSERT_EQ(list->GetCount(), 7u);
    // The resolution in the label is the inverse of the window length: 1 / 0.1 s = 10 Hz here and
    // 1 / 10 s = 0.1 Hz in the last line.
    EXPECT_EQ(list->GetString(0), "100 ms ( Freq resolution : 10 Hz)");
    EXPECT_EQ(list->GetString(6), "10 sec ( Freq resolution : 0.1 Hz)");
    const double lengths[] = {100, 200, 500, 1000, 2000, 5000, 10000};
    for (int line = 0; line < 7; ++line)
    {
        // With the text gone, a dialog that read the length from the label would store a wrong
        // value.
        list->SetString(static_cast<unsigned>(line), wxS("x"));
        list->SetSelection(line);
        dialog.GetCompChSettingsFromDialog(d);
        EXPECT_EQ(d.m_parameters[0], lengths[line]);
    }
}

// Leaves the extra parameters empty, so the band limits that the tests expect for a new channel,
// 30, 250, 250 and 1000, come from the dialog. Parameters 2 and 3 hold 4.5 and 6.5 only to show
// that OK leaves them alone.
void NewRatio(CCompChannelSettings& d)
{
    // What a newly added frequency-ratio channel carries.
    d.m_functionType = 25;
    d.m_functionOption = 10;
    d.m_parameters[0] = 100;
    d.m_parameters[1] = 1;
    d.m_parameters[2] = 4.5;
    d.m_parameters[3] = 6.5;
}
auto Extras(std::vector<double> values)
{
    // The values are copied into the lambda, so the returned function can be used after the
    // caller's vector is gone.
    return [values](CCompChannelSettings& d) {
        NewRatio(d);
        d.m_extraParameters = values;
    };
}

TEST(EMGFrequencyRatioDialog, ShowsAndStoresExactlyTheFourBandLimits)
{
    const auto make = [] { return new R(nullptr); };
    // Four or more stored values are used from the front, so with six of them the upper limit is
    // the fourth. Fewer than four are ignored as a whole: {1, 2, 3} shows 30 for the first limit,
    // not 1.
    RunFill<R>(
        {
            {"new channel: 100 ms", NewRatio, R::ID_LENGTH, "0"},
            {"new channel: 1 point", NewRatio, R::ID_POINTS, "1"},
            {"new channel: low band from 30", NewRatio, R::ID_LOW_FROM, "30"},
            {"new channel: low band to 250", NewRatio, R::ID_LOW_TO, "250"},
            {"new channel: high band from 250", NewRatio, R::ID_HIGH_FROM, "250"},
            {"new channel: high band to 1000", NewRatio, R::ID_HIGH_TO, "1000"},
            {"40.7 shows as 40", Extras({40.7, 90, 100, 400}), R::ID_LOW_FROM, "40"},
            {"six values: the fourth", Extras({1, 2, 3, 4, 5, 6}), R::ID_HIGH_TO, "4"},
            {"three values: the usual bands", Extras({1, 2, 3}), R::ID_LOW_FROM, "30"},
        },
        make);
    // Spin(1) sets the points to the 1 they already have, so those rows amount to OK without a
    // change. The limits are not put in order or checked against each other: 300 is stored
    // although the band ends at 250. Select(4) is the 2000 ms line.
    RunReadBack<R>(
        {
            {"new channel: 30", NewRatio, R::ID_POINTS, Spin(1), Extra(0), 30},
            {"new channel: 1000", NewRatio, R::ID_POINTS, Spin(1), Extra(3), 1000},
            {"40.7 stored back as 40", Extras({40.7, 90, 100, 400}), R::ID_POINTS, Spin(1), Extra(0), 40},
            {"low band 300 to 250 stored as entered", NewRatio, R::ID_LOW_FROM, Spin(300), Extra(0), 300},
            {"high band upper limit", NewRatio, R::ID_HIGH_TO, Spin(800), Extra(3), 800},
            {"length", NewRatio, R::ID_LENGTH, Select(4), Param(0), 2000},
            {"points", NewRatio, R::ID_POINTS, Spin(12), Param(1), 12},
            {"parameter 3 untouched", NewRatio, R::ID_POINTS, Spin(12), Param(2), 4.5},
            {"parameter 4 untouched", NewRatio, R::ID_POINTS, Spin(12), Param(3), 6.5},
        },
        make);
    // The list of extra values becomes exactly the four limits.
    for (const std::vector<double>& stored :
         {std::vector<double>{}, std::vector<double>{1, 2, 3}, std::vector<double>{5, 6, 7, 8, 9, 10}})
    {
        SCOPED_TRACE(stored.size());
        CCompChannelSettings d;
        Extras(stored)(d);
        R dialog(nullptr);
        dialog.SetCompChSettingsToDialog(d);
        dialog.GetCompChSettingsFromDialog(d);
        // {5, 6, 7, 8, 9, 10} is cut to its first four values; the empty list and {1, 2, 3} are
        // both replaced by the four usual limits.
        const std::vector<double> expected =
            stored.size() >= 4 ? std::vector<double>{5, 6, 7, 8} : std::vector<double>{30, 250, 250, 1000};
        EXPECT_EQ(d.m_extraParameters, expected);
    }
}
} // namespace EMGFrequencyDialogsTestFile
