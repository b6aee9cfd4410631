/*
 * Paints four heads, one for each value of the montage's traces, with heat-coloured dots at the
 * active electrodes and a colour legend below. SetMontageChannels stores the owner's list and the
 * power scale; Draw reads that list anew at each paint, so changed values need just a refresh.
 * HeadCentre and DotCentre derive every place from the current size.
 */
#include "eeg/KymEEGHeadViewGC.h"

#include "channels/ValueFormatting.h"
#include "eeg/MontageChannelData.h"
#include "foundation/CFormat.h"

#include <cmath>

CKymEEGHeadViewGC::CKymEEGHeadViewGC(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                     long style)
    : CEEGHeadCanvas(parent, id, pos, size, style)
{
    // The order is fixed: Draw takes entries 0 to 3 for the heads and LABEL_LEGEND_MIN and
    // LABEL_LEGEND_MAX for the legend.
    for (const wchar_t* label : {L"Alpha", L"Beta", L"Theta", L"Delta", L"0", L"0"})
        m_labels.Add(label);
}

void CKymEEGHeadViewGC::SetMontageChannels(const std::vector<CMontageChannelData>* channels, float powerScale)
{
    m_channels = channels;
    m_power_scale = powerScale;
    Refresh(true);
}

wxPoint2DDouble CKymEEGHeadViewGC::HeadCentre(int b) const
{
    // b = 2 is even and not below 2, which gives a quarter of the width and three quarters of the
    // height: bottom left.
    return wxPoint2DDouble((b % 2 == 0 ? 0.25 : 0.75) * m_w, (b < 2 ? 0.25 : 0.75) * m_h);
}

wxPoint2DDouble CKymEEGHeadViewGC::DotCentre(int b, float x, float y) const
{
    const wxPoint2DDouble centre = HeadCentre(b);
    return ProjectElectrodeFromAbove(centre.m_x, centre.m_y, RadiusX() * 0.75, RadiusY(), x, y);
}

void CKymEEGHeadViewGC::Draw(wxGraphicsContext& gc)
{
    gc.SetFont(GetFont(), *wxBLACK);
    if (!m_channels)
        return;
    // The owner may have put in a shorter list; without the padding the indexed accesses below
    // would run past its end.
    while (m_labels.size() <= LABEL_LEGEND_MAX)
        m_labels.Add(wxEmptyString);
    m_labels[LABEL_LEGEND_MAX] = FormatCLocale("%g ", static_cast<double>(m_power_scale));
    const double rx = RadiusX();
    const double ry = RadiusY();
    const wxBitmap& head = GetEEGHeadPicture();
    // RadiusY is 0.2 of the height, so a top head spans 0.25 - 0.24 = 0.01 to 0.49 of it and stays
    // within its quadrant.
    for (int b = 0; b < 4; ++b)
    {
        const wxPoint2DDouble c = HeadCentre(b);
        if (head.IsOk())
            gc.DrawBitmap(head, c.m_x - rx, c.m_y - 1.2 * ry, 2.0 * rx, 2.4 * ry);
        gc.DrawText(m_labels[static_cast<size_t>(b)], c.m_x - 0.25 * m_w, c.m_y - 0.25 * m_h);
    }
    gc.SetPen(*wxTRANSPARENT_PEN);
    // A second pass, so that the dots lie on top of the pictures and labels.
    for (int b = 0; b < 4; ++b)
    {
        for (const CMontageChannelData& trace : *m_channels)
        {
            // A trace that cannot be shown has no value to put on the head.
            if (!trace.HasTrace())
                continue;
            gc.SetBrush(*wxTheBrushList->FindOrCreateBrush(MakeHeatColour(trace.GetValue(b), m_power_scale)));
            const wxPoint2DDouble at = DotCentre(b, trace.m_active_position[0], trace.m_active_position[1]);
            wxGraphicsPath dot = gc.CreatePath();
            dot.AddCircle(at.m_x, at.m_y, DOT_RADIUS);
            gc.FillPath(dot);
        }
    }
    const wxBitmap& bar = GetEEGColourBar();
    // Without a bar its width counts as 0, and the two legend texts meet around the middle.
    const double bw = bar.IsOk() ? bar.GetWidth() : 0.0;
    const double bh = bar.IsOk() ? bar.GetHeight() : 0.0;
    double tw = 0.0, th = 0.0;
    gc.GetTextExtent(m_labels[LABEL_LEGEND_MIN], &tw, &th);
    if (bar.IsOk())
        gc.DrawBitmap(bar, (m_w - bw) * 0.5, m_h - th * 0.5 - std::floor(bh / 2.0) - 5.0, bw, bh);
    gc.DrawText(m_labels[LABEL_LEGEND_MIN], (m_w - bw) * 0.5 - tw - 2.0, m_h - th - 5.0);
    gc.DrawText(m_labels[LABEL_LEGEND_MAX], (m_w + bw) * 0.5 + 2.0, m_h - th - 5.0);
}
