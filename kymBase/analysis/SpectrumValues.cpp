#include "analysis/SpectrumValues.h"

#include "analysis/KymFFT.h"
#include "analysis/MeasurementLists.h"

#include <wx/tokenzr.h>

#include <algorithm>
#include <cmath>

namespace spectrum
{
const std::vector<wxString>& ParameterNames(int group)
{
    return CMeasurementLists::Category(CMeasurementLists::EList::Spectrum, group).names;
}

const wxString& GroupTitle(int group)
{
    return CMeasurementLists::Category(CMeasurementLists::EList::Spectrum, group).label;
}

CSegmentUse SegmentUse(int64_t count, int n)
{
    CSegmentUse use;
    if (count < 1 || n < 2)
        return use;
    use.m_whole = count / n;
    use.m_left_out = use.m_whole > 0 ? count % n : 0;
    use.m_padded = use.m_whole > 0 ? 0 : count;
    return use;
}

bool SegmentAveraged(const std::function<float(int64_t)>& sample, int64_t count, int n, bool power,
                     bool normalise, std::vector<double>& spectrum)
{
    const int half = std::max(n, 0) / 2;
    spectrum.assign(static_cast<size_t>(half), 0.0);
    if (count < 1 || n < 2 || !CKymFFT::IsTransformLength(n))
        return false;
    // A part segment padded with zeros holds only the part of the window's energy
    // its samples cover, and its cut edge spreads power over every bin: beside
    // whole segments it is left out; alone, its power is scaled up by the share
    // of the window's energy it lacks.
    const CSegmentUse use = SegmentUse(count, n);
    const int64_t segments = std::max<int64_t>(use.m_whole, 1);
    std::vector<double> re(static_cast<size_t>(n)), im(static_cast<size_t>(n)), window(static_cast<size_t>(n));
    CKymFFT::BlackmanWindow(window.data(), n);
    double covered = 1.0;
    if (use.m_padded > 0)
    {
        double part = 0.0, all = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double w2 = window[static_cast<size_t>(i)] * window[static_cast<size_t>(i)];
            all += w2;
            if (i < use.m_padded)
                part += w2;
        }
        covered = all > 0.0 ? part / all : 0.0;
    }
    CKymFFT fft;
    for (int64_t s = 0; s < segments; ++s)
    {
        for (int i = 0; i < n; ++i)
        {
            const int64_t j = s * n + i;
            re[static_cast<size_t>(i)] = j < count ? sample(j) * window[static_cast<size_t>(i)] : 0.0;
        }
        fft.ForwardRealTransform(re.data(), im.data(), n);
        for (int k = 0; k < half; ++k)
        {
            const double r = re[static_cast<size_t>(k)];
            const double m = im[static_cast<size_t>(k)];
            spectrum[static_cast<size_t>(k)] += power ? (m * m + r * r) * 0.5 : std::sqrt(r * r + m * m);
        }
    }
    // Nothing of the window covered (one sample at its zero) leaves the zeros.
    const double scale = covered > 0.0 ? static_cast<double>(segments) * (power ? covered : std::sqrt(covered))
                                       : static_cast<double>(segments);
    double largest = 0.0;
    for (double& bin : spectrum)
    {
        bin /= scale;
        largest = std::max(largest, bin);
    }
    if (normalise && largest > 0.0)
        for (double& bin : spectrum)
            bin /= largest;
    return true;
}

std::vector<CSpectrumColumn> DefaultColumns()
{
    std::vector<CSpectrumColumn> columns;
    for (auto [group, parameter] : {std::pair{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 6}, {0, 10}, {0, 12}, {1, 0}})
        columns.push_back({group, parameter, 70, ParameterNames(group)[static_cast<size_t>(parameter)]});
    return columns;
}

std::vector<wxString> SpectrumValueTexts(const std::vector<CSpectrumColumn>& columns, int a, int b,
                                         const std::vector<double>& values, double rate, const wxString& fixed,
                                         bool hasChannel)
{
    const int n = static_cast<int>(values.size());
    std::vector<wxString> texts(columns.size(), wxS("-"));
    if (!hasChannel || n == 0 || a < 0 || b < 0)
        return texts;
    // A first cursor beyond the spectrum reads its last bin; the range is a <= k < m.
    a = std::min(a, n - 1);
    const int m = std::min(b, n - 1);
    auto at = [&](int k) { return values[static_cast<size_t>(k)]; };
    double largest = at(a), smallest = at(a), sum = 0.0, weighted = 0.0;
    int atLargest = a, atSmallest = a;
    for (int k = a; k < m; ++k)
    {
        if (at(k) > largest)
        {
            largest = at(k);
            atLargest = k;
        }
        if (at(k) < smallest)
        {
            smallest = at(k);
            atSmallest = k;
        }
        sum += at(k);
        weighted += k * at(k);
    }
    const double mean = m > a ? sum / (m - a) : 0.0;
    // No power in the range has no centre.
    const double centroid = sum != 0.0 ? weighted / sum : 0.0;
    // The median bin: the last whose cumulative interval holds half the sum.
    int median = 0;
    double before = 0.0;
    for (int k = a; k < m; ++k)
    {
        if (before <= sum / 2.0 && sum / 2.0 <= before + at(k))
            median = k;
        before += at(k);
    }
    // The peak's width at half its height searches the whole spectrum.
    int up = atLargest;
    while (up < n && at(up) > largest / 2.0)
        ++up;
    int down = atLargest;
    while (down >= 0 && at(down) > largest / 2.0)
        --down;
    const int dispersion = up - down;

    // Frequencies in single precision.
    const float binWidth = static_cast<float>(rate) / (2.0f * static_cast<float>(n));
    auto freq = [&](double bin) {
        return wxString::Format(fixed, static_cast<double>(static_cast<float>(bin) * binWidth));
    };
    auto general = [](double x) { return wxString::Format(wxS("%g"), x); };
    for (size_t c = 0; c < columns.size(); ++c)
    {
        const CSpectrumColumn& col = columns[c];
        wxString& t = texts[c];
        // A band's power reads as the other powers do: fixed decimals would
        // show a small one as 0.
        if (col.m_group == 1 && col.m_parameter == 0)
            t = general(sum);
        if (col.m_group != 0)
            continue;
        switch (col.m_parameter)
        {
        case 0: t = general(at(a)); break;
        case 1: t = general(at(m)); break;
        case 2: t = freq(a); break;
        case 3: t = freq(m); break;
        case 4: t = general(at(m) - at(a)); break;
        case 5: t = freq(m - a); break;
        case 6: t = general(largest); break;
        case 7: t = general(smallest); break;
        case 8: t = general(mean); break;
        case 9: t = general(largest - smallest); break;
        case 10: t = freq(atLargest); break;
        case 11: t = freq(atSmallest); break;
        case 12: t = freq(centroid); break;
        case 13: t = freq(median); break;
        case 14: t = wxString::Format(fixed, static_cast<double>(dispersion)); break;
        default: break;
        }
    }
    return texts;
}

std::vector<wxString> CalculatePowerSpectrum(const std::vector<CSpectrumColumn>& columns, int a, int b,
                                             const std::vector<double>& values, double rate, int precision,
                                             bool hasChannel)
{
    return SpectrumValueTexts(columns, a, b, values, rate,
                              wxString::Format(wxS("%%.%df"), std::clamp(precision, 0, 15)), hasChannel);
}
}   // namespace spectrum
