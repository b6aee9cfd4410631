#pragma once
// Calibration of a spirometer flow head from strokes of one known volume (a
// calibration syringe emptied through it several times): a conductance for
// each of 1001 voltage bins, so that a sample in bin k stands for a flow of
// k times C[k] litres per second, and a polynomial of degree 4 fitted to it.
//
// The result is kept in a flow-head calibration file (".kymfcd"): text lines
// ending in CR LF, numbers in the C locale with sixteen decimals, every list
// item followed by ", ".
#include <wx/datetime.h>
#include <wx/stream.h>
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <vector>

// What one calibration run reads.
struct FlowHeadCalibrationInput
{
    // The flow trace at a display sample index (0 outside the stored points).
    std::function<double(int)> value;
    // The two cursors of the flow chart (sample positions, either order).
    double cursor1 = 0.0;
    double cursor2 = 0.0;
    int32_t display_length = 0;
    float sampling_rate = 0.0f;      // samples per second
    float baseline_seconds = 10.0f;  // the start of the region taken as zero flow
    float volume_litres = 3.0f;      // the syringe's volume
    int32_t master_model_code = 0;   // the recording device's model
    double units_slope = 1.0;        // slope of the flow channel's units settings
};

class FlowHeadCalibration
{
public:
    static constexpr int32_t BIN_COUNT = 1001;
    static constexpr int32_t FIT_ORDER = 4;

    double m_step = 0.0;                    // width of one voltage bin
    int32_t m_bin_count = 0;                // BIN_COUNT after the first calibration
    std::vector<double> m_raw;              // measured conductance of each bin
    std::vector<double> m_fitted;           // the polynomial at each bin's voltage
    std::vector<double> m_coefficients;     // constant term first
    std::vector<double> m_bin_samples;      // samples of accepted strokes in each bin

    // Runs the calibration over the region between the cursors. Never fails:
    // poor data give a flat (or zero) table. Coefficients of an earlier run
    // stay when this one accepts no stroke.
    void Calibrate(const FlowHeadCalibrationInput& input);

    // The whole file (version 2) with CR LF line ends; false when the stream failed.
    bool Write(wxOutputStream& stream) const;
    // Writes the file beside `path` and renames it over `path` only when
    // complete; false (old file kept) when it cannot be written.
    bool Save(const wxString& path) const;

    // The path a chosen name is saved under: the name as typed, with
    // ".kymfcd" added only when it has no extension.
    static wxString PathForChosenName(const wxString& chosen);
};

// What a reader of a flow-head calibration file gets: version 2 for the full
// layout, 1 for the reduced one (no version line); the step and the fitted
// conductance list.
//
// A calibration made from syringe strokes in the spirometer set-up also keeps
// its volume factor and when it was made (C locale, "YYYY-MM-DD hh:mm:ss");
// only such a file may hold a curve of other than 1001 entries.
struct FlowHeadCalibrationFile
{
    int32_t version = 1;
    double step = -1.0;
    std::vector<double> conductance;
    bool has_volume_factor = false;
    double volume_factor = 1.0;
    wxDateTime calibrated; // invalid when the file does not say

    // Version line (version 2 only), step, volume factor, date-time (when
    // valid), the list; CR LF line ends. False when the stream failed.
    bool Write(wxOutputStream& stream) const;
    // Through a temporary file renamed over `path` only when complete.
    bool Save(const wxString& path) const;

    // Reads a file of either layout. False with a text naming the fault (and
    // the line) for a file that is not a flow-head calibration or is damaged;
    // the fields are then at their defaults.
    bool Read(wxInputStream& stream, wxString& error);
    bool Load(const wxString& path, wxString& error);
};

// The syringe calibration of the spirometer set-up. A flow-head curve holds one
// conductance per step count: a sample of k > 0 steps stands for k times
// conductance[k].
namespace spiro_calibration
{
constexpr double DEFAULT_STEP = 0.01;
constexpr int32_t DEFAULT_VERSION = 2;
constexpr int32_t DEFAULT_ENTRIES = 100;
// A curve grows with the largest step count met; beyond this a sample counts
// at this many steps, so a wild sample cannot exhaust memory.
constexpr int32_t MAX_STEPS = 65000;

// The curve given to a head that has none: 100 entries.
std::vector<double> DefaultCurve();

// The flow-head choices of the set-up.
enum EFlowHead
{
    HEAD_300 = 0,
    HEAD_1000 = 1,
    HEAD_166Y = 2,
    HEAD_CALIBRATED = 3,
    HEAD_TL8 = 4,
};

// Volts per liter of a fixed head from the strokes in `d` (baseline removed;
// `largest` and `smallest` their extremes, taken from 0), syringe `volume`
// liters, at `rate` samples per second.
float VoltsPerLiter(const std::vector<double>& d, double largest, double smallest, double rate, double volume,
                    int32_t flowHead);

struct SCurve
{
    double step = -1.0;
    int32_t version = 1;
    double volume_factor = 1.0;
    std::vector<double> conductance;
};

struct SCurveResult
{
    bool ok = false;             // false: `curve` is as it was, `error` says why
    bool default_loaded = false; // the default curve was given to an empty head
    int32_t strokes = 0;
    wxString error;
};

// Calibrates `curve` from the strokes in `d`: smoothed over 6 % of a second,
// zero taken from the first `baselineSeconds` (after the first tenth of a
// second; none when not above that), and the volume factor set so that the
// largest positive stroke is the syringe volume less 2 %.
SCurveResult CalibrateCurve(const std::vector<double>& d, double rate, double volume, double baselineSeconds,
                            SCurve& curve);
} // namespace spiro_calibration
