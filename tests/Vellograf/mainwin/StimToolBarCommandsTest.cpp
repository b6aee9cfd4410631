// The stimulator tool panel's commands as the recording window carries them
// out: the list, output mask and start flag each one hands over, the stop
// masks, Shift firing every output, the document's copy after an apply, the
// preferences page from "Edit...", and the panel following a change of the
// acquisition settings. Then the road end to end: a recording from the
// simulated KYM551, the panel opened from the frame's command, a new amplitude
// applied, and the data module and the recorder's outputs holding it.
#include "mainwin/ProMainWindow.h"

#include "FrameDocumentFixture.h"
#include "../frame/DialogAnswers.h"
#include "StimOutputs.h"
#include "channels/Mark.h"
#include "datamodule/DataModule.h"
#include "mainwin/MultiButton.h"
#include "mainwin/StimToolBarPanel.h"
#include "prefs/PrefDialog.h"
#include "prefs/StimPrefPanel.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/spinctrl.h>

#include <optional>
#include <string>
#include <vector>

namespace StimToolBarCommandsTestFile
{

namespace
{
using P = CStimToolBarPanel;
using stim_outputs::OutputA;
using stim_outputs::OutputB;

struct Applied
{
    std::vector<CDacChannelSettings> outputs;
    int mask = 0;
    bool start = false;
};

class StimToolBarCommandsTest : public CRecordedDocumentFixture
{
protected:
    void SetUp() override
    {
        CRecordedDocumentFixture::SetUp();
        CDacChannelSettings::SetSteps(1.0f, 0.1f, 0.1f);
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("stimulator"), wxDefaultPosition, wxSize(1600, 600));
        m_window = new CProMainWindow(m_frame, CProMainWindow::ID_PRO_MAIN_WINDOW, wxDefaultPosition, wxDefaultSize,
                                      0, m_doc.get());
        m_frame->Show();
        m_doc->GetDocumentKeys().toolbarVisible = 0;
        m_doc->GetDacSettings(false) = {OutputA(), OutputB()};
        std::vector<CChannelUnitsSettings>& channels = m_doc->GetAcquisitionSettings().GetOutputUnitsSettings();
        channels.assign(2, CChannelUnitsSettings());
        channels[0].SetLabel(wxT("Left"));
        channels[1].SetLabel(wxT("Right"));
        m_window->SetShiftStateForTesting([this] { return m_shift; });
    }
    void TearDown() override
    {
        m_frame->Destroy();
        m_frame = nullptr;
        wxTheApp->ProcessIdle();
        CDacChannelSettings::SetSteps(1.0f, 0.1f, 0.1f);
        CRecordedDocumentFixture::TearDown();
    }
    void Record()
    {
        CProMainWindow::StimulatorCommands commands;
        commands.apply = [this](const std::vector<CDacChannelSettings>& outputs, int mask, bool start) {
            m_applied.push_back({outputs, mask, start});
        };
        commands.stop = [this](int mask) { m_stopped.push_back(mask); };
        m_window->SetStimulatorCommandsForTesting(commands);
    }
    P& Panel() { return *m_window->GetStimToolbarPanel(); }
    void ChooseOutput(int output)
    {
        wxComboBox* choice = Panel().GetStimulatorChoice();
        for (unsigned int i = 0; i < choice->GetCount(); ++i)
            if (reinterpret_cast<intptr_t>(choice->GetClientData(i)) == output)
            {
                choice->SetSelection(static_cast<int>(i));
                wxCommandEvent event(wxEVT_COMBOBOX, choice->GetId());
                event.SetEventObject(choice);
                choice->GetEventHandler()->ProcessEvent(event);
                return;
            }
        FAIL() << "output " << output << " is not listed";
    }
    // A click on the body of the Apply button.
    void ClickApply() { Panel().GetApplyButton()->ClickAt(1); }
    // An item of the Apply button's menu, sent where the menu sends it.
    void MenuCommand(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(&Panel());
        Panel().GetEventHandler()->ProcessEvent(event);
    }
    wxSpinCtrlDouble* Real(int id) { return dynamic_cast<wxSpinCtrlDouble*>(Panel().FindWindow(id)); }

    wxFrame* m_frame = nullptr;
    CProMainWindow* m_window = nullptr;
    bool m_shift = false;
    std::vector<Applied> m_applied;
    std::vector<int> m_stopped;
};
} // namespace

// Each command hands over the panel's list with the mask and flag of its own;
// the stop commands ask for the outputs of theirs.
TEST_F(StimToolBarCommandsTest, EachCommandHandsOverItsMaskAndStartFlag)
{
    Record();
    ASSERT_TRUE(m_window->ShowStimToolbar(true));
    ChooseOutput(1);
    struct Case
    {
        const char* name;
        int command; // P::ID_APPLY for the button's body
        bool shift;
        std::optional<int> applyMask;
        bool start;
        std::optional<int> stopMask;
    };
    // Output 1 is bit 2; -1 is every output.
    const Case cases[] = {
        {"Apply", P::ID_APPLY, false, 2, true, {}},
        {"Shift Apply", P::ID_APPLY, true, -1, true, {}},
        {"Stop", P::ID_STOP, false, {}, false, 2},
        {"Shift Stop", P::ID_STOP, true, {}, false, 2},
        {"Apply All", P::ID_APPLY_ALL, false, -1, false, {}},
        {"Stop All", P::ID_STOP_ALL, false, {}, false, -1},
        {"Apply Now", P::ID_APPLY_NOW, false, 2, true, {}},
        {"Shift Apply Now", P::ID_APPLY_NOW, true, -1, true, {}},
        {"Apply All Now", P::ID_APPLY_ALL_NOW, false, -1, true, {}},
    };
    float amplitude = 3.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_applied.clear();
        m_stopped.clear();
        m_shift = c.shift;
        amplitude += 0.5f;
        Real(P::ID_AMPLITUDE)->SetValue(amplitude);
        if (c.command == P::ID_APPLY)
            ClickApply();
        else
            MenuCommand(c.command);
        if (c.applyMask)
        {
            ASSERT_EQ(m_applied.size(), 1u);
            EXPECT_EQ(m_applied[0].mask, *c.applyMask);
            EXPECT_EQ(m_applied[0].start, c.start);
            ASSERT_EQ(m_applied[0].outputs.size(), 2u);
            // The edited output carries the field's value, the other its own.
            EXPECT_FLOAT_EQ(m_applied[0].outputs[1].m_amplitude, amplitude);
            EXPECT_FLOAT_EQ(m_applied[0].outputs[0].m_amplitude, 1.0f);
            EXPECT_EQ(m_applied[0].outputs[1].m_mode, CDacChannelSettings::MODE_TRAIN);
        }
        else
            EXPECT_TRUE(m_applied.empty());
        if (c.stopMask)
            EXPECT_EQ(m_stopped, std::vector<int>{*c.stopMask});
        else
            EXPECT_TRUE(m_stopped.empty());
    }
    // Not recording: no mark for an apply.
    EXPECT_TRUE(m_doc->GetMarkList().empty());
}

// Without a recording fake the list goes to the document: its output table is
// the panel's after the apply, and the panel keeps showing the output.
TEST_F(StimToolBarCommandsTest, ApplyGivesTheDocumentThePanelsList)
{
    ASSERT_TRUE(m_window->ShowStimToolbar(true));
    ChooseOutput(1);
    Real(P::ID_AMPLITUDE)->SetValue(12.5);
    Real(P::ID_WIDTH)->SetValue(3.0); // ms
    ClickApply();
    const std::vector<CDacChannelSettings>& outputs = m_doc->GetDacSettings(false);
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_FLOAT_EQ(outputs[1].m_amplitude, 12.5f);
    EXPECT_NEAR(outputs[1].m_pulse_width, 0.003f, 1e-7);
    EXPECT_FLOAT_EQ(outputs[0].m_amplitude, 1.0f);
    EXPECT_EQ(Panel().GetSelectedOutputIndex(), 1);
    EXPECT_DOUBLE_EQ(Real(P::ID_AMPLITUDE)->GetValue(), 12.5);
}

// A change of the acquisition settings refills the panel, shown or not, and
// does not take a shown panel away.
TEST_F(StimToolBarCommandsTest, SettingsChangesRefillThePanel)
{
    ASSERT_TRUE(m_window->ShowStimToolbar(true));
    std::vector<CDacChannelSettings> changed = {OutputA(), OutputB()};
    changed[0].m_mode = CDacChannelSettings::MODE_OFF;
    changed[1].m_amplitude = 6.0f;
    m_doc->GetDacSettings(false) = changed;
    m_window->OnAcqSettingsChanged();
    EXPECT_TRUE(m_window->IsStimToolbarShown());
    ASSERT_EQ(Panel().GetStimulatorChoice()->GetCount(), 1u);
    EXPECT_EQ(Panel().GetSelectedStimulatorName(), "Right");
    EXPECT_EQ(Panel().GetSelectedOutputIndex(), 1);
    EXPECT_DOUBLE_EQ(Real(P::ID_AMPLITUDE)->GetValue(), 6.0);

    // The devices' own list while shown: a list shorter than the selected
    // output is dropped (an empty document table here).
    m_doc->GetDacSettings(false).clear();
    m_window->UpdateStimToolbar();
    EXPECT_EQ(Panel().GetHeldSettings().size(), 2u);
}

// "Edit..." opens the preferences with no page but the stimulator one; Cancel
// leaves the document's outputs as they were.
TEST_F(StimToolBarCommandsTest, EditOpensThePreferencesOnTheStimulatorPage)
{
    ASSERT_TRUE(m_window->ShowStimToolbar(true));
    // The dialog's page edits the acquisition settings' outputs.
    CAcquisitionSettings& settings = m_doc->GetAcquisitionSettings();
    settings.m_num_outputs = 2;
    settings.m_output_settings = {OutputA(), OutputB()};
    int mask = -1;
    wxString title;
    wxTheApp->CallAfter([&] {
        auto* dialog = dynamic_cast<CPrefDialog*>(wxWindow::FindWindowById(CPrefDialog::ID_PREF_DIALOG));
        ASSERT_NE(dialog, nullptr);
        mask = dialog->GetPageMask();
        title = dialog->GetTitle();
        dialog->EndModal(wxID_CANCEL);
    });
    MenuCommand(P::ID_EDIT);
    EXPECT_EQ(mask, CPrefDialog::PAGE_STIMULATOR);
    EXPECT_EQ(title, "Preferences Dialog");
    EXPECT_FLOAT_EQ(m_doc->GetDacSettings(false)[1].m_amplitude, 2.0f);
}

namespace
{
// The real frame over a document recording from the simulated KYM551, whose
// two outputs (a +-10 V output and a 0..20 mA one) its driver describes.
class StimToolBarRoadTest : public CFrameDocumentFixture
{
protected:
    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        CDacChannelSettings::SetSteps(1.0f, 0.1f, 0.1f);
        static int run = 0;
        m_usb = std::make_unique<CScopedSimulatedUsb>("kym551:serial=2021B55S7T" + std::to_string(++run) +
                                                      "F5,clock=manual");
        ASSERT_EQ(m_usb->Recorders().size(), 1u);
        wxArrayString lines;
        ASSERT_EQ(m_doc->FindHardware(lines, 1), 1);
        recording_oracle::SelectThreeChannels(Module().GetAcquisitionSettings(), 1000.0);
        MakeRecordingWindowFrame();
    }
    // A pulse protocol on the voltage output, as the stimulator page leaves it.
    void SetPulseProtocol()
    {
        std::vector<CDacChannelSettings> outputs = Module().GetDacSettings(true);
        ASSERT_EQ(outputs.size(), 2u);
        outputs[0].m_mode = CDacChannelSettings::MODE_PULSE;
        outputs[0].m_amplitude = 1.0f;
        outputs[0].m_pulse_width = 0.002f;
        outputs[0].m_off_time = 0.018f;
        Module().GetAcquisitionSettings().m_output_settings = outputs;
        ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
        m_doc->OnAcquisitionSettingsChanged();
    }
};
} // namespace

TEST_F(StimToolBarRoadTest, AnAmplitudeAppliedWhileRecordingReachesTheDataModuleAndTheRecorder)
{
    CSimulatedUsbRecorder& recorder = *m_usb->Recorders().front();
    ASSERT_NO_FATAL_FAILURE(SetPulseProtocol());
    CProMainWindow* window = m_frame->GetProMainWindow();

    window->StartRecording(true);
    ASSERT_TRUE(Pump([&] { return window->GetRecordingState() == CProMainWindow::STATE_RECORDING; }));
    recorder.AdvanceClock(200 * 1000);

    // The frame's "Stimulator Panel" shows the panel with the pulse output.
    Command(ID_STIMULATOR_PANEL);
    ASSERT_TRUE(window->IsStimToolbarShown());
    CStimToolBarPanel& panel = *window->GetStimToolbarPanel();
    EXPECT_TRUE(panel.IsShownOnScreen());
    EXPECT_EQ(panel.GetSelectedOutputIndex(), 0);
    auto* amplitude = dynamic_cast<wxSpinCtrlDouble*>(panel.FindWindow(P::ID_AMPLITUDE));
    ASSERT_NE(amplitude, nullptr);
    // The voltage output's own range.
    EXPECT_DOUBLE_EQ(amplitude->GetMin(), -10.0);
    EXPECT_DOUBLE_EQ(amplitude->GetMax(), 10.0);
    amplitude->SetValue(2.5);

    const size_t writesBefore = recorder.GetBulkWrites().size();
    panel.GetApplyButton()->ClickAt(1);
    EXPECT_FLOAT_EQ(Module().GetDacSettings(false)[0].m_amplitude, 2.5f);
    EXPECT_EQ(Module().GetDacSettings(false)[0].m_mode, CDacChannelSettings::MODE_PULSE);
    // The worker hands the table to the recorder at one of its next steps.
    ASSERT_TRUE(Pump([&] {
        recorder.AdvanceClock(10 * 1000);
        return recorder.GetBulkWrites().size() > writesBefore;
    })) << "the new table never reached the recorder";
    recorder.AdvanceClock(200 * 1000);
    ASSERT_TRUE(Pump([&] { return Module().GetRecordedPointCount() >= 300; }));

    window->StopRecording(true);
    ASSERT_TRUE(Pump([&] { return window->GetRecordingState() == CProMainWindow::STATE_IDLE; }));
    // The device's output now plays the applied amplitude.
    EXPECT_FLOAT_EQ(Module().GetDacSettings(true)[0].m_amplitude, 2.5f);
    // The apply while recording left its mark on the output's channel.
    ASSERT_EQ(Module().GetBlockList().size(), 1u);
    const auto& marks = Module().GetBlockList().front().GetMarks();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks.front().GetMarkValue(), panel.GetSelectedStimulatorName() + " Fired");
    EXPECT_EQ(marks.front().GetChannel(), 65);
}

} // namespace StimToolBarCommandsTestFile

namespace StimToolBarCommandsTestFile
{

// The frame offers the panel whenever the recorder has an output to drive,
// whether or not that output is also recorded as a channel.
TEST_F(StimToolBarRoadTest, TheMenuItemIsOfferedForAnOutputThatIsNotRecorded)
{
    CAcquisitionSettings& settings = Module().GetAcquisitionSettings();
    settings.SetChannelOption(recording_oracle::OUTPUT, 0);
    settings.UpdateChannelMasks(false);
    ASSERT_EQ(settings.GetOutputChannelBits(), 0u);
    ASSERT_EQ(settings.m_num_outputs, 2);
    m_frame->EnableMenuItems();
    EXPECT_TRUE(m_frame->GetMenuBar()->IsEnabled(ID_STIMULATOR_PANEL));

    settings.m_num_outputs = 0;
    m_frame->EnableMenuItems();
    EXPECT_FALSE(m_frame->GetMenuBar()->IsEnabled(ID_STIMULATOR_PANEL));
}

} // namespace StimToolBarCommandsTestFile

namespace StimToolBarCommandsTestFile
{

// "Edit..." while recording: the protocol confirmed on the stimulator page
// reaches the data module and the devices (the document applied nothing but
// computed channels while a recording ran), and no output is started by it.
TEST_F(StimToolBarRoadTest, AProtocolEditedWhileRecordingReachesTheOutputs)
{
    CSimulatedUsbRecorder& recorder = *m_usb->Recorders().front();
    ASSERT_NO_FATAL_FAILURE(SetPulseProtocol());
    CProMainWindow* window = m_frame->GetProMainWindow();
    window->StartRecording(true);
    ASSERT_TRUE(Pump([&] { return window->GetRecordingState() == CProMainWindow::STATE_RECORDING; }));
    recorder.AdvanceClock(200 * 1000);
    Command(ID_STIMULATOR_PANEL);
    ASSERT_TRUE(window->IsStimToolbarShown());

    // The user raises the amplitude to 3 V on the page and confirms.
    bool edited = false;
    wxTheApp->CallAfter([&] {
        auto* dialog = dynamic_cast<CPrefDialog*>(wxWindow::FindWindowById(CPrefDialog::ID_PREF_DIALOG));
        ASSERT_NE(dialog, nullptr);
        CStimPrefPanel* page = dialog->GetStimPrefPanel();
        ASSERT_NE(page, nullptr);
        auto* amplitude = dynamic_cast<wxSpinCtrlDouble*>(
            page->FindWindow(CStimPrefPanel::ROW_IDS[CStimPrefPanel::ROW_AMPLITUDE].value));
        ASSERT_NE(amplitude, nullptr);
        amplitude->SetValue(3.0);
        edited = true;
        dialog->EndModal(wxID_OK);
    });
    wxCommandEvent edit(wxEVT_MENU, P::ID_EDIT);
    window->GetStimToolbarPanel()->GetEventHandler()->ProcessEvent(edit);
    ASSERT_TRUE(edited);
    EXPECT_FLOAT_EQ(Module().GetDacSettings(false)[0].m_amplitude, 3.0f);
    recorder.AdvanceClock(200 * 1000);
    ASSERT_TRUE(Pump([&] { return Module().GetRecordedPointCount() >= 300; }));
    window->StopRecording(true);
    ASSERT_TRUE(Pump([&] { return window->GetRecordingState() == CProMainWindow::STATE_IDLE; }));
    EXPECT_FLOAT_EQ(Module().GetDacSettings(true)[0].m_amplitude, 3.0f);
    // Nothing was fired: no "Fired" mark.
    ASSERT_EQ(Module().GetBlockList().size(), 1u);
    EXPECT_TRUE(Module().GetBlockList().front().GetMarks().empty());
}

} // namespace StimToolBarCommandsTestFile

namespace StimToolBarCommandsTestFile
{

// Edit > Preferences closed with OK takes the edited views, channels, panes
// and display time, but leaves the stimulator panel the user had open where it
// was, with its output, even though the view was saved before it was opened.
TEST_F(StimToolBarRoadTest, PreferencesClosedWithOkLeaveTheOpenPanelShown)
{
    constexpr int PREFERENCES_COMMAND = 5022;
    ASSERT_NO_FATAL_FAILURE(SetPulseProtocol());
    CProMainWindow* window = m_frame->GetProMainWindow();
    ASSERT_EQ(m_doc->GetCurrentView().m_shown_panels & CMainWinChView::PANEL_STIM_TOOLS, 0u);

    Command(ID_STIMULATOR_PANEL);
    ASSERT_TRUE(window->IsStimToolbarShown());
    {
        CDialogAnswers answers;
        answers.answers.push_back(CDialogAnswers::Reply(wxID_OK));
        Command(PREFERENCES_COMMAND);
        ASSERT_EQ(answers.titles.size(), 1u);
        EXPECT_EQ(answers.titles[0], wxT("Preferences Dialog"));
    }
    wxTheApp->ProcessIdle();
    EXPECT_TRUE(window->IsStimToolbarShown());
    EXPECT_TRUE(window->GetStimToolbarPanel()->IsShownOnScreen());
    EXPECT_EQ(window->GetStimToolbarPanel()->GetSelectedOutputIndex(), 0);
    // The dialog's settings reach the document, which tells the frame: the
    // panel is still there after that too.
    m_doc->OnAcquisitionSettingsChanged();
    m_frame->OnAcqSettingsChanged();
    wxTheApp->ProcessIdle();
    EXPECT_TRUE(window->GetStimToolbarPanel()->IsShownOnScreen());

    // Cancel, and OK again, change nothing either; the command still hides it.
    {
        CDialogAnswers answers;
        answers.answers.push_back(CDialogAnswers::Reply(wxID_CANCEL));
        answers.answers.push_back(CDialogAnswers::Reply(wxID_OK));
        Command(PREFERENCES_COMMAND);
        Command(PREFERENCES_COMMAND);
    }
    EXPECT_TRUE(window->GetStimToolbarPanel()->IsShownOnScreen());
    Command(ID_STIMULATOR_PANEL);
    EXPECT_FALSE(window->IsStimToolbarShown());
}

} // namespace StimToolBarCommandsTestFile
