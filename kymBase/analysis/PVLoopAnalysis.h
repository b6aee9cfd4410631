#pragma once
// The pressure-volume loop analysis of one block, without windows: the beats
// between two cursors with one 43-value vector each (the per-beat engine of
// CAutoMarkCalculation), the end-systolic and end-diastolic relations fitted to
// the checked beats (ESPVR, EDPVR), the energetics that need both relations, and
// the time-varying elastance E(t).
//
// The relations are kept as formula texts in V (what the window shows, compiles
// and stores with an occlusion run) together with the coefficients they were
// written from; the energetics evaluate whatever relation the caller hands in,
// so a relation read back from a file counts as well as a fitted one.
//
// Quantities are in the recorded channels' units (pressure in mmHg, volume in
// the volume channel's unit); 0.000133 turns mmHg x uL into mJ.
#include "analysis/AutoMarkCalculation.h"
#include "analysis/OcclusionData.h"

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class CPVLoopAnalysis
{
public:
    // Entries of a beat's vector that this analysis reads or completes.
    enum Slot : size_t
    {
        CHECKED = 0,
        TIME = 1,
        HEART_RATE = 2,
        ESP = 3,
        EDP = 4,
        PMAX = 5,
        PMIN = 6,
        DP_MAX = 7,
        DP_MIN = 8,
        VMAX = 9,
        VMIN = 10,
        ESV = 11,
        EDV = 12,
        STROKE_WORK = 16,
        PVA = 20,
        POTENTIAL_ENERGY = 21,
        EFFICIENCY = 22,
        FILLING_AREA = 31,
        LOOP_AREA = 32,
        ES_INDEX = 33,
        ED_INDEX = 34,
        TAU_START_INDEX = 36,
        PMAX_INDEX = 37,
        FIT_END_INDEX = 41,
        SLOTS = 43,
    };
    static constexpr double ENERGY_FACTOR = 0.000133;
    // The first and last entries that hold sample indices (33 .. 41).
    static constexpr size_t FIRST_INDEX_SLOT = 33;
    static constexpr size_t LAST_INDEX_SLOT = 41;
    static constexpr int CURVE_POINTS = 100;

    enum EspvrKind
    {
        ESPVR_LINEAR = 0,
        ESPVR_QUADRATIC = 1
    };
    enum EdpvrKind
    {
        EDPVR_EXPONENTIAL = 0,
        EDPVR_EXPONENTIAL_WITH_CONSTANT = 1
    };

    using Relation = std::function<double(double volume)>;
    using CurvePoints = std::vector<std::pair<double, double>>;

    // ---- Beats ----

    struct SRecalcInputs
    {
        const float* normalised_pressure = nullptr; // count values
        const float* dpdt = nullptr;                // count values, smoothed dP/dt
        int32_t count = 0;
        const CAutoMarkQueue* pressure = nullptr;   // the block's pressure samples
        const CAutoMarkQueue* volume = nullptr;     // the block's volume samples
        const CAutoMarkQueue* ecg = nullptr;        // empty or null: no ECG
        float rate = 0.0f;
        double dpdt_max = 0.0;
        double dpdt_min = 0.0;
    };
    struct SRecalcSettings
    {
        float tau_limit = 5.0f; // mmHg above EDP
        int32_t es_offset = 0;
        int32_t es_method = 0;
        int32_t ed_offset = 0;
        int32_t sensitivity = 4;
        bool use_ecg = false;
    };

    // Finds the beats strictly between the two cursor samples (both before the
    // block: the whole block) and measures each. False, with the previous beats
    // kept, when fewer than two boundaries lie in the range or the inputs are
    // missing. The sample entries of every vector are kept inside the block, so
    // that an offset or a short beat never points outside the samples.
    bool Recalculate(const SRecalcInputs& in, const SRecalcSettings& settings, int32_t cursor1, int32_t cursor2);
    // The analysed range of the last Recalculate.
    int32_t m_lower_index = 0;
    int32_t m_upper_index = 0;
    float m_upper_threshold = 0.0f;
    float m_lower_threshold = 0.0f;
    std::vector<int32_t> m_cycle_starts;
    std::vector<std::vector<double>> m_cycle_results;
    int32_t CycleCount() const
    {
        return m_cycle_starts.size() > 1 ? static_cast<int32_t>(m_cycle_starts.size()) - 1 : 0;
    }

    // ---- Relations ----

    struct SFitInputs
    {
        std::vector<double> esp, esv, edp, edv; // the checked beats' points, in beat order
        double min_pmin = 0.0;                  // smallest Pmin (first and checked beats)
        double esv_max = 0.0;                   // largest ESV of the checked beats
        int32_t espvr_kind = ESPVR_LINEAR;
        int32_t edpvr_kind = EDPVR_EXPONENTIAL;
        double wall_volume = 0.0;
        bool p0v0_from_file = false;            // V0 and the EDPVR's a and C from an occlusion run
        double edpvr_a = 1.0;
        double edpvr_c = 0.0;
        double x_min = 0.0, x_max = 1.0;        // the PV graph's volume range
        double y_min = 0.0, y_max = 1.0;        // and pressure range
    };

    // The relation texts, their coefficients, curves and the summary; what is
    // not refitted keeps its value (a fit that does not count leaves the
    // previous relation in force).
    wxString m_espvr_text = wxS("V");
    wxString m_edpvr_text = wxS("V");
    double m_v0_intercept = 0.0;
    std::array<double, 3> m_edpvr_coef{1.0, 1.0, 0.0}; // A, B, C of the last fit with a constant
    CurvePoints m_espvr_curve;
    CurvePoints m_edpvr_curve;
    wxString m_fit_summary_text;
    // True after FitPressureVolumeRelations when that relation was written anew.
    bool m_espvr_changed = false;
    bool m_edpvr_changed = false;

    // Fits both relations (see the window's help page for the formulas); the
    // curves are sampled on the graph's ranges.
    void FitPressureVolumeRelations(const SFitInputs& in);
    // P = A exp(B V) + C by Levenberg-Marquardt (MINPACK lmdif, tolerances 30
    // machine epsilons, step bound 100, at most 400 evaluations) on EDP + shift,
    // C then less the shift. 0 on success with m_edpvr_coef updated; 20 with
    // fewer points than the three parameters, 74 when no fit was found (both:
    // m_edpvr_coef unchanged; fewer than three different volumes count as too
    // few points). The exponent is bounded, so a start far from the
    // data cannot overflow; the fit starts from the previous coefficients or,
    // when those are further from the points, from a log-linear estimate.
    int32_t FitEdpvrWithConstant(const std::vector<double>& edv, const std::vector<double>& edp, double shift);

    // A formula text of the relations as the fits write them, evaluated as
    // written; the window evaluates its compiled texts instead.
    double EvaluateEspvr(double volume) const;
    double EvaluateEdpvr(double volume) const;
    Relation EspvrRelation() const;
    Relation EdpvrRelation() const;

    // ---- Energetics and elastance ----

    // Heart rate from the pressure peaks (from the second beat on), stroke work,
    // PVA, potential energy and efficiency of every beat. An efficiency with no
    // PVA is not a number (a blank cell).
    static void CalculateEnergetics(std::vector<std::vector<double>>& results, double rate, const Relation& espvr,
                                    const Relation& edpvr);

    struct SElastance
    {
        std::vector<double> slopes; // one per step that had a beat
        int32_t points = 0;         // steps after ED
        double emax = 0.0;
        double emax_intercept = 0.0;
        double emin = 1000000.0;
        int32_t tmax = 0;           // step of Emax
    };
    // E(t): at each step t after ED, the regression slope of pressure on volume
    // less V0 over the checked beats. A step with one beat has no slope (not a
    // number) and never becomes Emax or Emin.
    static SElastance CalculateElastance(const std::vector<std::vector<double>>& results,
                                         const std::vector<bool>& checked, const CAutoMarkQueue& pressure,
                                         const CAutoMarkQueue& volume, double rate, double v0);
    // "Emax = \t%.3f\t at \t%g\t msec after ED\n".
    static wxString ElastanceLine(const SElastance& e, double rate);

    // ---- Occlusion runs ----

    // The occlusion file (".kymocc") of a run, "\n" line ends: the relations, V0,
    // the volume maxima, the four line fits, the summary on one line ("^" for its
    // line breaks), the raw and the average points as "pressure:volume" (m_raw_x
    // and m_average_x the pressures). Numbers with 16 decimals in the C locale;
    // COcclusionData::ReadFile reads it back.
    static wxString OcclusionFileText(const COcclusionData& run);
    // The EDPVR's multiplier (the number before the first "*" or ":") and
    // constant (after the first "+", or less the shift of the "...)-s" form; 0
    // when there is none) of a relation text; a part that is no number leaves a
    // as it was.
    static void EdpvrConstants(const wxString& text, double& a, double& c);
    // Relations taken from texts alone (an occlusion run's): the built-in
    // evaluation has no coefficients for them, the window evaluates the texts.
    void SetRelationTexts(const wxString& espvr, const wxString& edpvr);

    // ---- Text exports ----

    enum ExportKind
    {
        EXPORT_AVERAGE_LOOP = 0,
        EXPORT_SELECTED_LOOPS = 1,
        EXPORT_ELASTANCE = 2
    };
    // The whole text of an export ("\n" line ends; the writer turns them into CR
    // LF): the title line, "Sampling Speed: S", the column line, one "%g\t%g"
    // line per pair (pressure and volume, or time in ms and E(t)) and an empty
    // line; every tab a comma in the comma-separated form. Numbers in the C locale.
    static wxString ExportText(int kind, int32_t samplingSpeed, const std::vector<std::pair<double, double>>& rows,
                               bool commaSeparated);
    // The E(t) rows: step i at i x 1000 / S ms (S below 1: no rows, as no step
    // has a time).
    static std::vector<std::pair<double, double>> ElastanceRows(const SElastance& e, int32_t samplingSpeed);

    // The relation sampled at 100 volumes across the graph: (x, y) fractions,
    // points outside 0..1 in y (or beyond xLimit in x) left out.
    static CurvePoints SampleCurve(const Relation& relation, double xMin, double xMax, double yMin, double yMax,
                                   double xLimit = 1.0);

private:
    enum RelationForm
    {
        FORM_TEXT_ONLY = 0,
        FORM_POLYNOMIAL = 1,  // c0 + c1 V + c2 V^2
        FORM_EXPONENTIAL = 2, // a exp(b V) + c
    };
    int m_espvr_form = FORM_POLYNOMIAL;
    std::array<double, 3> m_espvr_c{0.0, 1.0, 0.0};
    int m_edpvr_form = FORM_POLYNOMIAL;
    std::array<double, 3> m_edpvr_c{0.0, 1.0, 0.0};

    static double Evaluate(int form, const std::array<double, 3>& c, double volume);
    void SetEspvr(const wxString& text, int form, std::array<double, 3> c, const SFitInputs& in, double xLimit);
    void SetEdpvr(const wxString& text, std::array<double, 3> c, const SFitInputs& in);
    void FitEspvr(const SFitInputs& in);
    void FitEdpvr(const SFitInputs& in);
    void AppendWallVolumeLine(double stiffness, double wall);
};
