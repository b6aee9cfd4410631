#pragma once
// The pulses of a pressure channel, or of a pulse wave: where each upstroke starts, for
// the cycles of the blood-pressure analyses (a stretch between cursors, and the
// stretches of a block), and the stretches that hold no pulse to measure.
//
// Detection follows the slope-sum design of arterial-pressure onset detectors: the
// rising slopes of the lightly smoothed pressure are summed over 128 ms, and a pulse is
// a rise of that sum above a share of the level of the recent pulses (a median of the
// last eight, never one maximum, which one flush would set). A change between two
// samples far larger than its neighbours (a sensor switched on, a converter wrapping
// round its range, the edges of a calibration square wave) adds nothing to the sum.
#include "analysis/AutoMarkCalculation.h"

#include <cstdint>
#include <vector>

struct CPressurePulse
{
    int32_t foot = 0;    // the lowest sample just before the onset: where the cycle's samples start
    double onset = 0.0;  // where the tangent at the steepest rise meets the level the rise
                         // began from (fractional samples): the cycle's time, which its
                         // duration and rate count from
    int32_t peak = 0;    // the top of the upstroke
};

// What a stretch left out holds.
enum class EPressureArtifact : int32_t
{
    Flush,      // a rise far steeper or higher than the recent pulses, until they come back
    Flat,       // no pulse: the pressure stays within a twentieth of a pulse for a second
    OutOfRange, // a pressure beyond what a circulation makes
    Steps,      // changes between two samples more often than any heart beats (a
                // calibration square wave)
};

struct CPressureArtifact
{
    int32_t first = 0, last = 0; // samples, both in the stretch
    EPressureArtifact kind = EPressureArtifact::Flat;
};

// The pressures a circulation makes, in a channel's units; a pulse wave in arbitrary
// units has none, and no sample of it is out of range.
struct CPressureRange
{
    bool checks = false;
    float lowest = 0.0f, highest = 0.0f;
};

struct CPulseSearch
{
    // True: detect on the slope sum; false: on the rise of the pressure itself within
    // the last 128 ms.
    bool on_slope = true;
    // A pulse rises above the level of the recent pulses divided by this (taken as 1
    // below 1; one that is no positive number finds nothing).
    double sensitivity = 5.0;
    // The stretch whose pulses are wanted: feet in [start, end]. Up to `context`
    // samples on either side, and at least a minute, are read as well, so that a pulse
    // is judged among its neighbours wherever the stretch begins.
    int32_t start = 0, end = 0;
    int32_t context = 0;
    // Nothing before this sample is read (where a block begins).
    int32_t floor = 0;
    float rate = 0.0f;
    // The highest heart rate (bpm): steps closer together than its cycle are a square
    // wave. 0: 1000 a minute.
    double rate_max = 0.0;
    CPressureRange range;
};

struct CPulseFindings
{
    std::vector<CPressurePulse> pulses;       // feet in [start, end], in order
    std::vector<CPressureArtifact> artifacts; // stretches left out, cut to [start, end]
    float threshold = 0.0f;                   // the last detection threshold used
    // Whether a cycle from `from` to `to` (feet) crosses a stretch left out.
    bool Crosses(int32_t from, int32_t to) const;
    // What of these findings lies in [start, end]: the pulses whose feet do, the
    // stretches left out cut to it.
    CPulseFindings Part(int32_t start, int32_t end) const;
};

// An upstroke is a rise of the detection signal above the threshold; its onset is where
// the tangent at its steepest rise meets the level it rose from. The limits that tell a
// pulse from the rest are the recent pulses' levels and their own timing, never the
// intervals between them: a rise of less than an eighth of the recent pulses, or a small
// one much slower than they rise, is noise; a rise within two upstroke times of a
// pulse's onset is more of it (or, where that pulse was a small rise just before this
// full one, the pulse itself); soon after a pulse (within three upstroke times of its
// peak) a rise that starts before the pressure fell back by half is more of it, and the
// first small rise out of its fall is its dicrotic wave; a small rise straight out of a
// steep drop is the pressure recovering. A flush (far steeper than the pulses, or holding
// the pressure above them, or rising far slower) starts a stretch left out until the
// pulses are back; so do a second without a pulse, pressures out of range and steps
// faster than any heart beats. Every other rise is a pulse, however small.
CPulseFindings FindPressurePulses(const CAutoMarkQueue& pressure, const CPulseSearch& search);
