#pragma once
// The pictures of the advanced calculations: where the user puts the two cursors
// on the waveform of each mode, with the measured quantities marked. Drawn, not
// loaded, at the sizes the dialog lays out (scale 1).
#include <wx/bitmap.h>

// Mode 0 spirometry (600 x 160), 1 ECG (568 x 152), 2 blood pressure (600 x 160),
// 3 peak analysis (400 x 184).
wxBitmap AdvancedCalcDiagram(int mode);
