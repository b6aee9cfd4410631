#pragma once
// The adaptive beat detector of an ECG (or other pulsatile) signal: large where the
// signal changes steeply for several successive samples, small elsewhere, and deaf
// to isolated jumps far larger than the signal's usual steps. The computed-channel
// function of that name carries one; the analyses drive a zeroed one on the stack.
#include <cstdint>

struct CBeatDetector
{
    // Detector state, all zero at the start and never reset.
    float m_x_prev = 0.0f;
    float m_d0 = 0.0f, m_d1 = 0.0f, m_d2 = 0.0f, m_d3 = 0.0f; // absolute steps, d3 newest
    float m_y1 = 0.0f, m_y2 = 0.0f;                            // previous output (twice)
    int32_t m_accepted = 0;                                    // accepted-sample count
    float m_jump_limit = 0.0f;                                 // steps above it are skipped
    int32_t m_skipped = 0;                                     // samples skipped in a row
};

// One detector step: takes x into the state and returns the detection value. A sample
// whose step from the last accepted one exceeds the jump limit is not taken and the
// previous value is returned, unless the sample before it was skipped too: then the
// signal stayed there, and the change is taken.
double UpdateBeatDetector(CBeatDetector& detector, double x);
