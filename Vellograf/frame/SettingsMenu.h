#pragma once
// The settings menu built from a settings group, and its coloured markers.
#include <wx/bitmap.h>

#include <cstdint>

// The 16 by 16 marker of an aim-table icon number: a filled disc on a
// transparent background, 1 green, 2 yellow, 3 orange, 4 red; an invalid
// bitmap for any other number.
wxBitmap SettingMarkerBitmap(int32_t icon);
