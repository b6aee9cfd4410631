#pragma once
// One display channel against another (a loop such as pressure against volume):
// Y is the bound channel, X the overlay channel. Live it draws the newest window of
// both online rings; otherwise the whole display, block by block in palette
// colours, with the shared cursors as markers and, on request, the angles of the
// cursor points seen from the origin of the value plane.
#include "charts/KymBaseChart.h"

#include <vector>

class CkymOnlineXYChart : public CkymBaseChart
{
public:
    CkymOnlineXYChart(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize, long style = 0);

    void HandleMouse(wxMouseEvent& event) override;
    void DrawCursors(wxGraphicsContext& gc) override;
    void DrawData(wxGraphicsContext& gc) override;
    void DrawMarks(wxGraphicsContext& gc) override;
    virtual void DrawOnlineXYTrace(wxGraphicsContext& gc);
    virtual void DrawXYTrace(wxGraphicsContext& gc);

    // Pixel position of a value pair already scaled to the displayed ranges.
    struct CPixel
    {
        double x = 0.0;
        double y = 0.0;
    };
    // Origin of the value plane (both channels 0) in pixels; false when a range
    // has no width (or is not finite), so no origin exists.
    static bool ComputeOrigin(double bottomX, double topX, double bottomY, double topY, double width,
                              double height, CPixel& origin);
    // Angle in degrees of a point seen from the origin, anticlockwise on the screen
    // from the positive X direction.
    static float AngleDegrees(const CPixel& origin, const CPixel& point);
    // The sample ranges [first, last] drawn per block segment: segment j ends
    // before blockStarts[j], the last one at n; a hidden segment is skipped but
    // still moves the start of the next one. Index 0 of a drawn range is the
    // joining point (the previous segment's last sample). Empty ranges are left out.
    struct CSegmentRun
    {
        int segment = 0;
        int first = 0;
        int last = 0;
    };
    static std::vector<CSegmentRun> SegmentRuns(int n, const std::vector<int32_t>& blockStarts,
                                                const std::vector<char>& visible);

    // Angle display: origin lines and angle text (refreshes).
    void ShowAngles(bool show);
    bool AreAnglesShown() const { return m_show_angles; }
    // Hides or shows block segment j; the list grows as needed, new entries visible.
    void SetSegmentVisible(int segment, bool visible);
    bool IsSegmentVisible(int segment) const;
    // The angle text of the last offline paint (empty without angles or cursors).
    const wxString& GetAngleText() const { return m_angle_text; }

    // One flag per block segment (0 hides it); filled with visible entries at the
    // first offline paint when empty. The online XY pane owns what is in it.
    std::vector<char> m_segment_visible;

private:
    CPixel PixelOf(int index) const;
    CPixel OnlinePixelOf(int ringIndex) const;
    bool HasBothChannels() const { return m_channel && m_channel2; }
    // The display points that both channels hold (0 without both).
    int DrawnPointCount() const;
    static int DocumentTraceWidth();

    bool m_show_angles = false;
    wxString m_angle_text;
};
