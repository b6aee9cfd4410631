#include "computed/GazePointData.h"

CGazeDisplaySettings& CGazePointData::DisplaySettings()
{
    static CGazeDisplaySettings settings;
    return settings;
}
