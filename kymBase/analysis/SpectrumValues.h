#pragma once
// The values of a power spectrum between two cursor bins, as the texts of the
// spectrum window's value table: one text per column, in column order.
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <vector>

// One column of the spectrum table: a parameter of a group, its width in pixels
// and its label.
struct CSpectrumColumn
{
    int m_group = 0;
    int m_parameter = 0;
    int m_width = 70;
    wxString m_label;
};

namespace spectrum
{
// How a selection of `count` samples is cut into segments of n: the whole
// segments the spectrum averages and the samples after them it leaves out; or,
// for fewer than n samples, the one segment they fill in part (the rest zeros).
struct CSegmentUse
{
    int64_t m_whole = 0;
    int64_t m_left_out = 0;
    int64_t m_padded = 0;
};
CSegmentUse SegmentUse(int64_t count, int n);

// The spectrum of `count` samples (sample(i) gives sample i) cut into
// consecutive segments of n as SegmentUse says; each segment Blackman-windowed
// and transformed; bin k (k < n / 2) is the mean over the segments of
// (re^2 + im^2) / 2 with power, else of the magnitude. A selection shorter than
// n is one segment padded with zeros, its power divided by the share of the
// window's energy its samples cover (its magnitude by the root of it). With
// normalise every bin is then divided by the largest, when above 0. The
// spectrum holds n / 2 bins. False, with n / 2 zeros, for fewer than one sample
// or a length the transform refuses.
bool SegmentAveraged(const std::function<float(int64_t)>& sample, int64_t count, int n, bool power,
                     bool normalise, std::vector<double>& spectrum);

// Parameter names of group 0 ("General") and group 1 ("Integral(Area)"), split
// from the shared lists (two keep a leading space).
const std::vector<wxString>& ParameterNames(int group);
const wxString& GroupTitle(int group);
// The columns a new spectrum table starts with.
std::vector<CSpectrumColumn> DefaultColumns();

// Texts of the columns for cursor bins a and b of the spectrum; rate is the
// display sampling rate (bin j lies at j * rate / (2 * bins) hertz) and
// precision the decimals of frequencies and widths (powers, the band's among
// them, read "%g"). Every text is "-" without a
// channel, for an empty spectrum or a negative bin. Bins past the end are held
// at the last bin.
std::vector<wxString> CalculatePowerSpectrum(const std::vector<CSpectrumColumn>& columns, int a, int b,
                                             const std::vector<double>& values, double rate, int precision,
                                             bool hasChannel);
// The same with the format of frequencies and widths given ("%f " for the
// data module's texts).
std::vector<wxString> SpectrumValueTexts(const std::vector<CSpectrumColumn>& columns, int a, int b,
                                         const std::vector<double>& values, double rate, const wxString& fixed,
                                         bool hasChannel);
}   // namespace spectrum
