/*
 * Draws acceleration vectors as a projected trace with wxGraphicsContext. Setup copies the
 * settings and resolves the channel pointers; painting then reads the current samples and cursors
 * from the display state. Values are scaled to the configured maximum, turned into the oblique
 * view by Turn and placed by ToScreen. Size events supply the dimensions used for drawing, so
 * nothing but the background appears before the first non-empty size.
 */
#include "displays/IMUDisplayGC.h"
#include "shared/FrameServices.h"
#include "displays/OffscreenPaint.h"

#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "datamodule/DataModule.h"
#include "displays/IMUSetupDialog.h"
#include "document/VgfDocument.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <memory>

CkymIMUDisplayGC::CkymIMUDisplayGC(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style, CVgfDocument* document)
    : wxControl(parent, id, pos, size, style, wxDefaultValidator, wxT("control"))
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxWHITE);
    // The view angle is constant, so the axis points are turned once here. Index 0 is the origin;
    // Draw uses 1 to 3 for X, Y and Z.
    m_axes = {SPoint3{0, 0, 0}, SPoint3{1, 0, 0}, SPoint3{0, 1, 0}, SPoint3{0, 0, 1}};
    for (SPoint3& p : m_axes)
        p = Turn(p);
    m_document = document;
    if (!m_document)
    {
        m_document = IApplicationDocument::Get();
    }
    if (m_document)
    {
        // The lambda holds the bare document pointer, so the document must outlive this default
        // source. SetSetupSource can replace it.
        CVgfDocument* doc = m_document;
        m_setup_source = [doc] { return doc->GetIMUSetup(); };
    }
    Bind(wxEVT_PAINT, &CkymIMUDisplayGC::OnPaint, this);
    Bind(wxEVT_SIZE, &CkymIMUDisplayGC::OnSize, this);
}

CkymIMUDisplayGC::SPoint3 CkymIMUDisplayGC::Turn(const SPoint3& p)
{
    const double c = std::cos(VIEW_ANGLE);
    const double s = std::sin(VIEW_ANGLE);
    // About the vertical axis, then about the horizontal one; each step from the
    // pair as it was before it.
    const double x1 = p.x * c - p.z * s;
    const double z1 = p.x * s + p.z * c;
    const double y1 = p.y * c - z1 * s;
    const double z2 = p.y * s + z1 * c;
    return SPoint3{static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(z2)};
}

wxPoint2DDouble CkymIMUDisplayGC::ToScreen(const SPoint3& turned, double w, double h)
{
    // Screen y grows downwards, hence the minus. The unit X point turns to about (0.866, -0.25),
    // which in a 200 x 200 area lands at (143.3, 112.5).
    return wxPoint2DDouble(w / 2.0 + 0.25 * w * turned.x, h / 2.0 - 0.25 * h * turned.y);
}

void CkymIMUDisplayGC::FetchChannels()
{
    // An injected source takes precedence over the data module. With neither, the lookup answers
    // null for every index, and Draw passes over units that lack an acceleration channel.
    if (m_channel_source)
        m_channels = IMUUnitChannels(m_setup, m_channel_source);
    else if (m_document)
        m_channels = m_document->GetDataModule().GetIMUDisplayChannels();
    else
        m_channels = IMUUnitChannels(m_setup, [](int) -> CDisplayChannel* { return nullptr; });
}

bool CkymIMUDisplayGC::Setup(bool keep_settings, bool axes_only)
{
    // Cancelling leaves the document's setup alone, but the steps below still run, so the display
    // is reloaded either way.
    if (!keep_settings && m_document)
    {
        CIMUSetupDialog dialog(this, 10000, _("Inertial Measurement Unit") + wxT(" ") + _("Setup Dialog"),
                               wxDefaultPosition, wxSize(400, 300));
        dialog.SetSettings(*m_document);
        const int result = m_dialog_runner ? m_dialog_runner(dialog) : dialog.ShowModal();
        if (result == wxID_OK)
            dialog.SaveSettingsToDocument(*m_document);
    }
    if (m_setup_source)
        m_setup = m_setup_source();
    // The maximum is used as a divisor and must be at least 1. This has to follow the assignment
    // above, which replaces the whole setup, and FetchChannels has to come after both because it
    // may map channels from m_setup.
    m_setup.max_acceleration = std::max(1, m_setup.max_acceleration);
    FetchChannels();
    m_axes_only = axes_only;
    Refresh();
    return true;
}

void CkymIMUDisplayGC::SetMode(bool, bool axes_only)
{
    m_axes_only = axes_only;
    Refresh();
}

void CkymIMUDisplayGC::Refresh(bool, const wxRect*)
{
    // Both arguments are dropped: a request for part of the control still repaints all of it.
    wxControl::Refresh(true, nullptr);
}

void CkymIMUDisplayGC::OnSize(wxSizeEvent& event)
{
    const wxSize client = GetClientSize();
    // An empty client area keeps the last usable size, and an unchanged one causes no repaint.
    if (client.x > 0 && client.y > 0 && (client.x != m_w || client.y != m_h))
    {
        m_w = client.x;
        m_h = client.y;
        SetBackgroundColour(*wxWHITE);
        Refresh();
    }
    event.Skip();
}

void CkymIMUDisplayGC::Draw(wxGraphicsContext& gc)
{
    gc.SetAntialiasMode(wxANTIALIAS_NONE);
    gc.SetFont(GetFont(), *wxBLACK);
    gc.SetPen(*wxBLACK_PEN);
    const wxPoint2DDouble centre(m_w / 2.0, m_h / 2.0);
    wxGraphicsPath axes = gc.CreatePath();
    static const wxString AXIS_NAMES[3] = {wxT("X"), wxT("Y"), wxT("Z")};
    for (int k = 1; k <= 3; ++k)
    {
        const wxPoint2DDouble end = ToScreen(m_axes[k], m_w, m_h);
        axes.MoveToPoint(centre);
        axes.AddLineToPoint(end);
        gc.DrawText(AXIS_NAMES[k - 1], end.m_x, end.m_y);
    }
    gc.StrokePath(axes);
    // In this mode neither the channels nor the display state are touched.
    if (m_axes_only)
        return;
    // Looks the channels up again when the lists and units differ in number. A remapping that
    // keeps the number is picked up only through Setup.
    if (m_channels.size() != m_setup.units.size())
        FetchChannels();
    const CDisplayState& state = DisplayState();
    const int length = state.m_num_data_points;
    // With a maximum of 4, a sample of 2 becomes 0.5, which is an eighth of the client width or
    // height before turning.
    const double scale = 1.0 / std::max(1, m_setup.max_acceleration);
    for (const auto& list : m_channels)
    {
        CDisplayChannel* ax = list[IMUSettings::ACCEL_X];
        CDisplayChannel* ay = list[IMUSettings::ACCEL_Y];
        CDisplayChannel* az = list[IMUSettings::ACCEL_Z];
        // A unit needs all three acceleration channels to be drawn; its other slots do not matter
        // here.
        if (!ax || !ay || !az)
            continue;
        auto at = [&](int i) {
            return ToScreen(Turn(SPoint3{static_cast<float>(ax->GetDisplayValue(i) * scale),
                                         static_cast<float>(ay->GetDisplayValue(i) * scale),
                                         static_cast<float>(az->GetDisplayValue(i) * scale)}),
                            m_w, m_h);
        };
        // The first two elements are the cursor vectors and the samples start at index 2, which is
        // why the trace is stroked from data() + 2. Change the two together.
        std::vector<wxPoint2DDouble> screen;
        screen.reserve(static_cast<size_t>(std::max(0, length)) + 2);
        screen.push_back(at(state.m_cursor1));
        screen.push_back(at(state.m_cursor2));
        for (int i = 0; i < length; ++i)
            screen.push_back(at(i));
        if (length >= 2)
        {
            gc.SetPen(*wxLIGHT_GREY_PEN);
            gc.StrokeLines(length, screen.data() + 2);
        }
        // The cursor vectors are stroked after the trace so that they lie on top of it: blue for
        // cursor 1, red for cursor 2.
        gc.SetPen(*wxBLUE_PEN);
        gc.StrokeLine(centre.m_x, centre.m_y, screen[0].m_x, screen[0].m_y);
        gc.SetPen(*wxRED_PEN);
        gc.StrokeLine(centre.m_x, centre.m_y, screen[1].m_x, screen[1].m_y);
    }
}

void CkymIMUDisplayGC::Render(wxDC& dc)
{
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    if (m_w <= 0 || m_h <= 0)
        return;
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::CreateFromUnknownDC(dc));
    if (gc)
        Draw(*gc);
}

wxBitmap CkymIMUDisplayGC::RenderBitmap()
{
    // The size handed to the callback is ignored; Draw works with m_w and m_h from the last size
    // event.
    return RenderOffscreen(*this, [this](wxDC& dc, int, int) { Render(dc); });
}

void CkymIMUDisplayGC::OnPaint(wxPaintEvent&)
{
    PaintOffscreen(*this, m_buffer, [this](wxDC& dc, int, int) { Render(dc); });
}
