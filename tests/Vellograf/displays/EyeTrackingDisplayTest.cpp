/*
 * Feeds made-up gaze samples to the eye tracking display and checks what it derives from them:
 * tagged pictures, pane colour, fixation circles and heat map. A test fills the fixture's gaze
 * data, makes a display whose callbacks read the fixture, calls UpdateDisplay and then compares
 * the getters and the pixels of RenderBitmap. UpdateDisplay(true) forces an update, while
 * UpdateDisplay(false) may leave an unchanged view alone, so new samples need the forced call or a
 * changed view. The display settings are shared by the whole program and are put back after each
 * test.
 */
#include "DisplayTestFixture.h"

#include "displays/EyeTrackingDisplay.h"
#include "support/TempDir.h"

#include <wx/filename.h>

#include <fstream>
#include <map>
#include <algorithm>

namespace EyeTrackingDisplayTestFile
{

namespace
{
// Sets the time and the tag text only; gaze and fixation keep the defaults of CGazeSample, so a
// test adds just the fields it is about.
CGazeSample Sample(float time, const wxString& text = wxString())
{
    CGazeSample s;
    s.m_time = time;
    s.m_user_data = text;
    return s;
}

// Colour c laid with alpha a (0..255) over white, as an independent blend.
wxColour OverWhite(int r, int g, int b, int a)
{
    // Rounded to nearest, on paper white: 240 at alpha 127 gives (240 x 127 + 255 x 128) / 255 =
    // 247.5, so 248. Alpha 255 returns the colour itself and alpha 0 returns 255.
    auto mix = [a](int c) { return static_cast<int>(std::lround((c * a + 255 * (255 - a)) / 255.0)); };
    return wxColour(mix(r), mix(g), mix(b));
}
}

// Holds the data that the display reads through callbacks, so a test changes m_gaze or m_view in
// place and the next update sees it.
class EyeTrackingDisplayTest : public CDisplayTestBase
{
protected:
    void SetUp() override
    {
        CDisplayTestBase::SetUp();
        // Needed before WritePicture can save a PNG and before a display can load one.
        wxInitAllImageHandlers();
        // A copy, since DisplaySettings() returns a reference to shared settings that some tests
        // alter.
        m_saved = CGazePointData::DisplaySettings();
        m_gaze.SetScreen(0.0f, 0.0f, 1280.0f, 800.0f);   // scaled by 25 %: 320 x 200
        m_view.display_width = 10.0;
        m_view.seconds = 100.0;   // past every sample: the last one before u is shown
        // Points at the fixture's own data, so replacing m_samples later needs no new view.
        m_view.gaze = &m_gaze;
    }
    void TearDown() override
    {
        // Without this, a heat map or fixation list switched off in one test would stay off in the
        // tests that run after it.
        CGazePointData::DisplaySettings() = m_saved;
        CDisplayTestBase::TearDown();
    }
    // The display is a child of m_host, which deletes it with the frame unless the test destroys
    // it first. Both callbacks capture the fixture, so the display must not be updated after the
    // fixture is gone.
    CkymEyeTrackingDisplay* MakeDisplay()
    {
        auto* display = new CkymEyeTrackingDisplay(nullptr, m_host, wxID_ANY, wxNullBitmap, wxPoint(0, 0),
                                                   wxSize(400, 300));
        // Returns a copy of m_view at the moment of the call, so later changes to the view count
        // from the next update on.
        display->SetViewSource([this] { return m_view; });
        display->SetMediaLookup([this](const wxString& name) {
            auto it = m_media.find(name);
            // A name that was never registered gives an empty path, which is how a test stands for
            // a missing picture.
            return it == m_media.end() ? wxString() : it->second;
        });
        return display;
    }
    // Writes a picture of one colour and registers it under the name a tag uses. PNG keeps colours
    // exactly, which the comparisons with tolerance 0 rely on.
    wxString WritePicture(const wxString& name, int w, int h, const wxColour& colour)
    {
        wxImage image(w, h);
        image.SetRGB(wxRect(0, 0, w, h), colour.Red(), colour.Green(), colour.Blue());
        const wxString path = wxString(m_temp.Str()) + wxT("/") + name;
        EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
        m_media[name] = path;
        return path;
    }
    // Earlier samples 0.1 s apart gazing at (gx, gy), then the shown one.
    void GazeSamples(int earlier, float gx, float gy, const wxString& shown_text)
    {
        m_gaze.m_samples.clear();
        m_gaze.m_samples.push_back(Sample(0.0f));   // sample 0 is never used for the heat
        for (int k = 1; k <= earlier; ++k)
        {
            CGazeSample s = Sample(0.1f * k);
            s.m_x = gx;
            s.m_y = gy;
            m_gaze.m_samples.push_back(s);
        }
        // The shown sample follows the earlier ones by 0.1 s: with 4 earlier samples it is the
        // sixth, at 0.5 s. Its gaze lies away from the middle, at (288, 180) on the scaled screen,
        // so it cannot add to the heat checked at (160, 100).
        CGazeSample last = Sample(0.1f * (earlier + 1), shown_text);
        last.m_x = 0.9f;
        last.m_y = 0.9f;
        m_gaze.m_samples.push_back(last);
    }

    CGazeDisplaySettings m_saved;
    CGazePointData m_gaze;
    CkymEyeTrackingDisplay::SGazeView m_view;
    std::map<wxString, wxString> m_media;
    CTempDir m_temp;
};

TEST_F(EyeTrackingDisplayTest, PictureTagPlacesAScaledPicture)
{
    // At 25 % the 40 x 20 picture becomes 10 x 5, the size expected below.
    WritePicture(wxT("pic.png"), 40, 20, wxColour(200, 20, 30));
    struct Row
    {
        float left, top;
        int x, y;
    };
    // s = 25: (400, 300) -> (100, 75), less the scaled screen's left and top.
    const Row rows[] = {{0.0f, 0.0f, 100, 75}, {40.0f, 20.0f, 90, 70}};
    for (const Row& row : rows)
    {
        m_gaze.SetScreen(row.left, row.top, 1280.0f, 800.0f);
        m_gaze.m_samples = {Sample(0.0f, wxT("IMAGE:400:300:pic.png"))};
        CkymEyeTrackingDisplay* display = MakeDisplay();
        display->UpdateDisplay(true);
        ASSERT_TRUE(display->GetPicture().IsOk());
        EXPECT_EQ(display->GetPicture().GetSize(), wxSize(10, 5));
        EXPECT_EQ(display->GetPicturePosition(), wxPoint(row.x, row.y));
        EXPECT_TRUE(display->GetPictureError().empty());
        const wxImage image = display->RenderBitmap().ConvertToImage();
        EXPECT_TRUE(PixelIs(image, row.x, row.y, wxColour(200, 20, 30), 0));
        // The last pixel of the scaled picture; the two checks after it look one pixel beyond its
        // right and left edges.
        EXPECT_TRUE(PixelIs(image, row.x + 9, row.y + 4, wxColour(200, 20, 30), 0));
        EXPECT_FALSE(Near(Pixel(image, row.x + 10, row.y + 2), wxColour(200, 20, 30), 20));
        EXPECT_FALSE(Near(Pixel(image, row.x - 1, row.y + 2), wxColour(200, 20, 30), 20));
        // The tracker's screen in green.
        EXPECT_TRUE(PixelIs(image, 160, 199, wxColour(0, 255, 0), 0));
        // The next row puts a new display at the same place in the same host.
        display->Destroy();
    }
}

TEST_F(EyeTrackingDisplayTest, MissingOrBadPictureIsReportedAndNotShown)
{
    CkymEyeTrackingDisplay* display = MakeDisplay();
    // This name is not in m_media, so the lookup returns an empty path.
    m_gaze.m_samples = {Sample(0.0f, wxT("IMAGE:400:300:absent.png"))};
    display->UpdateDisplay(true);
    EXPECT_FALSE(display->GetPicture().IsOk());
    EXPECT_TRUE(display->GetPictureError().Contains(wxT("absent.png")));

    const wxString bad = wxString(m_temp.Str()) + wxT("/bad.png");
    // The file exists but holds no image, so this reaches the reading error and not the lookup
    // failure above.
    std::ofstream(bad.ToStdString()) << "not a picture at all";
    m_media[wxT("bad.png")] = bad;
    m_gaze.m_samples = {Sample(0.0f, wxT("IMAGE:x:y:bad.png"))};
    display->UpdateDisplay(true);
    EXPECT_FALSE(display->GetPicture().IsOk());
    EXPECT_TRUE(display->GetPictureError().Contains(wxT("cannot be read")));
    // Fields that are not numbers count as 0.
    EXPECT_EQ(display->GetPicturePosition(), wxPoint(0, 0));
    // The pane shows the reason at its foot (red text over the background).
    const wxImage image = display->RenderBitmap().ConvertToImage();
    // The wide colour tolerance takes in softened letter edges, and the low count keeps the check
    // independent of the font.
    int red = 0;
    for (int y = 250; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            red += Near(Pixel(image, x, y), wxColour(255, 0, 0), 60);
    EXPECT_GT(red, 10);
}

TEST_F(EyeTrackingDisplayTest, ColourTagTurnsThePane)
{
    CkymEyeTrackingDisplay* display = MakeDisplay();
    // Read before the first update, this is the colour the pane must fall back to.
    const wxColour initial = display->GetBackground();
    struct Row
    {
        const char* text;
        wxColour expected;
    };
    const Row rows[] = {
        {"COLOR: YELLOW", wxColour(255, 255, 0)},
        {"COLOR:#336699", wxColour(0x33, 0x66, 0x99)},
        {"no tag at all", initial},
        {"COLOR: no such colour", initial},
    };
    // All rows use one display and their order matters: the row without a tag follows a coloured
    // one, so it shows that the colour returns to the initial one and does not linger.
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text);
        m_gaze.m_samples = {Sample(0.0f, row.text)};
        display->UpdateDisplay(true);
        EXPECT_EQ(display->GetBackground(), row.expected);
        const wxImage image = display->RenderBitmap().ConvertToImage();
        // The bottom right corner lies outside the 320 x 200 scaled screen, so the pane's own
        // colour shows there.
        EXPECT_TRUE(PixelIs(image, 399, 299, row.expected, 0));
    }
}

TEST_F(EyeTrackingDisplayTest, EarlierFixationsAreListedOncePerSample)
{
    // Heat drawn over the circles would change the red looked for below.
    CGazePointData::DisplaySettings().show_heatmap = false;
    m_gaze.m_samples = {Sample(0.0f)};
    for (int k = 1; k <= 3; ++k)
    {
        CGazeSample s = Sample(0.1f * k);
        s.m_fixation_number = 4.0f;
        s.m_fixation_duration = 0.5f;
        s.m_fixation_x = 0.5f;
        s.m_fixation_y = 0.5f;
        m_gaze.m_samples.push_back(s);
    }
    CGazeSample shown = Sample(0.4f, wxT("COLOR: WHITE"));
    shown.m_fixation_number = 5.0f;
    shown.m_fixation_duration = 1.0f;
    shown.m_fixation_x = 0.25f;
    shown.m_fixation_y = 0.25f;
    m_gaze.m_samples.push_back(shown);
    CkymEyeTrackingDisplay* display = MakeDisplay();
    display->UpdateDisplay(true);
    const auto& fixations = display->GetFixations();
    // The shown fixation comes first, then one entry for each of the three samples of fixation 4,
    // although they share a number. Sample 0 adds none.
    ASSERT_EQ(fixations.size(), 4u);
    EXPECT_EQ(fixations[0].number, 5);
    EXPECT_EQ(fixations[0].x, 80);   // 0.25 x 1280 x 25 / 100
    EXPECT_EQ(fixations[0].y, 50);   // 0.25 x 800 x 25 / 100
    // The radius follows the duration at 30 pixels a second: 1.0 s gives 30, and 0.5 s gives 15
    // for the earlier ones.
    EXPECT_EQ(fixations[0].radius, 30);
    for (size_t k = 1; k < 4; ++k)
    {
        EXPECT_EQ(fixations[k].number, 4);
        EXPECT_EQ(fixations[k].x, 160);
        EXPECT_EQ(fixations[k].y, 100);
        EXPECT_EQ(fixations[k].radius, 15);
    }
    // The circle of the shown fixation, in red, 30 to the right of its centre.
    const wxImage image = display->RenderBitmap().ConvertToImage();
    // The search covers 3 x 3 pixels around (80 + 30, 50), since line width and rounding can shift
    // the edge by a pixel.
    bool red = false;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            red = red || Near(Pixel(image, 110 + dx, 50 + dy), wxColour(255, 0, 0), 40);
    EXPECT_TRUE(red);

    // Fixations no longer than the outlier filter are left out.
    CGazePointData::DisplaySettings().outlier_filter = 0.5f;
    display->UpdateDisplay(true);
    // The three fixations of 0.5 s equal the filter and drop out; the one of 1.0 s stays.
    ASSERT_EQ(display->GetFixations().size(), 1u);
    EXPECT_EQ(display->GetFixations()[0].number, 5);
}

TEST_F(EyeTrackingDisplayTest, HeatColoursFollowTheGazeDensity)
{
    CGazeDisplaySettings& settings = CGazePointData::DisplaySettings();
    settings.heatmap_max = 400;   // samples 100 ms apart: saturation 4 stamps
    settings.show_fixations = false;
    struct Row
    {
        int earlier;
        wxColour expected;
    };
    const Row rows[] = {
        {2, OverWhite(240, 236, 147, 127)},   // half: entry 512, alpha 127
        {4, wxColour(158, 1, 66)},            // saturated: entry 1024, opaque
        {9, wxColour(158, 1, 66)},
        {1, OverWhite(129, 204, 163, 63)},    // a quarter: entry 256, alpha 63
    };
    // The gaze at (0.5, 0.5) falls on pixel (160, 100). Nine stamps must look the same as four,
    // because the density is capped at the saturation.
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.earlier);
        GazeSamples(row.earlier, 0.5f, 0.5f, wxT("COLOR: WHITE"));
        CkymEyeTrackingDisplay* display = MakeDisplay();
        display->UpdateDisplay(true);
        EXPECT_NEAR(display->GetSaturation(), 4.0f, 1e-3);
        const wxImage image = display->RenderBitmap().ConvertToImage();
        EXPECT_TRUE(PixelIs(image, 160, 100, row.expected, 3));
        // Far from the gaze the heat map is transparent.
        EXPECT_TRUE(PixelIs(image, 40, 150, wxColour(255, 255, 255), 0));
        display->Destroy();
    }
}

TEST_F(EyeTrackingDisplayTest, SixtyHertzSaturatesAtAboutSixStamps)
{
    // The heat map limit is not set here, so the expected 6 depends on the value the shared
    // settings start with.
    m_gaze.m_samples = {Sample(0.0f), Sample(1.0f / 60.0f), Sample(2.0f / 60.0f)};
    CkymEyeTrackingDisplay* display = MakeDisplay();
    display->UpdateDisplay(true);
    EXPECT_NEAR(display->GetSaturation(), 6.0f, 0.01f);
    // One sample: a period of 16.6667 ms is assumed.
    m_gaze.m_samples = {Sample(0.0f)};
    display->UpdateDisplay(true);
    EXPECT_NEAR(display->GetSaturation(), 6.0f, 0.01f);
}

TEST_F(EyeTrackingDisplayTest, WhileAcquiringTheLastSampleAloneIsShown)
{
    GazeSamples(4, 0.5f, 0.5f, wxT("COLOR: YELLOW"));
    for (CGazeSample& s : m_gaze.m_samples)
    {
        s.m_fixation_number = 1.0f;
        s.m_fixation_duration = 0.2f;
    }
    // Must come after the loop, which gives every sample fixation 1; number 2 then marks the last
    // sample as the one listed.
    m_gaze.m_samples.back().m_fixation_number = 2.0f;
    m_view.acquiring = true;
    m_view.seconds = 0.0;   // would pick sample 0 offline
    CkymEyeTrackingDisplay* display = MakeDisplay();
    display->UpdateDisplay(false);
    EXPECT_EQ(display->GetBackground(), wxColour(255, 255, 0));
    ASSERT_EQ(display->GetFixations().size(), 1u);
    EXPECT_EQ(display->GetFixations()[0].number, 2);
    const wxImage& heat = display->GetHeatImage();
    ASSERT_TRUE(heat.IsOk());
    // The four earlier samples gaze at the middle and would give heat offline; a largest alpha of
    // 0 means that no pixel has any.
    EXPECT_EQ(*std::max_element(heat.GetAlpha(), heat.GetAlpha() + heat.GetWidth() * heat.GetHeight()), 0);
    // Acquiring, every update runs even when nothing moved.
    const int before = display->GetUpdateCount();
    display->UpdateDisplay(false);
    EXPECT_EQ(display->GetUpdateCount(), before + 1);
}

TEST_F(EyeTrackingDisplayTest, UnchangedDisplayIsNotUpdatedAgain)
{
    m_gaze.m_samples = {Sample(0.0f, wxT("COLOR: YELLOW"))};
    CkymEyeTrackingDisplay* display = MakeDisplay();
    display->UpdateDisplay(false);
    EXPECT_EQ(display->GetUpdateCount(), 1);
    m_gaze.m_samples = {Sample(0.0f, wxT("COLOR: BLUE"))};
    // Only the sample's text changed, not the view, so the update is skipped and the pane stays
    // yellow.
    display->UpdateDisplay(false);
    EXPECT_EQ(display->GetUpdateCount(), 1);
    EXPECT_EQ(display->GetBackground(), wxColour(255, 255, 0));
    display->UpdateDisplay(true);
    EXPECT_EQ(display->GetBackground(), wxColour(0, 0, 255));
    // Moving the start of the view is enough for an unforced update: the third, after the first
    // one and the forced one.
    m_view.display_start = 5.0;
    m_gaze.m_samples = {Sample(0.0f, wxT("COLOR: WHITE"))};
    display->UpdateDisplay(false);
    EXPECT_EQ(display->GetUpdateCount(), 3);
    EXPECT_EQ(display->GetBackground(), wxColour(255, 255, 255));
}

TEST_F(EyeTrackingDisplayTest, BoundedInputsShowOnlyTheBackground)
{
    CkymEyeTrackingDisplay* display = MakeDisplay();
    // Gaze outside the screen, negative included, adds no heat.
    GazeSamples(5, -0.5f, 1.7f, wxT("COLOR: WHITE"));
    display->UpdateDisplay(true);
    const wxImage& heat = display->GetHeatImage();
    ASSERT_TRUE(heat.IsOk());
    // The shown sample at (0.9, 0.9) is on the screen, so this also shows that it adds no heat
    // itself.
    EXPECT_EQ(*std::max_element(heat.GetAlpha(), heat.GetAlpha() + heat.GetWidth() * heat.GetHeight()), 0);
    // No gaze data, a screen width of 1 or less, no samples: nothing in use.
    m_view.gaze = nullptr;
    display->UpdateDisplay(true);
    EXPECT_FALSE(display->HasSettingsInUse());
    // Each cause is undone before the next is tried, so that every check tests one cause alone.
    m_view.gaze = &m_gaze;
    m_gaze.SetScreen(0.0f, 0.0f, 1.0f, 800.0f);
    display->UpdateDisplay(true);
    EXPECT_FALSE(display->HasSettingsInUse());
    m_gaze.SetScreen(0.0f, 0.0f, 1280.0f, 800.0f);
    m_gaze.m_samples.clear();
    display->UpdateDisplay(true);
    EXPECT_FALSE(display->HasSettingsInUse());
    // A screen too large for a heat grid gets none, and no crash.
    m_gaze.SetScreen(0.0f, 0.0f, 1e9f, 1e9f);
    m_gaze.m_samples = {Sample(0.0f), Sample(0.1f)};
    display->UpdateDisplay(true);
    EXPECT_TRUE(display->HasSettingsInUse());
    // The same display had a heat image earlier in this test, so the old one must be dropped too.
    EXPECT_FALSE(display->GetHeatImage().IsOk());
    EXPECT_TRUE(display->RenderBitmap().IsOk());
}

}  // namespace EyeTrackingDisplayTestFile
