// The context menu of a chart of the main recording window: its items, the artifact
// submenu offered only once something is recorded, and its commands (sent as the
// popped-up menu sends them) marking the blocks the chart shows.
#include "frame/MainFrame.h"
#include "mainwin/ProMainWindow.h"

#include "../frame/ScriptedFrameFixture.h"
#include "channels/DisplayState.h"
#include "datamodule/DataModule.h"
#include "kymBase/datamodule/CountingBlocks.h"
#include "kymBase/datamodule/RecordingOracle.h"
#include "mainwin/MainChartPanel.h"
#include "mainwin/MainWinChView.h"

#include <gtest/gtest.h>
#include <wx/menu.h>

#include <tuple>
#include <vector>

namespace MainChartPanelMenuTestFile
{

namespace
{
// The labels of a menu's items in order ("-" for a separator).
std::vector<wxString> ChartMenuLabels(const wxMenu& menu)
{
    std::vector<wxString> labels;
    for (const wxMenuItem* item : menu.GetMenuItems())
        labels.push_back(item->IsSeparator() ? wxString("-") : item->GetItemLabelText());
    return labels;
}

using ChartMenuInterval = std::tuple<uint64_t, uint64_t, int32_t>; // start, end, channel

class MainChartPanelMenuTest : public CScriptedFrameFixture
{
protected:
    void SetUp() override
    {
        CScriptedFrameFixture::SetUp();
        m_window = m_frame->GetProMainWindow();
        ASSERT_NE(m_window, nullptr);
        m_panel = m_window->GetChartPanel();
        ASSERT_NE(m_panel, nullptr);
    }
    // Four blocks of 10 s at 100 Hz, the view charting analog channel 0.
    void Record()
    {
        AppendCountingBlocks(Module(), m_dir, 4);
        CAcquisitionSettings settings = Module().GetAcquisitionSettings();
        recording_oracle::SelectThreeChannels(settings, 100.0);
        m_doc->SetAcquisitionSettings(settings, false, true);
        Module().UpdateBlockList();
        m_frame->OnFileChanged();
        BindChannelZero();
    }
    void BindChannelZero()
    {
        auto& charts = m_doc->GetCurrentView().m_chart_channels;
        charts.assign(1, Dspl_Channel_info(0));
        for (CDisplayChannel& display : Module().GetDisplayChannels())
            if (display.GetNumber() == 0)
                charts[0].m_display_channel = &display;
        m_panel->ChangeView();
    }
    std::vector<std::vector<ChartMenuInterval>> Artifacts()
    {
        std::vector<std::vector<ChartMenuInterval>> out;
        for (COnlineBlock& block : Module().GetBlockList())
        {
            std::vector<ChartMenuInterval> list;
            for (const CArtifact& a : block.GetArtifacts())
                list.emplace_back(a.m_start, a.m_end, a.m_channel);
            out.push_back(list);
        }
        return out;
    }
    // Chooses the item of the submenu by its label, as the popped-up menu does.
    void Choose(const wxMenu& menu, const wxString& label)
    {
        const int id = menu.FindItem(label);
        ASSERT_NE(id, wxNOT_FOUND) << label;
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_panel);
        m_panel->GetEventHandler()->ProcessEvent(event);
    }

    CProMainWindow* m_window = nullptr;
    CMainChartPanel* m_panel = nullptr;
};
} // namespace

TEST_F(MainChartPanelMenuTest, ArtifactSubmenuOnlyOnceSomethingIsRecorded)
{
    BindChannelZero();
    ASSERT_EQ(m_panel->GetBoundCount(), 1);
    std::unique_ptr<wxMenu> menu = m_panel->BuildChartMenu(0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ChartMenuLabels(*menu), (std::vector<wxString>{"Invert", "Hide", "Minimize", "Restore Size"}));
    EXPECT_EQ(m_panel->BuildChartMenu(1), nullptr); // no chart in that slot

    Record();
    menu = m_panel->BuildChartMenu(0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ChartMenuLabels(*menu),
              (std::vector<wxString>{"Invert", "Hide", "Minimize", "Restore Size", "-", "Artifact"}));
    const wxMenuItem* artifact = menu->FindItem(11519);
    ASSERT_NE(artifact, nullptr);
    ASSERT_NE(artifact->GetSubMenu(), nullptr);
    EXPECT_EQ(ChartMenuLabels(*artifact->GetSubMenu()),
              (std::vector<wxString>{"Add Artifact Region to Channel", "Add Artifact Region to All Channels",
                                     "Remove Artifact Region from Channel", "Remove Artifact Region from All Channels",
                                     "-", "Auto. Add Artifact Region to Channel...", "-",
                                     "Delete All Marked Artifacts"}));
}

TEST_F(MainChartPanelMenuTest, ArtifactCommandsOfTheMenuMarkTheBlocksBetweenTheCursors)
{
    Record();
    const std::unique_ptr<wxMenu> menu = m_panel->BuildChartMenu(0);
    ASSERT_NE(menu, nullptr);
    m_panel->SetCurrentSlot(0);
    // Cursors at 2.5 s (block 0) and 12.5 s (block 1) with the display at 0 s:
    // 100 samples a second, 1000 per block.
    m_doc->SetCurrentBlock(0);
    ASSERT_EQ(Module().GetDisplayStart(), 0.0);
    DisplayState().SetCursors(250, 1250);
    using Blocks = std::vector<std::vector<ChartMenuInterval>>;
    struct Step
    {
        const char* label;
        Blocks expected;
    };
    const Step steps[] = {
        {"Add Artifact Region to Channel", {{{250, 1000, 0}}, {{0, 250, 0}}, {}, {}}},
        {"Remove Artifact Region from Channel", {{}, {{0, 250, 0}}, {}, {}}},
        {"Add Artifact Region to All Channels", {{{250, 1000, -1}}, {{0, 250, 0}, {0, 250, -1}}, {}, {}}},
        // Only the block under the first cursor loses its interval.
        {"Remove Artifact Region from All Channels", {{}, {{0, 250, 0}, {0, 250, -1}}, {}, {}}},
        {"Delete All Marked Artifacts", {{}, {}, {}, {}}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.label);
        Choose(*menu, step.label);
        EXPECT_EQ(Artifacts(), step.expected);
    }
}

}  // namespace MainChartPanelMenuTestFile
