#pragma once
// The result columns of the metabolic analysis, one table per mode (breath by
// breath, mixing chamber): title, short name heading the results sheet, unit and
// decimals, and the named columns through which the analysis finds its
// quantities. Program-wide constants, built on first use and shared by every
// reader (the analysis window, graph axis titles, exports).
#include <wx/string.h>

#include <cstdint>
#include <vector>

struct CMetabolicColumns
{
    int32_t count = 0;
    std::vector<wxString> titles;
    std::vector<wxString> short_names;
    std::vector<wxString> units;
    std::vector<int32_t> decimals;

    // Named columns.
    int32_t time = 1, abs_vo2 = 2, abs_vco2 = 3, rel_vo2 = 4, rel_vco2 = 5, rer = 6, ree = 7, ve = 14;
    int32_t fat = 0, carbs = 0, calories = 0, watts = 15, hr = 16, smo2 = 0, cadence = 0, tv = -1, mark = 0;
    // Lactate (mixing chamber only): -1 there means no value.
    int32_t lactate = -1;
};

// The tables of a mode: breath by breath when `breathByBreath`, else mixing chamber.
const CMetabolicColumns& MetabolicColumns(bool breathByBreath);

// One result row of the segment engine laid out in the columns of its mode. The
// breath-by-breath engine keeps cadence and SmO2 one slot later than the columns
// (its slot 20 is unused); the columns hold them at 20 and 21 and the mark at 22.
std::vector<double> MetabolicRowFromSegment(const std::vector<double>& segment, bool breathByBreath);
