#pragma once
// The names of the integral's reset modes, by mode code (0 to 4), translated
// when first asked for. Shared by every list that offers the modes.
#include <wx/arrstr.h>

const wxArrayString& IntegralResetModeNames();
