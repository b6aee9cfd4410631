#pragma once
// The function families of computed channels. Each family builds the functions of the
// types and sub-types it owns and answers null for every other definition; the
// factory (BuildOnlineFunction) asks the families in a fixed order and falls back to
// the generic function. A family's Provides answers whether it has a function of its
// own for a type and sub-type, without building one.
#include <cstdint>
#include <memory>

class CCompChannelSettings;
class CKymOnlineGenericFn;

// Copy, integral, derivative, filters, cyclic measurements, digital inputs, time
// shift and event-marker line.
bool ProvidesSignalFunction(int32_t type, int32_t sub);
std::unique_ptr<CKymOnlineGenericFn> BuildSignalFunction(CCompChannelSettings& definition);

// Functions that compile a formula: arithmetic, multipoint calibration, cross-time.
bool ProvidesExpressionFunction(int32_t type, int32_t sub);
std::unique_ptr<CKymOnlineGenericFn> BuildExpressionFunction(CCompChannelSettings& definition);

// Respiratory, cardiovascular, calibration and sensor functions, and the result
// channels of the online calculations.
bool ProvidesSensorFunction(int32_t type, int32_t sub);
std::unique_ptr<CKymOnlineGenericFn> BuildSensorFunction(CCompChannelSettings& definition);

// Gain telegraph, table spirometers, EEG power, EMG, biofeedback, baseline, reaction
// time, envelope and pulse functions. Asked before the sensor family: for function
// type 4 it answers only when the extra parameters choose one of its spirometers.
bool ProvidesSecondFunction(int32_t type, int32_t sub);
std::unique_ptr<CKymOnlineGenericFn> BuildSecondFunction(CCompChannelSettings& definition);
