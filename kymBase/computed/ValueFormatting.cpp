/*
 * Formats a time either as a clock time or as a duration whose unit follows its size. Duration
 * branches run from small to large with the hour test ahead of the minute test, so their order
 * decides the form.
 */
#include "computed/ValueFormatting.h"

#include "foundation/CFormat.h"

#include <wx/intl.h>

#include <cmath>

wxString FormatTimeValue(double x, const wxDateTime& start, int timeMode, int decimals)
{
    if (timeMode == TIME_MODE_DAY && start.IsValid())
    {
        const double whole = std::trunc(x);
        // Whole seconds and the fraction are converted apart, then summed: 1.2345 gives 1000 + 234
        // = 1234 ms.
        const double ms = whole * 1000.0 + std::trunc(x * 1000.0 - whole * 1000.0);
        if (!std::isfinite(ms))
            return wxString();
        return (start + wxTimeSpan::Milliseconds(static_cast<wxLongLong_t>(ms))).Format(wxS("%X"));
    }
    // Negative times also end here and read "0".
    if (x < 0.00001)
        return wxS("0");
    if (x < 1.0)
        return FormatCLocale("%g ", x * 1000.0) + _("ms");
    // Hours beyond the int range cannot be split into h:mm:ss.
    if (x > 3600.0 * 2147483647.0)
        return FormatCLocale("%g ", x) + _("sec");
    // The limit is exclusive, so exactly 3600 still shows as minutes. 3725.5 splits into 1 h, 2
    // min and 5.5 s.
    if (x > 3600.0)
    {
        const int h = static_cast<int>(std::trunc(x / 3600.0));
        const double r = x - h * 3600.0;
        const int mi = static_cast<int>(std::trunc(r / 60.0));
        const float s = static_cast<float>(r - mi * 60.0);
        return FormatCLocale(" %d:%02d:%2.3f ", h, mi, static_cast<double>(s));
    }
    if (x > 60.0)
    {
        const int mi = static_cast<int>(std::trunc(x / 60.0));
        const float s = static_cast<float>(x - mi * 60.0);
        if (decimals < 1)
            return FormatCLocale(" %d:%.3g", mi, static_cast<double>(s));
        return FormatCLocale(" %d:%02.*f", mi, decimals, static_cast<double>(s));
    }
    if (decimals <= 0)
        return FormatCLocale("%.3g ", x) + _("sec");
    return FormatCLocale("%.*f ", decimals, x) + _("sec");
}
