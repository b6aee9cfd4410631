#pragma once
// Dialogs ask for their size at a scale of 1; the user-interface scale factor
// enlarges it, each side rounded to the nearest pixel.
#include "shared/UiScale.h"
#include "wx/ToolkitLeastSize.h"

#include <algorithm>
#include <cmath>

inline wxSize ScaledDialogSize(const wxSize& size)
{
    return wxSize(static_cast<int>(std::lround(size.x * ui_scale_factor)),
                  static_cast<int>(std::lround(size.y * ui_scale_factor)));
}

// A fixed pixel size of a control times the scale factor, truncated.
inline int ScaledPixels(int pixels)
{
    return static_cast<int>(pixels * ui_scale_factor);
}

// A number field's fixed width times the scale factor, widened to what the
// toolkit needs to show the number beside its arrows (GTK's spin buttons need
// more than a small fixed width, and GTK's least width for one can be more
// than the toolkit's best width).
inline void SetFieldWidth(wxWindow* field, int pixels)
{
    const int width =
        std::max({ScaledPixels(pixels), field->GetBestSize().GetWidth(), ToolkitLeastSize(field).GetWidth()});
    field->SetMinSize(wxSize(width, -1));
    field->SetSize(wxSize(width, -1));
}
