#include "EEGTestFixture.h"

#include "charts/KymBaseChart.h"
#include "eeg/EEGMontage.h"
#include "eeg/KymEEGChart.h"

#include <wx/dcmemory.h>

#include <algorithm>
#include <memory>
#include <tuple>

namespace KymEEGChartTestFile
{

// Reaches the chart's size fields, to draw at a width of 0.
class CSizedEEGChart : public CKymEEGChart
{
public:
    using CKymEEGChart::CKymEEGChart;
    void ForceSize(double width, double height)
    {
        m_width = width;
        m_height = height;
    }
};

class KymEEGChartTest : public CEEGTestBase
{
protected:
    void SetUp() override
    {
        CEEGTestBase::SetUp();
        CkymBaseChart::ResetSharedState();
        CDisplaySettings& s = CkymBaseChart::SharedSettings();
        s.m_graph_background = *wxWHITE;
        s.m_grid_colour = GREY;
        s.m_graph_line_width = 2;
        s.m_cursor_colour = wxColour(0, 0, 128);
        s.m_cursor_width = 1;
    }
    void TearDown() override
    {
        CkymBaseChart::ResetSharedState();
        CEEGTestBase::TearDown();
    }
    CSizedEEGChart* MakeChart(int w, int h)
    {
        auto* chart = new CSizedEEGChart(m_host, 13972, wxPoint(0, 0), wxSize(w, h), wxTAB_TRAVERSAL);
        chart->ApplySize(w, h);
        return chart;
    }
    // Row i's pixels of the colour: the rows (y) where column x shows it.
    static std::vector<int> RowsOf(const wxImage& image, int x, const wxColour& colour)
    {
        std::vector<int> rows;
        for (int y = 0; y < image.GetHeight(); ++y)
            if (Near(Pixel(image, x, y), colour, 40))
                rows.push_back(y);
        return rows;
    }
    // Range 0.5; FP1 against F7 (bound to `f7`, which may be none) and O1 against "Gnd".
    static CEEGMontage FpAndO1(CDisplayChannel* fp1, CDisplayChannel* f7, CDisplayChannel* o1)
    {
        CEEGMontage montage;
        montage.m_yaxis_range = 0.5;
        montage.m_channels.emplace_back("FP1", "F7");
        montage.m_channels.emplace_back("O1", "Gnd");
        montage.m_channels[0].m_active_channel = fp1;
        montage.m_channels[0].m_reference_channel = f7;
        montage.m_channels[1].m_active_channel = o1;
        return montage;
    }
    static bool Spans(const std::vector<int>& rows, int y)
    {
        return !rows.empty() && rows.front() <= y && rows.back() >= y && rows.back() - rows.front() <= 6;
    }
};

// Two rows of 100 pixels on a 300 x 200 chart (centres at 50 and 150), range 0.5:
// a value v, less the trace's mean, lies at c + v * 100 / 0.5. Row 0: FP1 - F7,
// 0.15 in the left half (y 80) and -0.15 in the right (y 20); row 1: O1 against
// "Gnd" (no reference), -0.2 (y 110) then 0.2 (y 190). Each trace stands on an
// offset of its own (0.3, 0.25 and 1000, as reference-free amplifiers record),
// which the rows leave out.
TEST_F(KymEEGChartTest, RecordedTracesInTheirRows)
{
    const int N = 50;
    const auto square = [](float offset, float left, float right) {
        std::vector<float> v(N, offset + right);
        std::fill(v.begin(), v.begin() + N / 2, offset + left);
        return v;
    };
    CDisplayChannel* fp1 = AddElectrode("FP1", 0.95f, 0.31f, 0.0f, true, RED, square(0.3f, 0.1f, -0.1f));
    CDisplayChannel* f7 = AddElectrode("F7", 0.59f, 0.81f, 0.0f, true, BLUE, square(0.25f, -0.05f, 0.05f));
    CDisplayChannel* o1 = AddElectrode("O1", -0.95f, 0.31f, 0.0f, true, GREEN, square(1000.0f, -0.2f, 0.2f));
    DisplayState().m_num_data_points = N;
    CEEGMontage montage = FpAndO1(fp1, f7, o1);

    CSizedEEGChart* chart = MakeChart(300, 200);
    const wxImage before = chart->RenderBitmap(300, 200).ConvertToImage();
    EXPECT_TRUE(RowsOf(before, 150, RED).empty());
    chart->SetMontage(&montage, 100.0f);
    const wxImage image = chart->RenderBitmap(300, 200).ConvertToImage();
    for (const auto [x, difference, o1Row] : {std::tuple{10, 80, 110}, std::tuple{290, 20, 190}})
    {
        SCOPED_TRACE(x);
        EXPECT_TRUE(Spans(RowsOf(image, x, RED), difference));
        EXPECT_TRUE(Spans(RowsOf(image, x, GREEN), o1Row));
        EXPECT_TRUE(RowsOf(image, x, BLUE).empty());   // the reference is not drawn itself
        EXPECT_TRUE(PixelIs(image, x, 50, GREY, 40));
        EXPECT_TRUE(PixelIs(image, x, 150, GREY, 40));
    }
    // A range of 0 keeps the centre lines and draws no trace (no division by zero).
    montage.m_yaxis_range = 0.0;
    chart->Redraw();
    const wxImage flat = chart->RenderBitmap(300, 200).ConvertToImage();
    EXPECT_TRUE(RowsOf(flat, 150, RED).empty());
    EXPECT_TRUE(PixelIs(flat, 150, 50, GREY, 40));
    chart->Destroy();
}

// A pair whose reference the recording lacks (F7 unbound) leaves its row empty,
// recorded and live: its active electrode alone is not the pair. O1 against
// "Gnd" wants no reference and is drawn.
TEST_F(KymEEGChartTest, APairWithoutItsReferenceLeavesItsRowEmpty)
{
    const int N = 50;
    CDisplayChannel* fp1 = AddElectrode("FP1", 0.95f, 0.31f, 0.0f, true, RED, std::vector<float>(N, 0.1f));
    CDisplayChannel* o1 = AddElectrode("O1", -0.95f, 0.31f, 0.0f, true, GREEN, std::vector<float>(N, -0.2f));
    DisplayState().m_num_data_points = N;
    // (A constant trace lies on its row's centre line.)
    CEEGMontage montage = FpAndO1(fp1, nullptr, o1);
    CSizedEEGChart* chart = MakeChart(300, 200);
    chart->SetMontage(&montage, 100.0f);
    for (bool live : {false, true})
    {
        SCOPED_TRACE(live ? "live" : "recorded");
        if (live)
        {
            FillRings({0.1f, -0.2f}, N, 100.0f);
            DisplayState().m_num_data_points = N;
            chart->SetCursorMode(0, 1, 1, true);
        }
        const wxImage image = chart->RenderBitmap(300, 200).ConvertToImage();
        for (int x : {10, 150, 290})
        {
            EXPECT_TRUE(RowsOf(image, x, RED).empty()) << x;
            EXPECT_TRUE(Spans(RowsOf(image, x, GREEN), 150)) << x;
        }
    }
    chart->Destroy();
}

// Live the trace comes from the rings, from the window's start and wrapping to the
// ring's beginning, whatever the display mode.
TEST_F(KymEEGChartTest, LiveTraceWrapsAroundTheRing)
{
    const int RING = 100;
    const int N = 60;
    CDisplayChannel* cz = AddElectrode("Cz", 0.0f, 0.0f, 1.0f, true, RED);
    CDisplayRing ring(RING, 0.0f);
    // The window starts at 70: ring samples 70..99 then 0..29; the first half
    // (screen left) holds 0.2, the third quarter -0.4 and the last 0 (a mean of 0).
    for (int k = 0; k < N; ++k)
        ring[static_cast<size_t>((70 + k) % RING)] = k < N / 2 ? 0.2f : k < 3 * N / 4 ? -0.4f : 0.0f;
    cz->AttachOnlineBuffer(&ring, N, RING, nullptr);
    CDisplayState& state = DisplayState();
    state.m_buffer_size = RING;
    state.m_buffer_start_index = 70;
    state.m_num_online_points = N;
    state.m_num_data_points = N;
    CEEGMontage montage;
    montage.m_yaxis_range = 1.0;
    montage.m_channels.emplace_back("Cz", "Gnd");
    montage.m_channels[0].m_active_channel = cz;

    CSizedEEGChart* chart = MakeChart(200, 100);
    chart->SetMontage(&montage, 100.0f);
    chart->SetDisplayMode(CKymEEGChart::MODE_ALPHA);
    chart->SetCursorMode(0, 1, 1, true);
    ASSERT_TRUE(CkymBaseChart::IsOnline());
    const wxImage image = chart->RenderBitmap(200, 100).ConvertToImage();
    // One row of 100: 0.2 lies at 50 + 20 = 70, -0.4 at 10, 0 at 50.
    EXPECT_TRUE(Spans(RowsOf(image, 40, RED), 70));
    EXPECT_TRUE(Spans(RowsOf(image, 125, RED), 10));
    EXPECT_TRUE(Spans(RowsOf(image, 175, RED), 50));

    // A new run has filled only the newest half of the window: the older half is
    // what the run before left in the ring, and is not drawn, nor counted in the
    // mean (-0.2): -0.4 at 30, 0 at 70.
    state.m_online_filled = N / 2;
    const wxImage fresh = chart->RenderBitmap(200, 100).ConvertToImage();
    EXPECT_TRUE(RowsOf(fresh, 40, RED).empty());
    EXPECT_TRUE(Spans(RowsOf(fresh, 125, RED), 30));
    EXPECT_TRUE(Spans(RowsOf(fresh, 175, RED), 70));
    state.m_online_filled = INT32_MAX;
    chart->Destroy();
    cz->AttachOnlineBuffer(nullptr, 0, 0, nullptr);
}

// Power modes: block k of a row of t epochs starts at k * width / (t - 1), covers
// the top 80 % of the row and takes the heat colour of its band (power scale 100:
// 0 blue, 25 cyan, 50 green, 75 yellow, 100 red). Mode 1 stacks four stripes of
// 20 % of the row: alpha, beta, theta, delta.
TEST_F(KymEEGChartTest, PowerBlocksInHeatColours)
{
    CEEGMontage montage;
    montage.m_channels.emplace_back("FP1", "F7");   // unbound: blocks are drawn all the same
    montage.m_channels.emplace_back("O1", "O2");
    auto entry = [](float a, float b, float t, float d) {
        CMontageChannelData::BandPowerEntry e{};
        e[0] = a;
        e[1] = b;
        e[2] = t;
        e[3] = d;
        return e;
    };
    montage.m_channels[0].m_band_powers = {entry(0, 100, 0, 0), entry(50, 0, 0, 0), entry(100, 0, 0, 0)};
    montage.m_channels[1].m_band_powers = {entry(100, 0, 25, 75), entry(100, 0, 25, 75), entry(100, 0, 25, 75)};
    const wxColour CYAN(0, 255, 255);

    CSizedEEGChart* chart = MakeChart(300, 200);
    chart->SetMontage(&montage, 100.0f);
    chart->SetDisplayMode(CKymEEGChart::MODE_ALPHA);
    wxImage image = chart->RenderBitmap(300, 200).ConvertToImage();
    EXPECT_TRUE(PixelIs(image, 75, 40, BLUE));    // row 0, epoch 0
    EXPECT_TRUE(PixelIs(image, 225, 40, GREEN));  // row 0, epoch 1 (the last is off the right edge)
    EXPECT_TRUE(PixelIs(image, 75, 90, WHITE));   // the bottom 20 % of the row stays empty
    EXPECT_TRUE(PixelIs(image, 75, 140, RED));    // row 1

    chart->SetDisplayMode(CKymEEGChart::MODE_BETA);
    image = chart->RenderBitmap(300, 200).ConvertToImage();
    EXPECT_TRUE(PixelIs(image, 75, 40, RED));
    EXPECT_TRUE(PixelIs(image, 225, 40, BLUE));

    chart->SetDisplayMode(CKymEEGChart::MODE_ALL_BANDS);
    image = chart->RenderBitmap(300, 200).ConvertToImage();
    EXPECT_TRUE(PixelIs(image, 75, 110, RED));     // alpha stripe: 100..120
    EXPECT_TRUE(PixelIs(image, 75, 130, BLUE));    // beta: 120..140
    EXPECT_TRUE(PixelIs(image, 75, 150, CYAN));    // theta: 140..160
    EXPECT_TRUE(PixelIs(image, 75, 170, YELLOW));  // delta: 160..180
    EXPECT_TRUE(PixelIs(image, 75, 190, WHITE));

    // A mode outside 0..5 shows no rows.
    chart->SetDisplayMode(9);
    image = chart->RenderBitmap(300, 200).ConvertToImage();
    EXPECT_TRUE(PixelIs(image, 75, 40, WHITE));

    // A single epoch fills its whole row.
    montage.m_channels[0].m_band_powers = {entry(50, 0, 0, 0)};
    chart->SetDisplayMode(CKymEEGChart::MODE_ALPHA);
    image = chart->RenderBitmap(300, 200).ConvertToImage();
    EXPECT_TRUE(PixelIs(image, 10, 40, GREEN));
    EXPECT_TRUE(PixelIs(image, 290, 40, GREEN));
    chart->Destroy();
}

// Cursor lines at index / (points - 1) of the width, also before any montage; none
// without a display channel.
TEST_F(KymEEGChartTest, CursorLinesFollowTheSharedPair)
{
    const int N = 101;
    CDisplayChannel* cz = AddElectrode("Cz", 0.0f, 0.0f, 1.0f, true, RED, std::vector<float>(N, 0.0f));
    CDisplayState& state = DisplayState();
    state.m_num_data_points = N;
    state.m_cursor_mode = 2;
    state.SetCursorIndices(25, 75, false);
    CSizedEEGChart* chart = MakeChart(201, 100);
    const wxColour CURSOR(0, 0, 128);
    wxImage image = chart->RenderBitmap(201, 100).ConvertToImage();
    EXPECT_FALSE(PixelIs(image, 50, 50, CURSOR, 30));
    chart->SetDisplayChannels(cz, nullptr);
    image = chart->RenderBitmap(201, 100).ConvertToImage();
    EXPECT_TRUE(BoxHas(image, 49, 50, 51, 50, CURSOR, 30));
    EXPECT_TRUE(BoxHas(image, 149, 50, 151, 50, CURSOR, 30));
    EXPECT_FALSE(BoxHas(image, 95, 50, 105, 50, CURSOR, 30));
    chart->Destroy();
}

// Width 0, one display point or no rows: nothing is drawn and nothing divides by 0.
TEST_F(KymEEGChartTest, DegenerateSizesDrawNothing)
{
    CDisplayChannel* cz = AddElectrode("Cz", 0.0f, 0.0f, 1.0f, true, RED, std::vector<float>(4, 0.3f));
    CEEGMontage montage;
    montage.m_channels.emplace_back("Cz", "Gnd");
    montage.m_channels[0].m_active_channel = cz;
    montage.m_channels[0].m_band_powers = {CMontageChannelData::BandPowerEntry{}};
    CEEGMontage empty;
    struct Case
    {
        const char* name;
        double width, height;
        int points;
        int mode;
        const CEEGMontage* montage;
    };
    const Case cases[] = {
        {"width 0, data", 0.0, 40.0, 4, 0, &montage},   {"width 0, power", 0.0, 40.0, 4, 2, &montage},
        {"height 0", 40.0, 0.0, 4, 0, &montage},        {"one point", 40.0, 40.0, 1, 0, &montage},
        {"no points", 40.0, 40.0, 0, 0, &montage},      {"no channels", 40.0, 40.0, 4, 0, &empty},
        {"no channels, power", 40.0, 40.0, 4, 1, &empty},
    };
    CSizedEEGChart* chart = MakeChart(40, 40);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DisplayState().m_num_data_points = c.points;
        chart->SetMontage(c.montage, 100.0f);
        chart->SetDisplayMode(c.mode);
        chart->ForceSize(c.width, c.height);
        wxBitmap bitmap(40, 40, 24);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
            chart->DrawTrace(*gc);
            chart->DrawOnlineTrace(*gc);
        }
        const wxImage image = bitmap.ConvertToImage();
        if (c.width == 0.0 || c.height == 0.0 || c.montage == &empty)
            EXPECT_FALSE(BoxHas(image, 0, 0, 39, 39, BLACK, 250)) << "something was drawn";
        else
            EXPECT_FALSE(BoxHas(image, 0, 0, 39, 39, RED, 40)) << "a trace of fewer than two points was drawn";
    }
    chart->ForceSize(40, 40);
    chart->Destroy();
}

}  // namespace KymEEGChartTestFile
