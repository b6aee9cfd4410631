#pragma once
// Mode lists of the stimulator windows: a read-only combo box whose entries
// carry their mode code as client data, so a list that skips modes an output
// does not offer still yields the right code.
#include <cstdint>

class wxComboBox;
class wxWindow;

// A read-only combo box holding the first five names with no codes, "Off"
// shown, until the first output is selected.
wxComboBox* CreateStimulatorModeList(wxWindow* parent, int id);
// Clears the list and appends every offered mode, ascending by code.
void FillStimulatorModeList(wxComboBox* list, uint32_t offeredModes);
// Selects the entry of the code; with no such entry the list has no selection.
void SelectStimulatorMode(wxComboBox* list, int code);
// The code of the selected entry; of the first entry without a selection; -1
// for an empty list or entries without codes.
int GetChosenStimulatorMode(const wxComboBox* list);
