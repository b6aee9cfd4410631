#pragma once
// Action-potential analysis of one displayed channel: the derivative and the
// thresholds the detection runs on, the action potentials of a selection (one
// window of samples and one 49-value vector each, measured by
// CAutoMarkCalculation::CalculateCycleParameterTable), the cursor values of one
// action potential, the average of the ticked ones and its text export, and the
// tables the results sheet and the help page show. No toolkit window: the action
// potential analysis window calls these.
#include "analysis/AutoMarkCalculation.h"

#include <wx/string.h>

#include <cstdint>
#include <vector>

class COfflineCalcData;

// Columns of the results table (elements 0 .. 29 of a vector).
inline constexpr int AP_COLUMN_COUNT = 30;
// Numeric settings of the record, P0 .. P18.
inline constexpr size_t AP_SETTING_COUNT = 19;

// Elements of a vector the window and the graphs read or write.
enum ActionPotentialElement : size_t
{
    APE_TICKED = 0,
    APE_NUMBER = 1,
    APE_TIME = 2, // the peak start's time, s
    APE_PERIOD = 3,
    APE_FREQUENCY = 4,
    APE_MAXIMUM = 5,
    APE_RISE_TIME = 20,
    APE_BASELINE = 24,
    APE_CURSOR1 = 26, // 26 .. 29: C1-S, C2-S, C2-C1, Cmaxmin
    APE_CURSOR2 = 27,
    APE_CURSOR_SPAN = 28,
    APE_CURSOR_RANGE = 29,
    APE_PEAK = 32,
    APE_PRE_MAX_SLOPE_AT = 33, // 33 .. 36
    APE_PEAK_START = 37,
    APE_RECOVERY_AT = 38, // 38 .. 40
    APE_WINDOW_START = 41,
    APE_PEAK_STOP = 42,
    APE_PLATEAU_AT = 43,
    APE_ONSET = 44,
    APE_BLOCK = 45,
};

// Column tables, AP_COLUMN_COUNT entries each, built (and translated) once.
const wxString* ActionPotentialTitles();
const wxString* ActionPotentialShortNames();
const std::vector<wxString>& ActionPotentialUnits();
const int32_t* ActionPotentialDecimals();
// The "Algorithms" page.
const wxString& ActionPotentialHelpPage();
// Items of the peak-start (P6) and peak-stop (P7) drop-downs.
std::vector<wxString> ActionPotentialPeakStartRules();
std::vector<wxString> ActionPotentialPeakStopRules();

struct SActionPotentialSignals
{
    CAutoMarkQueue derivative; // 0 below sample 10, else (S(h) - S(h-3)) * rate / 9, S a 3-sample sum
    float largest = 0.0f;      // never below 0
    float smallest = 0.0f;     // never above 0
    float upper = 0.0f;        // thresholds: the extremes / P1
    float lower = 0.0f;
};
SActionPotentialSignals ActionPotentialSignals(const CAutoMarkQueue& x, float rate, double sensitivity);

struct SActionPotentialSelection
{
    int32_t start = 0; // analysed samples [start, end)
    int32_t end = 0;
    CAutoMarkIndices peaks;              // every peak found
    std::vector<int32_t> numbers;        // per AP: its place among the peaks, from 1
    std::vector<int32_t> window_starts;  // per AP
    std::vector<CAutoMarkQueue> windows; // per AP, cut at the end of the data
    std::vector<std::vector<double>> rows;
    int32_t longest = 0; // 1.2 x the window length, samples
    // The windows would hold more than AP_MAX_WINDOW_SAMPLES samples in all: nothing
    // was analysed (a long "Cycle Duration" over many peaks would exhaust memory).
    bool too_large = false;
    // Potentials left out because their window would run on past the end of their
    // block (or of the data).
    int32_t past_end = 0;
};
inline constexpr int64_t AP_MAX_WINDOW_SAMPLES = int64_t{1} << 28;

// The action potentials between the two cursor positions (the smaller one is the
// start, at least 0; an end below the start, or beyond the data, is the end of the
// data). Every peak is analysed after the first P18 are skipped, the last one too
// unless the selection ends before its potential falls; element 1 holds the AP's
// place among the peaks and 45 block 0. Refused (too_large, no rows) when the windows
// would exceed AP_MAX_WINDOW_SAMPLES in all. Where x holds neighbouring blocks,
// [floor, ceiling) is the block the cursors lie in: no window starts before it. An AP
// whose window would run on past that block, or past the data, is not analysed
// (counted in past_end).
SActionPotentialSelection FindActionPotentials(const COfflineCalcData& record, const CAutoMarkQueue& x,
                                               const SActionPotentialSignals& signals, float rate, double cursor1,
                                               double cursor2, int32_t floor = 0, int32_t ceiling = INT32_MAX);

// Elements 26 .. 29 from cursor offsets c1, c2 (from the window start): the times
// from the onset (element 44, 0 when it was not found) to each cursor, their
// difference, and the range of the window samples in [c1, c2) (0 when none lies
// there).
void SetActionPotentialCursorValues(std::vector<double>& row, const CAutoMarkQueue& window, int32_t c1, int32_t c2,
                                    float rate);
// The cursor offset element 26 or 27 stands for, -1 when that element is not above 0.
int32_t ActionPotentialCursorOffset(const std::vector<double>& row, int cursor, float rate);
// The default offset of cursor k (1, 2): k thirds of the way from the peak to the
// peak stop.
int32_t ActionPotentialDefaultCursor(const std::vector<double>& row, int cursor);

struct SActionPotentialAverage
{
    // `length` entries: the mean of the ticked windows' samples xs + k for k below
    // common - xs, 0 beyond. With nothing ticked there is nothing to average: every
    // entry is NaN (a blank, not a value).
    std::vector<double> trace;
    int32_t common = 0; // the smaller of xe and the shortest window
    int32_t ticked = 0;
};
SActionPotentialAverage AverageActionPotentials(const std::vector<CAutoMarkQueue>& windows,
                                                const std::vector<bool>& ticked, int32_t xs, int32_t xe,
                                                int32_t length);

// An empty line, then one entry per line ("%g", C locale; a NaN entry an empty
// line), CR LF line ends; written atomically. False with `error` when nothing to
// write or the file could not be written.
bool WriteActionPotentialAverage(const wxString& path, const std::vector<double>& trace, wxString& error);
