#pragma once
// The orientation display of inertial measurement units: fixed X, Y and Z axes
// in an oblique view, the path the acceleration vector traces over the shown
// samples, and the vectors at the two cursors. While recording only the axes.
#include "datamodule/IMUSettings.h"

class CIMUSetupDialog;

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/geometry.h>

#include <array>
#include <functional>
#include <vector>

class CDisplayChannel;
class CVgfDocument;
class wxGraphicsContext;

class CkymIMUDisplayGC : public wxControl
{
public:
    struct SPoint3
    {
        float x = 0.0f, y = 0.0f, z = 0.0f;
    };
    // The view angle: 30 degrees with pi taken as 3.14159.
    static constexpr double VIEW_ANGLE = 30.0 * 3.14159 / 180.0;
    // Where the setup comes from (the document's by default) and how a mapped
    // channel index finds its displayed trace (without one, the data module gives
    // every unit's channels).
    using SetupSource = std::function<CIMUSetup()>;
    using ChannelSource = std::function<CDisplayChannel*(int mapped_index)>;
    // Shows the filled setup dialog and gives its result (ShowModal by default).
    using DialogRunner = std::function<int(CIMUSetupDialog&)>;

    CkymIMUDisplayGC(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE, CVgfDocument* document = nullptr);

    // Takes the setup (after the setup dialog unless keep_settings) and the
    // channel lists anew, sets the axes-only flag and refreshes. True.
    bool Setup(bool keep_settings, bool axes_only);
    // The frame's update: axes only while recording (erase is not used: the
    // refresh always erases).
    void SetMode(bool erase, bool axes_only);
    void Refresh(bool erase = true, const wxRect* rect = nullptr) override;

    void SetSetupSource(SetupSource source) { m_setup_source = std::move(source); }
    void SetChannelSource(ChannelSource source) { m_channel_source = std::move(source); }
    void SetDialogRunner(DialogRunner runner) { m_dialog_runner = std::move(runner); }
    bool IsAxesOnly() const { return m_axes_only; }
    size_t GetUnitCount() const { return m_setup.units.size(); }

    // The oblique view: turned about Y, then about X; (x', y') of the result.
    static SPoint3 Turn(const SPoint3& p);
    // Screen position of a turned point in a client area of w x h.
    static wxPoint2DDouble ToScreen(const SPoint3& turned, double w, double h);

    // The display as it paints, drawn into a bitmap of the client size.
    wxBitmap RenderBitmap();

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void Draw(wxGraphicsContext& gc);
    void Render(wxDC& dc);
    void FetchChannels();

    double m_w = -1.0;
    double m_h = -1.0;
    std::array<SPoint3, 4> m_axes;   // origin and the unit points, turned
    CIMUSetup m_setup;
    std::vector<std::array<CDisplayChannel*, IMUSettings::SLOT_COUNT>> m_channels;
    bool m_axes_only = false;
    CVgfDocument* m_document = nullptr;
    SetupSource m_setup_source;
    ChannelSource m_channel_source;
    DialogRunner m_dialog_runner;
    wxBitmap m_buffer;
};
