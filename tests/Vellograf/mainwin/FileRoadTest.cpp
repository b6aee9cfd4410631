// What a user sees after the document's file changes: a recording opened into
// an empty document (after New, after start-up) is drawn at once with its own
// time axis, the two cursors stand at one and two thirds of the display, and
// the read-outs follow the opened file.
#include "FrameDocumentFixture.h"

#include "channels/DisplayState.h"
#include "datamodule/DataModule.h"
#include "mainwin/MultiButton.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>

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
        auto& charts = m_doc->GetCurrentView().m_chart_channels;
        charts.clear();
        for (CDisplayChannel* channel : Module().GetDisplayChannelList())
            charts.emplace_back(channel->GetMappedIndex());
        m_frame->OnFileChanged();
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
} // namespace
