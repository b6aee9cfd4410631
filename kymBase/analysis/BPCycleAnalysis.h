#pragma once
// The blood-pressure analysis of a displayed stretch, apart from its window: the
// prepared signals of up to four pressure channels and an ECG, and the cycle
// calculation between two cursors that turns them into one 149-value result row,
// one mark label and one waveform per cycle. The analysis window owns one of each;
// tests and benchmarks drive them without a display.
#include "analysis/AutoMarkCalculation.h"
#include "analysis/PressurePulses.h"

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
    CAutoMarkIndices bounds;                  // the feet of the upstrokes found
    std::vector<double> onsets;               // the upstrokes' onsets, one per bound (fractional samples)
    std::vector<size_t> cycles;               // per row: the bound it starts from (the next ends it)
    int32_t cycle_count = -1;                 // rows (-1: no upstroke found)
    std::vector<CPressureArtifact> artifacts; // stretches left out
    std::vector<std::vector<double>> rows;    // 149 values per cycle
    std::vector<wxString> labels;             // the marks' texts inside each cycle
    std::vector<CAutoMarkQueue> waveforms;    // raw pressure 1 from each cycle's first sample, at most
                                              // graph_length and 60 s / RateMin samples
    int32_t graph_length = 0;                 // the longest cycle plus 10 %, in samples
    float upper = 0.0f, lower = 0.0f;         // detection thresholds used (the last)
};

struct CBPSelection
{
    int32_t cursor1 = -1, cursor2 = -1; // display-sample cursors; -1 absent
    float rate = 0.0f;
    int32_t display_length = 0;
    // The first sample that may be read: where the block the stretch lies in begins.
    int32_t floor = 0;
    bool use_derivative = true;
    int32_t cycle_lead = 5;                            // samples before a foot a cycle starts
    // The pressures a circulation makes in pressure 1's units (BPPhysiologicalRange).
    CPressureRange range;
    // The marks' texts in [first, end), joined; none: no labels.
    std::function<wxString(int32_t, int32_t)> label_of;
};

// The time (entry 1), heart rate (entry 2) and cycle duration (entry 5) of a measured
// result row whose cycle starts at the upstroke's onset `onset` (samples; below 0: the
// time stays) and lasts `samples` to the next onset: one clock for all three.
constexpr size_t BP_TIME_SLOT = 1;
constexpr size_t BP_HEART_RATE_SLOT = 2;
constexpr size_t BP_CYCLE_DURATION_SLOT = 5;
void SetBPCycleTiming(std::vector<double>& row, double onset, double samples, double rate);

// How far on either side of a stretch its pulses are judged among their neighbours:
// the longest cycle the lowest rate allows, between 2 s and 10 s.
int32_t BPSearchContext(const COfflineCalcData& record, float rate);

// The physiological pressures in a channel of `units` (mmHg, kPa, cmH2O, as written in
// any case); none for units that are no pressure (a pulse wave).
CPressureRange BPPhysiologicalRange(const wxString& units);

// How long the stretches left out by one or more calculations were, in all and by kind.
struct CBPLeftOut
{
    double total = 0.0;                // seconds, each sample counted once
    std::array<double, 4> by_kind{};   // seconds, indexed by EPressureArtifact; they add up to total
    void Add(const std::vector<CPressureArtifact>& artifacts, float rate);
    // For the status line: "12.5 s left out: 8.0 s flush, 4.5 s without a pulse"; empty
    // when nothing was. On a pulse wave (no `pressure`) what would flush a pressure line
    // is a step (a sensor moved, taken off or put back).
    wxString Text(bool pressure = true) const;
};

// Finds the cycles of the stretch between the cursors (both absent: the whole
// display) and measures each: a cycle runs from the foot of one upstroke to the foot
// of the next (FindPressurePulses), both inside the stretch, so a cycle cut by a cursor
// is none; nor is one that crosses a stretch left out (a flush, a line without a pulse,
// a pressure out of range) or lasts longer than the lowest rate allows. Its time, heart
// rate and cycle duration count from the upstroke's onset. The rows, labels, waveforms
// and graph length are replaced, and with no whole cycle emptied (false). Values read
// from marks carry over from cycle to cycle. Without pressure channel 1 nothing
// happens (false).
bool CalculateBPCycles(const COfflineCalcData& record, const CBPSignals& signals, const CBPSelection& selection,
                       CBPCycleResults& out);
