/*
 * Builds each export as one string in memory and passes it to SaveTextFileAtomically, whose result
 * goes back to the caller. Both writers check their input first and return false with a translated
 * message before the save is reached.
 */
#include "analysis/ECGTextExports.h"

#include <wx/intl.h>
#include <wx/stream.h>

#include "analysis/TextLineReader.h"
#include "foundation/CFormat.h"

namespace
{
const char* const LINE_END = "\r\n";

bool WriteText(const wxString& path, const wxString& text, wxString& error)
{
    return SaveTextFileAtomically(path, text, error);
}
}

bool WriteRRIntervalFile(const wxString& path, const std::vector<double>& rrMs, wxString& error)
{
    if (rrMs.empty())
    {
        error = _("There are no R-R intervals to export: press \"Calculate HRV Parameters\" first.");
        return false;
    }
    // The heading names the unit: the frame's own R-R export writes seconds.
    wxString text = wxString(wxS("RR (ms)")) + LINE_END;
    for (double rr : rrMs)
        text += FormatCLocale("%g", rr) + LINE_END;
    return WriteText(path, text, error);
}

bool WriteAverageCycleFile(const wxString& path, const std::vector<std::vector<double>>& averages,
                           double sampleRate, wxString& error)
{
    // The first group sets the number of rows, so an empty first group is refused even if later
    // ones hold samples. The negated test also turns away a NaN rate.
    if (averages.empty() || averages[0].empty() || !(sampleRate > 0.0))
    {
        error = _("There is no average cycle to export: run the analysis first.");
        return false;
    }
    // Trim drops the newline of the translated heading, so that CR LF alone ends the line.
    wxString heading = _("Average ECG Cycle Data\n");
    heading.Trim();
    wxString text = heading + LINE_END + _("Time (ms),");
    for (size_t g = 1; g <= averages.size(); ++g)
        text += wxString::Format(_("Group%d,"), static_cast<int>(g));
    text += LINE_END;
    // The time step in single precision, as the sample times are shown elsewhere.
    const float step = static_cast<float>(1000.0 / sampleRate);
    for (size_t h = 0; h < averages[0].size(); ++h)
    {
        // At 250 samples/s the step is 4 ms, so the row for h = 3 starts with 12.000000. Each cell
        // brings its own comma, which keeps later groups in their columns.
        text += FormatCLocale("%f,", static_cast<double>(static_cast<float>(h) * step));
        for (const std::vector<double>& average : averages)
            text += h < average.size() ? FormatCLocale("%f,", average[h]) : wxString(",");
        text += LINE_END;
    }
    return WriteText(path, text, error);
}
