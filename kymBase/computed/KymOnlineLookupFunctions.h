#pragma once
// Channel functions that read a sensor value off a constant table: temperature
// linearisation and the pulse oximeter's oxygen partial pressure.
#include "computed/KymOnlineSourcedFn.h"

#include <array>

// Function type 21, sub-types 2 and below: degrees C (or F) from a sensor reading
// (source 1 × slope + offset) through a 51-entry table, interpolated between whole
// degrees and truncated to hundredths. Sub-type 1 uses the second voltage table,
// 2 the resistance table, every other the first voltage table.
class CKymOnlineTemperature : public CKymOnlineSourcedFn
{
public:
    explicit CKymOnlineTemperature(CCompChannelSettings& definition);
    ~CKymOnlineTemperature() override;

    float Calculate(const float* frame) override;
    // The temperature of a calibrated reading c (the table walk starts where the
    // last one ended).
    double Linearise(float c);

    // A table in single precision (readings are single precision), followed by the
    // entry that ends every upward walk.
    using CTable = std::array<float, 52>;

private:
    const CTable* m_table;
    bool m_falling;       // resistance table: values fall as the temperature rises
    int32_t m_index = 25; // where the next walk starts
    double m_result = 0.0;
    float m_lower = 0.0f; // table values around the last reading
    float m_upper = 0.0f;
    int32_t m_fahrenheit; // trunc(parameter 1)
    float m_slope;        // parameter 2
    float m_offset;       // parameter 3
};

// Function type 22, sub-types other than 2: arterial oxygen partial pressure (mmHg)
// from the saturation in percent (source 1), interpolated in the dissociation table
// and held at its ends.
class CKymOnlinePulseOximetryData : public CKymOnlineSourcedFn
{
public:
    explicit CKymOnlinePulseOximetryData(CCompChannelSettings& definition) : CKymOnlineSourcedFn(definition) {}
    ~CKymOnlinePulseOximetryData() override;

    float Calculate(const float* frame) override;
    float CalculateValue(float saturation) override;

private:
    float m_lower = 0.0f;
    float m_upper = 0.0f;
    float m_result = 0.0f;
};
