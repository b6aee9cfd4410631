#pragma once
// The protocol modes of an analog output: codes 0 "Off" to 20 "Heater", their
// names, and the mask by which an output's driver says which of them it offers.
// Every stimulator window lists modes the same way: ordered by code, only those
// offered, each entry carrying its code (never its position).
#include <cstdint>
#include <vector>

#include <wx/string.h>

using StimulatorMode = int32_t;

constexpr int STIMULATOR_MODE_COUNT = 21;
// Only the low 21 bits of an output's offered modes mean anything.
constexpr uint32_t STIMULATOR_MODE_MASK = 0x1FFFFF;

// Index = mode code; translated once, when the program starts.
extern const wxString StimulatorModeNames[STIMULATOR_MODE_COUNT];

// The name of a code; empty outside 0 to 20.
wxString GetStimulatorModeName(int code);
// Whether an output with these offered modes offers the code.
bool OffersStimulatorMode(uint32_t offeredModes, int code);
// The codes offered, in ascending order (what a mode list shows).
std::vector<StimulatorMode> ListStimulatorModes(uint32_t offeredModes);
