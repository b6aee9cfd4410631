#pragma once
// Dialogs ask for their size at a scale of 1; the user-interface scale factor
// enlarges it, each side rounded to the nearest pixel.
#include "frame/MainFrame.h"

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
