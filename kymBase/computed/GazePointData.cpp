#include "computed/GazePointData.h"

CGazeDisplaySettings& CGazePointData::DisplaySettings()
{
    static CGazeDisplaySettings settings;
    return settings;
}

double CGazePointData::TrackerTimeAtBlockStart(const wxDateTime& blockStart) const
{
    if (m_samples.empty())
        return 0.0;
    double lead = 0.0;
    if (m_start_time.IsValid() && blockStart.IsValid())
        lead = (m_start_time - blockStart).GetMilliseconds().ToDouble() / 1000.0;
    return static_cast<double>(m_samples.front().m_time) - (lead + static_cast<double>(m_time_offset));
}
