#pragma once
// The blood-pressure analysis of a displayed stretch, apart from its window: the
// prepared signals of up to four pressure channels and an ECG, and the cycle
// calculation between two cursors that turns them into one 149-value result row,
// one mark label and one waveform per cycle. The analysis window owns one of each;
// tests and benchmarks drive them without a display.
#include "analysis/AutoMarkCalculation.h"

#include <wx/string.h>

#include <array>
#include <functional>
#include <vector>

class COfflineCalcData;

constexpr size_t BP_PRESSURE_CHANNELS = 4;

// Every queue holds the display's N samples in the channel's units, index 0 the
// first sample of the display; the queues of a pressure channel that is not chosen
// are empty.
struct CBPSignals
{
    std::array<CAutoMarkQueue, BP_PRESSURE_CHANNELS> raw;
    std::array<CAutoMarkQueue, BP_PRESSURE_CHANNELS> smoothed;
    std::vector<CAutoMarkQueue> slope = std::vector<CAutoMarkQueue>(BP_PRESSURE_CHANNELS); // dP/dt
    CAutoMarkQueue ecg;
    CAutoMarkQueue second, third, fourth; // successive derivatives of channel 1's dP/dt

    void Clear();
    // From the raw queues: the centred moving average of half-width h of each chosen
    // channel (the h samples at each end copied, no mean when 2h >= N), its smoothed
    // derivative, and the second to fourth derivatives of channel 1.
    void Prepare(int32_t halfWidth, float rate);
};

// Centred moving average of 2h + 1 samples; the first and last h samples are copied.
void SmoothCentred(const CAutoMarkQueue& raw, int32_t halfWidth, CAutoMarkQueue& out);

struct CBPCycleResults
{
    CAutoMarkIndices bounds;                  // the feet of the upstrokes between the cycles
    std::vector<double> onsets;               // the upstrokes' onsets, one per bound (fractional samples)
    int32_t cycle_count = -1;                 // bounds - 1 (-1: none found)
    std::vector<std::vector<double>> rows;    // 149 values per cycle
    std::vector<wxString> labels;             // the marks' texts inside each cycle
    std::vector<CAutoMarkQueue> waveforms;    // raw pressure 1 from each cycle's first sample, at most
                                              // graph_length and 60 s / RateMin samples
    int32_t graph_length = 0;                 // the longest cycle plus 10 %, in samples
    float upper = 0.0f, lower = 0.0f;         // detection thresholds used
};

struct CBPSelection
{
    int32_t cursor1 = -1, cursor2 = -1; // display-sample cursors; -1 absent
    float rate = 0.0f;
    int32_t display_length = 0;
    bool use_derivative = true;
    float derivative_max = 0.0f, derivative_min = 0.0f; // extremes of the quick dP/dt
    int32_t cycle_lead = 5;                            // samples before a trough a cycle starts
    // The marks' texts in [first, end), joined; none: no labels.
    std::function<wxString(int32_t, int32_t)> label_of;
};

// Finds the cycles of the stretch between the cursors (both absent: the whole
// display) and measures each: a cycle runs from the foot of one upstroke to the foot
// of the next (FindPressurePulses), both inside the stretch, so a cycle cut by a cursor
// is none. Its heart rate and cycle duration are the time from one upstroke's onset to
// the next. The rows, labels, waveforms and graph length are replaced, and with no
// whole cycle emptied (false). Values read from marks carry over from cycle to cycle.
// Without pressure channel 1 nothing happens (false).
// The heart rate (entry 2) and cycle duration (entry 5) of a measured result row whose
// cycle lasts `samples` from one upstroke's onset to the next: one clock for both.
constexpr size_t BP_HEART_RATE_SLOT = 2;
constexpr size_t BP_CYCLE_DURATION_SLOT = 5;
void SetBPCycleTiming(std::vector<double>& row, double samples, double rate);

// How far on either side of a stretch its pulses are judged among their neighbours:
// the longest cycle the lowest rate allows, between 2 s and 10 s.
int32_t BPSearchContext(const COfflineCalcData& record, float rate);

bool CalculateBPCycles(const COfflineCalcData& record, const CBPSignals& signals, const CBPSelection& selection,
                       CBPCycleResults& out);
