// The amplitude axis beside each chart of the recording window, as the user sees
// it on the screen (read back from the X server): the channel's units turned
// upward at mid-height and the numbers of its displayed range, each level with
// the height its value has in the chart next to it. The numbers follow every
// change of the range: the axis's own menu, the scale dialog, AutoScale All
// Channels, a trace dragged up or down, and they stay while a recording runs.
//
// Where each number should stand is worked out here from the channel's range and
// the sizes of the texts; which numbers a range gets is worked out by hand for
// bands tall enough for eleven or more of them.
#include "../charts/TextInPicture.h"
#include "../frame/DialogAnswers.h"
#include "FrameDocumentFixture.h"
#include "charts/AxisPanel.h"
#include "charts/ChartEvents.h"
#include "support/ScreenShot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace AmplitudeAxisTestFile
{

namespace
{
std::vector<double> Steps(double from, double to, double step)
{
    std::vector<double> values;
    for (double v = from; v <= to + step * 1e-6; v += step)
        values.push_back(std::round(v * 1e6) / 1e6);
    return values;
}

// What one axis should show: its units and the numbers of the values, each where
// the value lies in the range top..bottom of the band.
struct SAxisView
{
    wxString units;
    double top = 0.0;
    double bottom = 0.0;
    std::vector<double> values;
};

// Checks the axis's picture on the screen; the problems found, or empty.
std::string Problems(const wxImage& screen, const CAxisPanel& axis, const SAxisView& view)
{
    std::ostringstream problems;
    const wxFont& font = axis.GetAxisFont();
    const int width = axis.GetClientSize().x;
    const int height = axis.GetClientSize().y;
    if (!screen.IsOk() || screen.GetSize() != wxSize(width, height))
        return "no picture of the axis";
    // Each number centred on its tick, but whole inside the band; the numbers at
    // both ends first, and a number whose glyphs (from a pixel below the top of
    // its text's extent down to the baseline) would cover those of one already
    // placed is left out.
    std::vector<size_t> order;
    for (size_t i = 0; i < view.values.size(); ++i)
        order.push_back(i);
    if (order.size() > 2)
        std::rotate(order.begin() + 1, order.end() - 1, order.end());
    std::vector<wxRect> placed;
    for (size_t i : order)
    {
        const double v = view.values[i];
        const wxString text = wxString::Format("%g", v);
        const int tick = static_cast<int>((1.0 - (v - view.bottom) / (view.top - view.bottom)) * height);
        if (tick < height && !IsInk(screen, width - 3, tick))
            problems << "no tick for '" << text << "' at row " << tick << "; ";
        const wxSize size = TextSize(text, font);
        const int top = std::clamp(tick - size.y / 2, 0, height - size.y);
        const wxRect glyphs(width - 7 - size.x, top + 1, size.x, size.y - TextDescent(text, font) - 1);
        if (std::any_of(placed.begin(), placed.end(), [&](const wxRect& other) { return other.Intersects(glyphs); }))
            continue;
        placed.push_back(glyphs);
        const STextMatch match = FindText(screen, text, font, false, wxRect(width - 7 - size.x - 2, top - 2, 5, 5));
        if (match.score < 0.9)
            problems << "'" << text << "' not found at (" << width - 7 - size.x << ", " << top << "), best "
                     << match.score << "; ";
    }
    if (placed.size() < std::min<size_t>(view.values.size(), 2))
        problems << "fewer than two numbers placed; ";
    const wxSize title = TextSize(view.units, font);
    const STextMatch match =
        FindText(screen, view.units, font, true, wxRect(0, (height - title.x) / 2 - 3, 3, 7));
    if (match.score < 0.9)
        problems << "units '" << view.units << "' not found at mid-height, best " << match.score << "; ";
    return problems.str();
}

// Waits (up to a minute) until the screen shows the view on the slot's axis; the
// problems of the last picture read.
std::string ScreenProblems(CMainChartPanel& panel, int slot, const SAxisView& view)
{
    CAxisPanel* axis = panel.GetAxis(slot);
    if (!axis)
        return "no axis";
    std::string problems;
    WaitForScreen([axis] { return wxRect(axis->GetScreenPosition(), axis->GetClientSize()); },
                  [] { return true; },
                  [&](const wxImage& screen) {
                      problems = Problems(screen, *axis, view);
                      return problems.empty();
                  });
    return problems;
}

// The axis's own numbers at the heights of their values in the channel's range,
// which the axis shows; for ranges whose numbers are not worked out by hand.
SAxisView ChannelView(const CDisplayChannel& channel, const CAxisPanel& axis)
{
    SAxisView view{channel.GetUnitsText().Strip(wxString::both), channel.GetYMax(), channel.GetYMin(),
                   axis.GetLabelValues()};
    return view;
}

// Room for eleven numbers or more: the bands are tall enough for the numbers
// worked out by hand.
void ExpectRoomForElevenNumbers(const CAxisPanel& axis)
{
    const int line = TextSize("0", axis.GetAxisFont()).y + 2;
    ASSERT_GE(axis.GetClientSize().y / line, 11) << "a band of " << axis.GetClientSize().y << " pixels";
}

// The simulated KYM366 with its analog input shown in volts from -10 to 10 and its
// recorded output in mmHg from 0 to 200, each in a band of its own.
class AmplitudeAxisTest : public CFrameDocumentFixture
{
protected:
    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        MakeFrame(wxSize(1000, 980));
        m_window = m_frame->GetProMainWindow();
        ASSERT_NO_FATAL_FAILURE(PlugRecorder());
        CAcquisitionSettings& settings = Module().GetAcquisitionSettings();
        CChannelUnitsSettings* volts = settings.GetChannelSettings(recording_oracle::ANALOG);
        CChannelUnitsSettings* pressure = settings.GetChannelSettings(recording_oracle::OUTPUT);
        ASSERT_TRUE(volts && pressure);
        volts->SetUnits("V");
        volts->SetTop(10.0);
        volts->SetBottom(-10.0);
        pressure->SetUnits("mmHg");
        pressure->SetTop(200.0);
        pressure->SetBottom(0.0);
        ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
        m_doc->OnAcquisitionSettingsChanged();
        ASSERT_EQ(m_doc->CreateNewView(), 0);
        auto& charts = m_doc->GetCurrentView().m_chart_channels;
        charts.clear();
        charts.emplace_back(recording_oracle::ANALOG);
        charts.emplace_back(recording_oracle::OUTPUT);
        m_doc->ResolveViewChannels();
        m_frame->OnFileChanged();
        ASSERT_TRUE(Pump([&] { return Panel().GetBoundCount() == 2 && Panel().GetAxis(1) &&
                                      Panel().GetAxis(1)->IsShownOnScreen(); }));
    }

    // Two seconds recorded and shown, the window redrawn.
    void RecordTwoSeconds()
    {
        ASSERT_NO_FATAL_FAILURE(RecordAndShowSeconds(2));
        ASSERT_TRUE(Pump([&] { return m_window->GetRecordingState() == CProMainWindow::STATE_IDLE; }));
        Settle();
    }

    CMainChartPanel& Panel() { return *m_window->GetChartPanel(); }
    CDisplayChannel* Channel(int slot) { return Panel().GetChart(slot)->GetDisplayChannel(); }

    // The queued notices reach the window, which then redraws.
    void Settle()
    {
        m_window->Redraw(false);
        Pump([&] { return !m_window->IsRedrawNeeded(); });
    }

    CProMainWindow* m_window = nullptr;
};
} // namespace

TEST_F(AmplitudeAxisTest, EachBandShowsItsUnitsAndTheNumbersOfItsRange)
{
    ASSERT_NO_FATAL_FAILURE(RecordTwoSeconds());
    for (int slot = 0; slot < 2; ++slot)
    {
        SCOPED_TRACE(slot);
        CAxisPanel* axis = Panel().GetAxis(slot);
        ASSERT_NE(axis, nullptr);
        ASSERT_TRUE(axis->IsShownOnScreen());
        ASSERT_NO_FATAL_FAILURE(ExpectRoomForElevenNumbers(*axis));
        // The axis stands at the left of its chart, as tall as the chart: a value's
        // height on the axis is its height in the trace.
        const wxRect chart = Panel().GetChart(slot)->GetScreenRect();
        const wxRect band = axis->GetScreenRect();
        EXPECT_EQ(band.y, chart.y);
        EXPECT_EQ(band.height, chart.height);
        EXPECT_EQ(band.GetRight() + 1, chart.x);
    }
    const SAxisView views[] = {{"V", 10, -10, Steps(-10, 10, 2)}, {"mmHg", 200, 0, Steps(0, 200, 20)}};
    EXPECT_EQ(ScreenProblems(Panel(), 0, views[0]), "");
    EXPECT_EQ(ScreenProblems(Panel(), 1, views[1]), "");
    // The charts' picture (copied or exported) holds the same axes.
    wxBitmap picture;
    Panel().GetChartsBitmap(picture);
    ASSERT_TRUE(picture.IsOk());
    const wxImage image = picture.ConvertToImage();
    for (int slot = 0; slot < 2; ++slot)
    {
        const CAxisPanel& axis = *Panel().GetAxis(slot);
        const wxRect place(Panel().GetSashWindow(slot)->GetPosition() + axis.GetPosition(), axis.GetClientSize());
        EXPECT_EQ(Problems(image.GetSubImage(place), axis, views[slot]), "") << slot;
    }
    // The chart's grid lines lie at the axis's numbers.
    EXPECT_EQ(Panel().GetChart(0)->m_y_axis, Panel().GetAxis(0));
}

TEST_F(AmplitudeAxisTest, TheNumbersFollowEveryChangeOfTheRange)
{
    struct Case
    {
        const char* name;
        int slot;
        std::function<void()> change;
        double top, bottom;      // the channel's range afterwards (NaN: whatever it is)
        std::vector<double> values;   // empty: the axis's own, at their heights
    };
    const double any = std::nan("");
    ASSERT_NO_FATAL_FAILURE(RecordTwoSeconds());
    const auto axisCommand = [this](int slot, int id) {
        return [this, slot, id]() {
            wxCommandEvent command(wxEVT_MENU, id);
            Panel().GetAxis(slot)->ProcessWindowEvent(command);
        };
    };
    const Case cases[] = {
        {"Zoom In from the axis's menu", 0, axisCommand(0, CAxisPanel::ID_AXIS_ZOOM_IN), 5, -5, Steps(-4, 4, 2)},
        {"Set Scale... with 200 over 100 typed", 1,
         [this]() {
             CDialogAnswers answers;
             answers.answers.push_back(CDialogAnswers::TypeIntoBoxes({"200", "100"}));
             wxCommandEvent command(wxEVT_MENU, CAxisPanel::ID_AXIS_SET_SCALE);
             Panel().GetAxis(1)->ProcessWindowEvent(command);
         },
         200, 100, Steps(100, 200, 20)},
        {"a range with its top below its bottom is not taken", 1,
         [this]() {
             Panel().GetAxis(1)->ApplyRange(-50, 50);
         },
         200, 100, Steps(100, 200, 20)},
        {"AutoScale All Channels of the frame", 0,
         [this]() {
             wxCommandEvent command(wxEVT_MENU, 11064);
             m_frame->ProcessWindowEvent(command);
         },
         any, any, {}},
        {"Zoom Out from the axis's menu", 0, axisCommand(0, CAxisPanel::ID_AXIS_ZOOM_OUT), any, any, {}},
        // The charts' auto-scale button tells the window, which scales every channel
        // and then only redraws.
        {"the charts' AutoScale button", 0,
         [this]() {
             wxCommandEvent command(wxEVT_BUTTON, CProMainWindow::ID_AUTO_SCALE);
             m_window->ProcessWindowEvent(command);
         },
         any, any, {}},
        {"Zoom In again from the axis's menu", 0, axisCommand(0, CAxisPanel::ID_AXIS_ZOOM_IN), any, any, {}},
        {"a double click on the axis auto-scales its channel", 0,
         [this]() {
             wxMouseEvent click(wxEVT_LEFT_DCLICK);
             click.m_x = 20;
             click.m_y = 20;
             click.SetEventObject(Panel().GetAxis(0));
             Panel().GetAxis(0)->GetEventHandler()->ProcessEvent(click);
         },
         any, any, {}},
        {"the trace dragged down", 0,
         [this]() {
             CkymChGraph* chart = Panel().GetChart(0);
             const int x = chart->GetClientSize().x / 2;
             for (int y : {100, 160})
             {
                 wxMouseEvent drag(wxEVT_MOTION);
                 drag.m_x = x;
                 drag.m_y = y;
                 drag.m_leftDown = true;
                 drag.SetEventObject(chart);
                 chart->GetEventHandler()->ProcessEvent(drag);
             }
         },
         any, any, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const double topBefore = Channel(c.slot)->GetYMax();
        const double bottomBefore = Channel(c.slot)->GetYMin();
        c.change();
        Settle();
        CDisplayChannel* channel = Channel(c.slot);
        CAxisPanel* axis = Panel().GetAxis(c.slot);
        if (std::isnan(c.top))
            EXPECT_TRUE(channel->GetYMax() != topBefore || channel->GetYMin() != bottomBefore)
                << "the range did not change";
        else
        {
            EXPECT_DOUBLE_EQ(channel->GetYMax(), c.top);
            EXPECT_DOUBLE_EQ(channel->GetYMin(), c.bottom);
        }
        EXPECT_DOUBLE_EQ(axis->GetMaximum(), channel->GetYMax());
        EXPECT_DOUBLE_EQ(axis->GetMinimum(), channel->GetYMin());
        SAxisView view = ChannelView(*channel, *axis);
        if (!c.values.empty())
            view.values = c.values;
        EXPECT_GE(view.values.size(), 2u);
        for (double v : view.values)
        {
            EXPECT_GE(v, channel->GetYMin() - 1e-9);
            EXPECT_LE(v, channel->GetYMax() + 1e-9);
        }
        EXPECT_EQ(ScreenProblems(Panel(), c.slot, view), "");
    }
}

// While the simulated KYM366 records, the live chart's axis shows its channel's
// numbers, and a range set or auto-scaled during the recording is on it at once.
TEST_F(AmplitudeAxisTest, TheAxisStaysAndFollowsTheRangeWhileRecording)
{
    CMainChartPanel& panel = Panel();
    CProMainWindow* window = m_window;
    CAxisPanel* axis = panel.GetAxis(0);
    ASSERT_NO_FATAL_FAILURE(ExpectRoomForElevenNumbers(*axis));
    CDisplayChannel* channel = Channel(0);
    ASSERT_NE(channel, nullptr);
    const wxString units = wxT("V");

    ASSERT_NO_FATAL_FAILURE(StartRecording());
    m_usb->Recorders().front()->AdvanceClock(1000 * 1000);
    ASSERT_TRUE(Pump([&] {
        return Module().GetRecordedPointCount() >= 1000 && window->GetRecordingState() != CProMainWindow::STATE_IDLE;
    }));
    EXPECT_EQ(ScreenProblems(panel, 0, {units, 10, -10, Steps(-10, 10, 2)}), "");

    // A range typed while recording.
    {
        CDialogAnswers answers;
        answers.answers.push_back(CDialogAnswers::TypeIntoBoxes({"5", "-5"}));
        wxCommandEvent command(wxEVT_MENU, CAxisPanel::ID_AXIS_SET_SCALE);
        axis->ProcessWindowEvent(command);
    }
    ASSERT_TRUE(Pump([&] { return channel->GetYMax() == 5.0; }));
    EXPECT_TRUE(Module().IsAcquiring());
    EXPECT_EQ(ScreenProblems(panel, 0, {units, 5, -5, Steps(-4, 4, 2)}), "");

    // Auto-scaled to the live signal by a double click on the axis.
    wxMouseEvent click(wxEVT_LEFT_DCLICK);
    click.SetEventObject(axis);
    axis->GetEventHandler()->ProcessEvent(click);
    ASSERT_TRUE(Pump([&] { return channel->GetYMax() != 5.0; }));
    ASSERT_TRUE(Pump([&] { return axis->GetMaximum() == channel->GetYMax(); }));
    EXPECT_TRUE(Module().IsAcquiring());
    EXPECT_DOUBLE_EQ(axis->GetMinimum(), channel->GetYMin());
    EXPECT_GE(axis->GetLabelValues().size(), 2u);
    EXPECT_EQ(ScreenProblems(panel, 0, ChannelView(*channel, *axis)), "");
    ASSERT_EQ(m_doc->Stop(), 0);
}

}  // namespace AmplitudeAxisTestFile
