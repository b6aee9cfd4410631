/*
 * Averages band powers over one-second segments of a montage trace. AverageTraceBandPowers builds
 * a CMontageSpectrum for the rate, limits the bins to those the bands read, lets AddSegmentPower
 * add up the spectra of the given starts, then divides by the segments used and sums each band
 * with BandSum. PlanWholeSegments lays out start positions for a selection. A CMontageSpectrum
 * keeps its work buffers between calls, so one object must not serve two threads at once.
 */
#include "eeg/MontageBandPower.h"

#include "analysis/KymFFT.h"
#include "channels/DisplayChannel.h"
#include "eeg/MontageChannelData.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <numbers>

// Upper edges are exclusive, so bin 120 (12 Hz) counts only in the second band, and 3-4 Hz and 7-8
// Hz belong to no band.
const CEEGBands EEG_FIXED_BANDS = {{{8, 12}, {12, 40}, {4, 7}, {1, 3}}};

CMontageSpectrum::CMontageSpectrum(float rate)
{
    // The negated test also rejects a NaN rate. The upper limit keeps rate * 10 within an int.
    // After this return the sizes stay 0 and IsUsable is false.
    if (!(rate >= 1.0f) || rate > 1.0e6f)
        return;
    m_segment = static_cast<int>(rate);
    // A rate of 256.5 gives a segment of 256 samples, a length of 2565 and 1282 bins, each 256.5 /
    // 2565 = 0.1 Hz wide.
    m_length = static_cast<int>(rate * 10.0f);
    m_bins = m_length / 2;
    m_wanted = m_bins;
    m_window.resize(static_cast<size_t>(m_segment));
    CKymFFT::BlackmanWindow(m_window.data(), m_segment);
    m_re.assign(static_cast<size_t>(m_length), 0.0);
    m_im.assign(static_cast<size_t>(m_length), 0.0);
    m_fft = std::make_unique<CKymFFT>();
    // Ten seconds of an odd rate can be a length the transform refuses: the same
    // bins are then summed one by one (the segment is short, the bins few).
    m_direct = !CKymFFT::IsTransformLength(m_length);
    if (m_direct)
    {
        m_cos.resize(static_cast<size_t>(m_length));
        m_sin.resize(static_cast<size_t>(m_length));
        for (int k = 0; k < m_length; ++k)
        {
            const double angle = 2.0 * std::numbers::pi * k / m_length;
            m_cos[static_cast<size_t>(k)] = std::cos(angle);
            m_sin[static_cast<size_t>(k)] = std::sin(angle);
        }
    }
}

// Defined here because unique_ptr needs the complete CKymFFT to delete it, and the header only
// declares that class.
CMontageSpectrum::~CMontageSpectrum() = default;

float CMontageSpectrum::UnitsScale(const CDisplayChannel& active)
{
    return active.GetUnitsText().Lower().Contains(wxGetTranslation("mv")) ? 1000.0f : 1.0f;
}

bool CMontageSpectrum::TouchesArtifact(const CMontageChannelData& trace, int first) const
{
    const int last = first + m_segment;
    return (trace.m_active_channel && trace.m_active_channel->HasMarkedInterval(first, last)) ||
           (trace.m_reference_channel && trace.m_reference_channel->HasMarkedInterval(first, last));
}

bool CMontageSpectrum::AddSegmentPower(const CMontageChannelData& trace, int first, std::vector<double>& power)
{
    // HasTrace must hold before the active channel is dereferenced below. It also means that a
    // null reference here is one the montage does not want, not one that is missing.
    if (!IsUsable() || !trace.HasTrace() || TouchesArtifact(trace, first))
        return false;
    const CDisplayChannel& active = *trace.m_active_channel;
    const CDisplayChannel* reference = trace.m_reference_channel;
    const double scale = UnitsScale(active);
    // The buffer still holds the previous call's data. Clearing all of it also supplies the zero
    // padding after the segment.
    std::fill(m_re.begin(), m_re.end(), 0.0);
    double sum = 0.0;
    for (int n = 0; n < m_segment; ++n)
    {
        float sample = active.GetValueAt(first + n);
        if (reference)
            sample -= reference->GetValueAt(first + n);
        m_re[static_cast<size_t>(n)] = sample * scale;
        sum += m_re[static_cast<size_t>(n)];
    }
    const double mean = sum / m_segment;
    for (int n = 0; n < m_segment; ++n)
        m_re[static_cast<size_t>(n)] = (m_re[static_cast<size_t>(n)] - mean) * m_window[static_cast<size_t>(n)];
    // The spectrum is added to what power already holds, so the caller zeroes it before a new sum.
    if (power.size() < static_cast<size_t>(m_bins))
        power.resize(static_cast<size_t>(m_bins), 0.0);
    if (!m_direct)
    {
        if (m_fft->ForwardRealTransform(m_re.data(), m_im.data(), m_length) != 0)
            return false;
        // The transform yields all bins at once, so m_wanted limits only the direct sum below.
        for (int i = 0; i < m_bins; ++i)
        {
            const double re = m_re[static_cast<size_t>(i)];
            const double im = m_im[static_cast<size_t>(i)];
            power[static_cast<size_t>(i)] += (re * re + im * im) * 0.5;
        }
        return true;
    }
    // Only the segment's samples are not zero: bin i is their sum against the
    // table, scaled by 2 / M as the transform scales.
    const double factor = 2.0 / m_length;
    for (int i = 0; i < m_wanted; ++i)
    {
        double re = 0.0;
        double im = 0.0;
        int64_t phase = 0;
        // phase equals i * n, which can exceed 32 bits at high rates. Its remainder modulo M finds
        // the same angle in the one-turn table: with M = 2565, i = 100 and n = 30, phase 3000
        // reads entry 435.
        for (int n = 0; n < m_segment; ++n, phase += i)
        {
            const size_t k = static_cast<size_t>(phase % m_length);
            re += m_re[static_cast<size_t>(n)] * m_cos[k];
            im -= m_re[static_cast<size_t>(n)] * m_sin[k];
        }
        re *= factor;
        im *= factor;
        power[static_cast<size_t>(i)] += (re * re + im * im) * 0.5;
    }
    return true;
}

int CMontageSpectrum::BinsFor(const CEEGBands& bands)
{
    // The fixed bands reach 40 Hz, which gives 400 bins; LimitBins then cuts this to the bins that
    // exist.
    int high = 0;
    for (const CEEGBand& band : bands)
        high = std::max(high, band.high);
    return high * 10;
}

double CMontageSpectrum::BandSum(const std::vector<double>& power, const CEEGBand& band) const
{
    const int first = std::max(0, band.low * 10);
    // At a rate of 50 there are 250 bins, so the band 12-40 sums bins 120 to 249 instead of 120 to
    // 399. A band wholly above the last bin gives 0.
    const int end = std::min({band.high * 10, m_bins, static_cast<int>(power.size())});
    double sum = 0.0;
    for (int i = first; i < end; ++i)
        sum += power[static_cast<size_t>(i)];
    return sum;
}

// Clips the selection to the data, cuts it at the seams and fills each piece from its own start.
// For 0 to 1000 with length 256, data end 900 and a seam at 300, the starts are 0, 300 and 556;
// 900 samples are selected and 100 lie beyond the data.
CEEGSegmentPlan PlanWholeSegments(int32_t start, int32_t end, int32_t length, int32_t dataEnd,
                                  const std::vector<int32_t>& seams)
{
    CEEGSegmentPlan plan;
    const int64_t first = std::max<int64_t>(start, 0);
    const int64_t last = std::min<int64_t>(end, std::max<int32_t>(dataEnd, 0));
    // Counting from the larger of last and first handles a selection that starts past the data:
    // 950 to 1000 with data end 900 gives 50, not 100.
    plan.m_beyond_data = static_cast<int32_t>(std::max<int64_t>(0, int64_t{end} - std::max<int64_t>(last, first)));
    if (last <= first)
        return plan;
    plan.m_selected = static_cast<int32_t>(last - first);
    // A length of 0 would keep the loop below from ever advancing.
    if (length < 1)
        return plan;
    std::vector<int64_t> cuts;
    // A seam exactly on either edge of the selection splits nothing. A repeated seam only adds an
    // empty piece, which holds no segment.
    for (const int32_t seam : seams)
        if (seam > first && seam < last)
            cuts.push_back(seam);
    std::sort(cuts.begin(), cuts.end());
    // Must be read before last is appended, since the list is never empty after that.
    plan.m_seam = !cuts.empty();
    cuts.push_back(last);
    int64_t piece = first;
    for (const int64_t cut : cuts)
    {
        for (int64_t p = piece; p + length <= cut; p += length)
            plan.m_starts.push_back(static_cast<int32_t>(p));
        piece = cut;
    }
    return plan;
}

bool AverageTraceBandPowers(const CMontageChannelData& trace, float rate, const std::vector<int32_t>& starts,
                            const CEEGBands& bands, std::array<float, 4>& values)
{
    CMontageSpectrum spectrum(rate);
    if (!spectrum.IsUsable() || !trace.HasTrace())
        return false;
    spectrum.LimitBins(CMontageSpectrum::BinsFor(bands));
    std::vector<double> power(static_cast<size_t>(spectrum.BinCount()), 0.0);
    int used = 0;
    for (const int32_t start : starts)
        if (spectrum.AddSegmentPower(trace, start, power))
            ++used;
    if (used == 0)
        return false;
    // Refused segments do not count in the divisor: three starts with one touching an artifact are
    // divided by 2.
    for (double& p : power)
        p /= used;
    for (size_t b = 0; b < bands.size(); ++b)
        values[b] = static_cast<float>(spectrum.BandSum(power, bands[b]));
    return true;
}
