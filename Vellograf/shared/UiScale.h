#pragma once
#include <wx/gdicmn.h>

// Process-wide size scale of the program's windows: the frame's vertical
// resolution divided by 96 (1.0 when none is known). Fixed pixel sizes are
// multiplied by it. The frame sets it; every window reads it.
extern float ui_scale_factor;
// Default width of controls (80 scaled) and the toolkit's default height.
extern wxSize default_control_size;
extern int default_control_width;
// Scale factor for a vertical resolution in dots per inch (0 or less: unknown).
float ScaleFactorForDpi(int dpi);
