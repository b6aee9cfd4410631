#pragma once
// Drives the macro page as a user does: clicks its buttons (only enabled
// ones), picks an operation, a step or a macro, and reads the step list.
#include "macros/MacroSetupDialog.h"
#include "macros/MacroStepList.h"
#include "prefs/PrefDialog.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/listbox.h>

#include <vector>

// The macro page of a preferences dialog, null for another dialog.
inline CMacroSetupDialog* MacroPageOf(wxDialog* dialog)
{
    auto* prefs = dynamic_cast<CPrefDialog*>(dialog);
    return prefs ? prefs->GetMacroPage() : nullptr;
}

// Clicks the page's button; a disabled button cannot be clicked (false).
inline bool ClickPageButton(CMacroSetupDialog* page, int id)
{
    wxButton* button = page->GetButton(id);
    if (!button)
    {
        ADD_FAILURE() << "the page has no button " << id;
        return false;
    }
    if (!button->IsThisEnabled() || !button->IsEnabled())
        return false;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
    return true;
}

// Picks the operation (a step kind) in the operations list.
inline void ChooseOperation(CMacroSetupDialog* page, int kind)
{
    wxListBox* list = page->GetOperationsList();
    list->SetSelection(kind);
    wxCommandEvent event(wxEVT_LISTBOX, list->GetId());
    event.SetEventObject(list);
    event.SetInt(kind);
    list->ProcessWindowEvent(event);
}

// Clicks line `index` of the step list.
inline void ClickStepLine(CMacroSetupDialog* page, int index)
{
    CMacroStepList* list = page->GetStepList();
    list->SetSelection(index);
    wxListEvent event(wxEVT_LIST_ITEM_SELECTED, list->GetId());
    event.SetEventObject(list);
    event.m_itemIndex = index;
    list->ProcessWindowEvent(event);
}

// Picks macro `index` in the "Current Macro" box.
inline void ChooseMacro(CMacroSetupDialog* page, int index)
{
    wxComboBox* box = page->GetMacroChoice();
    box->SetSelection(index);
    wxCommandEvent event(wxEVT_COMBOBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(index);
    box->ProcessWindowEvent(event);
}

inline std::vector<wxString> StepLines(CMacroSetupDialog* page)
{
    std::vector<wxString> lines;
    for (unsigned i = 0; i < page->GetStepList()->GetCount(); ++i)
        lines.push_back(page->GetStepList()->GetString(i));
    return lines;
}

inline std::vector<wxString> MacroChoices(CMacroSetupDialog* page)
{
    std::vector<wxString> names;
    for (unsigned i = 0; i < page->GetMacroChoice()->GetCount(); ++i)
        names.push_back(page->GetMacroChoice()->GetString(i));
    return names;
}
