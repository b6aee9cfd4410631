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
#include <cstdint>

constexpr size_t PVLoopParameterCount = 31;
constexpr size_t OnlinePVLoopParameterCount = 20;

// "Beat #(#)", "Time(sec)", "Heart Rate (HR)", ... "P@dV/dt min".
const std::array<wxString, PVLoopParameterCount>& PVLoopAnalysisColumns();

// Column headers (their blanks pad the narrow headers): " # ", "Time", " HR ", ...
// Kept as written except " # ", which is no word.
const std::array<wxString, PVLoopParameterCount>& PVLoopParameterShortNames();
// Decimals of each column: 0 for the beat number and the heart rate, else 3.
extern const std::array<int32_t, PVLoopParameterCount> PVLoopParameterDecimals;
// The volume units a results table can be read in (the window's choice of units).
enum : int
{
    PV_VOLUME_MICROLITRES = 0,
    PV_VOLUME_MILLILITRES = 1,
    PV_VOLUME_LITRES = 2,
};
// The unit texts for volumes in uL, mL or L (entries 9 to 21 change; the values
// do not: every quantity is in the volume channel's own unit, and the energy
// factor reads as mJ for uL, as J for mL and as kJ for L). Translated, except "#"
// and "%".
std::array<wxString, PVLoopParameterCount> PVLoopParameterUnits(int volumeUnit);
// The volume unit a channel's units text names ("L", "mL", "uL", "µL", in any
// case), -1 for any other text.
int PVVolumeUnitOf(const wxString& units);
