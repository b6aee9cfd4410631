// The recording window as a user meets it with a simulated recorder plugged in:
// File > New charts the channels the recorder has in use; each trace stays in
// its own chart, however far beyond its range it runs; in an empty document the
// time axis, the cursors and the T2-T1 read-out name the same times; a chart
// keeps its title while recording; a second recording shows only its own
// samples; and the mark labels follow the charts when the window changes size.
// What is checked is read from the screen (an X client of its own) or from the
// texts the user reads, against values worked out here.
#include "ChartMenuChoice.h"
#include "FrameDocumentFixture.h"

#include "channels/DisplayState.h"
#include "charts/KymBaseChart.h"
#include "datamodule/DataModule.h"
#include "shared/FrameIds.h"
#include "mainwin/ChannelBar.h"
#include "mainwin/MultiButton.h"
#include "support/ScreenShot.h"
#include "support/TimeText.h"

#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace RecordingWindowRoadTestFile
{

namespace
{
using namespace recording_oracle;

double Seconds(const wxString& text)
{
    return SecondsOfTimeText(text);
}

bool SameColour(const wxImage& image, int x, int y, const wxColour& colour)
{
    return image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
           image.GetBlue(x, y) == colour.Blue();
}

// Dark grey to black, as text is drawn (the traces of these tests are coloured).
bool IsTextInk(const wxImage& image, int x, int y)
{
    const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
    return std::max({r, g, b}) < 110 && std::max({r, g, b}) - std::min({r, g, b}) < 40;
}

const wxColour MAGENTA(255, 0, 255);

class RecordingWindowRoadTest : public CFrameDocumentFixture
{
protected:
    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        m_window = MakeRecordingWindowFrame();
        m_panel = m_window->GetChartPanel();
    }
    void TearDown() override
    {
        Module().GetDisplaySettings().m_graph_line_width = 1;
        CkymBaseChart::RefreshSharedSettings();
        // The channel bars' state is the program's: the next test starts with them.
        if (m_panel && !m_panel->IsValueGridShown())
            m_panel->ShowValueGrids(1);
        CFrameDocumentFixture::TearDown();
    }

    // The recorders the text names, found as Tools > Find Hardware finds them.
    void PlugFamily(const std::string& text)
    {
        m_usb = std::make_unique<CScopedSimulatedUsb>(text);
        ASSERT_EQ(m_usb->Recorders().size(), 1u);
        wxArrayString lines;
        ASSERT_EQ(m_doc->FindHardware(lines, 1), 1);
    }

    void FrameCommand(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
    }

    void Settle()
    {
        ASSERT_TRUE(Pump([&] { return !m_window->IsRedrawNeeded(); }));
        Pump([] { return false; }, 10);
    }

    // File > New (nothing to save), and the window redrawn.
    void NewDocument()
    {
        Module().ClearModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
        FrameCommand(ID_FILE_NEW);
        ASSERT_NO_FATAL_FAILURE(Settle());
    }

    // The width typed into the display-time box, then Enter.
    void TypeDisplayWidth(const wxString& text)
    {
        m_window->GetDisplayTimeBox()->ChangeValue(text);
        wxCommandEvent enter(wxEVT_TEXT_ENTER, CProMainWindow::ID_DISPLAY_TIME_BOX);
        enter.SetEventObject(m_window->GetDisplayTimeBox());
        m_window->GetDisplayTimeBox()->ProcessWindowEvent(enter);
        ASSERT_NO_FATAL_FAILURE(Settle());
    }

    // The record tool (Ctrl+R) toggles the recording.
    void RecordTool(int state)
    {
        FrameCommand(ID_RECORD_TOOL);
        ASSERT_TRUE(Pump([&] { return m_window->GetRecordingState() == state; }));
    }

    // Milliseconds of the recorder's clock, taken in by the worker and drawn.
    void RecordMilliseconds(int ms, int expectedCount)
    {
        m_usb->Recorders().front()->AdvanceClock(static_cast<uint64_t>(ms) * 1000);
        ASSERT_TRUE(Pump([&] { return Module().GetRecordedPointCount() >= expectedCount; }));
        ASSERT_NO_FATAL_FAILURE(Settle());
    }

    // Samples per second as the speed label reads.
    double SpeedOnLabel() const
    {
        const std::string text = m_window->GetSpeedLabel()->GetLabel().ToStdString();
        const size_t colon = text.find(':');
        return colon == std::string::npos ? 0.0 : std::strtod(text.c_str() + colon + 1, nullptr);
    }

    // What the screen shows of the window once the chart in it has painted
    // again, read until it `shows` (or a minute has passed).
    wxImage ScreenOf(wxWindow* window, CkymChGraph* chart, const std::function<bool(const wxImage&)>& shows)
    {
        const int paints = chart->GetPaintCount();
        chart->Refresh();
        chart->Update();
        return WaitForScreen([window] { return wxRect(window->GetScreenPosition(), window->GetClientSize()); },
                             [chart, paints] { return chart->GetPaintCount() > paints; }, shows);
    }

    // The same while recording: before each read the recorder's clock moves on
    // by one sample, which the worker takes in and the chart draws, so that
    // the recorder never falls silent (its pipe gives up after five seconds).
    // `shows` gets the picture and the recorded counts from before the sample
    // and after the read, between which the count drawn lies.
    wxImage LiveScreenOf(wxWindow* window, CkymChGraph* chart,
                         const std::function<bool(const wxImage&, int, int)>& shows)
    {
        wxImage screen;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < limit && Module().IsAcquiring())
        {
            const int paints = chart->GetPaintCount();
            const int before = Module().GetRecordedPointCount();
            m_usb->Recorders().front()->AdvanceClock(1000);
            Pump([&] { return Module().GetRecordedPointCount() > before && chart->GetPaintCount() > paints; }, 300);
            screen = ScreenShot(wxRect(window->GetScreenPosition(), window->GetClientSize()));
            if (screen.IsOk() && shows(screen, before, Module().GetRecordedPointCount()))
                break;
        }
        return screen;
    }

    // The slot whose chart shows the channel, -1 none.
    int SlotOf(int channel) const
    {
        for (int i = 0; i < m_panel->GetBoundCount(); ++i)
            if (const CDisplayChannel* display = m_panel->GetChart(i)->GetDisplayChannel();
                display && display->GetChannelIndex() == channel)
                return i;
        return -1;
    }

    // A view of its own charting the channels in this order.
    void ChartChannels(const std::vector<int>& channels)
    {
        ASSERT_EQ(m_doc->CreateNewView(), 0);
        auto& charts = m_doc->GetCurrentView().m_chart_channels;
        charts.clear();
        for (int channel : channels)
            charts.emplace_back(channel);
        m_doc->ResolveViewChannels();
        m_frame->OnFileChanged();
        ASSERT_NO_FATAL_FAILURE(Settle());
    }

    // The simulated KYM366 (stepped clock) records two seconds into a 2 s
    // display that charts the channels in this order; then it is stopped.
    void RecordTwoSecondsCharting(const std::vector<int>& channels)
    {
        ASSERT_NO_FATAL_FAILURE(PlugRecorder());
        ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
        m_doc->OnAcquisitionSettingsChanged();
        ASSERT_NO_FATAL_FAILURE(ChartChannels(channels));
        ASSERT_NO_FATAL_FAILURE(TypeDisplayWidth("2"));
        ASSERT_NO_FATAL_FAILURE(RecordTool(CProMainWindow::STATE_RECORDING));
        ASSERT_NO_FATAL_FAILURE(RecordMilliseconds(2000, 2000));
        ASSERT_NO_FATAL_FAILURE(RecordTool(CProMainWindow::STATE_IDLE));
    }

    // The analog input drawn in magenta over the given range.
    void SetAnalogRange(double top, double bottom)
    {
        CAcquisitionSettings settings = Module().GetAcquisitionSettings();
        CChannelUnitsSettings* analog = settings.GetChannelSettings(ANALOG);
        ASSERT_NE(analog, nullptr);
        analog->SetColour(MAGENTA);
        analog->SetTop(top);
        analog->SetBottom(bottom);
        m_doc->SetAcquisitionSettings(settings, false, true);
        m_frame->OnAcqSettingsChanged();
        ASSERT_NO_FATAL_FAILURE(Settle());
    }

    // The title drawn by the toolkit alone, in the chart's font, black on white.
    static wxImage TitleAlone(const wxWindow& chart, const wxString& title, wxSize& extent)
    {
        wxBitmap scratch(1, 1, 24);
        {
            wxMemoryDC dc(scratch);
            dc.SetFont(chart.GetFont());
            extent = dc.GetTextExtent(title);
        }
        wxBitmap bitmap(extent.x + 4, extent.y + 4, 24);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        gc->SetAntialiasMode(wxANTIALIAS_NONE);
        gc->SetFont(chart.GetFont(), *wxBLACK);
        gc->DrawText(title, 0, 0);
        gc.reset();
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    }

    // Share of the ink pixels (of either picture) in the title's box where both
    // pictures agree.
    static double TitleAgreement(const wxImage& screen, const wxImage& alone, const wxSize& extent)
    {
        int both = 0;
        int either = 0;
        for (int y = 0; y < extent.y && y < screen.GetHeight(); ++y)
            for (int x = 0; x < extent.x && x < screen.GetWidth(); ++x)
            {
                const bool a = IsTextInk(screen, x, y);
                const bool b = IsTextInk(alone, x, y);
                both += a && b;
                either += a || b;
            }
        return either > 0 ? static_cast<double>(both) / either : 0.0;
    }

    CProMainWindow* m_window = nullptr;
    CMainChartPanel* m_panel = nullptr;
};
} // namespace

// A new document charts the channels the recorder has in use; from the
// recorder's defaults (Settings > Default Setting, or a first start), with
// nothing switched on, that is its first four inputs (all of them when it has
// fewer), titled as the recorder names them. The channels switched on carry
// over from one document to the next, so each recorder starts from its defaults.
// A recording keeps the names.
TEST_F(RecordingWindowRoadTest, ANewDocumentChartsTheFirstInputsOfTheRecorder)
{
    struct Case
    {
        const char* recorder;
        std::vector<wxString> titles;
    };
    const Case cases[] = {
        {"kym366:clock=manual", {"Raw Ch 1"}},   // one input
        {"kym551:clock=manual", {"Raw Ch 1", "Raw Ch 2", "Raw Ch 3", "Raw Ch 4"}},   // 2 + 8 inputs
        {"kym9xx:model=15,clock=manual", {"Raw Ch 1", "Raw Ch 2", "Raw Ch 3", "Raw Ch 4"}},
        {"eeg:clock=manual", {"FP1", "FP2", "F7", "F3"}},   // the 10-20 leads in the recorder's order
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.recorder);
        ASSERT_NO_FATAL_FAILURE(PlugFamily(c.recorder));
        Module().ClearModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
        FrameCommand(ID_SETTINGS_DEFAULT);
        ASSERT_NO_FATAL_FAILURE(NewDocument());
        ASSERT_EQ(m_panel->GetBoundCount(), static_cast<int>(c.titles.size()));
        auto expectTitles = [&] {
            for (int i = 0; i < m_panel->GetBoundCount(); ++i)
            {
                ASSERT_NE(m_panel->GetChart(i)->GetDisplayChannel(), nullptr);
                EXPECT_TRUE(m_panel->GetChart(i)->IsShownOnScreen());
                EXPECT_EQ(m_panel->GetChart(i)->GetDisplayChannel()->GetTitle(), c.titles[static_cast<size_t>(i)]);
            }
        };
        expectTitles();
        // The recording keeps the names.
        ASSERT_NO_FATAL_FAILURE(RecordTool(CProMainWindow::STATE_RECORDING));
        {
            SCOPED_TRACE("recording");
            expectTitles();
        }
        ASSERT_NO_FATAL_FAILURE(RecordTool(CProMainWindow::STATE_IDLE));
        m_usb.reset();
    }
}

// An empty document shows the width its display box names: the time axis runs
// from 0 to the last sample of that width, and the T2-T1 read-out names the
// times at which the cursors stand on the screen.
TEST_F(RecordingWindowRoadTest, AnEmptyDocumentsAxisCursorsAndReadOutNameTheSameTimes)
{
    struct Case
    {
        const char* recorder;
        double speed;   // 0: the recorder's own
    };
    const Case cases[] = {{"kym551:clock=manual", 0.0}, {"kym551:clock=manual", 250.0}, {"eeg:clock=manual", 0.0},
                          {"ju566:clock=manual", 0.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.recorder) + " at " + std::to_string(c.speed));
        ASSERT_NO_FATAL_FAILURE(PlugFamily(c.recorder));
        if (c.speed > 0.0)
        {
            CAcquisitionSettings settings = Module().GetAcquisitionSettings();
            settings.m_speed = c.speed;
            m_doc->SetAcquisitionSettings(settings, false, true);
        }
        ASSERT_NO_FATAL_FAILURE(NewDocument());
        ASSERT_NO_FATAL_FAILURE(TypeDisplayWidth("10"));

        const double width = Seconds(m_window->GetDisplayTimeBox()->GetValue());
        const double rate = SpeedOnLabel();
        ASSERT_DOUBLE_EQ(width, 10.0);
        ASSERT_GT(rate, 0.0);
        if (c.speed > 0.0)
            ASSERT_DOUBLE_EQ(rate, c.speed);
        const double points = std::round(width * rate);

        // The axis: the samples at 0, 1/4, 1/2 and 3/4 of the width and the last one.
        for (int i = 0; i < CProMainWindow::TIME_AXIS_LABEL_COUNT; ++i)
        {
            const double sample = i == 4 ? points - 1 : std::trunc(i * points / 4.0);
            EXPECT_NEAR(Seconds(m_window->GetTimeAxisLabel(i)->GetLabel()), sample / rate, 0.0015)
                << "label " << i << ": " << m_window->GetTimeAxisLabel(i)->GetLabel();
        }

        // The read-out: T2-T1(time 2 - time 1)= difference.
        const std::string readout = m_window->GetT2T1Button()->GetLabel().ToStdString();
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(readout, parts, std::regex(R"(T2-T1\((.*) - (.*)\)= (.*))"))) << readout;
        const double t2 = Seconds(parts[1].str());
        const double t1 = Seconds(parts[2].str());
        EXPECT_NEAR(Seconds(parts[3].str()), t2 - t1, 0.0015) << readout;

        // The cursor lines on the screen, in the first chart. The screen is shared
        // with other tests' windows: the frame is raised, and the screen read until
        // it shows two lines where the read-out puts them (a minute at most).
        CkymChGraph* chart = m_panel->GetChart(0);
        const wxColour cursor = CkymBaseChart::SharedSettings().m_cursor_colour;
        // A pixel column is (points - 1) / width of a sample; the line may fall on either neighbour.
        const double w = chart->GetClientSize().x;
        const double perPixel = (points - 1) / rate / w;
        auto near = [&](int x, double t) { return std::fabs(t - x * perPixel) <= 1.5 * perPixel; };
        std::vector<int> lines;
        m_frame->Raise();
        ScreenOf(chart, chart, [&](const wxImage& s) {
            lines.clear();
            for (int x = 0; x < s.GetWidth(); ++x)
            {
                int rows = 0;
                for (int y = 0; y < s.GetHeight(); ++y)
                    rows += SameColour(s, x, y, cursor);
                if (rows > s.GetHeight() * 3 / 4 && (lines.empty() || x > lines.back() + 1))
                    lines.push_back(x);
            }
            return lines.size() == 2 && near(lines[0], t1) && near(lines[1], t2);
        });
        ASSERT_EQ(lines.size(), 2u) << readout;
        EXPECT_NEAR(t1, lines[0] * perPixel, 1.5 * perPixel) << readout;
        EXPECT_NEAR(t2, lines[1] * perPixel, 1.5 * perPixel) << readout;
        m_usb.reset();
    }
}

// A trace beyond its range, live or recorded, thin or thick, draws nothing
// outside its own chart: the charts above and below and the borders between
// them keep none of its colour.
TEST_F(RecordingWindowRoadTest, TracesBeyondTheirRangeStayInTheirOwnChart)
{
    // A first recording tells how far the input swings.
    ASSERT_NO_FATAL_FAILURE(RecordTwoSecondsCharting({OUTPUT, ANALOG, DIGITAL}));
    const std::vector<float> swing = BlockSamples(Module().GetBlockList().front(), ANALOG);
    ASSERT_FALSE(swing.empty());
    const double low = *std::min_element(swing.begin(), swing.end());
    const double high = *std::max_element(swing.begin(), swing.end());
    ASSERT_GT(high, low);
    const double middle = (high + low) / 2.0;
    const double narrow = (high - low) / 20.0;

    struct Case
    {
        const char* name;
        double top, bottom;
        int lineWidth;
        bool inside;   // some of the trace shows inside its chart
    };
    const Case cases[] = {
        {"swinging far beyond both ends", middle + narrow, middle - narrow, 1, true},
        {"thick, beyond both ends", middle + narrow, middle - narrow, 7, true},
        {"wholly above the range", low - 2.0 * (high - low), low - 3.0 * (high - low), 7, false},
        {"wholly below the range", high + 3.0 * (high - low), high + 2.0 * (high - low), 7, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Module().GetDisplaySettings().m_graph_line_width = c.lineWidth;
        CkymBaseChart::RefreshSharedSettings();
        ASSERT_NO_FATAL_FAILURE(SetAnalogRange(c.top, c.bottom));
        const int slot = SlotOf(ANALOG);
        ASSERT_EQ(slot, 1);
        for (bool live : {true, false})
        {
            SCOPED_TRACE(live ? "while recording" : "recorded");
            if (live)
            {
                ASSERT_NO_FATAL_FAILURE(RecordTool(CProMainWindow::STATE_RECORDING));
                ASSERT_NO_FATAL_FAILURE(RecordMilliseconds(1500, 1500));
            }
            else
            {
                ASSERT_NO_FATAL_FAILURE(RecordTool(CProMainWindow::STATE_IDLE));
                m_doc->SetDisplayStartTime(0.0);
                ASSERT_NO_FATAL_FAILURE(TypeDisplayWidth("2"));
            }
            CkymChGraph* chart = m_panel->GetChart(slot);
            const wxRect own(chart->GetScreenPosition() - m_panel->GetScreenPosition(), chart->GetClientSize());
            // The chart's channel bar writes the channel's title in its colour.
            const wxWindow* bar = m_panel->GetChannelBar(slot);
            const wxRect title = bar && bar->IsShown()
                                     ? wxRect(bar->GetScreenPosition() - m_panel->GetScreenPosition(), bar->GetClientSize())
                                     : wxRect();
            int outside = 0;
            int inside = 0;
            auto count = [&](const wxImage& s) {
                outside = inside = 0;
                for (int y = 0; y < s.GetHeight(); ++y)
                    for (int x = 0; x < s.GetWidth(); ++x)
                        if (SameColour(s, x, y, MAGENTA) && !title.Contains(x, y))
                            ++(own.Contains(x, y) ? inside : outside);
                return !c.inside || inside > own.width / 4;
            };
            if (live)
                LiveScreenOf(m_panel, chart, [&](const wxImage& s, int, int) { return count(s); });
            else
                ScreenOf(m_panel, chart, count);
            EXPECT_EQ(outside, 0) << "pixels of the trace in the neighbouring charts";
            if (c.inside)
                EXPECT_GT(inside, own.width / 4) << "the trace does not show in its own chart";
        }
    }
    EXPECT_EQ(static_cast<int>(Module().GetBlockList().size()), 1 + 4);
}

// The second recording into a document draws only its own samples: the part
// of the live window before its first sample stays empty (the window ends at
// the newest sample), and every chart keeps the title it shows when stopped.
TEST_F(RecordingWindowRoadTest, ASecondRecordingShowsOnlyItsOwnSamplesUnderItsTitles)
{
    ASSERT_NO_FATAL_FAILURE(RecordTwoSecondsCharting({ANALOG, OUTPUT}));
    // The charts write their titles themselves while the channel bars (which
    // name the channels otherwise, ChannelBarsTest) are hidden.
    FrameCommand(11093);
    ASSERT_FALSE(m_panel->IsValueGridShown());

    const int slot = SlotOf(ANALOG);
    ASSERT_GE(slot, 0);
    CkymChGraph* chart = m_panel->GetChart(slot);
    const wxColour colour = chart->GetDisplayChannel()->GetColour();
    const wxString title = chart->GetDisplayChannel()->GetTitle();
    ASSERT_FALSE(title.empty());
    wxSize extent;
    const wxImage alone = TitleAlone(*chart, title, extent);
    {
        SCOPED_TRACE("stopped");
        double agreement = 0.0;
        ScreenOf(chart, chart, [&](const wxImage& s) { return (agreement = TitleAgreement(s, alone, extent)) > 0.9; });
        EXPECT_GT(agreement, 0.9) << "the title is not drawn";
    }

    // Half a second of the second recording in the 2 s window.
    ASSERT_NO_FATAL_FAILURE(RecordTool(CProMainWindow::STATE_RECORDING));
    ASSERT_NO_FATAL_FAILURE(RecordMilliseconds(500, 500));
    const double rate = SpeedOnLabel();
    ASSERT_GT(rate, 0.0);
    const double points = Seconds(m_window->GetDisplayTimeBox()->GetValue()) * rate;
    const double w = chart->GetClientSize().x;
    // The window ends at the newest sample: the first of c recorded samples
    // stands (points - c) / (points - 1) of the way along.
    auto column = [&](int c) { return static_cast<int>((points - c) / (points - 1) * w); };

    int before = 0;
    int after = 0;
    int emptyUpTo = 0;
    int tracedFrom = 0;
    double agreement = 0.0;
    LiveScreenOf(chart, chart, [&](const wxImage& s, int countBefore, int countAfter) {
        emptyUpTo = column(countAfter) - 2;
        tracedFrom = column(countBefore) + 2;
        before = after = 0;
        for (int x = 0; x < s.GetWidth(); ++x)
        {
            bool traced = false;
            for (int y = 0; y < s.GetHeight() && !traced; ++y)
                traced = SameColour(s, x, y, colour);
            if (traced && x < emptyUpTo)
                ++before;
            if (traced && x > tracedFrom)
                ++after;
        }
        agreement = TitleAgreement(s, alone, extent);
        return before == 0 && agreement > 0.9 && after > 0.9 * (w - tracedFrom);
    });
    ASSERT_TRUE(Module().IsAcquiring());
    ASSERT_GT(emptyUpTo, w / 2) << "the window is not the one of half a second";
    EXPECT_EQ(before, 0) << "columns before the recording's first sample hold a trace";
    EXPECT_GT(after, static_cast<int>(0.9 * (w - tracedFrom))) << "the new samples are missing";
    EXPECT_GT(agreement, 0.9) << "the title is not drawn while recording";
    ASSERT_NO_FATAL_FAILURE(RecordTool(CProMainWindow::STATE_IDLE));
}

// A recording that fills its block goes on in the next one by itself: the chart
// keeps the trace it showed of the full block and draws the new block's samples
// after it, so that a 2 s window over a seam 0.5 s back is traced from edge to
// edge (a chart that began again would trace only its last quarter), and the
// status line says that the recording goes on. The recording tool stays on.
TEST_F(RecordingWindowRoadTest, TheChartGoesOnAcrossABlockSeam)
{
    ASSERT_NO_FATAL_FAILURE(PlugRecorder());
    Module().SetBlockSampleLimitForTesting(1500);
    ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
    m_doc->OnAcquisitionSettingsChanged();
    ASSERT_NO_FATAL_FAILURE(ChartChannels({ANALOG}));
    ASSERT_NO_FATAL_FAILURE(TypeDisplayWidth("2"));
    ASSERT_NO_FATAL_FAILURE(RecordTool(CProMainWindow::STATE_RECORDING));
    ASSERT_NO_FATAL_FAILURE(RecordMilliseconds(1000, 1000));
    m_usb->Recorders().front()->AdvanceClock(1000 * 1000);
    ASSERT_TRUE(Pump([&] { return Module().GetBlockList().size() == 2 && Module().GetRecordedPointCount() >= 500; }));
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_EQ(Module().GetBlockList().front().GetPointCount(), 1500);
    EXPECT_EQ(m_window->GetRecordingState(), CProMainWindow::STATE_RECORDING);
    ASSERT_NE(m_frame->GetStatusBar(), nullptr);
    const wxString status = m_frame->GetStatusBar()->GetStatusText(0);
    EXPECT_TRUE(status.StartsWith("The recording goes on in block 2")) << status;

    const int slot = SlotOf(ANALOG);
    ASSERT_GE(slot, 0);
    CkymChGraph* chart = m_panel->GetChart(slot);
    const wxColour colour = chart->GetDisplayChannel()->GetColour();
    const int w = chart->GetClientSize().x;
    int traced = 0;
    int left = 0; // traced columns in the window's first half, before the seam
    LiveScreenOf(chart, chart, [&](const wxImage& s, int, int) {
        traced = left = 0;
        for (int x = 0; x < s.GetWidth(); ++x)
        {
            bool ink = false;
            for (int y = 0; y < s.GetHeight() && !ink; ++y)
                ink = SameColour(s, x, y, colour);
            traced += ink ? 1 : 0;
            left += ink && x < w / 2 ? 1 : 0;
        }
        return traced > 0.9 * w;
    });
    ASSERT_TRUE(Module().IsAcquiring());
    EXPECT_GT(left, static_cast<int>(0.9 * (w / 2))) << "the full block's samples are gone from the chart";
    EXPECT_GT(traced, static_cast<int>(0.9 * w)) << "the chart is not traced from edge to edge";
    ASSERT_NO_FATAL_FAILURE(RecordTool(CProMainWindow::STATE_IDLE));
    EXPECT_EQ(Module().GetBlockList().size(), 2u);
}

// The label of a mark below the charts stands under the mark's time when the
// window gets narrower or wider and when the charts make room for a panel.
TEST_F(RecordingWindowRoadTest, MarkLabelsFollowTheChartsWhenTheirSizeChanges)
{
    ASSERT_NO_FATAL_FAILURE(RecordTwoSecondsCharting({ANALOG, OUTPUT}));
    m_doc->SetDisplayStartTime(0.0);
    ASSERT_NO_FATAL_FAILURE(TypeDisplayWidth("2"));
    // A mark at the first cursor, put at three quarters of the recording.
    DisplayState().SetCursorIndices(1500, 1800, false);
    m_window->GetMarkText()->ChangeValue("Stim");
    m_window->AddMarkFromBar();
    ASSERT_NO_FATAL_FAILURE(Settle());
    ASSERT_EQ(m_window->GetShownMarkLabelCount(), 1);
    wxStaticText* label = m_window->GetMarkLabel(0);
    ASSERT_EQ(label->GetLabel(), "Stim");

    // 1.5 s of a 2 s display, along the graph from its left edge to the host's right edge.
    auto expected = [&] {
        const int graphLeft = m_panel->GetChart(0)->GetScreenPosition().x;
        wxPanel* host = m_window->GetChartHost();
        const int right = host->GetScreenPosition().x + host->GetClientSize().x;
        return graphLeft + (right - graphLeft) * 1.5 / 2.0;
    };
    auto placed = [&] { return std::abs(label->GetScreenPosition().x - expected()) <= 3.0; };
    auto underStrip = [&] {
        return std::abs(label->GetScreenPosition().y -
                        m_window->FindWindow(CProMainWindow::ID_MARK_STRIP)->GetScreenPosition().y) <= 1;
    };
    ASSERT_TRUE(placed()) << label->GetScreenPosition().x << " instead of " << expected();

    struct Case
    {
        const char* name;
        wxSize frame;
        bool ergPanel;
    };
    const Case cases[] = {
        {"narrower and lower window", wxSize(720, 560), false},
        {"wider and higher window", wxSize(1150, 760), false},
        {"charts narrowed by the ERG stimulator panel", wxSize(1150, 760), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int before = m_panel->GetChart(0)->GetClientSize().x;
        if (c.ergPanel)
        {
            m_doc->GetCurrentView().m_shown_panels |= 0x20;
            m_window->OnViewChanged();
        }
        else
            m_frame->SetSize(c.frame);
        // The toolkit delivers the new sizes later; nothing asks for a redraw.
        ASSERT_TRUE(Pump([&] { return m_panel->GetChart(0)->GetClientSize().x != before && placed() && underStrip(); },
                         3000))
            << label->GetScreenPosition().x << " instead of " << expected();
        EXPECT_TRUE(label->IsShownOnScreen());
    }
}

// Channel Function on a chart's bar switches the input's mode, and the bar then
// names the mode chosen: the gas analyser's O2 and CO2 leave "... Filtered" for
// the plain mode, an EEG input set to "Lead OFF" leaves "DC-250Hz"; chosen
// again, the first mode comes back. Read from the bar the user sees, before
// and after a recording.
TEST_F(RecordingWindowRoadTest, TheChannelBarNamesTheInputModeChosen)
{
    struct Case
    {
        const char* recorder;
        wxString title;   // the chart's channel
        wxString first;   // its mode at the start
        wxString chosen;  // the mode chosen from the bar's menu
    };
    const Case cases[] = {{"ju566:serial=JU56601,clock=manual", "O2", "O2 Filtered", "O2"},
                          {"ju566:serial=JU56602,clock=manual", "CO2", "CO2 Filtered", "CO2"},
                          {"eeg:clock=manual", "FP2", "DC-250Hz", "Lead OFF"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.recorder + (" " + c.title.ToStdString()));
        m_usb.reset();
        ASSERT_NO_FATAL_FAILURE(PlugFamily(c.recorder));
        Module().ClearModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
        FrameCommand(ID_SETTINGS_DEFAULT);
        ASSERT_NO_FATAL_FAILURE(NewDocument());
        auto slotOfTitle = [&] {
            for (int i = 0; i < m_panel->GetBoundCount(); ++i)
                if (m_panel->GetChart(i)->GetDisplayChannel() &&
                    m_panel->GetChart(i)->GetDisplayChannel()->GetTitle() == c.title)
                    return i;
            return -1;
        };
        int slot = slotOfTitle();
        ASSERT_GE(slot, 0);
        ASSERT_NE(m_panel->GetChannelBar(slot), nullptr);
        EXPECT_EQ(m_panel->GetChannelBar(slot)->GetModeText(), c.first);

        auto choose = [&](const wxString& mode) {
            m_panel->SetMenuPopupHook([&](wxMenu& menu) { ChooseChartMenuItem(*m_panel, menu, mode); });
            CChannelBar* bar = m_panel->GetChannelBar(slot);
            wxCommandEvent press(wxEVT_BUTTON, CChannelBar::ID_MODE);
            press.SetEventObject(bar->GetPart(CChannelBar::ID_MODE));
            bar->GetPart(CChannelBar::ID_MODE)->ProcessWindowEvent(press);
            m_panel->SetMenuPopupHook(nullptr);
            ASSERT_NO_FATAL_FAILURE(Settle());
            slot = slotOfTitle();
            ASSERT_GE(slot, 0);
        };
        ASSERT_NO_FATAL_FAILURE(choose(c.chosen));
        EXPECT_EQ(m_panel->GetChannelBar(slot)->GetModeText(), c.chosen);
        // A recording in the mode chosen keeps its name on the bar.
        ASSERT_NO_FATAL_FAILURE(RecordTool(CProMainWindow::STATE_RECORDING));
        m_usb->Recorders().front()->AdvanceClock(200 * 1000);
        ASSERT_NO_FATAL_FAILURE(RecordTool(CProMainWindow::STATE_IDLE));
        ASSERT_NO_FATAL_FAILURE(Settle());
        slot = slotOfTitle();
        ASSERT_GE(slot, 0);
        EXPECT_EQ(m_panel->GetChannelBar(slot)->GetModeText(), c.chosen);
        ASSERT_NO_FATAL_FAILURE(NewDocument());
        slot = slotOfTitle();
        ASSERT_GE(slot, 0);
        ASSERT_NO_FATAL_FAILURE(choose(c.first));
        EXPECT_EQ(m_panel->GetChannelBar(slot)->GetModeText(), c.first);
    }
}

}  // namespace RecordingWindowRoadTestFile
