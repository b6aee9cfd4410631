#pragma once
// The spike analysis model, one for the whole program: the spike list written by
// the detection (CAutoMarkCalculation::FindSpikes through the data module's block
// passes), the types a user defines as rectangles in the height/width plane, the
// sorting into types with one average waveform per type, and the per-type measures
// of the results table. No toolkit windows: the analysis window and the benchmark
// both call these.
#include "analysis/SpikeClassWindow.h"
#include "foundation/SampleStore.h"

#include <wx/colour.h>
#include <wx/string.h>

#include <array>
#include <cstdint>
#include <vector>

// A spike type is a classifier window; entry 0 of a type list is "Unsorted".
using SpikeType = SpikeClassWindow;

constexpr int SPIKE_ANALYSIS_KIND = 13;
constexpr int SPIKE_COLUMN_COUNT = 12;
// Stored values of the analysis record, by index.
enum SpikeSetting : size_t
{
    SPIKE_DATA_RANGE = 0, // 0 selection, 1 current block, 2 whole file
    SPIKE_SENSITIVITY = 1,
    SPIKE_BIN_SIZE = 2,       // seconds
    SPIKE_UPPER_THRESHOLD = 3,
    SPIKE_LOWER_THRESHOLD = 4,
    SPIKE_MAX_DURATION = 5,   // seconds
    SPIKE_TYPE_COUNT = 6,     // including Unsorted
    SPIKE_SETTING_COUNT = 7
};
// Result row entries.
enum SpikeMeasure : size_t
{
    SPIKE_HEIGHT = 1,
    SPIKE_WIDTH = 2,
    SPIKE_FREQ = 3,   // + window (B, S, R)
    SPIKE_PERIOD = 6, // + window, seconds
    SPIKE_COUNT = 9,  // + window
};

// The column tables, SPIKE_COLUMN_COUNT entries each (translated once at first use).
const wxString* SpikeColumnTitles();
const wxString* SpikeColumnUnits();
const int32_t* SpikeColumnDecimals();
const wxString& SpikeAlgorithmsPage();

// "Unsorted" for 0, "Type A", "Type B", ... for 1, 2, ...
wxString SpikeTypeName(int index);
// The colour of a new type by its index in the list: red, blue, green, black, cyan
// for 1 to 5; from 6 on `otherwise` (the Unsorted colour).
wxColour SpikeNewTypeColour(int index, const wxColour& otherwise);
// Unsorted: four limits 0, light grey.
SpikeType UnsortedSpikeType();

// The spikes of a list that ends in its two summary records (smallest, largest).
inline size_t SpikeCount(const std::vector<SpikeRecord>& records)
{
    return records.size() >= 2 ? records.size() - 2 : 0;
}
// The type a spike counts for: an excluded member (negative type) counts as Unsorted.
inline int32_t SpikeGroup(const SpikeRecord& spike)
{
    return spike.m_class < 0 ? 0 : spike.m_class;
}

// Samples of the waveform kept around each spike: the rate times the maximum
// duration, and never less than a tenth of a second's samples.
int64_t SpikeWaveformLength(double rate, double maxDuration);

// The detection thresholds: the displayed range's top and bottom over the sensitivity.
struct SpikeThresholds
{
    double upper = 0.0;
    double lower = 0.0;
};
SpikeThresholds SpikeDetectionThresholds(double top, double bottom, double sensitivity);

// Unsorted's limits become the summary extremes; every spike gets the first type
// (from 1, in list order) whose rectangle holds it, else 0 (exclusions are lost);
// `averages` gets one waveform per type, the mean of its spikes' waveforms (zeros
// for a type without spikes). False, and nothing changed, without a spike.
bool SortSpikes(std::vector<SpikeRecord>& records, const std::vector<CSampleStore>& waveforms,
                std::vector<SpikeType>& types, std::vector<std::vector<float>>& averages);

// One measuring window after a mark: absolute sample indices [start, end).
struct SpikeMarkWindow
{
    bool chosen = false;
    int64_t start = 0;
    int64_t end = 0;
};
// The window after a mark at `markTime` seconds on the recording's axis (negative:
// no mark), from `from` to `to` seconds after it.
SpikeMarkWindow SpikeWindowAfterMark(double rate, double markTime, double from, double to);

// The results rows: one per type while a type has its average (rows stop at the
// first that has none), each SPIKE_COLUMN_COUNT values with -1 for "not found".
// Height and width are measured on the type's average around its centre; counts,
// mean period (seconds) and frequency (Hz) of the type's spikes, by absolute sample
// index, in each of the three windows. Empty with fewer than three spikes.
std::vector<std::vector<double>> SpikeGroupMeasures(const std::vector<SpikeRecord>& records,
                                                     const std::vector<std::vector<float>>& averages,
                                                     size_t typeCount, double rate,
                                                     const std::array<SpikeMarkWindow, 3>& windows);
// True when every type has its average row (the table may be refreshed).
inline bool SpikeMeasuresComplete(const std::vector<std::vector<double>>& rows, size_t typeCount)
{
    return rows.size() == typeCount;
}

// Spikes per bin of `binSeconds` and per type (negative types count as Unsorted),
// bins counted from the first spike's absolute index, ceil((last - first + 1) / bin)
// + 1 of them: one empty bin follows the last spike's. Empty without spikes or bins.
std::vector<std::vector<double>> SpikeHistogram(const std::vector<SpikeRecord>& records, size_t typeCount,
                                                double rate, double binSeconds);

// The export texts (C-locale numbers, CR LF, every field followed by a comma): the
// averages per type ("Group1" is Unsorted) against time in milliseconds, and the
// histogram counts per type against the bin start in seconds.
wxString SpikeAverageExportText(const std::vector<std::vector<float>>& averages, double rate);
wxString SpikeHistogramExportText(const std::vector<std::vector<double>>& histogram, double binSeconds);
// Writes UTF-8 text through a temporary file renamed over `path`; false with `error`
// naming the path when nothing could be written, or when there is no text.
bool WriteSpikeExport(const wxString& path, const wxString& text, wxString& error);

// The sorting view's range for values from `smallest` to `largest`: each side pushed
// out by 1.02 times the span (in single precision); a span of 0 (every spike alike)
// by a tenth of the value, at least 1, so that the view still has a scale.
struct SpikeRange
{
    double lower = 0.0;
    double upper = 1.0;
};
SpikeRange SpikeSortingRange(double smallest, double largest);
