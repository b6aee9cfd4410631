/*
 * Turns times and numbers into short display texts, maps a value to a colour and runs two small
 * passes over samples. The functions share no state and can be called in any order. The text
 * functions choose a range by comparing the value with fixed limits, scale it, and let
 * FormatCLocale write the digits. CentredMovingAverage overwrites its input, while
 * FindFallingZeroCrossings only reads its samples and refills the caller's vector.
 */
#include "channels/ValueFormatting.h"

#include "analysis/ErfApprox.h"
#include "foundation/CFormat.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// Whole minutes and the seconds left, the seconds rounded to the decimals shown first
// so that 59.9996 s at three decimals reads 1:00.000, not 0:60.000. The seconds are
// then always written with two digits before the point (1:05.250, not 1:5.250, which
// reads as 1:50).
void SplitMinutes(double x, int decimals, int64_t& minutes, double& seconds)
{
    // Rounding comes before the split so that a carry reaches the minutes: 119.9996 at three
    // decimals becomes 120.000, which gives 2 minutes and 0 seconds.
    const double scale = std::pow(10.0, std::clamp(decimals, 0, 9));
    const double rounded = std::round(x * scale) / scale;
    minutes = static_cast<int64_t>(std::floor(rounded / 60.0));
    seconds = std::max(rounded - static_cast<double>(minutes) * 60.0, 0.0);
}
} // namespace

wxString FormatTimeValue(double x, const wxDateTime& start, int timeMode, int decimals)
{
    if (timeMode == TIME_MODE_DAY && start.IsValid())
    {
        const double whole = std::trunc(x);
        // Drops fractions of a millisecond: 1.2345 s gives 1000 + 234 = 1234 ms.
        const double ms = whole * 1000.0 + std::trunc(x * 1000.0 - whole * 1000.0);
        // NaN and infinity must leave here, because converting them to an integer is undefined.
        if (!std::isfinite(ms))
            return wxString();
        return (start + wxTimeSpan::Milliseconds(static_cast<wxLongLong_t>(ms))).Format(wxS("%X"));
    }
    // Negative durations also end here and read "0".
    if (x < 0.00001)
        return wxS("0");
    if (x < 1.0)
        return FormatCLocale("%g ", x * 1000.0) + _("ms");
    // Hours beyond the int range cannot be split into h:mm:ss.
    if (x > 3600.0 * 2147483647.0)
        return FormatCLocale("%g ", x) + _("sec");
    // The comparison is strict, so exactly 3600 s is still written as minutes. 3661.5 s splits
    // into 61 minutes and 1.5 s, then reads 1:01:01.500.
    if (x > 3600.0)
    {
        int64_t minutes = 0;
        double seconds = 0.0;
        SplitMinutes(x, 3, minutes, seconds);
        const int h = static_cast<int>(minutes / 60);
        const int mi = static_cast<int>(minutes % 60);
        return FormatCLocale(" %d:%02d:%06.3f ", h, mi, seconds);
    }
    if (x > 60.0)
    {
        if (decimals < 1)
        {
            const int mi = static_cast<int>(std::trunc(x / 60.0));
            const float s = static_cast<float>(x - mi * 60.0);
            return FormatCLocale(" %d:%s%.3g", mi, s < 10.0f ? "0" : "", static_cast<double>(s));
        }
        int64_t minutes = 0;
        double seconds = 0.0;
        SplitMinutes(x, decimals, minutes, seconds);
        // The width counts two digits, the point and the decimals: with two decimals it is 5, so
        // 5.25 s is padded to 05.25.
        return FormatCLocale(" %d:%0*.*f", static_cast<int>(minutes), decimals + 3, decimals, seconds);
    }
    if (decimals <= 0)
        return FormatCLocale("%.3g ", x) + _("sec");
    return FormatCLocale("%.*f ", decimals, x) + _("sec");
}

wxString FormatWithSIPrefix(double x)
{
    // The limits are compared in float and are strict: 1000 stays "1000", and 1000000 reads
    // "1000K".
    const float a = std::fabs(static_cast<float>(x));
    const char* prefix = "";
    double scaled = x;
    if (a > 1000000.0f)
    {
        scaled = x / 1000000.0;
        prefix = "M";
    }
    else if (a > 1000.0f)
    {
        scaled = x / 1000.0;
        prefix = "K";
    }
    else if (a < 0.000001f)
    {
        if (x == 0.0)
            return wxS("0");
        scaled = x * 1000000.0;
        prefix = "u";
    }
    else if (a < 0.001f)
    {
        scaled = x * 1000.0;
        prefix = "m";
    }
    wxString text = FormatCLocale("%g", scaled);
    // The length includes a minus sign, so -12.34 has six characters and is shortened to -12.
    if (text.length() > 5)
        text = FormatCLocale("%.2g", scaled);
    return text + prefix;
}

wxString WithoutNegativeZero(const wxString& number)
{
    const size_t sign = number.find_first_not_of(wxS(' '));
    if (sign == wxString::npos || number[sign] != '-')
        return number;
    // Only the digits of the mantissa count: "-0e+05" is zero too, "-1e-05" is not.
    bool zero = false;
    for (size_t i = sign + 1; i < number.length(); ++i)
    {
        const wxUniChar c = number[i];
        if (c == 'e' || c == 'E')
            break;
        if (c >= '1' && c <= '9')
            return number;
        if (!(c == '0' || c == '.' || c == ','))
            return number; // not a plain number: "-inf", "-nan" stay
        zero = zero || c == '0';
    }
    // Without a single 0 digit the text is no zero, so a lone "-" is kept.
    if (!zero)
        return number;
    wxString kept = number;
    kept.erase(sign, 1);
    return kept;
}

wxColour MakeHeatColour(float value, float maximum)
{
    // Hue runs from 240 degrees down to 0 as the value rises. Value 3 of maximum 8 gives 150, so h
    // is 2.5, i is 2 and f is 0.5: full green with half blue.
    float hue = 240.0f - value * 240.0f / maximum;
    // This must precede the clamp, which lets a NaN through to the integer conversion below.
    if (std::isnan(hue))
        hue = 240.0f;
    hue = std::clamp(hue, 0.0f, 240.0f);
    const float h = hue / 60.0f;
    const int i = static_cast<int>(std::floor(h));
    const float f = h - static_cast<float>(i);
    float r = 0.0f, g = 0.0f, b = 0.0f;
    switch (i)
    {
    case 0: r = 1.0f; g = f; break;
    case 1: r = 1.0f - f; g = 1.0f; break;
    case 2: g = 1.0f; b = f; break;
    case 3: g = 1.0f - f; b = 1.0f; break;
    default: r = f; b = 1.0f; break; // 4: the top of the scale, blue
    }
    auto channel = [](float c) { return static_cast<unsigned char>(c * 255.0f); };
    return wxColour(channel(r), channel(g), channel(b), wxALPHA_OPAQUE);
}

void CentredMovingAverage(std::span<float> x, int window)
{
    if (window <= 0 || x.empty())
        return;
    const size_t n = x.size();
    const size_t w = static_cast<size_t>(window);
    const size_t half = w / 2;
    // The entry samples that are still to leave the sum, as outputs overwrite them.
    const size_t kept = std::min(w, n);
    // Holds the last `window` entry values as a ring. With fewer samples than the window it is
    // shorter, but then the sliding loop that indexes it never runs.
    std::vector<float> entries(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(kept));
    double sum = 0.0;
    for (float v : entries)
        sum += v;
    double mean = sum / static_cast<double>(w);
    for (size_t p = 0; p < half && p < n; ++p)
        x[p] = static_cast<float>(mean);
    size_t out = half;
    for (size_t f = w; f < n; ++f)
    {
        // Slot f % w still holds entry sample f - w, the one leaving the window. Writing at `out`
        // stays behind f, so x[f] is unmodified when read. For 3, 6, 9, 12, 15 and window 3 the
        // means are 6, 9 and 12, and the result is 6, 9, 12, 12, 12.
        float& leaving = entries[f % w];
        sum += static_cast<double>(x[f]) - static_cast<double>(leaving);
        leaving = x[f];
        mean = sum / static_cast<double>(w);
        x[out++] = static_cast<float>(mean);
    }
    for (; out < n; ++out)
        x[out] = static_cast<float>(mean);
}

double ErrorFunction(double x)
{
    return ErfApprox(x);
}

void FindFallingZeroCrossings(std::span<const float> x, float hysteresis, std::vector<int>& crossings)
{
    crossings.clear();
    const float h = std::fabs(hysteresis);
    const size_t n = x.size();
    size_t i = 0;
    while (i < n)
    {
        // The negated comparisons make a NaN sample count as not reached, so both searches step
        // over it.
        while (i < n && !(x[i] >= h))
            ++i;
        while (i < n && !(x[i] < -h))
            ++i;
        if (i >= n)
            break;
        // Walks back from the sample that passed -h to where the signal went negative. With h = 1,
        // the samples 2, 0.5, -0.2, -0.8, -1.5 trigger at index 4 and report index 2. The search
        // resumes at i, so another crossing needs a new rise to h first.
        size_t first = i;
        while (first > 0 && x[first - 1] < 0.0f)
            --first;
        crossings.push_back(static_cast<int>(first));
    }
}
