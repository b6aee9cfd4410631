// What a user sees after the document's file changes: a recording opened into
// an empty document (after New, after start-up) is drawn at once with its own
// time axis, the two cursors stand at one and two thirds of the display, and
// the read-outs follow the opened file.
#include "FrameDocumentFixture.h"

#include "kymBase/acquisition/DeviceTestDoubles.h"
#include "acquisition/DemoPlaybackFile.h"
#include "acquisition/PlaybackDevice.h"
#include "channels/DisplayState.h"
#include "datamodule/DataModule.h"
#include "mainwin/MultiButton.h"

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
            EXPECT_TRUE(Pump([&] { return Module().GetRecordedPointCount() >= expected; }, 3000));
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

    CMessageRecorder m_device_ui;
};

TEST_F(PlaybackRoadTest, ADemoFileOpensOnThePlaybackDeviceAndRecordsItsSamples)
{
    const wxString demo = wxString::FromUTF8((m_dir.Path() / "Demo.kymply").string());
    ASSERT_EQ(WriteDemoPlaybackFile(demo), 0);
    wxArrayString lines;
    m_doc->FindHardware(lines, 1);
    ASSERT_FALSE(m_doc->IsRecordingEnabled(false)) << "no recorder is connected";

    m_file_ui.open_path = demo;
    Command(ID_FILE_OPEN);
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
    auto* playback = static_cast<CKymFileDevice*>(device);
    playback->SetManualPacing(true);
    ASSERT_EQ(m_doc->Start(RECORD_TO_FILE, wxString()), 0);
    constexpr int FRAMES = 2 * DemoPlaybackLayout::SPEED;
    // Ticks go on until the worker has taken the frames: it may lag behind on a
    // busy machine, and every tick it has not seen yet only adds frames.
    ASSERT_TRUE(Pump(
        [&] {
            if (playback->GetFramesReady() < FRAMES + 10)
                playback->StepPacing(1);
            return Module().GetRecordedPointCount() >= FRAMES;
        },
        6000))
        << "released " << playback->GetFramesReady() << ", delivered " << playback->GetFramesDelivered()
        << ", recorded " << Module().GetRecordedPointCount();
    ASSERT_EQ(m_doc->Stop(), 0);
    Pump([&] { return m_frame->GetProMainWindow()->GetRecordingState() == CProMainWindow::STATE_IDLE; });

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
    // The ECG of about one millivolt on the channel's range of plus and minus
    // five: its beats stand out of the flat line.
    EXPECT_GT(AnalogSpan(), 0.05) << "the recorded ECG is not drawn";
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
} // namespace

}  // namespace FileRoadTestFile
