#pragma once
// The seconds a time text of the program names, read as a user reads it:
// "2.500 sec", "60 ms", "-1.250 sec" or a bare number of seconds.
#include <wx/string.h>

#include <cmath>
#include <cstdlib>
#include <string>

// NaN when the text does not start with a number.
inline double SecondsOfTimeText(const wxString& text)
{
    const std::string s = text.ToStdString();
    char* end = nullptr;
    const double value = std::strtod(s.c_str(), &end);
    if (end == s.c_str())
        return std::nan("");
    return std::string(end).find("ms") != std::string::npos ? value / 1000.0 : value;
}
