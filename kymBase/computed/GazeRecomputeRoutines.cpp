// Block-wise eye-tracking routines: gaze speed, area-of-interest hits and pupil
// diameter, each a step signal that holds a gaze sample's value up to that sample's
// place in the block.
#include "acquisition/AcquisitionSettings.h"
#include "channels/UnitsConverter.h"
#include "analysis/CompChannelSettings.h"
#include "computed/GazePointData.h"
#include "computed/PhysiologyRecomputeRoutines.h"

#include <wx/arrstr.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace physiology_recompute
{
namespace
{
// Places gaze samples in the block: the gaze clock's first sample sits at the gaze
// data's start relative to the block's start, moved by the user's time offset.
class CGazePlacement
{
public:
    CGazePlacement(const CGazePointData& gaze, const wxDateTime& blockStart, double rate) : m_rate(rate)
    {
        m_t0 = gaze.TrackerTimeAtBlockStart(blockStart);
    }
    // The sample index of a gaze sample's time (truncated toward zero, bounded).
    int64_t Index(float time) const
    {
        const double index = (static_cast<double>(time) - m_t0) * m_rate;
        if (!(index >= 0.0))
            return -1; // before the block (or no time at all): nothing to fill
        return static_cast<int64_t>(std::min(index, static_cast<double>(std::numeric_limits<int32_t>::max())));
    }

private:
    double m_rate;
    double m_t0 = 0.0;
};

// Writes one gaze sample's value from the filling position up to the gaze sample's
// index (at most n); the filling position then moves there.
class CStepFiller
{
public:
    explicit CStepFiller(CSampleStore& out) : m_out(out) {}
    void FillTo(int64_t index, float value)
    {
        const int64_t end = std::min<int64_t>(index, static_cast<int64_t>(m_out.size()));
        for (int64_t i = m_fill; i < end; ++i)
            m_out[static_cast<size_t>(i)] = value;
        m_fill = std::max(m_fill, index);
    }
    // After the last gaze sample: the rest of the store is 0.
    void ClearRest()
    {
        for (int64_t i = m_fill; i < static_cast<int64_t>(m_out.size()); ++i)
            m_out[static_cast<size_t>(i)] = 0.0f;
    }

private:
    CSampleStore& m_out;
    int64_t m_fill = 0;
};

// Runs value(k) for every gaze sample from the second on and fills the block with it.
template <class TValue>
int32_t FillFromGaze(CComputedChannelJob& job, TValue value)
{
    const CRoutineContext c(job);
    const CGazePointData& gaze = job.gaze;
    if (gaze.m_samples.empty())
        return 0;
    const CGazePlacement place(gaze, job.settings.GetStartTime(), c.rate);
    CStepFiller fill(c.out);
    for (size_t k = 1; k < gaze.m_samples.size(); ++k)
        fill.FillTo(place.Index(gaze.m_samples[k].m_time), value(k));
    fill.ClearRest();
    return 0;
}
} // namespace

int32_t RecalcGazeSpeed(CComputedChannelJob& job)
{
    const auto& samples = job.gaze.m_samples;
    float speed = 0.0f;
    return FillFromGaze(job, [&](size_t k) {
        const CGazeSample& a = samples[k - 1];
        const CGazeSample& b = samples[k];
        const double dt = static_cast<double>(b.m_time) - a.m_time;
        // Two samples at one time have no speed between them: the last one holds.
        if (dt != 0.0)
        {
            const double dx = static_cast<double>(b.m_screen_x) - a.m_screen_x;
            const double dy = static_cast<double>(b.m_screen_y) - a.m_screen_y;
            speed = static_cast<float>(std::sqrt(dx * dx + dy * dy) / dt);
        }
        return speed;
    });
}

int32_t RecalcPupilDiameter(CComputedChannelJob& job)
{
    const auto& samples = job.gaze.m_samples;
    const int choice = TruncToInt32(CRoutineContext(job).definition.GetParameter(1));
    float diameter = 0.0f;
    return FillFromGaze(job, [&](size_t k) {
        const CGazeSample& s = samples[k];
        if (choice == 0)
            diameter = s.m_left_pupil;
        else if (choice == 1)
            diameter = s.m_right_pupil;
        else if (choice == 2)
            diameter = static_cast<float>((static_cast<double>(s.m_left_pupil) + s.m_right_pupil) * 0.5);
        return diameter;
    });
}

int32_t RecalcGazeAOI(CComputedChannelJob& job)
{
    const CRoutineContext c(job);
    const CGazePointData& gaze = job.gaze;
    if (gaze.m_samples.empty())
        return 0;
    const int area = TruncToInt32(c.definition.GetParameter(1));
    if (area < 0 || area >= CGazePointData::AREA_COUNT ||
        CGazePointData::DisplaySettings().aoi[static_cast<size_t>(area)].m_shape == CGazeAreaOfInterest::SHAPE_NONE)
    {
        std::fill(c.out.begin(), c.out.end(), 0.0f);
        return 0;
    }
    // A copy: the user may change the areas while the block is computed.
    const CGazeAreaOfInterest aoi = CGazePointData::DisplaySettings().aoi[static_cast<size_t>(area)];
    const int mode = TruncToInt32(c.definition.GetParameter(2));
    const wxString& imageName = c.definition.m_expression;
    float imageX = -1.0f;
    float imageY = -1.0f;
    return FillFromGaze(job, [&](size_t k) {
        const CGazeSample& s = gaze.m_samples[k];
        const bool evaluated = mode == 0 || (mode == 1 && s.m_user_data.Contains(imageName));
        if (!evaluated)
            return 0.0f;
        if (s.m_user_data.Contains(wxS("IMAGE:")))
        {
            const wxArrayString pieces = wxSplit(s.m_user_data, ':', '\0');
            auto piece = [&](size_t i) { return i < pieces.size() ? wxAtoi(pieces[i]) : 0; };
            imageX = static_cast<float>(piece(1)) - gaze.m_origin_x;
            imageY = static_cast<float>(piece(2)) - gaze.m_origin_y;
        }
        if (imageX < 0.0f && imageY < 0.0f)
            return 0.0f;
        const float gazeX = gaze.m_screen_width * s.m_x - imageX;
        const float gazeY = gaze.m_screen_height * s.m_y - imageY;
        return aoi.Contains(gazeX, gazeY) ? 1.0f : 0.0f;
    });
}
} // namespace physiology_recompute
