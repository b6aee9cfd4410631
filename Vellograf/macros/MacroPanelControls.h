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
class wxPanel;
class wxSpinCtrl;
class wxTextCtrl;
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
// The text steps (message, application, keyboard, stream message) keep their
// text in string 0. A step without one leaves the field as it is; storing
// writes the field's text exactly as typed, line breaks included, as the
// step's only string.
void LoadMacroText(const CMacroObject& step, wxTextCtrl* field);
void StoreMacroText(CMacroObject& step, const wxTextCtrl* field);
// A panel that is one empty text field filling it (style wxTE_MULTILINE for
// several lines), in a vertical sizer set as the panel's sizer.
wxTextCtrl* FillMacroPanelWithText(wxPanel* panel, int id, long style);

// The values the editors let a macro parameter be set to and compared with.
inline constexpr int MACRO_PARAMETER_VALUE_MIN = -100000;
inline constexpr int MACRO_PARAMETER_VALUE_MAX = 100000;

// "Parameter1" ... "Parameter4", the entries of the parameter choices.
wxArrayString MacroParameterChoiceNames();
