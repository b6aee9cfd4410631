#pragma once
// The macro an experiment event runs. An event names it by its position in the
// document's macro list and by its name; a position goes stale when macros are
// deleted or moved, so the name decides, and a macro that is gone runs nothing
// rather than whichever macro took its place.
#include "data/Event.h"
#include "macros/MacroVector.h"

#include <vector>

// The position of the macro that an event with this action and macro name runs, or
// -1 for none: with a name, the macro of that name (the one at the action's position
// when several share it), -1 when no macro has it; without one (events of older
// files), the macro at the position, -1 outside the list or for an action that runs
// no macro.
int FindEventMacro(int32_t action, const wxString& macroName, const std::vector<CMacroVector>& macros);
// The same over the macros' names, in list order.
int FindEventMacro(int32_t action, const wxString& macroName, const std::vector<wxString>& macroNames);

// Brings the events that run a macro in line with the list: one without a macro name
// takes the name of the macro at its position; one with a name takes the position of
// the macro of that name and keeps name and position when the list has no such macro.
// Returns how many events name a macro the list does not hold.
int LinkEventMacros(std::vector<CEvent>& events, const std::vector<CMacroVector>& macros);
