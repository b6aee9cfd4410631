#pragma once
// Double to 32-bit integer, truncated toward zero as a C cast would, but defined for
// every input: values beyond the range saturate at its ends and a NaN gives 0. Sample
// counts and indices computed from user settings (rate x seconds) go through here.
#include <cmath>
#include <cstdint>
#include <limits>

inline int32_t TruncateToInt32(double v)
{
    if (std::isnan(v))
        return 0;
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}
