/*
 * Turns a stretch of a volume channel, with or without a pressure channel, into one row of
 * parameters per breath, and supplies the texts that label and report those rows. FindBreathCycles
 * does the main work: it settles the selection, has the breaths found on a copy of the surrounding
 * block, derives the flow from that copy and measures each breath between two neighbouring
 * troughs. Indices count from the block's start during the search and from the volume's start in
 * the result. BreathsLeftOut then words the counts gathered on the way, and the column tables are
 * matched by position alone.
 */
#include "analysis/RespirationAnalysis.h"

#include "analysis/ActionPotentialAnalysis.h"
#include "analysis/BreathDetector.h"
#include "analysis/OfflineCalcData.h"
#include "foundation/CFormat.h"
#include "foundation/TruncateToInt.h"

#include <wx/intl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace
{
using Table = std::array<wxString, RESPIRATION_TABLE_SIZE>;

// Whether the volume leaves the end-of-breath level on both sides of a breath's
// pause: below it after the peak, above it again in the next breath.
bool HasApneicCrossings(const COfflineCalcData& record, const CAutoMarkQueue& volume, int32_t s, int32_t e,
                        int32_t last)
{
    CAutoMarkCalculation calc;
    // The level is a percentage of the peak's own value, not of the swing from trough to peak:
    // with a peak of 2.0 and parameter 0 at 10, it is 0.2.
    const int32_t w = calc.FindMaxIndex(s, e, volume);
    const double level = static_cast<double>(volume[static_cast<size_t>(w)]) * record.GetParameter(0) / 100.0;
    auto v = [&volume](int32_t j) { return static_cast<double>(volume[static_cast<size_t>(j)]); };
    bool below = false;
    for (int32_t j = w; j < e && !below; ++j)
        below = v(j) < level;
    // A volume that never falls under the level before the breath ends has no start of a pause, so
    // the next breath need not be searched.
    if (!below)
        return false;
    // The limit may lie beyond the samples held, so it is cut to the volume's size. When it is not
    // past `e`, the loop does not run and the answer is false.
    const int32_t stop = std::min<int64_t>(last, static_cast<int64_t>(volume.size()));
    for (int32_t j = e; j < stop; ++j)
        if (v(j) > level)
            return true;
    return false;
}
} // namespace

const wxString* RespirationParameterTitles()
{
    // Filled at the first call, so the translations are those of the language active then; choose
    // the language before calling. Entry k here, in the short names, in the units and in the
    // decimals describes the same column, so a column is added or moved in all four at once.
    static const Table titles = {_("Cycle #(#)"),
                                 _("Time(sec)"),
                                 _("Rate"),
                                 _("Minute Vol (VE)"),
                                 _("Tidal Vol."),
                                 _("Peak Inspiratory Flow"),
                                 _("Peak Expiratory Flow"),
                                 _("Inspiration Time"),
                                 _("Expiration Time"),
                                 _("Fractional Inspiratory Time"),
                                 _("Apneic Time"),
                                 _("Dynamic Compliance"),
                                 _("Dynamic Resistance"),
                                 _("Dynamic Conductance"),
                                 wxString()};
    return titles.data();
}

const wxString* RespirationParameterShortNames()
{
    static const Table names = {wxS("#"),        _("Time"),       _("Rate"),       _("VE"),     _("VT"),
                                _("PIF"),        _("PEF"),        _("Insp. T"),    _("Exp T"),  _("FIT"),
                                _("Apneic T"),   _("Compliance"), _("Resistance"), _("Conductance"), wxString()};
    return names.data();
}

// The window puts its channels' own units for "Liters", "L" and "mmHg" (ResultUnits.h).
const std::vector<wxString>& RespirationParameterUnits()
{
    // A vector takes any number of entries, whereas too many in the fixed-size tables would not
    // compile; keep this list at the same length by hand.
    static const std::vector<wxString> units = {
        wxS("#"),    _("sec"), _("bpm"), _("Liters/min"),  _("Liters"),        _("L/sec"),         _("L/sec"),
        _("sec"),    _("sec"), wxS("#"), _("sec"),         _("Liters/mmHg"),   _("mmHg.s/Liters"), _("Liters/mmHg.s"),
        wxString()};
    return units;
}

const int32_t* RespirationParameterDecimals()
{
    // Counts such as the cycle number and the rate show no decimals, measured values three.
    static const std::array<int32_t, RESPIRATION_TABLE_SIZE> decimals = {0, 3, 0, 3, 3, 3, 3, 3,
                                                                         3, 3, 3, 3, 3, 3, 0};
    return decimals.data();
}

const wxString& RespirationHelpPage()
{
    static const wxString page = _(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">"
        "<title>Respiration Algorithms</title></head><body>"
        "A breath cycle is detected by threshold crossing of the flow, the smoothed derivative of the volume."
        "<table border=\"1\" cellpadding=\"2\" cellspacing=\"2\">"
        "<tr><td>Rate</td><td>Rate</td><td>Breaths per minute</td></tr>"
        "<tr><td>VE</td><td>Minute Volume</td><td>Tidal volume x rate</td></tr>"
        "<tr><td>VT</td><td>Tidal Volume</td><td>The volume displaced between normal inspiration and "
        "expiration</td></tr>"
        "<tr><td>PIF</td><td>Peak Inspiratory Flow</td><td></td></tr>"
        "<tr><td>PEF</td><td>Peak Expiratory Flow</td><td></td></tr>"
        "<tr><td>Insp. T</td><td>Inspiration Time</td><td></td></tr>"
        "<tr><td>Exp T</td><td>Expiration Time</td><td></td></tr>"
        "<tr><td>FIT</td><td>Fractional Inspiratory Time</td><td>Inspiration time / (inspiration time + "
        "expiration time)</td></tr>"
        "<tr><td>Apneic T</td><td>Apneic Time</td><td>Time from the end of a breath to the start of the "
        "next</td></tr>"
        "<tr><td>Compliance</td><td>Dynamic Compliance</td><td>Volume change / pressure change between the "
        "zero-flow points</td></tr>"
        "<tr><td>Resistance</td><td>Dynamic Resistance</td><td>Pressure change / flow change between the "
        "isovolume points</td></tr>"
        "<tr><td>Conductance</td><td>Dynamic Conductance</td><td>Flow change / pressure change between the "
        "isovolume points</td></tr>"
        "</table></body></html>");
    return page;
}

SRespirationSignals RespirationSignals(const CAutoMarkQueue& volume, float rate, double sensitivity)
{
    // The action-potential analysis prepares its channel the same way.
    SActionPotentialSignals a = ActionPotentialSignals(volume, rate, sensitivity);
    // Only the derivative is moved out; the other members are still read from `a` afterwards. The
    // derivative of the volume is the flow.
    return {std::move(a.derivative), a.largest, a.smallest, a.upper, a.lower};
}

SBreathCycles FindBreathCycles(const COfflineCalcData& record, const CAutoMarkQueue& volume,
                               const CAutoMarkQueue& pressure, float rate, double cursor1, double cursor2,
                               int32_t floor, int32_t ceiling)
{
    SBreathCycles out;
    const auto n = static_cast<int32_t>(std::min<size_t>(volume.size(), INT32_MAX));
    const int32_t c1 = TruncateToInt32(cursor1), c2 = TruncateToInt32(cursor2);
    // The cursors may come in either order: 500 and 200 select 200 to 500.
    out.start = std::max(std::min(c1, c2), 0);
    out.end = std::max(c1, c2);
    // Reached when both cursors are negative: with -1 and -1 the start is 0 and the end -1, and
    // the whole volume is taken. Two cursors at 0 give an empty selection instead.
    if (out.end < out.start)
        out.end = n;
    out.end = std::min(out.end, n);
    // A selection wholly past the last sample shrinks to an empty one at the end, so start never
    // exceeds end.
    out.start = std::min(out.start, out.end);
    // Written as a negated comparison so that a NaN rate is turned away too. The selection is
    // already set in the result, which then holds no rows.
    if (n == 0 || !(rate > 0.0f) || !std::isfinite(rate))
        return out;

    // The block the selection lies in, alone: a copy of it is cleaned, its
    // flow is its own, and the indices found there are put back on the volume's.
    const int32_t low = std::clamp(floor, 0, n), high = std::clamp(ceiling, low, n);
    // For a block of 1000 to 5000 and a selection of 800 to 3000, this gives 1000 to 3000, which
    // the detector receives as 0 to 2000.
    const int32_t from = std::clamp(out.start, low, high), to = std::clamp(out.end, from, high);
    CAutoMarkQueue cleaned(volume.begin() + low, volume.begin() + high);
    CBreathDetector detector(rate, record.GetParameter(RESPIRATION_SHORTEST_BREATH), record.GetParameter(2));
    const SBreathFindings found = detector.Find(cleaned, from - low, to - low);
    out.shortest = detector.ShortestBreathSamples();
    out.spikes = found.spikes;
    out.unreadable = static_cast<int32_t>(found.unreadable.size());
    for (const auto& [a, b] : found.unreadable)
    {
        // Spans are half open and count from the block: 40 to 60 adds 20 samples and, with the
        // block at 1000, is stored as 1040 to 1060.
        out.unreadable_samples += b - a;
        out.unreadable_spans.emplace_back(a + low, b + low);
    }
    out.unwrapped = found.unwrapped;
    out.too_short = found.too_short;
    out.too_shallow = found.too_shallow;
    // Must follow the search, so that the flow comes from the copy as the detector leaves it and
    // fits the volume the breaths are measured on. Parameter 2 serves both calls.
    const CAutoMarkQueue flow = RespirationSignals(cleaned, rate, record.GetParameter(2)).flow;
    // The pressure may be shorter than the volume or absent. With a block of 1000 to 5000 and 3000
    // pressure samples, 2000 are copied; when it ends before the block, the copy is empty and no
    // iterator passes its end.
    const auto pressureEnd = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(pressure.size()), low, high));
    const CAutoMarkQueue pressures =
        pressureEnd > low ? CAutoMarkQueue(pressure.begin() + low, pressure.begin() + pressureEnd) : CAutoMarkQueue();

    CAutoMarkCalculation calc;
    for (size_t p = 0; p < found.pieces.size(); ++p)
    {
        const CAutoMarkIndices& troughs = found.troughs[p];
        // Every trough becomes a boundary, including the last of a piece, which starts no breath.
        for (int32_t t : troughs)
            out.boundaries.push_back(t + low);
        // Breaths are paired within one piece only, so none spans the gap between two. Adding 1 to
        // k, rather than subtracting from the size, keeps an empty list from wrapping around.
        for (size_t k = 0; k + 1 < troughs.size(); ++k)
        {
            const int32_t s = troughs[k], e = troughs[k + 1];
            // `last` bounds the search for the next breath's rise. Troughs at 100, 400 and 700 in
            // a piece ending at 900 give the breath 100 to 400 a limit of 700, and the breath 400
            // to 700 a limit of 900.
            const int32_t last = k + 2 < troughs.size() ? troughs[k + 2] : found.pieces[p].second;
            out.longest = std::max(out.longest, e - s);
            std::vector<double> row = calc.CalculateBreathParameters(record, cleaned, flow, pressures, rate, s, e, last);
            // Without both crossings the pause has no measurable length, so NaN replaces the
            // number rather than a zero that would read as a real result.
            if (row[RSP_TICKED] != 0.0 && !HasApneicCrossings(record, cleaned, s, e, last))
                row[RSP_APNEIC_TIME] = std::numeric_limits<double>::quiet_NaN();
            if (row[RSP_TICKED] != 0.0)
            {
                // Seconds from the volume's first sample, not the block's: trough 500 in a block
                // at 1000 and 1000 samples per second gives 1.5.
                row[RSP_TIME] = static_cast<float>(s + low) / rate;
                // Negative entries stay untouched, since shifting -1 by 1000 would yield 999, a
                // believable index. The shift also needs pressure samples up to the breath's end.
                for (size_t at : {RSP_RISING_ISOVOLUME, RSP_FALLING_ISOVOLUME})
                    if (row[at] >= 0.0 && static_cast<int64_t>(pressures.size()) >= e)
                        row[at] += low;
            }
            // Rows without a tick are kept as well, so starts and rows stay parallel.
            out.starts.push_back(s + low);
            out.rows.push_back(std::move(row));
        }
    }
    // A fifth more than the longest breath, cut to whole samples: 303 gives 363.
    out.window = TruncateToInt32(1.2 * out.longest);
    return out;
}

wxString BreathsLeftOut(const SBreathCycles& found, float rate)
{
    std::vector<wxString> parts;
    if (found.spikes > 0)
        parts.push_back(wxString::Format(
            wxPLURAL("%d spike (taken out of the signal)", "%d spikes (taken out of the signal)", found.spikes),
            found.spikes));
    // The count is passed twice, once to pick the singular or plural and once to be printed. A
    // rate of 0 prints 0 seconds instead of dividing by it.
    if (found.unreadable > 0)
        parts.push_back(wxString::Format(wxPLURAL("%d stretch that steps as no breath does (%s s, left out)",
                                                  "%d stretches that step as no breath does (%s s, left out)",
                                                  found.unreadable),
                                         found.unreadable,
                                         FormatCLocale("%.1f", rate > 0.0f ? found.unreadable_samples / rate : 0.0)));
    // The limit is kept in samples: 100 at 500 per second is shown as 200 ms.
    if (found.too_short > 0)
        parts.push_back(wxString::Format(wxPLURAL("%d swing shorter than the shortest breath (%s ms)",
                                                  "%d swings shorter than the shortest breath (%s ms)",
                                                  found.too_short),
                                         found.too_short,
                                         FormatCLocale("%.0f", rate > 0.0f ? 1000.0 * found.shortest / rate : 0.0)));
    if (found.too_shallow > 0)
        parts.push_back(wxString::Format(wxPLURAL("%d swing too shallow beside the breaths around it",
                                                  "%d swings too shallow beside the breaths around them",
                                                  found.too_shallow),
                                         found.too_shallow));
    wxString text;
    if (!parts.empty())
    {
        // The heading appears only with something to list; when nothing was left out or put back,
        // the text stays empty.
        text = _("Not counted as breaths:");
        for (size_t k = 0; k < parts.size(); ++k)
            text += (k == 0 ? wxS(" ") : wxS("; ")) + parts[k];
        text += wxS(".");
    }
    // The breaths over them are measured on the signal put back, beyond the range.
    if (found.unwrapped > 0)
        text += (text.empty() ? wxString() : wxS(" ")) +
                wxString::Format(wxPLURAL("%d run past the recorder's range put back.",
                                          "%d runs past the recorder's range put back.", found.unwrapped),
                                 found.unwrapped);
    return text;
}

wxDateTime RespirationTimePlus(const wxDateTime& t, double seconds)
{
    // An invalid time comes back as it is, so the report can still show it as missing.
    if (!t.IsValid() || !std::isfinite(seconds))
        return t;
    // Whole seconds and the rest are converted apart, both cut toward zero: 1.25 gives 1000 + 250
    // ms, and -1.25 gives -1000 - 250 ms.
    const double whole = std::trunc(seconds);
    const auto ms = static_cast<wxLongLong_t>(whole) * 1000 +
                    static_cast<wxLongLong_t>(std::trunc(1000.0 * seconds - 1000.0 * whole));
    return t + wxTimeSpan::Milliseconds(ms);
}

wxString RespirationReport(const wxString& volumeTitle, const wxString* pressureTitle, const wxDateTime& start,
                           double duration)
{
    const wxString format = wxS("%Y-%m-%d    %H:%M:%S.%l\n");
    // Both forms end in a line break, so the lines built with it add none.
    auto when = [&format](const wxDateTime& t) { return t.IsValid() ? t.Format(format) : wxString(wxS("-\n")); };
    wxString text = _("Volume") + wxS(" ") + _("Channel") + wxS(" \t") + volumeTitle + wxS("\n");
    if (pressureTitle)
        text += _("Pressure") + wxS(" ") + _("Channel") + wxS(" \t") + *pressureTitle + wxS("\n");
    text += _("Selection") + wxS(" ") + _("Start") + wxS(":\t") + when(start);
    text += _("Selection") + wxS(" ") + _("Duration") + wxString::Format(wxS(":\t%g\t"), duration) + _("sec") +
            wxS("\n");
    // With an invalid start, the stop is a dash too; a duration that is not finite repeats the
    // start.
    text += _("Selection") + wxS(" ") + _("Stop") + wxS(": ") + when(RespirationTimePlus(start, duration));
    return text;
}
