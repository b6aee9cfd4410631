// What a user sees after the document's file changes: a recording opened into
// an empty document (after New, after start-up) is drawn at once with its own
// time axis, the two cursors stand at one and two thirds of the display, and
// the read-outs follow the opened file.
#include "FrameDocumentFixture.h"

#include "kymBase/acquisition/DeviceTestDoubles.h"
#include "acquisition/DemoPlaybackFile.h"
#include "acquisition/PlaybackDevice.h"
#include "shared/ResultsSheet.h"
#include "analysis/bloodpressure/BPBarPanel.h"
#include "charts/AxisPanel.h"
#include "../frame/DialogAnswers.h"
#include "ChartMenuChoice.h"
#include "channels/DisplayState.h"
#include "datamodule/DataModule.h"
#include "mainwin/MultiButton.h"

#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace FileRoadTestFile
{

namespace
{
using namespace recording_oracle;

class FileRoadTest : public CFrameDocumentFixture
{
protected:
    static constexpr double RATE = 1000.0;
    static constexpr int SECONDS = 3;

    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        wxInitAllImageHandlers();
        MakeFrame(wxSize(1000, 700));
    }

    // Records a few seconds of the simulated sine with a chart for each
    // channel, saves it and returns its path.
    wxString RecordAndSave()
    {
        PlugRecorder();
        // The recorder's sine of about +-3 mV crosses most of a +-5 mV chart
        // (its mode's own +-20 mV would leave it a sixth of the height).
        auto& inputs = Module().GetAcquisitionSettings().m_ain_settings;
        EXPECT_FALSE(inputs.empty());
        if (!inputs.empty())
        {
            inputs.front().SetTop(5.0);
            inputs.front().SetBottom(-5.0);
        }
        ShowEveryChannel();
        StartRecording();
        for (int s = 1; s <= SECONDS; ++s)
        {
            m_usb->Recorders().front()->AdvanceClock(1000 * 1000);
            const int32_t expected = static_cast<int32_t>(s * RATE);
            EXPECT_TRUE(Pump([&] { return Module().GetRecordedPointCount() >= expected; }));
        }
        EXPECT_EQ(m_doc->Stop(), 0);
        Pump([&] { return m_frame->GetProMainWindow()->GetRecordingState() == CProMainWindow::STATE_IDLE; });
        const wxString path = wxString::FromUTF8((m_dir.Path() / "opened.kymdata").string());
        EXPECT_EQ(m_doc->SaveFile(path, false, true), 0);
        return path;
    }

    void Command(int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        m_frame->ProcessWindowEvent(command);
        Pump([&] { return !m_frame->GetProMainWindow()->IsRedrawNeeded(); });
    }

    // Share of the chart's height that the analog trace spans: a flat line
    // spans a few pixels, the sine most of the chart.
    double AnalogSpan()
    {
        const STraceRows trace = TraceRowsOfChannel(ANALOG);
        if (trace.rows.empty() || trace.area.height <= 0)
            return 0.0;
        return static_cast<double>(*trace.rows.rbegin() - *trace.rows.begin()) / trace.area.height;
    }

    wxString AxisLabel(int i) { return m_frame->GetProMainWindow()->GetTimeAxisLabel(i)->GetLabel(); }
};

TEST_F(FileRoadTest, AnOpenedRecordingIsDrawnAtOnceWithItsAxisAndCursors)
{
    const wxString path = RecordAndSave();
    ASSERT_FALSE(HasFailure());

    Command(ID_FILE_NEW);
    ASSERT_TRUE(m_frame->GetFilePath().empty());
    EXPECT_LT(AnalogSpan(), 0.05) << "the new document still shows the recording";

    m_file_ui.open_path = path;
    Command(ID_FILE_OPEN);
    ASSERT_EQ(m_frame->GetFilePath(), path);
    ASSERT_EQ(Module().GetBlockList().size(), 1u);

    // Drawn without any further action of the user: the sine crosses the chart.
    EXPECT_GT(AnalogSpan(), 0.3) << "the opened recording is not drawn";
    const STraceRows trace = TraceRowsOfChannel(ANALOG);
    EXPECT_GT(trace.columns, trace.area.width * 9 / 10);

    // The whole three seconds fit the default width of ten: the display shows
    // all of them, the axis runs from 0, and the cursors sit at the thirds.
    const double width = Module().GetDisplayWidth();
    EXPECT_NEAR(width, SECONDS, 0.01);
    EXPECT_EQ(AxisLabel(0), "0");
    const int32_t points = DisplayState().m_num_data_points;
    EXPECT_NEAR(points, SECONDS * RATE, 2.0);
    EXPECT_EQ(DisplayState().m_cursor_mode, 2);
    EXPECT_EQ(DisplayState().m_cursor1, points / 3);
    EXPECT_EQ(DisplayState().m_cursor2, 2 * points / 3);
    // The read-out names the two cursor times: one and two seconds.
    const wxString readout = m_frame->GetProMainWindow()->GetT2T1Button()->GetLabel();
    EXPECT_TRUE(readout.Contains("2.000 sec") && readout.Contains("1.000 sec")) << readout;
    EXPECT_EQ(m_frame->GetProMainWindow()->GetSpeedLabel()->GetLabel(), "Speed: 1000 s/sec");
}

// Tools > Playback Data moves the display of an opened recording on at real
// speed until its last screen; the time axis goes with it.
TEST_F(FileRoadTest, PlaybackDataMovesTheDisplayToTheEndOfTheRecording)
{
    const wxString path = RecordAndSave();
    ASSERT_FALSE(HasFailure());
    m_file_ui.open_path = path;
    Command(ID_FILE_OPEN);
    m_frame->GetProMainWindow()->ApplyTypedDisplayTime("1");
    Pump([&] { return !m_frame->GetProMainWindow()->IsRedrawNeeded(); });
    ASSERT_NEAR(Module().GetDisplayWidth(), 1.0, 1e-9);
    m_doc->SetDisplayStartTime(0.0);
    m_doc->SetDisplayTime(-1.0);
    m_frame->RedrawActiveWindow(true);
    EXPECT_EQ(AxisLabel(0), "0");

    Command(ID_PLAYBACK_DATA);
    ASSERT_TRUE(m_frame->IsPlaybackRunning());
    // Fifty-millisecond steps from 0 to the last screen at 2 s; generous room
    // for a busy machine.
    ASSERT_TRUE(Pump([&] { return !m_frame->IsPlaybackRunning(); }, 6000));
    EXPECT_NEAR(m_doc->GetDisplayStartTime(), SECONDS - 1.0, 1e-6);
    Pump([&] { return !m_frame->GetProMainWindow()->IsRedrawNeeded(); });
    EXPECT_EQ(AxisLabel(0), "2.000 sec");
    EXPECT_GT(AnalogSpan(), 0.3) << "the last second of the recording is not drawn";
}

TEST_F(FileRoadTest, TheSpeedReadOutFollowsALoadedSettingsFile)
{
    PlugRecorder();
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
    m_frame->OnFileChanged();
    EXPECT_EQ(m_frame->GetProMainWindow()->GetSpeedLabel()->GetLabel(), "Speed: 1000 s/sec");
    const wxString path = wxString::FromUTF8((m_dir.Path() / "fast.kymset").string());
    ASSERT_EQ(m_doc->SaveFile(path, true, true), 0);

    SelectThreeChannels(Module().GetAcquisitionSettings(), 200.0);
    ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
    m_frame->OnFileChanged();
    EXPECT_EQ(m_frame->GetProMainWindow()->GetSpeedLabel()->GetLabel(), "Speed: 200 s/sec");

    m_file_ui.open_path = path;
    Command(ID_FILE_OPEN);
    EXPECT_EQ(m_frame->GetSettingsName(), path);
    EXPECT_EQ(m_frame->GetProMainWindow()->GetSpeedLabel()->GetLabel(), "Speed: 1000 s/sec");
}

// Without a recorder, File > Open of the demonstration playback file makes the
// playback device play it: the window shows its three channels and a
// recording takes the file's samples, with no warning on the way.
class PlaybackRoadTest : public FileRoadTest
{
protected:
    void SetUp() override
    {
        FileRoadTest::SetUp();
        CDevice::SetUserInterface(&m_device_ui);
    }
    void TearDown() override
    {
        FileRoadTest::TearDown();
        CDevice::SetUserInterface(nullptr);
    }

    // Without a recorder, the demonstration file opened with File > Open.
    wxString OpenDemo()
    {
        const wxString demo = wxString::FromUTF8((m_dir.Path() / "Demo.kymply").string());
        EXPECT_EQ(WriteDemoPlaybackFile(demo), 0);
        wxArrayString lines;
        m_doc->FindHardware(lines, 1);
        EXPECT_FALSE(m_doc->IsRecordingEnabled(false)) << "no recorder is connected";
        m_file_ui.open_path = demo;
        Command(ID_FILE_OPEN);
        return demo;
    }

    // The playback device, paced by the test.
    CKymFileDevice* Playback()
    {
        CDevice* device = Module().GetAcquisitionModule().GetPrimaryDevice();
        auto* playback = device && device->GetModel() == CKymFileDevice::MODEL_CODE
                             ? static_cast<CKymFileDevice*>(device)
                             : nullptr;
        if (playback)
            playback->SetManualPacing(true);
        return playback;
    }

    // A recording of the file's first `frames` frames, started as the record
    // key starts it and stopped; the display
    // drawn as the window draws it between the steps. False when the worker
    // did not take them in time.
    bool RecordDemoFrames(CKymFileDevice& playback, int frames)
    {
        // As Ctrl+R starts it: the shown bars switch their calculations on.
        m_frame->GetProMainWindow()->StartRecording(true);
        if (!Module().IsAcquiring())
            return false;
        // Ticks go on until the worker has taken the frames: it may lag behind on a
        // busy machine, and every tick it has not seen yet only adds frames.
        const bool taken = Pump(
            [&] {
                // A tenth of a second of the file at a time, the window drawn in between.
                if (playback.GetFramesReady() < frames + 10)
                    playback.StepPacing(10);
                m_frame->GetProMainWindow()->DrawGraph(true);
                return Module().GetRecordedPointCount() >= frames;
            },
            12000);
        m_frame->GetProMainWindow()->DrawGraph(true);
        const bool stopped = m_doc->Stop() == 0;
        Pump([&] { return m_frame->GetProMainWindow()->GetRecordingState() == CProMainWindow::STATE_IDLE; });
        return taken && stopped;
    }

    CMessageRecorder m_device_ui;
};

TEST_F(PlaybackRoadTest, ADemoFileOpensOnThePlaybackDeviceAndRecordsItsSamples)
{
    const wxString demo = OpenDemo();
    EXPECT_EQ(m_frame->GetSettingsName(), demo);
    EXPECT_TRUE(m_device_ui.m_messages.empty()) << m_device_ui.m_messages.front();
    CDevice* device = Module().GetAcquisitionModule().GetPrimaryDevice();
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->GetModel(), CKymFileDevice::MODEL_CODE);
    EXPECT_TRUE(m_doc->IsRecordingEnabled(false));
    EXPECT_EQ(m_frame->GetProMainWindow()->GetSpeedLabel()->GetLabel(), "Speed: 250 s/sec");
    EXPECT_TRUE(m_frame->GetTitle().Contains("KYMFile")) << m_frame->GetTitle();
    ASSERT_EQ(Module().GetDisplayChannelList().size(), size_t{DemoPlaybackLayout::CHANNELS});
    EXPECT_EQ(m_frame->GetProMainWindow()->GetChartPanel()->GetBoundCount(), DemoPlaybackLayout::CHANNELS);

    // Two seconds of the file, paced by the test.
    CKymFileDevice* playback = Playback();
    ASSERT_NE(playback, nullptr);
    constexpr int FRAMES = 2 * DemoPlaybackLayout::SPEED;
    ASSERT_TRUE(RecordDemoFrames(*playback, FRAMES))
        << "released " << playback->GetFramesReady() << ", delivered " << playback->GetFramesDelivered()
        << ", recorded " << Module().GetRecordedPointCount();

    ASSERT_EQ(Module().GetBlockList().size(), 1u);
    const std::vector<float> expected = MakeDemoPlaybackSamples();
    for (int channel = 0; channel < DemoPlaybackLayout::CHANNELS; ++channel)
    {
        SCOPED_TRACE(channel);
        const std::vector<float> recorded = BlockSamples(Module().GetBlockList().front(), channel);
        ASSERT_GE(recorded.size(), size_t{FRAMES});
        for (int frame = 0; frame < FRAMES; ++frame)
            ASSERT_NEAR(recorded[static_cast<size_t>(frame)],
                        expected[static_cast<size_t>(frame * DemoPlaybackLayout::CHANNELS + channel)], 1e-3)
                << "frame " << frame;
    }
    // The ECG of about one millivolt on the channel's range of -1 to 2 mV:
    // its beats stand out of the flat line.
    EXPECT_GT(AnalogSpan(), 0.05) << "the recorded ECG is not drawn";
}

// The columns of a blood-pressure bar by their headings.
double BarValue(CBPBarPanel& bar, const wxString& heading)
{
    for (int i = 0; i < bar.m_sheet->GetColCount(); ++i)
        if (bar.m_sheet->GetColLabel(i) == heading)
        {
            double value = 0.0;
            return bar.m_sheet->GetCellText(0, i).ToCDouble(&value) ? value : -1.0;
        }
    ADD_FAILURE() << "no column " << heading;
    return -1.0;
}

// What a user opening the demonstration file sees: each chart names its
// channel and its units and opens on a range that holds it; the first
// blood-pressure bar, shown and recorded with at once, finds the pressure's
// beats (72 a minute, 120/80 mmHg, the file's own subject); the saved
// recording keeps the units.
TEST_F(PlaybackRoadTest, TheDemoChannelsSayWhatTheyAreAndTheBPBarFindsThePressure)
{
    OpenDemo();
    CMainChartPanel* panel = m_frame->GetProMainWindow()->GetChartPanel();
    const struct
    {
        const char* title;
        const char* units;
        double top, bottom;
    } expected[] = {{"ECG", "mV", 2.0, -1.0}, {"Blood Pressure", "mmHg", 160.0, 40.0}, {"Respiration", "L", 1.0, -0.25}};
    const auto expectCharts = [&](const char* when) {
        for (int channel = 0; channel < DemoPlaybackLayout::CHANNELS; ++channel)
        {
            SCOPED_TRACE(when);
            SCOPED_TRACE(channel);
            const int slot = SlotOf(channel);
            ASSERT_GE(slot, 0);
            EXPECT_EQ(panel->GetChart(slot)->GetDisplayChannel()->GetTitle(), expected[channel].title);
            EXPECT_EQ(panel->GetAxis(slot)->GetTitle(), expected[channel].units);
            EXPECT_NEAR(panel->GetAxis(slot)->GetMaximum(), expected[channel].top, 1e-6);
            EXPECT_NEAR(panel->GetAxis(slot)->GetMinimum(), expected[channel].bottom, 1e-6);
        }
    };
    expectCharts("opened");

    Command(CVgfDocument::ID_BP_ONLINE_TOOLBAR_1);
    auto* bar = dynamic_cast<CBPBarPanel*>(m_frame->GetProMainWindow()->GetBPBar(0));
    ASSERT_TRUE(bar && bar->IsShown());
    EXPECT_EQ(bar->m_label->GetLabel(), "BP: Blood Pressure") << "the bar watches the pressure it found";
    CKymFileDevice* playback = Playback();
    ASSERT_NE(playback, nullptr);
    ASSERT_TRUE(RecordDemoFrames(*playback, 10 * DemoPlaybackLayout::SPEED));
    bar->UpdateFnValues();
    EXPECT_TRUE(bar->GetHint().empty()) << bar->GetHint();
    EXPECT_GE(BarValue(*bar, "#"), 9.0) << "a row a beat, about 12 beats in 10 s";
    EXPECT_GE(BarValue(*bar, "HR"), 66.0);
    EXPECT_LE(BarValue(*bar, "HR"), 78.0);
    EXPECT_GE(BarValue(*bar, "P1:Pmax"), 115.0);
    EXPECT_LE(BarValue(*bar, "P1:Pmax"), 125.0);
    EXPECT_GE(BarValue(*bar, "P1:Pmin"), 76.0);
    EXPECT_LE(BarValue(*bar, "P1:Pmin"), 84.0);

    // Saved and opened again: the same names and units.
    const wxString saved = wxString::FromUTF8((m_dir.Path() / "demo-recording.kymdata").string());
    ASSERT_EQ(m_doc->SaveFile(saved, false, true), 0);
    Command(ID_FILE_NEW);
    m_file_ui.open_path = saved;
    Command(ID_FILE_OPEN);
    ASSERT_EQ(m_frame->GetFilePath(), saved);
    expectCharts("saved and opened again");
}

// A bar that finds no beat says why in place of a row of zeros: the pressure
// shown from 0 to 400 mmHg puts the upper threshold (50 %) at 200 mmHg, which
// the demo's systolic 120 never reaches.
TEST_F(PlaybackRoadTest, ABPBarThatFindsNoBeatSaysWhy)
{
    OpenDemo();
    CMainChartPanel* panel = m_frame->GetProMainWindow()->GetChartPanel();
    const int slot = SlotOf(DemoPlaybackLayout::PRESSURE);
    ASSERT_GE(slot, 0);
    panel->GetChart(slot)->GetDisplayChannel()->SetScale(400.0, 0.0);
    Command(CVgfDocument::ID_BP_ONLINE_TOOLBAR_1);
    auto* bar = dynamic_cast<CBPBarPanel*>(m_frame->GetProMainWindow()->GetBPBar(0));
    ASSERT_TRUE(bar && bar->IsShown());
    CKymFileDevice* playback = Playback();
    ASSERT_NE(playback, nullptr);
    ASSERT_TRUE(RecordDemoFrames(*playback, 7 * DemoPlaybackLayout::SPEED));
    bar->UpdateFnValues();
    const wxString hint = bar->GetHint();
    EXPECT_TRUE(hint.StartsWith("No beat found in \"Blood Pressure\": it stayed below the upper threshold 200.0 mmHg "
                                "(highest 12"))
        << hint;
    EXPECT_TRUE(hint.Contains("Setup")) << "the hint says where to mend it";
    EXPECT_FALSE(bar->m_sheet->IsShown()) << "no row of zeros";
}

// A computed channel added from a chart's menu opens on a range that shows
// its values: a rate in bpm on 0 to 200, a derivative on the range of its own
// values (the demo pressure's upstroke of 40 mmHg in 0.11 s peaks at
// 40 x pi / 0.22 = 571 mmHg/s).
TEST_F(PlaybackRoadTest, ANewComputedChannelOpensOnARangeThatShowsItsValues)
{
    OpenDemo();
    CKymFileDevice* playback = Playback();
    ASSERT_NE(playback, nullptr);
    ASSERT_TRUE(RecordDemoFrames(*playback, 6 * DemoPlaybackLayout::SPEED));
    CMainChartPanel* panel = m_frame->GetProMainWindow()->GetChartPanel();
    CDialogAnswers answers;
    const auto add = [&](const wxString& function) {
        const int slot = SlotOf(DemoPlaybackLayout::PRESSURE);
        ASSERT_GE(slot, 0);
        panel->SetCurrentSlot(slot);
        const std::unique_ptr<wxMenu> menu(panel->BuildChartMenu(slot));
        answers.answers.push_back(CDialogAnswers::Reply(wxID_OK));
        ChooseChartMenuItem(*panel, *menu, function);
        Pump([&] { return !m_frame->GetProMainWindow()->IsRedrawNeeded(); });
    };

    add("Derivative");
    int slot = SlotOf(CAcquisitionSettings::FIRST_COMPUTED_CHANNEL);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(panel->GetAxis(slot)->GetTitle(), "mmHg/s");
    EXPECT_GT(panel->GetAxis(slot)->GetMaximum(), 450.0);
    EXPECT_LT(panel->GetAxis(slot)->GetMaximum(), 900.0);
    EXPECT_LT(panel->GetAxis(slot)->GetMinimum(), -50.0);
    EXPECT_GT(panel->GetAxis(slot)->GetMinimum(), -450.0);

    add("Rate");
    slot = SlotOf(CAcquisitionSettings::FIRST_COMPUTED_CHANNEL + 1);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(panel->GetAxis(slot)->GetTitle(), "bpm");
    EXPECT_EQ(panel->GetAxis(slot)->GetMaximum(), 200.0);
    EXPECT_EQ(panel->GetAxis(slot)->GetMinimum(), 0.0);
    EXPECT_GT(TraceRowsOfChannel(CAcquisitionSettings::FIRST_COMPUTED_CHANNEL + 1).columns, 0) << "the rate is drawn";
}
} // namespace

namespace
{
// Tools > Find Hardware with no recorder connected: the playback device's own
// dialog asks for a playback file; the one chosen plays, and a cancelled
// dialog leaves the program without recording hardware, as before.
TEST_F(PlaybackRoadTest, FindHardwareWithoutARecorderOffersThePlaybackDevice)
{
    const wxString demo = wxString::FromUTF8((m_dir.Path() / "Demo.kymply").string());
    ASSERT_EQ(WriteDemoPlaybackFile(demo), 0);
    for (const wxString& answer : {wxString(), demo})
    {
        SCOPED_TRACE(answer.utf8_string());
        CFixedChooser chooser(answer);
        CKymFileDevice::SetFileChooser(&chooser);
        Command(ID_FIND_HARDWARE);
        CKymFileDevice::SetFileChooser(nullptr);
        EXPECT_FALSE(chooser.m_wildcard.empty()) << "the playback device's dialog was not asked";
        CDevice* device = Module().GetAcquisitionModule().GetPrimaryDevice();
        if (answer.empty())
        {
            EXPECT_FALSE(m_doc->IsRecordingEnabled(false));
            EXPECT_TRUE(device == nullptr || device->GetModel() != CKymFileDevice::MODEL_CODE);
            continue;
        }
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->GetModel(), CKymFileDevice::MODEL_CODE);
        EXPECT_TRUE(m_doc->IsRecordingEnabled(false));
        EXPECT_EQ(m_frame->GetSettingsName(), demo);
        EXPECT_EQ(Module().GetDisplayChannelList().size(), size_t{DemoPlaybackLayout::CHANNELS});
        EXPECT_TRUE(m_device_ui.m_messages.empty());
    }
}

// A user who tried a recorder of one input first (its "Raw Ch 1" the only
// channel of the preferences, titled by the user), then opens the
// demonstration file without it: the file's three channels are on and
// charted under the file's names, as the file describes them.
TEST_F(PlaybackRoadTest, AfterAnotherRecorderTheDemoShowsEveryChannelOfItsOwn)
{
    PlugRecorder();
    ASSERT_EQ(Module().GetAcquisitionSettings().m_ain_settings.size(), 1u);
    Module().GetAcquisitionSettings().m_ain_settings[0].SetTitle(wxS("Left arm"));
    ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
    m_usb.reset();

    OpenDemo();
    const auto& inputs = Module().GetAcquisitionSettings().m_ain_settings;
    ASSERT_EQ(inputs.size(), size_t{DemoPlaybackLayout::CHANNELS});
    for (int channel = 0; channel < DemoPlaybackLayout::CHANNELS; ++channel)
        EXPECT_FALSE(inputs[static_cast<size_t>(channel)].IsOff()) << channel;
    ASSERT_EQ(Module().GetDisplayChannelList().size(), size_t{DemoPlaybackLayout::CHANNELS});
    CMainChartPanel* panel = m_frame->GetProMainWindow()->GetChartPanel();
    ASSERT_EQ(panel->GetBoundCount(), DemoPlaybackLayout::CHANNELS);
    const char* const titles[] = {"ECG", "Blood Pressure", "Respiration"};
    for (int channel = 0; channel < DemoPlaybackLayout::CHANNELS; ++channel)
    {
        const int slot = SlotOf(channel);
        ASSERT_GE(slot, 0) << channel;
        EXPECT_EQ(panel->GetChart(slot)->GetDisplayChannel()->GetTitle(), titles[channel]);
    }
}
} // namespace

}  // namespace FileRoadTestFile
