#include "analysis/PVLoopParameters.h"

#include <wx/intl.h>

const std::array<wxString, PVLoopParameterCount>& PVLoopAnalysisColumns()
{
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
