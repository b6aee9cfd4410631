#include "foundation/Colours.h"

const wxColour PALETTE_COLOURS[PALETTE_COLOUR_COUNT] = {
    wxColour(128, 0, 0),     wxColour(0, 0, 128),     wxColour(0, 128, 0),    wxColour(0, 0, 255),
    wxColour(255, 0, 0),     wxColour(9, 49, 69),     wxColour(16, 120, 150), wxColour(64, 64, 0),
    wxColour(0, 64, 64),     wxColour(64, 0, 0),      wxColour(64, 0, 64),    wxColour(32, 0, 0),
    wxColour(0, 32, 0),      wxColour(0, 0, 32),      wxColour(150, 0, 150),  wxColour(0, 96, 96),
    wxColour(96, 0, 96),     wxColour(128, 128, 0),   wxColour(0, 128, 128),  wxColour(128, 128, 0),
    wxColour(128, 128, 128), wxColour(0, 128, 255),   wxColour(0, 255, 128),  wxColour(255, 0, 128),
    wxColour(128, 0, 255),   wxColour(64, 0, 255),    wxColour(0, 64, 255),   wxColour(255, 0, 64),
    wxColour(32, 0, 32),     wxColour(32, 32, 0),     wxColour(0, 32, 32),    wxColour(32, 32, 32),
};

const wxColour* GetPaletteColour(int index)
{
    // The toolkit's stock blue is a GUI resource; an own constant of the same
    // value also serves programs and tests without a display.
    static const wxColour blue(0, 0, 255);
    if (index < 0 || index >= PALETTE_COLOUR_COUNT)
        return &blue;
    return &PALETTE_COLOURS[index];
}
