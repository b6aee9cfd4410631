/*
 * Checks a window that shows either a picture or a line of text, and that reports each paint for
 * which it has neither. SetImage and SetSettings switch between the two modes, RenderBitmap paints
 * the current one into a bitmap, and the tests read that bitmap pixel by pixel. Reports leave the
 * display through a sink callback that appends to a list in the fixture, so a test can tell both
 * that a mark was made and that none was.
 */
#include "DisplayTestFixture.h"

#include "displays/ImageDisplay.h"

#include <wx/dcmemory.h>

#include <cmath>

namespace ImageDisplayTestFile
{

namespace
{
wxBitmap SolidBitmap(int w, int h, const wxColour& colour)
{
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image);
}

// The smallest rectangle holding every pixel that is not the background.
wxRect InkBox(const wxImage& image, const wxColour& background)
{
    // The bounds start inside out, so the first inked pixel sets all four. If none is found, right
    // stays -1 and an empty rectangle is returned. The last row and column belong to the box: a
    // single pixel gives 1 by 1.
    int left = image.GetWidth(), top = image.GetHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (!Near(Pixel(image, x, y), background, 60))
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? wxRect() : wxRect(wxPoint(left, top), wxPoint(right, bottom));
}

// One call of the mark sink, with its arguments in the order they arrive.
struct SMark
{
    wxString text;
    int channel, position, kind;
};
}

class ImageDisplayTest : public CDisplayTestBase
{
protected:
    kymImageDisplay* MakeDisplay(int w, int h)
    {
        auto* display = new kymImageDisplay(m_host, wxID_ANY, wxNullBitmap, wxPoint(0, 0), wxSize(w, h));
        // The callback writes into this fixture, so the display must not paint once the fixture is
        // gone.
        display->SetMarkSink([this](const wxString& text, int channel, int position, int kind) {
            m_marks.push_back({text, channel, position, kind});
        });
        return display;
    }
    std::vector<SMark> m_marks;
};

TEST_F(ImageDisplayTest, SetImageReturnsThePictureSizeWithItsMargin)
{
    kymImageDisplay* display = MakeDisplay(300, 200);
    // Five pixels are added on every side: 640 + 10 by 480 + 10. An invalid bitmap counts as 0 by
    // 0 and leaves just the margin.
    EXPECT_EQ(display->SetImage(SolidBitmap(640, 480, *wxRED)), wxSize(650, 490));
    EXPECT_EQ(display->SetImage(wxNullBitmap), wxSize(10, 10));
    EXPECT_EQ(display->SetImage(wxBitmap()), wxSize(10, 10));
}

TEST_F(ImageDisplayTest, PictureIsDrawnAtFiveFive)
{
    kymImageDisplay* display = MakeDisplay(300, 200);
    const wxColour background = display->GetBackgroundColour();
    display->SetImage(SolidBitmap(20, 10, wxColour(200, 30, 40)));
    const wxImage image = display->RenderBitmap().ConvertToImage();
    EXPECT_TRUE(PixelIs(image, 5, 5, wxColour(200, 30, 40), 0));
    // A 20 by 10 picture at (5, 5) covers columns 5 to 24 and rows 5 to 14, so this is its last
    // pixel and (25, 15) the first one outside.
    EXPECT_TRUE(PixelIs(image, 24, 14, wxColour(200, 30, 40), 0));
    EXPECT_TRUE(PixelIs(image, 4, 4, background, 0));
    EXPECT_TRUE(PixelIs(image, 25, 15, background, 0));
    EXPECT_TRUE(m_marks.empty());
}

TEST_F(ImageDisplayTest, TextColoursByNameOrByHexText)
{
    kymImageDisplay* display = MakeDisplay(300, 200);
    // A picture is loaded first so that the first row also proves that SetSettings drops it.
    display->SetImage(SolidBitmap(20, 10, *wxRED));
    struct Row
    {
        const char* background;
        const char* text;
        wxColour expected_background;
        wxColour expected_text;
    };
    // The colour text may be a name, a hex value or an rgb() form; "#102030" reads as 16, 32, 48.
    const Row rows[] = {
        {"YELLOW", "BLUE", wxColour(255, 255, 0), wxColour(0, 0, 255)},
        {"#102030", "#F0E0D0", wxColour(16, 32, 48), wxColour(240, 224, 208)},
        {"rgb(1, 2, 3)", "WHITE", wxColour(1, 2, 3), wxColour(255, 255, 255)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.background);
        DisplayTextSettings settings;
        settings.text = wxT("Look here");
        settings.point_size = 20.0f;
        settings.background_colour = row.background;
        settings.text_colour = row.text;
        display->SetSettings(settings);
        EXPECT_TRUE(display->IsTextMode());
        EXPECT_FALSE(display->GetPicture().IsOk());
        const wxImage image = display->RenderBitmap().ConvertToImage();
        EXPECT_TRUE(PixelIs(image, 0, 0, row.expected_background, 0));
        EXPECT_TRUE(PixelIs(image, 299, 199, row.expected_background, 0));
        EXPECT_EQ(display->GetBackgroundColour(), row.expected_background);
        EXPECT_EQ(display->GetForegroundColour(), row.expected_text);
        int text_pixels = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                text_pixels += Near(Pixel(image, x, y), row.expected_text, 30);
        // The number of solid glyph pixels depends on the font, so a low bound is enough to show
        // that text was drawn in its colour.
        EXPECT_GT(text_pixels, 20);
    }
    EXPECT_TRUE(m_marks.empty());
}

TEST_F(ImageDisplayTest, TextIsCentredOrTurnedAboutItsDiagonalBox)
{
    kymImageDisplay* display = MakeDisplay(300, 200);
    DisplayTextSettings settings;
    settings.text = wxT("Wait");
    settings.point_size = 24.0f;
    settings.background_colour = wxT("WHITE");
    settings.text_colour = wxT("BLACK");
    display->SetSettings(settings);
    // The extent of the text, measured on its own with the same font.
    wxBitmap scratch(1, 1);
    // Measuring needs a context with a valid bitmap selected, and one pixel is enough. The bitmap
    // is declared first so that it outlives the context.
    wxMemoryDC dc(scratch);
    dc.SetFont(kymImageDisplay::MakeFont(settings));
    wxSize extent = dc.GetTextExtent(settings.text);
    wxImage image = display->RenderBitmap().ConvertToImage();
    wxRect box = InkBox(image, *wxWHITE);
    // An extent of 80 by 40 would start at (110, 80). Glyphs seldom fill their whole extent, so
    // the ink has to lie inside this box, not match it.
    const wxRect centred((300 - extent.x) / 2, (200 - extent.y) / 2, extent.x, extent.y);
    ASSERT_FALSE(box.IsEmpty());
    EXPECT_TRUE(centred.Contains(box)) << box.x << "," << box.y << " " << box.width << "x" << box.height;

    // One letter at 90 degrees: origin at ((W - d) / 2, (H - d) / 2), d the
    // truncated diagonal; turned counter-clockwise it rises from there.
    settings.text = wxT("H");
    settings.angle = 90.0;
    display->SetSettings(settings);
    // The context still holds the right font, since only the text and the angle have changed.
    extent = dc.GetTextExtent(settings.text);
    // For an extent of 15 by 36 the diagonal is 39, and integer division puts the origin at (130,
    // 80).
    const int d = static_cast<int>(std::sqrt(double(extent.x) * extent.x + double(extent.y) * extent.y));
    const int x0 = (300 - d) / 2, y0 = (200 - d) / 2;
    image = display->RenderBitmap().ConvertToImage();
    box = InkBox(image, *wxWHITE);
    ASSERT_FALSE(box.IsEmpty());
    // At 90 degrees width and height trade places: the letter reaches extent.x upward from the
    // origin and extent.y to the right, with two pixels of slack on each side. The example gives
    // (128, 63), 40 wide and 19 high.
    const wxRect turned(x0 - 2, y0 - extent.x - 2, extent.y + 4, extent.x + 4);
    EXPECT_TRUE(turned.Contains(box)) << box.x << "," << box.y << " " << box.width << "x" << box.height << " in "
                                      << turned.x << "," << turned.y << " " << turned.width << "x" << turned.height;
}

TEST_F(ImageDisplayTest, NothingToShowMarksEveryPaint)
{
    kymImageDisplay* display = MakeDisplay(120, 80);
    DisplayTextSettings settings;
    settings.text = wxT("x");
    display->SetSettings(settings);
    EXPECT_TRUE(m_marks.empty());
    // An empty bitmap still ends text mode, which leaves the display with neither text nor
    // picture.
    display->SetImage(wxNullBitmap);
    EXPECT_FALSE(display->IsTextMode());
    display->RenderBitmap();
    display->RenderBitmap();
    // Two paints give two marks, so the report is repeated and not limited to the first paint. The
    // size is asserted after the renders because setting the image is not expected to add a mark.
    ASSERT_EQ(m_marks.size(), 2u);
    const wxColour background = display->GetBackgroundColour();
    wxString name = wxTheColourDatabase->FindName(background);
    // A colour that has no name in the database is expected in its CSS form instead.
    if (name.empty())
        name = background.GetAsString(wxC2S_CSS_SYNTAX);
    for (const SMark& mark : m_marks)
    {
        EXPECT_EQ(mark.text, name);
        EXPECT_EQ(mark.channel, -1);
        EXPECT_EQ(mark.position, -1);
        EXPECT_EQ(mark.kind, 2002);
    }
}

}  // namespace ImageDisplayTestFile
