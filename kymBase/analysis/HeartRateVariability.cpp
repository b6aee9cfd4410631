/*
 * Turns detected beats into R-R intervals, detrends them run by run and derives time-domain
 * statistics, a power spectrum and a text report. The run starts that BuildRRIntervals hands out
 * go into Calculate together with the intervals, so that no later step joins values across a
 * break. Calculate stores both, keeps a detrended series with the same indices, fills the
 * statistics and finishes with CalculateSpectrum, which depends on the mean and the detrended
 * values set before it. The accessors and Report read this stored state and decide at call time
 * whether a value is present.
 */
#include "analysis/HeartRateVariability.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/CFormat.h"

#include <wx/intl.h>

namespace
{
// An interval longer than a day is no heartbeat; holding it at 4 Hz would only
// fill memory.
constexpr double MAX_HELD_INTERVAL_MS = 86'400'000.0;

// A number of the report, or nothing where the value is absent.
wxString Value(const char* format, std::optional<double> v)
{
    return v ? FormatCLocale(format, *v) : wxString();
}
}

// Walks the beats once and pairs an included beat only with its direct predecessor. Beats at 0.0,
// 0.8, 1.6 (excluded), 2.4 and 3.3 s give intervals of about 800 and 900 ms, starts {0, 3} and
// runs {0, 1}.
std::vector<double> CHeartRateVariability::BuildRRIntervals(const std::vector<HRVBeat>& beats,
                                                            std::vector<size_t>* starts, std::vector<size_t>* runs)
{
    std::vector<double> rr;
    if (starts)
        starts->clear();
    if (runs)
        runs->clear();
    bool previousIncluded = false, runOpen = false;
    for (size_t i = 0; i < beats.size(); ++i)
    {
        if (!beats[i].included)
        {
            previousIncluded = runOpen = false;
            continue;
        }
        const HRVBeat* before = i > 0 ? &beats[i - 1] : nullptr;
        // previousIncluded is true only after an earlier beat, so it must be tested first: it
        // keeps the null `before` of the first beat from being dereferenced.
        const bool pairs = previousIncluded && !before->gapAfter && !before->lastOfStretch &&
                           before->stretch == beats[i].stretch;
        if (pairs)
        {
            // The run start is noted before the interval is appended, while rr.size() is still the
            // index that interval will get.
            if (!runOpen && runs)
                runs->push_back(rr.size());
            runOpen = true;
            rr.push_back((beats[i].rTime - before->rTime) * 1000.0);
            if (starts)
                starts->push_back(i - 1);
        }
        else
            runOpen = false;
        // A beat that could not pair backwards still serves as the left end of the next interval.
        previousIncluded = true;
    }
    return rr;
}

// With h = 1, {800, 810, 850} has a window mean of 820 in the middle and gives {0, -10, 0}; the
// ends keep their initial zeros.
std::vector<double> CHeartRateVariability::Detrend(const std::vector<double>& rr, int32_t halfWidth)
{
    // Signed arithmetic matters here: n - h may be negative for a wide window, and the loop then
    // does not run.
    const int64_t n = static_cast<int64_t>(rr.size());
    const int64_t h = std::max<int64_t>(halfWidth, 0);
    std::vector<double> d(rr.size(), 0.0);
    for (int64_t j = h; j < n - h; ++j)
    {
        double sum = 0.0;
        for (int64_t i = j - h; i <= j + h; ++i)
            sum += rr[static_cast<size_t>(i)];
        d[static_cast<size_t>(j)] = rr[static_cast<size_t>(j)] - sum / static_cast<double>(2 * h + 1);
    }
    return d;
}

// With a mean of 800 and values {10, -20}, the first interval lasts 810 ms and adds three samples
// of 10, leaving 60 ms. The second lasts 780 ms, which makes 840 and adds three samples of -20.
// With the initial value that is seven samples.
std::vector<float> CHeartRateVariability::Resample(const std::vector<double>& detrended, float meanRR)
{
    std::vector<float> held;
    if (detrended.empty())
        return held;
    held.push_back(static_cast<float>(detrended[0]));
    int64_t counter = 0;
    for (double d : detrended)
    {
        const double length = std::trunc(static_cast<double>(meanRR) + d);
        // Written as a negation so that NaN is skipped along with zero and negative lengths.
        if (!(length > 0.0))
            continue;
        // The cap comes before the cast, since converting a double beyond the integer's range is
        // undefined.
        counter += static_cast<int64_t>(std::min(length, MAX_HELD_INTERVAL_MS));
        held.insert(held.end(), static_cast<size_t>(counter / RESAMPLE_PERIOD_MS), static_cast<float>(d));
        // Carrying the remainder keeps the time axis from drifting by up to 249 ms per interval.
        counter %= RESAMPLE_PERIOD_MS;
    }
    return held;
}

std::vector<double> CHeartRateVariability::Window()
{
    std::vector<double> w(SEGMENT_LENGTH, 1.0);
    for (int32_t k = 0; k < TAPER_LENGTH; ++k)
    {
        // The taper starts at exactly 0, passes 0.5 at k = 5 and reaches about 0.976 at k = 9; the
        // mirrored write makes the last point 0 too.
        w[k] = (1.0 - std::cos(k * std::numbers::pi / TAPER_LENGTH)) / 2.0;
        w[SEGMENT_LENGTH - 1 - k] = w[k];
    }
    return w;
}

// Requires k below m_runs.size(). With runs {0, 5} and 12 intervals, run 0 is [0, 5) and run 1 is
// [5, 12).
std::pair<size_t, size_t> CHeartRateVariability::RunBounds(size_t k) const
{
    const size_t end = k + 1 < m_runs.size() ? m_runs[k + 1] : m_rr.size();
    return {m_runs[k], end};
}

bool CHeartRateVariability::WindowFits() const
{
    for (size_t k = 0; k < m_runs.size(); ++k)
    {
        const auto [begin, end] = RunBounds(k);
        if (2 * static_cast<int64_t>(m_half_width) + 1 <= static_cast<int64_t>(end - begin))
            return true;
    }
    return false;
}

std::vector<double> CHeartRateVariability::DetrendedStretchOfRun(size_t k) const
{
    if (k >= m_runs.size() || m_detrended.size() != m_rr.size())
        return {};
    const auto [begin, end] = RunBounds(k);
    const auto h = static_cast<size_t>(m_half_width);
    // This test must precede the iterator arithmetic, or begin + h could pass end - h. A run of 7
    // with h = 2 yields the three values at offsets 2 to 4.
    if (2 * h + 1 > end - begin)
        return {};
    return std::vector<double>(m_detrended.begin() + static_cast<std::ptrdiff_t>(begin + h),
                               m_detrended.begin() + static_cast<std::ptrdiff_t>(end - h));
}

// Values on either side of a join are not neighbours in time, so the result suits statistics that
// ignore order; the spectrum takes each run separately.
std::vector<double> CHeartRateVariability::DetrendedStretch() const
{
    std::vector<double> all;
    for (size_t k = 0; k < m_runs.size(); ++k)
    {
        const std::vector<double> run = DetrendedStretchOfRun(k);
        all.insert(all.end(), run.begin(), run.end());
    }
    return all;
}

// Sums the original intervals, so the duration includes the h intervals at each end that have no
// detrended value.
double CHeartRateVariability::RunMs(size_t k) const
{
    const auto [begin, end] = RunBounds(k);
    double sum = 0.0;
    for (size_t j = begin; j < end; ++j)
        sum += m_rr[j];
    return sum;
}

double CHeartRateVariability::LongestRunMs() const
{
    double longest = 0.0;
    for (size_t k = 0; k < m_runs.size() && !m_rr.empty(); ++k)
        longest = std::max(longest, RunMs(k));
    return longest;
}

CHeartRateVariability::EOutcome CHeartRateVariability::Calculate(std::vector<double> rr, int32_t halfWidth,
                                                                 std::vector<size_t> runs)
{
    // Returns before any member is touched, so the results of an earlier call stay as they were.
    if (rr.empty())
        return EOutcome::NoIntervals;
    m_rr = std::move(rr);
    const size_t n = m_rr.size();
    // Runs begin at 0, rise and lie inside the series; anything else is no run.
    std::sort(runs.begin(), runs.end());
    // std::unique removes only adjacent duplicates and therefore relies on the sort. For 12
    // intervals, {5, 0, 5, 20} becomes {0, 5}.
    runs.erase(std::unique(runs.begin(), runs.end()), runs.end());
    runs.erase(std::remove_if(runs.begin(), runs.end(), [n](size_t r) { return r >= n; }), runs.end());
    if (runs.empty() || runs.front() != 0)
        runs.insert(runs.begin(), 0);
    m_runs = std::move(runs);
    m_half_width = std::max(halfWidth, 0);
    m_detrended.assign(n, 0.0);
    for (size_t k = 0; k < m_runs.size(); ++k)
    {
        const auto [begin, end] = RunBounds(k);
        // Each run is copied out first, so that its averaging windows cannot reach into a
        // neighbouring run.
        const std::vector<double> d = Detrend(
            std::vector<double>(m_rr.begin() + static_cast<std::ptrdiff_t>(begin),
                                m_rr.begin() + static_cast<std::ptrdiff_t>(end)),
            m_half_width);
        std::copy(d.begin(), d.end(), m_detrended.begin() + static_cast<std::ptrdiff_t>(begin));
    }
    m_spectrum_done = false;
    if (n < 2)
        return EOutcome::OneInterval;

    // The sums run in single precision, each term in double.
    float sumRR = 0.0f;
    for (double rr : m_rr)
        sumRR += static_cast<float>(rr);
    m_mean_rr = sumRR / static_cast<float>(n);
    // The mean and the deviation of the detrended series are those of the intervals
    // that had a trend to lose: the first and last h of each run, left at 0, are no
    // values.
    const std::vector<double> stretch = DetrendedStretch();
    float sumD = 0.0f;
    for (double d : stretch)
        sumD += static_cast<float>(d);
    m_mean_detrended_rr = stretch.empty() ? 0.0f : sumD / static_cast<float>(stretch.size());

    // Successive differences pair neighbours of one run only.
    float sumSquaredSteps = 0.0f;
    // Intervals 800, 860, 850 in one run have steps 60 and -10: RMSSD is sqrt(3700 / 2), about
    // 43.0, NN50 is 1 and pNN50 is 50. A step of exactly 50 ms does not count, and a run of one
    // interval adds no step.
    m_nn50 = 0;
    m_steps = 0;
    for (size_t k = 0; k < m_runs.size(); ++k)
    {
        const auto [begin, end] = RunBounds(k);
        for (size_t j = begin + 1; j < end; ++j)
        {
            const double step = m_rr[j] - m_rr[j - 1];
            sumSquaredSteps += static_cast<float>(step * step);
            if (std::fabs(step) > 50.0)
                ++m_nn50;
            ++m_steps;
        }
    }
    m_rmssd = m_steps > 0 ? std::sqrt(sumSquaredSteps / static_cast<float>(m_steps)) : 0.0f;
    m_pnn50 = m_steps > 0 ? m_nn50 * 100.0 / static_cast<double>(m_steps) : 0.0;

    float sumSquaredDeviations = 0.0f;
    for (double d : stretch)
    {
        const double deviation = d - static_cast<double>(m_mean_detrended_rr);
        sumSquaredDeviations += static_cast<float>(deviation * deviation);
    }
    // Divides by the count less one; the size test prevents a division by zero, and SDNN() applies
    // the same test to report the value as absent.
    m_sdnn = stretch.size() >= 2 ? std::sqrt(sumSquaredDeviations / static_cast<float>(stretch.size() - 1)) : 0.0f;

    const auto [lo, hi] = std::minmax_element(m_rr.begin(), m_rr.end());
    m_min_rr = *lo;
    m_max_rr = *hi;

    // Has to come last, because the resampling uses m_mean_rr for the length of each interval.
    CalculateSpectrum();
    return EOutcome::Done;
}

void CHeartRateVariability::CalculateSpectrum()
{
    if (m_detrended.empty())
        return;
    // Cleared up front, so that leaving without a usable segment shows zero power rather than an
    // earlier spectrum.
    std::fill(m_spectrum.begin(), m_spectrum.end(), 0.0);
    m_lf_power = m_hf_power = 0.0f;
    m_spectrum_done = false;
    const std::vector<double> w = Window();
    std::vector<double> sum(SPECTRUM_BINS, 0.0);
    std::vector<double> re(SEGMENT_LENGTH), im(SEGMENT_LENGTH);
    size_t segments = 0;
    for (size_t r = 0; r < m_runs.size(); ++r)
    {
        if (RunMs(r) < SPECTRUM_MIN_RUN_MS)
            continue;
        // Only the detrended intervals are held: the zeros at both ends are no
        // variability, and counted they would thin every bin.
        const std::vector<float> held = Resample(DetrendedStretchOfRun(r), m_mean_rr);
        if (held.empty())
            continue;
        // Segments do not overlap, and a remainder after the first full one is dropped: 3700
        // samples give two segments and leave 500 unused, while 900 samples give one padded
        // segment.
        const size_t count = std::max<size_t>(held.size() / SEGMENT_LENGTH, 1);
        for (size_t s = 0; s < count; ++s)
        {
            for (size_t k = 0; k < static_cast<size_t>(SEGMENT_LENGTH); ++k)
            {
                const size_t i = s * SEGMENT_LENGTH + k;
                re[k] = i < held.size() ? w[k] * held[i] : 0.0; // a single short segment is padded
            }
            // Overwrites re with the real parts, so the segment is loaded anew on each turn; im
            // carries no input.
            m_fft.ForwardRealTransform(re.data(), im.data(), SEGMENT_LENGTH);
            for (int32_t k = 0; k < SPECTRUM_BINS; ++k)
                sum[k] += re[k] * re[k] + im[k] * im[k];
        }
        segments += count;
    }
    if (segments == 0)
        return;
    // Divides by the segments of all runs together, so a long run weighs more than a short one.
    for (int32_t k = 0; k < SPECTRUM_BINS; ++k)
        m_spectrum[k] = sum[k] / static_cast<double>(segments);

    float lf = 0.0f, hf = 0.0f;
    // Both loops include their end bins; bin 60, at 0.15 Hz, therefore counts in LF and in HF.
    for (int32_t k = LF_FIRST_BIN; k <= LF_LAST_BIN; ++k)
        lf += static_cast<float>(m_spectrum[k]);
    for (int32_t k = HF_FIRST_BIN; k <= HF_LAST_BIN; ++k)
        hf += static_cast<float>(m_spectrum[k]);
    m_lf_power = lf;
    m_hf_power = hf;
    m_spectrum_done = true;
}

// The spectrum always has 800 entries, so the maximum exists. The largest bin is drawn at 1 / 1.1,
// about 0.91 of the height.
std::vector<std::pair<double, double>> CHeartRateVariability::PowerGraphPoints() const
{
    const double top = *std::max_element(m_spectrum.begin(), m_spectrum.end()) * 1.1;
    std::vector<std::pair<double, double>> points;
    points.reserve(SPECTRUM_BINS);
    for (int32_t k = 0; k < SPECTRUM_BINS; ++k)
        points.emplace_back(static_cast<double>(k) / SPECTRUM_BINS, top > 0.0 ? m_spectrum[k] / top : 0.0);
    return points;
}

std::vector<double> CHeartRateVariability::BandMarkerPositions()
{
    // Gives 0.02, 0.075 and 0.2; three markers suffice because the two bands share an edge.
    return {static_cast<double>(LF_FIRST_BIN) / SPECTRUM_BINS, static_cast<double>(HF_FIRST_BIN) / SPECTRUM_BINS,
            static_cast<double>(HF_LAST_BIN) / SPECTRUM_BINS};
}

std::optional<double> CHeartRateVariability::HeartRateMean() const
{
    return m_mean_rr > 0.0f ? std::optional<double>(60000.0 / m_mean_rr) : std::nullopt;
}

std::optional<double> CHeartRateVariability::HeartRateMin() const
{
    // The longest interval gives the lowest rate: 1200 ms is 50 bpm. HeartRateMax uses the
    // shortest in the same way.
    return m_max_rr > 0.0 ? std::optional<double>(60000.0 / m_max_rr) : std::nullopt;
}

std::optional<double> CHeartRateVariability::HeartRateMax() const
{
    return m_min_rr > 0.0 ? std::optional<double>(60000.0 / m_min_rr) : std::nullopt;
}

std::optional<double> CHeartRateVariability::SDNN() const
{
    // A deviation needs two detrended intervals.
    return DetrendedStretch().size() >= 2 ? std::optional<double>(m_sdnn) : std::nullopt;
}

std::optional<double> CHeartRateVariability::RMSSD() const
{
    return m_steps > 0 ? std::optional<double>(m_rmssd) : std::nullopt;
}

std::optional<double> CHeartRateVariability::PNN50() const
{
    return m_steps > 0 ? std::optional<double>(m_pnn50) : std::nullopt;
}

std::optional<double> CHeartRateVariability::LFPower() const
{
    return WindowFits() && m_spectrum_done ? std::optional<double>(m_lf_power) : std::nullopt;
}

std::optional<double> CHeartRateVariability::HFPower() const
{
    return WindowFits() && m_spectrum_done ? std::optional<double>(m_hf_power) : std::nullopt;
}

std::optional<double> CHeartRateVariability::LFHFRatio() const
{
    // LFPower() and HFPower() have the same conditions, so testing one covers both; the comparison
    // then rules out a zero divisor.
    if (!LFPower() || !(m_hf_power > 0.0f))
        return std::nullopt;
    return static_cast<double>(m_lf_power / m_hf_power);
}

wxString CHeartRateVariability::Report() const
{
    wxString r = "HRV Parameters:\n Time domain: \n";
    r += FormatCLocale("Samples to average for Detrending RR:\t  %d\n", 2 * m_half_width + 1);
    r += "MeanRR:\t " + FormatCLocale("%.2f", m_mean_rr) + " (ms) \n";
    r += "SDNN:\t " + Value("%.2f", SDNN()) + " (ms)\n";
    r += "HR Mean:\t " + Value("%.2f", HeartRateMean()) + " (bpm)\n";
    r += "HR Min:\t " + Value("%.2f", HeartRateMin()) + " (bpm)\n";
    r += "HR Max:\t " + Value("%.2f", HeartRateMax()) + " (bpm)\n";
    r += "RMSSD:\t " + Value("%.2f", RMSSD()) + " (ms)\n";
    r += "NN50:\t " + FormatCLocale("%.2f", static_cast<double>(m_nn50)) + " (beats)\n";
    r += "pNN50:\t " + Value("%.2f", PNN50()) + " (%)\n";
    r += "MaxRR:\t " + FormatCLocale("%.2f", m_max_rr) + " (ms) \n";
    r += "MinRR:\t " + FormatCLocale("%.2f", m_min_rr) + " (ms) \n";
    r += "\n\nFrequency domain: \n";
    // Explains the blanks only when duration is the cause. If a run is long enough but the
    // averaging window fits in none, the powers stay blank without this sentence.
    if (!m_spectrum_done && LongestRunMs() < SPECTRUM_MIN_RUN_MS)
        r += wxString::Format(_("LF, HF and LF/HF need 2 minutes of R-R intervals without a break; the longest "
                                "here lasts %s s."),
                              FormatCLocale("%.1f", LongestRunMs() / 1000.0)) +
             "\n";
    r += "LF (0.04 - 0.15 Hz):\t " + Value("%g", LFPower()) + " \n";
    r += "HF (0.15 - 0.40 Hz):\t " + Value("%g", HFPower()) + " \n";
    r += "LF/HF :\t " + Value("%g", LFHFRatio()) + " \n";
    return r;
}
