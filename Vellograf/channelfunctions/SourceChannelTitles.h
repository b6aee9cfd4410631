#pragma once
// The channels a computed channel may read, number -> shown title: the inputs,
// outputs and digital inputs in use and the computed channels before it, never
// itself or a later one (which are computed after it).
#include "acquisition/AcquisitionSettings.h"

#include <map>

#include <wx/string.h>

inline std::map<int, wxString> SourceChannelTitles(CAcquisitionSettings& settings, int index)
{
    std::map<int, wxString> titles;
    settings.GetChannelTitleMap(titles);
    titles.erase(titles.lower_bound(128 + index), titles.end());
    return titles;
}
