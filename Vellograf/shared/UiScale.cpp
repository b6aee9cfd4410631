/*
 * Holds the scale shared by the windows; 144 dpi gives 1.5.
 */
#include "shared/UiScale.h"

float ui_scale_factor = 1.0f;
wxSize default_control_size(80, -1);
int default_control_width = 80;

float ScaleFactorForDpi(int dpi)
{
    return dpi > 0 ? static_cast<float>(dpi) / 96.0f : 1.0f;
}
