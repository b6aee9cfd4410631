#pragma once
// Band powers of a montage trace on one-second segments of the displayed data.
// A segment of N = trunc(rate) samples (the trace: active minus reference, times
// 1000 when the active channel's units are millivolts) less its own mean is
// weighted by a Blackman window, padded with zeros to M = trunc(10 x rate)
// points (so that a bin is 0.1 Hz wide) and transformed with the scaled forward
// transform (2 / M); the power of bin i is (re² + im²) / 2, for the H = M / 2
// bins kept. A band of whole hertz (a, b) sums the bins 10a to 10b - 1 below H.
// A segment that touches an artifact mark of either bound channel is not
// analysed. The mean goes first because EEG amplifiers without a reference of
// their own record offsets of many millivolts: the window's main lobe would
// carry them into the delta band and its side lobes into the others.
//
// Used by the per-epoch band powers of a trace (CMontageChannelData::
// ComputeBandPowers) and by the EEG display's band values between the cursors.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CKymFFT;
class CMontageChannelData;
class CDisplayChannel;

// A band in whole hertz, from `low` up to (not including) `high`.
struct CEEGBand
{
    int low = 0;
    int high = 0;
};
using CEEGBands = std::array<CEEGBand, 4>;
// Alpha 8-12 Hz, beta 12-40 Hz, theta 4-7 Hz, delta 1-3 Hz, in that order.
extern const CEEGBands EEG_FIXED_BANDS;

class CMontageSpectrum
{
public:
    // The rate is the display sampling rate (samples per second).
    explicit CMontageSpectrum(float rate);
    ~CMontageSpectrum();
    CMontageSpectrum(const CMontageSpectrum&) = delete;
    CMontageSpectrum& operator=(const CMontageSpectrum&) = delete;

    int SegmentLength() const { return m_segment; }    // N
    int TransformLength() const { return m_length; }   // M
    int BinCount() const { return m_bins; }            // H
    // False when a segment holds no sample (a rate below 1).
    bool IsUsable() const { return m_segment >= 1 && m_bins >= 1; }

    // Only the bins below `bins` are wanted (the others may stay 0): spares the
    // slow path of an odd rate the bins no band reads.
    void LimitBins(int bins) { m_wanted = std::max(0, std::min(bins, m_bins)); }
    // The bins that cover the bands (10 x the highest upper edge).
    static int BinsFor(const CEEGBands& bands);

    // The factor that turns a channel's samples into the trace's units: 1000 for
    // millivolts (microvolts are shown), else 1.
    static float UnitsScale(const CDisplayChannel& active);
    // True when the active channel, or the bound reference, has an artifact mark
    // on samples first to first + N (both included).
    bool TouchesArtifact(const CMontageChannelData& trace, int first) const;
    // The power spectrum (H bins) of the segment of the trace that begins at
    // sample `first`, added to `power` (resized to H when smaller). False, with
    // nothing added, when the trace cannot be shown (CMontageChannelData::
    // HasTrace), when the segment touches an artifact, or when the spectrum
    // cannot be made.
    bool AddSegmentPower(const CMontageChannelData& trace, int first, std::vector<double>& power);
    // Sum of bins 10 low to 10 high - 1 that lie below H, in ascending order.
    double BandSum(const std::vector<double>& power, const CEEGBand& band) const;

private:
    int m_segment = 0;
    int m_length = 0;
    int m_bins = 0;
    int m_wanted = 0;
    bool m_direct = false; // a length the transform refuses: the bins one by one
    std::vector<double> m_window;
    std::vector<double> m_re;
    std::vector<double> m_im;
    std::vector<double> m_cos; // the direct transform's table of M cosines and sines
    std::vector<double> m_sin;
    std::unique_ptr<CKymFFT> m_fft;
};

// The whole segments of `length` samples that a selection of display samples
// [start, end) holds: from its start on, inside the data (samples 0 to
// dataEnd - 1; past them the display holds no sample, only zeros) and never
// across a block seam (the display positions in `seams` where a block ends and
// the next begins), a new segment starting at each seam.
struct CEEGSegmentPlan
{
    std::vector<int32_t> m_starts;
    int32_t m_selected = 0;   // samples of the selection inside the data
    int32_t m_beyond_data = 0; // samples of the selection past the data's end
    bool m_seam = false;      // a seam lies inside the selection
    int32_t AnalysedSamples(int32_t length) const { return static_cast<int32_t>(m_starts.size()) * length; }
};
CEEGSegmentPlan PlanWholeSegments(int32_t start, int32_t end, int32_t length, int32_t dataEnd,
                                  const std::vector<int32_t>& seams);

// The four band powers of a trace averaged over the one-second segments that
// begin at `starts` (segments that touch an artifact are left out). False, with
// the values untouched, when no segment could be used: the values are then blank,
// never a division by zero.
bool AverageTraceBandPowers(const CMontageChannelData& trace, float rate, const std::vector<int32_t>& starts,
                            const CEEGBands& bands, std::array<float, 4>& values);
