#pragma once
// The result store of one online calculation (pressure-volume loop, blood pressure,
// metabolic cart, mixing chamber, OSB, closed chamber). The data module owns one per
// kind; the recording block builds its calculation objects from the stores that are
// switched on. Only the fields the recording block reads are here so far.
#include <cstdint>

class CKymOnlineCalcData
{
public:
    // Kinds.
    static constexpr int32_t KIND_PV_LOOP = 1;
    static constexpr int32_t KIND_BP_FIRST = 2;
    static constexpr int32_t KIND_BP_LAST = 9;
    static constexpr int32_t KIND_METABOLIC_CART = 10;
    static constexpr int32_t KIND_MIXING_CHAMBER = 11;
    static constexpr int32_t KIND_OSB = 12;
    static constexpr int32_t KIND_CLOSED_CHAMBER = 13;

    int32_t m_kind = 0;
    int32_t m_switched_on = 0;
    double m_sampling_rate = 0.0;
};
