#pragma once
// The name tables of macro steps and their editor, and the help pages of the
// step kinds. Filled once at start-up, before a user-interface language is
// chosen, so that they keep the program's own texts; all but the stimulator
// names are read-only afterwards. The kind names are beside the step record
// (g_macroStepKindNames, MacroObject.h).
#include "macros/MacroObject.h"

#include <wx/string.h>

#include <cstddef>

inline constexpr size_t MACRO_OPERATION_COUNT = 4;
inline constexpr size_t MACRO_COLOUR_COUNT = 9;
inline constexpr size_t MACRO_DISPLAY_COUNT = 2;
inline constexpr size_t MACRO_COMPARISON_COUNT = 3;
inline constexpr size_t MACRO_STIMULATOR_COUNT = 32;
inline constexpr size_t MACRO_STIM_PARAMETER_COUNT = 20;
inline constexpr size_t MACRO_WINDOW_COUNT = 4;

// 0 "equals", 1 "inc by", 2 "dec by", 3 "Column #".
extern const wxString g_macroOperationNames[MACRO_OPERATION_COUNT];
// 0 "Black" ... 7 "White", 8 "Spreadsheet".
extern const wxString g_macroColourNames[MACRO_COLOUR_COUNT];
// 0 "Monitor", 1 "MU-NIVO".
extern const wxString g_macroDisplayNames[MACRO_DISPLAY_COUNT];
// "=", ">", "<" (never translated).
extern const wxString g_macroComparisonSigns[MACRO_COMPARISON_COUNT];
// 0 "Fire", 1 "Off", 2 "Load from File", 3 "Pulse Amplitude" ... 19 "Calibrate Stim".
extern const wxString g_macroStimParameterNames[MACRO_STIM_PARAMETER_COUNT];
// "Main Window", "Analysis Window", "XY Window", "FFT Window" (never translated).
extern const wxString g_macroWindowNames[MACRO_WINDOW_COUNT];

// The names of stimulator outputs 0 to 31: "Stim 1" ... "Stim 32" until the
// connected devices give their outputs' titles. Written on the user-interface
// thread only (SetMacroStimulatorNames).
extern wxString g_stimulatorNames[MACRO_STIMULATOR_COUNT];
// How many stimulators the editors offer: 4 until a device with outputs is found.
extern int g_numStimulators;
// The titles of the outputs the devices found, output 0 first: each non-empty
// title below 32 replaces that output's name; the number of stimulators becomes
// the number of titles (when there is at least one).
void SetMacroStimulatorNames(const wxArrayString& titles);
// Back to "Stim 1" ... "Stim 32" and 4 stimulators, as at start-up.
void ResetMacroStimulatorNames();

// One HTML page per step kind, and the page of the macro page itself.
extern const wxString g_macroHelpPages[MACRO_KIND_COUNT];
extern const wxString g_macroPageHelp;
// The help page of a step kind; the macro page's help for a kind outside 0 to 15.
const wxString& MacroHelpPage(int kind);

// The entry of a table, or the empty string for an index outside it (indices
// come from files and are never trusted).
template <size_t N>
const wxString& MacroTableEntry(const wxString (&table)[N], long index)
{
    static const wxString none;
    return index >= 0 && static_cast<size_t>(index) < N ? table[index] : none;
}
