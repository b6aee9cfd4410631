// The stimulator page's preview: the current record's protocol drawn into the
// page's chart, with its axis and the status line (the drawing itself is
// COutputPreview's).
#include "prefs/StimPrefPanel.h"

#include "charts/AxisPanel.h"
#include "charts/XYDataChart.h"

#include <wx/intl.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

namespace
{
constexpr int MODE_AUDIO = 16;
// The preview series is a polyline of the thinnest pen.
constexpr int PREVIEW_SERIES_STYLE = 2;
constexpr uint32_t CAPABILITY_CURRENT = 0x10000;
} // namespace

void CStimPrefPanel::UpdatePreview()
{
    if (!m_current)
        return;
    CDacChannelSettings& r = *m_current;
    const COutputPreview::Outcome outcome = m_preview.Compute(r);
    // The stored pairs were limited: the table shows what the output will play.
    if (m_preview.CustomValuesChanged() && r.m_mode == CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE)
        FillCustomTimeVoltageTable();
    if (r.m_mode == MODE_AUDIO)
    {
        wxSpinCtrlDouble* frequency = DoubleField(ROW_FREQUENCY);
        if (frequency && frequency->GetValue() != static_cast<double>(r.m_frequency))
            frequency->SetValue(r.m_frequency);
    }
    if (outcome == COutputPreview::KEEP)
        return;
    if (m_preview.HasStatus() && m_status->GetLabel() != m_preview.GetStatus())
    {
        m_status->SetLabel(m_preview.GetStatus());
        Layout();
    }

    m_preview_points.clear();
    if (outcome == COutputPreview::DRAW_SERIES)
    {
        const std::vector<OutputPreviewPoint>& points = m_preview.GetPoints();
        m_preview_points.reserve(points.size());
        for (const OutputPreviewPoint& p : points)
            m_preview_points.push_back({p.x, p.y});
    }
    // Modes without a drawing, and refused protocols, leave an empty chart.
    m_series_colours.assign(1, *wxBLUE);
    m_series_flags.assign(1, PREVIEW_SERIES_STYLE);
    m_chart->SetData({&m_preview_points}, m_series_colours, m_series_flags);
    if (outcome == COutputPreview::REFUSED)
        return;

    const wxString title = (m_capabilities & CAPABILITY_CURRENT) ? _("mA") : m_amplitude_unit;
    m_axis->SetAxis(title, m_preview.GetTop(), m_preview.GetBottom(), CAxisPanel::AXIS_VERTICAL, 4, false,
                    wxT("%g"), *wxBLACK);
}
