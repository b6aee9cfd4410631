#pragma once
// The drawing of one output's protocol that the stimulator page previews: the
// record's protocol turned into a line of points whose coordinates are already
// fractions of the plot area (x from 0 at the start of the drawn protocol, y from
// the bottom level of the scale), with the top and bottom of that scale for the
// axis and the status text that goes with it.
//
// No toolkit window is touched; the caller draws the points and shows the texts.
#include <cstdint>
#include <vector>

#include <wx/string.h>

class CDacChannelSettings;
struct DacOutputCapabilities;

struct OutputPreviewPoint
{
    double x = 0.0;
    double y = 0.0;
};

class COutputPreview
{
public:
    // What the caller does with the result.
    enum Outcome
    {
        // Hand the points to the chart, set the axis (and the status text when
        // HasStatus).
        DRAW_SERIES,
        // Clear the chart window only (its last series stays stored) and set the
        // axis; no new series.
        CLEAR_CHART,
        // Too few custom entries: the chart, the axis and the status text keep
        // what they show.
        KEEP,
        // The protocol has no length or no frequency to draw: the chart is
        // cleared and the status text says why (GetStatus); the axis stays.
        REFUSED
    };

    // Most levels one preview turns into (more only to finish a repetition).
    static constexpr size_t SAMPLE_LIMIT = 10000;
    // A repetition is simulated whole; beyond this many levels the buffer stops
    // growing, so that a protocol of very long pulses cannot take the memory.
    static constexpr size_t SAMPLE_HARD_LIMIT = 4000000;

    // Derives the record's dependent values and clamps it (CDacChannelSettings::
    // Update, whose result CustomValuesChanged gives), then draws it by its mode.
    // Leaves in the record what Update changes, and for SquareWave the time-off
    // level and for Triangle the inter-train duration that the drawing sets.
    Outcome Compute(CDacChannelSettings& record);

    Outcome GetOutcome() const { return m_outcome; }
    const std::vector<OutputPreviewPoint>& GetPoints() const { return m_points; }
    // The levels of the sample simulation, one per time step (empty for the
    // other drawings).
    const std::vector<float>& GetSamples() const { return m_samples; }
    double GetTop() const { return m_top; }
    double GetBottom() const { return m_bottom; }
    bool HasStatus() const { return m_has_status; }
    const wxString& GetStatus() const { return m_status; }
    // Update changed a stored custom value (Custom_Time_Voltage clamps its
    // pairs): the table shows the stored pairs again.
    bool CustomValuesChanged() const { return m_custom_changed; }

    // The time step of a record, in seconds, as a 32-bit float (the quotients of
    // the simulation are taken in that precision).
    static float TimeStep(const CDacChannelSettings& record);

private:
    void DrawCustomTimeVoltage(const CDacChannelSettings& r, float dt);
    void DrawCustomVoltage(const CDacChannelSettings& r);
    void DrawS1S2S3(const CDacChannelSettings& r);
    void DrawSine(const CDacChannelSettings& r);
    void DrawBurst(const CDacChannelSettings& r);
    void DrawAudio(const CDacChannelSettings& r);
    void SimulateSamples(CDacChannelSettings& r, float dt);
    void Refuse(const wxString& why);
    void SetStatus(const wxString& text);
    // bottom and top from the lowest and highest level, 5 % of the span added on
    // either side; the divisor is the whole span.
    void ScaleWithMargin(double lo, double hi);
    // The custom tables' scale: the output's range when every level is the same.
    void ScaleCustom(double lo, double hi, const DacOutputCapabilities& cap);
    double Y(double level) const;
    void Add(double x, double y) { m_points.push_back({x, y}); }

    Outcome m_outcome = KEEP;
    std::vector<OutputPreviewPoint> m_points;
    std::vector<float> m_samples;
    double m_top = 0.0;
    double m_bottom = 0.0;
    double m_divisor = 1.0;
    bool m_has_status = false;
    wxString m_status;
    bool m_custom_changed = false;
};
