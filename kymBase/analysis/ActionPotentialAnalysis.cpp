/*
 * Turns one channel's samples into measured action potentials, and holds the column tables and
 * help text that describe them. ActionPotentialSignals derives the slope and two thresholds from
 * the samples. FindActionPotentials needs those signals together with the same samples, and
 * returns for each potential a copied window and a row of numbers. The cursor functions then read
 * or overwrite elements of one such row, and the averaging function works on the copied windows.
 * The average it returns is what the export writes out. Nothing is kept between calls except the
 * static tables, which are filled on first use.
 */
#include "analysis/ActionPotentialAnalysis.h"

#include "analysis/LymphContractions.h"
#include "analysis/OfflineCalcData.h"
#include "analysis/TextLineReader.h"
#include "foundation/CFormat.h"
#include "foundation/TruncateToInt.h"

#include <wx/intl.h>
#include <wx/stream.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace
{
using Table = std::array<wxString, AP_COLUMN_COUNT>;

// Put together from two separately translated words, so both tables show the same text without
// needing a translation entry of its own.
wxString MinTime()
{
    return _("Min") + wxS(" ") + _("Time");
}

// Milliseconds of a setting in samples at `rate`, truncated.
int32_t Samples(double ms, float rate)
{
    // The product is formed in double before the cut: 2.5 ms at 1000 samples per second is 2.5 and
    // becomes 2.
    return TruncateToInt32(static_cast<double>(rate) * ms / 1000.0);
}
} // namespace

// Entry i is the heading of element i of a row, so the order here must follow the row layout and
// the other column tables.
const wxString* ActionPotentialTitles()
{
    // Filled on the first call and kept until the program ends, so the pointer stays valid. The
    // language has to be chosen before that call, because a later change does not reach these
    // strings.
    static const Table titles = {
        _("Yes"),           wxS("Cycle #(#)"),   _("Time(sec)"),     _("Period"),        _("Frequency"),
        _(" Max "),         _(" Min "),          _("Max-Min"),       _("Latency Start"), _("Latency Peak"),
        _("Peak Start Amp"), _("Plateau"),       _("Pre Max dVdt"),  _("Pre Min dVdt"),  _("Post Max dVdt"),
        _("Post Min dVdt"), _("Amp"),            _("Recovery 1"),    _("Recovery 2"),    _("Recovery 3"),
        _("Rise Time"),     MinTime(),           _("Duration"),      _("PeakStopAmp"),   _("Baseline"),
        _("Area"),          _("C1-S"),           _("C2-S"),          _("C2-C1"),         _("Cmaxmin")};
    return titles.data();
}

// Abbreviated headings in the same order as the full titles; an entry moved in one table has to
// move in the other.
const wxString* ActionPotentialShortNames()
{
    static const Table names = {
        _("Yes"),            wxS("#"),         _("Time"),         _("Period"),        _("Freq"),
        _("Max"),            _("Min"),         _("Max-Min"),      _("Latency Start"), _("Latency Peak"),
        _("Peak Start Amp"), _("Plto"),        _("Pre Max dVdt"), _("Pre Min dVdt"),  _("Post Max dVdt"),
        _("Post Min dVdt"),  _("Amp"),         _("Rec1"),         _("Rec2"),          _("Rec3"),
        _("Rise"),           MinTime(),        _("Duration"),     _("PeakStopAmp"),   _("Baseline"),
        _("Area"),           _("C1-S"),        _("C2-S"),         _("C2-C1"),         _("Cmaxmin")};
    return names.data();
}

// Unlike the two name tables this is a vector, so the compiler does not check its length against
// AP_COLUMN_COUNT. A dropped entry would shift each unit after it to the wrong column.
const std::vector<wxString>& ActionPotentialUnits()
{
    static const std::vector<wxString> units = {
        wxS("#"), wxS("#"),  _("sec"),  _("sec"),    _("Hz"),   _("mV"),   _("mV"),   _("mV"),   _("ms"),
        _("ms"),  _("mV"),   _("mV"),   _("mV/s"),   _("mV/s"), _("mV/s"), _("mV/s"), _("mV/sec"), _("ms"),
        _("ms"),  _("ms"),   _("ms"),   _("ms"),     _("ms"),   _("mV"),   _("mV"),   _("mV.s"), _("ms"),
        _("ms"),  _("ms"),   _("mV")};
    return units;
}

const int32_t* ActionPotentialDecimals()
{
    // The tick and the number are whole, hence the two zeros; the other 28 columns show three
    // decimals.
    static const std::array<int32_t, AP_COLUMN_COUNT> decimals = {0, 0, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,
                                                                  3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
    return decimals.data();
}

const wxString& ActionPotentialHelpPage()
{
    // The adjacent literals join into one string, which is the lookup key for the translation.
    // Changing any word here means the translated page is no longer found until its catalogue
    // entry is changed too.
    static const wxString page = _(
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
        "<title>Calcium Transients Algorithms</title></head><body>"
        "The program finds each action potential by threshold crossing on the smoothed derivative of the "
        "action potential channel; the largest sample of each crossing is its peak.<br>"
        "<table border=\"1\" cellpadding=\"2\" cellspacing=\"2\">"
        "<tr><td>Period</td><td>Period</td><td>Time from the previous peak to this one</td></tr>"
        "<tr><td>Freq</td><td>Rate</td><td>1 / Period in hertz, only for peaks within one continuous block</td></tr>"
        "<tr><td>Max</td><td>Maximum</td><td>Largest sample from peak start to peak stop</td></tr>"
        "<tr><td>Min</td><td>Minimum</td><td>Smallest sample from peak start to peak stop</td></tr>"
        "<tr><td>Peak Start Amp</td><td>Peak Start Amplitude</td><td>The voltage before the upstroke, at the peak "
        "start</td></tr>"
        "<tr><td>Pre Max dVdt</td><td>Pre Max dV/dt</td><td>Largest smoothed derivative before the peak</td></tr>"
        "<tr><td>Pre Min dVdt</td><td>Pre Min dV/dt</td><td>Smallest smoothed derivative before the peak</td></tr>"
        "<tr><td>Post Max dVdt</td><td>Post Max dV/dt</td><td>Largest smoothed derivative after the peak</td></tr>"
        "<tr><td>Post Min dVdt</td><td>Post Min dV/dt</td><td>Smallest smoothed derivative after the peak</td></tr>"
        "<tr><td>Latency</td><td>Latency Start, Latency Peak</td><td>Time from the onset (the stimulus, or the "
        "first steep derivative) to the peak start and to the peak</td></tr>"
        "<tr><td>Plto</td><td>Plateau</td><td>Voltage of the plateau after the fast repolarisation</td></tr>"
        "<tr><td>Amp</td><td>Amplitude</td><td>Plateau minus peak start amplitude</td></tr>"
        "<tr><td>Rec1, Rec2, Rec3</td><td>Recovery 1 to 3</td><td>Time from the peak start to the point where the "
        "signal falls below the level of the recovery percentage</td></tr>"
        "<tr><td>Rise</td><td>Rise Time</td><td>Peak start to maximum</td></tr>"
        "<tr><td>Min Time</td><td>Min Time</td><td>Peak start to minimum</td></tr>"
        "<tr><td>Duration</td><td>Duration</td><td>Peak start to peak stop</td></tr>"
        "<tr><td>PeakStopAmp</td><td>Peak Stop</td><td>Voltage at the peak stop</td></tr>"
        "<tr><td>C1-S, C2-S</td><td>Cursor times</td><td>Time from the onset to cursor 1 and to cursor 2</td></tr>"
        "<tr><td>C2-C1</td><td>Cursor interval</td><td>Time from cursor 1 to cursor 2</td></tr>"
        "<tr><td>Cmaxmin</td><td>Cursor range</td><td>Maximum minus minimum between the cursors</td></tr>"
        "</table></body></html>");
    return page;
}

std::vector<wxString> ActionPotentialPeakStartRules()
{
    // The stop rules are built on this list, so an item inserted here moves positions in both
    // drop-downs.
    return {_("derivative zero"), _("MaxdVdT line intersection with baseline"),
            _("MindVdT line intersection with baseline"), _("Max dVdt"), _("Min dVdt"), _("Baseline")};
}

std::vector<wxString> ActionPotentialPeakStopRules()
{
    // Starting from the start rules keeps positions 0 to 5 identical in both lists; the extra rule
    // takes position 6.
    std::vector<wxString> rules = ActionPotentialPeakStartRules();
    rules.push_back(_("Start Value"));
    return rules;
}

// The extremes come from all of x, as no selection is passed in. One large artefact anywhere in x
// therefore moves the thresholds for every selection made on it.
SActionPotentialSignals ActionPotentialSignals(const CAutoMarkQueue& x, float rate, double sensitivity)
{
    // The lymph analysis's derivative without smoothing is this derivative.
    SLymphDerivative d = LymphContractionDerivative(x, rate, 0);
    SActionPotentialSignals s;
    s.derivative = std::move(d.smoothed);
    s.largest = d.largest;
    s.smallest = d.smallest;
    // Each threshold is its extreme divided by the sensitivity: a largest slope of 50 with
    // sensitivity 2.5 gives 20. A higher sensitivity brings both thresholds nearer to zero.
    s.upper = LymphThreshold(s.largest, sensitivity);
    s.lower = LymphThreshold(s.smallest, sensitivity);
    return s;
}

// Works in two passes over the peaks: the first adds up the window sizes, the second copies and
// measures. The early returns leave the rows empty but keep what was already worked out, such as
// the range or the peaks.
SActionPotentialSelection FindActionPotentials(const COfflineCalcData& record, const CAutoMarkQueue& x,
                                               const SActionPotentialSignals& signals, float rate, double cursor1,
                                               double cursor2, int32_t floor, int32_t ceiling)
{
    SActionPotentialSelection out;
    // The shorter of the two inputs bounds every index below, and the cap lets positions fit in 32
    // bits.
    const auto n = static_cast<int32_t>(std::min<size_t>(std::min(x.size(), signals.derivative.size()), INT32_MAX));
    // Written as a negated comparison so that a NaN rate is refused along with zero and negative
    // ones.
    if (n < 1 || !(rate > 0.0f) || !std::isfinite(rate))
        return out;
    // The cursors may come in either order: 900 and 200 over 1000 samples select [200, 900), while
    // 200 and 1500 select [200, 1000). Two negative cursors give an end below the start of 0,
    // which selects all the data.
    const int32_t c1 = TruncateToInt32(cursor1), c2 = TruncateToInt32(cursor2);
    int32_t start = std::max(std::min(c1, c2), 0);
    int32_t end = std::max(c1, c2);
    if (end < start || end > n)
        end = n;
    // With both cursors past the data this makes the range empty instead of reversed.
    start = std::min(start, n);
    out.start = start;
    out.end = end;

    CAutoMarkCalculation calc;
    // The search gets the full arrays with the range beside them, so the peaks it returns are
    // positions in x and not offsets from start.
    calc.FindCycles(x, signals.derivative, out.peaks, n, signals.upper, signals.lower, start, end, 0, nullptr);
    // Every peak is an action potential, the last one too once it is whole: where the
    // selection ends before the potential falls, its largest sample is only where the
    // rise was cut off.
    size_t potentials = out.peaks.size();
    if (potentials > 0)
    {
        // Looks after the last peak for a slope under the lower threshold, stopping at the end of
        // the selection. Without one the potential is left out of the measuring, though its peak
        // stays in out.peaks.
        bool falls = false;
        for (int64_t j = int64_t{out.peaks.back()} + 1; j < end && !falls; ++j)
            falls = signals.derivative[static_cast<size_t>(j)] < signals.lower;
        if (!falls)
            --potentials;
    }
    // P18 is the number of leading peaks to skip; a negative setting counts as none.
    const int64_t ignore = std::max<int64_t>(TruncateToInt32(record.GetParameter(18)), 0);
    const int64_t count = static_cast<int64_t>(potentials) - ignore;
    // P9 gives the window length in milliseconds. The longest length is set before the next
    // return, so a caller has it even when no potential remains: 500 samples give 600.
    const int32_t length = std::max(Samples(record.GetParameter(9), rate), 0);
    out.longest = TruncateToInt32(length * 1.2);
    if (count <= 0)
        return out;

    // P8 is how far before its peak a window starts. With a lead of 100 and a length of 500, a
    // peak at 1000 gets [900, 1400); if the block starts at 950, the window becomes [950, 1450),
    // moved and not shortened.
    const int32_t lead = Samples(record.GetParameter(8), rate);
    const int32_t low = std::clamp(floor, 0, n);
    // A window ends inside its block: one that would run on past the block's or the
    // data's end holds no whole potential to measure (as in the analysis of the file).
    const int64_t wall = std::min<int64_t>(ceiling, n);
    const auto N = static_cast<size_t>(count);
    // Sums the sizes before anything is copied, so an oversized request is turned down without
    // first allocating it. Overlapping windows count in full, since each holds its own copy.
    int64_t total = 0;
    for (size_t i = static_cast<size_t>(ignore); i < potentials; ++i)
    {
        const int64_t w = std::max<int64_t>(int64_t{out.peaks[i]} - lead, low);
        total += std::max<int64_t>(std::min<int64_t>(w + length, n) - w, 0);
    }
    if (total > AP_MAX_WINDOW_SAMPLES)
    {
        out.too_large = true;
        return out;
    }
    out.numbers.reserve(N);
    out.window_starts.reserve(N);
    out.windows.reserve(N);
    out.rows.reserve(N);
    // Position of the last measured peak; the negative value marks that there is none yet.
    int32_t previous = -1;
    for (size_t i = static_cast<size_t>(ignore); i < potentials; ++i)
    {
        const int32_t peak = out.peaks[i];
        const int32_t w = static_cast<int32_t>(std::max<int64_t>(int64_t{peak} - lead, low));
        const int64_t we = int64_t{w} + length;
        if (we > wall)
        {
            ++out.past_end;
            continue;
        }
        // Windows, rows, numbers and window starts each gain one entry per measured potential, so
        // the same index addresses one potential in all four. A step that skips a potential has to
        // come before this line.
        out.windows.emplace_back(x.begin() + w, x.begin() + static_cast<int32_t>(we));
        std::vector<double> row =
            calc.CalculateCycleParameterTable(record, x, signals.derivative, rate, w, static_cast<int32_t>(we), -1);
        // Guarantees that the elements written below exist, up to and including APE_BLOCK,
        // whatever length the calculation returned.
        row.resize(std::max<size_t>(row.size(), APE_BLOCK + 1), 0.0);
        if (previous > 0)
        {
            // Peaks at 1000 and 1800 with 1000 samples per second are 800 apart: 0.8 s and 1.25
            // Hz. The first measured potential has no predecessor and keeps what the calculation
            // put there.
            const auto gap = static_cast<float>(peak - previous);
            row[APE_PERIOD] = gap / rate;
            row[APE_FREQUENCY] = rate / gap;
        }
        // Counts from the first peak found, including skipped ones: with P18 at 2 the first row
        // carries number 3.
        row[APE_NUMBER] = static_cast<double>(i + 1);
        row[APE_BLOCK] = 0.0;
        out.rows.push_back(std::move(row));
        out.numbers.push_back(static_cast<int32_t>(i + 1));
        out.window_starts.push_back(w);
        previous = peak;
    }
    return out;
}

// Changes just the four cursor elements of the row, so it can be called again each time a cursor
// moves.
void SetActionPotentialCursorValues(std::vector<double>& row, const CAutoMarkQueue& window, int32_t c1, int32_t c2,
                                    float rate)
{
    if (row.size() <= APE_ONSET || !(rate > 0.0f))
        return;
    // A negative onset means none was found; the times then count from the window start.
    const double onset = std::max(row[APE_ONSET], 0.0);
    // Samples to milliseconds: a cursor at 250 with the onset at 50 and 1000 samples per second
    // gives 200. A cursor before the onset gives a negative time.
    row[APE_CURSOR1] = (c1 - onset) * 1000.0 / rate;
    row[APE_CURSOR2] = (c2 - onset) * 1000.0 / rate;
    row[APE_CURSOR_SPAN] = row[APE_CURSOR2] - row[APE_CURSOR1];
    // Starting from opposite infinities makes any ordinary sample replace both. A NaN sample fails
    // the comparisons inside max and min and so leaves them unchanged.
    float largest = -std::numeric_limits<float>::infinity(), smallest = std::numeric_limits<float>::infinity();
    const auto size = static_cast<int64_t>(window.size());
    for (int64_t k = std::max<int64_t>(c1, 0); k < c2 && k < size; ++k)
    {
        largest = std::max(largest, window[static_cast<size_t>(k)]);
        smallest = std::min(smallest, window[static_cast<size_t>(k)]);
    }
    // The two are still crossed when no sample was seen, and that case yields 0 instead of an
    // infinite range.
    row[APE_CURSOR_RANGE] = largest >= smallest ? static_cast<double>(largest) - smallest : 0.0;
}

// Reverses the cursor times: 200 ms at 1000 samples per second with the onset at 50 is offset 250
// again. A cursor on or before the onset has no time above 0 and so gives -1.
int32_t ActionPotentialCursorOffset(const std::vector<double>& row, int cursor, float rate)
{
    // Any cursor number other than 1 reads the second cursor.
    const size_t element = cursor == 1 ? APE_CURSOR1 : APE_CURSOR2;
    if (row.size() <= APE_ONSET || !(row[element] > 0.0))
        return -1;
    return TruncateToInt32(rate * row[element] / 1000.0 + std::max(row[APE_ONSET], 0.0));
}

int32_t ActionPotentialDefaultCursor(const std::vector<double>& row, int cursor)
{
    if (row.size() <= APE_PEAK_STOP)
        return -1;
    // Peak and stop are positions in the data, and subtracting the window start turns them into
    // offsets. Window start 900, peak 1000 and stop 1300 put the cursors at 200 and 300.
    const double s = row[APE_WINDOW_START], peak = row[APE_PEAK], stop = row[APE_PEAK_STOP];
    return TruncateToInt32((peak - s) + (stop - peak) * cursor / 3.0);
}

SActionPotentialAverage AverageActionPotentials(const std::vector<CAutoMarkQueue>& windows,
                                                const std::vector<bool>& ticked, int32_t xs, int32_t xe,
                                                int32_t length)
{
    SActionPotentialAverage a;
    length = std::max(length, 0);
    a.trace.assign(static_cast<size_t>(length), 0.0);
    xs = std::max(xs, 0);
    // All windows take part here, ticked or not, so changing the ticks does not change how many
    // samples are averaged.
    int64_t shortest = xe;
    for (const CAutoMarkQueue& w : windows)
        shortest = std::min<int64_t>(shortest, static_cast<int64_t>(w.size()));
    a.common = static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(shortest, xe), 0));
    // With xs 100, xe 500 and a shortest window of 480, the common end is 480 and the span 380.
    // For a length of 400 the last 20 entries stay 0.
    const int32_t span = std::clamp(a.common - xs, 0, length);
    for (size_t l = 0; l < windows.size(); ++l)
    {
        // A window without an entry in the tick list counts as not ticked.
        if (l >= ticked.size() || !ticked[l])
            continue;
        ++a.ticked;
        const CAutoMarkQueue& w = windows[l];
        for (int32_t k = 0; k < span; ++k)
            a.trace[static_cast<size_t>(k)] += w[static_cast<size_t>(xs + k)];
    }
    if (a.ticked == 0)
    {
        // NaN keeps an empty average apart from a real one of zero, and the export writes it as
        // blank lines.
        a.trace.assign(a.trace.size(), std::numeric_limits<double>::quiet_NaN());
        return a;
    }
    for (int32_t k = 0; k < span; ++k)
        a.trace[static_cast<size_t>(k)] /= a.ticked;
    return a;
}

bool WriteActionPotentialAverage(const wxString& path, const std::vector<double>& trace, wxString& error)
{
    // An average made with nothing ticked still has entries, so it passes this test; a trace of
    // length zero does not.
    if (trace.empty())
    {
        error = _("There is no average to export: press \"Calculate\" first.");
        return false;
    }
    const char* const lineEnd = "\r\n";
    wxString text = lineEnd;
    // Infinite values become blank lines too. Blank entries are kept so that the line position
    // still tells the sample offset.
    for (double v : trace)
        text += (std::isfinite(v) ? FormatCLocale("%g", v) : wxString()) + lineEnd;
    return SaveTextFileAtomically(path, text, error);
}
