// The simple units conversion dialog in its two forms and three modes. The
// channel record is calibrated slope 2, offset 1 (units = 2 raw + 1) unless a
// test says otherwise; every expected slope and offset is worked out by hand:
// two points (r1, u1), (r2, u2) give slope (u2 - u1) / (r2 - r1) and offset
// u1 - slope r1.
#include "channelfunctions/SimpleUnitsDlg.h"

#include "../frame/DialogAnswers.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>
#include <vector>

namespace SimpleUnitsDlgTestFile
{
namespace
{
class SimpleUnitsDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetDisplayState();
        m_settings.SetSlope(2.0);
        m_settings.SetOffset(1.0);
        m_settings.SetUnits(wxS("mmHg"));
        m_settings.SetHardwareUnits(wxS(" V"));
        m_frame = std::make_unique<wxFrame>(nullptr, wxID_ANY, "units");
    }
    void TearDown() override
    {
        m_dialog.reset();
        m_channel.reset();
        m_frame.reset();
        ResetDisplayState();
    }
    CSimpleUnitsDlg& OpenForRecord()
    {
        m_dialog = std::make_unique<CSimpleUnitsDlg>(m_frame.get(), &m_settings);
        return *m_dialog;
    }
    // A channel of 1000 display points holding `first` below point 500 and
    // `second` from there on.
    CSimpleUnitsDlg& OpenForChannel(int start, int end, float first, float second)
    {
        m_channel = std::make_unique<CDisplayChannel>(0u, DISPLAY_KIND_ANALOG, &m_settings);
        m_channel->ResetDisplayBuffer(1000, 1);
        m_channel->AppendValue(first, 500);
        m_channel->AppendValue(second, 500);
        m_dialog = std::make_unique<CSimpleUnitsDlg>(m_frame.get(), m_channel.get(), start, end);
        return *m_dialog;
    }
    // Chooses the mode in the combo box as the user does.
    void Pick(int mode)
    {
        wxComboBox* combo = m_dialog->GetModeCombo();
        combo->SetSelection(mode);
        wxCommandEvent event(wxEVT_COMBOBOX, CSimpleUnitsDlg::ID_MODE);
        event.SetEventObject(combo);
        event.SetInt(mode);
        combo->ProcessWindowEvent(event);
    }
    std::vector<wxString> Fields() const
    {
        return {m_dialog->GetRawText1()->GetValue(), m_dialog->GetUnitsText1()->GetValue(),
                m_dialog->GetRawText2()->GetValue(), m_dialog->GetUnitsText2()->GetValue()};
    }
    void Type(const std::vector<wxString>& raws, const std::vector<wxString>& units)
    {
        if (raws.size() == 2)
        {
            m_dialog->GetRawText1()->ChangeValue(raws[0]);
            m_dialog->GetRawText2()->ChangeValue(raws[1]);
        }
        if (!units.empty())
            m_dialog->GetUnitsText1()->ChangeValue(units[0]);
        if (units.size() > 1)
            m_dialog->GetUnitsText2()->ChangeValue(units[1]);
    }

    CChannelUnitsSettings m_settings;
    std::unique_ptr<CDisplayChannel> m_channel;
    std::unique_ptr<wxFrame> m_frame;
    std::unique_ptr<CSimpleUnitsDlg> m_dialog;
};
} // namespace

// The record's form offers the units for every block only, and the two points
// start at raw 0 and 1, units offset and offset + slope.
TEST_F(SimpleUnitsDlgTest, RecordFormWarnsAndStartsFromTheRecordsConversion)
{
    CSimpleUnitsDlg& dialog = OpenForRecord();
    EXPECT_EQ(dialog.GetTitle(), "Simple Units Conversion");
    EXPECT_EQ(dialog.GetId(), 17074);
    EXPECT_EQ(dialog.GetModeCombo()->GetValue(), "2 point calibration");
    EXPECT_EQ(dialog.GetWarning()->GetLabel(), "Warning!!! No blocks selected. Units will apply to All Blocks");
    for (wxCheckBox* check : {dialog.GetAllBlocksCheck(), dialog.GetNewDataCheck()})
    {
        EXPECT_TRUE(check->GetValue());
        EXPECT_FALSE(check->IsEnabled());
    }
    EXPECT_EQ(Fields(), (std::vector<wxString>{"0.000000", "1.000000", "1.000000", "3.000000"}));
    EXPECT_EQ(dialog.GetLabel1()->GetLabel(), "Value at Cursor 1:");
    EXPECT_EQ(dialog.GetNameText()->GetValue(), "mmHg");
}

// With a cursor pair the two points are the channel's values at the cursors,
// in raw terms (5 - 1) / 2 = 2 and (9 - 1) / 2 = 4; a missing cursor falls back
// to the record's form.
TEST_F(SimpleUnitsDlgTest, ChartFormTakesThePointsAtTheCursors)
{
    {
        CSimpleUnitsDlg& dialog = OpenForChannel(100, 600, 5.0f, 9.0f);
        EXPECT_EQ(Fields(), (std::vector<wxString>{"2.000000", "5.000000", "4.000000", "9.000000"}));
        EXPECT_TRUE(dialog.GetWarning()->GetLabel().empty());
        EXPECT_TRUE(dialog.GetNewDataCheck()->GetValue());
        EXPECT_TRUE(dialog.GetNewDataCheck()->IsEnabled());
        EXPECT_FALSE(dialog.GetAllBlocksCheck()->GetValue());
        EXPECT_TRUE(dialog.GetAllBlocksCheck()->IsEnabled());
    }
    {
        CSimpleUnitsDlg& dialog = OpenForChannel(100, -1, 5.0f, 9.0f);
        EXPECT_EQ(Fields(), (std::vector<wxString>{"0.000000", "1.000000", "1.000000", "3.000000"}));
        EXPECT_FALSE(dialog.GetWarning()->GetLabel().empty());
        EXPECT_TRUE(dialog.GetAllBlocksCheck()->GetValue());
        EXPECT_FALSE(dialog.GetAllBlocksCheck()->IsEnabled());
    }
    // Slope 3: the raw value 1/3 is shown with six decimals, and the units value
    // follows from the rounded raw value: 3 x 0.333333 = 0.999999.
    m_settings.SetSlope(3.0);
    m_settings.SetOffset(0.0);
    OpenForChannel(100, 600, 1.0f, 1.0f);
    EXPECT_EQ(Fields(), (std::vector<wxString>{"0.333333", "0.999999", "0.333333", "0.999999"}));

    // A raw value of six decimals is shown whole, not cut by the field's edge.
    m_settings.SetSlope(1.0);
    OpenForChannel(100, 600, -1.329597f, -2372.165f);
    for (wxTextCtrl* raw : {m_dialog->GetRawText1(), m_dialog->GetRawText2()})
    {
        const int needed = raw->GetSizeFromTextSize(raw->GetTextExtent(raw->GetValue()).x).x;
        EXPECT_GE(raw->GetSize().x, needed) << raw->GetValue();
    }
}

// Each mode's entries, then OK: the conversion the opener reads.
TEST_F(SimpleUnitsDlgTest, EachModeGivesTheConversionEntered)
{
    struct Case
    {
        const char* what;
        int mode;
        std::vector<wxString> raws, units;
        double slope, offset;
    };
    const std::vector<Case> cases = {
        {"raw 0 -> 0, raw 1 -> 100", 0, {"0", "1"}, {"0", "100"}, 100.0, 0.0},
        {"raw 2 -> 10, raw 4 -> 30", 0, {"2", "4"}, {"10", "30"}, 10.0, -10.0},
        {"falling line", 0, {"-1", "3"}, {"8", "0"}, -2.0, 6.0},
        {"nothing typed", 0, {}, {}, 2.0, 1.0},
        {"slope and offset", 1, {}, {"2.5", "-3"}, 2.5, -3.0},
        {"offset only", 2, {}, {"5"}, 2.0, -5.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CSimpleUnitsDlg& dialog = OpenForRecord();
        if (c.mode != 0)
            Pick(c.mode);
        Type(c.raws, c.units);
        dialog.GetNameText()->ChangeValue("kPa");
        CDialogAnswers answers;
        ASSERT_TRUE(dialog.TransferDataFromWindow());
        EXPECT_TRUE(answers.messages.empty());
        dialog.ComputeConversion();
        EXPECT_NEAR(dialog.GetSlope(), c.slope, 1e-12);
        EXPECT_NEAR(dialog.GetOffset(), c.offset, 1e-12);
        EXPECT_EQ(dialog.GetUnitsName(), "kPa");
    }
    // The record is the opener's to change.
    EXPECT_EQ(m_settings.GetSlope(), 2.0);
    EXPECT_EQ(m_settings.GetOffset(), 1.0);
    EXPECT_EQ(m_settings.GetUnits(), "mmHg");
}

// Entries that give no conversion, or are not numbers, are refused with a
// message naming the fault; the dialog's conversion stays as it was.
TEST_F(SimpleUnitsDlgTest, EqualPointsAndWordsAreRefused)
{
    struct Case
    {
        const char* what;
        int mode;
        std::vector<wxString> raws, units;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"equal raw values", 0, {"1", "1"}, {"0", "100"}, "raw values are equal"},
        {"points a hundred-thousandth apart", 0, {"1", "1.00001"}, {"5", "5"}, "two points are equal"},
        {"equal units values", 0, {"0", "1"}, {"5", "5"}, "units values are equal"},
        {"a word for a raw value", 0, {"abc", "1"}, {"0", "100"}, "The first raw value is not a number: \"abc\""},
        {"a number followed by letters", 0, {"0", "1"}, {"0", "12 mV"}, "The second units value is not a number"},
        {"slope 0", 1, {}, {"0", "3"}, "slope of 0"},
        {"a word for the offset", 1, {}, {"2", "x1"}, "The offset is not a number"},
        {"an empty offset", 2, {}, {""}, "The offset is not a number"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CSimpleUnitsDlg& dialog = OpenForRecord();
        if (c.mode != 0)
            Pick(c.mode);
        Type(c.raws, c.units);
        CDialogAnswers answers;
        EXPECT_FALSE(dialog.TransferDataFromWindow());
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_TRUE(answers.messages[0].Contains(c.message)) << answers.messages[0];
        EXPECT_EQ(dialog.GetSlope(), 2.0);
        EXPECT_EQ(dialog.GetOffset(), 1.0);
    }
}

// Switching modes takes over what the mode shown held; "offset only" hides the
// second row and shows the value the conversion subtracts.
TEST_F(SimpleUnitsDlgTest, SwitchingModesCarriesTheEntriesOver)
{
    CSimpleUnitsDlg& dialog = OpenForRecord();
    Type({"0", "1"}, {"0", "100"});
    Pick(CSimpleUnitsDlg::MODE_SLOPE_OFFSET);
    EXPECT_EQ(dialog.GetLabel1()->GetLabel(), "Slope");
    EXPECT_EQ(dialog.GetLabel2()->GetLabel(), "Offset");
    EXPECT_FALSE(dialog.GetRawText1()->IsShown());
    EXPECT_FALSE(dialog.GetRawText2()->IsShown());
    EXPECT_EQ(dialog.GetUnitsText1()->GetValue(), "100.000000");
    EXPECT_EQ(dialog.GetUnitsText2()->GetValue(), "0.000000");

    // Slope 2 and "5" in "offset only": units = 2 raw - 5, shown as 5 again.
    dialog.GetUnitsText1()->ChangeValue("2");
    Pick(CSimpleUnitsDlg::MODE_OFFSET_ONLY);
    EXPECT_EQ(dialog.GetLabel1()->GetLabel(), "Mean Value between Cursor");
    EXPECT_FALSE(dialog.GetUnitsText2()->IsShown());
    EXPECT_FALSE(dialog.GetLabel2()->IsShown());
    dialog.GetUnitsText1()->ChangeValue("5");
    Pick(CSimpleUnitsDlg::MODE_SLOPE_OFFSET);
    EXPECT_EQ(dialog.GetUnitsText2()->GetValue(), "-5.000000");
    Pick(CSimpleUnitsDlg::MODE_OFFSET_ONLY);
    EXPECT_EQ(dialog.GetUnitsText1()->GetValue(), "5.000000");
    dialog.ComputeConversion();
    EXPECT_EQ(dialog.GetSlope(), 2.0);
    EXPECT_EQ(dialog.GetOffset(), -5.0);

    // Back in two points: raw 0 and 1 give -5 and -3.
    Pick(CSimpleUnitsDlg::MODE_TWO_POINTS);
    EXPECT_TRUE(dialog.GetRawText1()->IsShown());
    EXPECT_TRUE(dialog.GetUnitsText2()->IsShown());
    EXPECT_EQ(Fields(), (std::vector<wxString>{"0.000000", "-5.000000", "1.000000", "-3.000000"}));

    // A word typed before switching keeps the value it replaced.
    dialog.GetUnitsText2()->ChangeValue("lots");
    Pick(CSimpleUnitsDlg::MODE_SLOPE_OFFSET);
    EXPECT_EQ(dialog.GetUnitsText1()->GetValue(), "2.000000");
    EXPECT_EQ(dialog.GetUnitsText2()->GetValue(), "-5.000000");
}

// "Units Off" returns to the recorder's own units: slope 1, offset 0 and the
// base units' name.
TEST_F(SimpleUnitsDlgTest, UnitsOffReturnsToTheBaseUnits)
{
    CSimpleUnitsDlg& dialog = OpenForRecord();
    Type({"0", "1"}, {"0", "100"});
    ClickButton(&dialog, CSimpleUnitsDlg::ID_UNITS_OFF);
    EXPECT_EQ(Fields(), (std::vector<wxString>{"0.000000", "0.000000", "1.000000", "1.000000"}));
    EXPECT_EQ(dialog.GetNameText()->GetValue(), "V");
    ASSERT_TRUE(dialog.TransferDataFromWindow());
    dialog.ComputeConversion();
    EXPECT_EQ(dialog.GetSlope(), 1.0);
    EXPECT_EQ(dialog.GetOffset(), 0.0);
    EXPECT_EQ(dialog.GetUnitsName(), "V");
}

} // namespace SimpleUnitsDlgTestFile
