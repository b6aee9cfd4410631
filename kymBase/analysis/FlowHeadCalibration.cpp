/*
 * Turns recorded syringe strokes into conductance tables and keeps those tables as text files.
 * FlowHeadCalibration::Calibrate finds strokes between two cursors, builds a first table from
 * their mean, corrects it bin by bin and fits a polynomial; its Write then stores the step, both
 * tables and the coefficients. FlowHeadCalibrationFile reads back the step and the fitted list,
 * and can also hold a curve with a volume factor. The functions in spiro_calibration work on plain
 * sample vectors: one derives a volts-per-liter figure, the other scales an SCurve by such a
 * factor. Both calibrations smooth the trace, remove a baseline and follow strokes with a small
 * state machine, in that order, because the stroke thresholds come from the smoothed extremes.
 */
#include "analysis/FlowHeadCalibration.h"

#include "analysis/CurveFit.h"
#include "analysis/TextLineReader.h"
#include "foundation/CLocaleTextOutputStream.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// FlowHeadCalibrationFile::Read looks for these keys anywhere in a line and takes the first match
// in its own order, so no key may be contained in another. RAW_CONDUCTANCE_VCTR, for example, does
// not contain the key of the fitted list and is passed over.
const char* const KEY_VERSION = "FLOW_CAL_VERSION:";
const char* const KEY_STEP = "FLOW_CAL_STEP_VOLTAGE";
const char* const KEY_FITTED = "FLOW_CAL_CONDUCTANCE_VCTR";
const char* const KEY_RAW = "RAW_CONDUCTANCE_VCTR";
const char* const KEY_COEFFICIENTS = "FLOW_CAL_COEFF_VCTR";
const char* const KEY_END = "END_FLOW_CAL_FILE";
const char* const KEY_VOLUME_FACTOR = "FLOW_CAL_VOLUME_FACTOR";
const char* const KEY_DATE_TIME = "FLOW_CAL_DATE_TIME";
// Digits only, so the text is the same in every locale.
const char* const DATE_TIME_FORMAT = "%Y-%m-%d %H:%M:%S";
const char* const EXTENSION = "kymfcd";

// A calibration file holds a few tens of kilobytes.
constexpr size_t MAX_FILE_BYTES = size_t{16} << 20;

constexpr int32_t LAST_BIN = FlowHeadCalibration::BIN_COUNT - 1;
constexpr int32_t MODEL_KYM569 = 3;

// Flow heads whose conductance falls with the flow: their first table follows
// the maker's curve rather than a flat line.
bool HasCurvedHead(int32_t model)
{
    return model == 22 || model == 32 || model == 33 || model == 59 || model == 60;
}

// Turns a cursor position into a sample index from 0 to the display length. The clamp comes before
// the cast because converting an out-of-range double to an integer is undefined.
int32_t TruncatedPosition(double position, int32_t length)
{
    if (!std::isfinite(position))
        return 0;
    // There are no samples outside the display.
    return static_cast<int32_t>(std::clamp(std::trunc(position), 0.0, static_cast<double>(std::max(length, 0))));
}

// The bin a value falls in, toward zero; values beyond the table (a step that
// does not cover them) count in its last bin.
int32_t BinOf(double value, double step)
{
    // A step of 0 makes the quotient infinite or NaN, and such a sample counts as bin 0.
    // Truncation makes bin 0 two steps wide: with a step of 0.005, both 0.004 and -0.004 fall in
    // it, while 0.0123 gives 2.
    const double q = value / step;
    if (!std::isfinite(q))
        return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(q), -static_cast<double>(LAST_BIN),
                                           static_cast<double>(LAST_BIN)));
}

// Picks the bin width so that the table's last bin, 1000, reaches the peak.
double BinStep(double peak, int32_t model, double unitsSlope)
{
    // With 0.005 the table covers 5 V, so it serves any peak below that.
    double step = 0.005;
    if (peak < 0.5 && model == MODEL_KYM569)
        step = 0.001;
    if (peak >= 5.0)
    {
        // For larger peaks the range is five times the units slope, or the peak plus 1 when that
        // is too small or not finite. A peak of 5.5 with slope 1 gives 5, which is below the peak,
        // so the range becomes 6.5 and the step 0.0065; with slope 2 the range is 10 and the step
        // 0.01.
        float f = static_cast<float>(unitsSlope * 5.0);
        if (peak > f || !std::isfinite(f))
            f = static_cast<float>(peak + 1.0);
        step = static_cast<double>(f / 1000.0f);
    }
    return step;
}

// Where the scan stands in a stroke. A stroke begins when the trace passes a tenth of its extreme,
// but ends only near or at zero, so ripple around the threshold cannot split it.
enum class EStroke
{
    Idle,
    Positive,
    Negative
};

// Decides when an idle scan enters a stroke. Calibrate fills it once from the extremes of the
// smoothed trace, and both passes use it so that they apply the same start rule.
struct SStrokeStart
{
    bool positive_allowed = false;
    bool negative_allowed = false;
    double positive_threshold = 0.0;
    double negative_threshold = 0.0;

    EStroke Test(double e) const
    {
        // The comparisons are strict, so a flat trace with thresholds of 0 starts nothing.
        if (positive_allowed && e > positive_threshold)
            return EStroke::Positive;
        if (negative_allowed && e < negative_threshold)
            return EStroke::Negative;
        return EStroke::Idle;
    }
};

// Writes one list as a single line. Both `count` and the vector's size bound the loop, so a count
// beyond the vector is harmless; an empty list leaves just the key and its separator.
void WriteList(wxCLocaleTextOutputStream& out, const char* key, const std::vector<double>& values, size_t count)
{
    out << key << ", ";
    for (size_t i = 0; i < count && i < values.size(); ++i)
    {
        out.WriteDouble(values[i]);
        out << ", ";
    }
    out << endl;
}

int32_t SyringeCurveMostEntries()
{
    // CalibrateCurve sizes a curve to ten entries past a step count that is itself limited to
    // MAX_STEPS, so 65010 entries is the longest curve it makes. The reader's limit must follow if
    // that margin changes.
    return spiro_calibration::MAX_STEPS + 10;
}

// The value of a "KEY, value" line: the whole rest of the line (one list
// separator at its end allowed), so that a comma-decimal "2,5" is refused
// rather than read as 2.
wxString SingleValue(const wxString& line)
{
    wxString text = line.AfterFirst(',');
    text.Trim(false).Trim();
    if (text.EndsWith(wxS(",")))
        text.RemoveLast().Trim();
    return text;
}

// A key may stand anywhere in its line, not only at its start (a line that
// another program or a hand edit gave a prefix): `rest` is what follows it.
bool FindKey(const wxString& line, const char* key, wxString& rest)
{
    const int at = line.Find(key);
    if (at == wxNOT_FOUND)
        return false;
    rest = line.Mid(static_cast<size_t>(at) + wxStrlen(key));
    return true;
}

// Accepts text only if the whole of it is a C-locale number. The finite test is needed as well,
// since the conversion can accept words such as "inf" or "nan".
bool ParseNumber(const wxString& text, double& value)
{
    return text.ToCDouble(&value) && std::isfinite(value);
}
} // namespace

// Works in two passes over the same binned trace: the first finds one overall conductance, the
// second uses it to judge each stroke and correct the bins that stroke visited. The tables are
// replaced on every run, while the coefficients change only once a stroke has been accepted in the
// second pass.
void FlowHeadCalibration::Calibrate(const FlowHeadCalibrationInput& in)
{
    const double rate = in.sampling_rate;
    auto value = [&](int32_t i) { return in.value ? in.value(i) : 0.0; };

    // Region and baseline (taken after the left cursor, never from the first
    // ten samples of the display).
    const int32_t c1 = TruncatedPosition(in.cursor1, in.display_length);
    const int32_t c2 = TruncatedPosition(in.cursor2, in.display_length);
    // The cursors may come in either order; the region starts at the lower one and excludes the
    // higher. Equal cursors give an empty region, which ends as a table of zeros.
    const int32_t lo = std::min(c1, c2);
    const int32_t n = std::max(c1, c2) - lo;
    const double nbReal = std::trunc(static_cast<double>(in.baseline_seconds) * rate);
    // Limiting the count before the cast keeps the conversion defined for any input. Zero,
    // negative or non-finite counts leave the baseline at 0.
    const int64_t nb = std::isfinite(nbReal) ? static_cast<int64_t>(std::clamp(nbReal, -1.0, 1e12)) : 0;
    double baseline = 0.0;
    if (nb > 0)
    {
        // With the left cursor at 4 and a window of 1000 samples, samples 10 to 1003 are averaged.
        // The window is cut at the end of the display, not at the right cursor.
        const int64_t from = std::max<int64_t>(lo, 10);
        const int64_t to = std::min<int64_t>(lo + nb, in.display_length);
        if (to > from)
        {
            double sum = 0.0;
            for (int64_t i = from; i < to; ++i)
                sum += value(static_cast<int32_t>(i));
            baseline = sum / static_cast<double>(to - from);
        }
    }
    std::vector<double> d(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        d[static_cast<size_t>(i)] = value(lo + i) - baseline;

    // Smoothing over 0.06 s either side.
    const int32_t w = static_cast<int32_t>(std::clamp(std::trunc(rate * 6.0 / 100.0), 0.0, 1e6));
    // Starting from a copy leaves the first and last `w` samples unsmoothed, as they lack a full
    // window. The sums read `d`, not `e`, so a smoothed value never feeds the next one. At 100
    // samples per second `w` is 6 and each mean covers 13 samples.
    std::vector<double> e = d;
    for (int32_t i = w; i < n - w; ++i)
    {
        double sum = 0.0;
        for (int32_t j = i - w; j <= i + w; ++j)
            sum += d[static_cast<size_t>(j)];
        e[static_cast<size_t>(i)] = sum / static_cast<double>(2 * w + 1);
    }

    double p = 0.0;
    double q = 0.0;
    for (double v : e)
    {
        p = std::max(p, v);
        q = std::min(q, v);
    }
    // A direction counts only if its peak is at least a quarter of the opposite one, which keeps
    // small swings from passing as strokes. Peaks of 1 and -5 give 0.2, so only negative strokes
    // may start. With no negative part the ratio is infinite and only positive ones may; a flat
    // trace gives NaN, which fails both tests.
    const double ratio = std::fabs(p / q);
    SStrokeStart start;
    start.positive_allowed = ratio >= 0.25;
    start.negative_allowed = ratio <= 4.0;
    start.positive_threshold = p / 10.0;
    start.negative_threshold = q / 10.0;
    const double peak = std::max(p, std::fabs(q));
    m_step = BinStep(peak, in.master_model_code, in.units_slope);

    // A positive stroke counts only if it ends more than a quarter of a second after the previous
    // positive one ended, measured in samples.
    const double spacingReal = std::trunc(rate * 0.25);
    const int64_t spacing = std::isfinite(spacingReal) ? static_cast<int64_t>(std::clamp(spacingReal, 0.0, 1e12)) : 0;
    // The strokes are summed per sample without dividing by the rate, so the syringe volume is
    // multiplied by it instead: 3 litres at 100 samples per second must add up to 300.
    const double targetVolume = static_cast<double>(in.volume_litres) * rate;
    std::vector<int32_t> bins(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        bins[static_cast<size_t>(i)] = BinOf(e[static_cast<size_t>(i)], m_step);

    // Pass 1: one conductance for every bin from the positive strokes.
    {
        EStroke state = EStroke::Idle;
        double runSum = 0.0;
        int64_t lastEnd = 0;
        int32_t accepted = 0;
        double ratioSum = 0.0;
        for (int32_t i = 0; i < n; ++i)
        {
            const int32_t bin = bins[static_cast<size_t>(i)];
            if (state == EStroke::Idle)
                state = start.Test(e[static_cast<size_t>(i)]);
            // Summing bin numbers leaves the conductance as the one unknown. If a stroke's bins
            // add up to 6000 and the target is 300, its conductance is 300 / 6000 = 0.05.
            runSum += std::abs(bin);
            if (bin < 1)
            {
                // A stroke that never left bin 0 holds no flow to scale by.
                if (state == EStroke::Positive && i - lastEnd > spacing && runSum > 0.0)
                {
                    ++accepted;
                    ratioSum += targetVolume / runSum;
                }
                // A stroke moves this mark even when it was rejected, so the spacing is always
                // measured from the latest end.
                if (state == EStroke::Positive)
                    lastEnd = i;
                runSum = 0.0;
                state = EStroke::Idle;
            }
        }
        // Each accepted stroke weighs the same in the mean, whatever its length. Without one the
        // whole table is 0.
        const double g0 = accepted > 0 ? ratioSum / accepted : 0.0;
        m_raw.assign(BIN_COUNT, g0);
        if (HasCurvedHead(in.master_model_code))
            for (int32_t k = 0; k < BIN_COUNT; ++k)
            {
                // The quadratic is divided by its own constant term, so bin 0 keeps exactly `g0`
                // and the other bins are scaled relative to it.
                const double x = k * m_step;
                m_raw[static_cast<size_t>(k)] = g0 * (0.0386 + 0.0037 * x - 0.0024 * x * x) / 0.0386;
            }
        // Gives a complete fitted table now, because both early returns below leave it in place.
        m_fitted = m_raw;
        m_bin_count = BIN_COUNT;
    }

    // Pass 2: each bin's correction from the strokes whose volume comes out
    // within half of the syringe's.
    std::vector<double> a(BIN_COUNT, 0.0);
    // `a` counts the samples per bin of the stroke in progress; `b` gathers those counts over
    // accepted strokes, and `s` gathers them multiplied by each stroke's correction. Keeping `a`
    // apart lets a rejected stroke be dropped without touching the totals.
    std::vector<double> b(BIN_COUNT, 0.0);
    std::vector<double> s(BIN_COUNT, 0.0);
    int32_t accepted = 0;
    {
        EStroke state = EStroke::Idle;
        double flow = 0.0;
        int64_t lastEnd = 0;
        for (int32_t i = 0; i < n; ++i)
        {
            const int32_t bin = bins[static_cast<size_t>(i)];
            const auto k = static_cast<size_t>(std::abs(bin));
            if (state == EStroke::Idle)
                state = start.Test(e[static_cast<size_t>(i)]);
            a[k] += 1.0;
            flow += static_cast<double>(k) * m_raw[k];
            if (state == EStroke::Positive && bin < 1)
            {
                // The factor that would bring this stroke to the syringe's volume: a sum of 240
                // against a target of 300 gives 1.25. A sum of 0 gives infinity or NaN, which the
                // range test below rejects.
                const double r = targetVolume / flow;
                if (i - lastEnd > spacing && r > 0.5 && r < 1.5)
                {
                    for (int32_t j = 0; j < BIN_COUNT; ++j)
                    {
                        b[static_cast<size_t>(j)] += a[static_cast<size_t>(j)];
                        s[static_cast<size_t>(j)] += r * a[static_cast<size_t>(j)];
                    }
                    ++accepted;
                }
                // Cleared after rejected strokes too, so that nothing of them carries into the
                // next one.
                flow = 0.0;
                lastEnd = i;
                std::fill(a.begin(), a.end(), 0.0);
                state = EStroke::Idle;
            }
            // A negative bin drops whatever has gathered, since only positive strokes feed the
            // correction. A zero bin outside a stroke clears nothing.
            if (bin < 0)
            {
                flow = 0.0;
                std::fill(a.begin(), a.end(), 0.0);
                state = EStroke::Idle;
            }
        }
    }

    // Bin 0 is left out here and in the fit: its index is 0, so it adds no flow whatever its
    // conductance.
    int64_t total = 0;
    for (int32_t j = 1; j < BIN_COUNT; ++j)
        if (b[static_cast<size_t>(j)] > 0.0)
        {
            // The mean correction, weighted by samples. A bin with 30 samples from a stroke of
            // factor 1.25 and 10 from one of 0.95 gets (37.5 + 9.5) / 40 = 1.175. Bins no accepted
            // stroke visited keep their value from the first pass.
            const double share = s[static_cast<size_t>(j)] / b[static_cast<size_t>(j)];
            m_raw[static_cast<size_t>(j)] *= share;
            total += static_cast<int64_t>(b[static_cast<size_t>(j)]);
        }
    // Stored before the early return, so the counts belong to this run even when they are all 0.
    m_bin_samples = b;
    if (accepted == 0)
        return;

    // The fit weighs every bin by its samples, in at most about 10000 points.
    const int64_t divisor = std::max<int64_t>(total / 10000, 1);
    std::vector<double> xs;
    std::vector<double> ys;
    for (int32_t j = 1; j < BIN_COUNT; ++j)
    {
        const double count = b[static_cast<size_t>(j)];
        if (!(count > 0.0))
            continue;
        // The fit is given no weights, so a bin's point is repeated instead. With 50000 samples in
        // total the divisor is 5: a bin of 23 samples gives 4 points, and one of 3 still gives 1,
        // so no measured bin is lost.
        const int64_t copies = std::max<int64_t>(static_cast<int64_t>(count) / divisor, 1);
        for (int64_t c = 0; c < copies; ++c)
        {
            xs.push_back(j * m_step);
            ys.push_back(m_raw[static_cast<size_t>(j)]);
        }
    }
    m_coefficients.clear();
    CCurveFit fit;
    double correlation = 0.0;
    double residualSum = 0.0;
    fit.Fit(CURVE_FIT_POLYNOMIAL, xs, ys, correlation, residualSum, m_coefficients, FIT_ORDER);
    // A lowered order leaves the higher coefficients 0; without any (a single
    // measured bin) the first table stays.
    if (m_coefficients.empty())
        return;
    // Covers every bin, including bin 0 and those without samples, so the polynomial also fills
    // the gaps between measured voltages.
    for (int32_t j = 0; j < BIN_COUNT; ++j)
    {
        const double x = j * m_step;
        double y = 0.0;
        double power = 1.0;
        for (size_t c = 0; c <= static_cast<size_t>(FIT_ORDER); ++c)
        {
            if (c < m_coefficients.size())
                y += m_coefficients[c] * power;
            power *= x;
        }
        m_fitted[static_cast<size_t>(j)] = y;
    }
}

// The text stream lives in an inner block, so it is destroyed before the status is read and
// anything it writes on the way out is included in the result.
bool FlowHeadCalibration::Write(wxOutputStream& stream) const
{
    {
        wxCLocaleTextOutputStream out(stream, wxEOL_DOS, wxConvUTF8);
        out << KEY_VERSION << "2" << endl;
        out << KEY_STEP << ", ";
        out.WriteDouble(m_step);
        out << endl;
        // Until the first calibration the bin count is 0 and both lists are left out.
        // FlowHeadCalibrationFile::Read refuses a file without the fitted list.
        if (m_bin_count > 0)
        {
            WriteList(out, KEY_FITTED, m_fitted, static_cast<size_t>(m_bin_count));
            WriteList(out, KEY_RAW, m_raw, static_cast<size_t>(m_bin_count));
        }
        WriteList(out, KEY_COEFFICIENTS, m_coefficients, m_coefficients.size());
        out << KEY_END << endl;
    }
    return stream.IsOk();
}

bool FlowHeadCalibration::Save(const wxString& path) const
{
    return SaveFileAtomically(path, [this](wxOutputStream& out) { return Write(out); });
}

// "head" becomes "head.kymfcd", while "head.txt" and a path that names no file come back
// unchanged.
wxString FlowHeadCalibration::PathForChosenName(const wxString& chosen)
{
    wxFileName name(chosen);
    if (name.GetFullName().empty() || name.HasExt())
        return chosen;
    name.SetExt(EXTENSION);
    return name.GetFullPath();
}

// Parses into a separate object and moves it over this one only after all checks pass, so a fault
// found late in the text leaves no half-read fields. If a key is repeated, the later line wins.
bool FlowHeadCalibrationFile::Read(wxInputStream& stream, wxString& error)
{
    *this = FlowHeadCalibrationFile();
    FlowHeadCalibrationFile read;
    bool haveStep = false;
    bool ended = false;
    CTextLineReader lines(stream, MAX_FILE_BYTES, CTextLineReader::DROP_UNREAD);
    const bool ok = [&] {
        wxString line;
        while (!ended && lines.Next(line))
        {
            const wxString where = wxString::Format(_("line %zu"), lines.GetLineNumber());
            wxString rest;
            // Reading stops here, so text after the end line is ignored.
            if (FindKey(line, KEY_END, rest))
            {
                ended = true;
                break;
            }
            if (FindKey(line, KEY_VERSION, rest))
            {
                wxString number = rest.Trim();
                long version = 0;
                // A file without this line stays at version 1; one that has it must say 2.
                if (!number.ToLong(&version) || version != 2)
                {
                    lines.Fail(wxString::Format(_("%s: version \"%s\" is not one this program reads"), where,
                                                number));
                    return false;
                }
                read.version = 2;
                continue;
            }
            if (FindKey(line, KEY_STEP, rest))
            {
                const wxString text = SingleValue(rest);
                if (!ParseNumber(text, read.step) || !(read.step > 0.0))
                {
                    lines.Fail(wxString::Format(_("%s: the step voltage \"%s\" is not a positive number"), where,
                                                text));
                    return false;
                }
                haveStep = true;
            }
            else if (FindKey(line, KEY_VOLUME_FACTOR, rest))
            {
                const wxString text = SingleValue(rest);
                if (!ParseNumber(text, read.volume_factor) || !(read.volume_factor > 0.0))
                {
                    lines.Fail(wxString::Format(_("%s: the volume factor \"%s\" is not a positive number"), where,
                                                text));
                    return false;
                }
                read.has_volume_factor = true;
            }
            else if (FindKey(line, KEY_DATE_TIME, rest))
            {
                const wxString text = SingleValue(rest);
                wxString::const_iterator end;
                // The end iterator must reach the end of the text, since the parser may stop early
                // and would otherwise accept a date followed by other characters.
                if (!read.calibrated.ParseFormat(text, DATE_TIME_FORMAT, &end) || end != text.end())
                {
                    read.calibrated = wxDateTime();
                    lines.Fail(wxString::Format(_("%s: the date-time \"%s\" is not of the form "
                                                  "YYYY-MM-DD hh:mm:ss"),
                                                where, text));
                    return false;
                }
            }
            else if (FindKey(line, KEY_FITTED, rest))
            {
                // Piece 0 is what stands between the key and its first comma.
                const wxArrayString pieces = wxSplit(rest, ',', '\0');
                read.conductance.clear();
                // An empty piece is accepted only in last place; one between two commas fails as a
                // number, so a gap cannot shift later entries into the wrong bin.
                for (size_t i = 1; i < pieces.size(); ++i)
                {
                    const wxString text = wxString(pieces[i]).Trim(false).Trim();
                    // The writer ends the list with ", ".
                    if (text.empty() && i + 1 == pieces.size())
                        break;
                    double v = 0.0;
                    if (!ParseNumber(text, v))
                    {
                        lines.Fail(wxString::Format(_("%s: entry %zu of the conductance list, \"%s\", is not a "
                                                      "number"),
                                                    where, i, text));
                        return false;
                    }
                    // The larger limit applies only once the volume factor has been read, so that
                    // line must come before the list, as Write places it.
                    const int32_t most = read.has_volume_factor ? SyringeCurveMostEntries()
                                                                : FlowHeadCalibration::BIN_COUNT;
                    if (read.conductance.size() >= static_cast<size_t>(most))
                    {
                        lines.Fail(wxString::Format(_("%s: the conductance list has more than %d entries"), where,
                                                    most));
                        return false;
                    }
                    read.conductance.push_back(v);
                }
            }
            // The raw list, the coefficients and unknown lines are not needed.
        }
        // Tested before the end line, so that a failure of the reader itself is reported as such
        // and not as a file that stops early.
        if (lines.Failed())
            return false;
        if (!ended)
        {
            lines.Fail(wxString::Format(_("the file ends without its last line \"%s\": it is incomplete"), KEY_END));
            return false;
        }
        if (!haveStep)
        {
            lines.Fail(wxString::Format(_("the file has no \"%s\" line"), KEY_STEP));
            return false;
        }
        if (read.conductance.empty())
        {
            lines.Fail(wxString::Format(_("the file has no conductance list (\"%s\")"), KEY_FITTED));
            return false;
        }
        // Without a volume factor, a version 2 list must fill every bin. A version 1 list may be
        // shorter, but not empty.
        if (read.version == 2 && !read.has_volume_factor && read.conductance.size() != static_cast<size_t>(FlowHeadCalibration::BIN_COUNT))
        {
            lines.Fail(wxString::Format(_("the conductance list has %zu entries instead of %d"),
                                        read.conductance.size(), FlowHeadCalibration::BIN_COUNT));
            return false;
        }
        return true;
    }();
    if (!ok)
    {
        error = lines.GetError();
        if (error.empty())
            error = _("the file cannot be read");
        return false;
    }
    *this = std::move(read);
    return true;
}

bool FlowHeadCalibrationFile::Load(const wxString& path, wxString& error)
{
    *this = FlowHeadCalibrationFile();
    // Silences the library's own log messages while this function runs; the caller gets the reason
    // through `error` instead.
    wxLogNull quiet;
    wxFFileInputStream in(path, wxS("rb"));
    if (!in.IsOk())
    {
        error = wxString::Format(_("%s cannot be opened"), path);
        return false;
    }
    wxString why;
    if (Read(in, why))
        return true;
    error = wxString::Format(_("%s is not a usable flow-head calibration file: %s"), path, why);
    return false;
}

// The volume factor is written whether or not `has_volume_factor` is set, so a file written here
// reads back with that flag set. It stands before the list because the reader's limit on entries
// depends on it.
bool FlowHeadCalibrationFile::Write(wxOutputStream& stream) const
{
    {
        wxCLocaleTextOutputStream out(stream, wxEOL_DOS, wxConvUTF8);
        if (version == 2)
            out << KEY_VERSION << "2" << endl;
        out << KEY_STEP << ", ";
        out.WriteDouble(step);
        out << endl;
        out << KEY_VOLUME_FACTOR << ", ";
        out.WriteDouble(volume_factor);
        out << endl;
        if (calibrated.IsValid())
            out << KEY_DATE_TIME << ", " << calibrated.Format(DATE_TIME_FORMAT) << endl;
        WriteList(out, KEY_FITTED, conductance, conductance.size());
        out << KEY_END << endl;
    }
    return stream.IsOk();
}

bool FlowHeadCalibrationFile::Save(const wxString& path) const
{
    return SaveFileAtomically(path, [this](wxOutputStream& out) { return Write(out); });
}

namespace spiro_calibration
{
namespace
{
enum class EState
{
    Idle,
    Positive,
    Negative
};
} // namespace

// Entry k is a fourth-degree polynomial in the step count, divided by 1000: entry 0 is about
// 0.03963 and entry 10 about 0.03961.
std::vector<double> DefaultCurve()
{
    std::vector<double> c(DEFAULT_ENTRIES);
    for (int32_t i = 0; i < DEFAULT_ENTRIES; ++i)
    {
        const double k = i;
        c[static_cast<size_t>(i)] =
            (39.6302465 - 0.00951 * k + 0.00097922 * k * k - 0.00002889 * k * k * k + 0.00000016651 * k * k * k * k) /
            1000.0;
    }
    return c;
}

// Integrates each stroke in either direction, compares the mean with the syringe volume and turns
// the quotient into the result. With no usable stroke the mean is taken as the volume itself, so q
// is 1 and the result is (1.3 - 1) * 0.5 * 1.1 = 0.165, before any head factor.
float VoltsPerLiter(const std::vector<double>& d, double largest, double smallest, double rate, double volume,
                    int32_t flowHead)
{
    const float ratio = std::fabs(static_cast<float>(largest) / static_cast<float>(smallest));
    const bool positive = ratio >= 0.5f;
    const bool negative = ratio <= 2.0f;
    const int64_t half = static_cast<int64_t>(rate * 0.5);
    EState state = EState::Idle;
    double integral = 0.0;
    double previous = 0.0;
    int64_t lastEnd = 0;
    int64_t count = 0;
    double total = 0.0;
    for (size_t j = 0; j < d.size(); ++j)
    {
        const double x = d[j];
        // An odd function of the sample, so negative strokes integrate to negative volumes; the
        // absolute value taken at the stroke's end lets both directions count alike.
        const double f = (9.0 - 1.05 * x * x) * x;
        // Trapezoid rule: the mean of two neighbouring flows times the sample interval. The sum
        // runs on between strokes and restarts only where one ends.
        integral += (f + previous) / (2.0 * rate);
        previous = f;
        if (state == EState::Idle)
        {
            if (positive && x > largest / 10.0)
                state = EState::Positive;
            else if (negative && x < smallest / 10.0)
                state = EState::Negative;
        }
        if ((state == EState::Positive && x <= 0.0) || (state == EState::Negative && x >= 0.0))
        {
            // `lastEnd` starts at 0, so a stroke that ends within the first half second is not
            // counted either.
            if (static_cast<int64_t>(j) - lastEnd > half)
            {
                ++count;
                total += std::fabs(integral);
            }
            integral = 0.0;
            state = EState::Idle;
            lastEnd = static_cast<int64_t>(j);
        }
    }
    const double mean = count > 0 ? total / static_cast<double>(count) : volume;
    float q = static_cast<float>(volume / mean);
    if (flowHead == HEAD_1000)
        q = q / 5.0f;
    else if (flowHead == HEAD_166Y)
        q = static_cast<float>(q * 0.264);
    const float half_q = static_cast<float>((1.3 - q) * 0.5);
    return static_cast<float>(half_q * 1.1);
}

// Keeps the shape of the curve and finds one volume factor for it. The work is done on a copy, so
// an error return leaves `curve` untouched.
SCurveResult CalibrateCurve(const std::vector<double>& d, double rate, double volume, double baselineSeconds,
                            SCurve& curve)
{
    SCurveResult result;
    const double reference = volume * 0.98;
    const auto n = static_cast<int64_t>(d.size());
    const auto w = static_cast<int64_t>(rate * 6.0 / 100.0);
    std::vector<double> y = d;
    for (int64_t i = w; i < n - w; ++i)
    {
        double sum = 0.0;
        for (int64_t j = i - w; j <= i + w; ++j)
            sum += d[static_cast<size_t>(j)];
        y[static_cast<size_t>(i)] = sum / static_cast<double>(2 * w + 1);
    }

    const double nReal = std::trunc(baselineSeconds * rate);
    const int64_t wanted = std::isfinite(nReal) ? static_cast<int64_t>(std::clamp(nReal, -1.0, 1e15)) : 0;
    // Stops the baseline window where smoothing stops. As it begins at a tenth of a second, later
    // than the 0.06 s smoothing margin, every sample averaged is a smoothed one.
    const int64_t upTo = std::min(wanted, n - w);
    const auto from = static_cast<int64_t>(rate / 10.0);
    double baseline = 0.0;
    // A window that ends within the first tenth of a second has nothing to average.
    if (upTo >= 1 && upTo > from)
    {
        double sum = 0.0;
        for (int64_t i = from; i < upTo; ++i)
            sum += y[static_cast<size_t>(i)];
        baseline = sum / static_cast<double>(upTo - from);
    }
    double largest = 0.0;
    double smallest = 0.0;
    for (double& v : y)
    {
        v -= baseline;
        largest = std::max(largest, v);
        smallest = std::min(smallest, v);
    }
    const double ratio = std::fabs(largest / smallest);
    const auto half = static_cast<int64_t>(rate * 0.5);

    SCurve next = curve;
    if (next.conductance.empty())
    {
        next.conductance = DefaultCurve();
        next.step = DEFAULT_STEP;
        next.version = DEFAULT_VERSION;
        result.default_loaded = true;
    }
    if (!(next.step > 0.0) || !std::isfinite(next.step))
    {
        result.error = wxString::Format(_("The step voltage of the flow-head curve (%g) is not above 0: load a "
                                          "calibration file that has one."),
                                        next.step);
        return result;
    }
    const size_t u = next.conductance.size();
    EState state = EState::Idle;
    double sum = 0.0;
    int64_t lastEnd = 0;
    float best = 0.0f;
    for (int64_t j = 0; j < n; ++j)
    {
        const double v = y[static_cast<size_t>(j)];
        // The limit is applied while the value is still a double, which keeps the cast defined and
        // bounds the memory a single wild sample can claim.
        const double q = std::clamp(std::trunc(v / next.step), -static_cast<double>(MAX_STEPS),
                                    static_cast<double>(MAX_STEPS));
        const auto k = static_cast<int64_t>(q);
        const auto K = static_cast<size_t>(std::llabs(k));
        if (state == EState::Idle)
        {
            if (ratio >= 0.5 && v > largest / 10.0)
                state = EState::Positive;
            else if (ratio <= 2.0 && v < smallest / 10.0)
                state = EState::Negative;
        }
        if (K >= u)
            next.conductance.resize(K + 10, next.conductance.back());
        if (k > 0)
            sum += static_cast<double>(K) * next.conductance[K];
        if (state == EState::Positive && v <= 0.0)
        {
            if (j - lastEnd > half)
            {
                ++result.strokes;
                // Keeps the largest stroke rather than a mean, so a partly emptied syringe does
                // not pull the factor up.
                if (sum > best)
                    best = static_cast<float>(sum);
            }
            sum = 0.0;
            state = EState::Idle;
            lastEnd = j;
        }
        else if (state == EState::Negative && v >= 0.0)
        {
            sum = 0.0;
            state = EState::Idle;
            lastEnd = j;
        }
    }
    // Strokes whose samples all stay within step 0 sum to 0, which would make the division below
    // infinite.
    if (result.strokes > 0 && !(best > 0.0f))
    {
        result.error = _("The strokes between the cursors hold no flow above the first step: nothing calibrated.");
        return result;
    }
    // For 3 liters at 100 samples per second and a largest sum of 280, the factor is 2.94 * 100 /
    // 280 = 1.05. With no stroke counted the factor is the rate and the call still succeeds, so
    // `strokes` is what tells the two cases apart.
    next.volume_factor = result.strokes > 0 ? reference * rate / static_cast<double>(best) : rate;
    curve = std::move(next);
    result.ok = true;
    return result;
}
} // namespace spiro_calibration
