#pragma once
// The plain-text descriptions of the acquisition settings for people: the short
// report (CAcquisitionSettings::WriteSettingsReport) and the full one
// (CAcquisitionSettings::WritePropertiesReport), both in SettingsReport.cpp. Both
// append to the caller's text and change nothing. Numbers are written in the C
// locale; labels and names are translated.
#include <wx/string.h>

// Translated names; a value outside its table gives "? (n)".
wxString AcquisitionModeName(int mode); // 0 "Chart" .. 4 "Chart:Multiple"
wxString StartModeName(int mode);       // 0 "User" .. 4 "Digital Input"
wxString StopModeName(int mode);        // 0 "User", 1 "Timed"
