// The spectrum chart: cursor bins over a visible span, the staircase of bins and
// the cursor lines with their ticks read back from the rendered picture, and the
// cursor drag rules.
#include "ChartTestFixture.h"

#include "charts/KymFFTChart.h"

#include <vector>

namespace KymFFTChartTestFile
{

namespace
{
const wxColour RED(255, 0, 0);
const wxColour BLUE(0, 0, 255);

// Whether the colour appears in row y between columns x0 and x1 (inclusive).
bool RowHas(const wxImage& image, int y, int x0, int x1, const wxColour& c)
{
    for (int x = std::max(x0, 0); x <= std::min(x1, image.GetWidth() - 1); ++x)
        if (image.GetRed(x, y) == c.Red() && image.GetGreen(x, y) == c.Green() && image.GetBlue(x, y) == c.Blue())
            return true;
    return false;
}
}   // namespace

class KymFFTChartTest : public CChartTestBase
{
protected:
    CkymFFTChart* MakeChart(const std::vector<double>* spectrum)
    {
        auto* chart = new CkymFFTChart(m_frame, wxID_ANY);
        chart->SetTraceColours(RED, RED);
        chart->SetSpectrum(nullptr, spectrum);
        return chart;
    }
};

TEST_F(KymFFTChartTest, CursorBinsFollowTheVisibleSpan)
{
    const std::vector<double> bins(500, 1.0);
    auto* chart = MakeChart(&bins);
    EXPECT_FLOAT_EQ(chart->m_cursor_frac[0], 0.25f);
    EXPECT_FLOAT_EQ(chart->m_cursor_frac[1], 0.75f);
    EXPECT_FLOAT_EQ(chart->GetFirstFraction(), 0.0f);
    EXPECT_FLOAT_EQ(chart->GetLastFraction(), 1.0f);
    int a = -5, b = -5;
    chart->GetCursorBins(a, b);
    EXPECT_EQ(a, 125);
    EXPECT_EQ(b, 375);

    // Span 0.2..0.6 of 500 bins: first visible bin 100, 200 visible bins.
    chart->SetRange(0.2f, 0.6f, 0.0f, 1.0f);
    chart->SetCursorBins(150, 250);
    EXPECT_FLOAT_EQ(chart->m_cursor_frac[0], 0.25f);
    EXPECT_FLOAT_EQ(chart->m_cursor_frac[1], 0.75f);
    chart->GetCursorBins(a, b);
    EXPECT_EQ(a, 150);
    EXPECT_EQ(b, 250);
    chart->SetCursorBins(200, 290);
    chart->SetCursorBins(-1, -1);
    EXPECT_FLOAT_EQ(chart->m_cursor_frac[0], 0.25f);
    EXPECT_FLOAT_EQ(chart->m_cursor_frac[1], 0.75f);

    // Without a spectrum the outputs stay as they were.
    auto* empty = MakeChart(nullptr);
    a = b = -7;
    empty->GetCursorBins(a, b);
    EXPECT_EQ(a, -7);
    EXPECT_EQ(b, -7);
}

TEST_F(KymFFTChartTest, DrawsAStaircaseWithCursorTicks)
{
    // Power range 0..2 on 100 rows: 0.5 at row 75, 1.5 at row 25, 1 at row 50.
    // Four bins over 200 columns: steps of 50 pixels.
    const std::vector<double> bins = {0.5, 1.5, 1.0, 0.5};
    auto* chart = MakeChart(&bins);
    chart->SetRange(0.0f, 1.0f, 0.0f, 2.0f);
    const wxImage image = chart->RenderBitmap(200, 100).ConvertToImage();
    ASSERT_TRUE(image.IsOk());
    // Treads of bins 0, 1 and 2 (small tolerance for the line's width).
    EXPECT_TRUE(ColumnHas(image, 25, 73, 77, RED));
    EXPECT_TRUE(ColumnHas(image, 75, 23, 27, RED));
    EXPECT_TRUE(ColumnHas(image, 125, 48, 52, RED));
    EXPECT_FALSE(ColumnHas(image, 25, 0, 70, RED));
    EXPECT_FALSE(ColumnHas(image, 75, 30, 99, RED));
    // The last bin ends at its rise: nothing right of column 152.
    for (int x = 153; x < 200; ++x)
        EXPECT_FALSE(ColumnHas(image, x, 0, 99, RED)) << x;
    // Cursor lines at a quarter and three quarters, full height.
    EXPECT_TRUE(ColumnHas(image, 50, 0, 3, BLUE) || ColumnHas(image, 49, 0, 3, BLUE));
    EXPECT_TRUE(ColumnHas(image, 150, 96, 99, BLUE) || ColumnHas(image, 149, 96, 99, BLUE));
    // Ticks: cursor 1 over bin 1 (row 25), cursor 2 over bin 3 (row 75).
    EXPECT_TRUE(RowHas(image, 25, 45, 47, BLUE) || RowHas(image, 24, 45, 47, BLUE));
    EXPECT_TRUE(RowHas(image, 75, 152, 154, BLUE) || RowHas(image, 74, 152, 154, BLUE));
    EXPECT_FALSE(RowHas(image, 50, 140, 147, BLUE));
}

TEST_F(KymFFTChartTest, FlatRangeAndTinySpectraDrawLess)
{
    const std::vector<double> bins = {0.5, 1.5, 1.0, 0.5};
    auto* chart = MakeChart(&bins);
    chart->SetRange(0.0f, 1.0f, 1.0f, 1.0f);
    const wxImage flat = chart->RenderBitmap(200, 100).ConvertToImage();
    EXPECT_TRUE(ColumnHas(flat, 50, 40, 60, BLUE) || ColumnHas(flat, 49, 40, 60, BLUE));
    EXPECT_FALSE(RowHas(flat, 25, 44, 47, BLUE));
    EXPECT_FALSE(RowHas(flat, 75, 152, 156, BLUE));
    for (int x = 0; x < 200; x += 10)
        EXPECT_FALSE(ColumnHas(flat, x, 0, 99, RED)) << x;

    const std::vector<double> two = {1.0, 1.0};
    auto* small = MakeChart(&two);
    small->SetRange(0.0f, 1.0f, 0.0f, 2.0f);
    const wxImage image = small->RenderBitmap(200, 100).ConvertToImage();
    for (int x = 40; x <= 60; ++x)
        EXPECT_FALSE(ColumnHas(image, x, 0, 99, BLUE)) << x;
    EXPECT_TRUE(ColumnHas(image, 50, 48, 52, RED));
}

TEST_F(KymFFTChartTest, DragRulesOfTheTwoCursors)
{
    const std::vector<double> bins(100, 1.0);
    auto* chart = MakeChart(&bins);
    chart->ApplySize(200, 100);
    // Cursor 1 at column 50 grabbed and dragged past cursor 2 (column 150).
    wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, 50, 10, true);
    chart->HandleMouse(down);
    EXPECT_EQ(chart->GetHitCursor(), 1);
    wxMouseEvent past = Mouse(wxEVT_MOTION, 180, 10, true);
    chart->HandleMouse(past);
    EXPECT_FLOAT_EQ(chart->m_cursor_frac[0], 0.75f);
    EXPECT_FLOAT_EQ(chart->m_cursor_frac[1], 0.9f);
    EXPECT_EQ(chart->GetHitCursor(), 2);
    wxMouseEvent on = Mouse(wxEVT_MOTION, 190, 10, true);
    chart->HandleMouse(on);
    EXPECT_FLOAT_EQ(chart->m_cursor_frac[0], 0.75f);
    EXPECT_FLOAT_EQ(chart->m_cursor_frac[1], 0.95f);
    wxMouseEvent up = Mouse(wxEVT_LEFT_UP, 190, 10, false);
    chart->HandleMouse(up);
    EXPECT_EQ(chart->GetHitCursor(), 0);

    // Both cursors within the tolerance (5): cursor 2 wins.
    chart->m_cursor_frac[0] = 0.25f;   // column 50
    chart->m_cursor_frac[1] = 0.27f;   // column 54
    wxMouseEvent both = Mouse(wxEVT_LEFT_DOWN, 52, 10, true);
    chart->HandleMouse(both);
    EXPECT_EQ(chart->GetHitCursor(), 2);
}

}  // namespace KymFFTChartTestFile
