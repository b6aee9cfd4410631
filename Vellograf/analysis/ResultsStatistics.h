#pragma once
// The statistics rows under an analysis window's results: count, mean,
// population SD, maximum and minimum of each parameter over the ticked rows
// whose value is present; and how the sheet writes a number.
#include <wx/string.h>

#include <bitset>
#include <cstdint>
#include <optional>
#include <vector>

struct SParameterStatistics
{
    int32_t count = 0;
    // Empty when no row counts: the sheet shows blanks, never a made-up number.
    std::optional<double> mean, sd, max, min;
};

// One entry per parameter 0 .. parameterCount - 1 (entry 0 stays empty).
// A row counts when ticked[row] (rows beyond `ticked` count as ticked) and
// it holds the parameter; -1 is no value for parameters in blankIfMinusOne.
// NaN and infinite values are not counted.
std::vector<SParameterStatistics> ComputeResultStatistics(const std::vector<std::vector<double>>& rows,
                                                          const std::vector<bool>& ticked, int parameterCount,
                                                          const std::bitset<256>& blankIfMinusOne);

