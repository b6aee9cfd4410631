#include "ChartTestFixture.h"

#include "charts/KymOnlineXYChart.h"
#include "foundation/Colours.h"

#include <cmath>
#include <deque>
#include <limits>
#include <numbers>

namespace KymOnlineXYChartTestFile
{

namespace
{
const wxColour BLACK(0, 0, 0);
const wxColour RED(255, 0, 0);

// Whether any pixel of the rectangle is neither white nor the grid colour.
bool HasInk(const wxImage& image, int x0, int y0, int x1, int y1)
{
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
        {
            const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
            const bool white = r == 255 && g == 255 && b == 255;
            const bool grid = r == 220 && g == 220 && b == 220;
            if (!white && !grid)
                return true;
        }
    return false;
}
}   // namespace

class KymOnlineXYChartTest : public CChartTestBase
{
protected:
    // Y channel (bound) and X channel (overlay) of the given samples, range 0..1.
    void MakeChannels(const std::vector<float>& x, const std::vector<float>& y, CChannelUnitsSettings* settings = nullptr)
    {
        m_x = MakeChannel(x, settings);
        m_y = MakeChannel(y, settings);
    }
    CkymOnlineXYChart* MakeChart(int cursors = 0)
    {
        auto* chart = new CkymOnlineXYChart(m_frame, wxID_ANY);
        chart->SetDisplayChannels(m_y.get(), m_x.get());
        chart->SetCursorMode(cursors, 1, 1, false);
        return chart;
    }
    static const wxColour& Palette(int k) { return *GetPaletteColour(k); }

    std::unique_ptr<CDisplayChannel> m_x;
    std::unique_ptr<CDisplayChannel> m_y;
};

TEST_F(KymOnlineXYChartTest, DrawsACircleLoop)
{
    std::vector<float> x(360), y(360);
    for (int i = 0; i < 360; ++i)
    {
        const double a = i * std::numbers::pi / 180.0;
        x[static_cast<size_t>(i)] = static_cast<float>(0.5 + 0.4 * std::cos(a));
        y[static_cast<size_t>(i)] = static_cast<float>(0.5 + 0.4 * std::sin(a));
    }
    MakeChannels(x, y);
    auto* chart = MakeChart();
    const wxImage image = chart->RenderBitmap(200, 200).ConvertToImage();
    ASSERT_TRUE(image.IsOk());
    // Angle 0 right, 90 up (screen y grows downward), 180 left, 270 down.
    EXPECT_TRUE(NearHas(image, 180, 100, 1, Palette(0)));
    EXPECT_TRUE(NearHas(image, 100, 20, 1, Palette(0)));
    EXPECT_TRUE(NearHas(image, 20, 100, 1, Palette(0)));
    EXPECT_TRUE(NearHas(image, 100, 180, 1, Palette(0)));
    EXPECT_TRUE(NearHas(image, 157, 43, 1, Palette(0)));   // 45 degrees
    // Inside and outside the loop nothing but background and grid.
    EXPECT_FALSE(HasInk(image, 70, 70, 130, 130));
    EXPECT_FALSE(HasInk(image, 0, 0, 15, 15));
}

TEST_F(KymOnlineXYChartTest, SegmentRunsFollowBlockStartsAndVisibility)
{
    using Run = CkymOnlineXYChart::CSegmentRun;
    struct Case
    {
        const char* name;
        int n;
        std::vector<int32_t> starts;
        std::vector<char> visible;
        std::vector<Run> expected;
    };
    const std::vector<Case> cases = {
        {"three blocks", 300, {100, 200}, {}, {{0, 0, 99}, {1, 99, 199}, {2, 199, 299}}},
        {"middle hidden", 300, {100, 200}, {1, 0, 1}, {{0, 0, 99}, {2, 199, 299}}},
        {"first hidden", 300, {100, 200}, {0, 1, 1}, {{1, 99, 199}, {2, 199, 299}}},
        {"later segments visible", 300, {100, 200}, {0}, {{1, 99, 199}, {2, 199, 299}}},
        {"no blocks", 50, {}, {}, {{0, 0, 49}}},
        {"start beyond display", 300, {500}, {}, {{0, 0, 299}}},
        {"start at zero", 300, {0}, {}, {{1, 0, 299}}},
        {"out of order", 300, {200, 100}, {}, {{0, 0, 199}, {2, 199, 299}}},
        {"one point", 1, {}, {}, {}},
        {"empty", 0, {100}, {}, {}},
        {"negative length", -5, {}, {}, {}},
    };
    for (const Case& c : cases)
    {
        const std::vector<Run> runs = CkymOnlineXYChart::SegmentRuns(c.n, c.starts, c.visible);
        ASSERT_EQ(runs.size(), c.expected.size()) << c.name;
        for (size_t k = 0; k < runs.size(); ++k)
        {
            EXPECT_EQ(runs[k].segment, c.expected[k].segment) << c.name << " " << k;
            EXPECT_EQ(runs[k].first, c.expected[k].first) << c.name << " " << k;
            EXPECT_EQ(runs[k].last, c.expected[k].last) << c.name << " " << k;
        }
    }
}

TEST_F(KymOnlineXYChartTest, BlocksAreColouredAndHiddenBlocksLeaveAGap)
{
    // A diagonal: sample i at (i / 299, i / 299); blocks start at 100 and 200.
    std::vector<float> v(300);
    for (int i = 0; i < 300; ++i)
        v[static_cast<size_t>(i)] = static_cast<float>(i / 299.0);
    MakeChannels(v, v);
    DisplayState().AddSweepEnd(100);
    DisplayState().AddSweepEnd(200);
    auto* chart = MakeChart();
    auto pixelOf = [](int i) { return wxPoint(static_cast<int>(i / 299.0 * 300), 300 - static_cast<int>(i / 299.0 * 300)); };
    wxImage image = chart->RenderBitmap(300, 300).ConvertToImage();
    EXPECT_EQ(chart->m_segment_visible.size(), 3u);
    for (auto [i, k] : {std::pair{50, 0}, {150, 1}, {250, 2}})
        EXPECT_TRUE(NearHas(image, pixelOf(i).x, pixelOf(i).y, 1, Palette(k))) << i;

    chart->SetSegmentVisible(1, false);
    image = chart->RenderBitmap(300, 300).ConvertToImage();
    EXPECT_TRUE(NearHas(image, pixelOf(50).x, pixelOf(50).y, 1, Palette(0)));
    EXPECT_TRUE(NearHas(image, pixelOf(250).x, pixelOf(250).y, 1, Palette(2)));
    // The hidden samples are not drawn at all; segment 2 starts with the line from 199.
    const wxPoint a = pixelOf(103), b = pixelOf(196);
    EXPECT_FALSE(HasInk(image, a.x, b.y, b.x, a.y));
    EXPECT_TRUE(NearHas(image, pixelOf(199).x, pixelOf(199).y, 1, Palette(2)));
    EXPECT_FALSE(NearHas(image, pixelOf(199).x, pixelOf(199).y, 2, Palette(1)));
}

TEST_F(KymOnlineXYChartTest, MarkerPointsAreFilledTriangles)
{
    std::vector<float> v(100);
    for (int i = 0; i < 100; ++i)
        v[static_cast<size_t>(i)] = static_cast<float>(i / 99.0);
    std::vector<float> flat(100, 0.5f);
    MakeChannels(v, flat);
    const std::vector<int> markers = {10, 60, -3, 1000};   // the last two are ignored
    auto* chart = new CkymOnlineXYChart(m_frame, wxID_ANY);
    chart->SetDisplayChannel(m_y.get(), &markers);
    chart->SetDisplayChannels(m_y.get(), m_x.get());
    chart->SetCursorMode(0, 1, 1, false);
    const wxImage image = chart->RenderBitmap(200, 200).ConvertToImage();
    const int x10 = static_cast<int>(10 / 99.0 * 200), x60 = static_cast<int>(60 / 99.0 * 200);
    EXPECT_TRUE(NearHas(image, x10, 100, 1, BLACK));
    EXPECT_TRUE(NearHas(image, x60, 100, 1, BLACK));
    EXPECT_FALSE(NearHas(image, 160, 100, 4, BLACK));
}

TEST_F(KymOnlineXYChartTest, OriginAndAngleComputations)
{
    struct OriginCase
    {
        double bx, tx, by, ty, w, h;
        bool ok;
        double ox, oy;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<OriginCase> origins = {
        {-1, 1, -1, 1, 200, 200, true, 100, 100},
        {0, 1, 0, 1, 200, 100, true, 0, 100},
        {-1, 3, 0, 2, 400, 100, true, 100, 100},
        {1, 2, -4, -2, 100, 100, true, -100, -100},   // origin outside the plot
        {2, 2, -1, 1, 100, 100, false, 0, 0},
        {-1, 1, 5, 5, 100, 100, false, 0, 0},
        {nan, 1, -1, 1, 100, 100, false, 0, 0},
    };
    for (const OriginCase& c : origins)
    {
        CkymOnlineXYChart::CPixel o;
        const bool ok = CkymOnlineXYChart::ComputeOrigin(c.bx, c.tx, c.by, c.ty, c.w, c.h, o);
        EXPECT_EQ(ok, c.ok) << c.bx << " " << c.tx;
        if (ok)
        {
            EXPECT_NEAR(o.x, c.ox, 1e-4);
            EXPECT_NEAR(o.y, c.oy, 1e-4);
        }
    }
    const CkymOnlineXYChart::CPixel o{100, 100};
    const std::vector<std::pair<CkymOnlineXYChart::CPixel, float>> angles = {
        {{150, 50}, 45.0f}, {{150, 100}, 0.0f}, {{100, 40}, 90.0f}, {{50, 100}, 180.0f}, {{100, 150}, -90.0f},
        {{50, 150}, -135.0f}};
    for (const auto& [p, expected] : angles)
        EXPECT_NEAR(CkymOnlineXYChart::AngleDegrees(o, p), expected, 1e-4) << p.x << "," << p.y;
}

TEST_F(KymOnlineXYChartTest, CursorMarkersAndAngles)
{
    CChannelUnitsSettings symmetric;
    symmetric.SetTop(1.0);
    symmetric.SetBottom(-1.0);
    symmetric.SetColour(RED);
    MakeChannels(std::vector<float>(10, 0.5f), std::vector<float>(10, 0.5f), &symmetric);
    DisplayState().SetCursorIndices(2, 5, false);
    auto* chart = MakeChart(2);
    chart->ShowAngles(true);
    wxImage image = chart->RenderBitmap(200, 200).ConvertToImage();
    EXPECT_EQ(chart->GetAngleText(), "Cur1 Angle = 45\nCur2 Angle = 45\n");
    EXPECT_TRUE(NearHas(image, 150, 50, 1, BLACK));    // marker at (0.75, 0.25) of the plot
    EXPECT_TRUE(NearHas(image, 125, 75, 1, BLACK));    // line from the origin at the centre
    EXPECT_FALSE(NearHas(image, 75, 125, 3, BLACK));   // nothing on the other side

    chart->SetCursorMode(1, 1, 1, false);
    chart->RenderBitmap(200, 200);
    EXPECT_EQ(chart->GetAngleText(), "Cur1 Angle = 45\n");

    chart->ShowAngles(false);
    image = chart->RenderBitmap(200, 200).ConvertToImage();
    EXPECT_TRUE(chart->GetAngleText().empty());
    EXPECT_TRUE(NearHas(image, 150, 50, 1, BLACK));
    EXPECT_FALSE(NearHas(image, 125, 75, 1, BLACK));

    // A range of zero width has no origin: no line, and the text says so.
    chart->ShowAngles(true);
    symmetric.SetBottom(1.0);
    image = chart->RenderBitmap(200, 200).ConvertToImage();
    EXPECT_EQ(chart->GetAngleText(), "Cur1 Angle = ---\n");
}

TEST_F(KymOnlineXYChartTest, OnlineWindowWrapsAroundTheRing)
{
    // Ring of 100; the window of 40 starts at 80 and wraps to 0..19. Inside the
    // window the points form a horizontal line at half height; outside it they sit
    // at the top, so a wrong start or a missing wrap shows above or below the line.
    CDisplayRing ringX(100, 0.5f), ringY(100, 0.95f);
    for (int k = 0; k < 40; ++k)
    {
        const size_t p = static_cast<size_t>((80 + k) % 100);
        ringX[p] = static_cast<float>(0.1 + 0.8 * k / 39.0);
        ringY[p] = 0.5f;
    }
    MakeChannels(std::vector<float>(40, 0.0f), std::vector<float>(40, 0.0f));
    m_x->AttachOnlineBuffer(&ringX, 100, 100, nullptr);
    m_y->AttachOnlineBuffer(&ringY, 100, 100, nullptr);
    DisplayState().m_buffer_start_index = 80;
    DisplayState().m_num_online_points = 40;
    auto* chart = MakeChart();
    chart->SetCursorMode(0, 1, 5, true);
    const wxImage image = chart->RenderBitmap(200, 200).ConvertToImage();
    for (int x : {25, 100, 175})
        EXPECT_TRUE(NearHas(image, x, 100, 1, RED)) << x;
    EXPECT_FALSE(HasInk(image, 0, 0, 199, 90));
    EXPECT_FALSE(HasInk(image, 0, 110, 199, 199));
    EXPECT_FALSE(HasInk(image, 0, 95, 15, 105));

    // A ring that is gone (size 0) draws nothing and does not crash.
    DisplayState().m_buffer_size = 0;
    EXPECT_FALSE(HasInk(chart->RenderBitmap(200, 200).ConvertToImage(), 0, 0, 199, 199));
    m_x->AttachOnlineBuffer(nullptr, 0, 0, nullptr);
    m_y->AttachOnlineBuffer(nullptr, 0, 0, nullptr);
}

TEST_F(KymOnlineXYChartTest, EmptyOnePointNaNAndMissingChannelDrawSafely)
{
    struct Case
    {
        const char* name;
        std::vector<float> x, y;
        bool online;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases = {
        {"empty", {}, {}, false},
        {"empty online", {}, {}, true},
        {"one point", {0.5f}, {0.5f}, false},
        {"all NaN", {nan, nan, nan}, {nan, nan, nan}, false},
    };
    for (const Case& c : cases)
    {
        MakeChannels(c.x, c.y);
        auto* chart = MakeChart(2);
        chart->ShowAngles(true);
        chart->SetCursorMode(2, 1, 1, c.online);
        const wxImage image = chart->RenderBitmap(100, 100).ConvertToImage();
        ASSERT_TRUE(image.IsOk()) << c.name;
        EXPECT_FALSE(HasInk(image, 0, 40, 99, 99)) << c.name;   // the top rows may hold angle text
        chart->Destroy();
    }

    // A NaN sample breaks the loop there; the rest is still drawn.
    std::vector<float> x(101), y(101);
    for (int i = 0; i <= 100; ++i)
    {
        x[static_cast<size_t>(i)] = static_cast<float>(i / 100.0);
        y[static_cast<size_t>(i)] = 0.5f;
    }
    x[50] = nan;
    MakeChannels(x, y);
    auto* chart = MakeChart();
    wxImage image = chart->RenderBitmap(200, 200).ConvertToImage();
    EXPECT_TRUE(NearHas(image, 40, 100, 1, Palette(0)));
    EXPECT_TRUE(NearHas(image, 160, 100, 1, Palette(0)));
    EXPECT_FALSE(HasInk(image, 0, 0, 199, 90));

    // A display being filled anew: one buffer already full, the other emptied.
    // Only the pairs both hold are points, so nothing is drawn, not a line of
    // stand-in values along an edge.
    m_y->ResetDisplayBuffer(101, 1);
    chart->SetDisplayChannels(m_y.get(), m_x.get());
    image = chart->RenderBitmap(200, 200).ConvertToImage();
    EXPECT_FALSE(HasInk(image, 0, 0, 199, 199));
    // Half filled: the first half of the line.
    m_y->AppendValue(0.5f, 50);
    image = chart->RenderBitmap(200, 200).ConvertToImage();
    EXPECT_TRUE(NearHas(image, 40, 100, 1, Palette(0)));
    EXPECT_FALSE(HasInk(image, 110, 0, 199, 199));

    // Only one channel bound: background and grid only.
    chart->SetDisplayChannels(m_y.get(), nullptr);
    chart->SetCursorMode(2, 1, 1, false);
    image = chart->RenderBitmap(200, 200).ConvertToImage();
    EXPECT_FALSE(HasInk(image, 0, 0, 199, 199));
}

}  // namespace KymOnlineXYChartTestFile
