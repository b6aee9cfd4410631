#pragma once
// The numbers of the dose-response window: its parameter tables, the result
// row per concentration built from the gathered dose records, the
// four-parameter logistic curve against log10 concentration and its fit, the
// zero-concentration stand-in and the whole-decade axis range. No windows here.
//
// A value that would come from a division by zero (no dose at a concentration,
// one dose's standard deviation, a fit over a flat dose range) is NaN, which
// the results sheet shows as a blank cell.
#include "analysis/NonlinearLeastSquares.h"

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class CDoseResponseData;

constexpr int32_t DOSE_RESPONSE_PARAMETER_COUNT = 7;

// Positions in a result row (one row per concentration).
enum DoseResponseRowValue : int32_t
{
    DRV_ROW = 0,
    DRV_CONCENTRATION = 1,
    DRV_BASELINE = 2,
    DRV_RESPONSE = 3,
    DRV_RESIDUE = 4,
    DRV_COUNT = 5,
    DRV_STDDEV = 6,
    DRV_ROW_SIZE = 8,
};

// Full names (the Table Options list), column titles, decimals and the
// "Algorithms" page; translated once, when first asked for.
const wxString* DoseResponseTitles();
const wxString* DoseResponseShortNames();
const int32_t* DoseResponseDecimals();
const wxString& DoseResponseHelpPage();

// The fit's parameters, in the order of the curve-fit grid's rows.
enum DoseResponseFitParameter : int32_t
{
    DRF_SLOPE = 0,
    DRF_TOP = 1,
    DRF_BOTTOM = 2,
    DRF_LOG_EC50 = 3,
    DRF_PARAMETER_COUNT = 4,
};
using DoseResponseParameters = std::array<double, DRF_PARAMETER_COUNT>;

// Bottom + (Top - Bottom) / (1 + 10^((LogEC50 - x) Slope)), x = log10(concentration).
double DoseResponseModel(double x, const DoseResponseParameters& p);

struct SDoseResponseFit
{
    // 0 fitted; ERR_INSUFFICIENT_DATA (20) fewer usable points than
    // parameters; ERR_CALIBRATION_FIT (74) a flat dose range (every point at
    // one concentration), responses that do not vary (flat_responses) or no
    // convergence. On any code but 0 the fitted values are NaN.
    int32_t code = 20;
    bool flat_responses = false;
    DoseResponseParameters start{};
    DoseResponseParameters fitted{};
    int32_t points = 0; // usable points (finite x and y)
};

// Fits the curve to the points whose x and y are finite. Starting values:
// Slope 1, Top the largest y, Bottom the smallest, LogEC50 0, each replaced by
// a guess that is given.
SDoseResponseFit FitDoseResponse(const std::vector<double>& x, const std::vector<double>& y,
                                 const std::array<std::optional<double>, DRF_PARAMETER_COUNT>& guesses = {});

// One row of DRV_ROW_SIZE values per concentration, in the given order: the
// concentration, mean baseline and response of the records with exactly that
// concentration, residue 0, their count and the sample standard deviation of
// their responses. Means are NaN without a record, the deviation NaN below two.
std::vector<std::vector<double>> BuildDoseResponseRows(const std::vector<CDoseResponseData>& records,
                                                       const std::vector<double>& concentrations);

// The concentration graph's response range: from (dataMax, dataMin) taken as
// (min, max) grown to every finite mean response, then pushed out by a tenth
// of its span on each side.
void DoseResponseYRange(const std::vector<std::vector<double>>& rows, double dataMax, double dataMin, double& yMax,
                        double& yMin);

// What a typed concentration of 0 stands for: the smallest positive
// concentration (1e9 when there is none) divided by 100, so log10 stays finite.
double ZeroConcentrationStandIn(const std::vector<double>& concentrations);

// Whole decades around the first and last concentration, for more than two
// concentrations: xMax = trunc(log10(last)) + 1, xMin = trunc(log10(first)) - 1.
// False, and the range untouched, otherwise or when they are not positive.
bool DoseResponseDecades(const std::vector<double>& concentrations, double& xMax, double& xMin);
