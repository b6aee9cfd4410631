// The values of the spectrum function columns between the spectrum window's
// two cursor bins, and their line for the journal.
#include "datamodule/DataModule.h"

#include <algorithm>

namespace
{
struct SpectrumRangeStats
{
    double largest = 0.0;
    double smallest = 0.0;
    int at_largest = 0;
    int at_smallest = 0;
    double sum = 0.0;
    double weighted = 0.0;
    double mean = 0.0;
    double centroid = 0.0;
    int median = 0;
    int dispersion = 0;
};

// Statistics over the bins a <= k < m; the peak's width searches the whole spectrum.
SpectrumRangeStats SpectrumStatistics(const std::vector<double>& p, int a, int m)
{
    const int n = static_cast<int>(p.size());
    auto at = [&](int k) { return p[static_cast<size_t>(k)]; };
    SpectrumRangeStats s;
    s.largest = s.smallest = at(a);
    s.at_largest = s.at_smallest = a;
    for (int k = a; k < m; ++k)
    {
        if (at(k) > s.largest)
        {
            s.largest = at(k);
            s.at_largest = k;
        }
        if (at(k) < s.smallest)
        {
            s.smallest = at(k);
            s.at_smallest = k;
        }
        s.sum += at(k);
        s.weighted += k * at(k);
    }
    if (m > a)
        s.mean = s.sum / (m - a);
    // No power in the range has no centre.
    if (s.sum != 0.0)
        s.centroid = s.weighted / s.sum;
    const double half = s.sum / 2.0;
    double before = 0.0;
    for (int k = a; k < m; ++k)
    {
        if (before <= half && half <= before + at(k))
            s.median = k;
        before += at(k);
    }
    int up = s.at_largest;
    while (up < n && at(up) > s.largest / 2.0)
        ++up;
    int down = s.at_largest;
    while (down >= 0 && at(down) > s.largest / 2.0)
        --down;
    s.dispersion = up - down;
    return s;
}
} // namespace

wxArrayString* CDataModule::CalculateSpectrumValues(const CDisplayChannel* channel, const std::vector<double>& spectrum,
                                                    int a, int b)
{
    m_fft_results.clear();
    if (channel == nullptr || spectrum.empty() || a < 0 || b < 0)
    {
        for (size_t c = 0; c < m_fftwin_fns.size(); ++c)
            m_fft_results.Add(wxS("-"));
        return &m_fft_results;
    }
    const int n = static_cast<int>(spectrum.size());
    // A first cursor beyond the spectrum reads its last bin.
    a = std::min(a, n - 1);
    const int m = std::min(n - 1, b);
    const SpectrumRangeStats s = SpectrumStatistics(spectrum, a, m);
    auto power = [&](int k) { return spectrum[static_cast<size_t>(k)]; };
    const float rate = m_current_max_speed;
    const float bins2 = 2.0f * static_cast<float>(n);
    auto hertz = [&](double bin) {
        const float f = static_cast<float>(bin) * rate / bins2;
        return wxString::Format(VALUE_FORMAT, static_cast<double>(f));
    };
    auto general = [](double v) { return wxString::Format(wxS("%g"), v); };
    for (const FnColumnInfo& column : m_fftwin_fns)
    {
        wxString text = wxS("-");
        if (column.fn_group == 1 && column.fn_index == 0)
            text = wxString::Format(VALUE_FORMAT, s.sum);
        else if (column.fn_group == 0)
        {
            switch (column.fn_index)
            {
            case 0: text = general(power(a)); break;
            case 1: text = general(power(m)); break;
            case 2: text = hertz(a); break;
            case 3: text = hertz(m); break;
            case 4: text = general(power(m) - power(a)); break;
            case 5: text = hertz(m - a); break;
            case 6: text = general(s.largest); break;
            case 7: text = general(s.smallest); break;
            case 8: text = general(s.mean); break;
            case 9: text = general(s.largest - s.smallest); break;
            case 10: text = hertz(s.at_largest); break;
            case 11: text = hertz(s.at_smallest); break;
            case 12: text = hertz(s.centroid); break;
            case 13: text = hertz(s.median); break;
            case 14: text = wxString::Format(VALUE_FORMAT, static_cast<double>(s.dispersion)); break;
            default: break;
            }
        }
        m_fft_results.Add(text);
    }
    return &m_fft_results;
}

wxString CDataModule::GetSpectrumValuesLine(wxString& text) const
{
    const wxString separator = GetExportSeparator();
    text.clear();
    for (const wxString& value : m_fft_results)
        text << value << separator;
    text << wxS("\n");
    return text;
}
