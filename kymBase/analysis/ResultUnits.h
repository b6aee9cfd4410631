#pragma once
// The units of an analysis window's result columns as its channels give them.
// A column's unit is a compound of words ("mN", "mN/sec", "mmHg.s/Liters"): each
// word that stands for a channel's quantity becomes that channel's own unit (as
// its calibration names it), so an amplitude measured on a channel in mV reads
// "mV", its slope "mV/sec", whatever the window was made for.
#include <wx/string.h>

#include <utility>
#include <vector>

// `table` with every word equal to a `words` entry's first replaced by its second;
// the words are what '/', '.', '*' and blanks separate.
std::vector<wxString> UnitsOfChannels(const std::vector<wxString>& table,
                                      const std::vector<std::pair<wxString, wxString>>& words);
