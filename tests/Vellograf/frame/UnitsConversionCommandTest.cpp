// Units > Advanced of a main chart's menu on a chart recording of two blocks of
// 10 s at 256 samples per second (block b's channel 0 holds 1000 b + i at sample
// i), all 20 s on show: the real dialog is answered through the toolkit's modal
// hook, and the test reads what the user sees afterwards (the chart's axis and
// values) and what is kept (the blocks' samples and units, the settings of the
// next recording).
#include "frame/MainFrame.h"
#include "mainwin/ProMainWindow.h"

#include "DialogAnswers.h"
#include "SweepDocumentFixture.h"
#include "channelfunctions/AdvancedUnitsConversionDialog.h"
#include "shared/SetupDialogBase.h"
#include "charts/AxisPanel.h"
#include "channels/DisplayState.h"
#include "datamodule/DataModule.h"
#include "kymBase/datamodule/CountingBlocks.h"
#include "kymBase/datamodule/RecordingOracle.h"
#include "mainwin/MainChartPanel.h"
#include "shared/MainWinChView.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <vector>

namespace UnitsConversionCommandTestFile
{
namespace
{
class UnitsConversionCommandTest : public CSweepDocumentFixture
{
protected:
    static constexpr double RATE = 256.0;
    static constexpr int POINTS = 2560;

    void SetUp() override
    {
        CSweepDocumentFixture::SetUp();
        // Analog input 0, which the blocks hold, in base units ("Volt").
        RecordTwoChartBlocks(RATE, POINTS, [](CAcquisitionSettings& settings) {
            settings.m_ain_settings.assign(1, CChannelUnitsSettings());
        });
        m_window = m_frame->GetProMainWindow();
        auto& charts = m_doc->GetCurrentView().m_chart_channels;
        charts.assign(1, Dspl_Channel_info(0));
        for (CDisplayChannel& display : Module().GetDisplayChannels())
            if (display.GetKind() == DISPLAY_KIND_ANALOG && display.GetNumber() == 0)
                charts[0].m_display_channel = &display;
        m_window->GetChartPanel()->ChangeView();
        ShowFromStart(20.0);
        ASSERT_EQ(DisplayState().m_num_data_points, 2 * POINTS);
        m_panel = m_window->GetChartPanel();
        m_panel->SetCurrentSlot(0);
        m_shown = m_doc->GetCurrentView().m_chart_channels[0].m_display_channel;
        ASSERT_NE(m_shown, nullptr);
    }
    // Chooses the item of the chart menu's Units submenu, as the popped-up menu
    // does; the item must carry the command id the panel answers.
    void ChooseInUnitsMenu(const wxString& label, int expectedId)
    {
        const std::unique_ptr<wxMenu> menu = m_panel->BuildChartMenu(0);
        ASSERT_NE(menu, nullptr);
        const wxMenuItem* units = menu->FindItem(CMainChartPanel::ID_UNITS_MENU);
        ASSERT_NE(units, nullptr);
        ASSERT_NE(units->GetSubMenu(), nullptr);
        const int id = units->GetSubMenu()->FindItem(label);
        ASSERT_EQ(id, expectedId);
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_panel);
        m_panel->GetEventHandler()->ProcessEvent(event);
    }
    void ChooseAdvanced() { ChooseInUnitsMenu("Advanced", CMainChartPanel::ID_ADVANCED_UNITS); }
    // Fills the dialog as the user would, then presses OK (refused OK: Cancel).
    CDialogAnswers::Answer Convert(bool allBlocks, const char* leftUnits, const char* rightUnits, const char* name,
                                   std::vector<wxString>* shown = nullptr)
    {
        return [=](wxDialog* dialog) {
            auto* units = dynamic_cast<CAdvancedUnitsConversionDialog*>(dialog);
            if (!units)
                return static_cast<int>(wxID_CANCEL);
            if (shown)
                *shown = {units->GetLeftVolts()->GetText()->GetValue(), units->GetLeftUnits()->GetText()->GetValue(),
                          units->GetRightVolts()->GetText()->GetValue(),
                          units->GetRightUnits()->GetText()->GetValue()};
            units->GetAllBlocksCheck()->SetValue(allBlocks);
            units->GetLeftUnits()->GetText()->ChangeValue(leftUnits);
            units->GetRightUnits()->GetText()->ChangeValue(rightUnits);
            units->GetUnitNameText()->ChangeValue(name);
            return static_cast<int>(units->TransferDataFromWindow() ? wxID_OK : wxID_CANCEL);
        };
    }
    float Sample(int block, int i)
    {
        auto it = Module().GetBlockList().begin();
        std::advance(it, block);
        return it->FindDataChannel(0)->GetSample(static_cast<size_t>(i));
    }
    const CChannelUnitsSettings& BlockUnits(int block)
    {
        auto it = Module().GetBlockList().begin();
        std::advance(it, block);
        return it->GetAcquisitionSettings().m_ain_settings[0];
    }

    CProMainWindow* m_window = nullptr;
    CMainChartPanel* m_panel = nullptr;
    CDisplayChannel* m_shown = nullptr;
    CDialogAnswers m_dialogs;
};
} // namespace

// Cursors at 5 s and 12.5 s: the pairs stand at 768..1792 and 3072..4096 of the
// 5120 display points (a fifth of the display wide, the right pair kept in the
// second half), so the means are (768 + 1791) / 2 = 1279.5 and, in block 1,
// 1000 + (512 + 1535) / 2 = 2023.5. Typing 0 and 100 gives slope 100 / 744 and
// offset -1279.5 x 100 / 744, applied to block 0 (under the first cursor) and to
// the next recording, and shown on the chart.
TEST_F(UnitsConversionCommandTest, AdvancedConvertsTheBlockUnderTheCursorsAndTheNextRecording)
{
    DisplayState().SetCursors(1280, 3200);
    const double top = m_shown->GetYMax();
    const double bottom = m_shown->GetYMin();
    std::vector<wxString> shown;
    m_dialogs.answers = {Convert(false, "0", "100", "mmHg", &shown)};
    ChooseAdvanced();
    ASSERT_EQ(m_dialogs.titles, (std::vector<wxString>{"Advanced Units Conversion Dialog"}));
    EXPECT_EQ(shown, (std::vector<wxString>{"1279.5", "1279.5", "2023.5", "2023.5"}));

    const double slope = 100.0 / 744.0;
    const double offset = -1279.5 * slope;
    EXPECT_NEAR(BlockUnits(0).GetSlope(), slope, 1e-12);
    EXPECT_NEAR(BlockUnits(0).GetOffset(), offset, 1e-9);
    EXPECT_EQ(BlockUnits(0).GetUnits(), "mmHg");
    EXPECT_NEAR(Sample(0, 10), 10 * slope + offset, 1e-3);
    EXPECT_NEAR(Sample(0, 2000), 2000 * slope + offset, 1e-3);
    // Block 1 is as recorded.
    EXPECT_EQ(BlockUnits(1).GetSlope(), 1.0);
    EXPECT_EQ(Sample(1, 0), 1000.0f);
    // The next recording takes the new units.
    const CChannelUnitsSettings& next = Module().GetAcquisitionSettings().m_ain_settings[0];
    EXPECT_NEAR(next.GetSlope(), slope, 1e-12);
    EXPECT_EQ(next.GetUnits(), "mmHg");

    // On the chart: the axis names the units and spans the old range in them,
    // and the trace holds the converted values.
    EXPECT_EQ(m_panel->GetAxis(0)->GetTitle(), "mmHg");
    EXPECT_NEAR(m_panel->GetAxis(0)->GetMaximum(), top * slope + offset, 1e-6);
    EXPECT_NEAR(m_panel->GetAxis(0)->GetMinimum(), bottom * slope + offset, 1e-6);
    EXPECT_NEAR(m_shown->GetDisplayValue(10), 10 * slope + offset, 1e-3);
    EXPECT_EQ(m_shown->GetUnitsText(), "mmHg");
}

// Without cursors, and with "Apply units to all blocks" unticked, there is no
// block to convert: OK says so and the dialog stays; ticked, every block is
// converted.
TEST_F(UnitsConversionCommandTest, WithoutCursorsOnlyAllBlocksCanBeConverted)
{
    DisplayState().SetCursorMode(0, false);
    int32_t a = 0, b = 0;
    m_panel->GetCursorIndexRange(a, b);
    ASSERT_EQ(a, -1);

    // Refused, then the user gives up.
    m_dialogs.answers = {Convert(false, "0", "100", "mmHg"), CDialogAnswers::Reply(wxID_OK)};
    ChooseAdvanced();
    ASSERT_EQ(m_dialogs.messages.size(), 1u);
    EXPECT_TRUE(m_dialogs.messages[0].Contains("No region is selected")) << m_dialogs.messages[0];
    EXPECT_TRUE(m_dialogs.messages[0].Contains("Apply units to all blocks")) << m_dialogs.messages[0];
    for (int block = 0; block < 2; ++block)
    {
        EXPECT_EQ(BlockUnits(block).GetSlope(), 1.0);
        EXPECT_EQ(Sample(block, 10), 1000.0f * block + 10);
    }
    EXPECT_EQ(Module().GetAcquisitionSettings().m_ain_settings[0].GetSlope(), 1.0);
    EXPECT_NE(m_panel->GetAxis(0)->GetTitle(), "mmHg");

    // All blocks: no cursor needed. The pairs stand at 512..1536 and 3072..4096
    // (N = 5120, f = 512, the left centre at 1024, the right at 3584), so the
    // means are 1023.5 and 2023.5: slope 100 / 1000.
    std::vector<wxString> shown;
    m_dialogs.messages.clear();
    m_dialogs.answers = {Convert(true, "0", "100", "mmHg", &shown)};
    ChooseAdvanced();
    EXPECT_TRUE(m_dialogs.messages.empty());
    EXPECT_EQ(shown, (std::vector<wxString>{"1023.5", "1023.5", "2023.5", "2023.5"}));
    for (int block = 0; block < 2; ++block)
    {
        EXPECT_NEAR(BlockUnits(block).GetSlope(), 0.1, 1e-12);
        EXPECT_NEAR(Sample(block, 10), (1000.0 * block + 10 - 1023.5) * 0.1, 1e-3);
    }
    EXPECT_EQ(m_panel->GetAxis(0)->GetTitle(), "mmHg");
}

// Cancel after editing every field changes nothing: not the blocks, not the
// settings, not the chart.
TEST_F(UnitsConversionCommandTest, CancelChangesNothing)
{
    DisplayState().SetCursors(1280, 3200);
    const wxString title = m_panel->GetAxis(0)->GetTitle();
    m_dialogs.answers = {[](wxDialog* dialog) {
        auto* units = dynamic_cast<CAdvancedUnitsConversionDialog*>(dialog);
        if (units)
        {
            for (CSpinDouble* field :
                 {units->GetLeftVolts(), units->GetLeftUnits(), units->GetRightVolts(), units->GetRightUnits()})
                field->GetText()->ChangeValue("7");
            units->GetUnitNameText()->ChangeValue("mmHg");
            units->GetAllBlocksCheck()->SetValue(false);
        }
        return static_cast<int>(wxID_CANCEL);
    }};
    ChooseAdvanced();
    ASSERT_EQ(m_dialogs.titles.size(), 1u);
    for (int block = 0; block < 2; ++block)
    {
        EXPECT_EQ(BlockUnits(block).GetSlope(), 1.0);
        EXPECT_EQ(Sample(block, 10), 1000.0f * block + 10);
    }
    EXPECT_EQ(Module().GetAcquisitionSettings().m_ain_settings[0].GetUnits(), m_shown->GetUnitsText());
    EXPECT_EQ(m_panel->GetAxis(0)->GetTitle(), title);
}

// Units > Off (all blocks) after block 0 was converted: every block and the
// next recording are back in the recorder's own units, the samples read as
// recorded (1000 b + i) and the axis spans what it showed before the conversion.
TEST_F(UnitsConversionCommandTest, OffAllBlocksReturnsEveryBlockToTheRecordersUnits)
{
    DisplayState().SetCursors(1280, 3200);
    const double top = m_shown->GetYMax();
    const double bottom = m_shown->GetYMin();
    m_dialogs.answers = {Convert(false, "0", "100", "mmHg")};
    ChooseAdvanced();
    ASSERT_EQ(BlockUnits(0).GetUnits(), "mmHg");
    const wxString base = BlockUnits(0).GetHardwareUnits().Strip(wxString::leading);

    ChooseInUnitsMenu("Off (all blocks)", 11219);
    EXPECT_TRUE(m_dialogs.messages.empty());
    for (int block = 0; block < 2; ++block)
    {
        EXPECT_EQ(BlockUnits(block).GetSlope(), 1.0) << block;
        EXPECT_EQ(BlockUnits(block).GetOffset(), 0.0) << block;
        EXPECT_EQ(BlockUnits(block).GetUnits(), base) << block;
        EXPECT_NEAR(Sample(block, 10), 1000.0 * block + 10, 1e-3) << block;
    }
    const CChannelUnitsSettings& next = Module().GetAcquisitionSettings().m_ain_settings[0];
    EXPECT_EQ(next.GetSlope(), 1.0);
    EXPECT_EQ(next.GetUnits(), base);
    EXPECT_NEAR(m_panel->GetAxis(0)->GetMaximum(), top, 1e-6);
    EXPECT_NEAR(m_panel->GetAxis(0)->GetMinimum(), bottom, 1e-6);
    EXPECT_NEAR(m_shown->GetDisplayValue(10), 10.0, 1e-3);
}

} // namespace UnitsConversionCommandTestFile
