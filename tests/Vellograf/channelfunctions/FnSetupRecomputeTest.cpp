// Channel functions set up from the main chart's menu on a recorded document, as
// the user does it: the dialog opens through the dispatcher, and what it stores
// is what the recomputed channel uses. Blocks hold 1000 b + i at sample i.
#include "frame/MainFrame.h"
#include "mainwin/ProMainWindow.h"

#include "../frame/DialogAnswers.h"
#include "../mainwin/ChartMenuChoice.h"
#include "../frame/ScriptedFrameFixture.h"
#include "analysis/CompChannelSettings.h"
#include "channelfunctions/AutoCorellationDialog.h"
#include "channelfunctions/BaselineSetupDialog.h"
#include "channels/DisplayState.h"
#include "charts/KymBaseChart.h"
#include "datamodule/DataModule.h"
#include "kymBase/datamodule/CountingBlocks.h"
#include "kymBase/datamodule/RecordingOracle.h"
#include "mainwin/MainChartPanel.h"
#include "shared/MainWinChView.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/spinctrl.h>

namespace FnSetupRecomputeTestFile
{
namespace
{
class FnSetupRecomputeTest : public CScriptedFrameFixture
{
protected:
    void SetUp() override
    {
        CScriptedFrameFixture::SetUp();
        m_panel = m_frame->GetProMainWindow()->GetChartPanel();
        ASSERT_NE(m_panel, nullptr);
    }
    // The blocks with analog channel 0 and the given computed channels shown.
    void Open(const std::vector<CCompChannelSettings>& computed, double speed)
    {
        CAcquisitionSettings settings = Module().GetAcquisitionSettings();
        recording_oracle::SelectThreeChannels(settings, speed);
        // Analog input 0 holds the blocks' counts.
        if (settings.GetAnalogUnitsSettings().empty())
            settings.GetAnalogUnitsSettings().resize(1);
        settings.GetAnalogUnitsSettings()[0].SetModeIndex(0);
        settings.GetAnalogUnitsSettings()[0].SetTitle("Counts");
        for (const CCompChannelSettings& d : computed)
        {
            settings.m_displayed.set(128 + settings.GetCompChannelSettings().size());
            settings.GetCompChannelSettings().push_back(d);
            settings.GetComputedUnitsSettings().emplace_back();
        }
        m_doc->SetAcquisitionSettings(settings, false, true);
        Module().UpdateBlockList();
        m_frame->OnFileChanged();
    }
    // The main chart shows `channel`; its menu as the chart pops it up.
    std::unique_ptr<wxMenu> ChartMenuOf(int channel)
    {
        auto& charts = m_doc->GetCurrentView().m_chart_channels;
        charts.assign(1, Dspl_Channel_info(channel));
        for (CDisplayChannel& display : Module().GetDisplayChannels())
            if (channel >= 128 ? display.GetMappedIndex() == channel
                               : display.GetKind() == DISPLAY_KIND_ANALOG && display.IsChannel(0, channel))
                charts[0].m_display_channel = &display;
        m_panel->ChangeView();
        m_panel->SetCurrentSlot(0);
        // A computed channel's set-up is on its function button's menu.
        return channel >= 128 ? m_panel->BuildFunctionMenu(0) : m_panel->BuildChartMenu(0);
    }
    void Choose(const wxMenu& menu, const wxString& label) { ChooseChartMenuItem(*m_panel, menu, label); }

    CMainChartPanel* m_panel = nullptr;
};
} // namespace

TEST_F(FnSetupRecomputeTest, BaselineSetUpFromTheChartIsRemovedFromEveryBlock)
{
    AppendCountingBlocks(Module(), m_dir, 3);
    CCompChannelSettings baseline;
    baseline.m_functionType = 24;
    baseline.m_functionOption = 2;
    baseline.m_parameters[0] = 60.0;
    baseline.m_channelName = "Baseline";
    Open({baseline}, 100.0);
    const std::unique_ptr<wxMenu> menu = ChartMenuOf(128);
    ASSERT_NE(menu, nullptr);
    CDialogAnswers answers;
    answers.answers.push_back([](wxDialog* dialog) {
        // Main channel: analog input 0, the first line; 2 s of baseline.
        dynamic_cast<wxComboBox*>(wxWindow::FindWindowById(CBaselineSetupDialog::ID_MAIN, dialog))->SetSelection(0);
        dynamic_cast<wxSpinCtrl*>(wxWindow::FindWindowById(CBaselineSetupDialog::ID_SECONDS, dialog))->SetValue(2);
        return static_cast<int>(wxID_OK);
    });
    Choose(*menu, "Setup Function");
    ASSERT_EQ(answers.titles.size(), 1u);
    EXPECT_EQ(answers.titles[0], "Baseline Setup Dialog");
    const CCompChannelSettings& stored = Module().GetAcquisitionSettings().GetCompChannelSettings()[0];
    EXPECT_EQ(stored.m_sourceChannels[0], 0);
    EXPECT_EQ(stored.m_sourceChannels[1], -1);
    EXPECT_EQ(stored.m_parameters[0], 2.0);

    // Blocks are recomputed as they are shown: show all three.
    double start = 0.0;
    double span = 30.0;
    ASSERT_EQ(Module().FillDisplayChannels(start, span), 0);
    // 2 s at 100/s: the mean of 1000 b + i over i = 0..199 is 1000 b + 99.5, so
    // every block's channel reads i - 99.5.
    int b = 0;
    for (COnlineBlock& block : Module().GetBlockList())
    {
        SCOPED_TRACE(b++);
        const CDataChannel* computed = block.FindDataChannel(128);
        ASSERT_NE(computed, nullptr);
        ASSERT_EQ(computed->GetSampleCount(), 1000);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(computed->GetSamples()[static_cast<size_t>(i)], static_cast<float>(i - 99.5)) << i;
    }
}

TEST_F(FnSetupRecomputeTest, AutoCorrelationTemplateIsTakenAtTheBlocksOwnRate)
{
    // Block 0: 10 s at 100/s; block 1: 10 s at 400/s. Shown together, the display
    // runs at 400 points a second and stretches block 0 four times.
    AppendCountingBlock(Module(), m_dir, 0, 1000);
    COnlineBlock& fast = AppendCountingBlock(Module(), m_dir, 1, 4000);
    fast.GetAcquisitionSettings().SetSpeed(400.0);
    Open({}, 100.0);
    const std::unique_ptr<wxMenu> menu = ChartMenuOf(0);
    ASSERT_NE(menu, nullptr);
    double start = 5.0;
    double span = 10.0;
    ASSERT_EQ(Module().FillDisplayChannels(start, span), 0);
    ASSERT_EQ(DisplayState().m_sampling_rate, 400.0f);
    ASSERT_EQ(Module().GetDisplayStart(), 5.0);

    CDialogAnswers answers;
    answers.answers.push_back([](wxDialog* dialog) {
        auto* chart = dynamic_cast<CkymBaseChart*>(wxWindow::FindWindowById(CAutoCorellationDialog::ID_CHART, dialog));
        if (!chart)
            return static_cast<int>(wxID_CANCEL);
        // Points 400 and 1000: 5 s + 1 s and 5 s + 2.5 s, inside block 0.
        chart->SetCursorPositions(400.0f, 1000.0f);
        return static_cast<int>(wxID_OK);
    });
    Choose(*menu, "AutoCorrelation");
    ASSERT_EQ(answers.titles.size(), 1u);
    EXPECT_EQ(answers.titles[0], "AutoCorrelation Dialog");
    const auto& list = Module().GetAcquisitionSettings().GetCompChannelSettings();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].m_functionType, 9);
    // 6 s to 7.5 s of block 0 at 100/s: samples 600 to 749, not 600 display points.
    std::vector<double> expected;
    for (int k = 600; k < 750; ++k)
        expected.push_back(k);
    EXPECT_EQ(list[0].m_extraParameters, expected);
    // The new channel goes by its function's name, not a default title.
    std::map<int, wxString> titles;
    CAcquisitionSettings settings = Module().GetAcquisitionSettings();
    settings.GetChannelTitleMap(titles);
    EXPECT_EQ(titles[128], "AutoCorrelation(Counts)");
}
} // namespace FnSetupRecomputeTestFile
