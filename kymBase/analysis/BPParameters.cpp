/*
 * Builds the titles, short names and units of the blood-pressure parameters and hands them out as
 * three parallel arrays. Fixed word lists for the general values and for one pressure channel are
 * expanded, in index order, into a single table on the first call of an accessor. The three
 * accessors return references into that one table, so a later call only reads it. The order in
 * which entries are appended is what ties a name to its parameter number.
 */
#include "analysis/BPParameters.h"

#include <wx/intl.h>

namespace
{
// A null title marks an entry whose title is put together from two words while the table is
// filled; short name and unit must be present, as they are used unchecked.
struct SBPName
{
    const char* title;
    const char* short_name;
    const char* unit;
};

// The position here is the parameter number itself, 0 to 7, so inserting or moving an entry
// renames results.
const SBPName GENERAL[8] = {
    {wxTRANSLATE("Beat #(#)"), "#", "#"},
    {wxTRANSLATE("Time(sec)"), "Time", wxTRANSLATE("sec")},
    {wxTRANSLATE("Heart Rate (HR)"), wxTRANSLATE("HR"), wxTRANSLATE("bpm")},
    {nullptr, wxTRANSLATE("DURs"), wxTRANSLATE("ms")}, // titles of 3 to 5 are two words
    {nullptr, wxTRANSLATE("DURd"), wxTRANSLATE("ms")},
    {nullptr, wxTRANSLATE("DURc"), wxTRANSLATE("ms")},
    {wxTRANSLATE("Fill Time"), wxTRANSLATE("FillT"), wxTRANSLATE("ms")},
    {wxTRANSLATE("Time:ESP-EDP"), wxTRANSLATE("T:ES-ED"), wxTRANSLATE("ms")},
};
const char* const DURATION_FIRST_WORD[3] = {wxTRANSLATE("Systolic"), wxTRANSLATE("Diastolic"), wxTRANSLATE("Cycle")};

// An entry's position is its offset within each channel's group. The array size is fixed, so a
// missing entry would still compile, leaving a null title at the end that turns into "Mean
// Pressure".
const SBPName GROUP[BPPressureGroupSize] = {
    {wxTRANSLATE("Max Pressure (Pmax)"), wxTRANSLATE("Pmax"), wxTRANSLATE("mmHg")},
    {wxTRANSLATE("Min Pressure (Pmin)"), wxTRANSLATE("Pmin"), wxTRANSLATE("mmHg")},
    {wxTRANSLATE("Max dP/dt (dPmax)"), wxTRANSLATE("dPmax"), wxTRANSLATE("mmHg/sec")},
    {wxTRANSLATE("Min dP/dt (dPmin)"), wxTRANSLATE("dPmin"), wxTRANSLATE("mmHg/sec")},
    {nullptr, wxTRANSLATE("Pmean"), wxTRANSLATE("mmHg")}, // "Mean" + " " + "Pressure"
    {wxTRANSLATE("MAP"), wxTRANSLATE("MAP"), wxTRANSLATE("mmHg")},
    {wxTRANSLATE("Contractility Index"), wxTRANSLATE("CI"), "#"},
    {wxTRANSLATE("Relaxation Index"), wxTRANSLATE("RI"), "#"},
    {wxTRANSLATE("Pulse Height"), wxTRANSLATE("PH"), wxTRANSLATE("mmHg")},
    {wxTRANSLATE("End Systolic Pressure"), wxTRANSLATE("ESP"), wxTRANSLATE("mmHg")},
    {wxTRANSLATE("End Diastolic Pressure"), wxTRANSLATE("EDP"), wxTRANSLATE("mmHg")},
    {wxTRANSLATE("Developed Pressure"), wxTRANSLATE("ESP-EDP"), wxTRANSLATE("mmHg")},
    {wxTRANSLATE("LVEDP"), wxTRANSLATE("LVEDP"), wxTRANSLATE("mmHg")},
    {wxTRANSLATE("Notch Pressure"), wxTRANSLATE("Notch"), wxTRANSLATE("mmHg")},
    {wxTRANSLATE("Tau Weiss"), wxTRANSLATE("Tau W"), wxTRANSLATE("ms")},
    {wxTRANSLATE("Tau Logistic"), wxTRANSLATE("Tau L"), wxTRANSLATE("ms")},
    {wxTRANSLATE("Tau Glantz"), wxTRANSLATE("Tau G"), wxTRANSLATE("ms")},
    {wxTRANSLATE("Tau Mirsky"), wxTRANSLATE("Tau M"), wxTRANSLATE("ms")},
    {wxTRANSLATE("Time to Peak"), wxTRANSLATE("TT Peak"), wxTRANSLATE("ms")},
    {wxTRANSLATE("Ejection Time"), wxTRANSLATE("ET"), wxTRANSLATE("ms")},
    {wxTRANSLATE("Pct Recovery"), wxTRANSLATE("%Rec"), "%"},
    {wxTRANSLATE("Tension Time Index"), wxTRANSLATE("TTI"), "#"},
    {wxTRANSLATE("Relaxation Time"), wxTRANSLATE("RT"), wxTRANSLATE("ms")},
    {wxTRANSLATE("dPdT A"), wxTRANSLATE("dPdT A"), wxTRANSLATE("mmHg/sec")},
    {wxTRANSLATE("dPdT B"), wxTRANSLATE("dPdT B"), wxTRANSLATE("mmHg/sec")},
    {wxTRANSLATE("IsoVolumetric Time"), wxTRANSLATE("IVT"), wxTRANSLATE("ms")},
};
const char* const PREFIXES[4] = {"P1:", "P2:", "P3:", "P4:"};

struct STables
{
    std::array<wxString, BPParameterCount> titles, short_names, units;
};

// The static local is filled once, even when threads make the first call together, and lives until
// the program ends, so the references handed out stay valid.
const STables& Tables()
{
    static const STables tables = [] {
        STables t;
        size_t i = 0;
        for (const SBPName& g : GENERAL)
        {
            // Only entries 3 to 5 may have a null title, since i - 3 indexes the three first
            // words: i = 4 gives "Diastolic Duration".
            t.titles[i] = g.title ? wxString(g.title) : wxString(DURATION_FIRST_WORD[i - 3]) + " " + "Duration";
            t.short_names[i] = g.short_name;
            t.units[i] = g.unit;
            ++i;
        }
        for (const char* prefix : PREFIXES)
            for (const SBPName& g : GROUP)
            {
                // For the second prefix and group entry 4, i is 8 + 26 + 4 = 38 and the title
                // "P2:Mean Pressure".
                t.titles[i] = wxString(prefix) + (g.title ? wxString(g.title) : wxString("Mean") + " " + "Pressure");
                t.short_names[i] = wxString(prefix) + g.short_name;
                t.units[i] = g.unit;
                ++i;
            }
        // Here i has reached 8 + 4 * 26 = 112, which must equal BPMarkBarometric.
        t.titles[i] = wxTRANSLATE("Mark: Pressure");
        t.short_names[i] = wxTRANSLATE("Mark:P");
        t.units[i] = wxTRANSLATE("mmHg");
        ++i;
        const wxString celsius = wxString(wxUniChar(0xB0)) + "C";
        // k is the sensor number shown, counted from 1, while i runs on from 113 to 124.
        for (size_t k = 1; k <= BPMarkSensorCount; ++k, ++i)
        {
            t.titles[i] = t.short_names[i] = wxString(wxTRANSLATE("Mark: Temp")) + wxString::Format("%zu", k);
            t.units[i] = celsius;
        }
        for (size_t k = 1; k <= BPMarkSensorCount; ++k, ++i)
        {
            t.titles[i] = wxString(wxTRANSLATE("Mark: Activity")) + wxString::Format("%zu", k);
            t.short_names[i] = wxString(wxTRANSLATE("Mark: Act")) + wxString::Format("%zu", k);
            t.units[i] = "#";
        }
        // i is now 137, BPMarkText, the last valid index.
        t.titles[i] = t.short_names[i] = wxTRANSLATE("Mark");
        t.units[i] = "-";
        return t;
    }();
    return tables;
}

} // namespace


const std::array<wxString, BPParameterCount>& BPParameterTitles()
{
    return Tables().titles;
}

const std::array<wxString, BPParameterCount>& BPParameterShortNames()
{
    return Tables().short_names;
}

const std::array<wxString, BPParameterCount>& BPParameterUnits()
{
    return Tables().units;
}
