#pragma once
// Calibration of a spirometer flow head from strokes of one known volume (a
// calibration syringe emptied through it several times): a conductance for
// each of 1001 voltage bins, so that a sample in bin k stands for a flow of
// k times C[k] litres per second, and a polynomial of degree 4 fitted to it.
//
// The result is kept in a flow-head calibration file (".kymfcd"): text lines
// ending in CR LF, numbers in the C locale with sixteen decimals, every list
// item followed by ", ".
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
struct FlowHeadCalibrationFile
{
    int32_t version = 1;
    double step = -1.0;
    std::vector<double> conductance;

    // Reads a file of either layout. False with a text naming the fault (and
    // the line) for a file that is not a flow-head calibration or is damaged;
    // the fields are then at their defaults.
    bool Read(wxInputStream& stream, wxString& error);
    bool Load(const wxString& path, wxString& error);
};
