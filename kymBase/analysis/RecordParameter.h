#pragma once
// Numeric parameter k of an analysis record, 0 when the record holds fewer (a record
// read from an older or damaged file may be short).
#include "analysis/OfflineCalcData.h"

#include <cstddef>

inline double RecordParameter(const COfflineCalcData& record, size_t k)
{
    return k < record.m_parameters.size() ? record.m_parameters[k] : 0.0;
}
