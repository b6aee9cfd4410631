/*
 * Supplies the fixed texts, decimals and units of the pressure-volume results as parallel arrays,
 * where one index means the same parameter in each of them, so adding or moving a parameter means
 * editing all of them in step. The titles and short names are built once and handed out
 * untranslated by reference, while the units are put together and translated on each call. The
 * unit choice can come from a channel's own units text, which is matched to a volume unit code
 * that then selects the unit table.
 */
#include "analysis/PVLoopParameters.h"

#include <wx/intl.h>

const std::array<wxString, PVLoopParameterCount>& PVLoopAnalysisColumns()
{
    // Built on the first call, so a caller running during static initialisation still finds it
    // filled. A missing entry would compile and leave an empty title at the end.
    static const std::array<wxString, PVLoopParameterCount> titles = {
        wxTRANSLATE("Beat #(#)"),
        wxTRANSLATE("Time(sec)"),
        wxTRANSLATE("Heart Rate (HR)"),
        wxTRANSLATE("End Systolic Pressure (ESP)"),
        wxTRANSLATE("End Diastolic Pressure (EDP)"),
        wxTRANSLATE("Max Pressure (Pmax)"),
        wxTRANSLATE("Min Pressure (Pmin)"),
        wxTRANSLATE("Max dP/dt (dPmax)"),
        wxTRANSLATE("Min dP/dt (dPmin)"),
        wxTRANSLATE("Max Volume (Vmax)"),
        wxTRANSLATE("Min Volume (Vmin)"),
        wxTRANSLATE("End Systolic Volume (ESV)"),
        wxTRANSLATE("End Diastolic Volume (EDV)"),
        wxTRANSLATE("Stroke Volume (SV)"),
        wxTRANSLATE("Cardiac Output (CO)"),
        wxTRANSLATE("Ejection Fraction (EF)"),
        wxTRANSLATE("Stroke Work (SW)"),
        wxTRANSLATE("Max Power (maxPwr)"),
        wxTRANSLATE("Preload Adjusted Max Power (plPwr)"),
        wxTRANSLATE("Arterial Elastance (EA)"),
        wxTRANSLATE("Pressure Volume Area (PVA)"),
        wxTRANSLATE("Potential Energy (PE)"),
        wxTRANSLATE("Efficiency (Eff)"),
        wxTRANSLATE("Tau Weiss"),
        wxTRANSLATE("Tau Logistic"),
        wxTRANSLATE("Tau Glantz"),
        wxTRANSLATE("Tau Mirsky"),
        wxTRANSLATE("P@dP/dt max"),
        wxTRANSLATE("P@dV/dt max"),
        wxTRANSLATE("P@dP/dt min"),
        wxTRANSLATE("P@dV/dt min"),
    };
    return titles;
}

const std::array<wxString, PVLoopParameterCount>& PVLoopParameterShortNames()
{
    // The padding blanks are part of the catalogue key: changing them here loses the translation
    // until the catalogue is changed too.
    static const std::array<wxString, PVLoopParameterCount> names = {
        wxS(" # "),         wxTRANSLATE("Time"),         wxTRANSLATE(" HR "),        wxTRANSLATE(" ESP "),
        wxTRANSLATE(" EDP "), wxTRANSLATE("Pmax"),       wxTRANSLATE("Pmin"),        wxTRANSLATE("dPmax"),
        wxTRANSLATE("dPmin"), wxTRANSLATE("Vmax"),       wxTRANSLATE("Vmin"),        wxTRANSLATE(" ESV "),
        wxTRANSLATE(" EDV "), wxTRANSLATE(" SV  "),      wxTRANSLATE(" CO  "),       wxTRANSLATE(" EF  "),
        wxTRANSLATE(" SW  "), wxTRANSLATE("maxPwr"),     wxTRANSLATE("plPwr"),       wxTRANSLATE("  EA   "),
        wxTRANSLATE("  PVA  "), wxTRANSLATE("  PE   "),  wxTRANSLATE("  Eff  "),     wxTRANSLATE("Tau Weiss"),
        wxTRANSLATE("Tau Logistic"), wxTRANSLATE("Tau Glantz"), wxTRANSLATE("Tau Mirsky"), wxTRANSLATE("P@dP/dt max"),
        wxTRANSLATE("P@dV/dt max"), wxTRANSLATE("P@dP/dt min"), wxTRANSLATE("P@dV/dt min"),
    };
    return names;
}

const std::array<int32_t, PVLoopParameterCount> PVLoopParameterDecimals = {
    0, 3, 0, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,
};

std::array<wxString, PVLoopParameterCount> PVLoopParameterUnits(int volumeUnit)
{
    static const char* const UL[PVLoopParameterCount] = {
        "#", "sec", "bpm", "mmHg", "mmHg", "mmHg", "mmHg", "mmHg/sec", "mmHg/sec", "uL", "uL",
        "uL", "uL", "uL", "ul/min", "%", "mJoules", "mWatt", "mWatt/(uL*uL)", "mmHg/uL", "mJoules",
        "mJoules", "%", "ms", "ms", "ms", "ms", "mmHg", "mmHg", "mmHg", "mmHg",
    };
    // Holds only entries 9 to 21 of the full table, so its 13 texts must keep that order.
    static const char* const ML[] = {"mL", "mL", "mL", "mL", "mL", "mL/min", "%",
                                     "Joule", "Watt", "Watt/(mL*mL)", "mmHg/mL", "Joule", "Joule"};
    // mmHg x L times the same factor is kJ.
    static const char* const L[] = {"L", "L", "L", "L", "L", "L/min", "%",
                                    "kJoule", "kWatt", "kWatt/(L*L)", "mmHg/L", "kJoule", "kJoule"};
    // Any other code, including the -1 for an unrecognised units text, leaves this null and gives
    // the microlitre units.
    const char* const* other = volumeUnit == PV_VOLUME_LITRES ? L : volumeUnit == PV_VOLUME_MILLILITRES ? ML : nullptr;
    std::array<wxString, PVLoopParameterCount> units;
    for (size_t i = 0; i < PVLoopParameterCount; ++i)
    {
        // The range test keeps the shifted index within 0 to 12. In millilitres, entry 14 reads
        // other[5], "mL/min", while entry 22 lies outside the range and keeps "%".
        const char* text = other && i >= 9 && i <= 21 ? other[i - 9] : UL[i];
        const wxString plain = wxString::FromUTF8(text);
        units[i] = plain == wxS("#") || plain == wxS("%") ? plain : wxGetTranslation(plain);
    }
    return units;
}

int PVVolumeUnitOf(const wxString& units)
{
    const wxString u = units.Strip(wxString::both).Lower();
    if (u == wxS("l"))
        return PV_VOLUME_LITRES;
    if (u == wxS("ml"))
        return PV_VOLUME_MILLILITRES;
    // The micro sign and the Greek letter mu look alike but are different characters, and
    // lower-casing does not merge them, so both spellings are tested.
    if (u == wxS("ul") || u == wxString::FromUTF8("\u00b5l") || u == wxString::FromUTF8("\u03bcl"))
        return PV_VOLUME_MICROLITRES;
    return -1;
}
