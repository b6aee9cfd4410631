/*
 * Turns a settings record and groups of epochs into the rows, difference wave and export text of
 * an evoked potential analysis. The record is first brought to full length, then read into the
 * settings that the measurements take. MeasureERPStimulus must run on a group before the
 * difference or the export can use it, because it is what fills or empties the group's average. An
 * empty average then carries through: the difference wave comes out empty and its row blank. Times
 * in a row are milliseconds from the trigger, while cursors are given as sample positions.
 */
#include "analysis/ERPAnalysis.h"

#include "analysis/OfflineCalcData.h"
#include "analysis/TextLineReader.h"
#include "foundation/CFormat.h"
#include "foundation/TruncateToInt.h"

#include <wx/intl.h>
#include <wx/stream.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

namespace
{
using ERPRow = std::vector<double>;

// The first and last entries stay 0 even in a blank row, so that NaN marks only the measured
// values between them.
ERPRow ERPBlankRow()
{
    ERPRow row(CERPGroupData::PARAMETER_COUNT, NAN);
    row[0] = 0.0;
    row[CERPGroupData::PARAMETER_COUNT - 1] = 0.0;
    return row;
}

// Cursor entries that the averaging left at 0 because the cursor lies outside
// the wave are blanks, not values.
void ERPBlankCursorsOutside(ERPRow& row, const CERPSettings& settings, size_t length)
{
    for (int k = 0; k < CERPSettings::CURSOR_COUNT; ++k)
    {
        // Written as a negated range test so that a NaN position also counts as outside, as does
        // 0. In a wave of 1000 samples the position 999 is kept and 1000 is blanked, value and
        // time together.
        const double p = settings.m_cursors[k];
        if (!(p > 0.0 && p < static_cast<double>(length)))
            row[CERPGroupData::PARAM_FIRST_CURSOR + 2 * k] = row[CERPGroupData::PARAM_FIRST_CURSOR + 2 * k + 1] = NAN;
    }
}
} // namespace

const wxString* ERPColumnNames()
{
    // Built on the first call and kept, so the titles stay in the language active then and the
    // returned pointer stays valid.
    static const std::array<wxString, ERP_COLUMN_COUNT> names = [] {
        std::array<wxString, ERP_COLUMN_COUNT> n = {wxS("#"), _("Max"), _("Time @Max"), _("Min"), _("Time @Min"),
                                                    _("Max-Min")};
        for (int k = 1; k <= 6; ++k)
        {
            const wxString prefix = wxString::Format(wxS("C%d "), k);
            // The six fixed titles fill entries 0 to 5 and the cursor pairs follow: cursor 1 takes
            // 6 and 7, cursor 6 takes 16 and 17, the last of the 18 columns.
            n[static_cast<size_t>(4 + 2 * k)] = prefix + _("val");
            n[static_cast<size_t>(5 + 2 * k)] = prefix + _("time");
        }
        return n;
    }();
    return names.data();
}

const int32_t* ERPColumnDecimals()
{
    static const std::array<int32_t, ERP_COLUMN_COUNT> decimals = {0, 3, 3, 3, 3, 3, 3, 3, 3,
                                                                   3, 3, 3, 3, 3, 3, 3, 3, 3};
    return decimals.data();
}

const wxString& ERPHelpPage()
{
    static const wxString page =
        wxS("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"
            "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">"
            "<title>") +
        _("ERP Algorithms") +
        wxS("</title></head><body><table border=\"1\" cellpadding=\"2\" cellspacing=\"2\">"
            "<tr><td>") +
        _("Stim") + wxS("</td><td>") + _("Stimulus Presented") + wxS("</td></tr><tr><td>") + _("Time @Stim") +
        wxS("</td><td>") + _("Time at Stimulus") + wxS("</td></tr><tr><td>") + _("Peak Amplitude") +
        wxS("</td><td>") + _("Amplitude of the Response") + wxS("</td></tr><tr><td>") + _("Time &amp;Peak") +
        wxS("</td><td>") + _("Time from the onset of the stimulus to the peak of the response") +
        wxS("</td></tr></table><br><br><br></body></html>");
    return page;
}

// Changes the record in place and only ever lengthens its vectors, so values already stored are
// kept and a second call changes nothing.
void CompleteERPRecord(COfflineCalcData& record)
{
    std::vector<int32_t>& channels = record.m_channels;
    if (channels.empty())
        channels.push_back(0);
    if (channels.size() < 2)
        channels.push_back(-1);
    if (channels.size() < 3)
        channels.push_back(-1);
    std::vector<double>& p = record.m_parameters;
    // The defaults go only into a record with no numbers at all. One that has some is padded with
    // zeros below, since defaults mixed into stored settings would change what they mean.
    if (p.empty())
    {
        p.assign(ERP_PARAMETER_COUNT, 0.0);
        p[ERP_BASELINE_MODE] = p[ERP_BASELINE_MODE_COPY] = CERPSettings::BASELINE_BEFORE_TRIGGER;
        p[ERP_PRE_PERIOD] = 100.0;
        p[ERP_POST_PERIOD] = 1000.0;
        p[ERP_THRESHOLD] = 100000.0;
        p[ERP_CURSOR_COUNT] = 6.0;
        p[ERP_STIMULUS_COUNT] = 2.0;
    }
    if (p.size() < ERP_PARAMETER_COUNT)
        p.resize(ERP_PARAMETER_COUNT, 0.0);
    if (record.m_text_parameters.size() < ERP_TEXT_COUNT)
        record.m_text_parameters.resize(ERP_TEXT_COUNT);
}

int ERPStimulusCount(const COfflineCalcData& record)
{
    const double n = record.GetParameter(ERP_STIMULUS_COUNT);
    // Both comparisons fail for NaN, which therefore gives 4 as well. The fraction is dropped: 2.9
    // gives 2, but 6.5 is already out of range and gives 4.
    return n >= 0.0 && n <= ERP_MAX_STIMULI ? static_cast<int>(n) : 4;
}

CERPSettings ERPSettingsFromRecord(const COfflineCalcData& record)
{
    CERPSettings s;
    s.m_baselineMode = record.GetParameter(ERP_BASELINE_MODE);
    s.m_preTriggerTime = record.GetParameter(ERP_PRE_PERIOD);
    s.m_baselineStart = record.GetParameter(ERP_BASELINE_FROM);
    s.m_baselineEnd = record.GetParameter(ERP_BASELINE_TO);
    s.m_searchStart = record.GetParameter(ERP_MEASURE_FROM);
    s.m_searchEnd = record.GetParameter(ERP_MEASURE_TO);
    for (int k = 0; k < CERPSettings::CURSOR_COUNT; ++k)
        s.m_cursors[k] = record.GetParameter(ERP_FIRST_CURSOR + static_cast<size_t>(k));
    return s;
}

// The result is not clipped to an epoch, so either end can lie outside the samples. With the
// trigger at sample 100 and 1000 samples per second, -50 to 200 ms gives 50 to 300.
SERPSampleRange ERPVisibleSamples(double xmin, double xmax, double pre, double rate)
{
    const double r = rate / 1000.0;
    const double trigger = CERPSettings::TriggerSample(pre, rate);
    return {TruncateToInt32(trigger + xmin * r), TruncateToInt32(trigger + xmax * r)};
}

int32_t ERPDefaultCursor(const SERPSampleRange& range, int cursor)
{
    // Subtracted and multiplied in 64 bits, as the span of two 32-bit positions can exceed 32
    // bits. For the range 100 to 900 the span is 800, which puts cursor 0 at 200 and cursor 5 at
    // 700.
    const int64_t span = int64_t{range.end} - range.first;
    return static_cast<int32_t>(range.first + span * (cursor + 1) / 8);
}

std::vector<double> MeasureERPStimulus(CERPGroupData& group, const CERPSettings& settings, double rate)
{
    // The window is widened in a copy, so the caller's settings keep their empty window.
    CERPSettings used = settings;
    // An empty measurement window (as in a new analysis, both ends 0) measures the
    // whole average rather than reporting the search's starting values.
    const bool wholeWave = !(settings.m_searchStart < settings.m_searchEnd);
    if (wholeWave && rate > 0.0 && !group.m_epochs.empty())
    {
        const double r = rate / 1000.0;
        used.m_searchStart = -settings.m_preTriggerTime;
        // One sample beyond the end makes up for the truncation when the time is turned back into
        // a position; CalculateParameters clips it to the average's length. With 1100 samples at
        // 1000 per second and 100 ms before the trigger, this gives 1101 - 100 = 1001 ms.
        used.m_searchEnd = (group.m_epochs[0].GetSampleCount() + 1) / r - settings.m_preTriggerTime;
    }
    std::vector<double> row;
    if (!CERPGroupData::CalculateParameters(group, used, row, rate))
    {
        // No epoch averaged: no average either (not one of zeros), so that the
        // graph, the difference and the export show nothing for the class.
        group.m_average.clear();
        return ERPBlankRow();
    }
    // Both starting values still in place mean that no sample updated the search. The times then
    // derive from position -1 and mean nothing, so they are blanked along with the extremes.
    if (row[CERPGroupData::PARAM_MAXIMUM] == CERPGroupData::EMPTY_WINDOW_MAXIMUM &&
        row[CERPGroupData::PARAM_MINIMUM] == CERPGroupData::EMPTY_WINDOW_MINIMUM)
        for (size_t i = CERPGroupData::PARAM_MAXIMUM; i <= CERPGroupData::PARAM_MAX_MINUS_MIN; ++i)
            row[i] = NAN;
    ERPBlankCursorsOutside(row, settings, group.m_average.size());
    return row;
}

CSampleStore ERPDifferenceWave(const std::vector<CERPGroupData>& groups)
{
    CSampleStore wave;
    if (groups.size() < 2)
        return wave;
    const CSampleStore& a = groups[0].m_average;
    const CSampleStore& b = groups[1].m_average;
    // A class without picked epochs has its average cleared by MeasureERPStimulus, so it ends here
    // too, whichever of the two it is. Samples of the second class beyond the first's length are
    // ignored.
    if (a.empty() || b.size() < a.size())
        return wave;
    wave.reserve(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        wave.push_back(a[i] - b[i]);
    return wave;
}

// Unlike the stimulus rows, this one ignores the measurement window and searches the whole wave.
std::vector<double> MeasureERPDifference(const CSampleStore& wave, const CERPSettings& settings, double rate)
{
    if (wave.empty() || !(rate > 0.0) || !std::isfinite(rate))
        return ERPBlankRow();
    const double r = rate / 1000.0;
    const double f = settings.TriggerSample(rate);
    ERPRow row(CERPGroupData::PARAMETER_COUNT, 0.0);
    double largest = CERPGroupData::EMPTY_WINDOW_MAXIMUM, smallest = CERPGroupData::EMPTY_WINDOW_MINIMUM;
    // -1 means not found. NaN samples fail both comparisons below and are passed over, and the
    // strict comparisons keep the first of equal extremes.
    int64_t largestAt = -1, smallestAt = -1;
    for (size_t i = 0; i < wave.size(); ++i)
    {
        if (wave[i] > largest)
        {
            largest = wave[i];
            largestAt = static_cast<int64_t>(i);
        }
        if (wave[i] < smallest)
        {
            smallest = wave[i];
            smallestAt = static_cast<int64_t>(i);
        }
    }
    if (largestAt >= 0 && smallestAt >= 0)
    {
        row[CERPGroupData::PARAM_MAXIMUM] = largest;
        // Position to time: at 2000 samples per second r is 2, so with the trigger at sample 200
        // an extreme at sample 700 lies at (700 - 200) / 2 = 250 ms.
        row[CERPGroupData::PARAM_MAXIMUM_TIME] = (static_cast<double>(largestAt) - f) / r;
        row[CERPGroupData::PARAM_MINIMUM] = smallest;
        row[CERPGroupData::PARAM_MINIMUM_TIME] = (static_cast<double>(smallestAt) - f) / r;
        row[CERPGroupData::PARAM_MAX_MINUS_MIN] = largest - smallest;
    }
    else // only non-finite samples
        for (size_t i = CERPGroupData::PARAM_MAXIMUM; i <= CERPGroupData::PARAM_MAX_MINUS_MIN; ++i)
            row[i] = NAN;
    for (int k = 0; k < CERPSettings::CURSOR_COUNT; ++k)
    {
        const double p = settings.m_cursors[k];
        if (p > 0.0 && p < static_cast<double>(wave.size()))
        {
            row[CERPGroupData::PARAM_FIRST_CURSOR + 2 * k] = wave[static_cast<size_t>(p)];
            row[CERPGroupData::PARAM_FIRST_CURSOR + 2 * k + 1] = (p - f) / r;
        }
    }
    // Cursors skipped above still hold the 0 the row was filled with; this turns them into blanks.
    ERPBlankCursorsOutside(row, settings, wave.size());
    return row;
}

wxString ERPAverageExportText(const std::vector<CERPGroupData>& groups)
{
    if (groups.empty())
        return wxString();
    const wxString lineEnd = wxS("\r\n");
    wxString text = _("Average ERP Segment Data") + lineEnd;
    // The first class sets the number of lines, so a longer average in a later class is cut off
    // there.
    const size_t length = groups[0].m_average.size();
    for (size_t i = 0; i < length; ++i)
    {
        for (const CERPGroupData& g : groups)
        {
            if (i < g.m_average.size() && std::isfinite(g.m_average[i]))
                text += FormatCLocale("%f", static_cast<double>(g.m_average[i]));
            // Written for blanks too, which keeps each class in its own column: a line may read
            // "1.500000, , ". The C locale's decimal point cannot be confused with this comma.
            text += wxS(", ");
        }
        text += lineEnd;
    }
    return text;
}

bool WriteERPAverages(const wxString& path, const std::vector<CERPGroupData>& groups, wxString& error)
{
    // Only the first class is checked because its length sets the line count: without it the file
    // would hold just the title.
    if (groups.empty() || groups[0].m_average.empty())
    {
        error = _("There is no average to export: press \"Calculate\" first.");
        return false;
    }
    return SaveTextFileAtomically(path, ERPAverageExportText(groups), error);
}
