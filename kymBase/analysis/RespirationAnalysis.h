#pragma once
// Breath-by-breath analysis of a recorded volume signal: the flow the cycle
// detection runs on, the breath cycles of a selection (one 17-value vector each,
// measured by CAutoMarkCalculation::CalculateBreathParameters), the report of the
// analysed selection and the tables the results sheet and the help page show. No
// toolkit window: the respiration analysis window calls these.
#include "analysis/AutoMarkCalculation.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <cstdint>
#include <utility>
#include <vector>

class COfflineCalcData;

// Columns of the results sheet (elements 0 .. 13 of a vector); every table holds
// one further, empty entry.
inline constexpr int RESPIRATION_COLUMN_COUNT = 14;
inline constexpr int RESPIRATION_TABLE_SIZE = RESPIRATION_COLUMN_COUNT + 1;

// Elements of a breath's vector.
enum RespirationElement : size_t
{
    RSP_TICKED = 0,
    RSP_TIME = 1,
    RSP_RATE = 2,
    RSP_MINUTE_VOLUME = 3,
    RSP_TIDAL_VOLUME = 4,
    RSP_PEAK_INSPIRATORY_FLOW = 5,
    RSP_PEAK_EXPIRATORY_FLOW = 6,
    RSP_INSPIRATION_TIME = 7,
    RSP_EXPIRATION_TIME = 8,
    RSP_FRACTIONAL_INSPIRATORY_TIME = 9,
    RSP_APNEIC_TIME = 10,
    RSP_COMPLIANCE = 11,
    RSP_RESISTANCE = 12,
    RSP_CONDUCTANCE = 13,
    RSP_RISING_ISOVOLUME = 15,
    RSP_FALLING_ISOVOLUME = 16,
};

// Column tables, RESPIRATION_TABLE_SIZE entries each, built (and translated) once.
const wxString* RespirationParameterTitles();
const wxString* RespirationParameterShortNames();
const std::vector<wxString>& RespirationParameterUnits();
const int32_t* RespirationParameterDecimals();
// The "Algorithms" page.
const wxString& RespirationHelpPage();

struct SRespirationSignals
{
    CAutoMarkQueue flow;     // 0 below sample 10, else (S(i) - S(i-3)) * rate / 9, S a 3-sample sum of the volume
    float flow_max = 0.0f;   // never below 0
    float flow_min = 0.0f;   // never above 0
    float upper = 0.0f;      // detection thresholds: the extremes / sensitivity
    float lower = 0.0f;
};
SRespirationSignals RespirationSignals(const CAutoMarkQueue& volume, float rate, double sensitivity);

struct SBreathCycles
{
    int32_t start = 0; // analysed samples [start, end)
    int32_t end = 0;
    CAutoMarkIndices boundaries; // volume troughs that begin or end a breath, strictly inside (start, end)
    std::vector<int32_t> starts; // per breath: its first sample
    std::vector<std::vector<double>> rows; // one per breath
    int32_t longest = 0;                   // samples of the longest breath
    int32_t window = 0;                    // 1.2 x longest, truncated: the overlay's time span
    // What was left out (CBreathDetector): spikes taken out, stretches that could not
    // be read (where, [from, to) in the volume's indices, and their length in samples),
    // swings too short or too shallow; and the runs past the recorder's range put back.
    int32_t spikes = 0;
    int32_t unreadable = 0;
    int64_t unreadable_samples = 0;
    std::vector<std::pair<int32_t, int32_t>> unreadable_spans;
    int32_t unwrapped = 0;
    int32_t too_short = 0;
    int32_t too_shallow = 0;
    int32_t shortest = 0; // the shortest breath, samples
};

// Entries of the record's parameters: 0 the end-of-breath level and 1 the resistance
// level (percent), 2 the detection sensitivity, 3 the shortest breath (ms; absent or
// not above 0: CBreathDetector's default).
inline constexpr size_t RESPIRATION_SHORTEST_BREATH = 3;

// The breaths between the two cursor positions (truncated; the smaller is the start,
// at least 0; both negative: the whole volume), as CBreathDetector finds them in the
// volume rid of its spikes and put back where it ran past the recorder's range. Where
// `volume` holds neighbouring blocks, [floor, ceiling) is the one the cursors lie in:
// the flow is that block's alone. Each breath is measured on the cleaned volume and
// its flow; its apneic search runs on to the breath after it, or to the end of its
// readable piece. Where the volume does not fall below the end-of-breath level within
// a breath, or does not rise above it again before the search ends, the apneic time is
// not a number (a blank cell), not a value made up from a missing index.
SBreathCycles FindBreathCycles(const COfflineCalcData& record, const CAutoMarkQueue& volume,
                               const CAutoMarkQueue& pressure, float rate, double cursor1, double cursor2,
                               int32_t floor = 0, int32_t ceiling = INT32_MAX);

// What the last analysis left out, as the status line says it; empty when nothing.
wxString BreathsLeftOut(const SBreathCycles& found, float rate);

// t plus the whole milliseconds of `seconds` (truncated); an invalid time stays invalid.
wxDateTime RespirationTimePlus(const wxDateTime& t, double seconds);

// The Results page text: the volume channel, the pressure channel (only when
// `pressureTitle` is given), the selection's start, duration and stop.
wxString RespirationReport(const wxString& volumeTitle, const wxString* pressureTitle, const wxDateTime& start,
                           double duration);
