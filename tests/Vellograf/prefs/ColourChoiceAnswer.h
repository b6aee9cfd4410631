#pragma once
// Answers the toolkit's colour chooser with a colour, as a user picking it and
// pressing OK. The chooser reads its colour back from its native widget after the
// modal run, so the colour is set there; the toolkit's own functions are found in
// the running process, and the tests need no toolkit headers beyond wxWidgets.
#include "Vellograf/frame/DialogAnswers.h"

#include <wx/colordlg.h>

#include <dlfcn.h>

inline CDialogAnswers::Answer PickColour(const wxColour& colour)
{
    return [colour](wxDialog* dialog) {
        struct SRgba
        {
            double red, green, blue, alpha;
        };
        using FSelection = void* (*)(void*);
        using FSetColour = void (*)(void*, const SRgba*);
        static const auto selection_of =
            reinterpret_cast<FSelection>(dlsym(RTLD_DEFAULT, "gtk_color_selection_dialog_get_color_selection"));
        static const auto set_colour =
            reinterpret_cast<FSetColour>(dlsym(RTLD_DEFAULT, "gtk_color_selection_set_current_rgba"));
        auto* chooser = dynamic_cast<wxColourDialog*>(dialog);
        if (!chooser || !selection_of || !set_colour || !chooser->GetHandle())
            return static_cast<int>(wxID_CANCEL);
        const SRgba rgba{colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0, 1.0};
        set_colour(selection_of(chooser->GetHandle()), &rgba);
        chooser->GetColourData().SetColour(colour);
        return static_cast<int>(wxID_OK);
    };
}
