#pragma once
// The one index of blood-pressure results, offline and online: 138 parameters, each
// with a long title, a short name, a unit and a number of decimals. Entry i of every
// cycle's result row, of the online calculation's value vector and bit i of the
// results table's column mask all mean parameter i.
//
// The words are kept as written: the tables are read before the user-interface
// language is chosen, so they never depend on it (the words are marked for the
// catalogue all the same).
#include <wx/string.h>

#include <array>
#include <cstddef>
#include <cstdint>

constexpr size_t BPParameterCount = 138;
// The online calculation produces parameters 0 to 16 only.
constexpr size_t OnlineBPParameterCount = 17;
// Parameters per pressure channel, and the first one of channel k (0 to 3).
constexpr size_t BPPressureGroupSize = 26;
constexpr size_t BPPressureGroupFirst(size_t k)
{
    return 8 + BPPressureGroupSize * k;
}
// Values read from mark texts: barometric pressure, 12 temperatures, 12 activities;
// then the marks' text itself.
constexpr size_t BPMarkBarometric = 112;
constexpr size_t BPMarkTemperature1 = 113;
constexpr size_t BPMarkActivity1 = 125;
constexpr size_t BPMarkSensorCount = 12;
constexpr size_t BPMarkText = 137;

const std::array<wxString, BPParameterCount>& BPParameterTitles();
const std::array<wxString, BPParameterCount>& BPParameterShortNames();
const std::array<wxString, BPParameterCount>& BPParameterUnits();
// Decimals the results print with: none for the beat number and the heart rate, one
// for the temperatures and activities read from marks, three for the rest.
inline constexpr std::array<int32_t, BPParameterCount> BPParameterDecimals = [] {
    std::array<int32_t, BPParameterCount> d{};
    for (size_t i = 0; i < BPParameterCount; ++i)
        d[i] = (i == 0 || i == 2) ? 0 : (i >= BPMarkTemperature1 && i < BPMarkText) ? 1 : 3;
    return d;
}();
