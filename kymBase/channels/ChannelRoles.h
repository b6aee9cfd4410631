#pragma once
// What a channel seems to carry, judged by its units and title: the set-ups
// and analysis windows propose such a channel for a role before the user
// chooses one.
#include <vector>

class CChannelUnitsSettings;
class CDisplayChannel;

// A pressure: by its units (mmHg, cmH2O, kPa), or by its title ("pressure",
// or the word BP, ABP or NIBP).
bool LooksLikePressure(const CChannelUnitsSettings& channel, bool byUnits);

// The first of `channels` in mmHg, else the first in another pressure's units,
// else the first titled as a pressure; null when none is (null entries are
// passed over).
const CDisplayChannel* FindPressureChannel(const std::vector<const CDisplayChannel*>& channels);

// A pulse wave (a pulse oximeter's plethysmogram): titled PLETH, PPG or PULSE, but not
// as a rate ("Pulse rate").
bool LooksLikePulseWave(const CChannelUnitsSettings& channel);

// What the blood-pressure analysis proposes: the channel FindPressureChannel finds,
// else the first that looks like a pulse wave; null when none does.
const CDisplayChannel* FindPulsatileChannel(const std::vector<const CDisplayChannel*>& channels);

// A volume: titled as one ("volume", or the word Vol), or in units of volume
// (L, mL, uL); never a flow (units per second).
bool LooksLikeVolume(const CChannelUnitsSettings& channel);

// The first of `channels` that looks like a volume, else the first that is not
// `except`; null when none is.
const CDisplayChannel* FindVolumeChannel(const std::vector<const CDisplayChannel*>& channels,
                                         const CDisplayChannel* except);

// A breathing signal: a volume as LooksLikeVolume judges it, a channel titled as
// a respiration ("resp...", "breath...", "spiro...", "flow", "tidal"), or one in
// units of a flow (L/s, L/min, mL/s...), but none titled as a blood flow.
bool LooksLikeBreathing(const CChannelUnitsSettings& channel);

// The first of `channels` that looks like a volume, else the first that looks
// like breathing; null when none does (null entries are passed over).
const CDisplayChannel* FindBreathingChannel(const std::vector<const CDisplayChannel*>& channels);
