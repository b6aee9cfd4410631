#pragma once
// The words a panel shows the user: the label of its first static text that is
// on screen, empty when the panel itself is not on screen.
#include <wx/stattext.h>
#include <wx/string.h>
#include <wx/window.h>

inline wxString OnScreenText(wxWindow* panel)
{
    if (!panel || !panel->IsShownOnScreen())
        return wxString();
    for (wxWindow* child : panel->GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child); text && text->IsShownOnScreen())
            return text->GetLabel();
    return wxT("(no text)");
}
