/*
 * Turns a list of detected spikes into sorted types, average waveforms, a results table, a
 * histogram and export texts. SortSpikes comes first: it writes a class into each record and
 * builds one average per type, and SpikeGroupMeasures then reads both. SpikeHistogram needs only
 * the classes and positions. The record list ends in two summary records, so loops over spikes run
 * to SpikeCount and not to the size of the list. Results pass through arguments and return values;
 * the only state kept between calls is the constant tables and the help page.
 */
#include "analysis/SpikeAnalysis.h"

#include "analysis/TextLineReader.h"
#include "foundation/CFormat.h"

#include <wx/intl.h>
#include <wx/stream.h>

#include <algorithm>
#include <cmath>

namespace
{
// Truncation toward zero of a finite value inside int64; anything else is 0.
int64_t Whole(double value)
{
    // The bound lies just under the int64 limit of about 9.22e18, because converting a double
    // outside the range is undefined. The finite test comes first, so NaN and infinities also give
    // 0. For example, -2.7 gives -2.
    return std::isfinite(value) && std::fabs(value) < 9.0e18 ? static_cast<int64_t>(value) : 0;
}

// Samples from `centre` going by `step` over at most `count` samples that stay
// strictly above `half`; the centre counts.
int64_t RunAboveHalf(const std::vector<float>& wave, int64_t centre, int64_t step, int64_t count, double half)
{
    int64_t n = 0;
    const auto size = static_cast<int64_t>(wave.size());
    while (n < count)
    {
        const int64_t at = centre + step * n;
        // The index is checked before the read, so a run that reaches either end of the waveform
        // simply stops there. The negated comparison makes a NaN sample end the run as well.
        if (at < 0 || at >= size || !(static_cast<double>(wave[static_cast<size_t>(at)]) > half))
            break;
        ++n;
    }
    return n;
}
} // namespace

const wxString* SpikeColumnTitles()
{
    // The order must agree with SpikeMeasure, which indexes the result rows: SPIKE_FREQ + 1 is 4,
    // the "S:Freq" column. The units and decimals tables follow the same order.
    static const wxString titles[SPIKE_COLUMN_COUNT] = {
        _("Type"),     _("Height"),   _("Width"),    _("B:Freq"),  _("S:Freq"),  _("R:Freq"),
        _("B:Period"), _("S:Period"), _("R:Period"), _("B:Count"), _("S:Count"), _("R:Count")};
    return titles;
}

const wxString* SpikeColumnUnits()
{
    // Periods are computed in seconds and labelled so.
    static const wxString units[SPIKE_COLUMN_COUNT] = {
        wxString(), _("Volts"), wxGetTranslation(wxString::FromUTF8("\xC2\xB5s")), _("Hz"), _("Hz"), _("Hz"), _("s"), _("s"), _("s"), wxS("#"), wxS("#"),
        wxS("#")};
    return units;
}

const int32_t* SpikeColumnDecimals()
{
    static const int32_t decimals[SPIKE_COLUMN_COUNT] = {0, 3, 3, 3, 3, 3, 3, 3, 3, 0, 0, 0};
    return decimals;
}

const wxString& SpikeAlgorithmsPage()
{
    static const wxString page = _(
        "<html><head><title>Spike Sorting Algorithms</title></head><body>"
        "<h3>Spike Sorting Algorithms</h3>"
        "<p>Spikes are found by threshold crossing on the spike channel: the thresholds are the top and the "
        "bottom of the channel's displayed range divided by the threshold sensitivity. Each spike is sorted "
        "into the first spike type whose height and width window holds it.</p>"
        "<table border=\"1\">"
        "<tr><td>Type</td><td>the type of the spike</td></tr>"
        "<tr><td>Height, Width</td><td>the average height, the average width of the spikes</td></tr>"
        "<tr><td>B:Freq, S:Freq, R:Freq</td><td>the mean frequency of the spikes during the baseline, the "
        "stimulus and the response period</td></tr>"
        "<tr><td>B:Period, S:Period, R:Period</td><td>the mean period between the spikes during those "
        "periods, in seconds</td></tr>"
        "<tr><td>B:Count, S:Count, R:Count</td><td>the count of the spikes during those periods</td></tr>"
        "</table></body></html>");
    return page;
}

wxString SpikeTypeName(int index)
{
    if (index <= 0)
        return _("Unsorted");
    // Character code 65 is "A", so index 1 gives "Type A" and index 3 gives "Type C".
    return _("Type") + wxS(" ") + wxString(static_cast<wxChar>(64 + index));
}

wxColour SpikeNewTypeColour(int index, const wxColour& otherwise)
{
    static const wxColour colours[] = {wxColour(255, 0, 0), wxColour(0, 0, 255), wxColour(0, 255, 0),
                                       wxColour(0, 0, 0), wxColour(0, 255, 255)};
    return index >= 1 && index <= 5 ? colours[index - 1] : otherwise;
}

SpikeType UnsortedSpikeType()
{
    SpikeType type;
    type.m_colour = wxColour(192, 192, 192);
    return type;
}

int64_t SpikeWaveformLength(double rate, double maxDuration)
{
    // Written as negated comparisons so that a NaN rate is refused too. The upper bound keeps the
    // conversions to int64 below in range.
    if (!(rate > 0.0) || !(rate < 1.0e9))
        return 0;
    const int64_t asked = std::isfinite(maxDuration) && maxDuration > 0.0 && rate * maxDuration < 1.0e9
                              ? static_cast<int64_t>(rate * maxDuration)
                              : 0;
    // At 1000 Hz a maximum duration of 0.25 s gives 250 samples, while 0.05 s asks for 50 and is
    // raised to 100. An unusable duration counts as 0 and so also ends at the tenth of a second.
    return std::max(asked, static_cast<int64_t>(rate / 10.0));
}

SpikeThresholds SpikeDetectionThresholds(double top, double bottom, double sensitivity)
{
    SpikeThresholds t;
    // A zero, negative or NaN sensitivity leaves both thresholds at 0 instead of dividing by it.
    if (!(sensitivity > 0.0))
        return t;
    t.upper = top / sensitivity;
    t.lower = bottom / sensitivity;
    return t;
}

bool SortSpikes(std::vector<SpikeRecord>& records, const std::vector<CSampleStore>& waveforms,
                std::vector<SpikeType>& types, std::vector<std::vector<float>>& averages)
{
    const size_t n = SpikeCount(records);
    if (n == 0)
        return false;
    // The Unsorted entry has to be added before the reference to types[0] is taken, since
    // push_back may move the elements.
    if (types.empty())
        types.push_back(UnsortedSpikeType());
    const SpikeRecord& smallest = records[n];
    const SpikeRecord& largest = records[n + 1];
    SpikeType& unsorted = types[0];
    // These limits only describe the extent of the data. The sorting loop starts at type 1, so
    // type 0 is reached by falling through and never by its rectangle.
    unsorted.m_peak_upper = largest.m_peak;
    unsorted.m_peak_lower = smallest.m_peak;
    unsorted.m_width_upper = largest.m_width;
    unsorted.m_width_lower = smallest.m_width;

    for (size_t k = 0; k < n; ++k)
    {
        SpikeRecord& spike = records[k];
        // Resetting first makes type 0 the fallback and drops a negative class left by an
        // exclusion. Where rectangles overlap, the break lets the lower index win.
        spike.m_class = 0;
        for (size_t t = 1; t < types.size(); ++t)
            if (types[t].Contains(spike.m_peak, spike.m_width))
            {
                spike.m_class = static_cast<int32_t>(t);
                break;
            }
    }

    // The first waveform sets the length of every average. The sums lie in one flat array, type t
    // starting at t * L, and are kept in double so that adding many float samples loses little
    // precision.
    const size_t L = waveforms.empty() ? 0 : waveforms.front().size();
    averages.assign(types.size(), std::vector<float>(L, 0.0f));
    std::vector<double> sums(types.size() * L, 0.0);
    std::vector<size_t> counts(types.size(), 0);
    // Waveform k belongs to record k, so only indexes present in both lists can be averaged.
    const size_t measured = std::min(n, waveforms.size());
    for (size_t k = 0; k < measured; ++k)
    {
        // The class was just assigned above and is 0 or more here, which makes it a valid index.
        const size_t t = static_cast<size_t>(records[k].m_class);
        const CSampleStore& wave = waveforms[k];
        double* sum = sums.data() + t * L;
        const size_t m = std::min(L, wave.size());
        for (size_t j = 0; j < m; ++j)
            sum[j] += wave[j];
        ++counts[t];
    }
    // A type without waveforms is skipped, which avoids dividing by zero and leaves its average at
    // zeros.
    for (size_t t = 0; t < types.size(); ++t)
        if (counts[t] > 0)
            for (size_t j = 0; j < L; ++j)
                averages[t][j] = static_cast<float>(sums[t * L + j] / static_cast<double>(counts[t]));
    return true;
}

SpikeMarkWindow SpikeWindowAfterMark(double rate, double markTime, double from, double to)
{
    SpikeMarkWindow w;
    if (!(markTime >= 0.0) || !(rate > 0.0))
        return w;
    // Each offset is cut to whole samples before the mark is added, and the sum is cut again. At
    // 250 Hz with a mark at 0.25 s and offsets 0.5 and 1.0, K is 125 and H is 250; the mark lies
    // at 62.5, so the window is [187, 312).
    const int64_t K = Whole(rate * from);
    const int64_t H = Whole(rate * to);
    w.chosen = true;
    w.start = Whole(rate * markTime + static_cast<double>(K));
    w.end = Whole(rate * markTime + static_cast<double>(H));
    return w;
}

std::vector<std::vector<double>> SpikeGroupMeasures(const std::vector<SpikeRecord>& records,
                                                     const std::vector<std::vector<float>>& averages,
                                                     size_t typeCount, double rate,
                                                     const std::array<SpikeMarkWindow, 3>& windows)
{
    std::vector<std::vector<double>> rows;
    const size_t n = SpikeCount(records);
    if (n <= 2 || !(rate > 0.0))
        return rows;
    // Rows are added without gaps, so the row index is also the type index.
    for (size_t t = 0; t < typeCount && t < averages.size(); ++t)
    {
        std::vector<double> row(SPIKE_COLUMN_COUNT, -1.0);
        const std::vector<float>& wave = averages[t];
        // The spikes in the type's average: its members, excluded ones included.
        size_t averaged = 0;
        for (size_t k = 0; k < n; ++k)
            if (static_cast<size_t>(std::abs(records[k].m_class)) == t)
                ++averaged;
        // A type without spikes has no shape to measure: blanks, not the zeros of its average.
        if (!wave.empty() && averaged > 0)
        {
            // The middle sample is taken as the spike's top: its value is the height, and the
            // width is measured outward from it.
            const auto Q = static_cast<int64_t>(wave.size() / 2);
            const double height = wave[static_cast<size_t>(Q)];
            row[SPIKE_HEIGHT] = height;
            const double half = height * 0.5;
            const int64_t count = RunAboveHalf(wave, Q, 1, Q, half) + RunAboveHalf(wave, Q, -1, Q + 1, half);
            row[SPIKE_WIDTH] = static_cast<double>(count) * 1000000.0 / rate;
        }
        int64_t first[3] = {0, 0, 0}, last[3] = {0, 0, 0}, counted[3] = {0, 0, 0};
        for (size_t k = 0; k < n; ++k)
        {
            // Exclusion matters here but not for the shape: a spike of class -2 still counts as
            // part of type 2's average above, yet its position goes to Unsorted.
            if (static_cast<size_t>(SpikeGroup(records[k])) != t)
                continue;
            const int64_t p = records[k].m_absolute_position;
            for (size_t m = 0; m < 3; ++m)
            {
                const SpikeMarkWindow& w = windows[m];
                // The end is exclusive, so a spike on the border of two adjoining windows counts
                // once. Overlapping windows may both count the same spike.
                if (!w.chosen || p < w.start || p >= w.end)
                    continue;
                if (counted[m] == 0)
                    first[m] = p;
                // First and last follow list order, so the period relies on records sorted by
                // rising absolute position.
                last[m] = p;
                ++counted[m];
            }
        }
        for (size_t m = 0; m < 3; ++m)
        {
            // The count is written even when it is 0, also for a window not chosen, while period
            // and frequency stay at -1 until there are two spikes.
            row[SPIKE_COUNT + m] = static_cast<double>(counted[m]);
            if (counted[m] <= 1)
                continue;
            // The mean of the gaps equals the whole distance over the number of gaps. Spikes at
            // 1000, 1500 and 2000 at 1000 Hz give 1000 / 2 / 1000 = 0.5 s, hence 2 Hz.
            const double period =
                static_cast<double>(last[m] - first[m]) / static_cast<double>(counted[m] - 1) / rate;
            row[SPIKE_PERIOD + m] = period;
            // Spikes that share one position give a period of 0, and the frequency then stays at
            // -1.
            if (period > 0.0)
                row[SPIKE_FREQ + m] = 1.0 / period;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::vector<double>> SpikeHistogram(const std::vector<SpikeRecord>& records, size_t typeCount,
                                                double rate, double binSeconds)
{
    std::vector<std::vector<double>> bins;
    const size_t n = SpikeCount(records);
    if (n == 0 || typeCount == 0 || !(rate > 0.0) || !(binSeconds > 0.0))
        return bins;
    const int64_t origin = records.front().m_absolute_position;
    int64_t latest = origin;
    // The maximum is searched for, so the bin count does not depend on the last record being the
    // latest.
    for (size_t k = 0; k < n; ++k)
        latest = std::max<int64_t>(latest, records[k].m_absolute_position);
    const double binSamples = rate * binSeconds;
    // The bins reach one past the bin of the last spike, so that the last bar
    // stands clear of the axis end.
    const double span = std::ceil(static_cast<double>(latest - origin + 1) / binSamples);
    // Limits the memory a tiny bin size could ask for, and keeps the conversion to size_t in
    // range.
    if (!(span < 1.0e7))
        return bins;
    // With 100 samples per bin and the last spike 250 samples after the first, the span is
    // ceil(2.51) = 3 and the count 4: the spike falls in bin 2 and bin 3 stays empty.
    const auto count = static_cast<size_t>(span) + 1;
    bins.assign(typeCount, std::vector<double>(count, 0.0));
    for (size_t k = 0; k < n; ++k)
    {
        const size_t t = static_cast<size_t>(SpikeGroup(records[k]));
        if (t >= typeCount)
            continue;
        const double offset = static_cast<double>(records[k].m_absolute_position - origin);
        // A spike placed before the first record is left out, since a negative offset has no bin
        // and cannot be converted to an unsigned index.
        if (offset < 0.0)
            continue;
        const auto b = static_cast<size_t>(offset / binSamples);
        if (b < count)
            bins[t][b] += 1.0;
    }
    return bins;
}

// Both exports keep one comma layout, whichever file type is chosen: every field,
// the last one too, is followed by a comma.
wxString SpikeAverageExportText(const std::vector<std::vector<float>>& averages, double rate)
{
    if (averages.empty() || averages.front().empty() || !(rate > 0.0))
        return wxString();
    wxString text = _("Average SPIKE Cycle Data") + wxS("\r\n") + _("Time (ms)") + wxS(",");
    for (size_t t = 0; t < averages.size(); ++t)
        text += FormatCLocale("Group%d,", static_cast<int>(t + 1));
    text += wxS("\r\n");
    const size_t L = averages.front().size();
    for (size_t j = 0; j < L; ++j)
    {
        text += FormatCLocale("%f,", static_cast<double>(static_cast<float>(static_cast<double>(j) * 1000.0 / rate)));
        // An average shorter than the first still writes its comma, so later columns stay aligned.
        for (const std::vector<float>& average : averages)
            text += j < average.size() ? FormatCLocale("%f,", static_cast<double>(average[j])) : wxString(wxS(","));
        text += wxS("\r\n");
    }
    return text;
}

wxString SpikeHistogramExportText(const std::vector<std::vector<double>>& histogram, double binSeconds)
{
    if (histogram.empty() || histogram.front().empty())
        return wxString();
    wxString text = _("Spike Histogram Data") + wxS("\r\n") + _("Time") + wxS(",");
    for (size_t t = 0; t < histogram.size(); ++t)
        text += SpikeTypeName(static_cast<int>(t)) + wxS(",");
    text += wxS("\r\n");
    for (size_t b = 0; b < histogram.front().size(); ++b)
    {
        text += FormatCLocale("%f,", static_cast<double>(static_cast<float>(static_cast<double>(b) * binSeconds)));
        // A row shorter than the first is filled with 0 here, where the averages leave the field
        // empty.
        for (const std::vector<double>& row : histogram)
            text += FormatCLocale("%g,", b < row.size() ? row[b] : 0.0);
        text += wxS("\r\n");
    }
    return text;
}

bool WriteSpikeExport(const wxString& path, const wxString& text, wxString& error)
{
    // The export text functions return an empty text when they have no data, and that case is
    // reported here before the file is touched.
    if (text.empty())
    {
        error = _("There is nothing to export: press \"Find Spikes\" first.");
        return false;
    }
    // The writer captures this buffer by reference, so it must stay alive until the save has
    // returned. A short write or a bad stream makes the writer return false.
    const wxScopedCharBuffer bytes = text.utf8_str();
    const bool written = SaveFileAtomically(path, [&bytes](wxOutputStream& out) {
        return out.WriteAll(bytes.data(), bytes.length()) && out.IsOk();
    });
    if (!written)
        error = wxString::Format(_("The file %s could not be written."), path);
    return written;
}

SpikeRange SpikeSortingRange(double smallest, double largest)
{
    // Values from 10 to 20 give a margin of 10.2 and a range of about -0.2 to 30.2.
    double margin = static_cast<float>(1.02 * (largest - smallest));
    // When all values are 50 the margin is 5; when all are 3, a tenth would be 0.3 and the margin
    // becomes 1.
    if (!(margin > 0.0))
        margin = std::max(std::fabs(largest) * 0.1, 1.0);
    return {smallest - margin, largest + margin};
}
