#pragma once
// One block of a closed small-animal chamber: how fast O2 fell and CO2 rose while
// the chamber was shut (slopes per minute) and their ratio.
#include <wx/datetime.h>
#include <wx/string.h>

#include <cstdint>

struct CChamberGasResult
{
    wxDateTime m_start_time;
    float m_ratio = 0.0f;         // CO2 rise / O2 fall
    int32_t m_chamber = 0;
    wxString m_name;
    float m_o2_fall = 0.0f;       // -(O2 slope)
    float m_co2_rise = 0.0f;      // CO2 slope
    int32_t m_barometric_pressure = 0;
};
