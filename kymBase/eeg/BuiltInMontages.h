#pragma once
// The 23 montages of the international 10-20 system that come with the program:
// six longitudinal bipolar, five transverse bipolar, six referential against Cz
// and six referential against the amplifier reference ("Ref"). They head the data
// module's montage list and are never saved; each reset of the list builds them
// again.
#include "eeg/EEGMontage.h"

constexpr int32_t EEG_BUILTIN_MONTAGE_COUNT = 23;

// Fills the record with built-in montage `index` (0 to 22): name, type, range 0.5
// and fresh channels; every field is overwritten. False for another index (the
// record is then unchanged).
bool BuildBuiltInMontage(int index, CEEGMontage& montage);
// Empties the list and appends the 23 built-in montages in their fixed order.
void ResetToBuiltInMontages(CEEGMontageList& montages);
