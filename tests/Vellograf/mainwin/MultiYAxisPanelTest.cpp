// The multi-axis panel beside a chart: where its texts and tick marks land, read
// from the picture it paints. The expected places are worked out here from the
// panel's size and the toolkit's text extents: a turned text placed at (x, y)
// reads upward from there, so it covers x .. x + height and y - width .. y.
#include "charts/MultiYAxisPanel.h"

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "shared/MainWinChView.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include <memory>

namespace MultiYAxisPanelTestFile
{

namespace
{
// One text the panel should paint, with its rectangle in panel pixels. CheckPicture compares a
// list of these with the panel's own layout index by index, so each test must build its list in
// the order the panel lays out its texts.
struct SExpected
{
    wxString text;
    wxColour colour;
    wxRect rect;
};

class MultiYAxisPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("axes"), wxDefaultPosition, wxSize(300, 500));
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        m_frame->SetSizer(sizer);
        m_frame->Show();
    }
    void TearDown() override
    {
        // Destroying a top-level window only schedules its deletion. The idle pass carries it out,
        // so the frame and the panels still in it are gone before the next test starts.
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    // Makes a panel owned by the frame, with a fixed font so that measuring and painting agree.
    // The white background matters too: CheckPicture takes any darker pixel for ink.
    CMultiYAxisPanel* MakePanel(const wxSize& size)
    {
        auto* panel = new CMultiYAxisPanel(m_frame, wxID_ANY, wxDefaultPosition, size);
        panel->SetBackgroundColour(*wxWHITE);
        panel->SetFont(wxFont(wxFontInfo(9).Family(wxFONTFAMILY_SWISS)));
        m_frame->GetSizer()->Add(panel, 0, wxFIXED_MINSIZE);
        // The expected places are worked out from this exact size, so it is set directly instead
        // of waiting for the sizer to lay out the frame.
        panel->SetSize(size);
        return panel;
    }

    // The toolkit's own measure of a text in the panel's font.
    static wxSize Extent(CMultiYAxisPanel* panel, const wxString& text)
    {
        // A memory DC needs a bitmap selected before it can measure text. Nothing is drawn, so one
        // pixel is enough.
        wxBitmap scratch(1, 1, 24);
        wxMemoryDC dc(scratch);
        dc.SetFont(panel->GetFont());
        return dc.GetTextExtent(text);
    }
    // Turns a text's drawing point into the rectangle it covers, with width and height swapped. A
    // text 30 wide and 14 high placed at (0, 115) gives x 0, y 85, width 14, height 30.
    static SExpected Turned(CMultiYAxisPanel* panel, const wxString& text, const wxColour& colour, int x, int y)
    {
        const wxSize e = Extent(panel, text);
        return {text, colour, wxRect(x, y - e.x, e.y, e.x)};
    }

    // Every expected text is where the panel put it, its ink is inside that
    // rectangle in the picture, and no ink lies outside the texts and ticks.
    static void CheckPicture(CMultiYAxisPanel* panel, const std::vector<SExpected>& expected,
                             const std::vector<int>& tickRows)
    {
        const wxSize client = panel->GetClientSize();
        wxBitmap scratch(1, 1, 24);
        wxMemoryDC dc(scratch);
        dc.SetFont(panel->GetFont());
        const std::vector<CMultiYAxisPanel::SAxisLabel> placed = panel->LayOutLabels(dc, client);
        // The loop below indexes both lists together, so a differing count has to end the check
        // here.
        ASSERT_EQ(placed.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            SCOPED_TRACE(expected[i].text);
            EXPECT_EQ(placed[i].text, expected[i].text);
            EXPECT_EQ(placed[i].rect, expected[i].rect);
            EXPECT_EQ(placed[i].colour.GetRGB(), expected[i].colour.GetRGB());
        }
        const wxImage image = panel->Render().ConvertToImage();
        ASSERT_EQ(image.GetWidth(), client.x);
        // A pixel is ink when any one channel is below 200. Pure red (200, 0, 0) counts through
        // its green and blue, while white and the palest edges of smoothed text do not.
        auto inked = [&](int x, int y) {
            return image.GetRed(x, y) < 200 || image.GetGreen(x, y) < 200 || image.GetBlue(x, y) < 200;
        };
        for (const SExpected& e : expected)
        {
            SCOPED_TRACE(e.text);
            int ink = 0;
            // Clipped to the panel because reading a pixel outside the image is not allowed.
            // GetBottom and GetRight name the last row and column inside the rectangle, hence the
            // + 1 in the loops.
            wxRect inside = e.rect.Intersect(wxRect(client));
            for (int y = inside.y; y < inside.GetBottom() + 1; ++y)
                for (int x = inside.x; x < inside.GetRight() + 1; ++x)
                    ink += inked(x, y) ? 1 : 0;
            EXPECT_GT(ink, 3);
        }
        // Ticks take up the last five columns. On a panel 40 wide this is column 35; the stray
        // check accepts ink from column 34 on, and the tick check reads columns 38 and 36.
        const int tickLeft = client.x - 5;
        int stray = 0;
        for (int y = 0; y < client.y; ++y)
            for (int x = 0; x < client.x; ++x)
            {
                if (!inked(x, y))
                    continue;
                bool known = false;
                // One pixel of tolerance around each text lets glyph edges reach slightly past the
                // measured extent without counting as stray.
                for (const SExpected& e : expected)
                    known = known || e.rect.Inflate(1, 1).Contains(x, y);
                for (int row : tickRows)
                    known = known || (x >= tickLeft - 1 && std::abs(y - row) <= 1);
                // Stray pixels are counted and checked once after the loops, so a misplaced text
                // gives one failure instead of one for each pixel.
                stray += known ? 0 : 1;
            }
        EXPECT_EQ(stray, 0);
        for (int row : tickRows)
        {
            SCOPED_TRACE(row);
            EXPECT_TRUE(inked(client.x - 2, row));
            EXPECT_TRUE(inked(client.x - 4, row));
        }
    }

    wxFrame* m_frame = nullptr;
};
} // namespace

// Checks the panel both untouched after construction and after SetSingleAxis. The top text starts
// at row 0, the bottom text ends at the last row and the title is centred on the height.
TEST_F(MultiYAxisPanelTest, SingleAxisDrawsTopTitleAndBottomWithOneTickAtHalfHeight)
{
    struct Case
    {
        const char* name;
        // When false, SetSingleAxis is not called, so the row's format and two values go unused
        // and its texts are the panel's initial ones.
        bool configure;
        wxString title, format, top, bottom;
        double topValue, bottomValue;
    };
    const Case cases[] = {
        {"as created", false, wxT("title"), wxT("%g"), wxT("5"), wxT("-5"), 0, 0},
        {"set", true, wxT("Gain"), wxT("%.2f"), wxT("2.50"), wxT("0.25"), 2.5, 0.25},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMultiYAxisPanel* panel = MakePanel(wxSize(40, 200));
        if (c.configure)
            panel->SetSingleAxis(c.title, c.topValue, c.bottomValue, c.format);
        const int H = 200;
        const std::vector<SExpected> expected = {
            Turned(panel, c.top, *wxBLACK, 0, Extent(panel, c.top).x),
            Turned(panel, c.title, *wxBLACK, 0, (Extent(panel, c.title).x + H) / 2),
            Turned(panel, c.bottom, *wxBLACK, 0, H),
        };
        // The tick position 0.5 of a height of 200 is row 100.
        CheckPicture(panel, expected, {100});
        EXPECT_EQ(panel->GetTickPositions(), std::vector<double>{0.5});
        EXPECT_EQ(panel->GetTickCount(), 1);
        panel->Destroy();
    }
}

// With 0 as the second argument of SetAxes the axes lie one above the other: 300 pixels for three
// axes give each a band of 100 with its own title, three upright values and a tick at its middle.
TEST_F(MultiYAxisPanelTest, StackedAxesShareTheHeightInBands)
{
    CMultiYAxisPanel* panel = MakePanel(wxSize(90, 300));
    const std::vector<AxisEntry> axes = {
        {wxT("VO2"), 4.0f, 0.0f, wxColour(200, 0, 0), 1},
        {wxT("RQ"), 1.5f, 0.5f, wxColour(0, 120, 0), 2},
        {wxT("HR"), 180.0f, 40.0f, wxColour(0, 0, 200), 3},
    };
    panel->SetAxes(axes, 0);
    const int W = 90;
    std::vector<SExpected> expected;
    // Band k covers 100 k .. 100 k + 100; middle values are (top - bottom) / 2 + bottom.
    const char* tops[] = {" 4.0", " 1.5", "180.0"};
    // End values have one decimal and are padded to at least four characters. The leading space
    // belongs to the text, so it also counts in the measured width and shifts the right-aligned
    // rectangle.
    const char* bottoms[] = {" 0.0", " 0.5", "40.0"};
    // Middle values carry no padding or needless decimals: 4 / 2 + 0 = 2, 1 / 2 + 0.5 = 1 and 140
    // / 2 + 40 = 110.
    const char* middles[] = {"2", "1", "110"};
    for (int k = 0; k < 3; ++k)
    {
        const AxisEntry& a = axes[static_cast<size_t>(k)];
        const int y0 = 100 * k;
        // The title is centred in its own band. In band 1 a title 20 wide is placed at (20 + 100)
        // / 2 + 100 = 160 and covers rows 140 to 160.
        expected.push_back(Turned(panel, a.title, a.colour, 0, (Extent(panel, a.title).x + 100) / 2 + y0));
        const wxSize t = Extent(panel, tops[k]);
        const wxSize b = Extent(panel, bottoms[k]);
        const wxSize m = Extent(panel, middles[k]);
        expected.push_back({tops[k], a.colour, wxRect(W - t.x - 5, y0, t.x, t.y)});
        expected.push_back({bottoms[k], a.colour, wxRect(W - b.x - 5, y0 + 100 - b.y, b.x, b.y)});
        // The half height is kept as a fraction and cut off only at the end: a text 15 high in
        // band 0 starts at 42.5, which becomes row 42.
        expected.push_back({middles[k], a.colour, wxRect(W - m.x - 5, static_cast<int>(y0 + 50 - m.y / 2.0), m.x, m.y)});
    }
    // Texts right-aligned 5 pixels from the edge share the ticks' columns: the
    // tick rows lie inside the middle texts' rows, which the picture check allows.
    CheckPicture(panel, expected, {50, 150, 250});
    EXPECT_EQ(panel->GetTickCount(), 3);
}

// With 1 as the second argument of SetAxes each axis has a column over the full height. The low
// panel must leave out the quarter labels and quarter ticks; the high one must show both.
TEST_F(MultiYAxisPanelTest, SideBySideAxesAddQuarterLabelsOnlyWhereThereIsRoom)
{
    struct Case
    {
        int height;
        bool quarters;
    };
    const Case cases[] = {{60, false}, {400, true}};
    const std::vector<AxisEntry> axes = {
        {wxT("Flow"), 1500.0f, 0.0f, wxColour(200, 0, 0), 0},
        {wxT("P"), 0.0005f, -0.0005f, wxColour(0, 0, 200), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.height);
        CMultiYAxisPanel* panel = MakePanel(wxSize(65, c.height));
        panel->SetAxes(axes, 1);
        const int H = c.height;
        // Five pixels at the right are kept for the ticks and the rest is halved, so the columns
        // start at 0 and 30.
        const int column = (65 - 5) / 2;
        // Labels with SI prefixes, worked out by hand.
        const char* tops[] = {"1.5K", "0.5m"};
        const char* bottoms[] = {"0", "-0.5m"};
        // A quarter of the way up from the bottom value: 1500 x 0.25 = 375, and -0.0005 + 0.001 x
        // 0.25 = -0.00025, written -0.25m.
        const char* quarter[] = {"375", "-0.25m"};
        const char* threeQuarter[] = {"1.125K", "0.25m"};
        std::vector<SExpected> expected;
        for (int k = 0; k < 2; ++k)
        {
            const AxisEntry& a = axes[static_cast<size_t>(k)];
            const int x = k * column;
            expected.push_back(Turned(panel, tops[k], a.colour, x, Extent(panel, tops[k]).x));
            expected.push_back(Turned(panel, a.title, a.colour, x, (H + Extent(panel, a.title).x) / 2));
            expected.push_back(Turned(panel, bottoms[k], a.colour, x, H));
        }
        // The width of the second axis's top label places the quarter labels of both axes. If it
        // is 30 and the height 400, they are drawn from rows 322 and 107, the fractions cut off.
        const int lw = Extent(panel, tops[1]).x;
        // Quarter labels come after the main texts of both axes, not after those of their own
        // axis, so they need a second loop to keep the order.
        if (c.quarters)
            for (int k = 0; k < 2; ++k)
            {
                const AxisEntry& a = axes[static_cast<size_t>(k)];
                const int x = k * column;
                expected.push_back(Turned(panel, quarter[k], a.colour, x, static_cast<int>((lw + H) * 0.75)));
                expected.push_back(Turned(panel, threeQuarter[k], a.colour, x, static_cast<int>((lw + H) * 0.25)));
            }
        std::vector<int> rows = {H / 2};
        if (c.quarters)
            rows = {H / 2, H / 4, 3 * H / 4};
        CheckPicture(panel, expected, rows);
        panel->Destroy();
    }
}

// Binds a view whose middle slot has no channel. Texts come from each channel's settings, with the
// units in brackets after the title, and the empty slot still takes up a column.
TEST_F(MultiYAxisPanelTest, ViewModeDrawsOneAxisPerChannelInItsColourWithoutTicks)
{
    CChannelUnitsSettings ecg;
    ecg.SetTitle("ECG");
    ecg.SetUnits("mV");
    ecg.SetTop(2.0);
    ecg.SetBottom(-1.0);
    ecg.SetColour(wxColour(220, 0, 0));
    CChannelUnitsSettings bp;
    bp.SetTitle("BP");
    bp.SetUnits("mmHg");
    bp.SetTop(150.0);
    bp.SetBottom(50.0);
    bp.SetColour(wxColour(0, 0, 220));
    CDisplayChannel first(0u, DISPLAY_KIND_ANALOG, &ecg);
    CDisplayChannel second(1u, DISPLAY_KIND_ANALOG, &bp);

    CMultiYAxisPanel* panel = MakePanel(wxSize(50, 320));
    // An earlier mode's ticks must not show once a view is bound.
    panel->SetAxes({{wxT("x"), 1.0f, 0.0f, *wxBLACK, 0}}, 0);
    CMainWinChView view;
    view.m_chart_channels.resize(3);
    view.m_chart_channels[0].m_display_channel = &first;
    view.m_chart_channels[2].m_display_channel = &second;
    // Two slots are filled, and the channel handed back is the one from the later slot.
    EXPECT_EQ(panel->SetView(&view), &second);
    // Binding also sets a least width, so the size is given again to fix the height the expected
    // rows are worked out from.
    panel->SetSize(wxSize(50, 320));
    EXPECT_TRUE(panel->IsViewMode());
    const int H = 320;
    // Each entry's column is a line of text and two pixels wide, so that the
    // turned texts of neighbouring axes do not lie over each other.
    const int column = Extent(panel, wxT("ECG(mV)")).y + 2;
    std::vector<SExpected> expected;
    const struct
    {
        int x;
        const char *top, *title, *bottom;
        // The second channel sits in slot 2, so its texts start two columns along. With text 15
        // high a column is 17 wide and they start at 34.
        wxColour colour;
    } axes[] = {{0, "2", "ECG(mV)", "-1", wxColour(220, 0, 0)},
                {2 * column, "150", "BP(mmHg)", "50", wxColour(0, 0, 220)}};
    for (const auto& a : axes)
    {
        expected.push_back(Turned(panel, a.top, a.colour, a.x, Extent(panel, a.top).x));
        expected.push_back(Turned(panel, a.title, a.colour, a.x, (Extent(panel, a.title).x + H) / 2));
        expected.push_back(Turned(panel, a.bottom, a.colour, a.x, H));
    }
    // With no tick rows allowed, a tick left from the axis set earlier would count as stray ink.
    CheckPicture(panel, expected, {});
    // Neighbouring entries (the empty middle one included) never overlap.
    for (const SExpected& left : expected)
        for (const SExpected& right : expected)
            if (left.rect.x < right.rect.x)
                EXPECT_LE(left.rect.GetRight(), right.rect.x) << left.text << " over " << right.text;
}

// The least width follows the number of slots, filled or not, whereas view mode and the returned
// channel depend on a slot holding a channel.
TEST_F(MultiYAxisPanelTest, BindingAViewSetsTheLeastWidthAndFallsBackWithoutChannels)
{
    CChannelUnitsSettings settings;
    CDisplayChannel channel(0u, DISPLAY_KIND_ANALOG, &settings);
    struct Case
    {
        int entries;
        bool withChannel;
        int width;
        int leastWidth;
    };
    // A line of text and 2 pixels per entry and 5 more, never below the panel's
    // own width (-1: that width, from the text's height).
    const Case cases[] = {{8, true, 50, -1}, {2, true, 50, 50}, {8, false, 30, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entries);
        CMultiYAxisPanel* panel = MakePanel(wxSize(c.width, 100));
        // With text 15 high, eight entries need (15 + 2) x 8 + 5 = 141 pixels, more than the
        // panel's 50. Two entries need only 39, so that row expects the panel's own 50.
        const int least = c.leastWidth >= 0 ? c.leastWidth
                                            : std::max(c.width, (Extent(panel, wxT("Ag")).y + 2) * c.entries + 5);
        CMainWinChView view;
        view.m_chart_channels.resize(static_cast<size_t>(c.entries));
        if (c.withChannel)
            view.m_chart_channels[1].m_display_channel = &channel;
        EXPECT_EQ(panel->SetView(&view), c.withChannel ? &channel : nullptr);
        EXPECT_EQ(panel->GetMinSize().GetWidth(), least);
        EXPECT_EQ(panel->IsViewMode(), c.withChannel);
        // Unbinding with null must leave view mode, and must also be harmless in the row where no
        // channel was bound.
        EXPECT_EQ(panel->SetView(nullptr), nullptr);
        EXPECT_FALSE(panel->IsViewMode());
        panel->Destroy();
    }
    // Built without a parent or a size, so the preferred width checked here is the panel's
    // default.
    CMultiYAxisPanel created;
    EXPECT_EQ(created.GetPreferredWidth(), 50);
}

}  // namespace MultiYAxisPanelTestFile
