#pragma once
// Inputs of the analysis tests: sample queues and analysis records from plain numbers.
#include "analysis/AutoMarkCalculation.h"
#include "analysis/OfflineCalcData.h"

#include <vector>

inline CAutoMarkQueue ToQueue(const std::vector<double>& values)
{
    CAutoMarkQueue q;
    for (double v : values)
        q.push_back(static_cast<float>(v));
    return q;
}

inline COfflineCalcData Record(const std::vector<double>& parameters)
{
    COfflineCalcData record;
    record.m_parameters = parameters;
    return record;
}
