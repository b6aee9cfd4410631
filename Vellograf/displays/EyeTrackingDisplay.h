#pragma once
// What the subject of an eye-tracking recording looked at, at the time in the
// middle of the main chart: the stimulus picture or colour shown then (read from
// the user text of the gaze samples), the recent fixations as numbered circles,
// a heat map of the recent gaze, the tracker's screen and the areas of interest.
#include "computed/GazePointData.h"
#include "displays/HeatMap.h"

#include <wx/bitmap.h>
#include <wx/datetime.h>
#include <wx/image.h>
#include <wx/panel.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CVgfDocument;

class CkymEyeTrackingDisplay : public wxPanel
{
public:
    // What the display reads of the document for one update.
    struct SGazeView
    {
        bool acquiring = false;
        double display_width = 0.0;    // seconds
        double display_start = 0.0;    // seconds
        // At half the displayed width: the time within its block, the block's
        // start and its gaze data (null: none).
        double seconds = 0.0;
        wxDateTime block_start;
        const CGazePointData* gaze = nullptr;
    };
    using ViewSource = std::function<SGazeView()>;
    // The absolute path of a media file name, or an empty text.
    using MediaLookup = std::function<wxString(const wxString&)>;

    struct SFixation
    {
        int x = 0, y = 0, radius = 0, number = 0;
    };

    CkymEyeTrackingDisplay(CVgfDocument* document, wxWindow* parent, wxWindowID id,
                           const wxBitmap& picture = wxNullBitmap, const wxPoint& pos = wxDefaultPosition,
                           const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    // Recomputes what is shown and refreshes; without force nothing happens while
    // the display's width and start are those of the last update (unless acquiring).
    void UpdateDisplay(bool force);

    void SetViewSource(ViewSource source) { m_view_source = std::move(source); }
    void SetMediaLookup(MediaLookup lookup) { m_media_lookup = std::move(lookup); }

    const wxBitmap& GetPicture() const { return m_picture; }
    wxPoint GetPicturePosition() const { return m_picture_pos; }
    const std::vector<SFixation>& GetFixations() const { return m_fixations; }
    const wxImage& GetHeatImage() const { return m_heat_image; }
    float GetSaturation() const { return m_saturation; }
    const wxColour& GetBackground() const { return m_background; }
    bool HasSettingsInUse() const { return m_settings_in_use; }
    // Why the last stimulus picture is not shown (empty when it is, or none was asked for).
    const wxString& GetPictureError() const { return m_picture_error; }
    int GetUpdateCount() const { return m_updates; }
    // The display as it paints, drawn into a bitmap of the client size.
    wxBitmap RenderBitmap();

    // Screens larger than this (after scaling) get no heat map: the grid would not fit.
    static constexpr int MAX_HEAT_SIDE = 8192;

private:
    void OnPaint(wxPaintEvent& event);
    void OnIdle(wxIdleEvent& event);
    void Render(wxDC& dc, int w, int h);
    void ShowUserText(const wxString& text, int s);
    SFixation FixationOf(const CGazeSample& sample, int s) const;
    void ListFixation(const CGazeSample& sample, int s);
    void RenderHeat(const HeatMapGrid& grid);

    CVgfDocument* m_document = nullptr;
    ViewSource m_view_source;
    MediaLookup m_media_lookup;
    wxBitmap m_picture;
    wxPoint m_picture_pos{5, 5};
    wxImage m_heat_image;
    std::unique_ptr<HeatMapStamp> m_stamp;
    wxColour m_background;
    wxColour m_initial_background;
    std::vector<SFixation> m_fixations;
    bool m_settings_in_use = false;
    CGazeDisplaySettings m_settings;
    int m_scale = 25;
    std::array<float, 4> m_scaled_screen{0.0f, 0.0f, -1.0f, -1.0f};
    const CGazePointData* m_gaze = nullptr;
    float m_screen_w = 0.0f;
    float m_screen_h = 0.0f;
    float m_saturation = 1.0f;
    double m_last_width = -1.0;
    double m_last_start = -1.0;
    bool m_pending = true;
    int m_updates = 0;
    wxString m_picture_error;
    wxBitmap m_buffer;
};
