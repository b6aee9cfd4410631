#pragma once
// Small control helpers shared by the preference pages.
#include <wx/choice.h>

// A value the choice does not list selects nothing, so that saving can tell
// an untouched unknown value from a choice the user made.
inline void SelectIfListed(wxChoice* choice, int index)
{
    choice->SetSelection(index >= 0 && index < static_cast<int>(choice->GetCount()) ? index : wxNOT_FOUND);
}

// The selection, or the stored value when nothing is selected.
inline int SelectionOr(const wxChoice* choice, int stored)
{
    const int selection = choice->GetSelection();
    return selection == wxNOT_FOUND ? stored : selection;
}
