#pragma once
// The user picks entry `index` of a choice: the selection and its event.
#include <wx/choice.h>

inline void ChooseEntry(wxChoice* choice, int index)
{
    choice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(index);
    choice->ProcessWindowEvent(event);
}
