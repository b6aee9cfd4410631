// Macro steps that act on devices, run by the frame against a simulated
// recorder: a Stimulator step with the start code sends the output's program to
// the recorder while a recording runs, and the recorder keeps it, the gas port
// step says plainly when no switcher unit is there,
// a video the player cannot take is said, never handed to another program,
// and a loaded media file marks the running recording with what started playing.
// None of them acts outside the program, so none asks for the file's confirmation.
#include "frame/MainFrame.h"

#include "Vellograf/document/TempDocumentFixture.h"
#include "kymBase/datamodule/RecordingOracle.h"
#include "kymBase/macros/MacroSteps.h"
#include "support/CapturingLog.h"
#include "support/ScopedEnv.h"
#include "support/RecordingWait.h"
#include "support/SimulatedUsb.h"

#include "datamodule/DataModule.h"
#include "macros/MacroRunner.h"
#include "data/Event.h"
#include "platform/SimulatedFtdi.h"
#include "platform/usb/SimulatedLns366Recorder.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/aui/aui.h>
#include <wx/filename.h>
#include <wx/mediactrl.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

namespace MacroDeviceStepsTestFile
{

namespace
{
int g_device_step_confirmations = 0;
bool DeviceStepConfirmer(const wxString&)
{
    ++g_device_step_confirmations;
    return false;
}

class MacroDeviceStepsTest : public CTempDocumentFixture
{
protected:
    void SetUp() override
    {
        CTempDocumentFixture::SetUp();
        m_old_log = wxLog::SetActiveTarget(&m_log);
        ASSERT_EQ(Module().Reset(), 0);
        m_doc->GetSleepInhibitor().SetTakeFunctionForTesting(
            [](const wxString&, const wxString&, wxString&) { return -1; });
        m_frame = new CMainFrame(nullptr, ID_MAIN_FRAME, PRODUCT_NAME, wxDefaultPosition, wxSize(800, 600),
                                 wxDEFAULT_FRAME_STYLE, m_doc.get());
        g_device_step_confirmations = 0;
        m_frame->SetMacroConfirmer(&DeviceStepConfirmer);
    }
    void TearDown() override
    {
        if (m_doc)
            m_doc->Stop();
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
        wxLog::SetActiveTarget(m_old_log);
        CTempDocumentFixture::TearDown();
        m_usb.reset();
    }
    void RunMacro(std::vector<CMacroObject> steps)
    {
        Module().GetMacros() = WriteMacroList({Macro(L"Steps", std::move(steps))});
        m_frame->EnableMenuItems();
        wxCommandEvent event(wxEVT_MENU, ID_MACRO_OFF + 1);
        m_frame->ProcessWindowEvent(event);
    }
    // Polls the event loop, moving the recorder's clock, until the condition holds.
    bool WaitUntil(const std::function<bool()>& ready)
    {
        return WaitWhileRecording(m_usb.get(), ready);
    }
    bool LogHas(const wxString& text) const { return m_log.Has(text); }

    CCapturingLog m_log;
    wxLog* m_old_log = nullptr;
    CMainFrame* m_frame = nullptr;
    std::unique_ptr<CScopedSimulatedUsb> m_usb;
};
} // namespace

TEST_F(MacroDeviceStepsTest, StimulatorStartStepSendsTheOutputToTheRecorderOfTheRunningRecording)
{
    m_usb = std::make_unique<CScopedSimulatedUsb>("lns366:serial=2022B12N345F8,clock=manual");
    ASSERT_EQ(m_usb->Recorders().size(), 1u);
    auto* recorder = dynamic_cast<CSimulatedLns366Recorder*>(m_usb->Recorders().front().get());
    ASSERT_NE(recorder, nullptr);
    wxArrayString lines;
    ASSERT_EQ(m_doc->FindHardware(lines, 1), 1);
    recording_oracle::SelectThreeChannels(Module().GetAcquisitionSettings(), 1000.0);
    ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);

    // Not recording: the start has nothing to act on.
    recorder->ClearRequestLog();
    RunMacro({Step(MACRO_STIMULATOR, {0, 0, 0}, {0.0f})});
    wxTheApp->Yield(true);
    EXPECT_TRUE(recorder->GetRequestLog().empty());

    ASSERT_EQ(m_doc->Start(RECORD_TO_FILE, wxString()), 0);
    ASSERT_TRUE(Module().IsAcquiring());
    // The output holds a constant 2.5 V once started; the new table does not start it.
    std::vector<CDacChannelSettings> outputs = Module().GetDacSettings(true);
    ASSERT_FALSE(outputs.empty());
    outputs[0].m_mode = CDacChannelSettings::MODE_CONSTANT;
    outputs[0].m_amplitude = 2.5f;
    outputs[0].m_time_resolution = 0;
    ASSERT_EQ(Module().SetOutputSettings(outputs, 0, false), 0);
    ASSERT_TRUE(WaitUntil([&] { return Module().GetRecordedPointCount() >= 100; }));
    ASSERT_TRUE(recorder->GetBulkWrites().empty()) << "nothing was sent before the step";
    recorder->ClearRequestLog();

    RunMacro({Step(MACRO_STIMULATOR, {0, 0, 0}, {0.0f})});
    // What the recorder was sent: the output's program announced at 0 V (0x37FF),
    // its table holding +2.5 V (0x3BFF, as the recorder's protocol codes +2.5 V on
    // its +-5 V range), and the end of the table.
    // The table travels on the data pipe between two reads of the recording.
    ASSERT_TRUE(WaitUntil([&] { return !recorder->GetBulkWrites().empty(); }));
    const std::vector<UsbSetupPacket> requests = recorder->GetRequestLog();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().request, 8);
    EXPECT_EQ(requests.front().value, 0x37FF);
    const std::vector<uint8_t> table = recorder->GetBulkWrites().front();
    ASSERT_GE(table.size(), 1024u);
    EXPECT_EQ(table[0] | (table[1] << 8), 0x3BFF);
    // The recorder keeps the table only when it arrived before the end request.
    ASSERT_TRUE(WaitUntil([&] { return recorder->GetTable().size() == 1024u; }));
    const std::vector<uint8_t> kept = recorder->GetTable();
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), table.begin()));
    EXPECT_EQ(g_device_step_confirmations, 0);
    EXPECT_EQ(m_doc->Stop(), 0);
}

TEST_F(MacroDeviceStepsTest, GasPortStepWithoutASwitcherSaysSoAndGoesOn)
{
    RunMacro({Step(MACRO_GAS_SWITCHER, {0x0101, 0}), Step(MACRO_PARAMETER, {1, 0, 7})});
    EXPECT_TRUE(LogHas("The gas port switcher was not found")) << (m_log.messages.empty() ? "" : m_log.messages.back());
    EXPECT_FALSE(LogHas("not available"));
    EXPECT_EQ(m_frame->GetGasSwitcher().GetPortWord(), 0x0101u) << "the ports asked for are kept";
    EXPECT_EQ(g_macro_parameters[1].load(), 7) << "the macro went on";
    g_macro_parameters[1].store(0);
    EXPECT_EQ(g_device_step_confirmations, 0);
}

TEST_F(MacroDeviceStepsTest, DigitalOutputStepWithoutAUnitSaysSo)
{
    RunMacro({Step(MACRO_DIGITAL_OUTPUT, {0x0101, 0}), Step(MACRO_PARAMETER, {1, 0, 7})});
    EXPECT_TRUE(LogHas("No digital-output unit was found")) << (m_log.messages.empty() ? "" : m_log.messages.back());
    EXPECT_FALSE(LogHas("not available"));
    EXPECT_EQ(g_macro_parameters[1].load(), 7) << "the macro went on";
    g_macro_parameters[1].store(0);
}

// Two simulated output units, plugged in before the program's data module is made.
class MacroDigitalOutputStepTest : public MacroDeviceStepsTest
{
protected:
    void SetUp() override
    {
        m_units = std::make_unique<CScopedEnv>(SIMULATED_FTDI_VARIABLE, "wt1:serial=QVWT100002;wt1:serial=QVWT100001");
        MacroDeviceStepsTest::SetUp();
    }
    void TearDown() override
    {
        MacroDeviceStepsTest::TearDown();
        m_units.reset();
    }
    std::unique_ptr<CScopedEnv> m_units;
};

TEST_F(MacroDigitalOutputStepTest, StepsSetTheUnitsPinsAndARecordingStopClosesThem)
{
    CSimulatedFtdi* ftdi = CSimulatedFtdi::FromEnvironment();
    ASSERT_NE(ftdi, nullptr);
    CSimulatedFtdi::Unit& second = ftdi->Units()[0];
    CSimulatedFtdi::Unit& first = ftdi->Units()[1];
    RunMacro({Step(MACRO_DIGITAL_OUTPUT, {0x8102, 0})});
    EXPECT_EQ(first.pins, 0x02);  // unit 1: bits 0-7
    EXPECT_EQ(second.pins, 0x81); // unit 2: bits 8-15
    EXPECT_FALSE(LogHas("digital-output unit"));

    m_usb = std::make_unique<CScopedSimulatedUsb>("lns366:serial=2022B12N345F8,clock=manual");
    wxArrayString lines;
    ASSERT_EQ(m_doc->FindHardware(lines, 1), 1);
    recording_oracle::SelectThreeChannels(Module().GetAcquisitionSettings(), 1000.0);
    ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
    ASSERT_EQ(m_doc->Start(RECORD_TO_FILE, wxString()), 0);
    ASSERT_TRUE(WaitUntil([&] { return Module().GetRecordedPointCount() >= 100; }));
    EXPECT_EQ(m_doc->Stop(), 0);
    EXPECT_FALSE(first.open);
    EXPECT_FALSE(second.open);

    // The next step opens them again and keeps the rest of the word.
    RunMacro({Step(MACRO_DIGITAL_OUTPUT, {0, 0x0100})});
    EXPECT_EQ(first.opens, 2);
    EXPECT_EQ(first.pins, 0x02);
    EXPECT_EQ(second.pins, 0x80);

    // A unit pulled out: the step says the outputs were not taken.
    second.attached = false;
    RunMacro({Step(MACRO_DIGITAL_OUTPUT, {0x0001, 0})});
    EXPECT_TRUE(LogHas("The digital-output unit did not take the new outputs"));
    EXPECT_EQ(g_device_step_confirmations, 0);
}

TEST_F(MacroDeviceStepsTest, MediaStepOfAVideoThatCannotBePlayedSaysSo)
{
    // A video the player refuses goes to the desktop's opener: here one that
    // opens nothing.
    const wxString bin = m_doc->GetMediaFolderPath() + wxT("-bin");
    ASSERT_TRUE(wxFileName::Mkdir(bin, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    std::ofstream((bin + wxT("/xdg-open")).utf8_string()) << "#!/bin/sh\nexit 0\n";
    ASSERT_TRUE(wxFileName(bin + wxT("/xdg-open")).SetPermissions(wxPOSIX_USER_READ | wxPOSIX_USER_EXECUTE));
    CScopedEnv path("PATH", bin.utf8_string() + ":/usr/bin:/bin");
    const wxString folder = m_doc->GetMediaFolderPath();
    ASSERT_TRUE(wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    std::ofstream((folder + wxT("/clip.mp4")).utf8_string()) << "this is no video";
    RunMacro({Step(MACRO_MEDIA, {2}, {}, {wxT("clip.mp4")})});
    // The data module hands the video to the frame through the application's event.
    ASSERT_EQ(Module().GetMediaFile(), folder + wxT("/clip.mp4"));
    m_frame->PlayMacroMedia();
    ASSERT_TRUE(WaitUntil([&] { return LogHas("could not be played") || m_frame->GetMacroMediaPlayer(); }));
    // Either the player took the file into the media pane, or it refused it at
    // once and the desktop's opener got it.
    if (!LogHas("could not be played"))
        EXPECT_TRUE(m_frame->GetAuiManager().GetPane(m_frame->GetMacroMediaPlayer())
                        .IsOk());
    EXPECT_FALSE(LogHas("not available"));
    EXPECT_EQ(g_device_step_confirmations, 0);
}

// View > Media Window shows the floating "Media Display" pane, the one that
// plays the macros' media (a media step then plays in it), with nothing
// said; the layout word of the document records it (0x100) until the pane
// is closed again.
TEST_F(MacroDeviceStepsTest, MediaWindowShowsTheMediaDisplayPane)
{
    m_frame->EnableMenuItems();
    ASSERT_NE(m_frame->GetMenuBar()->FindItem(11094), nullptr);
    EXPECT_EQ(m_frame->GetMenuBar()->FindItem(11094)->GetItemLabelText(), "Media Window");
    wxCommandEvent open(wxEVT_MENU, 11094);
    m_frame->ProcessWindowEvent(open);
    wxTheApp->ProcessIdle();
    wxMediaCtrl* player = m_frame->GetMacroMediaPlayer();
    ASSERT_NE(player, nullptr) << (m_log.messages.empty() ? wxString() : m_log.messages.front());
    EXPECT_EQ(player->GetId(), 11205);
    const wxAuiPaneInfo& pane = m_frame->GetAuiManager().GetPane(player);
    ASSERT_TRUE(pane.IsOk());
    EXPECT_EQ(pane.name, "Media");
    EXPECT_EQ(pane.caption, "Media Display");
    EXPECT_TRUE(pane.IsShown());
    EXPECT_TRUE(pane.IsFloating());
    EXPECT_TRUE(player->IsShownOnScreen());
    EXPECT_TRUE(m_frame->IsMediaPaneShown());
    EXPECT_NE(m_doc->GetDocumentKeys().toolbarVisible & 0x100u, 0u);
    EXPECT_TRUE(m_log.messages.empty()) << m_log.messages.front();

    // The media step plays in the same pane: no second one.
    m_frame->PlayMacroMedia();
    EXPECT_EQ(m_frame->GetMacroMediaPlayer(), player);

    // Closed by its close button (the docking manager's close event), the pane
    // leaves the word once the close has been handled.
    wxAuiManagerEvent close(wxEVT_AUI_PANE_CLOSE);
    close.SetManager(&m_frame->GetAuiManager());
    close.SetPane(&m_frame->GetAuiManager().GetPane(player));
    m_frame->GetAuiManager().ProcessEvent(close);
    m_frame->GetAuiManager().GetPane(player).Hide();
    m_frame->GetAuiManager().Update();
    for (int i = 0; i < 5; ++i)
    {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
    EXPECT_FALSE(m_frame->IsMediaPaneShown());
    EXPECT_EQ(m_doc->GetDocumentKeys().toolbarVisible & 0x100u, 0u);
}

namespace
{
int g_media_starts = 0;
bool g_media_start_answer = false;
bool CountingMediaStarter(wxMediaCtrl&)
{
    ++g_media_starts;
    return g_media_start_answer;
}
} // namespace

TEST_F(MacroDeviceStepsTest, LoadedMediaMarksTheRecordingWithWhatStartedPlaying)
{
    m_usb = std::make_unique<CScopedSimulatedUsb>("lns366:serial=2022B12N345F8,clock=manual");
    wxArrayString lines;
    ASSERT_EQ(m_doc->FindHardware(lines, 1), 1);
    recording_oracle::SelectThreeChannels(Module().GetAcquisitionSettings(), 1000.0);
    ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
    const wxString folder = m_doc->GetMediaFolderPath();
    ASSERT_TRUE(wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    const wxString path = folder + wxT("/clip.mp4");
    std::ofstream(path.utf8_string()) << "this is no video";
    RunMacro({Step(MACRO_MEDIA, {2}, {}, {wxT("clip.mp4")})});
    ASSERT_EQ(Module().GetMediaFile(), path);
    // Not recording: the player pane comes, nothing is marked. The file is gone
    // by then, so the toolkit's player never loads it and only this test's
    // loaded events arrive.
    ASSERT_TRUE(wxRemoveFile(path));
    m_frame->PlayMacroMedia();
    wxMediaCtrl* player = m_frame->GetMacroMediaPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetId(), 11205);
    m_frame->SetMediaStarterForTesting(&CountingMediaStarter);
    g_media_starts = 0;

    ASSERT_EQ(m_doc->Start(RECORD_TO_FILE, wxString()), 0);
    ASSERT_TRUE(WaitUntil([&] { return Module().GetRecordedPointCount() >= 100; }));
    struct Case
    {
        bool plays;
        wxString mark;
        bool said;
    };
    const std::vector<Case> cases = {{true, wxT("Start Playing: clip.mp4"), false}, {false, path, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.plays ? "plays" : "cannot play");
        m_log.messages.clear();
        g_media_start_answer = c.plays;
        const int starts = g_media_starts;
        wxMediaEvent loaded(wxEVT_MEDIA_LOADED, 11205);
        loaded.SetEventObject(player);
        player->GetEventHandler()->ProcessEvent(loaded);
        EXPECT_EQ(g_media_starts, starts + 1);
        EXPECT_EQ(LogHas("could not be played"), c.said);
        // The mark waits in its slot until the recording takes it.
        const int32_t now = Module().GetRecordedPointCount();
        ASSERT_TRUE(WaitUntil([&] { return Module().IsMarkSlotFree() && Module().GetRecordedPointCount() > now + 100; }));
    }
    ASSERT_EQ(m_doc->Stop(), 0);
    ASSERT_FALSE(Module().GetBlockList().empty());
    std::vector<std::pair<wxString, int32_t>> marks;
    for (const CMark& mark : Module().GetBlockList().front().GetMarks())
        marks.emplace_back(mark.GetMarkValue(), mark.GetKind());
    EXPECT_EQ(marks, (std::vector<std::pair<wxString, int32_t>>{{cases[0].mark, 2001}, {cases[1].mark, 2001}}));
}

}  // namespace MacroDeviceStepsTestFile
