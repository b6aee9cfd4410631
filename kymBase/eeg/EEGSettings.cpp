/*
 * Defines the shared EEG globals; the start values here and in ResetEEGSettings must match.
 */
#include "eeg/EEGSettings.h"

int32_t g_eeg_reference_channel = -1;
int32_t g_eeg_display_kind = EEG_DISPLAY_KIND_POWER;
bool g_eeg_percent_change = false;

void ResetEEGSettings()
{
    g_eeg_reference_channel = -1;
    g_eeg_display_kind = EEG_DISPLAY_KIND_POWER;
    g_eeg_percent_change = false;
}
