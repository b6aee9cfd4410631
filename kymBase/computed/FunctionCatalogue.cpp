/*
 * Supplies the menu texts for channel functions from two parallel tables indexed by function type,
 * one of packed label strings and one of sub-type counts. A menu takes an entry by type, lets the
 * count decide between a submenu and a single item, and passes the translated entry to Split to
 * get the label and names. The toolbar lists are separate: they are assembled and translated once,
 * on first request, and then shared by later callers.
 */
#include "computed/FunctionCatalogue.h"

#include "analysis/MeasurementLists.h"

#include <array>

#include <wx/intl.h>

namespace
{
// wxTRANSLATE only marks a literal for the message catalogue, so the table holds the English text
// and lookup happens in GetEntry. The index is the function type and must line up with
// NAME_COUNTS: entry 7, Filter, lists three names and has count 3 there. Too few strings would
// still compile and leave null pointers at the end.
constexpr const char* ENTRIES[CFunctionCatalogue::SIZE] = {
    wxTRANSLATE("Raw"),
    wxTRANSLATE("Periodic;Rate,Frequency,Period,CyclicMax,CyclicMin,CyclicMean,Max dV/dt,Min dV/dt,Mean dV/dt,RMS,"
                "Max-Min,Count, Delta P-P,OnTime,OffTime,DutyCycle,Envelop"),
    wxTRANSLATE("Integral;Standard,Absolute,Positive,Negative"),
    wxTRANSLATE("Derivative"),
    wxTRANSLATE("Spirometry;ATP Vol.- HumanBody,ATP Vol.- Syringe,STPD Vol.-HumanBody,VO2-Breath-by-Breath,"
                "VCO2-Breath-by-Breath,RER or RQ,Energy Estimate,BTPS Vol.Human,STPD Vol. Mixing Chamber,"
                "Ve Mixing chamber"),
    wxTRANSLATE("MultiPoint Calibration"),
    wxTRANSLATE("Channel Math"),
    wxTRANSLATE("Filter;FIR Filter,Notch Filter,Window"),
    wxTRANSLATE("Smoothing"),
    wxTRANSLATE("AutoCorrelation"),
    wxTRANSLATE("Power"),
    wxTRANSLATE("Cardiac;Lead III,Lead aVR,Lead aVL,Lead aVF,Angle,HRV Low Power,HRV High Power,HRV Total Power,"
                "QRS detector,Rate"),
    wxTRANSLATE("EEG;Alpha,Beta,Theta,Delta,Beta Low,Beta Mid,Beta High,Alpha Power,Beta Power,Theta Power,"
                "Delta Power,Beta Low Power,Beta Mid Power,Beta High Power,Gamma,Gamma Power,Indices"),
    wxTRANSLATE("Gain Telegraph"),
    wxTRANSLATE("DigitalInput;Raw,Frequency,Period,Time On,Time Off,Dutycycle,Count"),
    wxTRANSLATE("CrossTimeChannelCalculation"),
    wxTRANSLATE("TemplateMatch"),
    wxTRANSLATE("PVLoop;Parallel Volume,Vol.-Baan's Equation,Admittance Volume,Blood Conductance,"
                "Muscle Conductance,Wall Stress"),
    wxTRANSLATE("TimeShift Channel"),
    wxTRANSLATE("Event Marker;E1,E2,E3,E4,Correct Response"),
    wxTRANSLATE("Sonomicrometry;Volume, Remove Outliers"),
    wxTRANSLATE("Linearize Sensor;MV-366,MV-566,MV-BIO"),
    wxTRANSLATE("Pulse-Oximeter;PaO2, MU_NIVO_SpO2, MU_NIVO_Pulse"),
    wxTRANSLATE("EyeTracking;Velocity,AOI,PupilDiameter"),
    wxTRANSLATE("BioFeedback;Score"),
    wxTRANSLATE("EMG;Root Mean Square,Avg. Rectified Value,Teager-Kaiser energy,Threshold,"
                "Maximal Voluntary Contraction,Mean Frequency,Median Frequency,Peak Frequency,Total Power,"
                "Mean Power,Frequency Ratio"),
};

// Decides submenu or single item; the menu does not count the pieces.
constexpr std::array<int32_t, CFunctionCatalogue::SIZE> NAME_COUNTS = {0, 17, 4, 0, 10, 0, 0, 3, 0, 0, 0, 10, 17,
                                                                       0, 7,  0, 0, 6, 0, 5, 2, 3, 3, 3, 1, 11};
} // namespace

wxString CFunctionCatalogue::GetEntry(int32_t type)
{
    if (type < 0 || type >= SIZE)
        return wxString();
    // The whole packed string is the translation key, so a translated entry has to keep its
    // separators and the order of its names, or the pieces no longer match the sub-type positions.
    return wxGetTranslation(ENTRIES[type]);
}

int32_t CFunctionCatalogue::GetNameCount(int32_t type)
{
    // The count comes from the table and not from the text, so it is independent of the language.
    // Adding a name to an entry means raising its number as well.
    return type < 0 || type >= SIZE ? 0 : NAME_COUNTS[static_cast<size_t>(type)];
}

void CFunctionCatalogue::Split(const wxString& entry, wxString& label, std::vector<wxString>& names)
{
    CMeasurementLists::Split(entry, label, names);
}

const std::vector<CFunctionCatalogue::Toolbar>& CFunctionCatalogue::GetToolbars()
{
    // Runs on the first call only, so the item texts stay in the language active at that moment;
    // the locale must be set up before then. The returned reference stays valid until the program
    // exits.
    static const std::vector<Toolbar> toolbars = [] {
        auto tr = [](std::initializer_list<const char*> list) {
            std::vector<wxString> out;
            for (const char* s : list)
                out.push_back(wxGetTranslation(s));
            return out;
        };
        const wxString p1 = wxGetTranslation("P1:");
        std::vector<wxString> bp = tr({"Heart Rate (HR)"});
        // Each label is joined from separately translated words, giving "Systolic Duration" and so
        // on.
        for (const char* w : {"Systolic", "Diastolic", "Cycle"})
            bp.push_back(wxGetTranslation(w) + wxS(" ") + wxGetTranslation("Duration"));
        for (const wxString& s : tr({"Fill Time", "Time:ESP-EDP"}))
            bp.push_back(s);
        // The prefix is added without a blank, as in "P1:Max Pressure (Pmax)".
        for (const wxString& s : tr({"Max Pressure (Pmax)", "Min Pressure (Pmin)", "Max dP/dt (dPmax)",
                                     "Min dP/dt (dPmin)"}))
            bp.push_back(p1 + s);
        bp.push_back(p1 + wxGetTranslation("Mean") + wxS(" ") + wxGetTranslation("Pressure"));
        for (const wxString& s : tr({"MAP", "Contractility Index", "Relaxation Index", "Pulse Height"}))
            bp.push_back(s);
        std::vector<wxString> mix = tr({"Abs.VO2", "Abs.VCO2", "Rel.VO2", "Rel.VCO2", "RER", "REE", "METS"});
        mix.push_back(wxS("%") + wxGetTranslation("Fat"));
        mix.push_back(wxS("%") + wxGetTranslation("Carbs"));
        mix.push_back(wxGetTranslation("Calories"));
        mix.push_back(wxGetTranslation("Min") + wxS(" ") + wxGetTranslation("O2"));
        mix.push_back(wxGetTranslation("Max") + wxS(" ") + wxGetTranslation("CO2"));
        for (const wxString& s : tr({"Expired Vol.", "Watts", "Heart Rate (HR)", "Resp Rate", "Lactate", "Cadence",
                                     "SMO2"}))
            mix.push_back(s);
        // The order of items fixes their menu ids: "Pulse Height" is at index 14 of the second
        // list, so its id is 22249 + 14 = 22263. Lists must stay short enough not to run into the
        // next toolbar's ids; the first ends at 22245, below 22247. The items are already
        // translated, while label is still the English key.
        return std::vector<Toolbar>{
            {wxTRANSLATE("PV Loop Toolbar"), 22226, 22228,
             tr({"Heart Rate (HR)", "End Systolic Pressure (ESP)", "End Diastolic Pressure (EDP)",
                 "Max Pressure (Pmax)", "Min Pressure (Pmin)", "Max dP/dt (dPmax)", "Min dP/dt (dPmin)",
                 "Max Volume (Vmax)", "Min Volume (Vmin)", "End Systolic Volume (ESV)", "End Diastolic Volume (EDV)",
                 "Stroke Volume (SV)", "Cardiac Output (CO)", "Ejection Fraction (EF)", "Stroke Work (SW)",
                 "Max Power (maxPwr)", "Preload Adjusted Max Power (plPwr)", "Arterial Elastance (EA)"})},
            {wxTRANSLATE("BP Toolbar"), 22247, 22249, bp},
            {wxTRANSLATE("M-MixChamber Toolbar"), 22279, 22281, mix},
        };
    }();
    return toolbars;
}
