// The analysis window zoomed with the View menu's Half and Double Display Time on
// a recording of two channels at 1000 samples/s, forty seconds: after each zoom
// every pixel column of each chart covers the samples of its share of the display,
// and the Max and Mean cells hold the values between the cursors. The samples lie
// 0.4 of a pixel above whole rows of the chart (level k on row height - 1 - k), so
// the rows each column must colour are worked out here from the levels alone: from
// its highest to its lowest sample (the default pen of two pixels one row further
// down), stretched to meet the earlier extreme of the next column (the join that
// keeps the trace whole).
#include "ChartedChannels.h"
#include "Vellograf/frame/ScriptedFrameFixture.h"

#include "analysiswindow/AnalysisWindow.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/KymChGraph.h"
#include "data/OnlineBlock.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "shared/FrameIds.h"
#include "mainwin/ChannelTitleStrip.h"
#include "mainwin/MainChartPanel.h"
#include "shared/MainWinChView.h"

#include <wx/image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace AnalysisWindowZoomTestFile
{

constexpr int RATE = 1000;
constexpr int SAMPLES = 40 * RATE;
constexpr int CHANNELS = 2;
constexpr int FN_MAX = 20116 + 6;
constexpr int FN_MEAN = 20116 + 8;

wxColour TraceColour(int c)
{
    return c == 0 ? wxColour(200, 0, 40) : wxColour(0, 120, 30);
}

class AnalysisWindowZoomTest : public CScriptedFrameFixture
{
protected:
    void SetUp() override
    {
        CScriptedFrameFixture::SetUp();
        m_frame->SetSize(1000, 700);
        m_frame->Show();
        DisplayState().m_baseline_time = 0.0f;
        Module().GetAwinFns().clear();
        Record();
    }

    void Record()
    {
        CAcquisitionSettings s;
        s.m_ain_settings.assign(CHANNELS, CChannelUnitsSettings());
        for (int c = 0; c < CHANNELS; ++c)
        {
            CChannelUnitsSettings& units = s.m_ain_settings[static_cast<size_t>(c)];
            units.SetTitle(wxString::Format(wxS("Ch %d"), c + 1));
            units.SetTop(10.0);
            units.SetBottom(-10.0);
            units.SetColour(TraceColour(c));
            s.m_displayed.set(static_cast<size_t>(c));
        }
        s.m_analog_used = 3;
        s.m_speed = RATE;
        s.SetPointCount(SAMPLES);
        COnlineBlock& block = Module().GetBlockList().emplace_back();
        block.GetAcquisitionSettings() = s;
        block.SetBlockNumber(0);
        block.CreateChannels();
        for (int c = 0; c < CHANNELS; ++c)
            block.FindDataChannel(c)->GetSamplesForWriting().assign(SAMPLES, 0.0f);
        Module().UpdateBlockList();
        m_doc->SetAcquisitionSettings(s, false, true);
        m_doc->SetDisplayStartTime(12.0);
        m_doc->SetDisplayTime(8.0);
        ASSERT_EQ(ChartEveryAnalogChannel(*m_doc, *m_frame), CHANNELS);
    }

    // Levels 2 .. 2 + spread of a pseudo-random walk, one per sample, for each
    // chart as many rows high as it is; the samples of the recording are set from them.
    void SetLevels(CMainChartPanel& panel)
    {
        COnlineBlock& block = Module().GetBlockList().front();
        uint32_t state = 12345u;
        for (int c = 0; c < CHANNELS; ++c)
        {
            const int height = panel.GetChart(c)->GetSize().y;
            m_heights[c] = height;
            const int spread = std::max(height * 3 / 5, 4);
            std::vector<int>& levels = m_levels[c];
            levels.resize(SAMPLES);
            int k = spread / 2;
            for (int i = 0; i < SAMPLES; ++i)
            {
                state = state * 1664525u + 1013904223u;
                k = std::clamp(k + static_cast<int>(state >> 29) - 3, 0, spread);
                levels[static_cast<size_t>(i)] = 2 + k;
            }
            CSampleStore& store = block.FindDataChannel(c)->GetSamplesForWriting();
            for (int i = 0; i < SAMPLES; ++i)
                store[static_cast<size_t>(i)] = static_cast<float>(-10.0 + (levels[static_cast<size_t>(i)] + 0.4) /
                                                                             height * 20.0);
        }
    }

    // Empty when chart c's picture colours each column (but those under a cursor's
    // marks) exactly over the rows of its samples, else the first that does not.
    std::string PictureMismatch(CAnalysisWindow& window, int c, int64_t first, int n)
    {
        CkymChGraph* chart = window.GetChartPanel()->GetChart(c);
        const int width = chart->GetSize().x;
        const int height = chart->GetSize().y;
        if (height != m_heights[c])
            return "the chart is " + std::to_string(height) + " rows high, not " + std::to_string(m_heights[c]);
        if (CkymBaseChart::SharedSettings().m_graph_line_width != 2)
            return "the pen is not the default two pixels wide";
        if (n <= width)
            return "the display holds " + std::to_string(n) + " samples for " + std::to_string(width) + " columns";
        const wxImage picture = chart->RenderBitmap(width, height).ConvertToImage();
        const std::vector<int>& levels = m_levels[c];
        auto level = [&](int64_t j) { return levels[static_cast<size_t>(first + j)]; };
        auto begin = [&](int x) { return static_cast<int64_t>(std::floor(x * (static_cast<double>(n) / width))); };
        // The earlier of a column's extremes.
        auto earlierExtreme = [&](int x) {
            int64_t hiAt = begin(x), loAt = begin(x);
            for (int64_t j = begin(x); j < std::min<int64_t>(begin(x + 1), n); ++j)
            {
                if (level(j) > level(hiAt))
                    hiAt = j;
                if (level(j) < level(loAt))
                    loAt = j;
            }
            return level(std::min(hiAt, loAt));
        };
        const CDisplayState& state = DisplayState();
        const int cursors[] = {static_cast<int>(std::lround(state.m_cursor1 * static_cast<double>(width) / n)),
                               static_cast<int>(std::lround(state.m_cursor2 * static_cast<double>(width) / n))};
        const wxColour colour = TraceColour(c);
        for (int x = 0; x < width; ++x)
        {
            // A cursor line and the mark where it crosses the trace.
            if (std::abs(x - cursors[0]) <= 8 || std::abs(x - cursors[1]) <= 8)
                continue;
            int high = -1, low = 1 << 30;
            for (int64_t j = begin(x); j < std::min<int64_t>(begin(x + 1), n); ++j)
            {
                high = std::max(high, level(j));
                low = std::min(low, level(j));
            }
            if (x + 1 < width)
            {
                high = std::max(high, earlierExtreme(x + 1));
                low = std::min(low, earlierExtreme(x + 1));
            }
            // The pen of two pixels reaches a row beyond the lowest sample's.
            const int top = height - 1 - high;
            const int bottom = height + 1 - low;
            int shownFirst = -1, shownLast = -1, count = 0;
            for (int y = 0; y < height; ++y)
                if (picture.GetRed(x, y) == colour.Red() && picture.GetGreen(x, y) == colour.Green() &&
                    picture.GetBlue(x, y) == colour.Blue())
                {
                    shownFirst = shownFirst < 0 ? y : shownFirst;
                    shownLast = y;
                    ++count;
                }
            if (shownFirst != top || shownLast != bottom - 1 || count != bottom - top)
                return "column " + std::to_string(x) + ": rows " + std::to_string(shownFirst) + ".." +
                       std::to_string(shownLast) + " (" + std::to_string(count) + "), expected " +
                       std::to_string(top) + ".." + std::to_string(bottom - 1);
        }
        return {};
    }

    CDataModule& Module() { return m_doc->GetDataModule(); }

    int m_heights[CHANNELS] = {};
    std::vector<int> m_levels[CHANNELS];
};

TEST_F(AnalysisWindowZoomTest, EachZoomShowsEveryColumnsSamplesAndTheirValuesBetweenTheCursors)
{
    Command(ID_SHOW_ANALYSIS);
    CAnalysisWindow* window = m_frame->GetAnalysisWindow();
    ASSERT_NE(window, nullptr);
    RunIdle();
    m_doc->AddReplaceAwinFn(FN_MAX, -1);
    m_doc->AddReplaceAwinFn(FN_MEAN, -1);
    window->UpdateFnGrid();
    CMainChartPanel& panel = *window->GetChartPanel();
    ASSERT_EQ(panel.GetBoundCount(), CHANNELS);
    for (int c = 0; c < CHANNELS; ++c)
        ASSERT_GT(panel.GetChart(c)->GetSize().y, 20);
    SetLevels(panel);
    window->Redraw(true);
    RunIdle();

    struct Step
    {
        int command;   // 0: none
        double width;  // seconds shown after it
    };
    const Step steps[] = {{0, 8.0}, {ID_HALF_DISPLAY_TIME, 4.0}, {ID_DOUBLE_DISPLAY_TIME, 8.0},
                          {ID_DOUBLE_DISPLAY_TIME, 16.0}, {ID_HALF_DISPLAY_TIME, 8.0}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE("zoomed to " + std::to_string(step.width) + " s");
        if (step.command != 0)
            Command(step.command);
        RunIdle();
        ASSERT_NEAR(m_doc->GetDisplayTime(), step.width, 1e-9);
        const int n = DisplayState().m_num_data_points;
        ASSERT_EQ(n, static_cast<int>(std::lround(step.width * RATE)));
        const int64_t first = std::llround(m_doc->GetDisplayStartTime() * RATE);
        ASSERT_GE(first, 0);
        ASSERT_LE(first + n, SAMPLES);
        const int c1 = std::min(DisplayState().m_cursor1, DisplayState().m_cursor2);
        const int c2 = std::max(DisplayState().m_cursor1, DisplayState().m_cursor2);
        ASSERT_LT(c1, c2);
        ASSERT_LT(c2, n);
        for (int c = 0; c < CHANNELS; ++c)
        {
            SCOPED_TRACE("channel " + std::to_string(c + 1));
            EXPECT_EQ(PictureMismatch(*window, c, first, n), "");
            const COnlineBlock& block = Module().GetBlockList().front();
            const CSampleStore& store = block.FindDataChannel(c)->GetSamples();
            double largest = -1e9, sum = 0.0;
            for (int64_t i = first + c1; i <= first + c2; ++i)
            {
                largest = std::max(largest, static_cast<double>(store[static_cast<size_t>(i)]));
                sum += store[static_cast<size_t>(i)];
            }
            CChannelTitleStrip* strip = panel.GetTitleStrip(c);
            ASSERT_NE(strip, nullptr);
            double shownMax = NAN, shownMean = NAN;
            ASSERT_TRUE(strip->GetCellText(0).ToCDouble(&shownMax)) << strip->GetCellText(0);
            ASSERT_TRUE(strip->GetCellText(1).ToCDouble(&shownMean)) << strip->GetCellText(1);
            EXPECT_NEAR(shownMax, largest, 6e-4);
            EXPECT_NEAR(shownMean, sum / (c2 - c1 + 1), 6e-4);
        }
    }
}

}  // namespace AnalysisWindowZoomTestFile
