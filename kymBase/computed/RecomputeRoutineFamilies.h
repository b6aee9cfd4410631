#pragma once
// The families of block-wise recomputation routines. Each answers the routine for a
// function type and sub-type it owns, or an empty routine; the pass asks the routine
// table first (CComputedChannelRoutines, where callers may install their own) and
// then the families in turn.
#include "computed/ComputedChannelRoutines.h"

#include <cstdint>

// Integral, derivative, beat detector, QRS rate, gain telegraph, correct response,
// biofeedback score; expressions, calibration, ECG leads, template correlation,
// stress, cross-time and baseline; filters, notch, band and HRV power, EMG.
CRecomputeRoutine FindSignalRecomputeRoutine(int32_t type, int32_t sub);

// Digital inputs, event markers, workload, eye tracking, online-calculation results;
// spirometry, syringe and mixing-chamber volumes, breath gases, RER; power, pulse
// oximetry, linear volume, sonomicrometry, template match, time shift, window filter
// and temperature.
CRecomputeRoutine FindPhysiologyRecomputeRoutine(int32_t type, int32_t sub);

// The routine for a type and sub-type: the installed one, else a family's; empty when
// none exists.
CRecomputeRoutine FindRecomputeRoutine(int32_t type, int32_t sub);
