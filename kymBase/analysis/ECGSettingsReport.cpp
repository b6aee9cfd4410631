/*
 * Builds a plain-text listing of ECG analysis settings and, when the start time is known, a
 * caret-separated record of the analysed range. BuildECGSettingsReport appends to one string from
 * top to bottom, so the order of the statements is the order of the printed lines. Labels go
 * through translation, while the setting values go through FormatCLocale. Nothing is kept between
 * calls.
 */
#include "analysis/ECGSettingsReport.h"

#include <wx/intl.h>

#include <cmath>

#include "analysis/ECGSettings.h"
#include "foundation/CFormat.h"

namespace
{
// The format must consume exactly one double. It also carries the colon, the tabs and, where
// nothing follows the number, the newline; callers that append a unit add their own line end.
wxString Line(const wxString& label, const char* format, double v)
{
    return "\t" + label + FormatCLocale(format, v);
}
}

ECGSettingsReport BuildECGSettingsReport(const ECGSettingsReportInput& in)
{
    // An index past the end of a short settings vector gives 0.0, so an empty list still produces
    // the full report.
    auto s = [&in](ECGSetting::Index i) { return static_cast<size_t>(i) < in.settings.size() ? in.settings[i] : 0.0; };
    const wxString max = _("Maximum") + " ";
    const wxString min = _("Minimum") + " ";
    ECGSettingsReport r;
    wxString& t = r.text;
    t = in.programName + " " + _("ECG Analysis") + "\n\n" + _("Channel") + ": \t " + in.channelTitle + " \n";
    t += _("Settings:\n");
    const bool started = in.rangeStart.IsValid();
    if (started)
        t += "\t" + _("Selection Start") + ": " + in.rangeStart.Format("%Y-%m-%d    %H:%M:%S.%l\n");
    // A missing entry reads as 0 and so lands in the cursor branch, the one that prints duration
    // and stop time.
    const int range = static_cast<int>(s(ECGSetting::DataRange));
    if (range == 2)
        t += "\t" + _("Selection Type: File") + "\n";
    else if (range == 1)
        t += "\t" + _("Selection Type: Block") + "\n";
    else
    {
        t += "\t" + _("Selection Type: Selection between cursors") + "\n";
        t += "\t" + _("Selection") + " " + _("Duration") + FormatCLocale(":\t%g\t", in.rangeDuration) + _("sec") +
             "\n";
        if (started)
        {
            // The time spans are built from whole numbers, so the duration is split: 2.5 s becomes
            // 2 s plus 500 ms. Anything below a millisecond is cut off.
            const double whole = std::trunc(in.rangeDuration);
            const wxDateTime stop = in.rangeStart + wxTimeSpan::Seconds(static_cast<wxLongLong>(whole)) +
                                    wxTimeSpan::Milliseconds(static_cast<wxLongLong>((in.rangeDuration - whole) * 1000.0));
            t += "\t" + _("Selection Stop") + ": " + stop.Format("%Y-%m-%d    %H:%M:%S.%l\n");
        }
    }
    // For seconds the sign of the stored length is flipped: a stored -10 prints as 10 sec, while
    // cycles print as stored.
    if (in.averageInCycles)
        t += Line(_("Average"), ": \t%g\t ", s(ECGSetting::AverageLength)) + _("cycles") + "\n";
    else
        t += Line(_("Average"), ": \t%g\t ", -s(ECGSetting::AverageLength)) + _("sec") + "\n";
    t += Line(_("Typical QRS width"), ": \t%g\n", s(ECGSetting::QRSWidth));
    t += Line(_("Pre-P Baseline"), ": \t%g\n", s(ECGSetting::PrePBaseline));
    t += Line(max + _("PR Interval"), ": \t%g\n", s(ECGSetting::MaxPR));
    t += Line(min + _("RT Interval"), ": \t%g\n", s(ECGSetting::MinRT));
    t += Line(max + _("RT Interval"), ": \t%g\n", s(ECGSetting::MaxRT));
    t += Line(_("Measure ST Elevation at"), ":\t%g\t", s(ECGSetting::STPoint)) + _("ms") + "\n";
    t += _("Artifact Rejection:\n");
    t += Line(min + _("Rate"), ": \t%g\t", s(ECGSetting::RateMin)) + _("bpm") + "\n";
    t += Line(max + _("Rate"), ": \t%g\t", s(ECGSetting::RateMax)) + _("bpm") + "\n";
    t += Line(min + _("R Amplitude"), ": \t%g\n", s(ECGSetting::RAmpMin));
    t += Line(max + _("R Amplitude"), ": \t%g\n", s(ECGSetting::RAmpMax));
    t += Line(min + _("Activity"), ": \t%g\n", s(ECGSetting::ActivityMin));
    t += Line(max + _("Activity"), ": \t%g\n", s(ECGSetting::ActivityMax));
    t += Line(min + _("Noise"), ": \t%g\n", s(ECGSetting::NoiseMin));
    t += Line(max + _("Noise"), ": \t%g\n", s(ECGSetting::NoiseMax));
    t += Line(_("Smallest Minimum Amplitude"), ": \t%g\n", s(ECGSetting::MinimumMin));
    t += Line(_("Highest Minimum Amplitude"), ": \t%g\n", s(ECGSetting::MinimumMax));
    t += _("Detection Algorithm Thresholds:\n");
    // The labels name the crossing whatever method the lists hold.
    t += Line(_("P Begin: IsoElectric Crossing"), " +\t%g\t%% ", s(ECGSetting::PBeginPercent)) + "\n";
    t += Line(_("P End: IsoElectric Crossing"), " +\t%g\t%% ", s(ECGSetting::PEndPercent)) + "\n";
    t += Line(_("Q Begin: IsoElectric Crossing"), " +\t%g\t%% ", s(ECGSetting::QBeginPercent)) + _("of R Amplitude") + "\n";
    t += Line(_("S End: IsoElectric Crossing"), " +\t%g\t%% ", s(ECGSetting::SEndPercent)) + _("of R Amplitude") + "\n";
    t += Line(_("T Begin: IsoElectric Crossing"), " +\t%g\t%% ", s(ECGSetting::TBeginPercent)) + "\n";
    t += Line(_("T End: IsoElectric Crossing"), " +\t%g\t%% ", s(ECGSetting::TEndPercent)) + "\n";

    // Written for file and block ranges too, not just cursor selections. %g keeps six significant
    // digits, so a duration of 1234.567 s is recorded as 1234.57.
    if (started)
        r.selectionEntry = in.rangeStart.Format("%Y-%m-%d^%H:%M:%S^%l^") + FormatCLocale("%g^\n", in.rangeDuration);
    return r;
}
