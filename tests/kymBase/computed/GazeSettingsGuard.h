#pragma once
// The program's one eye-tracker settings record, put back to the defaults for a
// test and restored after it, so that no test sees another's areas or offset.
#include "computed/GazePointData.h"

class CGazeSettingsGuard
{
public:
    CGazeSettingsGuard() : m_saved(CGazePointData::DisplaySettings()) { CGazePointData::DisplaySettings() = {}; }
    ~CGazeSettingsGuard() { CGazePointData::DisplaySettings() = m_saved; }
    CGazeSettingsGuard(const CGazeSettingsGuard&) = delete;
    CGazeSettingsGuard& operator=(const CGazeSettingsGuard&) = delete;

private:
    CGazeDisplaySettings m_saved;
};
