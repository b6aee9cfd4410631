#pragma once
// Short texts of numbers for time labels and cursor readouts.
#include <wx/datetime.h>
#include <wx/string.h>

// Time display modes of the readouts and labels.
constexpr int TIME_MODE_FILE = 0;  // seconds since the recording's start
constexpr int TIME_MODE_BLOCK = 1; // seconds since the block's start
constexpr int TIME_MODE_DAY = 2;   // clock time

// A time as text. With a valid start and TIME_MODE_DAY: the local clock time of
// start + seconds ("%X", whole seconds). Otherwise the seconds as a duration:
// "0" below 10 microseconds, milliseconds below 1 s, minutes:seconds above 60 s,
// hours:minutes:seconds above an hour, else seconds with the decimals given
// (below 1: three significant digits). Numbers are formatted in the C locale.
wxString FormatTimeValue(double seconds, const wxDateTime& start, int timeMode, int decimals);
