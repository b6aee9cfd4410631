#pragma once
// Harness actions for the set-up dialogs' spin controls for doubles: typing into
// one, and the text it shows.
#include "SetupDialogHarness.h"
#include "shared/SetupDialogBase.h"

#include <wx/textctrl.h>

namespace setup_harness
{
inline Action TypeNumber(const wxString& text)
{
    return [text](wxWindow* w) {
        auto* spin = dynamic_cast<CSpinDouble*>(w);
        if (!spin)
            return false;
        spin->GetText()->SetValue(text);
        return true;
    };
}

// The text of a spin control for doubles; what Shown gives for any other control.
inline wxString ShownText(wxWindow* w)
{
    if (auto* spin = dynamic_cast<CSpinDouble*>(w))
        return spin->GetText()->GetValue();
    return Shown(w);
}
} // namespace setup_harness
