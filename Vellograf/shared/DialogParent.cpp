/*
 * Walks the toolkit's top-level windows from the newest back to find a shown modal dialog, else
 * takes the application's top window. Dialogs being deleted are passed over, since they would take
 * a new child down with them.
 */
#include "shared/DialogParent.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/toplevel.h>

wxWindow* DialogParent()
{
    // The latest one open is the innermost of nested set-ups.
    for (auto it = wxTopLevelWindows.rbegin(); it != wxTopLevelWindows.rend(); ++it)
        if (auto* dialog = dynamic_cast<wxDialog*>(*it);
            dialog && dialog->IsModal() && dialog->IsShown() && !dialog->IsBeingDeleted())
            return dialog;
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

wxWindow* DialogParent(wxWindow* near)
{
    wxWindow* top = near ? wxGetTopLevelParent(near) : nullptr;
    return top && top->IsShownOnScreen() && !top->IsBeingDeleted() ? top : DialogParent();
}
