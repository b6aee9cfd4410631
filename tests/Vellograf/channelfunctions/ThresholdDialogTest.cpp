// The EMG threshold set-up dialog: the two parameters shown and written back,
// the threshold held to the displayed range of the source channel, and the
// level line that follows the threshold and sets it when dragged. Expected
// values are the percentages of the range worked out by hand.
#include "channelfunctions/ThresholdDialog.h"

#include "SetupDialogHarness.h"
#include "SpinDoubleActions.h"
#include "analysis/CompChannelSettings.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/ChartEvents.h"
#include "charts/KymBaseChart.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

namespace ThresholdDialogTestFile
{
using D = ThresholdDialog;
using namespace setup_harness;

auto Stored(double threshold, double ms)
{
    return [threshold, ms](CCompChannelSettings& d) {
        d.m_functionType = 25;
        d.m_functionOption = 3;
        d.m_parameters[0] = threshold;
        d.m_parameters[1] = ms;
        d.m_parameters[2] = 5.5;
        d.m_extraParameters = {1, 2};
    };
}

TEST(ThresholdDialog, WithoutSourceChannelBothParametersGoBackAndForth)
{
    const auto make = [] { return new D(nullptr); };
    RunFill<D>({{"12.7 ms shows as 12", Stored(0.5, 12.7), D::ID_SUPPRESSION, "12"}}, make);
    RunReadBack<D>(
        {
            {"12.7 ms stored back as 12", Stored(0.5, 12.7), D::ID_SUPPRESSION, Spin(12), Param(1), 12},
            {"threshold kept", Stored(0.5, 12.7), D::ID_SUPPRESSION, Spin(12), Param(0), 0.5},
            {"typed threshold", Stored(0.5, 0), D::ID_THRESHOLD, TypeNumber("-250000.5"), Param(0), -250000.5},
            {"threshold beyond a million is held to it", Stored(0.5, 0), D::ID_THRESHOLD, TypeNumber("3e6"),
             Param(0), 1e6},
            {"suppression", Stored(0.5, 0), D::ID_SUPPRESSION, Spin(40), Param(1), 40},
            {"parameter 3 untouched", Stored(0.5, 0), D::ID_SUPPRESSION, Spin(40), Param(2), 5.5},
        },
        make);
    D dialog(nullptr);
    CCompChannelSettings d;
    Stored(0.5, 0)(d);
    dialog.SetCompChSettingsToDialog(d, nullptr);
    EXPECT_FALSE(dialog.GetChart()->IsShown());
}

// A displayed channel over bottom..top with a few samples.
struct Trace
{
    CChannelUnitsSettings units;
    CDisplayChannel channel;
    int32_t saved;

    Trace(double top, double bottom) : channel(0, DISPLAY_KIND_ANALOG, &units)
    {
        units.SetTop(top);
        units.SetBottom(bottom);
        channel.ResetDisplayBuffer(100, 1);
        for (int i = 0; i < 100; ++i)
            channel.AppendValue(static_cast<float>(bottom + (top - bottom) * i / 100.0));
        saved = DisplayState().m_num_data_points;
        DisplayState().m_num_data_points = 100;
    }
    ~Trace() { DisplayState().m_num_data_points = saved; }
};

double Threshold(D& dialog)
{
    CCompChannelSettings back;
    dialog.GetCompChSettingsFromDialog(back);
    return back.m_parameters[0];
}

TEST(ThresholdDialog, LevelLineFollowsTheThresholdWithinTheDisplayedRange)
{
    // Range 10..20: value v is (v - 10) x 10 % of it, height (p - 50) / 50.
    struct Row
    {
        const char* name;
        double stored;
        double shown;  // the threshold the control holds
        float height;  // the line at fill time
    };
    const Row rows[] = {
        {"in range: 15 is 50 %", 15, 15, 0.0f},
        {"17.5 is 75 %", 17.5, 17.5, 0.5f},
        {"above the range: held to 20, line at 99 %", 30, 20, 0.98f},
        {"below the range: held to 10, line at 1 %", -5, 10, -0.98f},
        {"fresh definition over a range above 0 shows the bottom", 0, 10, -0.98f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Trace trace(20.0, 10.0);
        CCompChannelSettings d;
        Stored(row.stored, 3)(d);
        D dialog(nullptr);
        dialog.SetCompChSettingsToDialog(d, &trace.channel);
        EXPECT_TRUE(dialog.GetChart()->IsShown());
        EXPECT_EQ(dialog.GetChart()->GetCursorMode(), 2);
        EXPECT_EQ(dialog.GetChart()->GetCursorCount(), 1);
        EXPECT_NEAR(Threshold(dialog), row.shown, 1e-9);
        EXPECT_NEAR(dialog.GetLineHeight(), row.height, 1e-6);
    }

    // Typing a threshold moves the line; the control's arrows step a twentieth.
    Trace trace(20.0, 10.0);
    CCompChannelSettings d;
    Stored(15, 3)(d);
    D dialog(nullptr);
    dialog.SetCompChSettingsToDialog(d, &trace.channel);
    auto* spin = dynamic_cast<CSpinDouble*>(wxWindow::FindWindowById(D::ID_THRESHOLD, &dialog));
    ASSERT_NE(spin, nullptr);
    spin->GetText()->SetValue(wxS("12"));
    EXPECT_NEAR(dialog.GetLineHeight(), -0.6f, 1e-6);
    wxKeyEvent up(wxEVT_KEY_DOWN);
    up.m_keyCode = WXK_UP;
    spin->GetText()->ProcessWindowEvent(up);
    EXPECT_NEAR(Threshold(dialog), 12.5, 1e-9);
    EXPECT_NEAR(dialog.GetLineHeight(), -0.5f, 1e-6);
}

TEST(ThresholdDialog, DraggingTheLineSetsTheThresholdBetweenOneAnd99Percent)
{
    struct Row
    {
        const char* name;
        float dragged; // height the chart reports
        double threshold;
        float height;  // where the line is put back
    };
    // Range -1..3 (4 units): p % is -1 + 0.04 p.
    const Row rows[] = {
        {"middle", 0.0f, 1.0, 0.0f},
        {"a quarter up", -0.5f, 0.0, -0.5f},
        {"above the top: 99 %", 1.3f, 2.96, 0.98f},
        {"below the bottom: 1 %", -1.4f, -0.96, -0.98f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Trace trace(3.0, -1.0);
        CCompChannelSettings d;
        Stored(0, 3)(d);
        D dialog(nullptr);
        dialog.SetCompChSettingsToDialog(d, &trace.channel);
        // What the chart does at the end of a drag of its line.
        dialog.GetChart()->m_cursor_pos[0] = row.dragged;
        wxCommandEvent moved(wxEVT_CHART_CURSOR_MOVED, D::ID_CHART);
        dialog.GetChart()->ProcessWindowEvent(moved);
        EXPECT_NEAR(Threshold(dialog), row.threshold, 1e-5);
        EXPECT_NEAR(dialog.GetLineHeight(), row.height, 1e-6);
    }
}

TEST(ThresholdDialog, RangeOfNoHeightKeepsTheFullThresholdRange)
{
    Trace trace(2.0, 2.0);
    CCompChannelSettings d;
    Stored(7.25, 3)(d);
    D dialog(nullptr);
    dialog.SetCompChSettingsToDialog(d, &trace.channel);
    EXPECT_EQ(Threshold(dialog), 7.25);
    EXPECT_EQ(dialog.GetLineHeight(), 0.0f);
    dialog.GetChart()->m_cursor_pos[0] = 0.7f;
    wxCommandEvent moved(wxEVT_CHART_CURSOR_MOVED, D::ID_CHART);
    dialog.GetChart()->ProcessWindowEvent(moved);
    EXPECT_EQ(Threshold(dialog), 7.25);
}
} // namespace ThresholdDialogTestFile
