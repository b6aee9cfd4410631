/*
 * Draws the latest electrode impedances on a head seen from above. SetChannels collects the
 * channels that have a head position and notes the data module's channel generation.
 * UpdateImpedances averages the live samples into whole-number labels, and Draw places those
 * labels on the picture. The list holds bare channel pointers, so UpdateImpedances checks the
 * generation first and drops the list when it is stale; Draw reads just the stored labels and
 * positions.
 */
#include "eeg/KymEEGHeadImpedanceView.h"

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "channels/HardwareChannel.h"
#include "foundation/CFormat.h"
#include "shared/MainWinChView.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float IMPEDANCE_NO_POSITION = 1000.0f;
constexpr int IMPEDANCE_MEAN_FUNCTION = 5;
}

CKymEEGHeadImpedanceView::CKymEEGHeadImpedanceView(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                                   const wxSize& size, long style)
    : CEEGHeadCanvas(parent, id, pos, size, style)
{
}

int CKymEEGHeadImpedanceView::SetChannels(const CMainWinChView* view)
{
    m_electrodes.clear();
    // Noted with the pointers gathered below, so a later rebuild of the channels shows up as a
    // different number.
    m_generation = DisplayState().m_channel_generation;
    if (view)
    {
        for (const Dspl_Channel_info& entry : view->m_chart_channels)
        {
            CDisplayChannel* channel = entry.m_display_channel;
            CChannelUnitsSettings* settings = channel ? channel->GetSettings() : nullptr;
            const CHardwareChannel* hardware = settings ? settings->GetHardwareChannel() : nullptr;
            if (!hardware)
                continue;
            const float* position = hardware->GetElectrodePosition();
            // The negated test drops NaN as well as 1000 and above; `>=` would let NaN through.
            if (!(position[0] < IMPEDANCE_NO_POSITION))
                continue;
            CElectrode electrode;
            electrode.m_channel = channel;
            electrode.m_x = position[0];
            electrode.m_y = position[1];
            electrode.m_z = position[2];
            electrode.m_label = channel->GetTitle();
            m_electrodes.push_back(electrode);
        }
    }
    Refresh();
    return 0;
}

bool CKymEEGHeadImpedanceView::IsStale() const
{
    // An empty list holds no pointers and so is never stale.
    return !m_electrodes.empty() && m_generation != DisplayState().m_channel_generation;
}

void CKymEEGHeadImpedanceView::UpdateImpedances()
{
    // Never read channels the data module has freed.
    if (IsStale())
        m_electrodes.clear();
    wxString scratch;
    for (CElectrode& electrode : m_electrodes)
    {
        const float mean = electrode.m_channel->CalculateFunctionValue(true, IMPEDANCE_MEAN_FUNCTION, scratch, 1);
        // Adding 0 turns the -0 of a small negative mean into 0, which prints without a sign.
        electrode.m_impedance = std::isfinite(mean) ? std::trunc(mean) + 0.0f : 0.0f;
        // 12.7 is cut to 12 and prints "12"; a NaN or infinite mean prints "0". %g keeps six
        // digits, so 1234567 would read "1.23457e+06".
        electrode.m_label = FormatCLocale("%g", static_cast<double>(electrode.m_impedance));
    }
    Refresh();
}

void CKymEEGHeadImpedanceView::Draw(wxGraphicsContext& gc)
{
    gc.SetFont(GetFont(), *wxBLACK);
    if (m_electrodes.empty())
        return;
    // The head keeps its own proportions, as large as the pane allows and
    // centred in it: a pane docked wide and low (above the video pane)
    // squashed a stretched head and its electrode sites.
    const wxBitmap& picture = GetEEGHeadPicture();
    // The fallback of 1 keeps the divisions below from dividing by zero.
    const double pw = picture.IsOk() && picture.GetWidth() > 0 ? picture.GetWidth() : 1.0;
    const double ph = picture.IsOk() && picture.GetHeight() > 0 ? picture.GetHeight() : 1.0;
    // The tighter direction decides: a 100 x 100 picture in a 400 x 100 pane gets scale 1 and a
    // left margin of 150.
    const double scale = std::min(m_w / pw, m_h / ph);
    const double w = pw * scale, h = ph * scale;
    const double left = 0.5 * (m_w - w), top = 0.5 * (m_h - h);
    const double cx = left + 0.5 * w;
    const double cy = top + 0.45 * h;
    const double rx = w * static_cast<double>(0.8f) * 0.5;
    const double ry = h * static_cast<double>(0.7f) * 0.5;
    gc.DrawBitmap(picture, left, top, w, h);
    gc.DrawText(wxT("Gnd"), cx, cy - 0.85 * ry);
    for (const CElectrode& electrode : m_electrodes)
    {
        const wxPoint2DDouble at = ProjectElectrodeFromAbove(cx, cy, rx, ry, electrode.m_x, electrode.m_y);
        gc.DrawText(electrode.m_label, at.m_x, at.m_y);
    }
}
