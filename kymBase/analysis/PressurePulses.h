#pragma once
// The pulses of a pressure channel: where each upstroke starts, for the cycles of the
// blood-pressure analyses (a stretch between cursors, and the stretches of a block).
//
// A cycle runs from the foot of one upstroke to the foot of the next. Taking the
// lowest sample between two threshold crossings instead, as a trough search does,
// lets the cycle start jump to the dip before a dicrotic wave whenever that dip is as
// low as the foot; and a threshold hysteresis that needs a steep fall between two
// beats runs a small pulse, whose fall is gentle, into the beat after it.
#include "analysis/AutoMarkCalculation.h"

#include <cstdint>
#include <vector>

struct CPressurePulse
{
    int32_t foot = 0;    // the lowest sample just before the upstroke: where the cycle starts
    double onset = 0.0;  // where the tangent at the steepest rise meets the foot's level
                         // (fractional samples): the time the cycle lengths are measured by
    int32_t peak = 0;    // the top of the upstroke
};

struct CPulseSearch
{
    // Thresholds on the crossing signal: the slope (dP/dt) or the pressure itself.
    float upper = 0.0f, lower = 0.0f;
    bool on_slope = true;
    // The stretch whose pulses are wanted: feet in [start, end]. Up to `context`
    // samples on either side are read as well, so that a pulse is judged among its
    // neighbours wherever the stretch begins.
    int32_t start = 0, end = 0;
    int32_t context = 0;
    float rate = 0.0f;
};

// An upstroke is a rise of the slope above `upper` (on the pressure: of the pressure
// above `upper` after it fell to `lower`); its foot is the lowest sample where the
// rise began. A rise whose foot lies within 0.6 of the local cycle after the foot of
// the pulse before, that rises less than half as high and stays below that pulse's
// peak, is that pulse's dicrotic wave when no other rise came between them; a rise of
// less than an eighth of the typical upstroke (the upper quartile) is noise. Every
// other rise is a pulse, however small. `slope` is the smoothed derivative of the
// pressure (value k the slope from k to k + 1); both queues cover the same samples.
// A foot the search could not see begin (at the start of what it reads) is left out.
std::vector<CPressurePulse> FindPressurePulses(const CAutoMarkQueue& pressure, const CAutoMarkQueue& slope,
                                               const CPulseSearch& search);
