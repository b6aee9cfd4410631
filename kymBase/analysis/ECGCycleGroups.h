#pragma once
// The beats of one ECG analysis run and what the user makes of them: screening
// against the artefact limits, the groups they are averaged in, hand-made inclusions
// and exclusions, and one results row per group from the group's average beat.
//
// A beat is included in its group's average when its state is 1 or more:
//   1 accepted by the screening, 0 rejected by it (an artefact), 3 rejected and then
//   ticked by hand, -3 accepted and then unticked by hand, 2 included by hand,
//   -2 excluded by hand.
// The beat vector ends with the two summary rows of the beat pass (smallest and
// largest value of each measure); the real beats are the others.
#include "analysis/AutoMarkCalculation.h"
#include "analysis/ECGBeatRecord.h"
#include "analysis/ECGSettings.h"
#include "analysis/ECGWaveSearch.h"

#include <cstdint>
#include <vector>

#include <wx/string.h>

// The two questions a screening may have to ask.
class IECGScreeningQuestions
{
public:
    virtual ~IECGScreeningQuestions() = default;
    // Keep the states chosen by hand through this screening?
    virtual bool RememberManualChoices() = 0;
    // Every beat was rejected; `report` says by which limits. Widen them?
    virtual bool ResetArtifactLimits(const wxString& report) = 0;
};

class CECGCycleGroups
{
public:
    // Screening measures in the order they are tested; the first seven get a line of
    // their own in the rejection report.
    enum EMeasure
    {
        M_R_AMPLITUDE,
        M_RATE,
        M_ACTIVITY,
        M_NOISE,
        M_MINIMUM,
        M_T_AMPLITUDE,
        M_P_AMPLITUDE,
        M_DELTA_RR,
        MEASURE_COUNT
    };

    struct SScreening
    {
        int accepted = 0;
        int rejected = 0;
        int count[MEASURE_COUNT] = {};
        double lowest[MEASURE_COUNT] = {};  // smallest rejected value
        double highest[MEASURE_COUNT] = {}; // largest rejected value
    };

    // Beats of the run (with the two summary rows) and their windows, R at the same
    // offset in each.
    std::vector<ECGBeatRecord> m_cycles;
    std::vector<CAutoMarkQueue> m_waveforms;
    // Fence posts: group g is the beats [m_group_bounds[g], m_group_bounds[g + 1]).
    std::vector<int> m_group_bounds;
    // A state was chosen by hand since the last screening.
    bool m_manual_edits = false;

    void Clear();
    // Records minus the two summary rows (0 when there are fewer).
    int RealCycleCount() const;
    // Beats in use: the real beats that have a window.
    int CycleCount() const;
    int GroupCount() const { return m_group_bounds.empty() ? 0 : static_cast<int>(m_group_bounds.size()) - 1; }
    // The beats of group g; false (first = end = 0) for a group that does not exist or
    // whose beats are not all backed by a window.
    bool GroupSpan(int g, int& first, int& end) const;

    // Tests every real beat against the limits of p (beats chosen by hand keep their
    // state while m_manual_edits is set), asks the questions where needed, widens the
    // limits on request and tests again, then forms the groups. `included` and
    // `excluded` receive "%d," lists of the beats chosen by hand. Returns the outcome
    // of the last pass.
    SScreening Screen(std::vector<double>& p, IECGScreeningQuestions& questions, wxString& included,
                      wxString& excluded, float rate, int rangeStart);
    // One pass of the test without questions.
    SScreening TestCycles(const std::vector<double>& p, wxString& included, wxString& excluded);
    // The text that explains a screening that rejected every beat.
    static wxString RejectionReport(const SScreening& outcome);
    // Makes every limit that rejected a beat let it pass.
    static void WidenLimits(const SScreening& outcome, std::vector<double>& p);
    // Groups of p[ECGSetting::AverageLength] included beats (positive) or seconds (negative);
    // a change of block always ends a group. `rangeStart` is where the analysed range
    // begins, in samples.
    void FormGroups(double averageLength, float rate, int rangeStart);
    // The outliers text: beats rejected by the screening or by hand, then those
    // included by hand, then the gaps without detected beats.
    wxString CycleReport() const;
    // The beats whose R-R interval spans beats not found (or a stretch without
    // signal), and one line for each: where the gap begins and how long it lasts.
    int GapCount() const;
    // The stretches without beats at the start or the end of an analysed stretch,
    // which no R-R interval spans, and how long all the gaps last together (s).
    int EdgeGapCount() const;
    double GapSeconds() const;
    wxString GapReport() const;
    // A beat ticked (true) or unticked in the cycle list; true when its state changed
    // (which sets m_manual_edits).
    bool SetChecked(int cycle, bool checked);
    static int ToggledState(int state, bool checked);

    // One results row (ECGParameters::ROW_LENGTH values) per group and the group's
    // average beat. A group without an included beat gets a row of blanks (-1, and
    // no number in the amplitudes 14 to 20, whose -1 would be a value) and an empty
    // average. `fits` (may be null) gets, for each group with an average, what its
    // waves showed of the settings.
    void AverageGroups(const std::vector<double>& p, float rate, std::vector<std::vector<double>>& rows,
                       std::vector<CAutoMarkQueue>& averages, std::vector<ECGWaveFit>* fits = nullptr) const;
    // The average of the included beats of [first, end): each sample the mean of the
    // beats whose window holds it, as long as the longest window; empty when no beat
    // is included.
    CAutoMarkQueue AverageBeats(int first, int end) const;
    // Fills the T-P durations (entry 13) from each row's successor; the last row's
    // stays 0.
    static void FillTPDurations(std::vector<std::vector<double>>& rows, float rate);
    // Sets entries 2 (heart rate) and 3 (mean R-R, ms) from a sum of R-R intervals in
    // samples over `count` beats; blanks when there are none or the sum is not positive.
    static void SetRateFromIntervals(std::vector<double>& row, double intervalSum, int count, float rate);

    static double MeasureOf(const ECGBeatRecord& c, int measure);
    static void LimitsOf(int measure, size_t& lower, size_t& upper);
};
