#pragma once
// The head map of the EEG display: four small heads seen from above, one for each
// of the four values of the current display kind (for power: alpha, beta, theta
// and delta), in the quadrants (value 0 top left, 1 top right, 2 bottom left,
// 3 bottom right). On each head every trace of the current montage is a dot at
// its active electrode, coloured by its value on the blue-to-red heat scale, with
// the scale's legend along the bottom edge. Sites are placed as the impedance view
// places them: nose up, the left ear on the viewer's left.
//
// The trace list belongs to the owner, who keeps it alive while the view shows it.
#include "eeg/EEGHeadCanvas.h"

#include <wx/arrstr.h>

#include <vector>

class CMontageChannelData;

class CKymEEGHeadViewGC : public CEEGHeadCanvas
{
public:
    // Label list: the four heads, then the legend's minimum and maximum.
    static constexpr size_t LABEL_LEGEND_MIN = 4;
    static constexpr size_t LABEL_LEGEND_MAX = 5;
    static constexpr double DOT_RADIUS = 5.0;

    CKymEEGHeadViewGC(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize, long style = 0);

    // Shows the traces (null: no heads) with value `powerScale` drawn red.
    void SetMontageChannels(const std::vector<CMontageChannelData>* channels, float powerScale);
    float GetPowerScale() const { return m_power_scale; }
    const std::vector<CMontageChannelData>* GetMontageChannels() const { return m_channels; }

    // The centre of head b (0 to 3) and the place of a site (x toward the nose,
    // y toward the left ear) on it, for the current size.
    wxPoint2DDouble HeadCentre(int b) const;
    wxPoint2DDouble DotCentre(int b, float x, float y) const;

    // The heads' labels and the legend's two texts; the owner replaces them all at
    // each calculation of the values. The legend maximum follows the power scale.
    wxArrayString m_labels;

protected:
    void Draw(wxGraphicsContext& gc) override;

private:
    double RadiusX() const { return static_cast<double>(m_compression) * m_w * 0.5 * 0.4; }
    double RadiusY() const { return m_h * 0.4 * 0.5; }

    const std::vector<CMontageChannelData>* m_channels = nullptr;
    float m_power_scale = 100.0f;
    float m_compression = 0.75f;
};
