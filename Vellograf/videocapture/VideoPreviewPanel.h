#pragma once
// Shows the newest frame the capture put into its slot; a timer on the GUI
// thread takes the frames, so the capture's thread never touches the window.
#include "videocapture/CaptureLibrary.h"

#include <wx/bitmap.h>
#include <wx/panel.h>
#include <wx/timer.h>

class CVideoPreviewPanel : public wxPanel
{
public:
    CVideoPreviewPanel(wxWindow* parent, wxWindowID id, const wxSize& size);
    ~CVideoPreviewPanel() override;

    const CaptureWindowPtr& GetSlot() const { return m_slot; }
    // Takes a waiting frame at once (the timer does it otherwise); true when one came.
    bool TakeFrame();
    bool HasPicture() const { return m_picture.IsOk(); }
    // Back to black between recordings.
    void Clear();

private:
    void OnPaint(wxPaintEvent& event);
    void OnTimer(wxTimerEvent& event);

    CaptureWindowPtr m_slot = std::make_shared<CCaptureFrameSlot>();
    wxTimer m_timer;
    wxBitmap m_picture;
};
