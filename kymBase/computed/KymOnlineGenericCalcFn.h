#pragma once
// One online calculation of a recording: it follows the current values sample by
// sample and keeps its results in its store. The calculations come with the
// computed channels; until a kind is available the factory answers null and the
// recording block runs no calculation for that store.
#include <memory>

class CKymOnlineCalcData;

class CKymOnlineGenericCalcFn
{
public:
    virtual ~CKymOnlineGenericCalcFn();
    // values: 256 current values by channel number.
    virtual void Calculate(const float* values) = 0;
};

// The calculation object for a store by its kind; null for a kind without one
// (or not available yet).
std::unique_ptr<CKymOnlineGenericCalcFn> CreateOnlineCalculation(CKymOnlineCalcData& store);
