// Long displays of the multi-channel chart are reduced on the drawing threads:
// the picture still shows every column's extremes of every channel, worked out
// from the samples alone, and the threads are the pool's, kept between frames.
#include "ChartTestFixture.h"
#include "ColumnLevels.h"

#include "charts/KymMultiChart.h"
#include "foundation/WorkerThreads.h"

namespace KymMultiChartTestFile
{

namespace
{
class KymMultiChartTest : public CChartTestBase
{
};
}   // namespace

TEST_F(KymMultiChartTest, LongDisplaysShowEveryColumnsExtremesOfEveryChannel)
{
    // Three channels in bands of their own (no trace hides another), 1250 samples
    // a column: 250 000 a channel, above the length that goes to the threads.
    constexpr int WIDTH = 200, HEIGHT = 120, PER_COLUMN = 1250;
    CkymBaseChart::SharedSettings().m_graph_line_width = 1;
    const wxColour colours[] = {wxColour(255, 0, 0), wxColour(0, 150, 0), wxColour(0, 0, 200)};
    std::vector<CColumnLevels> levels;
    std::vector<CChannelUnitsSettings> settings(3);
    std::vector<std::unique_ptr<CDisplayChannel>> channels;
    std::vector<CDisplayChannel*> view;
    for (int k = 0; k < 3; ++k)
    {
        levels.push_back(CColumnLevels::Make(WIDTH, PER_COLUMN, HEIGHT, [k](int c) {
            const int low = k * 40 + 2 + (c * 11) % 15;
            return std::make_pair(low, low + (c * 5) % 18);
        }));
        settings[static_cast<size_t>(k)].SetTop(1.0);
        settings[static_cast<size_t>(k)].SetBottom(0.0);
        settings[static_cast<size_t>(k)].SetColour(colours[k]);
        channels.push_back(MakeChannel(levels.back().Samples(), &settings[static_cast<size_t>(k)]));
        view.push_back(channels.back().get());
    }
    auto* chart = new CKymMultiChart(m_frame, wxID_ANY);
    chart->SetViewChannels(view);
    chart->SetCursorMode(0, 1, 1, false);

    CWorkerThreads& pool = CWorkerThreads::Shared();
    const unsigned threads = pool.GetThreadCount();
    for (int frame = 0; frame < 3; ++frame)
    {
        const unsigned long batches = pool.GetBatchCount();
        const wxImage image = chart->RenderBitmap(WIDTH, HEIGHT).ConvertToImage();
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(levels[static_cast<size_t>(k)].Mismatch(image, colours[k]), "") << "frame " << frame << " channel " << k;
        if (threads > 0)
            EXPECT_EQ(pool.GetBatchCount(), batches + 1) << "frame " << frame;
        EXPECT_EQ(pool.GetThreadCount(), threads);
    }
}

// The chart's pictures are kept and drawn over from one frame to the next: a new
// frame shows nothing of the one before, whatever the background (an opaque one
// is painted over every pixel; a translucent one goes over white, as before).
TEST_F(KymMultiChartTest, AFrameShowsNothingOfTheFrameBefore)
{
    constexpr int WIDTH = 120, HEIGHT = 80;
    const wxColour red(255, 0, 0);
    const wxColour backgrounds[] = {*wxWHITE, wxColour(20, 40, 60), wxColour(20, 40, 60, 128)};
    for (const wxColour& background : backgrounds)
    {
        CkymBaseChart::SharedSettings().m_graph_background = background;
        auto channel = MakeChannel(Sawtooth(5000, 50));
        auto* chart = new CKymMultiChart(m_frame, wxID_ANY);
        chart->SetViewChannels({channel.get()});
        chart->SetCursorMode(0, 1, 1, false);
        ASSERT_GT(CountColour(chart->RenderBitmap(WIDTH, HEIGHT).ConvertToImage(), red), WIDTH)
            << "background " << background.GetAsString(wxC2S_CSS_SYNTAX);
        chart->SetViewChannels({});
        const wxImage after = chart->RenderBitmap(WIDTH, HEIGHT).ConvertToImage();
        EXPECT_EQ(CountColour(after, red), 0) << "background " << background.GetAsString(wxC2S_CSS_SYNTAX);
        // The corner is the background, over white where it is translucent.
        const double a = background.Alpha() / 255.0;
        auto over = [a](int c) { return static_cast<int>(std::lround(c * a + 255 * (1 - a))); };
        EXPECT_NEAR(after.GetRed(0, 0), over(background.Red()), 2);
        EXPECT_NEAR(after.GetGreen(0, 0), over(background.Green()), 2);
        EXPECT_NEAR(after.GetBlue(0, 0), over(background.Blue()), 2);
        chart->Destroy();
    }
}

}  // namespace KymMultiChartTestFile
