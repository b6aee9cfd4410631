// Mode lists carrying their codes.
#include "shared/StimulatorModeList.h"

#include "channels/StimulatorModes.h"

#include <wx/combobox.h>

#include <cstdint>

wxComboBox* CreateStimulatorModeList(wxWindow* parent, int id)
{
    wxArrayString first;
    // StimulatorModeNames must hold at least these five names.
    for (int code = 0; code < 5; ++code)
        first.Add(StimulatorModeNames[code]);
    auto* list = new wxComboBox(parent, id, StimulatorModeNames[0], wxDefaultPosition, wxDefaultSize, first,
                                wxCB_READONLY);
    return list;
}

void FillStimulatorModeList(wxComboBox* list, uint32_t offeredModes)
{
    list->Clear();
    for (const StimulatorMode code : ListStimulatorModes(offeredModes))
        list->Append(StimulatorModeNames[code], reinterpret_cast<void*>(static_cast<intptr_t>(code)));
}

namespace
{
// Entries of the initial list carry no code.
int CodeOf(const wxComboBox* list, unsigned int item)
{
    if (!list->HasClientUntypedData())
        return -1;
    return static_cast<int>(reinterpret_cast<intptr_t>(list->GetClientData(item)));
}
}   // namespace

void SelectStimulatorMode(wxComboBox* list, int code)
{
    for (unsigned int item = 0; item < list->GetCount(); ++item)
        if (CodeOf(list, item) == code)
        {
            list->SetSelection(static_cast<int>(item));
            return;
        }
    list->SetSelection(wxNOT_FOUND);
}

int GetChosenStimulatorMode(const wxComboBox* list)
{
    // An empty list has no item 0 to fall back on below.
    if (list->GetCount() == 0)
        return -1;
    const int selection = list->GetSelection();
    return CodeOf(list, selection == wxNOT_FOUND ? 0u : static_cast<unsigned int>(selection));
}
