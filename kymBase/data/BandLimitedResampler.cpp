#include "data/BandLimitedResampler.h"

#include <samplerate.h>
#include <wx/intl.h>

#include <algorithm>
#include <cmath>

namespace
{
// The widest ratio one pass of the library takes.
constexpr double MAX_PASS_RATIO = 256.0;

// One pass of the converter over the whole signal; the samples it made.
bool ConvertPass(const std::vector<float>& in, double ratio, std::vector<float>& out, wxString& error)
{
    out.assign(static_cast<size_t>(std::ceil(static_cast<double>(in.size()) * ratio)) + 16, 0.0f);
    if (in.empty())
    {
        out.clear();
        return true;
    }
    SRC_DATA data{};
    data.data_in = in.data();
    data.input_frames = static_cast<long>(in.size());
    data.data_out = out.data();
    data.output_frames = static_cast<long>(out.size());
    data.src_ratio = ratio;
    data.end_of_input = 1;
    const int code = src_simple(&data, SRC_SINC_BEST_QUALITY, 1);
    if (code != 0)
    {
        error = wxString::FromUTF8(src_strerror(code));
        return false;
    }
    out.resize(static_cast<size_t>(data.output_frames_gen));
    return true;
}
} // namespace

wxString CBandLimitedResampler::MethodText()
{
    return _("band-limited sinc interpolation (libsamplerate, best quality)");
}

int64_t CBandLimitedResampler::ConvertedCount(int64_t n, double inRate, double outRate)
{
    if (n <= 0 || !(inRate > 0.0) || !(outRate > 0.0))
        return 0;
    const double exact = static_cast<double>(n) * outRate / inRate;
    return static_cast<int64_t>(std::floor(exact * (1.0 + 1e-12) + 1e-9));
}

bool CBandLimitedResampler::Resample(const float* in, size_t n, double inRate, double outRate, size_t count,
                                     std::vector<float>& out, wxString& error)
{
    out.clear();
    if (!(inRate > 0.0) || !(outRate > 0.0) || !std::isfinite(inRate) || !std::isfinite(outRate))
    {
        error = _("no sampling rate");
        return false;
    }
    if (n == 0 || count == 0)
    {
        out.assign(count, 0.0f);
        return true;
    }
    // The line through the ends, in seconds from the first sample.
    const double first = in[0];
    const double last = in[n - 1];
    const double span = static_cast<double>(n - 1) / inRate;
    auto line = [&](double t) { return span > 0.0 ? first + (last - first) * std::min(t, span) / span : first; };
    std::vector<float> residual(n);
    for (size_t i = 0; i < n; ++i)
        residual[i] = static_cast<float>(static_cast<double>(in[i]) - line(static_cast<double>(i) / inRate));

    const double ratio = outRate / inRate;
    const int passes = std::max(1, static_cast<int>(std::ceil(std::abs(std::log(ratio)) / std::log(MAX_PASS_RATIO) - 1e-9)));
    const double step = std::pow(ratio, 1.0 / passes);
    std::vector<float> converted;
    for (int pass = 0; pass < passes; ++pass)
    {
        if (!ConvertPass(residual, step, converted, error))
            return false;
        residual.swap(converted);
    }
    out.resize(count);
    for (size_t k = 0; k < count; ++k)
    {
        const double r = k < residual.size() ? residual[k] : 0.0;
        out[k] = static_cast<float>(r + line(static_cast<double>(k) / outRate));
    }
    return true;
}
