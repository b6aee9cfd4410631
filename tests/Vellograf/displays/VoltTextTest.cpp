#include "DisplayTestFixture.h"

#include "displays/VoltText.h"

#include <wx/dcmemory.h>

namespace VoltTextTestFile
{

namespace
{
const wxColour INK(120, 0, 160);
}

class VoltTextTest : public CDisplayTestBase
{
protected:
    kymVoltText* MakeMeter(int w, int h, const wxString& text = wxT("0.000 "))
    {
        auto* meter = new kymVoltText(m_host, 15012, text, wxPoint(0, 0), wxSize(w, h));
        meter->SetBackgroundColour(WHITE);
        meter->SetForegroundColour(INK);
        return meter;
    }
    // The percentage label as the user should read it: the text drawn on its own
    // with the meter's font, centred at the top.
    static wxImage ExpectedLabel(kymVoltText* meter, const wxString& label)
    {
        const wxSize client = meter->GetClientSize();
        wxBitmap bitmap(client.x, client.y, 24);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(WHITE));
        dc.Clear();
        dc.SetFont(meter->GetFont());
        dc.SetTextForeground(INK);
        const wxSize extent = dc.GetTextExtent(label);
        dc.DrawText(label, (client.x - extent.x) / 2, 0);
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    }
    // Rows [0, rows) of two pictures are the same.
    static bool SameTopRows(const wxImage& a, const wxImage& b, int rows)
    {
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < a.GetWidth(); ++x)
                if (!Near(Pixel(a, x, y), Pixel(b, x, y), 0))
                    return false;
        return true;
    }
};

// A 90 x 200 meter: outline at (30, 10), 30 x 180; fills 27 wide from x = 31;
// bands split at y = 55, 100 and 145; the level line at 10 + E.
TEST_F(VoltTextTest, BandsFillUpToTheLevelLine)
{
    kymVoltText* meter = MakeMeter(90, 200);
    ASSERT_EQ(meter->GetClientSize(), wxSize(90, 200));
    meter->m_mode = kymVoltText::MODE_BANDS;
    struct Row
    {
        float fill;
        int level;   // first filled row
        const char* label;
    };
    // 1 - 0.6 formed in single precision leaves 71 rows of 180 empty, not 72.
    const Row rows[] = {{0.625f, 77, "62 %"}, {0.6f, 81, "60 %"}, {0.42f, 114, "42 %"}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.fill);
        meter->m_fill = row.fill;
        meter->UpdateText();
        const wxImage image = meter->RenderBitmap().ConvertToImage();
        const int x = 44;
        // Blue and green bands are wholly below these levels.
        EXPECT_TRUE(PixelIs(image, x, 188, BLUE, 0));
        EXPECT_TRUE(PixelIs(image, x, 146, BLUE, 0));
        EXPECT_TRUE(PixelIs(image, x, 144, GREEN, 0));
        EXPECT_TRUE(PixelIs(image, x, row.level < 100 ? 100 : row.level, GREEN, 0));
        if (row.level < 100)
        {
            EXPECT_TRUE(PixelIs(image, x, 99, YELLOW, 0));
            EXPECT_TRUE(PixelIs(image, x, row.level, YELLOW, 0));
        }
        else
        {
            EXPECT_TRUE(PixelIs(image, x, 99, WHITE, 0));
        }
        EXPECT_TRUE(PixelIs(image, x, row.level - 1, WHITE, 0));
        EXPECT_TRUE(PixelIs(image, x, 54, WHITE, 0));   // red band empty
        // Fill columns 31 to 57; the outline beside them is black.
        EXPECT_TRUE(PixelIs(image, 31, 170, BLUE, 0));
        EXPECT_TRUE(PixelIs(image, 57, 170, BLUE, 0));
        EXPECT_TRUE(PixelIs(image, 30, 170, BLACK, 0));
        EXPECT_TRUE(PixelIs(image, 15, 170, WHITE, 0));
        EXPECT_TRUE(SameTopRows(image, ExpectedLabel(meter, row.label), 8));
    }
}

TEST_F(VoltTextTest, BandThresholdsAreStrict)
{
    kymVoltText* meter = MakeMeter(90, 200);
    meter->m_mode = kymVoltText::MODE_BANDS;
    meter->UpdateText();
    // f = 0.25: the whole blue band, an empty green one.
    meter->m_fill = 0.25f;
    wxImage image = meter->RenderBitmap().ConvertToImage();
    EXPECT_TRUE(PixelIs(image, 44, 145, BLUE, 0));
    EXPECT_TRUE(PixelIs(image, 44, 144, WHITE, 0));
    // f = 0.1: only part of the blue band.
    meter->m_fill = 0.1f;
    image = meter->RenderBitmap().ConvertToImage();
    EXPECT_TRUE(PixelIs(image, 44, 188, BLUE, 0));
    EXPECT_TRUE(PixelIs(image, 44, 150, WHITE, 0));
    // f = 1: all four bands.
    meter->m_fill = 1.0f;
    image = meter->RenderBitmap().ConvertToImage();
    EXPECT_TRUE(PixelIs(image, 44, 30, RED, 0));
    EXPECT_TRUE(PixelIs(image, 44, 54, RED, 0));
    EXPECT_TRUE(PixelIs(image, 44, 55, YELLOW, 0));
}

TEST_F(VoltTextTest, PlainBarClampsItsFraction)
{
    kymVoltText* meter = MakeMeter(90, 200);
    meter->m_mode = kymVoltText::MODE_BAR;
    meter->m_fill = 1.5f;
    meter->UpdateText();
    const wxImage image = meter->RenderBitmap().ConvertToImage();
    EXPECT_EQ(meter->m_fill, 1.0f);
    for (int y : {12, 55, 100, 145, 188})
        EXPECT_TRUE(PixelIs(image, 44, y, INK, 0));
    EXPECT_TRUE(SameTopRows(image, ExpectedLabel(meter, wxT("100 %")), 8));
    meter->m_fill = -0.5f;
    const wxImage empty = meter->RenderBitmap().ConvertToImage();
    EXPECT_EQ(meter->m_fill, 0.0f);
    EXPECT_TRUE(PixelIs(empty, 44, 180, WHITE, 0));
    EXPECT_TRUE(SameTopRows(empty, ExpectedLabel(meter, wxT("0 %")), 8));
    // Any other mode number is a plain bar too.
    meter->m_mode = 7;
    meter->m_fill = 0.5f;
    const wxImage half = meter->RenderBitmap().ConvertToImage();
    EXPECT_TRUE(PixelIs(half, 44, 188, INK, 0));
    EXPECT_TRUE(PixelIs(half, 44, 90, WHITE, 0));
}

TEST_F(VoltTextTest, TextAndAlarmModes)
{
    kymVoltText* meter = MakeMeter(200, 60, wxT("1.234 mV"));
    meter->m_mode = kymVoltText::MODE_TEXT;
    meter->UpdateText();
    wxImage image = meter->RenderBitmap().ConvertToImage();
    // The text fills the top left; the bottom right corner is background.
    int ink = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            ink += Near(Pixel(image, x, y), INK, 40);
    EXPECT_GT(ink, 50);
    EXPECT_TRUE(PixelIs(image, 199, 59, WHITE, 0));
    // Alarm colours: the text colour is the field, the text the background colour.
    meter->m_mode = kymVoltText::MODE_ALARM;
    image = meter->RenderBitmap().ConvertToImage();
    EXPECT_TRUE(PixelIs(image, 199, 59, INK, 0));
    int light = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            light += Near(Pixel(image, x, y), WHITE, 40);
    EXPECT_GT(light, 50);
}

TEST_F(VoltTextTest, FontIsOneSizeAboveTheLargestThatFits)
{
    kymVoltText* meter = MakeMeter(200, 60, wxT("3.25 V"));
    const wxString fitted = meter->m_text + wxT("00");
    // The box the text fills at point size 11, measured on its own.
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    wxFont font = meter->GetFont();
    auto measure = [&](int size) {
        font.SetPointSize(size);
        dc.SetFont(font);
        wxCoord w = 0, h = 0, d = 0;
        dc.GetTextExtent(fitted, &w, &h, &d);
        return wxSize(w, h + d);
    };
    const wxSize at11 = measure(11);
    const wxSize at12 = measure(12);
    ASSERT_TRUE(at12.x > at11.x || at12.y > at11.y);
    wxSize extent;
    const int width = at11.x + (at12.x > at11.x ? 0 : 1000);
    const int height = at11.y + (at12.x > at11.x ? 1000 : 0);
    EXPECT_EQ(meter->FitFont(fitted, width, height, &extent), 11);
    EXPECT_EQ(meter->GetFont().GetPointSize(), 12);
    EXPECT_EQ(extent.x, at11.x);
    // An empty text changes nothing; a box too small for size 1 neither.
    EXPECT_EQ(meter->FitFont(wxString(), 500, 500, &extent), -1);
    EXPECT_EQ(meter->GetFont().GetPointSize(), 12);
    EXPECT_EQ(meter->FitFont(fitted, 1, 1, &extent), 0);
    EXPECT_EQ(meter->GetFont().GetPointSize(), 12);
}

TEST_F(VoltTextTest, EditMenuAsksTheOwnerToEdit)
{
    kymVoltText* meter = MakeMeter(90, 60);
    meter->m_mode = kymVoltText::MODE_FIXED_TEXT;
    EXPECT_EQ(meter->CreateMenu(), nullptr);
    meter->m_mode = kymVoltText::MODE_BANDS;
    std::unique_ptr<wxMenu> menu = meter->CreateMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetMenuItemCount(), 1u);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetId(), 10000);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabelText(), wxT("Edit..."));

    int asked = 0;
    kymVoltText::s_edit_command_id = 15010;
    kymVoltText::s_last_edit_id = -1;
    m_frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++asked; }, 15010);
    wxCommandEvent edit(wxEVT_MENU, 10000);
    edit.SetEventObject(meter);
    meter->GetEventHandler()->ProcessEvent(edit);
    EXPECT_EQ(kymVoltText::s_last_edit_id, 15012);
    EXPECT_EQ(asked, 0);   // queued, delivered after the handler
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(asked, 1);
}

}  // namespace VoltTextTestFile
