// The context menu of a chart of the main recording window: its items, the artifact
// submenu offered only once something is recorded, and its commands (sent as the
// popped-up menu sends them) marking the blocks the chart shows.
#include "frame/MainFrame.h"
#include "mainwin/ProMainWindow.h"

#include "../frame/DialogAnswers.h"
#include "ChartMenuChoice.h"
#include "support/CapturingLog.h"
#include "../frame/ScriptedFrameFixture.h"
#include "analysis/CompChannelSettings.h"
#include "channelfunctions/ArtifactMarkingDialog.h"
#include "channelfunctions/FnSetupRegistry.h"
#include "shared/AppResources.h"
#include "shared/OffsetUnitsDlg.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayState.h"
#include "charts/AxisPanel.h"
#include "charts/KymChGraph.h"
#include "datamodule/DataModule.h"
#include "kymBase/datamodule/CountingBlocks.h"
#include "kymBase/datamodule/RecordingOracle.h"
#include "mainwin/MainChartPanel.h"
#include "shared/MainWinChView.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <array>
#include <functional>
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
    // The chart shows the channel with that mapped number.
    void BindChart(int channel)
    {
        auto& charts = m_doc->GetCurrentView().m_chart_channels;
        charts.assign(1, Dspl_Channel_info(channel));
        for (CDisplayChannel& display : Module().GetDisplayChannels())
            if (display.GetMappedIndex() == channel)
                charts[0].m_display_channel = &display;
        m_panel->ChangeView();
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
    void Choose(const wxMenu& menu, const wxString& label) { ChooseChartMenuItem(*m_panel, menu, label); }

    CProMainWindow* m_window = nullptr;
    CMainChartPanel* m_panel = nullptr;
};
} // namespace

TEST_F(MainChartPanelMenuTest, ArtifactSubmenuOnlyOnceSomethingIsRecorded)
{
    BindChannelZero();
    ASSERT_EQ(m_panel->GetBoundCount(), 1);
    // Nothing recorded, no display channel behind the chart: no channel menu.
    EXPECT_EQ(m_panel->BuildChartMenu(0), nullptr);
    EXPECT_EQ(m_panel->BuildChartMenu(1), nullptr); // no chart in that slot

    Record();
    std::unique_ptr<wxMenu> menu = m_panel->BuildChartMenu(0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ChartMenuLabels(*menu),
              (std::vector<wxString>{"Channel Function...", "Value Display...", "-", "AutoScale", "Add Function",
                                     "-", "Invert", "Copy Graph", "Hide", "Minimize", "Restore Size", "Title...",
                                     "Color...", "Units", "Scale", "-", "Normalization", "-", "Artifact", "-",
                                     "Audio"}));
    const wxMenuItem* units = menu->FindItem(CMainChartPanel::ID_UNITS_MENU);
    ASSERT_NE(units, nullptr);
    ASSERT_NE(units->GetSubMenu(), nullptr);
    EXPECT_EQ(units->GetSubMenu()->FindItem("Advanced"), CMainChartPanel::ID_ADVANCED_UNITS);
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
        bool changes;   // the artifacts are part of the saved file: a change asks to be saved
    };
    const Step steps[] = {
        {"Add Artifact Region to Channel", {{{250, 1000, 0}}, {{0, 250, 0}}, {}, {}}, true},
        {"Remove Artifact Region from Channel", {{}, {{0, 250, 0}}, {}, {}}, true},
        {"Add Artifact Region to All Channels", {{{250, 1000, -1}}, {{0, 250, 0}, {0, 250, -1}}, {}, {}}, true},
        // Only the block under the first cursor loses its interval.
        {"Remove Artifact Region from All Channels", {{}, {{0, 250, 0}, {0, 250, -1}}, {}, {}}, true},
        {"Delete All Marked Artifacts", {{}, {}, {}, {}}, true},
        {"Delete All Marked Artifacts", {{}, {}, {}, {}}, false},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.label);
        Module().ClearModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
        Choose(*menu, step.label);
        EXPECT_EQ(Artifacts(), step.expected);
        EXPECT_EQ((Module().GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT) != 0, step.changes);
    }
}

// The band dialog of "Auto. Add Artifact Region to Channel...": nothing before
// anything is recorded; Cancel marks nothing and the window does not redraw; a
// lower bound above the upper one puts every sample outside, so each block gets
// one interval over all its samples, and the window redraws.
TEST_F(MainChartPanelMenuTest, AutoArtifactBandMarksEveryBlockOrNothing)
{
    BindChannelZero();
    m_panel->SetCurrentSlot(0);
    CDialogAnswers answers;
    wxCommandEvent auto_add(wxEVT_MENU, CMainChartPanel::ID_AUTO_ADD_ARTIFACTS);
    auto_add.SetEventObject(m_panel);
    m_panel->GetEventHandler()->ProcessEvent(auto_add);
    EXPECT_TRUE(answers.titles.empty());

    Record();
    const std::unique_ptr<wxMenu> menu = m_panel->BuildChartMenu(0);
    ASSERT_NE(menu, nullptr);
    m_panel->SetCurrentSlot(0);
    // The redraw the recording asked for happens first.
    for (int i = 0; i < 6000 && m_window->IsRedrawNeeded(); ++i)
    {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
    ASSERT_FALSE(m_window->IsRedrawNeeded());
    answers.answers = {CDialogAnswers::Reply(wxID_CANCEL)};
    Choose(*menu, "Auto. Add Artifact Region to Channel...");
    EXPECT_EQ(answers.titles, (std::vector<wxString>{"Artifact Marking Dialog"}));
    EXPECT_EQ(Artifacts(), (std::vector<std::vector<ChartMenuInterval>>(4)));
    EXPECT_FALSE(m_window->IsRedrawNeeded());

    answers.answers = {[](wxDialog* dialog) {
        auto* band = dynamic_cast<CArtifactMarkingDialog*>(dialog);
        if (!band)
            return static_cast<int>(wxID_CANCEL);
        band->GetLowerCtrl()->GetText()->ChangeValue("2");
        band->GetUpperCtrl()->GetText()->ChangeValue("1");
        return static_cast<int>(wxID_OK);
    }};
    Choose(*menu, "Auto. Add Artifact Region to Channel...");
    const std::vector<ChartMenuInterval> whole = {{0, 999, 0}};
    EXPECT_EQ(Artifacts(), (std::vector<std::vector<ChartMenuInterval>>(4, whole)));
    EXPECT_TRUE(m_window->IsRedrawNeeded());
}

TEST_F(MainChartPanelMenuTest, AddFunctionMenuOffersTheCatalogue)
{
    Record();
    const std::unique_ptr<wxMenu> menu = m_panel->BuildChartMenu(0);
    ASSERT_NE(menu, nullptr);
    const wxMenuItem* add = menu->FindItem(AppResources::ID_ADD_FUNCTION_MENU);
    ASSERT_NE(add, nullptr);
    ASSERT_NE(add->GetSubMenu(), nullptr);
    EXPECT_EQ(ChartMenuLabels(*add->GetSubMenu()),
              (std::vector<wxString>{"Periodic", "Integral", "Derivative", "Spirometry", "MultiPoint Calibration",
                                     "Channel Math", "Filter", "Smoothing", "AutoCorrelation", "Power", "Cardiac",
                                     "EEG", "Gain Telegraph", "DigitalInput", "CrossTimeChannelCalculation",
                                     "TemplateMatch", "PVLoop", "TimeShift Channel", "Event Marker",
                                     "Sonomicrometry", "Linearize Sensor", "Pulse-Oximeter", "EyeTracking",
                                     "BioFeedback", "EMG", "-", "PV Loop Toolbar", "BP Toolbar",
                                     "M-MixChamber Toolbar", "-"}));
    // A submenu's holder and its first item share the id; names keep their blanks.
    const wxMenuItem* periodic = add->GetSubMenu()->FindItem(20001);
    ASSERT_NE(periodic, nullptr);
    EXPECT_EQ(menu->FindItem(20013)->GetItemLabelText(), " Delta P-P");

    // A hidden position moves into "..." at the end.
    Module().GetDisplaySettings().m_visible_functions &= ~(1u << 6);
    const std::unique_ptr<wxMenu> fewer = m_panel->BuildChartMenu(0);
    const wxMenu* top = fewer->FindItem(AppResources::ID_ADD_FUNCTION_MENU)->GetSubMenu();
    const std::vector<wxString> labels = ChartMenuLabels(*top);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), wxString("Channel Math")), 0);
    EXPECT_EQ(labels.back(), "...");
    EXPECT_EQ(ChartMenuLabels(*top->FindItem(20113)->GetSubMenu()), (std::vector<wxString>{"Channel Math"}));
}

TEST_F(MainChartPanelMenuTest, AddFunctionAddsAComputedChannelAndOpensItsSetup)
{
    Record();
    // Analog input 0, which the blocks hold, is in use and charted.
    CAcquisitionSettings settings = Module().GetAcquisitionSettings();
    settings.GetAnalogUnitsSettings().assign(1, CChannelUnitsSettings());
    settings.SetChannelOption(0, 1);
    settings.UpdateChannelMasks(false);
    m_doc->SetAcquisitionSettings(settings, false, true);
    BindChannelZero();
    const size_t before = Module().GetAcquisitionSettings().GetCompChannelSettings().size();
    const std::unique_ptr<wxMenu> menu = m_panel->BuildChartMenu(0);
    m_panel->SetCurrentSlot(0);
    CDialogAnswers answers;
    // "Channel Math": the user writes A*2-5 on the keypad of its set-up and presses OK.
    auto keypad = [](std::vector<int> keys) {
        return [keys](wxDialog* dialog) {
            auto* field = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(17070, dialog));
            if (!field)
                return static_cast<int>(wxID_CANCEL);
            field->SelectAll();
            // A reads analog input 0, the first channel offered.
            auto* a = dynamic_cast<wxChoice*>(wxWindow::FindWindowById(17023, dialog));
            if (!a || a->GetCount() == 0)
                return static_cast<int>(wxID_CANCEL);
            a->SetSelection(0);
            for (const int id : keys)
            {
                wxWindow* key = wxWindow::FindWindowById(id, dialog);
                if (!key)
                    return static_cast<int>(wxID_CANCEL);
                wxCommandEvent click(wxEVT_BUTTON, id);
                click.SetEventObject(key);
                key->ProcessWindowEvent(click);
            }
            return static_cast<int>(wxID_OK);
        };
    };
    answers.answers.push_back(keypad({17022, 17035, 17043, 17045, 17033})); // A * 2 - 5
    Choose(*menu, "Channel Math");
    ASSERT_EQ(answers.titles.size(), 1u);
    EXPECT_EQ(answers.titles[0], "Channel Math Setup Dialog");

    const auto& list = Module().GetAcquisitionSettings().GetCompChannelSettings();
    ASSERT_EQ(list.size(), before + 1);
    EXPECT_EQ(list.back().m_functionType, 6);
    EXPECT_EQ(list.back().m_sourceChannels[0], 0);
    EXPECT_EQ(list.back().m_expression, "A*2-5");
    // The chart shows the new channel as 2 A - 5 of input 0, value by value (an
    // increasing formula keeps any thinning of the display alike).
    const CDisplayChannel* a = nullptr;
    const CDisplayChannel* math = nullptr;
    for (CDisplayChannel& display : Module().GetDisplayChannels())
    {
        if (display.GetMappedIndex() == 0)
            a = &display;
        if (display.GetMappedIndex() == 128 + static_cast<int>(before))
            math = &display;
    }
    ASSERT_NE(a, nullptr);
    ASSERT_NE(math, nullptr);
    ASSERT_FALSE(a->GetDisplayBuffer().empty());
    ASSERT_EQ(math->GetDisplayBuffer().size(), a->GetDisplayBuffer().size());
    for (size_t i = 0; i < a->GetDisplayBuffer().size(); ++i)
        ASSERT_FLOAT_EQ(math->GetDisplayBuffer()[i], 2.0f * a->GetDisplayBuffer()[i] - 5.0f) << i;
    const int channel = 128 + static_cast<int>(before);
    // The new channel is shown: it has a display channel the charts can take.
    bool shown = false;
    for (CDisplayChannel& display : Module().GetDisplayChannels())
        shown = shown || display.GetMappedIndex() == channel;
    EXPECT_TRUE(shown);

    // Its chart's function button offers "Setup Function", which reaches the same
    // set-up, filled with the formula; Cancel keeps it.
    BindChart(channel);
    const std::unique_ptr<wxMenu> own = m_panel->BuildFunctionMenu(0);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->FindItem(AppResources::ID_SETUP_FUNCTION), own->FindItemByPosition(0));
    ASSERT_NE(own->FindItem(AppResources::ID_SETUP_FUNCTION), nullptr);
    m_panel->SetCurrentSlot(0);
    wxString shownFormula;
    answers.answers.push_back([&shownFormula](wxDialog* dialog) {
        auto* field = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(17070, dialog));
        if (field)
            shownFormula = field->GetValue();
        return static_cast<int>(wxID_CANCEL);
    });
    Choose(*own, "Setup Function");
    ASSERT_EQ(answers.titles.size(), 2u);
    EXPECT_EQ(answers.titles[1], "Channel Math Setup Dialog");
    EXPECT_EQ(shownFormula, "A*2-5");
    EXPECT_EQ(Module().GetAcquisitionSettings().GetCompChannelSettings().back().m_expression, "A*2-5");
}

TEST_F(MainChartPanelMenuTest, DigitalInputFunctionOpensItsDialogAndKeepsTheChoice)
{
    Record();
    const std::unique_ptr<wxMenu> menu = m_panel->BuildChartMenu(0);
    m_panel->SetCurrentSlot(0);
    CDialogAnswers answers;
    answers.answers.push_back([](wxDialog* dialog) {
        auto* box = dynamic_cast<wxCheckBox*>(wxWindow::FindWindowById(17309 + 5, dialog));
        if (box)
            box->Set3StateValue(wxCHK_CHECKED);
        return static_cast<int>(wxID_OK);
    });
    wxCommandEvent event(wxEVT_MENU, 20069); // DigitalInput > Raw
    m_panel->GetEventHandler()->ProcessEvent(event);
    ASSERT_EQ(answers.titles.size(), 1u);
    EXPECT_EQ(answers.titles[0], "Digital Inputs");
    const auto& list = Module().GetAcquisitionSettings().GetCompChannelSettings();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.back().m_functionType, 14);
    EXPECT_EQ(list.back().m_functionOption, 0);
    EXPECT_EQ(list.back().m_parameters[0], 32.0); // line 5
    // Derivative has nothing to set up: its chart offers no "Setup Function".
    wxCommandEvent derivative(wxEVT_MENU, 20022);
    m_panel->GetEventHandler()->ProcessEvent(derivative);
    EXPECT_EQ(answers.titles.size(), 1u);
    EXPECT_EQ(list.back().m_functionType, 3);
}

namespace
{
class ChartMenuCommandsTest : public MainChartPanelMenuTest
{
protected:
    // The menu the panel pops up next (the popup hook receives it).
    void CatchPopups()
    {
        m_panel->SetMenuPopupHook([this](wxMenu& menu) {
            m_popped = ChartMenuLabels(menu);
            // The answer may pop the next menu up: it is taken out before it runs.
            std::function<void(wxMenu&)> answer = std::move(m_on_popup);
            m_on_popup = nullptr;
            if (answer)
                answer(menu);
        });
    }
    // Pops the chart's channel menu up as a right click does and chooses the item.
    void ChooseInChartMenu(const wxString& label, std::function<void(wxMenu&)> next = {})
    {
        m_on_popup = [this, label, next](wxMenu& menu) {
            m_on_popup = next;
            Choose(menu, label);
        };
        wxContextMenuEvent click(wxEVT_CONTEXT_MENU, m_panel->GetChart(0)->GetId(),
                                 m_panel->GetChart(0)->GetScreenPosition());
        click.SetEventObject(m_panel->GetChart(0));
        m_panel->GetChart(0)->GetEventHandler()->ProcessEvent(click);
    }
    std::function<void(wxMenu&)> ChooseNext(const wxString& label)
    {
        return [this, label](wxMenu& menu) { Choose(menu, label); };
    }
    CDisplayChannel* Shown() { return m_doc->GetCurrentView().m_chart_channels[0].m_display_channel; }
    // A derivative of the chart's channel (it has nothing to set up), shown in the chart.
    int AddDerivativeChart()
    {
        m_panel->SetCurrentSlot(0);
        wxCommandEvent derivative(wxEVT_MENU, 20022);
        m_panel->GetEventHandler()->ProcessEvent(derivative);
        const int channel = 127 + static_cast<int>(Module().GetAcquisitionSettings().GetCompChannelSettings().size());
        BindChart(channel);
        return channel;
    }

    std::vector<wxString> m_popped;
    std::function<void(wxMenu&)> m_on_popup;
};
} // namespace

TEST_F(ChartMenuCommandsTest, ComputedChannelChartOffersDeleteAndItsButtonReplacesTheFunction)
{
    Record();
    const int source = Shown()->GetMappedIndex();
    const int channel = AddDerivativeChart();
    ASSERT_GE(channel, 128);
    ASSERT_EQ(Shown()->GetMappedIndex(), channel);
    const std::vector<wxString> labels = ChartMenuLabels(*m_panel->BuildChartMenu(0));
    const auto restore = std::find(labels.begin(), labels.end(), wxString("Restore Size"));
    ASSERT_NE(restore, labels.end());
    EXPECT_EQ(*(restore + 1), "Delete");
    EXPECT_EQ(*(restore + 2), "Title...");

    // A derivative has nothing to set up: its button's menu starts with the catalogue.
    CatchPopups();
    ChooseInChartMenu("Channel Function...");
    ASSERT_FALSE(m_popped.empty());
    EXPECT_EQ(m_popped[0], "Periodic");

    // "Periodic > Rate" from the button replaces the derivative, reading what it read.
    CDialogAnswers answers;
    const size_t count = Module().GetAcquisitionSettings().GetCompChannelSettings().size();
    ChooseInChartMenu("Channel Function...", ChooseNext("Rate"));
    const auto& list = Module().GetAcquisitionSettings().GetCompChannelSettings();
    ASSERT_EQ(list.size(), count);
    EXPECT_EQ(list[static_cast<size_t>(channel - 128)].m_functionType, 1);
    EXPECT_EQ(list[static_cast<size_t>(channel - 128)].m_functionOption, 0);
    EXPECT_EQ(list[static_cast<size_t>(channel - 128)].m_sourceChannels[0], source);
    // The new function's set-up opens at once.
    EXPECT_TRUE(answers.messages.empty());
    EXPECT_EQ(answers.titles, (std::vector<wxString>{"Periodic Setup"}));

    // Now it has a set-up: the button's menu starts with it.
    // The settings went back to the document, which shows its views anew.
    BindChart(channel);
    ChooseInChartMenu("Channel Function...", [](wxMenu&) {});
    ASSERT_GE(m_popped.size(), 2u);
    EXPECT_EQ(m_popped[0], "Setup Function");
    EXPECT_EQ(m_popped[1], "-");

    // "Delete" asks first, then the channel is gone.
    answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
    ChooseInChartMenu("Delete");
    EXPECT_EQ(Module().GetAcquisitionSettings().GetCompChannelSettings().size(), count - 1);
}

TEST_F(ChartMenuCommandsTest, WhileRecordingTheQuickItemsStayAndFunctionChangesAreRefused)
{
    Record();
    m_panel->EnterRecordingMode();
    std::unique_ptr<wxMenu> menu = m_panel->BuildChartMenu(0, true);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ChartMenuLabels(*menu), (std::vector<wxString>{"AutoScale", "Add Function", "-", "Invert", "Scale"}));
    EXPECT_EQ(m_panel->BuildFunctionMenu(0), nullptr);
    EXPECT_EQ(m_panel->BuildValueMenu(0), nullptr);

    CCapturingLog log;
    wxLog* const old = wxLog::SetActiveTarget(&log);
    const size_t count = Module().GetAcquisitionSettings().GetCompChannelSettings().size();
    m_panel->SetCurrentSlot(0);
    Choose(*menu, "Derivative");
    EXPECT_EQ(Module().GetAcquisitionSettings().GetCompChannelSettings().size(), count);
    wxLog::SetActiveTarget(old);
    EXPECT_TRUE(log.Has("A channel function cannot be added while recording"));
    m_panel->LeaveRecordingMode();
}

TEST_F(ChartMenuCommandsTest, ValueDisplayScaleTitleUnitsAndLaterWindows)
{
    Record();
    CatchPopups();
    // The units button's menu: the value kinds first, then "Add Meter".
    ChooseInChartMenu("Value Display...", ChooseNext("Max"));
    ASSERT_GE(m_popped.size(), 10u);
    EXPECT_EQ(std::vector<wxString>(m_popped.begin(), m_popped.begin() + 10),
              (std::vector<wxString>{"V2-V1", "V1", "V2", "Max", "Min", "Mean", "Max-Min", "Add Meter", "-",
                                     "Invert"}));
    ASSERT_NE(Shown()->GetSettings(), nullptr);
    EXPECT_EQ(Shown()->GetSettings()->GetChartFunctionIndex(), 3);
    EXPECT_TRUE(Shown()->FormatFunctionValue(false).StartsWith("Max= "));

    // Scale > Set Scale...: the typed range is the chart's and its axis'.
    CDialogAnswers answers;
    answers.answers.push_back(CDialogAnswers::TypeIntoBoxes({"10", "-10"}));
    ChooseInChartMenu("Set Scale...");
    EXPECT_EQ(Shown()->GetYMax(), 10.0);
    EXPECT_EQ(Shown()->GetYMin(), -10.0);
    EXPECT_EQ(m_panel->GetAxis(0)->GetMaximum(), 10.0);
    EXPECT_EQ(m_panel->GetAxis(0)->GetMinimum(), -10.0);
    // Zoom In: a quarter of the range off each end.
    ChooseInChartMenu("Zoom In");
    EXPECT_EQ(Shown()->GetYMax(), 5.0);
    EXPECT_EQ(Shown()->GetYMin(), -5.0);

    answers.answers.push_back(CDialogAnswers::EnterText("Left ventricle"));
    ChooseInChartMenu("Title...");
    EXPECT_EQ(Shown()->GetTitle(), "Left ventricle");

    // Units > Simple opens its dialog; cancelled, it leaves the channel's units.
    answers.messages.clear();
    answers.titles.clear();
    const double slope = Shown()->GetSettings()->GetSlope();
    ChooseInChartMenu("Simple");
    EXPECT_EQ(answers.titles, (std::vector<wxString>{"Simple Units Conversion"}));
    EXPECT_EQ(Shown()->GetSettings()->GetSlope(), slope);
    // Add Meter: the default view's meters are the recorder's, so it refuses;
    // in a view of the user's the meter set-up opens, and only OK adds a meter.
    answers.messages.clear();
    answers.titles.clear();
    ChooseInChartMenu("Value Display...", ChooseNext("Add Meter"));
    EXPECT_EQ(answers.messages, (std::vector<wxString>{"The Default View cannot be edited"}));
    m_doc->DuplicateView();
    BindChannelZero();
    answers.messages.clear();
    const size_t meters = m_doc->GetCurrentView().m_meter_channels.size();
    answers.titles.clear();
    ChooseInChartMenu("Value Display...", ChooseNext("Add Meter"));
    EXPECT_EQ(answers.titles, (std::vector<wxString>{"Add Meter Dialog"}));
    EXPECT_TRUE(answers.messages.empty()) << answers.messages.front();
    EXPECT_EQ(m_doc->GetCurrentView().m_meter_channels.size(), meters);
    answers.answers.push_back([](wxDialog* dialog) {
        auto* meter = dynamic_cast<wxChoice*>(dialog->FindWindow(10571));   // Calculation
        if (!meter)
            return static_cast<int>(wxID_CANCEL);
        meter->SetSelection(5);   // Mean
        return static_cast<int>(wxID_OK);
    });
    ChooseInChartMenu("Value Display...", ChooseNext("Add Meter"));
    ASSERT_EQ(m_doc->GetCurrentView().m_meter_channels.size(), meters + 1);
    EXPECT_EQ(m_doc->GetCurrentView().m_meter_channels.back().m_meter_function, 5);
}

// The chart menu's title, scale and value display are settings the
// saved file holds: an edit that changes one is a change of the document, and
// closing then asks to save it; an edit that leaves it as it was is none.
TEST_F(ChartMenuCommandsTest, ChannelEditsFromTheChartMenuAreChangesThatClosingAsksFor)
{
    Record();
    CatchPopups();
    CDialogAnswers answers;
    struct SRow
    {
        const char* item;
        const char* next;   // the item of the menu that item pops up, or null
        CDialogAnswers::Answer answer;
        bool changes;
    };
    const SRow rows[] = {
        {"Title...", nullptr, CDialogAnswers::EnterText("Left ventricle"), true},
        {"Title...", nullptr, CDialogAnswers::EnterText("Left ventricle"), false},
        {"Title...", nullptr, CDialogAnswers::Reply(wxID_CANCEL), false},
        {"Set Scale...", nullptr, CDialogAnswers::TypeIntoBoxes({"10", "-10"}), true},
        {"Set Scale...", nullptr, CDialogAnswers::Reply(wxID_CANCEL), false},
        {"Zoom In", nullptr, nullptr, true},
        {"Value Display...", "Max", nullptr, true},
        {"Value Display...", "Max", nullptr, false},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.item + std::string(row.changes ? "" : " (again)"));
        Module().ClearModifiedFlags(CDataModule::MODIFIED_DOCUMENT);   // as after a save
        answers.answers.clear();
        if (row.answer)
            answers.answers.push_back(row.answer);
        if (row.next)
            ChooseInChartMenu(row.item, ChooseNext(row.next));
        else
            ChooseInChartMenu(row.item);
        EXPECT_EQ((Module().GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT) != 0, row.changes);
    }
    EXPECT_EQ(Shown()->GetTitle(), "Left ventricle");
    EXPECT_EQ(Shown()->GetYMax(), 5.0);

    ChooseInChartMenu("Zoom Out");
    m_ui_script.answer = ESaveAnswer::Cancel;
    m_ui_script.questions = 0;
    EXPECT_FALSE(m_frame->Close(false)) << "Cancel keeps the frame open";
    EXPECT_EQ(m_ui_script.questions, 1) << "closing did not ask to save the channel's edits";
}

TEST_F(ChartMenuCommandsTest, InputModeOptionsOfAnAnalogChannel)
{
    Record();
    CChannelUnitsSettings* units = Shown()->GetSettings();
    ASSERT_NE(units, nullptr);
    units->SetOptionNames(wxArrayString(3, std::array<wxString, 3>{"Off", "Volts", "mV"}.data()));
    units->SetModeIndex(1);
    std::unique_ptr<wxMenu> menu = m_panel->BuildFunctionMenu(0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ChartMenuLabels(*menu), (std::vector<wxString>{"Off", "Volts", "mV"}));
    EXPECT_FALSE(menu->IsChecked(11526));
    EXPECT_FALSE(menu->IsChecked(11527));
    EXPECT_TRUE(menu->IsChecked(11528));
}

// Units > Set Offset... on four recorded blocks (block b holds 1000 b + i at
// sample i) with the cursors at samples 250 and 350 of block 0: the mean of the
// shown samples there is 299.5. Each step's expected samples are worked out by
// hand from the previous step's; the shift starts from the units of the block
// shown, also after a step that left the next recording's units behind.
TEST_F(ChartMenuCommandsTest, SetOffsetMovesTheMeanBetweenTheCursorsToTheTypedValue)
{
    // The analog channel's units (no recorder here to supply them), then the
    // recording, charted.
    Module().GetAcquisitionSettings().GetAnalogUnitsSettings().resize(1);
    Record();
    BindChart(0);
    ASSERT_EQ(Shown()->GetKind(), 0);
    m_doc->SetOffsetDialog(&COffsetUnitsDlg::Ask);
    CatchPopups();
    m_doc->SetCurrentBlock(0);
    ASSERT_EQ(Module().GetDisplayStart(), 0.0);
    // The first 10 s on the chart, as the window shows them.
    double start = 0.0, width = 10.0;
    Module().FillDisplayChannels(start, width);
    DisplayState().SetCursors(250, 350);
    auto samples = [this](int i) {
        std::vector<float> out;
        for (COnlineBlock& block : Module().GetBlockList())
            out.push_back(block.FindDataChannel(0)->GetSample(i));
        return out;
    };
    auto offsets = [this] {
        std::vector<double> out;
        for (COnlineBlock& block : Module().GetBlockList())
            out.push_back(block.GetAcquisitionSettings().GetAnalogUnitsSettings()[0].GetOffset());
        return out;
    };
    ASSERT_EQ(Module().GetAcquisitionSettings().GetAnalogUnitsSettings()[0].GetOffset(), 0.0);

    struct Step
    {
        const char* what;
        const char* typed; // null: Cancel
        int scope;
        bool nextBlock;
        double shownMean;  // what the dialog opens with
        std::vector<float> at0, at999;
        std::vector<double> offsets;
        double nextOffset;
    };
    const Step steps[] = {
        {"cancel", nullptr, 1, true, 299.5, {0, 1000, 2000, 3000}, {999, 1999, 2999, 3999}, {0, 0, 0, 0}, 0.0},
        {"this block to 0", "0", 0, true, 299.5, {-299.5f, 1000, 2000, 3000}, {699.5f, 1999, 2999, 3999},
         {-299.5, 0, 0, 0}, -299.5},
        // Each block's own mean at samples 250 to 349 goes to 10; the box is ignored.
        {"each block to 10", "10", 2, false, 0.0, {-289.5f, -289.5f, -289.5f, -289.5f},
         {709.5f, 709.5f, 709.5f, 709.5f}, {-289.5, -1289.5, -2289.5, -3289.5}, -299.5},
        // Block 0's offset moved by 5 - 10 goes to every block; the next
        // recording keeps its own units.
        {"all blocks by block 0 to 5", " 5 ", 1, false, 10.0, {-294.5f, 705.5f, 1705.5f, 2705.5f},
         {704.5f, 1704.5f, 2704.5f, 3704.5f}, {-294.5, -294.5, -294.5, -294.5}, -299.5},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        CDialogAnswers answers;
        wxString shown;
        answers.answers.push_back([&](wxDialog* d) {
            auto* dialog = dynamic_cast<COffsetUnitsDlg*>(d);
            if (!dialog)
                return static_cast<int>(wxID_ABORT);
            shown = dialog->GetValueCtrl()->GetValue();
            wxRadioBox* scope = dialog->GetScopeCtrl();
            scope->SetSelection(step.scope);
            wxCommandEvent chosen(wxEVT_RADIOBOX, scope->GetId());
            chosen.SetInt(step.scope);
            scope->ProcessWindowEvent(chosen);
            dialog->GetNextBlockCtrl()->SetValue(step.nextBlock);
            if (!step.typed)
                return static_cast<int>(wxID_CANCEL);
            dialog->GetValueCtrl()->SetValue(step.typed);
            return static_cast<int>(dialog->Validate() ? wxID_OK : wxID_CANCEL);
        });
        ChooseInChartMenu("Set Offset...");
        EXPECT_EQ(answers.titles, std::vector<wxString>{"Apply Offset to Data"});
        double shownValue = 0.0;
        ASSERT_TRUE(shown.ToCDouble(&shownValue)) << shown;
        EXPECT_NEAR(shownValue, step.shownMean, 1e-6);
        EXPECT_EQ(samples(0), step.at0);
        EXPECT_EQ(samples(999), step.at999);
        EXPECT_EQ(offsets(), step.offsets);
        EXPECT_EQ(Module().GetAcquisitionSettings().GetAnalogUnitsSettings()[0].GetOffset(), step.nextOffset);
        // The chart shows the new values.
        if (step.typed)
        {
            double target = 0.0;
            ASSERT_TRUE(wxString(step.typed).Trim(true).Trim(false).ToCDouble(&target));
            EXPECT_NEAR(Shown()->GetMeanBetween(250, 350), target, 1e-4);
        }
    }

    // Without two cursors the dialog does not open and nothing moves.
    DisplayState().SetCursorMode(1, false);
    CDialogAnswers answers;
    m_log.messages.clear();
    ChooseInChartMenu("Set Offset...");
    EXPECT_TRUE(answers.titles.empty());
    EXPECT_TRUE(m_log.Has("Please Select a region with 2 cursors"));
    EXPECT_EQ(samples(0), (std::vector<float>{-294.5f, 705.5f, 1705.5f, 2705.5f}));
}

}  // namespace MainChartPanelMenuTestFile
