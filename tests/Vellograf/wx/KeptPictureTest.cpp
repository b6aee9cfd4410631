// A window's kept picture on the screen: only what was marked is drawn again,
// the screen shows the picture where the window is repainted, a repaint that
// nothing marked draws all of it, and the picture is drawn with the window's
// font and colours as its paint would be. The window stands away from its frame's corner,
// so that a repaint placed in the frame's coordinates would miss it; with and
// without a native window of its own (which GTK neither buffers nor clips).
#include "support/ScreenShot.h"
#include "wx/KeptPicture.h"
#include "wx/PaintApart.h"

#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/frame.h>

namespace KeptPictureTestFile
{

namespace
{
class CKeptWindow : public wxWindow
{
public:
    explicit CKeptWindow(wxWindow* parent) : wxWindow(parent, wxID_ANY, wxPoint(40, 30), wxSize(120, 80))
    {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            m_picture.Paint(dc, *this, [this](wxDC& into, const wxRegion*) {
                into.SetPen(*wxTRANSPARENT_PEN);
                into.SetBrush(wxBrush(m_colour));
                into.DrawRectangle(GetClientRect());
                // In the window's font and colour, as a paint of it would draw.
                into.DrawText(wxS("kept"), 60, 50);
            });
        });
    }
    CKeptPicture m_picture;
    wxColour m_colour = *wxRED;
};

bool Shows(const wxImage& shot, const wxPoint& at, const wxColour& colour)
{
    return shot.IsOk() && shot.GetRed(at.x, at.y) == colour.Red() && shot.GetGreen(at.x, at.y) == colour.Green() &&
           shot.GetBlue(at.x, at.y) == colour.Blue();
}
}   // namespace

TEST(KeptPictureTest, OnlyWhatWasMarkedIsDrawnAgainAndTheScreenShowsThePicture)
{
    for (const bool native : {false, true})
    {
        SCOPED_TRACE(native ? "a native window" : "a window in its frame's");
        auto* frame = new wxFrame(nullptr, wxID_ANY, "kept", wxPoint(200, 200), wxSize(240, 160),
                                  wxBORDER_NONE | wxFRAME_NO_TASKBAR);
        auto* window = new CKeptWindow(frame);
        frame->Show();
        if (native)
            PaintApartFromParents(window);
        ASSERT_EQ(PaintsApartFromParents(window), native);
        const auto where = [&] { return wxRect(window->GetScreenPosition(), window->GetClientSize()); };
        const wxPoint inside(20, 15);   // in the marked part
        const wxPoint outside(90, 60);
        const wxImage first = WaitForScreen(where, [] { return true; }, [&](const wxImage& shot) {
            return Shows(shot, inside, *wxRED) && Shows(shot, outside, *wxRED);
        });
        EXPECT_TRUE(Shows(first, outside, *wxRED));

        // Blue now, but only the marked part is drawn again.
        window->m_colour = *wxBLUE;
        const wxRect marked(10, 10, 30, 20);
        window->m_picture.MarkStale(marked);
        window->RefreshRect(marked, false);
        const wxImage part = WaitForScreen(where, [] { return true; },
                                           [&](const wxImage& shot) { return Shows(shot, inside, *wxBLUE); });
        EXPECT_TRUE(Shows(part, inside, *wxBLUE));
        EXPECT_TRUE(Shows(part, outside, *wxRED));

        // A repaint that nothing marked draws all of it.
        window->Refresh();
        const wxImage all = WaitForScreen(where, [] { return true; },
                                          [&](const wxImage& shot) { return Shows(shot, outside, *wxBLUE); });
        EXPECT_TRUE(Shows(all, inside, *wxBLUE));
        EXPECT_TRUE(Shows(all, outside, *wxBLUE));
        EXPECT_EQ(window->m_picture.IsOnServer(), true);
        int ink = 0;
        for (int y = 45; y < 75; ++y)
            for (int x = 55; x < 115; ++x)
                ink += all.IsOk() && all.GetRed(x, y) < 60 && all.GetGreen(x, y) < 60 && all.GetBlue(x, y) < 140;
        EXPECT_GT(ink, 10);
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
}

}  // namespace KeptPictureTestFile
