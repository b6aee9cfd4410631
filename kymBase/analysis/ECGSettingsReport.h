#pragma once
// The plain-text account of the ECG analysis settings in use, which goes before the
// results table when it is copied or exported, and the machine-readable record of
// the analysed selection kept in the analysis settings' first text parameter.
#include <wx/datetime.h>
#include <wx/string.h>

#include <vector>

struct ECGSettingsReportInput
{
    wxString programName;
    wxString channelTitle;
    std::vector<double> settings;   // indexed by ECGSetting; missing entries read as 0
    bool averageInCycles = true;    // the average's unit list shows "cycles"
    wxDateTime rangeStart;          // the first analysed sample; invalid when not known
    double rangeDuration = 0.0;     // s
};

struct ECGSettingsReport
{
    wxString text;
    // "YYYY-MM-DD^HH:MM:SS^mmm^duration^\n"; empty when the start is not known.
    wxString selectionEntry;
};

ECGSettingsReport BuildECGSettingsReport(const ECGSettingsReportInput& in);
