#pragma once
// The two text exports of the ECG analysis: the R-R intervals of the last HRV
// calculation, under the heading "RR (ms)" one per line in milliseconds, and the average cycle of every group side by side.
// UTF-8, C-locale numbers, CR LF line ends. The file is written beside its target
// and renamed over it, so a failed export leaves an existing file as it was.
#include <wx/string.h>

#include <vector>

// False with error set when there is nothing to write (no file is made then) or
// the file cannot be written.
bool WriteRRIntervalFile(const wxString& path, const std::vector<double>& rrMs, wxString& error);

// averages[g][h]: sample h of group g's average; the rows follow the first group's
// length (a shorter group leaves its cells empty). sampleRate in samples/s.
bool WriteAverageCycleFile(const wxString& path, const std::vector<std::vector<double>>& averages,
                           double sampleRate, wxString& error);
