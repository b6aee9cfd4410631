#pragma once
// The event-related potential analysis window's own logic, without windows: its
// column and help tables, the settings record's layout (analysis kind 10), the
// visible sample range and default cursors, the measurement of one stimulus
// class and of the difference wave into a result row, and the average export.
// The averaging itself is CERPGroupData's; the epochs come from the block pass.
//
// Result rows hold NaN where nothing was measured (an empty average, an empty
// measurement window, a cursor outside the wave): the sheet shows a blank there
// and the statistics leave it out.
#include <wx/string.h>

#include <cstdint>
#include <vector>

#include "analysis/ERPGroupData.h"
#include "analysis/ERPSettings.h"
#include "foundation/SampleStore.h"

class COfflineCalcData;

constexpr int ERP_COLUMN_COUNT = 18;
// The record's vectors: three channels, twelve texts, 26 numbers.
constexpr size_t ERP_CHANNEL_COUNT = 3;
constexpr size_t ERP_TEXT_COUNT = 12;
constexpr size_t ERP_PARAMETER_COUNT = 26;
constexpr int ERP_MAX_STIMULI = 6;
enum ERPParameterIndex : size_t
{
    ERP_SOURCE_1 = 0, // stimuli 1, 2; 3 to 6 at ERP_SOURCE_3 + k
    ERP_BASELINE_MODE = 2,
    ERP_BASELINE_MODE_COPY = 3,
    ERP_PRE_PERIOD = 4,
    ERP_POST_PERIOD = 5,
    ERP_BASELINE_FROM = 6,
    ERP_BASELINE_TO = 7,
    ERP_MEASURE_FROM = 8,
    ERP_MEASURE_TO = 9,
    ERP_THRESHOLD = 10,
    ERP_CURSOR_COUNT = 12,
    ERP_STIMULUS_COUNT = 13,
    ERP_FIRST_CURSOR = 14,
    ERP_SOURCE_3 = 21,
};

// Column titles (also the Table Options names), decimals and the help page,
// translated once, at first use.
const wxString* ERPColumnNames();
const int32_t* ERPColumnDecimals();
const wxString& ERPHelpPage();

// The record of a new analysis, and an older or shorter one brought to full
// length: channels [0] (else 0), [1] and [2] (else -1); numbers padded with 0,
// except that a new record gets the defaults (2 stimuli, 100 ms before, 1000 ms
// after, 6 cursors, prestimulus mean, threshold 100000); texts padded with "".
void CompleteERPRecord(COfflineCalcData& record);
// The stored stimulus count, 4 when outside 0 .. 6.
int ERPStimulusCount(const COfflineCalcData& record);
// What the averaging reads from the record (times in ms, cursors in samples).
CERPSettings ERPSettingsFromRecord(const COfflineCalcData& record);

// Sample positions in an epoch of the visible range xmin .. xmax ms (relative to
// the stimulus, pre ms of pre-stimulus period, rate samples per second).
struct SERPSampleRange
{
    int32_t first = 0;
    int32_t end = 0;
};
SERPSampleRange ERPVisibleSamples(double xmin, double xmax, double pre, double rate);
// Cursor c's (0 .. 5) default position: first + (end - first)(c + 1) / 8.
int32_t ERPDefaultCursor(const SERPSampleRange& range, int cursor);

// Averages the group's picked epochs and measures the average into a row of 19
// values (NaN where nothing was measured).
std::vector<double> MeasureERPStimulus(CERPGroupData& group, const CERPSettings& settings, double rate);
// The first class's average less the second's, over the first's length; empty
// with fewer than two classes or when the second is shorter than the first.
CSampleStore ERPDifferenceWave(const std::vector<CERPGroupData>& groups);
// The difference wave's row: the extremes over the whole wave, the cursors.
std::vector<double> MeasureERPDifference(const CSampleStore& wave, const CERPSettings& settings, double rate);

// The export: a title line, then one line per sample of the first class's
// average with each class's sample in C-locale "%f" followed by ", " (blank
// where a class's average is shorter), CR LF line ends. Empty without classes.
wxString ERPAverageExportText(const std::vector<CERPGroupData>& groups);
// Writes it atomically; false with `error` naming the cause (nothing to export,
// the file not written); an existing file then stays as it was.
bool WriteERPAverages(const wxString& path, const std::vector<CERPGroupData>& groups, wxString& error);
