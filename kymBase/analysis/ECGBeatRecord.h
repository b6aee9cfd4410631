#pragma once
// One beat of the ECG analysis's beat pass: where its R peak is, the eight screening
// parameters the ECG module sets its artefact limits on, and where the beat came from.
// The beat pass ends its record vector with two summary rows (block and beat number
// -1): the smallest and the largest value of each parameter over all beats so far.
#include <cstdint>

struct ECGBeatRecord
{
    // Slots of m_parameters.
    enum
    {
        HEART_RATE = 0,  // beats/min
        R_AMPLITUDE,     // x[R] - baseline, counted downward on a lead whose complexes point down
        ACTIVITY,        // sum of the absolute steps of the beat window
        NOISE,           // root of the summed squared distances from the baseline
        MINIMUM,         // baseline - smallest sample of the window
        P_AMPLITUDE,     // largest sample of the P window - baseline
        T_AMPLITUDE,     // largest sample of the T window - baseline
        RR_CHANGE,       // this R-R interval - the previous one, ms
        PARAMETER_COUNT
    };

    int32_t m_status = 0;       // 1 when found; the ECG module marks exclusions
    int32_t m_r_index = 0;      // sample index of the R peak in the block's channel
    double m_parameters[PARAMETER_COUNT] = {};
    double m_block_start = 0.0; // s
    double m_time = 0.0;        // s, R index / rate + the block's time offset
    int32_t m_block_number = 0;
    int32_t m_beat_number = 0;  // 1, 2, 3 ... within one block's pass
    // The R-R interval of this beat (to the next) is above twice the block's median:
    // it spans beats that were not found, and heart rate and R-R series leave it out.
    bool m_rr_gap = false;
    // No beat follows this one in its stretch: its own R-R interval is unknown. Its
    // heart rate is that of the interval that ends at it (its R-R change 0), which
    // the heart rate of its group does not count twice.
    bool m_rr_unknown = false;
    // The first cycle of its stretch: the stretch had no beat for this long before it
    // (s), longer than the R-R intervals allow, a gap like one between beats; the last
    // cycle likewise after it, up to the end of the stretch. 0: no such gap.
    double m_silent_before = 0.0;
    double m_silent_after = 0.0;
};
