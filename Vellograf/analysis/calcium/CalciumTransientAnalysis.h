#pragma once
// The numbers of the calcium-transient window: its parameter tables, and the
// transients of a selection of one displayed channel found by the slope of the
// signal and measured by CAutoMarkCalculation::CalculateCalciumParameters. No
// window here.
#include "analysis/AutoMarkCalculation.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

class COfflineCalcData;

constexpr int32_t CALCIUM_PARAMETER_COUNT = 24;
// Entries of a result row the window reads beyond its columns.
enum CalciumRowValue : int32_t
{
    CAV_TICKED = 0,
    CAV_FREQUENCY = 2,
    CAV_MAX = 3,
    CAV_PERIOD = 12,
    CAV_BASELINE = 23,
    CAV_FOOT = 25,
    CAV_STEEPEST_RISE = 26,
    CAV_PEAK = 27,
    CAV_STEEPEST_FALL = 28,
};
// Stored settings: 8 doubles.
constexpr size_t CALCIUM_SETTING_COUNT = 8;

const wxString* CalciumTitles();     // full names
const wxString* CalciumShortNames(); // column titles
const std::vector<wxString>& CalciumUnits();
const int32_t* CalciumDecimals();
const wxString& CalciumHelpPage();

struct SCalciumSignals
{
    CAutoMarkQueue derivative; // the smoothed derivative, as long as the samples
    float largest = 0.0f;      // its extremes; never below / above 0
    float smallest = 0.0f;
};
SCalciumSignals CalciumSignals(const CAutoMarkQueue& x, float rate);

struct SCalciumTransients
{
    int32_t start = 0; // analysed samples [start, end)
    int32_t end = 0;
    float upper = 0.0f; // the detection thresholds used
    float lower = 0.0f;
    CAutoMarkIndices peaks; // empty when none was found
    // One row per transient; without one, a single row measured at the middle.
    std::vector<std::vector<double>> rows;
};

// The thresholds: the derivative's extremes over [first, min(end, n)) divided by
// the sensitivity (below 1 taken as 1).
void CalciumThresholds(const CAutoMarkQueue& derivative, int32_t first, int32_t end, double sensitivity,
                       float& upper, float& lower);

// The transients between the cursor positions (the smaller raised to 0; with the
// larger below it, or both negative, the whole of x). Periods: to the previous
// peak; the first row takes the second's; one transient or none: -1. Where x holds
// neighbouring blocks, [floor, ceiling) is the block the cursors lie in: a transient
// whose window would reach over its edge is no row.
SCalciumTransients FindCalciumTransients(const COfflineCalcData& record, const CAutoMarkQueue& x,
                                         const CAutoMarkQueue& derivative, float rate, double cursor1,
                                         double cursor2, int32_t floor = 0, int32_t ceiling = INT32_MAX);

// The window the graph and the average take: cycle samples starting a third of
// them before the peak, not before sample 0.
int32_t CalciumWindowStart(double peak, int32_t cycleLength);

// The report: the selection's start, duration and stop, then per row its three
// decay fits (numbers in the C locale).
wxString CalciumReport(const wxDateTime& start, double duration, const std::vector<std::vector<double>>& rows);

// The average-cycle file: "Average Cycle Export ", "Sampling Speed: R" (whole),
// "Ca Concentration", the values one a line ("%g", the first after a blank),
// an empty line; CR LF line ends, UTF-8, written atomically. False, with error
// saying why, when there is no average or the file could not be written.
bool WriteCalciumAverage(const wxString& path, float rate, const std::vector<double>& average, wxString& error);
