#pragma once
// A hidden frame with a plain panel to host the small display windows at fixed
// sizes, and pixel helpers for their rendered bitmaps.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include <cstdlib>

class CDisplayTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "displays", wxDefaultPosition, wxSize(800, 700));
        m_host = new wxPanel(m_frame, wxID_ANY);
    }
    void TearDown() override
    {
        m_frame->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
    wxFrame* m_frame = nullptr;
    wxPanel* m_host = nullptr;
};

// Colours the displays draw with.
inline const wxColour WHITE(255, 255, 255);
inline const wxColour BLACK(0, 0, 0);
inline const wxColour BLUE(0, 0, 255);
inline const wxColour GREEN(0, 255, 0);
inline const wxColour YELLOW(255, 255, 0);
inline const wxColour RED(255, 0, 0);
inline const wxColour GREY(192, 192, 192);

inline wxColour Pixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Whether two colours differ by at most tolerance in every channel.
inline bool Near(const wxColour& a, const wxColour& b, int tolerance = 8)
{
    return std::abs(a.Red() - b.Red()) <= tolerance && std::abs(a.Green() - b.Green()) <= tolerance &&
           std::abs(a.Blue() - b.Blue()) <= tolerance;
}

inline ::testing::AssertionResult PixelIs(const wxImage& image, int x, int y, const wxColour& expected,
                                          int tolerance = 8)
{
    const wxColour got = Pixel(image, x, y);
    if (Near(got, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << got.GetAsString(wxC2S_CSS_SYNTAX)
                                         << ", expected " << expected.GetAsString(wxC2S_CSS_SYNTAX);
}
