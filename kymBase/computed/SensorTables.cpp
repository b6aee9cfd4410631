#include "computed/SensorTables.h"

namespace vgf::sensor_tables
{
double SaturatedWaterVapour(double celsius)
{
    if (!(celsius >= WATER_VAPOUR_FIRST_CELSIUS))
        return 0.0;
    // Above 40 degrees C the table has no entry; the last one is the nearest known.
    const double offset = celsius - WATER_VAPOUR_FIRST_CELSIUS;
    const std::size_t last = WATER_VAPOUR_MMHG.size() - 1;
    const std::size_t index = offset >= static_cast<double>(last) ? last : static_cast<std::size_t>(offset);
    return WATER_VAPOUR_MMHG[index];
}
} // namespace vgf::sensor_tables
