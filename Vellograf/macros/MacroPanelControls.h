#pragma once
// What the macro step panels share: indices read from a step (which come from
// files and may name no entry), colours written as text, the number fields'
// width and the panels' one warning.
#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>

class CMacroObject;
class wxCheckBox;
class wxChoice;
class wxSpinCtrl;
class wxWindow;

// Selects the entry at index, or leaves the choice without a selection when
// no entry has that index (asking the toolkit for it would assert).
void SelectMacroIndex(wxChoice* choice, int32_t index);
// index when it names one of count entries, else 0.
int32_t MacroIndexOrZero(int32_t index, size_t count);
// The colour database's name of the colour, in lower case, or "rgb(r, g, b)".
wxString MacroColourText(const wxColour& colour);
// A spin control of the step panels: arrow keys, 80 pixels times the scale
// factor wide unless a width is given.
wxSpinCtrl* NewMacroSpin(wxWindow* parent, int id, int minimum, int maximum, int initial, int width = 80);
// The warning box of the step panels: the text, "Message", OK, centred.
void ShowMacroPanelWarning(wxWindow* parent, const wxString& text);

// The switch steps (digital outputs, gas ports): int 0 the mask to turn on,
// int 1 the mask to turn off, box i for bit i of each. A step with fewer than
// two ints leaves the boxes as they are; storing writes exactly the two masks.
void LoadMacroSwitchMasks(const CMacroObject& step, wxCheckBox* const* on, wxCheckBox* const* off, size_t count);
void StoreMacroSwitchMasks(CMacroObject& step, wxCheckBox* const* on, wxCheckBox* const* off, size_t count);
// "Parameter1" ... "Parameter4", the entries of the parameter choices.
wxArrayString MacroParameterChoiceNames();
