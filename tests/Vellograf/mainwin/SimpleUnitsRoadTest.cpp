// Units > Simple of a chart's menu on a block recorded from the simulated
// KYM366: the real dialog, answered through the toolkit's modal hook, and then
// what the user sees (the chart's axis title and values) and what is kept (the
// block's samples and units, the settings of the next recording).
#include "FrameDocumentFixture.h"

#include "../frame/DialogAnswers.h"
#include "channelfunctions/SimpleUnitsDlg.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayState.h"
#include "charts/AxisPanel.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <cmath>
#include <vector>

namespace SimpleUnitsRoadTestFile
{

namespace
{
class SimpleUnitsRoadTest : public CFrameDocumentFixture
{
protected:
    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        MakeFrame(wxSize(1000, 700));
    }
    // Chooses Units > Simple in the chart's menu, as the popped-up menu does.
    void ChooseSimple(CMainChartPanel& panel, int slot)
    {
        const std::unique_ptr<wxMenu> menu = panel.BuildChartMenu(slot);
        ASSERT_NE(menu, nullptr);
        const wxMenuItem* units = menu->FindItem(CMainChartPanel::ID_UNITS_MENU);
        ASSERT_NE(units, nullptr);
        ASSERT_NE(units->GetSubMenu(), nullptr);
        const int id = units->GetSubMenu()->FindItem("Simple");
        ASSERT_EQ(id, 11216);
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(&panel);
        panel.GetEventHandler()->ProcessEvent(event);
    }
    // Types the two points and the units' name, then OK (Cancel when refused).
    static CDialogAnswers::Answer TwoPoints(std::vector<wxString> fields, std::vector<wxString>* shown = nullptr,
                                            bool* boxes = nullptr)
    {
        return [=](wxDialog* dialog) {
            auto* units = dynamic_cast<CSimpleUnitsDlg*>(dialog);
            if (!units)
                return static_cast<int>(wxID_CANCEL);
            if (shown)
                *shown = {units->GetModeCombo()->GetValue(), units->GetRawText1()->GetValue(),
                          units->GetUnitsText1()->GetValue(), units->GetRawText2()->GetValue(),
                          units->GetUnitsText2()->GetValue()};
            if (boxes)
            {
                boxes[0] = units->GetAllBlocksCheck()->GetValue() && !units->GetAllBlocksCheck()->IsEnabled();
                boxes[1] = units->GetNewDataCheck()->GetValue() && !units->GetNewDataCheck()->IsEnabled();
            }
            units->GetRawText1()->ChangeValue(fields[0]);
            units->GetUnitsText1()->ChangeValue(fields[1]);
            units->GetRawText2()->ChangeValue(fields[2]);
            units->GetUnitsText2()->ChangeValue(fields[3]);
            units->GetNameText()->ChangeValue(fields[4]);
            return static_cast<int>(units->TransferDataFromWindow() ? wxID_OK : wxID_CANCEL);
        };
    }
    std::vector<float> Samples(size_t count)
    {
        const auto* data = Module().GetBlockList().front().FindDataChannel(0);
        std::vector<float> out;
        for (size_t i = 0; data && i < count; ++i)
            out.push_back(data->GetSample(i));
        return out;
    }
};
} // namespace

// A second of the simulated KYM366, stopped, no cursors on the chart. The two
// points raw 0 -> 10 and raw 2 -> 110 give slope (110 - 10) / 2 = 50 and
// offset 10 - 50 x 0 = 10: every stored sample v of input 0 becomes 50 v + 10
// (the channel was in the recorder's units, slope 1 and offset 0), in every
// block and the next recording, and the chart names the new units.
TEST_F(SimpleUnitsRoadTest, TwoPointsConvertTheRecordedChannel)
{
    ASSERT_NO_FATAL_FAILURE(RecordOneBlock());
    ASSERT_NO_FATAL_FAILURE(ShowEveryChannel());
    CMainChartPanel* panel = m_frame->GetProMainWindow()->GetChartPanel();
    const int slot = SlotOf(0);
    ASSERT_GE(slot, 0);
    panel->SetCurrentSlot(slot);
    CDisplayChannel* shown = m_doc->GetCurrentView().m_chart_channels[static_cast<size_t>(slot)].m_display_channel;
    ASSERT_NE(shown, nullptr);
    DisplayState().SetCursorMode(0, false);
    const CChannelUnitsSettings& next = Module().GetAcquisitionSettings().m_ain_settings[0];
    ASSERT_EQ(next.GetSlope(), 1.0);
    ASSERT_EQ(next.GetOffset(), 0.0);
    const std::vector<float> before = Samples(200);
    ASSERT_EQ(before.size(), 200u);
    const wxString axisBefore = panel->GetAxis(slot)->GetTitle();

    // Equal raw values are refused with a message; giving up changes nothing.
    CDialogAnswers answers;
    answers.answers.push_back(TwoPoints({"2", "10", "2", "110", "mmHg"}));
    ChooseSimple(*panel, slot);
    ASSERT_EQ(answers.titles, (std::vector<wxString>{"Simple Units Conversion", "Simple Units Conversion"}));
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_TRUE(answers.messages[0].Contains("raw values are equal")) << answers.messages[0];
    EXPECT_EQ(Samples(200), before);
    EXPECT_EQ(Module().GetAcquisitionSettings().m_ain_settings[0].GetSlope(), 1.0);
    EXPECT_EQ(panel->GetAxis(slot)->GetTitle(), axisBefore);

    std::vector<wxString> fields;
    bool boxes[2] = {false, false};
    answers.answers.push_back(TwoPoints({"0", "10", "2", "110", "mmHg"}, &fields, boxes));
    ChooseSimple(*panel, slot);
    // Without cursors: raw 0 and 1 in the channel's units, for every block.
    EXPECT_EQ(fields, (std::vector<wxString>{"2 point calibration", "0.000000", "0.000000", "1.000000",
                                             "1.000000"}));
    EXPECT_TRUE(boxes[0]);
    EXPECT_TRUE(boxes[1]);

    const std::vector<float> after = Samples(200);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        ASSERT_NEAR(after[i], 50.0 * before[i] + 10.0, 1e-3 * (1.0 + std::fabs(50.0 * before[i]))) << i;
    const CChannelUnitsSettings& block = Module().GetBlockList().front().GetAcquisitionSettings().m_ain_settings[0];
    EXPECT_EQ(block.GetSlope(), 50.0);
    EXPECT_EQ(block.GetOffset(), 10.0);
    EXPECT_EQ(block.GetUnits(), "mmHg");
    EXPECT_EQ(Module().GetAcquisitionSettings().m_ain_settings[0].GetSlope(), 50.0);
    EXPECT_EQ(Module().GetAcquisitionSettings().m_ain_settings[0].GetUnits(), "mmHg");
    // On the chart: the axis names the units and the trace holds converted values.
    EXPECT_EQ(panel->GetAxis(slot)->GetTitle(), "mmHg");
    EXPECT_EQ(shown->GetUnitsText(), "mmHg");
    EXPECT_NEAR(shown->GetDisplayValue(0), 50.0 * before[0] + 10.0, 1e-3 * (1.0 + std::fabs(50.0 * before[0])));
}

} // namespace SimpleUnitsRoadTestFile
