// The picture button: one queued button event per press, the picture nudged
// while the pointer is over it, and the keyboard ignored.
#include "shared/KymBitmapButton.h"

#include "support/ScreenShot.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/utils.h>

namespace KymBitmapButtonTestFile
{

namespace
{
// Puts one button on a shown frame and drives it with made-up mouse events, so the real pointer
// plays no part. Send reaches the button at once, Pump then delivers what the button queued, and
// the frame counts what arrives in m_presses.
class KymBitmapButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("button"), wxPoint(40, 40), wxSize(200, 150));
        m_frame->SetBackgroundColour(*wxWHITE);
        // A red 8 by 8 square on a 16 by 16 white button.
        wxImage image(8, 8);
        image.SetRGB(wxRect(0, 0, 8, 8), 255, 0, 0);
        wxBitmap bitmap(image);
        m_button = new kymBitmapButton(m_frame, 4711, bitmap, wxPoint(10, 10), wxSize(16, 16));
        m_button->SetBackgroundColour(*wxWHITE);
        // Bound on the frame, not the button, so a press counts only if its event climbs to the
        // parent as a normal button event does.
        m_frame->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
            ++m_presses;
            m_last_id = e.GetId();
        });
        m_frame->Show();
        Pump();
    }
    void TearDown() override
    {
        m_frame->Destroy();
        // Destroy merely schedules a top-level window for deletion; idle processing carries it
        // out, so no old frame is left on the screen for the next test.
        wxTheApp->ProcessIdle();
    }
    static void Pump()
    {
        for (int i = 0; i < 10; ++i)
        {
            wxTheApp->Yield(true);
            wxTheApp->ProcessPendingEvents();
        }
    }
    void Send(wxEventType type)
    {
        wxMouseEvent mouse(type);
        mouse.SetId(m_button->GetId());
        mouse.SetEventObject(m_button);
        m_button->GetEventHandler()->ProcessEvent(mouse);
    }
    // Worked out anew on each call, so a frame that has been moved since is still captured in the
    // right place.
    wxRect ButtonOnScreen() const { return wxRect(m_button->GetScreenPosition(), m_button->GetSize()); }

    wxFrame* m_frame = nullptr;
    kymBitmapButton* m_button = nullptr;
    int m_presses = 0;
    int m_last_id = 0;
};

// The limits leave room for small colour differences, yet a pixel cannot be both red and white:
// white has green at 255, far above 60. A blended pink such as (255, 128, 128) is neither.
bool IsRed(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) > 200 && image.GetGreen(x, y) < 60 && image.GetBlue(x, y) < 60;
}
bool IsWhite(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) > 200 && image.GetGreen(x, y) > 200 && image.GetBlue(x, y) > 200;
}
}

TEST_F(KymBitmapButtonTest, EachPressQueuesOneButtonEvent)
{
    EXPECT_EQ(m_button->GetName(), wxString(wxT("panel")));
    Send(wxEVT_LEFT_DOWN);
    EXPECT_EQ(m_presses, 0) << "queued, not sent from inside the handler";
    Pump();
    EXPECT_EQ(m_presses, 1);
    EXPECT_EQ(m_last_id, 4711);
    Send(wxEVT_LEFT_UP);
    Pump();
    EXPECT_EQ(m_presses, 1) << "releasing sends nothing";
    // Two presses with no release and no pump between them must both arrive, which takes the count
    // from 1 to 3.
    Send(wxEVT_LEFT_DOWN);
    Send(wxEVT_LEFT_DOWN);
    Pump();
    EXPECT_EQ(m_presses, 3);

    for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_CHAR})
    {
        wxKeyEvent key(type);
        // Return and Space are the keys that work an ordinary button, so these are the ones to
        // rule out, both as key-down and as character events.
        key.m_keyCode = WXK_RETURN;
        m_button->GetEventHandler()->ProcessEvent(key);
        wxKeyEvent space(type);
        space.m_keyCode = WXK_SPACE;
        m_button->GetEventHandler()->ProcessEvent(space);
    }
    Pump();
    EXPECT_EQ(m_presses, 3) << "the keyboard does nothing";
}

TEST_F(KymBitmapButtonTest, ThePictureMovesWhileThePointerIsOverIt)
{
    // Not hovered: drawn at (1, 1), so the top-left pixel shows the background.
    wxImage shot = WaitForScreen([this] { return ButtonOnScreen(); }, [] { return true; },
                                 [](const wxImage& s) { return IsRed(s, 1, 1) && IsWhite(s, 0, 0); });
    ASSERT_TRUE(shot.IsOk());
    EXPECT_TRUE(IsWhite(shot, 0, 0));
    // Drawn from (1, 1), the 8 pixels cover 1 to 8: pixel 8 is still red and pixel 9 is
    // background.
    EXPECT_TRUE(IsRed(shot, 8, 8));
    EXPECT_TRUE(IsWhite(shot, 9, 9)) << "nothing beyond the 8 by 8 picture";

    // A second round shows that the shift does not add up over repeated entering and leaving.
    for (int round = 0; round < 2; ++round)
    {
        Send(wxEVT_ENTER_WINDOW);
        EXPECT_TRUE(m_button->IsHovered());
        shot = WaitForScreen([this] { return ButtonOnScreen(); }, [] { return true; },
                             [](const wxImage& s) { return IsRed(s, 0, 0); });
        EXPECT_TRUE(IsRed(shot, 0, 0)) << round;
        // Hovered, the picture starts at (0, 0) and covers 0 to 7, so pixel 8 has turned back to
        // background.
        EXPECT_TRUE(IsWhite(shot, 8, 8)) << round;
        Send(wxEVT_LEAVE_WINDOW);
        EXPECT_FALSE(m_button->IsHovered());
        // Waits for both corners, since either one alone would not show the whole picture back in
        // its resting place.
        shot = WaitForScreen([this] { return ButtonOnScreen(); }, [] { return true; },
                             [](const wxImage& s) { return IsWhite(s, 0, 0) && IsRed(s, 8, 8); });
        EXPECT_TRUE(IsWhite(shot, 0, 0)) << round;
        EXPECT_TRUE(IsRed(shot, 8, 8)) << round;
    }
}

}  // namespace KymBitmapButtonTestFile
