/*
 * Keeps one settings record, created on the first call and shared by reference.
 */
#include "data/GazePointData.h"

CGazeDisplaySettings& CGazePointData::DisplaySettings()
{
    static CGazeDisplaySettings settings;
    return settings;
}
