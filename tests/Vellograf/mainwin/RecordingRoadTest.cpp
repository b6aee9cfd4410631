// The road a lab user takes, end to end in the real frame under a display
// server: Ctrl+R records from the simulated KYM366 while the event loop keeps
// running, a typed mark lands in the recording, the live charts show the
// signal, Ctrl+R stops, Save As writes the file, New empties the document and
// Open brings back the same samples, mark and channel settings.
//
// The KYM366 has a single analog input: it is recorded at the highest rate the
// device accepts for it, together with its recorded output and digital input.
#include "mainwin/ProMainWindow.h"

#include "FrameDocumentFixture.h"
#include "app/VellografApp.h"
#include "channels/DisplayChannel.h"
#include "charts/KymChGraph.h"
#include "datamodule/DataModule.h"
#include "frame/FileCommandUi.h"
#include "frame/MainFrame.h"
#include "mainwin/MainChartPanel.h"
#include "shared/MainWinChView.h"
#include "support/KeyboardGrab.h"

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace RecordingRoadTestFile
{

namespace
{
using namespace recording_oracle;

// Answers the frame's file questions from the test and counts them.
// What a channel keeps in the file: its acquisition-side rate and the display
// settings a user sets.
struct SChannelSettings
{
    int index = -1;
    wxString title;
    wxString units;
    unsigned long colour = 0;
    double range = 0.0;
    double top = 0.0;
    double bottom = 0.0;
    bool operator==(const SChannelSettings&) const = default;
};

class RecordingRoadTest : public CFrameDocumentFixture
{
protected:
    // Rate asked of the recorder: far above what its one input takes, so the
    // device brings it down to its own highest rate.
    static constexpr double REQUESTED_RATE = 1.0e6;
    // A clock step small enough that the recorder's buffer never overflows
    // between two reads at the highest rate.
    static constexpr uint64_t STEP_MICROSECONDS = 20000;

    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        wxInitAllImageHandlers();
        MakeFrame(wxSize(1000, 700));
    }

    void FocusFrame()
    {
        m_frame->Raise();
        m_frame->SetFocus();
        for (int i = 0; i < 20; ++i)
            wxTheApp->Yield(true);
    }

    // Ctrl+R while this frame holds the keyboard, then waits for its effect.
    // Other test processes share the display and may take its focus at any
    // time: the grab makes the one press reach this frame whoever holds it.
    bool PressCtrlRUntil(const std::function<bool()>& done)
    {
        CScopedKeyboardGrab grab(*m_frame);
        if (!grab.IsHeld())
            return false;
        FocusFrame();
        return grab.Send([](wxUIActionSimulator& keys) { return keys.Char('r', wxMOD_CONTROL); }) &&
               Pump(done);
    }

    // Steps the recorder's clock and lets the worker and the GUI loop take in
    // each step before the next.
    void RecordFor(uint64_t microseconds)
    {
        auto& recorder = *m_usb->Recorders().front();
        for (uint64_t done = 0; done < microseconds; done += STEP_MICROSECONDS)
        {
            recorder.AdvanceClock(STEP_MICROSECONDS);
            const int64_t expected = SentFrames();
            ASSERT_TRUE(Pump([&] { return Module().GetRecordedPointCount() >= expected; }))
                << "the worker took " << Module().GetRecordedPointCount() << " of " << expected << " frames";
        }
        EXPECT_EQ(recorder.GetDroppedSubFrames(), 0u);
    }

    // Frames the recorder has sampled in this stream (after oversampling).
    int64_t SentFrames() const
    {
        const auto& recorder = *m_usb->Recorders().front();
        return static_cast<int64_t>(recorder.GetSubFramesSampled()) / std::max(1, m_oversampling);
    }

    std::vector<bool> TopMenusEnabled() const
    {
        std::vector<bool> enabled;
        wxMenuBar* bar = m_frame->GetMenuBar();
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
            enabled.push_back(bar->IsEnabledTop(i));
        return enabled;
    }
    std::vector<bool> OnlyViewEnabled() const
    {
        std::vector<bool> enabled;
        wxMenuBar* bar = m_frame->GetMenuBar();
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
            enabled.push_back(bar->GetMenuLabelText(i) == _("View"));
        return enabled;
    }

    // The settings of every channel the data module shows.
    std::vector<SChannelSettings> ChannelSettings()
    {
        std::vector<SChannelSettings> all;
        for (const CDisplayChannel* channel : Module().GetDisplayChannelList())
        {
            SChannelSettings s;
            s.index = channel->GetChannelIndex();
            s.title = channel->GetTitle();
            s.units = channel->GetUnitsText();
            s.colour = channel->GetColour().GetRGB();
            s.range = channel->GetRange();
            s.top = channel->GetPreferredTop();
            s.bottom = channel->GetPreferredBottom();
            all.push_back(s);
        }
        return all;
    }

    wxString PathOf(const std::string& name) const { return wxString::FromUTF8((m_dir.Path() / name).string()); }

    int m_oversampling = 1;
};

TEST_F(RecordingRoadTest, RecordMarkStopSaveNewAndOpenGiveBackTheSameRecording)
{
    ASSERT_NO_FATAL_FAILURE(PlugRecorder());
    CSimulatedUsbRecorder& recorder = *m_usb->Recorders().front();
    CProMainWindow* window = m_frame->GetProMainWindow();
    ASSERT_NE(window, nullptr);
    SelectThreeChannels(Module().GetAcquisitionSettings(), REQUESTED_RATE);
    ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
    // Every recorded channel gets a chart of the current view.
    auto& charts = m_doc->GetCurrentView().m_chart_channels;
    charts.clear();
    for (CDisplayChannel* channel : Module().GetDisplayChannelList())
        charts.emplace_back(channel->GetMappedIndex());
    ASSERT_EQ(charts.size(), 3u);
    window->OnViewChanged();
    const std::vector<bool> idle_menus = TopMenusEnabled();
    ASSERT_TRUE(std::all_of(idle_menus.begin(), idle_menus.end(), [](bool e) { return e; }));

    // Ctrl+R: recording.
    ASSERT_TRUE(PressCtrlRUntil([&] { return window->GetRecordingState() == CProMainWindow::STATE_RECORDING; }))
        << "Ctrl+R did not start a recording";
    ASSERT_TRUE(Module().IsAcquiring());
    EXPECT_NE(Module().GetRecordState() & RECORD_TO_FILE, 0);
    EXPECT_TRUE(m_frame->IsRecording());
    EXPECT_EQ(TopMenusEnabled(), OnlyViewEnabled());
    const double rate = Module().GetAcquisitionSettings().GetSpeed();
    EXPECT_DOUBLE_EQ(rate, 200000.0) << "the KYM366's highest rate for its one input";
    {
        int oversampling = 0;
        ConvertSubFrames(recorder, Module().GetAcquisitionSettings(), 1, oversampling);
        m_oversampling = oversampling;
    }
    ASSERT_DOUBLE_EQ(recorder.GetSubFrameRate(), rate * m_oversampling);

    // A quarter of the sine's period, then the user types a mark and presses Enter.
    ASSERT_NO_FATAL_FAILURE(RecordFor(250000));
    const int32_t mark_sample = Module().GetRecordedPointCount();
    ASSERT_EQ(mark_sample, SentFrames());
    wxComboBox* mark_box = window->GetMarkText();
    {
        CScopedKeyboardGrab grab(*m_frame);
        ASSERT_TRUE(grab.IsHeld()) << "the keyboard could not be grabbed";
        FocusFrame();
        mark_box->SetFocus();
        for (int i = 0; i < 10; ++i)
            wxTheApp->Yield(true);
        ASSERT_TRUE(grab.Send([](wxUIActionSimulator& keys) { return keys.Text("drug 1"); }));
        ASSERT_TRUE(Pump([&] { return mark_box->GetValue() == "drug 1"; }))
            << "the mark box did not take the text: " << mark_box->GetValue();
        ASSERT_TRUE(grab.Send([](wxUIActionSimulator& keys) { return keys.Char(WXK_RETURN); }));
        ASSERT_TRUE(Pump([&] { return mark_box->GetValue().empty(); }))
            << "Enter did not take the mark: " << mark_box->GetValue();
    }

    // The loop kept running through the steps: the idle redraw drew the live
    // traces. A full period more makes the sine cross the chart's height.
    ASSERT_NO_FATAL_FAILURE(RecordFor(750000));
    ASSERT_TRUE(Pump([&] { return !window->IsRedrawNeeded(); }));
    const STraceRows analog = TraceRowsOfChannel(ANALOG);
    ASSERT_FALSE(analog.area.IsEmpty()) << "no chart of the analog input";
    EXPECT_GT(analog.columns, analog.area.width / 2) << "the live trace is missing";
    std::set<int> bands;
    for (int row : analog.rows)
        bands.insert((row - analog.area.y) * 8 / std::max(1, analog.area.height));
    EXPECT_GT(bands.size(), 1u) << "a flat line instead of the sine";
    if (!analog.rows.empty())
        EXPECT_GT(*analog.rows.rbegin() - *analog.rows.begin(), analog.area.height / 10);

    // Ctrl+R again: stopped, menus back.
    ASSERT_TRUE(PressCtrlRUntil([&] { return window->GetRecordingState() == CProMainWindow::STATE_IDLE; }))
        << "Ctrl+R did not stop the recording";
    EXPECT_FALSE(Module().IsAcquiring());
    EXPECT_FALSE(m_frame->IsRecording());
    EXPECT_EQ(TopMenusEnabled(), idle_menus);

    // The block holds every frame the recorder sent, as a fresh driver converts them.
    const int64_t sent = SentFrames();
    ASSERT_EQ(Module().GetBlockList().size(), 1u);
    {
        const COnlineBlock& block = Module().GetBlockList().front();
        EXPECT_EQ(block.GetPointCount(), sent);
        ExpectBlockHolds(block, recorder, Module().GetAcquisitionSettings(), static_cast<int>(sent));
        ASSERT_EQ(block.GetMarks().size(), 1u);
        EXPECT_EQ(block.GetMarks().front().GetMarkValue(), "drug 1");
        EXPECT_EQ(block.GetMarks().front().GetDatapointIndex(), mark_sample);
    }
    std::vector<std::vector<float>> recorded;
    for (int channel : {ANALOG, OUTPUT, DIGITAL})
        recorded.push_back(BlockSamples(Module().GetBlockList().front(), channel));
    const std::vector<SChannelSettings> settings_before = ChannelSettings();
    ASSERT_EQ(settings_before.size(), 3u);

    // Save As through the file UI.
    const wxString path = PathOf("road.kymdata");
    m_file_ui.save_path = path;
    {
        wxCommandEvent save(wxEVT_MENU, ID_FILE_SAVE_AS);
        m_frame->ProcessWindowEvent(save);
    }
    ASSERT_TRUE(wxFileName::FileExists(path));
    EXPECT_EQ(m_file_ui.save_dialogs, 1);
    EXPECT_EQ(m_frame->GetFilePath(), path);
    EXPECT_EQ(Module().GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT, 0);

    // New: nothing unsaved, so no question; the recording is gone.
    {
        wxCommandEvent command(wxEVT_MENU, ID_FILE_NEW);
        m_frame->ProcessWindowEvent(command);
    }
    Pump([] { return false; }, 5);
    EXPECT_EQ(m_file_ui.questions, 0);
    EXPECT_TRUE(m_frame->GetFilePath().empty());
    EXPECT_TRUE(Module().GetBlockList().empty() || Module().GetBlockList().front().GetPointCount() == 0);

    // Open: the same samples, the same mark at the same sample, the same channels.
    m_file_ui.open_path = path;
    {
        wxCommandEvent command(wxEVT_MENU, ID_FILE_OPEN);
        m_frame->ProcessWindowEvent(command);
    }
    Pump([] { return false; }, 5);
    EXPECT_EQ(m_file_ui.open_dialogs, 1);
    EXPECT_EQ(m_frame->GetFilePath(), path);
    ASSERT_EQ(Module().GetBlockList().size(), 1u);
    const COnlineBlock& opened = Module().GetBlockList().front();
    EXPECT_EQ(opened.GetPointCount(), sent);
    const char* names[] = {"analog input", "output", "digital input"};
    int n = 0;
    for (int channel : {ANALOG, OUTPUT, DIGITAL})
    {
        ExpectSameSamples(BlockSamples(opened, channel), recorded[static_cast<size_t>(n)], names[n]);
        ++n;
    }
    ASSERT_EQ(opened.GetMarks().size(), 1u);
    EXPECT_EQ(opened.GetMarks().front().GetMarkValue(), "drug 1");
    EXPECT_EQ(opened.GetMarks().front().GetDatapointIndex(), mark_sample);
    EXPECT_DOUBLE_EQ(Module().GetAcquisitionSettings().GetSpeed(), rate);
    EXPECT_EQ(ChannelSettings(), settings_before);
}
} // namespace

}  // namespace RecordingRoadTestFile
