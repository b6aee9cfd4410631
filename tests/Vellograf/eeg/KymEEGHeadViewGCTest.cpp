#include "EEGTestFixture.h"

#include "eeg/EEGSettings.h"
#include "eeg/KymEEGHeadImpedanceView.h"
#include "eeg/KymEEGHeadViewGC.h"
#include "eeg/MontageChannelData.h"
#include "shared/MainWinChView.h"

#include <cmath>

namespace KymEEGHeadViewGCTestFile
{

class KymEEGHeadViewGCTest : public CEEGTestBase
{
protected:
    CKymEEGHeadViewGC* MakeView(int w, int h)
    {
        auto* view = new CKymEEGHeadViewGC(m_host, 10017, wxPoint(0, 0), wxSize(w, h));
        view->SetSize(w, h);
        view->ApplySize(w, h);
        return view;
    }
    // A trace of an electrode input at the site (x, y) whose four power values are v.
    CMontageChannelData Trace(const char* name, float x, float y, std::array<float, 4> v)
    {
        CMontageChannelData trace(name, "Gnd");
        trace.m_active_channel = AddElectrode(name, x, y, 0.0f);
        trace.m_active_position = {x, y, 0.0f};
        for (int i = 0; i < 4; ++i)
            trace.m_values[static_cast<size_t>(i)] = v[static_cast<size_t>(i)];
        return trace;
    }
};

// The heat colours of the Part's scale with power scale 100: hue 240 - 2.4 v,
// full saturation and brightness (0 and below blue, 25 cyan, 50 green, 75 yellow,
// 100 and above red).
TEST_F(KymEEGHeadViewGCTest, DotsTakeTheHeatColourOfTheirValue)
{
    struct Case
    {
        float value;
        wxColour colour;
    };
    const Case cases[] = {{-20.0f, BLUE}, {0.0f, BLUE}, {25.0f, wxColour(0, 255, 255)}, {50.0f, GREEN},
                          {75.0f, YELLOW}, {100.0f, RED}, {300.0f, RED}};
    CKymEEGHeadViewGC* view = MakeView(400, 400);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        std::vector<CMontageChannelData> traces{Trace("Cz", 0.0f, 0.0f, {c.value, c.value, c.value, c.value})};
        view->SetMontageChannels(&traces, 100.0f);
        const wxImage image = view->CopyToBitmap().ConvertToImage();
        // Cz is each head's centre: (100, 100), (300, 100), (100, 300), (300, 300).
        for (const wxPoint centre : {wxPoint(100, 100), wxPoint(300, 100), wxPoint(100, 300), wxPoint(300, 300)})
            EXPECT_TRUE(PixelIs(image, centre.x, centre.y, c.colour, 4));
    }
}

// On a 400-pixel square, head 0 is centred on (100, 100) with rx 60 and ry 80; a
// site lies at (100 - 0.75 * 60 y, 100 - 80 x): nose up, the left ear (y = 1) on
// the viewer's left, as on the impedance view. Each head shows its own value.
TEST_F(KymEEGHeadViewGCTest, SitesSeenFromAboveLeftOnTheLeft)
{
    CKymEEGHeadViewGC* view = MakeView(400, 400);
    std::vector<CMontageChannelData> traces{
        Trace("T3", 0.0f, 1.0f, {0.0f, 100.0f, 0.0f, 100.0f}),        // (55, 100)
        Trace("T4", 0.0f, -1.0f, {100.0f, 0.0f, 100.0f, 0.0f}),       // (145, 100)
        Trace("FP1", 0.9511f, 0.309f, {100.0f, 100.0f, 100.0f, 100.0f}), // (86.1, 23.9)
        Trace("Oz", -1.0f, 0.0f, {0.0f, 0.0f, 0.0f, 0.0f}),            // (100, 180)
        Trace("X", 1000.0f, 1000.0f, {50.0f, 50.0f, 50.0f, 50.0f}),    // far outside
    };
    view->SetMontageChannels(&traces, 100.0f);
    const wxImage image = view->CopyToBitmap().ConvertToImage();
    EXPECT_TRUE(PixelIs(image, 55, 100, BLUE, 4));
    EXPECT_TRUE(PixelIs(image, 145, 100, RED, 4));
    EXPECT_TRUE(PixelIs(image, 86, 24, RED, 4));
    EXPECT_TRUE(PixelIs(image, 100, 180, BLUE, 4));
    // Head 1 (centre (300, 100)) shows value 1: T3 red, T4 blue.
    EXPECT_TRUE(PixelIs(image, 255, 100, RED, 4));
    EXPECT_TRUE(PixelIs(image, 345, 100, BLUE, 4));
    // The mirror places hold no dot.
    EXPECT_FALSE(BoxHas(image, 111, 20, 117, 28, RED, 60));
    // The same sites on the impedance view of the same size put T3 left of T4 too.
    const wxPoint2DDouble t3 = view->DotCentre(0, 0.0f, 1.0f);
    const wxPoint2DDouble t4 = view->DotCentre(0, 0.0f, -1.0f);
    EXPECT_LT(t3.m_x, t4.m_x);
    EXPECT_LT(ProjectElectrodeFromAbove(150, 180, 120, 140, 0.0f, 1.0f).m_x,
              ProjectElectrodeFromAbove(150, 180, 120, 140, 0.0f, -1.0f).m_x);
}

// The legend: the colour bar centred at the bottom, blue at its left end and red at
// its right, with "0" before it and the power scale and a blank after it.
TEST_F(KymEEGHeadViewGCTest, LegendShowsTheScale)
{
    CKymEEGHeadViewGC* view = MakeView(400, 400);
    std::vector<CMontageChannelData> traces{Trace("Cz", 0.0f, 0.0f, {1.0f, 2.0f, 3.0f, 4.0f})};
    view->SetMontageChannels(&traces, 25.0f);
    const wxImage image = view->CopyToBitmap().ConvertToImage();
    EXPECT_EQ(view->m_labels[CKymEEGHeadViewGC::LABEL_LEGEND_MAX], "25 ");
    EXPECT_EQ(view->m_labels[CKymEEGHeadViewGC::LABEL_LEGEND_MIN], "0");
    // The bar spans x 160 to 239 within the bottom 30 rows.
    EXPECT_TRUE(BoxHas(image, 160, 370, 161, 399, BLUE, 20));
    EXPECT_TRUE(BoxHas(image, 238, 370, 239, 399, RED, 20));
    EXPECT_TRUE(BoxHas(image, 196, 370, 203, 399, GREEN, 40));
    // Text on either side.
    EXPECT_TRUE(BoxHas(image, 130, 370, 157, 399, BLACK, 90));
    EXPECT_TRUE(BoxHas(image, 242, 370, 270, 399, BLACK, 90));
}

// A pair whose reference the recording lacks has no value: no dot, at any value.
TEST_F(KymEEGHeadViewGCTest, APairWithoutItsReferenceHasNoDot)
{
    CKymEEGHeadViewGC* view = MakeView(400, 400);
    std::vector<CMontageChannelData> traces{Trace("Cz", 0.0f, 0.0f, {100.0f, 100.0f, 100.0f, 100.0f})};
    traces[0].m_reference_electrode = "Pz";
    view->SetMontageChannels(&traces, 100.0f);
    const wxImage image = view->CopyToBitmap().ConvertToImage();
    for (const wxPoint centre : {wxPoint(100, 100), wxPoint(300, 100), wxPoint(100, 300), wxPoint(300, 300)})
        EXPECT_FALSE(BoxHas(image, centre.x - 3, centre.y - 3, centre.x + 3, centre.y + 3, RED, 60));
}

// Without a trace list the view is white; an empty client area keeps the last size.
TEST_F(KymEEGHeadViewGCTest, NothingBeforeTracesAndSizeKept)
{
    CKymEEGHeadViewGC* view = MakeView(300, 300);
    const wxImage image = view->CopyToBitmap().ConvertToImage();
    EXPECT_FALSE(BoxHas(image, 0, 0, 299, 299, BLACK, 200));
    view->ApplySize(0, 100);
    EXPECT_EQ(view->GetViewWidth(), 300);
}

}  // namespace KymEEGHeadViewGCTestFile
