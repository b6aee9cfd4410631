// The two-point units conversion dialog on a channel of 1000 display points whose
// first 450 points hold one value and the rest another, so that the cursor means
// are known by hand. Expected slopes, offsets and ranges are worked out by hand:
// slope = (y2 - y1) / (x2 - x1), offset = y1 - slope x1, range value v in the old
// calibration -> (v - old offset) / old slope * slope + offset.
#include "channelfunctions/AdvancedUnitsConversionDialog.h"

#include "../frame/DialogAnswers.h"
#include "shared/SetupDialogBase.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/KymBaseChart.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <functional>
#include <memory>
#include <vector>

namespace AdvancedUnitsConversionDialogTestFile
{
namespace
{
class AdvancedUnitsConversionDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetDisplayState(); }
    void TearDown() override
    {
        m_dialog.reset();
        m_frame.reset();
        ResetDisplayState();
    }

    // A channel calibrated (slope, offset), shown from bottom to top, holding
    // `left` at display points below 450 and `right` from there, N points.
    void MakeChannel(double slope, double offset, double top, double bottom, float left, float right,
                     int points = 1000)
    {
        m_settings = CChannelUnitsSettings();
        m_settings.SetSlope(slope);
        m_settings.SetOffset(offset);
        m_settings.SetTop(top);
        m_settings.SetBottom(bottom);
        m_settings.SetUnits(wxS("V"));
        m_settings.SetHardwareUnits(wxS(" mV"));
        m_channel = std::make_unique<CDisplayChannel>(0u, DISPLAY_KIND_ANALOG, &m_settings);
        m_channel->OnChannelSettingsChanged();
        DisplayState().m_num_data_points = points;
        m_channel->ResetDisplayBuffer(points, 1);
        for (int i = 0; i < points; ++i)
            m_channel->AppendValue(i < 450 ? left : right);
    }
    CAdvancedUnitsConversionDialog& Open(int32_t a = -1, int32_t b = -1)
    {
        m_dialog.reset();
        if (!m_frame)
            m_frame = std::make_unique<wxFrame>(nullptr, wxID_ANY, "units");
        m_dialog = std::make_unique<CAdvancedUnitsConversionDialog>(m_frame.get());
        m_dialog->SetSettings(m_channel.get(), a, b);
        return *m_dialog;
    }
    std::vector<wxString> Shown() const
    {
        return {m_dialog->GetLeftVolts()->GetText()->GetValue(), m_dialog->GetLeftUnits()->GetText()->GetValue(),
                m_dialog->GetRightVolts()->GetText()->GetValue(), m_dialog->GetRightUnits()->GetText()->GetValue()};
    }

    CChannelUnitsSettings m_settings;
    std::unique_ptr<CDisplayChannel> m_channel;
    std::unique_ptr<wxFrame> m_frame;
    std::unique_ptr<CAdvancedUnitsConversionDialog> m_dialog;
};

void Type(CSpinDouble* field, const char* text)
{
    if (text)
        field->GetText()->ChangeValue(text);
}
} // namespace

// Each pair of cursors is a fifth of the display wide, centred on the main
// charts' cursor but kept in its part of the display.
TEST_F(AdvancedUnitsConversionDialogTest, CursorPairsFollowTheMainCursorsWithinTheirParts)
{
    struct Case
    {
        const char* name;
        int points;
        int32_t a, b;
        std::vector<float> cursors;
    };
    const Case cases[] = {
        {"no cursor range", 1000, -1, -1, {100, 300, 600, 800}},
        {"cursors near the ends", 1000, 50, 980, {100, 300, 700, 900}},
        {"right cursor in the first half", 1000, 400, 450, {300, 500, 600, 800}},
        // f = 0: both pairs without width, clamped to start at point 1.
        {"fewer than 10 points", 5, -1, -1, {1, 1, 2, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MakeChannel(2.0, 1.0, 21.0, 1.0, 3.0f, 7.0f, c.points);
        CAdvancedUnitsConversionDialog& dialog = Open(c.a, c.b);
        EXPECT_EQ(dialog.GetCursors(), c.cursors);
        EXPECT_EQ(dialog.GetChart()->GetCursorCount(), 4);
        EXPECT_EQ(dialog.GetChart()->GetNumPoints(), c.points);
    }
    // Fewer than 10 points: both means are 0, and base units show -offset / slope.
    EXPECT_EQ(Shown(), (std::vector<wxString>{"-0.5", "0", "-0.5", "0"}));
}

// The two means in base and in current units, what the user types, and what OK
// writes into the record.
TEST_F(AdvancedUnitsConversionDialogTest, TwoPointsGiveSlopeOffsetAndRange)
{
    struct Case
    {
        const char* name;
        double slope, offset, top, bottom;
        float left, right;                       // current units
        std::vector<wxString> shown;             // left volts, left units, right volts, right units
        const char *x1, *y1, *x2, *y2;           // typed (null: left as shown)
        bool units_off;
        double want_slope, want_offset, want_top, want_bottom;
        const char* want_units;
    };
    const Case cases[] = {
        // means 3 and 7 are (3 - 1) / 2 = 1 and 3 V; 0 and 100 typed: slope 100 / 2 = 50,
        // offset 0 - 50 = -50; range 21..1 is 10..0 V -> 450..-50.
        {"two-point example", 2, 1, 21, 1, 3, 7, {"1", "3", "3", "7"}, nullptr, "0", nullptr, "100", false, 50, -50,
         450, -50, "mmHg"},
        // slope (-10 - 10) / 2 = -10, offset 10 + 10 = 20; 10..0 V -> -80..20, swapped.
        {"negative slope", 2, 1, 21, 1, 3, 7, {"1", "3", "3", "7"}, nullptr, "10", nullptr, "-10", false, -10, 20, 20,
         -80, "mmHg"},
        {"equal volts keep the calibration", 2, 1, 21, 1, 3, 7, {"1", "3", "3", "7"}, "2", "0", "2", "100", false, 2, 1,
         21, 1, "mmHg"},
        // Back to base units, named as the channel's hardware names them.
        {"units off", 2, 1, 21, 1, 3, 7, {"1", "3", "3", "7"}, nullptr, nullptr, nullptr, nullptr, true, 1, 0, 10, 0,
         "mV"},
        // A channel at slope 0 has no base value to show (0), and its range cannot
        // be carried over: it stays.
        {"current slope 0", 0, 5, 10, 0, 5, 5, {"0", "5", "0", "5"}, "0", "0", "1", "2", false, 2, 0, 10, 0, "mmHg"},
        // Means beyond the fields' range are clamped, and the conversion uses the clamped values.
        {"clamped means", 1, 0, 1, 0, -2e7f, 3e7f, {"-1e+07", "-1e+07", "1e+07", "1e+07"}, nullptr, nullptr, nullptr,
         nullptr, false, 1, 0, 1, 0, "mmHg"},
        // Six significant digits shown, and the shown value is the one converted:
        // slope 1 / (2 - 1.23457), offset -1.23457 slope.
        {"six digits", 1, 0, 1, 0, 1.23456789f, 2, {"1.23457", "1.23457", "2", "2"}, nullptr, "0", nullptr, "1", false,
         1 / (2 - 1.23457), -1.23457 / (2 - 1.23457), (1 - 1.23457) / (2 - 1.23457), -1.23457 / (2 - 1.23457),
         "mmHg"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MakeChannel(c.slope, c.offset, c.top, c.bottom, c.left, c.right);
        CAdvancedUnitsConversionDialog& dialog = Open();
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(dialog.GetUnitNameText()->GetValue(), "V");
        Type(dialog.GetLeftVolts(), c.x1);
        Type(dialog.GetLeftUnits(), c.y1);
        Type(dialog.GetRightVolts(), c.x2);
        Type(dialog.GetRightUnits(), c.y2);
        dialog.GetUnitNameText()->ChangeValue("mmHg");
        if (c.units_off)
        {
            wxCommandEvent click(wxEVT_BUTTON, CAdvancedUnitsConversionDialog::ID_UNITS_OFF);
            dialog.ProcessWindowEvent(click);
            EXPECT_EQ(Shown(), (std::vector<wxString>{"0", "0", "1", "1"}));
        }
        EXPECT_TRUE(dialog.TransferDataFromWindow());
        CChannelUnitsSettings record = m_settings;
        dialog.GetSettings(record);
        EXPECT_NEAR(record.GetSlope(), c.want_slope, 1e-9);
        EXPECT_NEAR(record.GetOffset(), c.want_offset, 1e-9);
        EXPECT_NEAR(record.GetTop(), c.want_top, 1e-9);
        EXPECT_NEAR(record.GetBottom(), c.want_bottom, 1e-9);
        EXPECT_EQ(record.GetUnits(), c.want_units);
    }
}

// Dragging a left cursor past the right ones re-pairs them: the two lowest
// positions always form the left pair, and the fields follow the drag.
TEST_F(AdvancedUnitsConversionDialogTest, DraggedCursorsArePairedAgainByPosition)
{
    MakeChannel(1.0, 0.0, 10.0, 0.0, 3.0f, 7.0f);
    CAdvancedUnitsConversionDialog& dialog = Open();
    dialog.GetLeftUnits()->GetText()->ChangeValue("42");
    CkymBaseChart* chart = dialog.GetChart();
    // One pixel per display point.
    chart->ApplySize(999, 150);
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.m_x = 100;
    down.m_y = 50;
    down.m_leftDown = true;
    chart->HandleMouse(down);
    wxMouseEvent drag(wxEVT_MOTION);
    drag.m_x = 700;
    drag.m_y = 50;
    drag.m_leftDown = true;
    chart->HandleMouse(drag);
    for (int i = 0; i < 100 && dialog.GetCursors().front() != 300.0f; ++i)
        wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(dialog.GetCursors(), (std::vector<float>{300, 600, 700, 800}));
    // Left pair 300..599: 150 points of 3 and 150 of 7; right pair all 7. The
    // value typed before the drag is overwritten.
    EXPECT_EQ(Shown(), (std::vector<wxString>{"5", "5", "7", "7"}));
}

// OK is refused, with the reason shown, where the data module would apply
// nothing (no region and not all blocks, outside a recording) or where every
// sample would become one value.
TEST_F(AdvancedUnitsConversionDialogTest, OkRefusesWhatCouldNotBeAppliedOrWouldFlattenTheData)
{
    struct Case
    {
        const char* name;
        bool region_required;
        int32_t a, b;
        bool all_blocks;
        const char *y1, *x2, *y2;
        bool accepted;
        const char* message_part;
    };
    const Case cases[] = {
        {"no region, one block", true, -1, -1, false, nullptr, nullptr, nullptr, false, "No region is selected"},
        {"no region, all blocks", true, -1, -1, true, nullptr, nullptr, nullptr, true, nullptr},
        {"region, one block", true, 100, 600, false, nullptr, nullptr, nullptr, true, nullptr},
        {"recording: no region needed", false, -1, -1, false, nullptr, nullptr, nullptr, true, nullptr},
        {"equal new values", true, 100, 600, true, "4", nullptr, "4", false, "two values in the new units are equal"},
        {"equal volts and values keep the calibration", true, 100, 600, true, "4", "1", "4", true, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MakeChannel(2.0, 1.0, 21.0, 1.0, 3.0f, 7.0f);
        CDialogAnswers answers;
        CAdvancedUnitsConversionDialog& dialog = Open(c.a, c.b);
        dialog.SetRegionRequired(c.region_required);
        dialog.GetAllBlocksCheck()->SetValue(c.all_blocks);
        Type(dialog.GetLeftUnits(), c.y1);
        Type(dialog.GetRightVolts(), c.x2);
        Type(dialog.GetRightUnits(), c.y2);
        EXPECT_EQ(dialog.TransferDataFromWindow(), c.accepted);
        if (c.message_part)
        {
            ASSERT_EQ(answers.messages.size(), 1u);
            EXPECT_TRUE(answers.messages[0].Contains(c.message_part)) << answers.messages[0];
            EXPECT_EQ(answers.titles[0], "Advanced Units Conversion Dialog");
        }
        else
            EXPECT_TRUE(answers.messages.empty());
    }
}

// What the user sees when the dialog opens: the two boxes ticked, the labels and
// the unit name of the channel.
TEST_F(AdvancedUnitsConversionDialogTest, OpensWithBothBoxesTickedAndTheChannelsUnits)
{
    MakeChannel(2.0, 1.0, 21.0, 1.0, 3.0f, 7.0f);
    CAdvancedUnitsConversionDialog& dialog = Open();
    EXPECT_EQ(dialog.GetTitle(), "Advanced Units Conversion Dialog");
    EXPECT_EQ(dialog.GetId(), 10484);
    EXPECT_TRUE(dialog.IsAllBlocksChecked());
    EXPECT_TRUE(dialog.IsNextBlockChecked());
    EXPECT_EQ(dialog.GetAllBlocksCheck()->GetLabel(), "Apply units to all blocks");
    EXPECT_EQ(dialog.GetNextBlockCheck()->GetLabel(), "Apply units to the next recorded block");
    EXPECT_EQ(dialog.GetUnitNameText()->GetValue(), "V");
    std::vector<wxString> buttons;
    for (wxWindow* child : dialog.GetChildren())
        if (auto* button = dynamic_cast<wxButton*>(child))
            buttons.push_back(button->GetLabel());
    EXPECT_EQ(buttons, (std::vector<wxString>{"Units Off", "&Cancel", "&OK"}));
}

} // namespace AdvancedUnitsConversionDialogTestFile
