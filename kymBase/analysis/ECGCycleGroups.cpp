// Screening, grouping and averaging of the beats of an ECG analysis run.
#include "analysis/ECGCycleGroups.h"

#include "analysis/ECGParameterTables.h"
#include "foundation/ResultCodes.h"
#include "foundation/TruncateToInt.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <limits>


// Beats, waveforms and bounds go together because the bounds index the other two. With the manual
// flag off, the next TestCycles judges every beat afresh.
void CECGCycleGroups::Clear()
{
    m_cycles.clear();
    m_waveforms.clear();
    m_group_bounds.clear();
    m_manual_edits = false;
}

int CECGCycleGroups::RealCycleCount() const
{
    // The last two records are the summary rows with the smallest and largest values, so 12
    // records mean 10 beats. Fewer than two records give 0, not a negative count.
    return m_cycles.size() >= 2 ? static_cast<int>(m_cycles.size()) - 2 : 0;
}

int CECGCycleGroups::CycleCount() const
{
    // A beat can be grouped only when it has both a record and a waveform; the two vectors are
    // matched by index.
    return std::min(RealCycleCount(), static_cast<int>(m_waveforms.size()));
}

// Gives the half-open range of beats of group g: bounds 0, 3, 7 mean beats 0 to 2 for group 0 and
// 3 to 6 for group 1. On failure both ends are 0, so a loop over the range does nothing.
bool CECGCycleGroups::GroupSpan(int g, int& first, int& end) const
{
    first = end = 0;
    if (g < 0 || g >= GroupCount())
        return false;
    const int a = m_group_bounds[static_cast<size_t>(g)];
    const int b = m_group_bounds[static_cast<size_t>(g) + 1];
    // The bounds are stored separately from the beats, so they are checked against both vectors
    // before anyone indexes with them.
    if (a < 0 || b < a || b > static_cast<int>(m_waveforms.size()) || b > RealCycleCount())
        return false;
    first = a;
    end = b;
    return true;
}

double CECGCycleGroups::MeasureOf(const ECGBeatRecord& c, int measure)
{
    // Maps the order of the measures to the differing slot order of ECGBeatRecord. The table in
    // LimitsOf has to list the measures in the same order, or a value would be tested against
    // another measure's limits. The index is not checked.
    static const int slot[MEASURE_COUNT] = {ECGBeatRecord::R_AMPLITUDE, ECGBeatRecord::HEART_RATE,
                                            ECGBeatRecord::ACTIVITY,    ECGBeatRecord::NOISE,
                                            ECGBeatRecord::MINIMUM,     ECGBeatRecord::T_AMPLITUDE,
                                            ECGBeatRecord::P_AMPLITUDE, ECGBeatRecord::RR_CHANGE};
    return c.m_parameters[slot[measure]];
}

void CECGCycleGroups::LimitsOf(int measure, size_t& lower, size_t& upper)
{
    static const size_t limits[MEASURE_COUNT][2] = {{ECGSetting::RAmpMin, ECGSetting::RAmpMax},         {ECGSetting::RateMin, ECGSetting::RateMax},
                                                    {ECGSetting::ActivityMin, ECGSetting::ActivityMax}, {ECGSetting::NoiseMin, ECGSetting::NoiseMax},
                                                    {ECGSetting::MinimumMin, ECGSetting::MinimumMax},   {ECGSetting::TAmpMin, ECGSetting::TAmpMax},
                                                    {ECGSetting::PAmpMin, ECGSetting::PAmpMax},         {ECGSetting::DeltaRRMin, ECGSetting::DeltaRRMax}};
    lower = limits[measure][0];
    upper = limits[measure][1];
}

// Judges each beat against the limits and returns the counts with the range of rejected values per
// measure. Status 0 is rejected and 1 accepted by the limits; values above 1 are included and
// values below 0 excluded by hand.
CECGCycleGroups::SScreening CECGCycleGroups::TestCycles(const std::vector<double>& p, wxString& included,
                                                        wxString& excluded)
{
    SScreening out;
    // Starting at the opposite extremes lets the first rejected value set both ends. A measure
    // without rejections keeps these placeholders, so its count has to be looked at before its
    // range.
    std::fill(std::begin(out.lowest), std::end(out.lowest), std::numeric_limits<double>::max());
    std::fill(std::begin(out.highest), std::end(out.highest), std::numeric_limits<double>::lowest());
    const int n = RealCycleCount();
    for (int i = 0; i < n; ++i)
    {
        ECGBeatRecord& c = m_cycles[static_cast<size_t>(i)];
        // With manual edits, beats whose status was set by hand to something other than 0 or 1 are
        // left alone. Without them every beat is tested again and such choices are overwritten.
        if (!m_manual_edits || c.m_status == 0 || c.m_status == 1)
        {
            c.m_status = 0;
            int failed = -1;
            // The search stops at the first limit broken, so a beat is counted under one measure
            // even if it breaks several, and the counts add up to the number rejected.
            for (int m = 0; m < MEASURE_COUNT && failed < 0; ++m)
            {
                size_t lo = 0, hi = 0;
                LimitsOf(m, lo, hi);
                const double v = MeasureOf(c, m);
                // A measure that is not a number passes no limit.
                if (!(ParameterOrZero(p, lo) <= v && v <= ParameterOrZero(p, hi)))
                    failed = m;
            }
            if (failed < 0)
            {
                c.m_status = 1;
                ++out.accepted;
            }
            else
            {
                ++out.rejected;
                const double v = MeasureOf(c, failed);
                ++out.count[failed];
                // With the running value as first argument, std::min and std::max keep it when v
                // is NaN; such a beat is counted but leaves the range alone.
                out.lowest[failed] = std::min(out.lowest[failed], v);
                out.highest[failed] = std::max(out.highest[failed], v);
            }
        }
        // Beats excluded by hand count neither as accepted nor as rejected. They are listed by
        // their index from 0, each followed by a comma.
        if (c.m_status < -1)
            excluded << wxString::Format(wxS("%d,"), i);
        if (c.m_status > 1)
        {
            included << wxString::Format(wxS("%d,"), i);
            ++out.accepted;
        }
    }
    return out;
}

wxString CECGCycleGroups::RejectionReport(const SScreening& o)
{
    // The report lines in their order of appearance, by measure.
    static const struct
    {
        int measure;
        const char* format;
    } lines[] = {
        {M_R_AMPLITUDE, wxTRANSLATE("Rejected due to R amp Setting: %d cycles\t Minimum R-Amplitude = %g \t Maximum "
                                    "R-Amplitude = %g\n")},
        {M_RATE, wxTRANSLATE("Rejected due to Rate Setting: %d cycles\t Minimum Rate = %g \t Maximum Rate = %g\n")},
        {M_ACTIVITY, wxTRANSLATE("Rejected due to Activity Setting: %d cycles\t Minimum Activity = %g \t Maximum "
                                 "Activity = %g\n")},
        {M_NOISE,
         wxTRANSLATE("Rejected due to Noise Setting: %d cycles\t Minimum Noise = %g \t Maximum Noise = %g\n")},
        {M_MINIMUM, wxTRANSLATE("Rejected due to Minimum Value Setting: %d cycles\t Minimum low = %g \t Minimum "
                                "high = %g\n")},
        {M_P_AMPLITUDE, wxTRANSLATE("Rejected due to P amplitude Value Setting: %d cycles\t Minimum low = %g \t "
                                    "Minimum high = %g\n")},
        {M_T_AMPLITUDE, wxTRANSLATE("Rejected due to T amplitude Value Setting: %d cycles\t Minimum low = %g \t "
                                    "Minimum high = %g\n")},
        {M_DELTA_RR, wxTRANSLATE("Rejected due to Delta RR Setting: %d cycles\t Minimum Delta RR = %g \t Maximum "
                                 "Delta RR = %g\n")},
    };
    wxString text = _("Check Artifact Settings:\n");
    // The formats are only marked for translation in the static table and are translated here.
    // Measures without rejections are skipped, since their range still holds the placeholders.
    for (const auto& line : lines)
        if (o.count[line.measure] > 0)
            text << wxString::Format(wxGetTranslation(line.format), o.count[line.measure], o.lowest[line.measure],
                                     o.highest[line.measure]);
    text << _("\n\nWould you like to Reset the Artifact settings so that all cycles are selected?");
    return text;
}

void CECGCycleGroups::WidenLimits(const SScreening& o, std::vector<double>& p)
{
    // The limits are indexed directly from here on, so a short vector is first filled up with
    // zeros.
    if (p.size() < ECGSetting::ECG_SETTING_COUNT)
        p.resize(ECGSetting::ECG_SETTING_COUNT, 0.0);
    for (int m = 0; m < MEASURE_COUNT; ++m)
    {
        if (o.count[m] <= 0)
            continue;
        size_t lo = 0, hi = 0;
        LimitsOf(m, lo, hi);
        // The margin puts the new limit clear of the largest rejected value: an R amplitude of 3.2
        // over a limit of 2 raises it to 4.2, an activity of 50 over 40 raises it to 60.
        const double margin = (m == M_ACTIVITY || m == M_NOISE) ? 10.0 : 1.0;
        if (o.highest[m] > p[hi])
            p[hi] = o.highest[m] + margin;
        // The delta RR limits are widened downward too: they have no reset value that
        // surely lets every beat pass, and a reset that changes nothing would ask again.
        if (m == M_DELTA_RR && o.lowest[m] < p[lo])
            p[lo] = o.lowest[m] - margin;
    }
    // These lower limits are reset whether or not their measure rejected anything, so a user's own
    // lower limits are lost once the reset is accepted.
    p[ECGSetting::RateMin] = 0.0;
    p[ECGSetting::RAmpMin] = -100000.0;
    p[ECGSetting::ActivityMin] = 0.0;
    p[ECGSetting::NoiseMin] = 0.0;
    p[ECGSetting::MinimumMin] = -100000.0;
    p[ECGSetting::PAmpMin] = -100000.0;
    p[ECGSetting::TAmpMin] = -100000.0;
    // A rejected value below a reset lower limit would be rejected again for ever.
    for (int m = 0; m < M_DELTA_RR; ++m)
    {
        size_t lo = 0, hi = 0;
        LimitsOf(m, lo, hi);
        if (o.count[m] > 0 && o.lowest[m] < p[lo])
            p[lo] = o.lowest[m] - 1.0;
    }
}

// Tests the beats, offers to widen the limits when none passes, and then forms the groups. The
// limits in p are changed in place, so the caller sees the widened values.
CECGCycleGroups::SScreening CECGCycleGroups::Screen(std::vector<double>& p, IECGScreeningQuestions& questions,
                                                    wxString& included, wxString& excluded, float rate,
                                                    int rangeStart)
{
    // The question comes up only after manual edits. Answering no drops the flag, and the first
    // TestCycles then overwrites the choices.
    if (m_manual_edits && !questions.RememberManualChoices())
        m_manual_edits = false;
    SScreening outcome;
    // Widening lets every tested beat pass, so the second pass ends it; the bound
    // only guards against limits that are not numbers.
    for (int pass = 0; pass < 3; ++pass)
    {
        // Each pass appends to both lists, so without clearing them a second pass would repeat the
        // beats set by hand.
        included.clear();
        excluded.clear();
        outcome = TestCycles(p, included, excluded);
        // A single accepted beat, by limits or by hand, is enough to go on. When all beats were
        // excluded by hand, nothing was rejected and no question is asked.
        if (outcome.accepted > 0 || outcome.rejected == 0)
            break;
        if (!questions.ResetArtifactLimits(RejectionReport(outcome)))
            break;
        WidenLimits(outcome, p);
    }
    // The groups depend on the status of the beats, so they are formed after the last pass, also
    // when the user declined the reset.
    FormGroups(ParameterOrZero(p, ECGSetting::AverageLength), rate, rangeStart);
    return outcome;
}

// Splits the beats into groups and stores their borders. A length of 0 or more is a number of
// included beats, a negative one a time in seconds: -0.5 at 1000 samples per second means 500
// samples.
void CECGCycleGroups::FormGroups(double averageLength, float rate, int rangeStart)
{
    m_group_bounds.clear();
    const int count = CycleCount();
    if (count < 1)
        return;
    // Each later entry is the end of one group and the start of the next. Beats that are not
    // included therefore lie inside a group's span, and whoever walks it has to test the status.
    m_group_bounds.push_back(0);
    const auto post = [this](int i) { m_group_bounds.push_back(i); };
    bool open = false; // a group has its first included beat
    int32_t block = 0;
    if (averageLength >= 0.0)
    {
        // Fewer than one beat per group cannot be; such a length puts all in one group.
        const int64_t wanted = std::isfinite(averageLength) ? TruncateToInt32(averageLength) : 0;
        // count + 1 can never be reached, so a length below 1 closes a group only at a change of
        // block or at the end.
        const int64_t N = wanted >= 1 ? std::min<int64_t>(wanted, count) : count + 1;
        int64_t counted = 0, total = 0;
        bool closed = false;
        for (int i = 0; i < count; ++i)
        {
            const ECGBeatRecord& c = m_cycles[static_cast<size_t>(i)];
            if (c.m_status < 1)
                continue;
            ++total;
            // A new block closes the open group before this beat, so the group's included beats
            // come from a single block.
            if (open && c.m_block_number != block)
            {
                post(i);
                closed = true;
                counted = 0;
                open = false;
            }
            if (!open)
            {
                open = true;
                block = c.m_block_number;
            }
            // The beat that starts a group after a change of block counts toward it
            // like any other, so that one-beat groups stay one beat.
            if (++counted == N)
            {
                post(i + 1);
                closed = true;
                counted = 0;
                open = false;
            }
        }
        // The end is posted only when no group was closed before. Ten included beats of one block
        // with N = 4 give the bounds 0, 4, 8, and the last two beats belong to no group.
        if (!closed && total > 0)
            post(count);
    }
    else
    {
        const double samples = -averageLength * static_cast<double>(rate);
        // At least one sample, so that the end of a group moves forward even for a tiny or
        // non-finite length.
        const int64_t len = std::isfinite(samples) ? std::max<int64_t>(TruncateToInt32(samples), 1) : 1;
        int64_t end = static_cast<int64_t>(rangeStart) + len;
        for (int i = 0; i < count; ++i)
        {
            const ECGBeatRecord& c = m_cycles[static_cast<size_t>(i)];
            if (c.m_status < 1)
                continue;
            if (!open)
            {
                open = true;
                block = c.m_block_number;
                // The first beat pushes the end out when it comes late. With length 1000, range
                // start 0 and R peaks at 100, 900, 1700 and 2500, the end becomes 1100.
                end = std::max<int64_t>(end, static_cast<int64_t>(c.m_r_index) + len);
            }
            else if (c.m_block_number != block)
            {
                post(i);
                block = c.m_block_number;
                // R indices count within their block, so the old end means nothing here and the
                // new one is measured from this beat alone.
                end = static_cast<int64_t>(c.m_r_index) + len;
            }
            // The beat that reaches the end still belongs to the group it closes: in the example
            // above, 1700 passes 1100 and the group holds the first three beats.
            if (c.m_r_index >= end)
            {
                post(i + 1);
                end += len;
                open = false;
            }
        }
    }
}

// Lists rejected beats and beats set by hand, group by group, and appends the gaps. Beats with
// status 1 appear in neither list, and beats past the last bound are not visited.
wxString CECGCycleGroups::CycleReport() const
{
    wxString rejected = _("Outliers") + wxS(" \n\n");
    wxString accepted = wxS("\n\n") + _("Cycles Marked OK") + wxS(".\n\n");
    for (int g = 0; g < GroupCount(); ++g)
    {
        const int first = m_group_bounds[static_cast<size_t>(g)];
        // The end is held to the real beats so that the summary rows cannot be read as beats.
        const int end = std::min(m_group_bounds[static_cast<size_t>(g) + 1], RealCycleCount());
        for (int i = first; i < end; ++i)
        {
            const ECGBeatRecord& c = m_cycles[static_cast<size_t>(i)];
            const wxString line = wxString::Format(wxS("Group#:\t %d\tcycle#\tB%d:%d"), g + 1, c.m_block_number + 1,
                                                   c.m_beat_number);
            if (c.m_status == 0)
                rejected << line << wxS("\n");
            else if (c.m_status < 0)
                rejected << line << wxS("\t") << _("Manual") << wxS("\n");
            else if (c.m_status > 1)
                accepted << line << wxS("\n");
        }
    }
    return rejected + accepted + GapReport();
}

int CECGCycleGroups::GapCount() const
{
    int gaps = 0;
    for (int i = 0; i < RealCycleCount(); ++i)
        gaps += m_cycles[static_cast<size_t>(i)].m_rr_gap ? 1 : 0;
    return gaps;
}

int CECGCycleGroups::EdgeGapCount() const
{
    int gaps = 0;
    for (int i = 0; i < RealCycleCount(); ++i)
    {
        const ECGBeatRecord& c = m_cycles[static_cast<size_t>(i)];
        // One beat can count twice, with silence before it and after it.
        gaps += (c.m_silent_before > 0.0 ? 1 : 0) + (c.m_silent_after > 0.0 ? 1 : 0);
    }
    return gaps;
}

double CECGCycleGroups::GapSeconds() const
{
    double seconds = 0.0;
    for (int i = 0; i < RealCycleCount(); ++i)
    {
        const ECGBeatRecord& c = m_cycles[static_cast<size_t>(i)];
        const double bpm = c.m_parameters[ECGBeatRecord::HEART_RATE];
        // The heart rate of a gap beat is that of its long interval, so 20 beats/min stands for 3
        // s. A rate of 0 is skipped to avoid the division.
        if (c.m_rr_gap && bpm > 0.0)
            seconds += 60.0 / bpm;
        seconds += c.m_silent_before + c.m_silent_after;
    }
    return seconds;
}

wxString CECGCycleGroups::GapReport() const
{
    // Without gaps the text is empty, so CycleReport can append it unconditionally.
    if (GapCount() + EdgeGapCount() == 0)
        return wxString();
    wxString text = wxS("\n\n") +
                    _("Gaps without detected beats (an R-R above twice the median, or none from the start or to the "
                      "end), left out of R-R and HRV") +
                    wxS(":\n\n");
    for (int i = 0; i < RealCycleCount(); ++i)
    {
        const ECGBeatRecord& c = m_cycles[static_cast<size_t>(i)];
        // The silence ends at the beat, so its start is found by subtraction: a beat at 5.00 s
        // after 4.20 s of silence is reported from 0.80 s.
        if (c.m_silent_before > 0.0)
            text << wxString::Format(_("before cycle#\tB%d:%d\tfrom %.2f s\tno beat for %.2f s"), c.m_block_number + 1,
                                     c.m_beat_number, c.m_time - c.m_silent_before, c.m_silent_before)
                 << wxS("\n");
        if (c.m_rr_gap)
        {
            const double bpm = c.m_parameters[ECGBeatRecord::HEART_RATE];
            const double seconds = bpm > 0.0 ? 60.0 / bpm : 0.0;
            text << wxString::Format(_("after cycle#\tB%d:%d\tat %.2f s\tno beat for %.2f s"), c.m_block_number + 1,
                                     c.m_beat_number, c.m_time, seconds)
                 << wxS("\n");
        }
        if (c.m_silent_after > 0.0)
            text << wxString::Format(_("after cycle#\tB%d:%d\tat %.2f s\tno beat for %.2f s, to the end"),
                                     c.m_block_number + 1, c.m_beat_number, c.m_time, c.m_silent_after)
                 << wxS("\n");
    }
    return text;
}

// The states remember what the limits had decided, so that a second click undoes the first: 0 goes
// to 3 and back to 0, 1 goes to -3 and back to 1. The states 2 and -2 swap with each other.
int CECGCycleGroups::ToggledState(int state, bool checked)
{
    if (checked)
    {
        if (state == 0)
            return 3;
        if (state == -3)
            return 1;
        return state == 1 ? 1 : 2;
    }
    switch (state)
    {
    case 2:
        return -2;
    case 3:
        return 0;
    case 1:
        return -3;
    case 0:
        return 0;
    default:
        return -2;
    }
}

bool CECGCycleGroups::SetChecked(int cycle, bool checked)
{
    if (cycle < 0 || cycle >= RealCycleCount())
        return false;
    ECGBeatRecord& c = m_cycles[static_cast<size_t>(cycle)];
    const int next = ToggledState(c.m_status, checked);
    // A click that changes nothing does not set the manual flag, so it does not bring up the
    // question in Screen.
    if (next == c.m_status)
        return false;
    // The group bounds stay as they are; AverageGroups reads the new status directly when it next
    // runs.
    c.m_status = next;
    m_manual_edits = true;
    return true;
}

// Takes the sum of the intervals in samples: 5 intervals with 4000 samples in total at 1000 per
// second give 800 ms and 75 beats/min. Both entries stay -1 when there is no usable interval.
void CECGCycleGroups::SetRateFromIntervals(std::vector<double>& row, double intervalSum, int count, float rate)
{
    row[ECGParameters::RR_INTERVAL] = -1.0;
    row[ECGParameters::HEART_RATE] = -1.0;
    if (count <= 0 || !(rate > 0.0f))
        return;
    const double rr = intervalSum * 1000.0 / (static_cast<double>(rate) * count);
    // The negated test catches NaN as well as zero, so the division below cannot give an infinite
    // rate.
    if (!(rr > 0.0) || !std::isfinite(rr))
        return;
    row[ECGParameters::RR_INTERVAL] = rr;
    row[ECGParameters::HEART_RATE] = 60000.0 / rr;
}

// Builds one row and one averaged waveform per group, with equal indices in both vectors. The
// optional fits get an entry only when the wave search succeeds, so their indices can run behind
// those of the rows.
void CECGCycleGroups::AverageGroups(const std::vector<double>& p, float rate, std::vector<std::vector<double>>& rows,
                                    std::vector<CAutoMarkQueue>& averages, std::vector<ECGWaveFit>* fits) const
{
    using namespace ECGParameters;
    rows.clear();
    averages.clear();
    if (fits)
        fits->clear();
    // The outputs are already empty here, so results of an earlier run do not survive a call
    // without waveforms.
    if (m_waveforms.empty())
        return;
    CAutoMarkCalculation engine;
    for (int g = 0; g < GroupCount(); ++g)
    {
        std::vector<double> row(ROW_LENGTH, 0.0);
        row[GROUP] = g;
        int first = 0, end = 0;
        // The return value is not needed: for invalid bounds the range is empty, no beat is
        // counted, and the group gets a blank row.
        GroupSpan(g, first, end);
        int k = 0, f = 0;
        double intervals = 0.0, deltaSum = 0.0, firstRR = -1.0, lastRR = -1.0;
        const ECGBeatRecord* firstIncluded = nullptr;
        for (int i = first; i < end; ++i)
        {
            const ECGBeatRecord& c = m_cycles[static_cast<size_t>(i)];
            if (c.m_status < 1)
                continue;
            // The group's time comes from its first included beat, which need not be the first
            // beat of its span.
            if (!firstIncluded)
                firstIncluded = &c;
            ++k;
            deltaSum += c.m_parameters[ECGBeatRecord::RR_CHANGE];
            const double bpm = c.m_parameters[ECGBeatRecord::HEART_RATE];
            // A beat without a rate, whose interval spans beats not found, or with no
            // interval of its own has no R-R interval to add.
            const double rr =
                bpm > 0.0 && std::isfinite(bpm) && !c.m_rr_gap && !c.m_rr_unknown ? 60000.0 / bpm : -1.0;
            if (rr > 0.0)
            {
                // Seconds per beat times the rate gives samples, as SetRateFromIntervals expects:
                // 75 beats/min at 1000 per second adds 800. f counts only these beats and can be
                // smaller than k.
                intervals += 60.0 / bpm * rate;
                ++f;
            }
            // Both ends may be -1 for a beat without an interval of its own, and then the mean
            // change further down stays blank.
            if (k == 1)
                firstRR = rr;
            lastRR = rr;
        }
        if (k == 0)
        {
            // Nothing to average: every measured entry blank. The amplitudes show -1
            // as a value, so they get no number at all (the sheet leaves it blank).
            for (size_t i = TIME_AT_R; i < ROW_LENGTH; ++i)
                row[i] = -1.0;
            for (size_t i = P_AMPLITUDE; i <= 20; ++i)
                row[i] = std::numeric_limits<double>::quiet_NaN();
            rows.push_back(std::move(row));
            // The empty average keeps the averages in step with the rows.
            averages.emplace_back();
            continue;
        }
        CAutoMarkQueue average = AverageBeats(first, end);
        SetRateFromIntervals(row, intervals, f, rate);
        // One beat: its own change of R-R interval. Several: the mean change from one
        // included beat to the next, (last R-R - first R-R) / (beats - 1), which leaves
        // out the first beat's change from a beat outside the group (a block's first
        // beat carries its whole interval as its change).
        row[DELTA_RR] = k == 1 ? deltaSum : -1.0;
        // R-R intervals of 800, 820 and 860 ms give (860 - 800) / 2 = 30 ms. A gap inside the
        // group does not matter, as only the two ends enter.
        if (k > 1 && firstRR > 0.0 && lastRR > 0.0)
            row[DELTA_RR] = (lastRR - firstRR) / (k - 1);
        row[TIME_AT_R] = static_cast<double>(firstIncluded->m_r_index) / rate + firstIncluded->m_block_start;
        ECGWaveFit fit;
        // The wave search has to stand ahead of the test of fits: it also works on the row, and
        // with the operands swapped it would not run for callers that want no fits.
        if (engine.FindECGWaves(average, row, rate, p, &fit) == vgf::RESULT_OK && fits)
            fits->push_back(fit);
        rows.push_back(std::move(row));
        averages.push_back(std::move(average));
    }
    // Each TP duration needs the following row too, so this waits until all rows exist.
    FillTPDurations(rows, rate);
}

CAutoMarkQueue CECGCycleGroups::AverageBeats(int first, int end) const
{
    // A beat cut short by the end of the recording adds to the samples it has: each
    // sample is the mean of the beats that hold it.
    const int to = std::min(end, static_cast<int>(std::min(m_waveforms.size(), m_cycles.size())));
    std::vector<double> sum;
    std::vector<int> count;
    for (int i = std::max(first, 0); i < to; ++i)
    {
        if (m_cycles[static_cast<size_t>(i)].m_status < 1)
            continue;
        const CAutoMarkQueue& w = m_waveforms[static_cast<size_t>(i)];
        // The sums grow to the longest included beat, which then adds to every sample, so no count
        // is 0 in the division below. With beats of 100, 100 and 80 samples, the last 20 are
        // divided by 2.
        if (w.size() > sum.size())
        {
            sum.resize(w.size(), 0.0);
            count.resize(w.size(), 0);
        }
        for (size_t j = 0; j < w.size(); ++j)
        {
            sum[j] += w[j];
            ++count[j];
        }
    }
    // Without an included beat the sums are empty, and so is the average.
    CAutoMarkQueue average(sum.size(), 0.0f);
    for (size_t j = 0; j < sum.size(); ++j)
        average[j] = static_cast<float>(sum[j] / count[j]);
    return average;
}

void CECGCycleGroups::FillTPDurations(std::vector<std::vector<double>>& rows, float rate)
{
    using namespace ECGParameters;
    // Writing the bound as i + 1 avoids the wrap-around of size() - 1 for an empty vector. The
    // last row has no successor and keeps the value it came with.
    for (size_t i = 0; i + 1 < rows.size(); ++i)
    {
        std::vector<double>& a = rows[i];
        const std::vector<double>& b = rows[i + 1];
        // A blank R-R interval is -1, so this also covers groups without beats, whose peak
        // positions mean nothing.
        if (!(a[RR_INTERVAL] > 0.0) || !(b[RR_INTERVAL] > 0.0) || !(rate > 0.0f))
        {
            a[TP_DURATION] = -1.0;
            continue;
        }
        // The mean R-R interval of both groups less the next group's P begin to R and this group's
        // R to T end. Intervals of 800 and 820 ms with 160 and 300 samples at 1000 per second
        // leave 810 - 460 = 350 ms.
        a[TP_DURATION] = (a[RR_INTERVAL] + b[RR_INTERVAL]) / 2.0 -
                         ((b[R_PEAK] - b[P_BEGIN]) + (a[T_END] - a[R_PEAK])) * 1000.0 / rate;
    }
}
