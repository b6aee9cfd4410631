#pragma once
// The one index of pressure-volume loop results, offline and online: 31
// parameters by number. Entry i of a beat's result row, of the online
// calculation's value vector and of a results table's columns all mean
// parameter i; the online calculation produces parameters 0 to 19.
//
// The titles are kept as written (marked for the catalogue): they are read
// before the user-interface language is chosen, so callers translate them
// where they show them.
#include <wx/string.h>

#include <array>
#include <cstddef>

constexpr size_t PVLoopParameterCount = 31;
constexpr size_t OnlinePVLoopParameterCount = 20;

// "Beat #(#)", "Time(sec)", "Heart Rate (HR)", ... "P@dV/dt min".
const std::array<wxString, PVLoopParameterCount>& PVLoopAnalysisColumns();
