/*
 * Checks the oblique projection of acceleration vectors and what the display paints from it, with
 * expected pixel positions worked out from the view angle. The display pulls its data through two
 * callbacks, one that finds a channel by its mapped number and one that supplies the unit setup,
 * while cursors and the number of data points come from the shared display state. Tests therefore
 * fill channels and state first, then create the display, call Setup where units are needed, and
 * render.
 */
#include "DisplayTestFixture.h"

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "displays/IMUDisplayGC.h"

#include <cmath>
#include <map>
#include <memory>

namespace IMUDisplayGCTestFile
{

namespace
{
// The view angle as the display takes it: 30 degrees with pi = 3.14159.
const double A = 0.5235983333333333;

// Whether a pixel within one of (x, y) has the colour.
bool InkNear(const wxImage& image, double x, double y, const wxColour& colour, int tolerance = 30)
{
    // Rounds to the nearest pixel and searches the 3 by 3 block around it, so a line drawn one
    // pixel off still counts.
    const int cx = static_cast<int>(std::lround(x)), cy = static_cast<int>(std::lround(y));
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (Near(Pixel(image, cx + dx, cy + dy), colour, tolerance))
                return true;
    return false;
}
}

class IMUDisplayGCTest : public CDisplayTestBase
{
protected:
    void SetUp() override
    {
        CDisplayTestBase::SetUp();
        ResetDisplayState();
        m_units.SetTop(10.0);
        m_units.SetBottom(-10.0);
    }
    void TearDown() override
    {
        CDisplayTestBase::TearDown();
        // Clears the shared state again so that cursors and point counts set by one test do not
        // carry over into the next.
        ResetDisplayState();
    }
    CkymIMUDisplayGC* MakeDisplay(int w, int h)
    {
        auto* display = new CkymIMUDisplayGC(m_host, wxID_ANY, wxPoint(0, 0), wxSize(w, h), wxBORDER_NONE);
        // The map is searched on each call, so channels may be added after the display exists. An
        // unknown number yields null, which the skipped-unit test relies on.
        display->SetChannelSource([this](int mapped) -> CDisplayChannel* {
            auto it = m_channels.find(mapped);
            return it == m_channels.end() ? nullptr : it->second.get();
        });
        // The size event is handed over directly, so the display handles its size before rendering
        // without an event loop running.
        wxSizeEvent size(wxSize(w, h));
        display->ProcessWindowEvent(size);
        return display;
    }
    void AddChannel(int mapped, const std::vector<float>& samples)
    {
        // The buffer is made exactly as long as the samples. The shared point count follows the
        // channel added last, so all channels of one test need the same length.
        auto channel = std::make_unique<CDisplayChannel>(static_cast<uint32_t>(mapped), DISPLAY_KIND_ANALOG, &m_units);
        channel->ResetDisplayBuffer(static_cast<int>(samples.size()), 1);
        for (float v : samples)
            channel->AppendValue(v);
        m_channels[mapped] = std::move(channel);
        DisplayState().m_num_data_points = static_cast<int32_t>(samples.size());
    }
    static CIMUSetup OneUnit(int x, int y, int z, int max_g)
    {
        CIMUSetup setup;
        IMUSettings unit;
        unit.channels[IMUSettings::ACCEL_X] = x;
        unit.channels[IMUSettings::ACCEL_Y] = y;
        unit.channels[IMUSettings::ACCEL_Z] = z;
        setup.units.push_back(unit);
        setup.max_acceleration = max_g;
        return setup;
    }
    // The channels receive this object's address. It is declared before them because members are
    // destroyed in reverse order, which keeps it alive longer than they are.
    CChannelUnitsSettings m_units;
    std::map<int, std::unique_ptr<CDisplayChannel>> m_channels;
};

TEST(IMUViewTest, UnitPointsOfTheObliqueView)
{
    struct Row
    {
        CkymIMUDisplayGC::SPoint3 p;
        double x, y;
    };
    // With sin a = 0.5 and cos a = 0.866 the X, Y and Z unit points land at (0.866, -0.25), (0,
    // 0.866) and (-0.5, -0.433), with y pointing up.
    const Row rows[] = {
        {{1, 0, 0}, std::cos(A), -std::sin(A) * std::sin(A)},
        {{0, 1, 0}, 0.0, std::cos(A)},
        {{0, 0, 1}, -std::sin(A), -std::cos(A) * std::sin(A)},
        {{0, 0, 0}, 0.0, 0.0},
    };
    for (const Row& row : rows)
    {
        const CkymIMUDisplayGC::SPoint3 t = CkymIMUDisplayGC::Turn(row.p);
        EXPECT_NEAR(t.x, row.x, 1e-6);
        EXPECT_NEAR(t.y, row.y, 1e-6);
    }
    // X unit point at (W/2 + 0.25 W cos a, H/2 + 0.25 H sin a sin a).
    const wxPoint2DDouble x = CkymIMUDisplayGC::ToScreen(CkymIMUDisplayGC::Turn({1, 0, 0}), 400, 300);
    // In numbers (286.6, 168.75): the turned y of -0.25 falls below the middle because screen y
    // grows downward.
    EXPECT_NEAR(x.m_x, 200 + 100 * std::cos(A), 1e-4);
    EXPECT_NEAR(x.m_y, 150 + 75 * std::sin(A) * std::sin(A), 1e-4);
    const wxPoint2DDouble y = CkymIMUDisplayGC::ToScreen(CkymIMUDisplayGC::Turn({0, 1, 0}), 400, 300);
    EXPECT_NEAR(y.m_x, 200, 1e-4);
    EXPECT_NEAR(y.m_y, 150 - 75 * std::cos(A), 1e-4);
}

TEST_F(IMUDisplayGCTest, AxesOnlyWithoutSetup)
{
    // A unit is a quarter of the pane, 100 pixels here, so the axis midpoints are found with a
    // factor of 50.
    CkymIMUDisplayGC* display = MakeDisplay(400, 400);
    const wxImage image = display->RenderBitmap().ConvertToImage();
    // Midpoints of the three axis lines, computed from the view on their own.
    EXPECT_TRUE(InkNear(image, 200 + 50 * std::cos(A), 200 + 50 * std::sin(A) * std::sin(A), BLACK));
    EXPECT_TRUE(InkNear(image, 200, 200 - 50 * std::cos(A), BLACK));
    EXPECT_TRUE(InkNear(image, 200 - 50 * std::sin(A), 200 + 50 * std::cos(A) * std::sin(A), BLACK));
    // Away from the axes the pane is white.
    EXPECT_TRUE(PixelIs(image, 300, 80, WHITE, 0));
    EXPECT_TRUE(PixelIs(image, 100, 100, WHITE, 0));
}

TEST_F(IMUDisplayGCTest, TraceAndCursorVectors)
{
    // Max acceleration 2 g: (2, 0, 0) reaches the X unit point, (0, 2, 0) the Y one.
    AddChannel(5, {2, 0, 0});
    // Samples are read across the channels: index 0 is (2, 0, 0), index 1 is (0, 2, 0) and index 2
    // is (0, 0, 2). Divided by 2 g they become the three unit points.
    AddChannel(6, {0, 2, 0});
    AddChannel(7, {0, 0, 2});
    DisplayState().m_cursor1 = 0;
    DisplayState().m_cursor2 = 1;
    CkymIMUDisplayGC* display = MakeDisplay(400, 400);
    display->SetSetupSource([] { return OneUnit(5, 6, 7, 2); });
    display->Setup(true, false);
    EXPECT_EQ(display->GetUnitCount(), 1u);
    wxImage image = display->RenderBitmap().ConvertToImage();
    const wxPoint2DDouble xe(200 + 100 * std::cos(A), 200 + 100 * std::sin(A) * std::sin(A));
    const wxPoint2DDouble ye(200, 200 - 100 * std::cos(A));
    const wxPoint2DDouble ze(200 - 100 * std::sin(A), 200 + 100 * std::cos(A) * std::sin(A));
    // Cursor 1 vector over the X axis in blue, cursor 2 over the Y axis in red.
    EXPECT_TRUE(InkNear(image, (200 + xe.m_x) / 2, (200 + xe.m_y) / 2, BLUE));
    EXPECT_TRUE(InkNear(image, 200, (200 + ye.m_y) / 2, RED));
    // The trace runs X end -> Y end -> Z end in light grey.
    EXPECT_TRUE(InkNear(image, (xe.m_x + ye.m_x) / 2, (xe.m_y + ye.m_y) / 2, GREY, 10));
    // The Y end is near (200, 113) and the Z end near (150, 243), so this midpoint, about (175,
    // 178), is clear of all three axes and only the trace can colour it.
    EXPECT_TRUE(InkNear(image, (ye.m_x + ze.m_x) / 2, (ye.m_y + ze.m_y) / 2, GREY, 10));

    // Recording: axes only.
    display->SetMode(false, true);
    image = display->RenderBitmap().ConvertToImage();
    EXPECT_TRUE(InkNear(image, (200 + xe.m_x) / 2, (200 + xe.m_y) / 2, BLACK));
    // Black without blue shows that the vector is gone and the axis beneath it is visible again.
    EXPECT_FALSE(InkNear(image, (200 + xe.m_x) / 2, (200 + xe.m_y) / 2, BLUE));
    EXPECT_TRUE(PixelIs(image, static_cast<int>((xe.m_x + ye.m_x) / 2), static_cast<int>((xe.m_y + ye.m_y) / 2),
                        WHITE, 0));
}

TEST_F(IMUDisplayGCTest, DisplayLengthOneDrawsOnlyTheCursorVectors)
{
    AddChannel(5, {0});
    AddChannel(6, {-2});
    AddChannel(7, {0});
    DisplayState().m_cursor1 = 0;
    DisplayState().m_cursor2 = 3;   // outside the display: reads 0, a null vector
    CkymIMUDisplayGC* display = MakeDisplay(400, 400);
    display->SetSetupSource([] { return OneUnit(5, 6, 7, 2); });
    display->Setup(true, false);
    const wxImage image = display->RenderBitmap().ConvertToImage();
    // Cursor 1 points straight down (negative Y).
    EXPECT_TRUE(InkNear(image, 200, 200 + 50 * std::cos(A), BLUE));
    int grey = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
            grey += Near(Pixel(image, x, y), GREY, 10);
    // A single sample has no second point to join, so no trace pixel may appear anywhere in the
    // pane.
    EXPECT_EQ(grey, 0);
}

TEST_F(IMUDisplayGCTest, UnitWithoutAllAccelerationChannelsIsSkipped)
{
    AddChannel(5, {2, 0});
    AddChannel(6, {0, 2});
    DisplayState().m_cursor1 = 0;
    DisplayState().m_cursor2 = 1;
    CkymIMUDisplayGC* display = MakeDisplay(400, 400);
    display->SetSetupSource([] { return OneUnit(5, 6, 9, 2); });   // 9 is not there
    display->Setup(true, false);
    const wxImage image = display->RenderBitmap().ConvertToImage();
    const wxPoint2DDouble xe(200 + 100 * std::cos(A), 200 + 100 * std::sin(A) * std::sin(A));
    // Sample 0 has its X value at full scale, so a unit drawn from the two channels that exist
    // would show blue here. One absent acceleration channel drops the whole unit and leaves the
    // axis black.
    EXPECT_FALSE(InkNear(image, (200 + xe.m_x) / 2, (200 + xe.m_y) / 2, BLUE));
    EXPECT_TRUE(InkNear(image, (200 + xe.m_x) / 2, (200 + xe.m_y) / 2, BLACK));
}

}  // namespace IMUDisplayGCTestFile
