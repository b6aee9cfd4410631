#pragma once
// The palette of default trace colours.
#include <wx/colour.h>

inline constexpr int PALETTE_COLOUR_COUNT = 32;
extern const wxColour PALETTE_COLOURS[PALETTE_COLOUR_COUNT];

// Entry index of PALETTE_COLOURS for 0 to 31; blue (0, 0, 255) for any other
// index. The pointer stays valid for the whole run; callers copy the colour.
const wxColour* GetPaletteColour(int index);
