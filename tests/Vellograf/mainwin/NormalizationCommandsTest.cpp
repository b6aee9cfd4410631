// The chart menu's Normalization commands on a chart recording (block 0's
// channel 0 holds sample i at i, 100 samples per second, the first 2 s on
// show): Add Point takes the mean between the cursors and the typed micrometer
// reading, Calculate opens the dialog on the gathered points and OK keeps its
// parameters. Dialogs are answered through the toolkit's modal hook.
#include "frame/MainFrame.h"
#include "mainwin/ProMainWindow.h"

#include "../frame/DialogAnswers.h"
#include "../frame/SweepDocumentFixture.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/ChartMenus.h"
#include "channels/DisplayState.h"
#include "datamodule/DataModule.h"
#include "mainwin/MainChartPanel.h"
#include "shared/MainWinChView.h"
#include "charts/NormalizationDialog.h"
#include "support/CapturingLog.h"

#include <gtest/gtest.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/stattext.h>

#include <memory>
#include <vector>

namespace NormalizationCommandsTestFile
{
namespace
{
class NormalizationCommandsTest : public CSweepDocumentFixture
{
protected:
    void SetUp() override
    {
        CSweepDocumentFixture::SetUp();
        RecordTwoChartBlocks(100.0, 1000, [](CAcquisitionSettings& settings) {
            settings.m_ain_settings.assign(1, CChannelUnitsSettings());
        });
        auto& charts = m_doc->GetCurrentView().m_chart_channels;
        charts.assign(1, Dspl_Channel_info(0));
        for (CDisplayChannel& display : Module().GetDisplayChannels())
            if (display.GetKind() == DISPLAY_KIND_ANALOG && display.GetNumber() == 0)
                charts[0].m_display_channel = &display;
        m_panel = m_frame->GetProMainWindow()->GetChartPanel();
        m_panel->ChangeView();
        ShowFromStart(2.0);
        m_panel->SetCurrentSlot(0);
        m_shown = charts[0].m_display_channel;
        ASSERT_NE(m_shown, nullptr);
    }
    // Chooses the item of the chart menu's Normalization submenu as the popped-up menu does.
    void ChooseInNormalizationMenu(const wxString& label)
    {
        const std::unique_ptr<wxMenu> menu = m_panel->BuildChartMenu(0);
        ASSERT_NE(menu, nullptr);
        const wxMenuItem* submenu = menu->FindItem(CChartMenus::ID_NORMALIZATION_MENU);
        ASSERT_NE(submenu, nullptr);
        ASSERT_NE(submenu->GetSubMenu(), nullptr);
        const int id = submenu->GetSubMenu()->FindItem(label);
        ASSERT_NE(id, wxNOT_FOUND);
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_panel);
        m_panel->GetEventHandler()->ProcessEvent(event);
    }

    CMainChartPanel* m_panel = nullptr;
    CDisplayChannel* m_shown = nullptr;
};
} // namespace

TEST_F(NormalizationCommandsTest, PointsGatheredBetweenCursorsAndFittedInTheDialog)
{
    CDialogAnswers answers;
    // The prompt's own text, as the user reads it.
    std::vector<wxString> prompts;
    auto enter = [&prompts](const wxString& text) {
        return [&prompts, text](wxDialog* dialog) {
            for (wxWindow* child : dialog->GetChildren())
                if (auto* label = dynamic_cast<wxStaticText*>(child))
                    prompts.push_back(label->GetLabel());
            return CDialogAnswers::EnterText(text)(dialog);
        };
    };
    // The chart shows the counting samples one to one: sample i of the display
    // reads first + i, so the mean over [c1, c2) is first + (c1 + c2 - 1) / 2.
    const double first = m_shown->GetValueAt(0);
    ASSERT_EQ(m_shown->GetValueAt(50), first + 50);
    struct Step
    {
        int c1, c2;
        const char* typed;
    };
    const std::vector<Step> steps = {{10, 30, "100"}, {60, 40, "150.5"}, {70, 90, "200"}};
    for (const Step& step : steps)
    {
        DisplayState().m_cursor1 = step.c1;
        DisplayState().m_cursor2 = step.c2;
        answers.answers.push_back(enter(step.typed));
        ChooseInNormalizationMenu("Add Point");
    }
    EXPECT_EQ(answers.titles, (std::vector<wxString>(3, "Normalization: Add Point")));
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_EQ(prompts[0], wxString::Format("Mean Force = %f , Micrometer Reading:", first + 19.5));
    const CChannelUnitsSettings& units = *m_shown->GetSettings();
    EXPECT_EQ(units.GetNormalizationMicrometer(), (std::vector<float>{100.0f, 150.5f, 200.0f}));
    EXPECT_EQ(units.GetNormalizationForce(), (std::vector<float>{static_cast<float>(first + 19.5),
                                                                 static_cast<float>(first + 49.5),
                                                                 static_cast<float>(first + 79.5)}));

    // A reading that is no number adds nothing and says so.
    CCapturingLog log;
    wxLog* const old = wxLog::SetActiveTarget(&log);
    answers.answers.push_back(CDialogAnswers::EnterText("12 mm"));
    ChooseInNormalizationMenu("Add Point");
    wxLog::SetActiveTarget(old);
    EXPECT_TRUE(log.Has("\"12 mm\" is not a number")) << (log.messages.empty() ? wxString() : log.messages[0]);
    EXPECT_EQ(units.GetNormalizationMicrometer().size(), 3u);

    // Calculate: the dialog shows the three points, fits on its button and OK stores.
    wxString shownResult, shownPressure;
    int rows = -1;
    answers.answers.push_back([&](wxDialog* dialog) {
        auto* normalization = dynamic_cast<CNormalizationDialog*>(dialog);
        if (!normalization)
            return static_cast<int>(wxID_CANCEL);
        auto* table = wxDynamicCast(dialog->FindWindow(CNormalizationDialog::ID_TABLE), wxGrid);
        rows = table->GetNumberRows();
        shownPressure = table->GetCellValue(2, 2);
        wxCommandEvent fit(wxEVT_BUTTON, CNormalizationDialog::ID_FIT);
        dialog->GetEventHandler()->ProcessEvent(fit);
        shownResult = wxDynamicCast(dialog->FindWindow(CNormalizationDialog::ID_RESULT), wxStaticText)->GetLabel();
        return static_cast<int>(wxID_OK);
    });
    ChooseInNormalizationMenu("Calculate");
    EXPECT_EQ(answers.titles.back(), "Normalization Dialog");
    EXPECT_EQ(rows, 3);
    // numpy gives IC100 291 for these steps. Hand computation: IC = 2 x 100 + 5.14159 x 40 = 405.6636, T = 60 / 2 = 30,
    // P = 30 / (405.6636 / 6283.1853).
    EXPECT_EQ(shownPressure, wxString::Format("%f", 30.0 / (405.6636 / 6283.1853)));
    EXPECT_EQ(shownResult, "IC100= 291, IC1 = 261, Micrometer = 128");
    const std::vector<float>& parameters = units.GetNormalizationParameters();
    ASSERT_EQ(parameters.size(), 5u);
    EXPECT_EQ(parameters[1], 40.0f);
    EXPECT_FLOAT_EQ(parameters[0], 13.3f);
    EXPECT_EQ(parameters[2], 1.0f);
    EXPECT_EQ(parameters[3], 90.0f);
}


}
