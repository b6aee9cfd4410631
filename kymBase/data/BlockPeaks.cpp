// Peak analysis over a block: peaks found between marks or threshold crossings,
// measured by the peak-parameter calculation, marked and tabled for the journal.
#include "data/Block.h"

#include "analysis/KymPeakParameters.h"
#include "analysis/PeakAnalysisSettings.h"
#include "channels/DisplaySettings.h"
#include "foundation/CFormat.h"
#include "foundation/Folders.h"

#include <wx/intl.h>

#include <cmath>
#include <functional>
#include <iterator>

namespace
{
// One column of the table: its bit, its title and its value.
struct PeakColumn
{
    // Chooses the column: it is tested against settings.m_columns for the heading and again for
    // each row.
    uint32_t bit;
    wxString title;
    std::function<double(const CKymPeakParameters&, double rate, int32_t first)> value;
};

// The columns of PEAK_COLUMNS, in their order, with their values.
std::vector<PeakColumn> Columns()
{
    using P = const CKymPeakParameters&;
    using Value = std::function<double(P, double, int32_t)>;
    // Paired by position with PEAK_COLUMNS, so a new column goes at the same place in both. Widths
    // and times are divided by the rate, so 150 at a rate of 1000 gives 0.15; amplitudes and
    // slopes pass through unscaled.
    static const Value values[] = {
        [](P p, double, int32_t) { return p.GetMaxAmplitude(); },
        [](P p, double, int32_t) { return p.GetMinAmplitude(); },
        [](P p, double, int32_t) { return p.GetMaxAmplitude() - p.GetMinAmplitude(); },
        [](P p, double, int32_t) { return p.GetMidAmplitude(); },
        [](P p, double r, int32_t) { return p.GetLowWidth() / r; },
        [](P p, double r, int32_t) { return p.GetMidWidth() / r; },
        [](P p, double r, int32_t) { return p.GetTopWidth() / r; },
        [](P p, double r, int32_t) { return p.GetLatency() / r; },
        [](P p, double r, int32_t) { return p.GetRiseTime() / r; },
        [](P p, double r, int32_t) { return p.GetFallTime() / r; },
        [](P p, double, int32_t) { return p.GetLeadingSlope(); },
        [](P p, double, int32_t) { return p.GetTrailingSlope(); },
        [](P p, double, int32_t) { return p.GetMaxSlope(); },
        [](P p, double, int32_t) { return p.GetMinSlope(); },
        // Where the steepest rise and fall lie on the block's time axis.
        [](P p, double r, int32_t first) { return (first + p.GetTimeOfMaxSlope()) / r; },
        [](P p, double r, int32_t first) { return (first + p.GetTimeOfMinSlope()) / r; },
    };
    // Checks the number of entries only. Two entries in the wrong order still compile and put
    // their values under each other's titles.
    static_assert(std::size(values) == std::size(PEAK_COLUMNS));
    std::vector<PeakColumn> columns;
    for (size_t i = 0; i < std::size(PEAK_COLUMNS); ++i)
        columns.push_back({PEAK_COLUMNS[i].bit, PeakColumnTitle(PEAK_COLUMNS[i]), values[i]});
    return columns;
}
} // namespace

// Finds the stretch of this block that lies between the two marks and has MeasurePeaks work on it.
// What has been met so far is kept in settings.m_flags, so the same settings must be passed for
// block after block. With the start mark at 500 in the first block and the end mark at 200 in the
// third, the stretches are 500 to the end, the whole second block, and 0 to 200.
int32_t CBlock::AutoMarkPeaks(CPeakAnalysisSettings& settings, wxString& output, const CDisplaySettings& display,
                              uint8_t& firstBlock)
{
    if (settings.m_flags & CPeakAnalysisSettings::END_MET)
        return vgf::RESULT_OK;
    int32_t start = 0;
    int32_t end = std::max(GetPointCount(), 0);
    // The loop runs through all marks, so the last one with a matching id decides. MeasurePeaks is
    // called only after it, because it adds marks to this block.
    for (const CMark& mark : m_marks)
    {
        if (mark.GetMarkId() == settings.m_start_mark)
        {
            start = mark.GetDatapointIndex();
            settings.m_flags |= CPeakAnalysisSettings::START_MET;
        }
        if (mark.GetMarkId() == settings.m_end_mark)
        {
            end = mark.GetDatapointIndex();
            settings.m_flags |= CPeakAnalysisSettings::END_MET;
        }
    }
    const uint32_t ready = CPeakAnalysisSettings::START_MET | CPeakAnalysisSettings::VALID;
    if ((settings.m_flags & ready) == ready)
        return MeasurePeaks(settings, output, start, end, display, firstBlock);
    return vgf::RESULT_OK;
}

// Alternates between finding a start and finding an end, and measures the samples between them,
// until a search fails or a position reaches the end of the stretch. Rows are appended to output,
// and the peak number in settings moves on.
int32_t CBlock::MeasurePeaks(CPeakAnalysisSettings& settings, wxString& output, int32_t start, int32_t end,
                             const CDisplaySettings& display, uint8_t& firstBlock)
{
    // A block without the channel leaves firstBlock as it was, so the heading is still written by
    // the next block that has it.
    const CSampleStore* store = ChannelStore(settings.m_channel);
    if (store == nullptr)
        return vgf::RESULT_OK;
    const auto R = static_cast<double>(static_cast<float>(GetRate()));
    const wxString S = GetDataSeparator(display.m_data_separator);
    // A precision of 2 gives the format "%.2f ", so each value is followed by a blank and then the
    // separator.
    const std::string valueFormat = FormatCLocale("%%.%df ", std::clamp(display.m_data_precision, 0, 20)).utf8_string();
    std::vector<double> parameters = settings.m_parameters;
    // Parameters the caller left out read as 0. The filled-up copy is also what the peak
    // calculation gets.
    parameters.resize(CPeakAnalysisSettings::PARAMETER_COUNT, 0.0);
    const auto startMode = static_cast<int32_t>(parameters[CPeakAnalysisSettings::PARAM_START_MODE]);
    const auto endMode = static_cast<int32_t>(parameters[CPeakAnalysisSettings::PARAM_END_MODE]);
    // "A^B" gives "A" for the start and "B" for the end. Without a '^' both are the whole text.
    const wxString startText = settings.m_texts.BeforeFirst('^');
    const wxString endText = settings.m_texts.AfterLast('^');
    // Samples the search may look at: the stretch, within the store.
    const int64_t e = std::min<int64_t>(end, static_cast<int64_t>(store->size()));

    const std::vector<PeakColumn> columns = Columns();
    if (settings.m_columns != 0 && firstBlock)
    {
        output += _("Peak#") + S;
        for (const PeakColumn& column : columns)
            if (settings.m_columns & column.bit)
                output += column.title + S;
        output += "\n";
    }
    firstBlock = 0;

    // Moves i to the next start or end of a peak; false ends the run. `once` is set
    // by the mode that may be used only one time.
    auto find = [&](int32_t mode, const wxString& text, double threshold, int64_t& i, bool& once) {
        // Both tests are strict, so a sample equal to the threshold is neither above nor below and
        // ends either kind of run.
        const auto above = [&](int64_t k) { return (*store)[static_cast<size_t>(k)] > threshold; };
        const auto below = [&](int64_t k) { return (*store)[static_cast<size_t>(k)] < threshold; };
        switch (mode)
        {
        // Takes the first mark in list order that lies past i. The strict comparison keeps the
        // mark just used from being found again.
        case CPeakAnalysisSettings::MODE_MARK:
            for (const CMark& mark : m_marks)
                if (mark.GetDatapointIndex() > i && mark.GetMarkValue().Contains(text))
                {
                    i = mark.GetDatapointIndex();
                    return true;
                }
            return false;
        // Goes to sample 0 whatever the stretch's start is. It would give the same place on each
        // pass, hence the single use.
        case CPeakAnalysisSettings::MODE_BLOCK_START:
            i = 0;
            once = true;
            return true;
        case CPeakAnalysisSettings::MODE_RISING:
        case CPeakAnalysisSettings::MODE_FALLING:
        {
            const bool rising = mode == CPeakAnalysisSettings::MODE_RISING;
            // Pass the samples already beyond the threshold, then those short of it.
            for (++i; i < e && (rising ? above(i) : below(i)); ++i)
            {
            }
            // Rising through 1 with samples 2, 2, 0, 0, 3 and i at 0: the first loop stops at
            // index 2, this one passes index 3 and stops at 4, the first sample no longer below.
            do
            {
                if (++i >= e)
                    return false;
            } while (rising ? below(i) : above(i));
            return true;
        }
        // Any other mode leaves i in place, so the offset alone decides the position.
        default: return true;
        }
    };

    int64_t i = start;
    // lastPass is looked at only between passes, so the peak of the pass that sets it is still
    // measured and reported.
    for (bool lastPass = false; !lastPass;)
    {
        const int64_t from = i;
        if (!find(startMode, startText, settings.m_start_threshold, i, lastPass))
            break;
        // The offset is in seconds and is cut toward zero: 15.5 samples become 15, and -15.5
        // become -15. An infinite or NaN product has no integer value, so the run ends before the
        // cast.
        const double startShift = std::trunc(R * parameters[CPeakAnalysisSettings::PARAM_START_OFFSET]);
        if (!std::isfinite(startShift))
            break;
        // A negative offset may reach before the block; i at 30 with a shift of -50 starts at 0.
        const int64_t first = std::max<int64_t>(static_cast<int64_t>(startShift) + i, 0);
        if (first >= e)
            break;
        // The end is searched for from the shifted start, not from the place where the start was
        // found.
        int64_t j = first;
        if (!find(endMode, endText, settings.m_end_threshold, j, lastPass))
            break;
        const double endShift = std::trunc(R * parameters[CPeakAnalysisSettings::PARAM_END_OFFSET]);
        if (!std::isfinite(endShift))
            break;
        // A peak whose end falls outside the stretch is not reported, and the run stops there.
        const int64_t last = static_cast<int64_t>(endShift) + j;
        if (last >= e)
            break;
        // The next start is searched for from this peak's shifted end, so the end offset also
        // affects which peak comes next.
        i = last;
        // A pass that does not move on would find the same peak for ever.
        if (!lastPass && i <= from)
            lastPass = true;

        const CKymPeakParameters peak(*store, static_cast<int32_t>(last - first), &parameters, R,
                                      static_cast<int32_t>(first));
        if (settings.m_flags & CPeakAnalysisSettings::MARK_MAXIMUM)
            AddMark(wxString::Format("Peak_Max#%d", settings.m_peak_number), peak.GetIndexOfMaximum(),
                    settings.m_channel);
        if (settings.m_flags & CPeakAnalysisSettings::MARK_MINIMUM)
            AddMark(wxString::Format("Peak_Min#%d", settings.m_peak_number), peak.GetIndexOfMinimum(),
                    settings.m_channel);
        if (settings.m_columns != 0)
        {
            output += wxString::Format("%d", settings.m_peak_number) + S;
            // Same test and order as in the heading, so the cells stay under their titles.
            for (const PeakColumn& column : columns)
                if (settings.m_columns & column.bit)
                    output += FormatCLocale(valueFormat.c_str(), column.value(peak, R, static_cast<int32_t>(first))) + S;
            output += "\n";
        }
        // Counted in settings, so numbering goes on across blocks: if one block ends with peak 4,
        // the next begins with 5.
        ++settings.m_peak_number;
    }
    return vgf::RESULT_OK;
}
