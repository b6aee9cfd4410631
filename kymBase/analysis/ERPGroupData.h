#pragma once
// One group of event-related potential epochs: which of them the user picked, the
// epochs themselves, and the baseline-corrected average of the picked ones with its
// extremes.
#include <cstdint>
#include <vector>

#include "analysis/ERPEpoch.h"
#include "analysis/ERPSettings.h"
#include "foundation/SampleStore.h"

class CERPGroupData
{
public:
    // The parameter vector of one group.
    static constexpr size_t PARAMETER_COUNT = 19;
    enum
    {
        PARAM_MAXIMUM = 1,      // of the average in the search window
        PARAM_MAXIMUM_TIME = 2, // ms after the trigger
        PARAM_MINIMUM = 3,
        PARAM_MINIMUM_TIME = 4,
        PARAM_MAX_MINUS_MIN = 5,
        PARAM_FIRST_CURSOR = 6  // value of the average at cursor k (1..6) at 4 + 2k, its time at 5 + 2k
    };
    // The running extremes of an empty search window (they stand in the parameters then).
    static constexpr double EMPTY_WINDOW_MAXIMUM = -10000000.0;
    static constexpr double EMPTY_WINDOW_MINIMUM = 10000000.0;

    // Averages the picked epochs of `group` (indices outside the epochs are skipped),
    // each less its baseline, over the length of the group's first epoch, and measures
    // the average: its extremes in the search window with their times, and its value
    // at each cursor strictly inside the first epoch. `parameters` becomes 19 values
    // (0 where nothing was measured). False, with the parameters all 0, when the group
    // has no epochs, when no picked index names one, or when the rate is not above 0.
    static bool CalculateParameters(CERPGroupData& group, const CERPSettings& settings,
                                    std::vector<double>& parameters, double rate);

    std::vector<int32_t> m_picked;
    std::vector<CERPEpoch> m_epochs;
    CSampleStore m_average;
    float m_largestDeviation = 0.0f;  // largest baseline-corrected sample of a picked epoch
    float m_smallestDeviation = 0.0f;
    float m_averageMin = 0.0f;
    float m_averageMax = 0.0f;
};
