#include "analysis/SpectrumValues.h"

#include "analysis/KymFFT.h"

#include <wx/tokenzr.h>

#include <algorithm>
#include <cmath>

namespace spectrum
{
namespace
{
// Each list is its group title followed by its parameters.
const wchar_t* const GROUP_LISTS[2] = {
    L"General;Power1,Power2,Freq1,Freq2,P2-P1,F2-F1,Max Power, Min Power,Mean Power, MaxP-MinP,"
    L"Freq at Max Power,Freq at Min Power,Mean Freq.,Median Freq.,Dispersion,",
    L"Integral(Area);Power between Cursors,"};

struct CGroup
{
    wxString title;
    std::vector<wxString> names;
};

const CGroup& Group(int group)
{
    static const std::vector<CGroup> groups = [] {
        std::vector<CGroup> result;
        for (const wchar_t* list : GROUP_LISTS)
        {
            CGroup g;
            wxStringTokenizer tokens(list, ";,", wxTOKEN_STRTOK);
            g.title = tokens.GetNextToken();
            while (tokens.HasMoreTokens())
                g.names.push_back(tokens.GetNextToken());
            result.push_back(std::move(g));
        }
        return result;
    }();
    static const CGroup none;
    return group >= 0 && group < static_cast<int>(groups.size()) ? groups[static_cast<size_t>(group)] : none;
}
}   // namespace

const std::vector<wxString>& ParameterNames(int group)
{
    return Group(group).names;
}

const wxString& GroupTitle(int group)
{
    return Group(group).title;
}

bool SegmentAveraged(const std::function<float(int64_t)>& sample, int64_t count, int n, bool power,
                     bool normalise, std::vector<double>& spectrum)
{
    const int half = std::max(n, 0) / 2;
    spectrum.assign(static_cast<size_t>(half), 0.0);
    if (count < 1 || n < 2 || !CKymFFT::IsTransformLength(n))
        return false;
    const int64_t segments = (count + n - 1) / n;
    std::vector<double> re(static_cast<size_t>(n)), im(static_cast<size_t>(n)), window(static_cast<size_t>(n));
    CKymFFT::BlackmanWindow(window.data(), n);
    CKymFFT fft;
    for (int64_t s = 0; s < segments; ++s)
    {
        for (int i = 0; i < n; ++i)
        {
            const int64_t j = s * n + i;
            re[static_cast<size_t>(i)] = j < count ? sample(j) * window[static_cast<size_t>(i)] : 0.0;
            im[static_cast<size_t>(i)] = 0.0;
        }
        fft.ForwardTransform(re.data(), im.data(), n);
        for (int k = 0; k < half; ++k)
        {
            const double r = re[static_cast<size_t>(k)];
            const double m = im[static_cast<size_t>(k)];
            spectrum[static_cast<size_t>(k)] += power ? (m * m + r * r) * 0.5 : std::sqrt(r * r + m * m);
        }
    }
    double largest = 0.0;
    for (double& bin : spectrum)
    {
        bin /= static_cast<double>(segments);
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

std::vector<wxString> CalculatePowerSpectrum(const std::vector<CSpectrumColumn>& columns, int a, int b,
                                             const std::vector<double>& values, double rate, int precision,
                                             bool hasChannel)
{
    const int bins = static_cast<int>(values.size());
    std::vector<wxString> texts(columns.size(), wxS("-"));
    if (!hasChannel || bins == 0 || a < 0 || b < 0)
        return texts;
    a = std::min(a, bins - 1);
    const int last = std::min(b, bins - 1);
    auto v = [&](int j) { return values[static_cast<size_t>(j)]; };
    const wxString fixed = wxString::Format(wxS("%%.%df"), std::clamp(precision, 0, 15));
    auto freq = [&](double bin) { return wxString::Format(fixed, bin * rate / (2.0 * bins)); };
    auto general = [](double x) { return wxString::Format(wxS("%g"), x); };

    // The range is the bins a <= j < last.
    double largest = v(a), smallest = v(a), sum = 0.0, weighted = 0.0;
    int atLargest = a, atSmallest = a;
    for (int j = a; j < last; ++j)
    {
        if (j == a || v(j) > largest)
        {
            largest = v(j);
            atLargest = j;
        }
        if (j == a || v(j) < smallest)
        {
            smallest = v(j);
            atSmallest = j;
        }
        sum += v(j);
        weighted += j * v(j);
    }
    const int count = last - a;
    const double mean = count > 0 ? sum / count : 0.0;
    const double meanBin = sum != 0.0 ? weighted / sum : a;
    // Median: the bin at which the running sum first reaches half the total.
    int median = a;
    for (double running = 0.0; median < last; ++median)
    {
        running += v(median);
        if (running >= sum / 2.0)
            break;
    }
    if (count > 0)
        median = std::min(median, last - 1);
    // Width of the peak at half its height, in bins.
    int up = atLargest, down = atLargest;
    while (up + 1 < last && v(up + 1) > largest / 2.0)
        ++up;
    while (down - 1 >= a && v(down - 1) > largest / 2.0)
        --down;
    const int dispersion = count > 0 ? up - down : 0;

    for (size_t c = 0; c < columns.size(); ++c)
    {
        const CSpectrumColumn& col = columns[c];
        wxString& t = texts[c];
        if (col.m_group == 1 && col.m_parameter == 0)
            t = wxString::Format(fixed, sum);
        if (col.m_group != 0)
            continue;
        switch (col.m_parameter)
        {
        case 0: t = general(v(a)); break;
        case 1: t = general(v(last)); break;
        case 2: t = freq(a); break;
        case 3: t = freq(last); break;
        case 4: t = general(v(last) - v(a)); break;
        case 5: t = freq(last - a); break;
        case 6: t = general(largest); break;
        case 7: t = general(smallest); break;
        case 8: t = general(mean); break;
        case 9: t = general(largest - smallest); break;
        case 10: t = freq(atLargest); break;
        case 11: t = freq(atSmallest); break;
        case 12: t = freq(meanBin); break;
        case 13: t = freq(median); break;
        case 14: t = wxString::Format(fixed, static_cast<double>(dispersion)); break;
        default: break;
        }
    }
    return texts;
}
}   // namespace spectrum
