/*
 * Finds calcium transients in a stretch of samples, measures them and writes them out as text.
 * CalciumSignals smooths the slope of the samples, CalciumThresholds scales that slope's extremes
 * into two detection levels, and FindCalciumTransients uses both levels to find peaks and build
 * one result row per peak. CalciumReport then prints the decay fits of such rows, and
 * WriteCalciumAverage saves an averaged cycle. The title, unit and decimal tables are indexed by
 * the same column numbers as the result rows, so a column must keep its place in all of them. No
 * state is kept between calls apart from these tables, which are built on first use.
 */
#include "analysis/calcium/CalciumTransientAnalysis.h"

#include "analysis/OfflineCalcData.h"
#include "analysis/SmoothedDerivative.h"
#include "foundation/CFormat.h"
#include "foundation/TruncateToInt.h"
#include "analysis/TextLineReader.h"

#include <wx/intl.h>
#include <wx/stream.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace
{
using CalciumTable = std::array<wxString, CALCIUM_PARAMETER_COUNT>;

// Translates each word on its own and joins them in the given order, so the catalogue needs
// entries for "Max" and "Slope" but none for "Max Slope".
wxString CalciumWords(const char* first, const char* second)
{
    return wxGetTranslation(first) + wxS(" ") + wxGetTranslation(second);
}
} // namespace

const wxString* CalciumTitles()
{
    // Filled on the first call and kept, so the texts stay in the language that was active then.
    // The translations must be loaded before anyone asks for a title.
    static const CalciumTable names = {
        _("Cycle #(#)"),   _("Time(sec)"),   _("Frequency"),   _(" Max "),        _(" Min "),
        CalciumWords("Max", "Slope"), CalciumWords("Min", "Slope"), _("Mean"), _("Pulse Amplitude"),
        _("Rise Time"),    _("Fall Time"),   _("Time maxMin"), CalciumWords("Cycle", "Duration"), _("Area"),
        _("Tau Weiss"),    _("Tau Logistic"), _("Tau Glantz"), _("Tau Mirsky"),  _("dPdT A"),
        _("dPdT B"),       _("Time A-Max"),  _("Time B-Max"),  _("Time Baseline-Max"), _("Baseline")};
    return names.data();
}

const wxString* CalciumShortNames()
{
    static const CalciumTable titles = {
        wxS("#"),        _("Time"),      _("Freq"),        _(" Max "),     _(" Min "),      _("Max Slope"),
        _("Min Slope"),  _("Mean"),      _("Amplitude"),   _("Rise"),      _("Fall"),       _("Time-MaxMin"),
        _("Period"),     _("Area"),      _("Tau W"),       _("Tau L"),     _("Tau G"),      _("Tau M"),
        _("dPdT A"),     _("dPdT B"),    _("Time A-Max"),  _("Time B-Max"), _("Time Baseline-Max"), _("Baseline")};
    return titles.data();
}

const std::vector<wxString>& CalciumUnits()
{
    // A vector does not check its length against CALCIUM_PARAMETER_COUNT, so a unit has to be
    // added or removed here by hand whenever a column is.
    static const std::vector<wxString> units = {
        wxS("#"),    _("sec"),    _("bpm"), _("uM"),     _("uM"),     _("uM/sec"), _("uM/sec"), _("uM"),
        _("uM"),     _("s"),      _("s"),   _("s"),      _("s"),      _("mV.s"),   _("s"),      _("s"),
        _("s"),      _("s"),      _("uM/sec"), _("uM/sec"), _("s"),   _("s"),      _("s"),      _("mV")};
    return units;
}

const int32_t* CalciumDecimals()
{
    // Only the cycle number and the frequency are shown as whole numbers.
    static const std::array<int32_t, CALCIUM_PARAMETER_COUNT> decimals = {0, 3, 0, 3, 3, 3, 3, 3, 3, 3, 3, 3,
                                                                        3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
    return decimals.data();
}

const wxString& CalciumHelpPage()
{
    // The adjacent pieces join into one literal that is looked up as a whole, so changing a single
    // character makes it a new text for the translators.
    static const wxString page = _(
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
        "<title>Calcium Transients Algorithms</title></head><body>"
        "The program detects a cycle using threshold crossing on the Calcium channel.<br>"
        "<table border=\"1\" cellpadding=\"2\" cellspacing=\"2\">"
        "<tr><td>Freq</td><td>Rate</td><td>60/period of each cycle.</td></tr>"
        "<tr><td>Max</td><td>Maximum</td><td>Max value of the pressure channel for that cycle.</td></tr>"
        "<tr><td>Min</td><td>Minimum</td><td>Min Value of the pressure channel for that cycle.</td></tr>"
        "<tr><td>Max Slope,</td><td>Max of Derivative</td><td>The smoothed derivative of the Calcium channel is "
        "calculated, using 2 points on either side.</td></tr>"
        "<tr><td>Min Slope,</td><td>Min of Derivative</td><td>The smoothed derivative of the Calcium channel is "
        "calculated, using 2 points on either side.</td></tr>"
        "<tr><td>Mean</td><td>Mean</td><td>Mean of all values in the cycle</td></tr>"
        "<tr><td>Amplitude</td><td>Pulse Height</td><td>Max-Min</td></tr>"
        "<tr><td>Rise</td><td>Rise Time</td><td>Time from 10-90% or 5-95% or 0-100%&nbsp; of the Max to Baseline "
        "as selected</td></tr>"
        "<tr><td>Fall</td><td>Fall Time</td><td>Time from 90-10% or 95-5% or 100-0% of the Max to Baseline as "
        "selected</td></tr>"
        "<tr><td>Time Max-Min</td><td>-</td><td>Time from Minimum to Maximum</td></tr>"
        "<tr><td>Period</td><td>Cycle Duration</td><td>Time between adjacent minimums</td></tr>"
        "<tr><td>Area</td><td>-</td><td>Area under the curve</td></tr>"
        "<tr><td>dPdT A,B</td><td>-</td><td>value of derivative at&nbsp; levels set by user</td></tr>"
        "<tr><td>Time A-Max</td><td>Time A-Max</td><td>Time from Max to Level A</td></tr>"
        "<tr><td>Time B-Max</td><td>Time B-Max</td><td>Time from Max to Level B</td></tr>"
        "<tr><td>Time Baseline-Max</td><td>Time Baseline-Max</td><td>Time from Max to Baseline</td></tr>"
        "<tr><td>Tau W</td><td>Tau Weiss</td><td>P(t) = Aexp(-t/Tau)</td></tr>"
        "<tr><td>Tau L</td><td>Tau Logistic</td><td>P(t)= Aexp(-t/Tau) + B</td></tr>"
        "<tr><td>Tau G</td><td>Tau Glantz</td><td>Regression of dCa/dt Vs Ca</td></tr>"
        "<tr><td>Tau M</td><td>Tau Mirsky;</td><td>time required for signal to fall from Min dCa/dt to one-half "
        "of its value at minimum</td></tr>"
        "</table></body></html>");
    return page;
}

SCalciumSignals CalciumSignals(const CAutoMarkQueue& x, float rate)
{
    SCalciumSignals s;
    // The output gets its full length up front, one value per sample, so that an index into x is
    // also valid in the derivative.
    s.derivative.assign(x.size(), 0.0f);
    const auto n = static_cast<int32_t>(std::min<size_t>(x.size(), INT32_MAX));
    SmoothedDerivativeState state;
    SmoothedDerivative(state, x, s.derivative, rate, 3, n, 0);
    s.largest = static_cast<float>(state.m_largest_output);
    s.smallest = static_cast<float>(state.m_smallest_output);
    return s;
}

// With extremes of 12 and -8 and a sensitivity of 4 the thresholds are 3 and -2; a higher
// sensitivity brings them closer to zero. A first index outside the data leaves both at 0.
void CalciumThresholds(const CAutoMarkQueue& derivative, int32_t first, int32_t end, double sensitivity,
                       float& upper, float& lower)
{
    const auto n = static_cast<int32_t>(std::min<size_t>(derivative.size(), INT32_MAX));
    upper = lower = 0.0f;
    if (first < 0 || first >= n)
        return;
    float largest = derivative[static_cast<size_t>(first)], smallest = largest;
    for (int32_t i = first; i < end && i < n; ++i)
    {
        largest = std::max(largest, derivative[static_cast<size_t>(i)]);
        smallest = std::min(smallest, derivative[static_cast<size_t>(i)]);
    }
    // A stored sensitivity below 1 (or not a number) would flip or blow up the thresholds.
    const double divisor = std::isfinite(sensitivity) && sensitivity >= 1.0 ? sensitivity : 1.0;
    upper = static_cast<float>(largest / divisor);
    lower = static_cast<float>(smallest / divisor);
}

SCalciumTransients FindCalciumTransients(const COfflineCalcData& record, const CAutoMarkQueue& x,
                                         const CAutoMarkQueue& derivative, float rate, double cursor1,
                                         double cursor2, int32_t floor, int32_t ceiling)
{
    SCalciumTransients t;
    const auto n = static_cast<int32_t>(std::min<size_t>(std::min(x.size(), derivative.size()), INT32_MAX));
    // Written as a negated comparison so that a rate that is not a number is refused too. The
    // caller then gets no rows at all, unlike a search that merely finds no peak.
    if (n < 1 || !(rate > 0.0f) || !std::isfinite(rate))
        return t;
    const int32_t c1 = TruncateToInt32(cursor1), c2 = TruncateToInt32(cursor2);
    // The cursors may come in either order: 900 and 200 give [200, 900), and -50 and 300 give [0,
    // 300). A larger cursor beyond the last sample makes the whole of x the selection.
    t.start = std::max(std::min(c1, c2), 0);
    t.end = std::max(c1, c2);
    if (t.end < t.start || t.end > n || (c1 < 0 && c2 < 0))
    {
        t.start = 0;
        t.end = n;
    }
    CalciumThresholds(derivative, t.start, t.end, record.GetParameter(5), t.upper, t.lower);
    CAutoMarkCalculation calc;
    calc.FindCycles(x, derivative, t.peaks, n, t.upper, t.lower, t.start, t.end, 0, nullptr);
    const double r = rate;
    if (t.peaks.empty())
    {
        // With no peak the middle of the selection stands in for one, sample 550 for [200, 900),
        // so there is still a row to show. Its period and frequency are then overwritten, because
        // there is no neighbouring peak to derive them from.
        std::vector<double> row = calc.CalculateCalciumParameters(record, x, derivative, rate, (t.start + t.end) / 2);
        row[CAV_PERIOD] = -1.0;
        row[CAV_FREQUENCY] = std::numeric_limits<double>::quiet_NaN();
        t.rows.push_back(std::move(row));
        return t;
    }
    const CAutoMarkIndices& s = t.peaks;
    // The measured window (as CalculateCalciumParameters takes it) inside a seam's walls.
    const double cycle = std::trunc(r * record.GetParameter(6));
    // With a cycle of 1000 samples and a floor of 5000, a peak at 5200 starts its window at 4900
    // and is dropped, while one at 5300 starts exactly at 5000 and stays if 6000 does not pass the
    // ceiling. The default floor and ceiling switch both tests off.
    auto crossesWall = [&](int32_t peak) {
        const double a = std::max(peak - std::trunc(0.3 * cycle), 0.0);
        return (floor > 0 && a < floor) || (ceiling < n && a + cycle > ceiling);
    };
    for (size_t i = 0; i < s.size(); ++i)
    {
        if (crossesWall(s[i]))
            continue;
        // The periods below use neighbours in the full peak list, so a peak dropped at a wall
        // still serves as the previous one for the next row. Peaks at 1000 and 1800 with a rate of
        // 1000 give 0.8 s and 75 beats a minute.
        std::vector<double> row = calc.CalculateCalciumParameters(record, x, derivative, rate, s[i]);
        if (i >= 1)
            row[CAV_PERIOD] = (s[i] - s[i - 1]) / r;
        else
            row[CAV_PERIOD] = s.size() >= 2 ? (s[1] - s[0]) / r : -1.0;
        // The rate in beats a minute is 60 / period; the engine's figure, the
        // cycle window's reciprocal in Hz, says nothing of the transients.
        // Without a period there is no rate.
        row[CAV_FREQUENCY] =
            row[CAV_PERIOD] > 0.0 ? 60.0 / row[CAV_PERIOD] : std::numeric_limits<double>::quiet_NaN();
        t.rows.push_back(std::move(row));
    }
    return t;
}

// A peak at 1000 with a cycle of 300 starts at 900, and a peak at 50 starts at 0. The upper clamp
// keeps the conversion to int32_t in range, and a position that is not finite gives 0.
int32_t CalciumWindowStart(double peak, int32_t cycleLength)
{
    const double j = std::trunc(peak - cycleLength / 3.0);
    return std::isfinite(j) ? static_cast<int32_t>(std::clamp(j, 0.0, 2.0e9)) : 0;
}

namespace
{
wxString Words(std::initializer_list<const char*> words)
{
    wxString text;
    for (const char* w : words)
        text << (text.empty() ? wxString() : wxString(wxS(" "))) << wxGetTranslation(w);
    return text;
}

wxString ReportTime(const wxDateTime& t)
{
    return t.IsValid() ? t.Format(wxS("%Y-%m-%d    %H:%M:%S.%l")) : wxString();
}
} // namespace

wxString CalciumReport(const wxDateTime& start, double duration, const std::vector<std::vector<double>>& rows)
{
    wxString text;
    text << Words({"Selection", "Start"}) << wxS(":\t") << ReportTime(start) << wxS("\n");
    text << Words({"Selection", "Duration"}) << FormatCLocale(":\t%g\t", duration) << _("sec") << wxS("\n");
    wxDateTime stop = start;
    if (stop.IsValid() && std::isfinite(duration))
    {
        const double whole = std::trunc(duration);
        // Whole seconds and the rest are converted separately: 2.75 s becomes 2000 + 750
        // milliseconds, and anything finer is cut off.
        stop += wxTimeSpan::Milliseconds(static_cast<wxLongLong_t>(whole) * 1000 +
                                         static_cast<wxLongLong_t>(std::trunc(1000.0 * (duration - whole))));
    }
    text << Words({"Selection", "Stop"}) << wxS(": ") << ReportTime(stop) << wxS("\n");
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const std::vector<double>& r = rows[i];
        // The fits below read entries up to r[38], far past the 24 columns, so a shorter row is
        // passed over. Numbering goes by position, so the rows after it keep their cycle numbers.
        if (r.size() < CAutoMarkCalculation::CALCIUM_SLOTS)
            continue;
        text << FormatCLocale("Cycle %d\n", static_cast<int>(i + 1));
        // A fit that was not made has a time constant of -1 and no coefficients:
        // it reads as none, not as a curve of zeros.
        const auto none = [&](double tau, double a, double b) { return tau == -1.0 && a == 0.0 && b == 0.0; };
        const wxString noFit = _("no fit");
        if (none(r[14], r[30], r[29]))
            text << wxS("\t Tau Weiss  : ") << noFit << wxS("\n");
        else
            text << FormatCLocale("\t Tau Weiss  : %f*exp(%f*V) \t R: %f\n", r[30], r[29], r[31]);
        if (none(r[15], r[33], r[32]))
            text << wxS("\t Tau Logistic  : ") << noFit << wxS("\n");
        else
            text << FormatCLocale("\t Tau Logistic  : %f*exp(%f*V) + %f \t R: %f\n", r[33], r[32], r[34], r[35]);
        if (none(r[16], r[36], r[37]))
            text << wxS("\t Tau Glantz  : ") << noFit << wxS("\n");
        else
            text << FormatCLocale("\t Tau Glantz  : dV/dt = %f*V \t R: %f\n", r[36], r[38]);
    }
    return text;
}

bool WriteCalciumAverage(const wxString& path, float rate, const std::vector<double>& average, wxString& error)
{
    if (average.empty())
    {
        error = _("There is no average to export: tick at least one cycle.");
        return false;
    }
    const char* const lineEnd = "\r\n";
    wxString text;
    text << _("Average Cycle Export ") << lineEnd;
    // The fraction of the rate is cut off, and a rate that is not finite is written as 0.
    text << _("Sampling Speed") << FormatCLocale(": %d", static_cast<int>(std::isfinite(rate) ? rate : 0.0f))
         << lineEnd;
    text << _("Ca Concentration") << lineEnd << wxS(" ");
    // A value that is not finite leaves its line blank instead of dropping it, so the line number
    // still tells the sample's place in the cycle.
    for (double v : average)
        text << (std::isfinite(v) ? FormatCLocale("%g", v) : wxString()) << lineEnd;
    text << lineEnd;
    const wxScopedCharBuffer bytes = text.utf8_str();
    // The text is encoded before the file is touched, and the length counts bytes, not characters.
    // The writer reports success only if all bytes went out and the stream is still good.
    const bool written = SaveFileAtomically(path, [&bytes](wxOutputStream& out) {
        return out.WriteAll(bytes.data(), bytes.length()) && out.IsOk();
    });
    if (!written)
        error = wxString::Format(_("The file %s could not be written."), path);
    return written;
}
