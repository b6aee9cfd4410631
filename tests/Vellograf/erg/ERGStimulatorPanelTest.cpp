// The ERG stimulator panel over a document with a simulated KYM366: its run
// states through chart-mode and record runs, the acquisition settings a
// chart-mode run works on and gives back (also when the panel was hidden or
// the start failed), the record it shows and hands on (the NIR level apart
// from White's flash strength), its controls, and what reaches the simulated
// stimulator board. Board register values are the ones the operator entered,
// truncated toward zero as the board takes them.
#include "erg/ERGStimulatorPanel.h"

#include "../document/RecordedDocumentFixture.h"
#include "devices/erg/SimulatedERGBoard.h"
#include "mainwin/ProMainWindow.h"
#include "support/CapturingLog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/mstream.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

namespace ERGStimulatorPanelTestFile
{

namespace
{
class ERGStimulatorPanelTest : public CRecordedDocumentFixture
{
protected:
    void SetUp() override
    {
        CRecordedDocumentFixture::SetUp();
        m_doc->SetStartRetryDelayMs(0);
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("erg"), wxDefaultPosition, wxSize(1200, 900));
        m_window = new CProMainWindow(m_frame, CProMainWindow::ID_PRO_MAIN_WINDOW, wxDefaultPosition,
                                      wxDefaultSize, 0, m_doc.get());
        m_window->SetErrorReporterForTesting([this](int code, const wxString&, const wxString&) {
            window_errors.push_back(code);
        });
        m_frame->Show();
        m_panel = m_window->GetErgStimulatorPanel();
        ASSERT_NE(m_panel, nullptr);
        CERGStimulatorPanel::Hooks hooks;
        hooks.d2xx = &m_board;
        hooks.inform = [this](const wxString& text) { boxes.push_back(text); };
        hooks.start_failed = [this](int code) { start_failures.push_back(code); };
        hooks.change_outputs = [this](OutputParamChangeList& list) {
            changes.insert(changes.end(), list.begin(), list.end());
            list.clear();
            return 0;
        };
        hooks.master_model = [this] { return m_master; };
        hooks.shift_and_control = [this] { return m_keys; };
        hooks.calibrate = [this] { ++calibrations; };
        m_panel->SetHooksForTesting(hooks);
        m_panel->GetRoute().Link().SetPause([](int) {});
        m_previous_log = wxLog::SetActiveTarget(&m_log);
        m_was_logging = wxLog::EnableLogging(true);
    }
    void TearDown() override
    {
        wxLog::EnableLogging(m_was_logging);
        wxLog::SetActiveTarget(m_previous_log);
        if (m_doc)
            m_doc->Stop();
        m_frame->Destroy();
        m_frame = nullptr;
        wxTheApp->ProcessIdle();
        CRecordedDocumentFixture::TearDown();
    }

    void Click(int id)
    {
        wxWindow* button = m_panel->FindWindow(id);
        ASSERT_NE(button, nullptr) << id;
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
    void Choose(wxComboBox* box, int item)
    {
        box->SetSelection(item);
        wxCommandEvent event(wxEVT_COMBOBOX, box->GetId());
        event.SetEventObject(box);
        event.SetInt(item);
        box->GetEventHandler()->ProcessEvent(event);
    }
    void SpinTo(wxSpinCtrl* spin, int value)
    {
        spin->SetValue(value);
        wxSpinEvent event(wxEVT_SPINCTRL, spin->GetId());
        event.SetEventObject(spin);
        event.SetPosition(value);
        spin->GetEventHandler()->ProcessEvent(event);
    }
    bool Acquiring() { return Module().IsAcquiring(); }
    // The run buttons as the user sees them: "Record" label, whether "Chart Mode" shows.
    std::pair<wxString, bool> RunButtons() const
    {
        return {m_panel->GetRecordButton()->GetLabel(), m_panel->GetChartModeButton()->IsShown()};
    }
    // Settings a chart-mode run must not keep: a scope mode with a start and stop condition.
    void UseScopeSettings()
    {
        CAcquisitionSettings settings = m_doc->GetAcquisitionSettings();
        settings.m_acquisition_mode = 2;
        settings.m_start_mode = 1;
        settings.m_stop_mode = 1;
        settings.m_stop_time = 3.0f;
        m_doc->SetAcquisitionSettings(settings, false, true);
        ASSERT_EQ(m_doc->GetAcquisitionSettings().m_acquisition_mode, 2);
        ASSERT_EQ(m_doc->GetAcquisitionSettings().m_start_mode, 1);
        ASSERT_EQ(m_doc->GetAcquisitionSettings().m_stop_mode, 1);
    }
    void ExpectScopeSettings(const char* when)
    {
        const CAcquisitionSettings& s = m_doc->GetAcquisitionSettings();
        EXPECT_EQ(s.m_acquisition_mode, 2) << when;
        EXPECT_EQ(s.m_start_mode, 1) << when;
        EXPECT_EQ(s.m_stop_mode, 1) << when;
        EXPECT_EQ(s.m_stop_time, 3.0f) << when;
    }

    wxFrame* m_frame = nullptr;
    CProMainWindow* m_window = nullptr;
    CERGStimulatorPanel* m_panel = nullptr;
    CSimulatedERGBoard m_board;
    int m_master = 0;
    bool m_keys = false;
    int calibrations = 0;
    std::vector<wxString> boxes;
    std::vector<int> start_failures;
    std::vector<int> window_errors;
    OutputParamChangeList changes;
    CCapturingLog m_log;
    wxLog* m_previous_log = nullptr;
    bool m_was_logging = false;
};
} // namespace

TEST_F(ERGStimulatorPanelTest, RunStatesFollowTheRunsAndTheirStops)
{
    ASSERT_NO_FATAL_FAILURE(PlugRecorder());
    ASSERT_TRUE(m_window->ShowERGStimulationPanel(true));
    EXPECT_EQ(m_panel->GetRunState(), CERGStimulatorPanel::RUN_IDLE);
    EXPECT_EQ(RunButtons(), std::make_pair(wxString("Record"), true));

    // The edited record: Green on at 4.6, 150 ms.
    Click(CERGStimulatorPanel::ID_GREEN);
    m_panel->GetStrengthBox(1)->SetValue("4.6");
    m_panel->GetDurationSpin(1)->SetValue(150);
    ERGStimSetting edited = m_panel->GetStimSettings();
    ASSERT_EQ(edited.m_on[1], 1);
    ASSERT_EQ(edited.m_amplitude[1], 4.6f);

    const struct
    {
        const char* what;
        int button;           // clicked on the panel; 0: the recording stops
        int state;
        bool acquiring;
        bool default_record;  // the record the document's settings got is the default one
    } steps[] = {
        {"chart-mode run", CERGStimulatorPanel::ID_CHART_MODE, CERGStimulatorPanel::RUN_CHART, true, false},
        {"its stop", 0, CERGStimulatorPanel::RUN_AFTER_CHART, false, false},
        {"second chart-mode run", CERGStimulatorPanel::ID_CHART_MODE, CERGStimulatorPanel::RUN_CHART, true, true},
        {"its stop", 0, CERGStimulatorPanel::RUN_AFTER_CHART, false, true},
        {"record run after a chart-mode run", CERGStimulatorPanel::ID_RECORD, CERGStimulatorPanel::RUN_RECORD, true,
         false},
        {"its stop from the panel", CERGStimulatorPanel::ID_RECORD, CERGStimulatorPanel::RUN_IDLE, false, false},
    };
    for (const auto& step : steps)
    {
        if (step.button != 0)
        {
            Click(step.button);
            // The frame tells the main window of a started recording.
            if (Acquiring())
                m_window->OnRecordingStarted(false);
        }
        else
        {
            ASSERT_EQ(m_doc->Stop(), 0) << step.what;
            m_window->OnRecordingStopped(false, false);
        }
        wxTheApp->ProcessPendingEvents();
        // The panel's own Stop goes through the main window, which only stops:
        // the frame's stopped notification ends the run.
        if (step.button == CERGStimulatorPanel::ID_RECORD && !step.acquiring)
            m_window->OnRecordingStopped(false, false);
        EXPECT_EQ(m_panel->GetRunState(), step.state) << step.what;
        EXPECT_EQ(Acquiring(), step.acquiring) << step.what;
        const bool running = step.state == CERGStimulatorPanel::RUN_CHART || step.state == CERGStimulatorPanel::RUN_RECORD;
        EXPECT_EQ(RunButtons(), std::make_pair(wxString(running ? "Stop" : "Record"), !running)) << step.what;
        if (step.button != 0 && step.acquiring)
        {
            const ERGStimSetting& taken = m_doc->GetAcquisitionSettings().m_erg_stim;
            EXPECT_EQ(taken == ERGStimSetting(), step.default_record) << step.what;
            if (!step.default_record)
                EXPECT_EQ(taken.m_amplitude[1], 4.6f) << step.what;
        }
    }
    EXPECT_TRUE(start_failures.empty());
    EXPECT_TRUE(window_errors.empty());
}

TEST_F(ERGStimulatorPanelTest, ChartModeRunWorksOnACopyAndGivesTheSettingsBack)
{
    ASSERT_NO_FATAL_FAILURE(PlugRecorder());
    ASSERT_NO_FATAL_FAILURE(UseScopeSettings());
    ASSERT_TRUE(m_window->ShowERGStimulationPanel(true));
    Click(CERGStimulatorPanel::ID_CHART_MODE);
    ASSERT_TRUE(Acquiring());
    const CAcquisitionSettings& running = m_doc->GetAcquisitionSettings();
    EXPECT_EQ(running.m_acquisition_mode, 0);
    EXPECT_EQ(running.m_start_mode, 0);
    EXPECT_EQ(running.m_stop_mode, 0);
    ASSERT_EQ(m_doc->Stop(), 0);
    m_window->OnRecordingStopped(false, false);
    ExpectScopeSettings("after the chart-mode run");
    EXPECT_EQ(m_panel->GetRunState(), CERGStimulatorPanel::RUN_AFTER_CHART);
}

// Hidden before its run ends, the panel still ends the run when the
// recording stops: the saved settings come back and the state leaves 2.
TEST_F(ERGStimulatorPanelTest, ChartModeRunOfAHiddenPanelGivesTheSettingsBack)
{
    ASSERT_NO_FATAL_FAILURE(PlugRecorder());
    ASSERT_NO_FATAL_FAILURE(UseScopeSettings());
    ASSERT_TRUE(m_window->ShowERGStimulationPanel(true));
    Click(CERGStimulatorPanel::ID_CHART_MODE);
    ASSERT_TRUE(Acquiring());
    ASSERT_FALSE(m_window->ShowERGStimulationPanel(false));
    ASSERT_EQ(m_doc->Stop(), 0);
    m_window->OnRecordingStopped(false, false);
    ExpectScopeSettings("after the hidden panel's run");
    EXPECT_EQ(m_panel->GetRunState(), CERGStimulatorPanel::RUN_AFTER_CHART);
    EXPECT_EQ(RunButtons(), std::make_pair(wxString("Record"), true));
}

// Without a recorder neither run starts: the panel is idle again at once, a
// chart-mode run's settings are back at once, and the failure is said.
TEST_F(ERGStimulatorPanelTest, RunThatDoesNotStartLeavesThePanelIdle)
{
    ASSERT_NO_FATAL_FAILURE(UseScopeSettings());
    ASSERT_TRUE(m_window->ShowERGStimulationPanel(true));

    Click(CERGStimulatorPanel::ID_CHART_MODE);
    EXPECT_FALSE(Acquiring());
    EXPECT_EQ(m_panel->GetRunState(), CERGStimulatorPanel::RUN_IDLE);
    EXPECT_EQ(RunButtons(), std::make_pair(wxString("Record"), true));
    ExpectScopeSettings("after the failed chart-mode start");
    ASSERT_EQ(start_failures.size(), 1u);
    EXPECT_NE(start_failures[0], 0);

    // The record run goes on to the main window's handler, which refuses to
    // start without hardware.
    Click(CERGStimulatorPanel::ID_RECORD);
    wxTheApp->ProcessPendingEvents();
    EXPECT_FALSE(Acquiring());
    EXPECT_EQ(m_panel->GetRunState(), CERGStimulatorPanel::RUN_IDLE);
    EXPECT_EQ(RunButtons(), std::make_pair(wxString("Record"), true));
}

// The record sets outputs 0 to 3 and the sweeps of the recording: the main
// window's Record takes it only while the panel is shown (or runs).
TEST_F(ERGStimulatorPanelTest, MainWindowRecordTakesTheRecordOnlyFromAPanelInUse)
{
    ASSERT_NO_FATAL_FAILURE(PlugRecorder());
    std::vector<CDacChannelSettings>& outputs = m_doc->GetAcquisitionSettings().m_output_settings;
    ASSERT_FALSE(outputs.empty());
    outputs[0].m_amplitude = 2.5f;
    wxCommandEvent record(wxEVT_BUTTON, CProMainWindow::ID_RECORD_BUTTON);

    m_window->OnStart(record);
    ASSERT_TRUE(Acquiring());
    m_window->OnRecordingStarted(true);
    EXPECT_EQ(m_doc->GetAcquisitionSettings().m_output_settings[0].m_amplitude, 2.5f);
    EXPECT_EQ(m_doc->GetAcquisitionSettings().m_erg_stim, ERGStimSetting());
    m_window->OnStart(record);
    ASSERT_FALSE(Acquiring());
    m_window->OnRecordingStopped(false, false);

    ASSERT_TRUE(m_window->ShowERGStimulationPanel(true));
    m_window->OnStart(record);
    ASSERT_TRUE(Acquiring());
    EXPECT_EQ(m_doc->GetAcquisitionSettings().m_erg_stim.m_num_sweeps, 5);  // the panel's spin
    EXPECT_EQ(m_doc->GetAcquisitionSettings().m_output_settings[0].m_amplitude, 0.0f);
    EXPECT_TRUE(window_errors.empty());
}

// While shown, the panel follows the document's file and a stopped recording
// switches the continuous lights off; hidden, it does neither.
TEST_F(ERGStimulatorPanelTest, ShownPanelFollowsTheFileAndSwitchesTheLightsOffAfterARecording)
{
    ERGStimSetting file;
    file.m_type = 1;
    file.m_on[0] = 1;
    file.m_amplitude[0] = 3.1f;
    file.m_background[0] = 4;
    m_doc->GetAcquisitionSettings().SetERGStimParameters(file);
    const ERGStimSetting expected = m_doc->GetAcquisitionSettings().GetERGStimParameters();

    m_window->OnFileChanged(false);
    EXPECT_EQ(m_panel->GetRecord(), ERGStimSetting());  // hidden: left alone
    m_window->OnRecordingStopped(false, false);
    EXPECT_EQ(m_board.opens, 0);

    ASSERT_TRUE(m_window->ShowERGStimulationPanel(true));
    m_window->OnFileChanged(false);
    EXPECT_EQ(m_panel->GetRecord(), expected);
    EXPECT_EQ(m_panel->GetStrengthBox(0)->GetValue(), "3.1");
    EXPECT_EQ(m_panel->GetBackgroundBox(0)->GetSelection(), 4);

    m_window->OnRecordingStopped(false, false);
    EXPECT_EQ(m_board.opens, 1);
    for (int channel : {ERG_BOARD_WHITE, ERG_BOARD_GREEN, ERG_BOARD_UV})
        EXPECT_EQ(m_board.Value(ERGRegister::ContinuousLevel, channel), 0) << channel;
    EXPECT_EQ(m_panel->GetBackgroundBox(0)->GetSelection(), 0);
    EXPECT_EQ(m_panel->GetRecord().m_background[0], 0);

    // A board that does not take the messages: reported, and the boxes keep their levels.
    m_panel->GetBackgroundBox(0)->SetSelection(4);
    ASSERT_EQ(m_panel->GetStimSettings().m_background[0], 4);
    m_board.stuck_tx = 4;
    m_log.messages.clear();
    m_window->OnRecordingStopped(false, false);
    EXPECT_TRUE(m_log.Has("3 of 3 messages did not reach the ERG Stimulation board")) << m_log.messages.size();
    EXPECT_EQ(m_panel->GetBackgroundBox(0)->GetSelection(), 4);
    EXPECT_EQ(m_panel->GetRecord().m_background[0], 4);
}

TEST_F(ERGStimulatorPanelTest, NirLevelIsKeptApartFromWhitesStrength)
{
    Choose(m_panel->GetStimTypeBox(), CERGStimulatorPanel::TYPE_FOCAL);
    m_panel->GetStrengthBox(0)->SetValue("3.4");
    SpinTo(m_panel->GetNirSpin(), 7);
    const ERGStimSetting record = m_panel->GetStimSettings();
    EXPECT_EQ(record.m_amplitude[0], 3.4f);
    EXPECT_EQ(record.m_background[3], 7);
    EXPECT_EQ(record.m_type, 1);

    // Through the settings block and into a fresh panel.
    wxMemoryOutputStream out;
    ASSERT_TRUE(record.WriteSetting(out));
    wxMemoryInputStream in(out);
    ERGStimSetting back;
    ASSERT_TRUE(back.ReadSetting(in));
    EXPECT_EQ(back.m_amplitude[0], 3.4f);
    EXPECT_EQ(back.m_background[3], 7);

    auto* other = new CERGStimulatorPanel(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                          wxBORDER_RAISED | wxTAB_TRAVERSAL, m_doc.get());
    other->SetStimSettings(back);
    EXPECT_EQ(other->GetNirLevel(), 7);
    EXPECT_EQ(other->GetStrengthBox(0)->GetValue(), "3.4");
    EXPECT_EQ(other->GetStimSettings().m_amplitude[0], 3.4f);
    other->Destroy();
}

TEST_F(ERGStimulatorPanelTest, ShownRecordIsThePanelsAndNoStaleRecordReachesTheSettings)
{
    ERGStimSetting given;
    given.m_on[0] = 1;
    given.m_on[2] = 1;
    given.m_amplitude[0] = 2.2f;
    given.m_amplitude[2] = 5.5f;
    given.m_width_ms[2] = 250;
    given.m_delay_ms[2] = 12;
    given.m_background[0] = 3;
    given.m_background[2] = 6;
    given.m_background[3] = 12;
    given.m_species = 1;
    given.m_type = 0;
    given.m_eye = 1;
    given.m_spot_size = 3;
    given.m_heater_temp = 41;
    given.m_num_sweeps = 9;
    given.m_sweep_delay = 2.5f;
    // What the document holds before: the panel's stale controls must not replace it.
    ERGStimSetting held;
    held.m_amplitude[1] = 1.9f;
    held.m_on[1] = 1;
    m_doc->GetAcquisitionSettings().SetERGStimParameters(held);

    m_panel->SetStimSettings(given);
    EXPECT_EQ(m_panel->GetRecord(), given);
    EXPECT_EQ(m_doc->GetAcquisitionSettings().m_erg_stim, held);
    EXPECT_EQ(m_panel->GetStimSettings(), given);
    EXPECT_EQ(m_panel->GetBackgroundBox(2)->GetValue(), "2.2");  // Rat, Ganzfeld: 0.7 + 0.3 * 5
    EXPECT_EQ(m_panel->GetStrengthBox(2)->GetValue(), "5.5");
    EXPECT_TRUE(m_panel->GetStrengthBox(2)->IsEnabled());
    EXPECT_FALSE(m_panel->GetStrengthBox(1)->IsEnabled());
    EXPECT_EQ(m_panel->GetNirLevel(), 12);
    // The buttons keep the colours of the previous (all off) states.
    EXPECT_EQ(m_panel->GetLedButton(2)->GetBackgroundColour(), *wxWHITE);
}

TEST_F(ERGStimulatorPanelTest, ControlsFollowTheOperatorsChoices)
{
    EXPECT_EQ(CERGStimulatorPanel::IntensityList(0, 0).front(), "0");
    EXPECT_EQ(CERGStimulatorPanel::IntensityList(0, 0)[1], "1.3");
    EXPECT_EQ(CERGStimulatorPanel::IntensityList(0, 0).back(), "6.1");
    EXPECT_EQ(CERGStimulatorPanel::IntensityList(0, 0).size(), 18u);
    EXPECT_EQ(CERGStimulatorPanel::IntensityList(0, 1)[1], "2");
    EXPECT_EQ(CERGStimulatorPanel::IntensityList(1, 1).back(), "6.2");

    // A loaded state of 2 on White switches to 1 (on), not off.
    ERGStimSetting loaded;
    loaded.m_on[0] = 2;
    loaded.m_type = 1;
    m_panel->SetStimSettings(loaded);
    Click(CERGStimulatorPanel::ID_WHITE);
    EXPECT_EQ(m_panel->GetRecord().m_on[0], 1);
    EXPECT_EQ(m_panel->GetLedButton(0)->GetBackgroundColour(), *wxBLACK);
    Click(CERGStimulatorPanel::ID_WHITE);
    EXPECT_EQ(m_panel->GetRecord().m_on[0], 0);
    EXPECT_FALSE(m_panel->GetDurationSpin(0)->IsEnabled());

    // Focal hides NIR and the UV warning even with UV on; Ganzfeld shows it again.
    ASSERT_TRUE(m_window->ShowERGStimulationPanel(true));
    Choose(m_panel->GetStimTypeBox(), 0);
    Click(CERGStimulatorPanel::ID_UV);
    EXPECT_TRUE(m_panel->GetUvWarning()->IsShown());
    EXPECT_EQ(m_panel->GetAimingLabel()->GetLabel(), "Light Adaptation\nlog(cd/m2)");
    Choose(m_panel->GetStimTypeBox(), 1);
    EXPECT_FALSE(m_panel->GetUvWarning()->IsShown());
    EXPECT_FALSE(m_panel->GetNirButton()->IsShown());
    EXPECT_FALSE(m_panel->GetNirSpin()->IsShown());
    EXPECT_TRUE(m_panel->GetSpotSizeBox()->IsShown());
    EXPECT_TRUE(m_panel->GetLedButton(0)->IsShown());
    EXPECT_FALSE(m_panel->GetLedButton(1)->IsShown());
    EXPECT_EQ(m_panel->GetAimingLabel()->GetLabel(), "Aiming Light\nlog(cd/m2)");
    Choose(m_panel->GetStimTypeBox(), 0);
    EXPECT_TRUE(m_panel->GetUvWarning()->IsShown());
    EXPECT_FALSE(m_panel->GetSpotSizeBox()->IsShown());

    // A species change keeps background entry 5, which now names the new base + 1.2.
    Choose(m_panel->GetBackgroundBox(1), 5);
    EXPECT_EQ(m_panel->GetBackgroundBox(1)->GetValue(), "2.5");
    Choose(m_panel->GetSpeciesBox(), 1);
    EXPECT_EQ(m_panel->GetBackgroundBox(1)->GetSelection(), 5);
    EXPECT_EQ(m_panel->GetBackgroundBox(1)->GetValue(), "1.9");
    EXPECT_EQ(m_doc->GetAcquisitionSettings().m_erg_stim.m_background[1], 5);

    // A strength that is no number counts as 0; typed text in a background box
    // that names no entry is the "0" entry, never -1 (level 255 on the board).
    m_panel->GetStrengthBox(1)->SetValue("bright");
    m_panel->GetBackgroundBox(2)->SetValue("x");
    const ERGStimSetting read = m_panel->GetStimSettings();
    EXPECT_EQ(read.m_amplitude[1], 0.0f);
    EXPECT_EQ(read.m_background[2], 0);
    // A typed decimal comma is a decimal point; a negative strength flashes nothing.
    const struct
    {
        const char* text;
        float strength;
    } typed[] = {{"4,6", 4.6f}, {"4.6", 4.6f}, {"2.2 log", 2.2f}, {"-3", 0.0f}, {"", 0.0f}};
    for (const auto& t : typed)
    {
        m_panel->GetStrengthBox(2)->SetValue(t.text);
        EXPECT_EQ(m_panel->GetStimSettings().m_amplitude[2], t.strength) << t.text;
    }
}

TEST_F(ERGStimulatorPanelTest, PanelSettingsReachTheBoard)
{
    Click(CERGStimulatorPanel::ID_GREEN);
    m_panel->GetStrengthBox(1)->SetValue("4.6");
    m_panel->GetDurationSpin(1)->SetValue(150);
    m_panel->GetDelaySpin(1)->SetValue(1000);
    m_panel->GetBackgroundBox(1)->SetSelection(5);
    m_panel->GetDurationSpin(2)->SetValue(20.7);  // UV off: duration still sent
    Click(CERGStimulatorPanel::ID_APPLY);
    EXPECT_EQ(boxes, (std::vector<wxString>{" FTDI devices found: 1", " FTDI device open status: 0"}));
    EXPECT_EQ(m_board.accepted.size(), 12u);
    EXPECT_EQ(m_board.Value(ERGRegister::FlashIntensity, ERG_BOARD_GREEN), 4);
    EXPECT_EQ(m_board.Value(ERGRegister::FlashDuration, ERG_BOARD_GREEN), 150);
    EXPECT_EQ(m_board.Value(ERGRegister::FlashDelay, ERG_BOARD_GREEN), 1000);
    EXPECT_EQ(m_board.Value(ERGRegister::ContinuousLevel, ERG_BOARD_GREEN), 5);
    EXPECT_EQ(m_board.Value(ERGRegister::FlashIntensity, ERG_BOARD_UV), 0);
    EXPECT_EQ(m_board.Value(ERGRegister::FlashDuration, ERG_BOARD_UV), 20);
    EXPECT_FALSE(m_board.Value(ERGRegister::ContinuousLevel, ERG_BOARD_NIR).has_value());
    // "Apply" also hands the record to the acquisition settings.
    EXPECT_EQ(m_doc->GetAcquisitionSettings().m_erg_stim.m_amplitude[1], 4.6f);

    // NIR on sends the spin's level on "K", off sends 0; White's strength stays.
    SpinTo(m_panel->GetNirSpin(), 9);
    EXPECT_EQ(m_board.Value(ERGRegister::ContinuousLevel, ERG_BOARD_NIR), 0);
    Click(CERGStimulatorPanel::ID_NIR);
    EXPECT_EQ(m_board.Value(ERGRegister::ContinuousLevel, ERG_BOARD_NIR), 9);
    EXPECT_EQ(m_panel->GetNirButton()->GetBackgroundColour(), *wxBLACK);
    Click(CERGStimulatorPanel::ID_NIR);
    EXPECT_EQ(m_board.Value(ERGRegister::ContinuousLevel, ERG_BOARD_NIR), 0);
    EXPECT_EQ(m_panel->GetRecord().m_amplitude[0], 0.0f);

    // Light adaptation of UV.
    Choose(m_panel->GetAimingBox(2), 3);
    EXPECT_EQ(m_board.Value(ERGRegister::ContinuousLevel, ERG_BOARD_UV), 3);

    // Background off: the boxes go to "0" only when the board took the message.
    m_board.attached = false;
    m_panel->TurnOffBackground();
    EXPECT_EQ(m_panel->GetBackgroundBox(1)->GetSelection(), 5);
    EXPECT_EQ(m_panel->GetRecord().m_background[1], 5);
    EXPECT_TRUE(m_log.Has("Unable to connect to the ERG Stimulation board."));
    m_board.attached = true;
    m_panel->TurnOffBackground();
    EXPECT_EQ(m_panel->GetBackgroundBox(1)->GetSelection(), 0);
    EXPECT_EQ(m_panel->GetRecord().m_background[1], 0);
    EXPECT_EQ(m_board.Value(ERGRegister::ContinuousLevel, ERG_BOARD_GREEN), 0);
    EXPECT_EQ(m_board.Value(ERGRegister::ContinuousLevel, ERG_BOARD_UV), 0);
    EXPECT_TRUE(m_board.refused.empty());
}

TEST_F(ERGStimulatorPanelTest, MainUnitHeaterAndCalibration)
{
    m_master = CERGStimulatorRoute::ERG_MAIN_UNIT_MODEL;
    Click(CERGStimulatorPanel::ID_APPLY);
    Choose(m_panel->GetAimingBox(1), 4);
    SpinTo(m_panel->GetNirSpin(), 6);
    SpinTo(m_panel->GetHeaterSpin(), 38);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(m_board.opens, 0);
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].output, 1);
    EXPECT_EQ(changes[0].kind, 20);
    EXPECT_EQ(changes[0].value, 4.0);
    EXPECT_EQ(changes[1].output, 3);
    EXPECT_EQ(changes[1].value, 6.0);
    EXPECT_EQ(changes[2].output, 4);
    EXPECT_EQ(changes[2].kind, 18);
    EXPECT_EQ(changes[2].value, 38.0);
    EXPECT_EQ(m_panel->GetRecord().m_heater_temp, 38);

    // Shift and Ctrl together, and only then, open the calibration.
    m_keys = false;
    Click(CERGStimulatorPanel::ID_CALIBRATE);
    EXPECT_EQ(calibrations, 0);
    m_keys = true;
    Click(CERGStimulatorPanel::ID_CALIBRATE);
    EXPECT_EQ(calibrations, 1);
}

} // namespace ERGStimulatorPanelTestFile
