/*
 * Turns a function-menu command into the starting definition of a computed channel. Make looks up
 * the source's units settings, decodes the command into a type and a sub-function, fills in the
 * name and the sources, and sets units, type defaults and opening range in that order, because the
 * range is chosen from the units. Function names and sub-function numbers both depend on the
 * position of entries in two parallel tables. The column names of the online calculations arrive
 * at run time in a mutex-guarded store, which Make reads.
 */
#include "computed/ComputedChannelDefaults.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

#include <wx/intl.h>
#include <wx/tokenzr.h>

#include "acquisition/AcquisitionSettings.h"
#include "channels/ChannelUnitsSettings.h"
#include "analysis/CompChannelSettings.h"
#include "computed/KymOnlineGenericFn.h"
#include "computed/KymOnlineMOBD_ECGData.h"

namespace
{
// The computed-function table: entry t names type t and, after ";", its sub-functions.
// The blanks inside some names (" P.RMS", " Gamma Power") belong to them.
constexpr const char* FUNCTION_TABLE[CComputedChannelDefaults::FUNCTION_TABLE_SIZE] = {
    wxTRANSLATE("Raw"),
    wxTRANSLATE("Periodic;P.Rate,P.Freq.,P.Period,P.CyclicMax,P.CyclicMin,P.CyclicMean,P.Max dV/dt,P.Min dV/dt,"
                "P.Mean dV/dt, P.RMS,P.Max-Min, P.Count, Delta P-P,OnTime,OffTime,DutyCycle,Envelop"),
    wxTRANSLATE("Integral;Std. Int.,Abs. Int.,Pos. Int.,Neg. Int."),
    wxTRANSLATE("Derivative"),
    wxTRANSLATE("Spirometry;ATP Vol.Human,ATP Vol.Syringe,STPD Vol.Human,VO2-BbyB,VCO2-BbyB,RER or RQ,Watts,"
                "BTPS Vol.Human,STPD Vol.MC,Ve. MC"),
    wxTRANSLATE("MP Cal."),
    wxTRANSLATE("Ch. Math"),
    wxTRANSLATE("Filter;FIR Filter,Notch Filter,Window"),
    wxTRANSLATE("Smoothing"),
    wxTRANSLATE("AutoCorrelation"),
    wxTRANSLATE("Power"),
    wxTRANSLATE("Cardiac;Lead III,Lead aVR,Lead aVL,Lead aVF,Angle,HRV LP,HRV HP,HRV TP,QRS,Rate"),
    wxTRANSLATE("EEG;Alpha,Beta,Theta,Delta,Beta Low,Beta Mid,Beta High,Alpha Power,Beta Power,Theta Power,"
                "Delta Power,Beta LP,Beta MP,Beta HP,Gamma, Gamma Power,Indices"),
    wxTRANSLATE("Gain Telegraph"),
    wxTRANSLATE("DigitalInput;Din:Raw,Din:Freq,Din:Period,Din:TimeOn,Din:TimeOff,Din:Dutycycle,Din:Count"),
    wxTRANSLATE("XTimeCh"),
    wxTRANSLATE("Template"),
    wxTRANSLATE("PVLoop;V_p,V_Baan,V_admit,Gb,Gm,Stress"),
    wxTRANSLATE("TimeShift"),
    wxTRANSLATE("Event Marker;E1,E2,E3,E4,Correct Response"),
    wxTRANSLATE("Sonomicrometry;Vol,Remove Outliers"),
    wxTRANSLATE("Linearize Sensor;MV-366,MV-566,MV-BIO"),
    wxTRANSLATE("Pulse-Oximeter;PaO2,MU_NIVO_SpO2,MU_NIVO_Pulse"),
    wxTRANSLATE("EyeTracking;Velocity,AOI,PupilDia"),
    wxTRANSLATE("BioFeedback;Score"),
    wxTRANSLATE("EMG;RMS,ARV,TKE,Threshold,MVC,MNF,MDF,PKF,TTP,MNP,FR"),
};

// Type t covers the identifiers [BOUNDARIES[t], BOUNDARIES[t + 1]).
constexpr std::array<int32_t, 27> BOUNDARIES = {20000, 20001, 20018, 20022, 20023, 20033, 20034, 20035, 20038,
                                                20039, 20040, 20041, 20051, 20068, 20069, 20076, 20077, 20078,
                                                20084, 20085, 20090, 20092, 20095, 20098, 20101, 20102, 20113};

// Identifier ranges of the online-calculation result types 100 to 103.
struct COnlineRange
{
    int32_t type;
    int32_t first;
    // Still belongs to the type, whereas the upper value of a BOUNDARIES interval does not.
    int32_t last;
};
// Identifiers between two ranges, such as 22246 and 22247, select nothing.
constexpr COnlineRange ONLINE_RANGES[] = {
    {100, 22227, 22245}, {101, 22248, 22263}, {102, 22266, 22277}, {103, 22280, 22299}};

// Result columns of the types 100 to 103 at index 0 to 3. One lock covers both arrays, so a reader
// cannot pair the names of one publication with the units of another.
struct COnlineColumns
{
    std::mutex lock;
    std::array<wxArrayString, 4> names;
    std::array<wxArrayString, 4> units;
};

// Constructed at the first call, so it also works for a caller that publishes its columns during
// static initialisation.
COnlineColumns& OnlineColumns()
{
    static COnlineColumns columns;
    return columns;
}

// Column `sub` of an online calculation's tables; false when none is published.
bool OnlineColumn(int32_t type, int32_t sub, wxString& name, wxString& units)
{
    if (type < 100 || type > 103 || sub < 0)
        return false;
    COnlineColumns& c = OnlineColumns();
    std::lock_guard<std::mutex> guard(c.lock);
    const size_t k = static_cast<size_t>(type - 100);
    const size_t n = static_cast<size_t>(sub);
    if (n >= c.names[k].size())
        return false;
    // Both strings are copied while the lock is held, since a new publication replaces the arrays.
    // On the failing paths above, name and units keep what the caller put in.
    name = c.names[k][n];
    units = n < c.units[k].size() ? c.units[k][n] : wxString();
    return true;
}

// The names are translated once, at the first call, and kept until the program ends. The language
// has to be set before that call; a later change does not reach them.
const std::array<wxString, CComputedChannelDefaults::FUNCTION_TABLE_SIZE>& TranslatedTable()
{
    static const auto table = [] {
        std::array<wxString, CComputedChannelDefaults::FUNCTION_TABLE_SIZE> t;
        for (size_t k = 0; k < t.size(); ++k)
            t[k] = wxGetTranslation(FUNCTION_TABLE[k]);
        return t;
    }();
    return table;
}

// Piece `piece` of a table entry split at every ';' and ','; the last piece when
// the entry has fewer.
wxString Piece(const wxString& entry, int32_t piece)
{
    // Empty pieces are kept so that positions stay in step with the sub-function numbers. In the
    // Integral entry, piece 0 is the type's name and piece 2 is "Abs. Int.", which is sub-function
    // 1.
    const wxArrayString pieces = wxStringTokenize(entry, wxS(";,"), wxTOKEN_RET_EMPTY_ALL);
    if (pieces.empty())
        return wxString();
    const size_t n = piece < 0 ? 0u : static_cast<size_t>(piece);
    // The fallback names the types that have no sub-functions: Make asks for piece 1 of
    // "Derivative" and gets "Derivative" itself.
    return n < pieces.size() ? pieces[n] : pieces.back();
}

// Overwrites all four parameters, while the cases below that assign single elements leave the
// others as they were.
void SetParameters(CCompChannelSettings& d, double p1, double p2, double p3, double p4)
{
    d.m_parameters[0] = p1;
    d.m_parameters[1] = p2;
    d.m_parameters[2] = p3;
    d.m_parameters[3] = p4;
}

// The type-specific defaults (parameters, units, extra parameters).
void ApplyTypeDefaults(CCompChannelSettings& d, int32_t type, int32_t sub, double rate, int32_t source,
                       const wxString& sourceUnits, CChannelUnitsSettings& units)
{
    const auto both = [&units](const wxString& text) {
        units.SetUnits(text);
        units.SetHardwareUnits(text);
    };
    // Make has already set the displayed units to the source's. The sub-functions that use this
    // change the raw units alone, so TakeNaturalRange, which reads the displayed ones, still sees
    // the source's.
    const auto rawOnly = [&units](const wxString& text) { units.SetHardwareUnits(text); };
    double* p = d.m_parameters;
    switch (type)
    {
    // Sub-functions count from 0 in the order of FUNCTION_TABLE: 6 to 8 are the dV/dt values, 12
    // to 14 are Delta P-P, OnTime and OffTime. Those without a branch here (3, 4, 5, 9, 10 and 16)
    // keep the source's units.
    case 1:
        // Parameters 3 and 4 are the detection level and the hysteresis width, in percent of the
        // detection source's displayed range. recompute::UpdateThresholds later turns them into
        // the thresholds in parameters 1 and 2, which is why those are not set here.
        p[2] = 60.0;
        p[3] = 3.0;
        if (sub == 0)
            both(_("bpm"));
        else if (sub == 1)
            both(_("Hz"));
        else if (sub == 2)
            both(_("sec"));
        else if (sub >= 6 && sub <= 8)
            both(sourceUnits + wxS("/s"));
        else if (sub == 11)
            rawOnly(wxS("#"));
        else if (sub >= 12 && sub <= 14)
            both(_("ms"));
        else if (sub == 15)
            rawOnly(wxS("%"));
        break;
    case 2:
        // A source in V gives V.s here and V/s for the derivative in the next case.
        both(sourceUnits + wxS(".s"));
        break;
    case 3:
        both(sourceUnits + wxS("/s"));
        break;
    case 4:
        // VO2-BbyB (3) and VCO2-BbyB (4) differ only in the second extra parameter, 21 against
        // 0.04.
        if (sub == 3 || sub == 4)
        {
            p[2] = 50.0;
            p[3] = 2.0;
            both(_("L/min/kg"));
            d.m_extraParameters = {100.0, sub == 3 ? 21.0 : 0.04};
        }
        else if (sub == 5)
        {
            p[0] = 10.0;
            p[1] = 50.0;
            p[2] = 8.0;
            both(wxS("#"));
            d.m_extraParameters.clear();
        }
        else if (sub == 6 || sub == 9)
        {
            p[0] = 0.0;
            both(sub == 6 ? _("Watts") : _("Liters/min"));
            d.m_extraParameters.clear();
        }
        else if (sub == 0 || sub == 1 || sub == 2 || sub == 7 || sub == 8)
        {
            SetParameters(d, -1.0, 0.0, 5.0, 0.45);
            both(_("Liters"));
            // Among the volumes, only STPD Vol.MC (8) has 1 as its fourth extra parameter; the
            // others have 0.
            d.m_extraParameters = {760.0, 0.0, 0.0, sub == 8 ? 1.0 : 0.0};
        }
        break;
    case 6:
        // Four entries, each the source's channel number held as a double, in step with the four
        // source slots that Make fills with the same number. Without a valid source they are all
        // -1.
        d.m_extraParameters.assign(4, static_cast<double>(source));
        break;
    case 7:
        // Sub-function 1 is the notch filter. The other two start parameter 1 at half the sampling
        // rate, the highest frequency the samples can carry: 500 for 1000 samples per second.
        if (sub == 1)
            SetParameters(d, 60.0, 1.0, 0.0, 0.0);
        else if (sub == 0 || sub == 2)
            SetParameters(d, rate / 2.0, 0.0, 51.0, 0.0);
        break;
    case 8:
        SetParameters(d, 1.0, 0.0, 3.0, 0.0);
        break;
    case 10:
        SetParameters(d, rate / 2.0, 0.0, 51.0, 2.0);
        break;
    case 11:
        // Set for all cardiac sub-functions first; Rate (9) then replaces all four parameters
        // through SetParameters.
        p[2] = 60.0;
        p[3] = 3.0;
        if (sub >= 5 && sub <= 7)
            both(_("ms.ms"));
        else if (sub == 8)
        {
            // The QRS detector's output is a ratio: 1 at its threshold.
            CKymOnlineMOBD_ECGData::ChooseDetector(d, true);
            both(wxS("#"));
        }
        else if (sub == 9)
        {
            // The QRS detector's output is 1 at its own threshold: the rate counts a
            // beat at each rise through 1 after a fall below 0.5, wherever the ECG's
            // displayed range lies.
            SetParameters(d, CQrsDetector::UPPER_THRESHOLD, CQrsDetector::LOWER_THRESHOLD, -1.0, -1.0);
            d.m_extraParameters = {1.0, 0.0, 0.0, 0.0, 0.0};
            CKymOnlineMOBD_ECGData::ChooseDetector(d, true);
            both(_("bpm"));
        }
        break;
    case 12:
    {
        // Parameters 3 and 4 start the same for all EEG sub-functions, and the band edges go into
        // 1 and 2 for the filters 0 to 6 alone. A power carries the source's units multiplied by
        // themselves, written uV*uV for a source in uV.
        p[2] = 51.0;
        p[3] = 0.0;
        // The band filters' edges, as the factory sets them (Gamma keeps none here).
        if (sub >= 0 && sub <= 6)
            GetEegBandEdges(sub, p[0], p[1]);
        else if (sub == 16)
            both(wxS("#"));
        else if (sub >= 7 && sub <= 15)
            both(sourceUnits + wxS("*") + sourceUnits);
        break;
    }
    case 14:
        both(wxS("#"));
        break;
    case 17:
        // Stays in force unless Gb (3) or Gm (4) replaces it with uS below, so the order of the
        // two calls matters.
        both(_("uL"));
        if (sub == 0 || sub == 1)
        {
            SetParameters(d, 0.0, 1.0, 1.0, 1.0);
            d.m_extraParameters = {1.0, 1.0, 4.0};
        }
        else if (sub >= 2 && sub <= 4)
        {
            SetParameters(d, 120000.0, 0.0, 1635.0, 2345.0);
            if (sub >= 3)
                both(_("uS"));
            d.m_extraParameters = {500.0, 4.0, 1000.0, 3.0, 2000.0, 2.0, 3000.0, 1.0,
                                   4000.0, 0.5, 5000.0, 0.5, 25.0, 4.5, 2.0};
        }
        break;
    case 18:
        p[0] = 0.0;
        break;
    case 19:
        // Correct Response (4) is a time in milliseconds; 0 to 3 are the events E1 to E4, shown as
        // plain numbers.
        if (sub == 4)
        {
            p[0] = 500.0;
            p[1] = 100.0;
            both(_("ms"));
        }
        else if (sub >= 0 && sub <= 3)
        {
            p[0] = 0.0;
            both(wxS("#"));
        }
        break;
    case 20:
        if (sub == 0)
            both(_("mL"));
        break;
    case 21:
        p[0] = 0.0;
        p[1] = 1.0;
        p[2] = 0.0;
        both(wxS("\u00B0C"));
        break;
    case 22:
        if (sub == 0)
            both(_("mmHg"));
        else if (sub == 1)
            both(wxS("%"));
        else if (sub == 2)
            both(wxS("#"));
        break;
    case 23:
        if (sub == 0)
            both(_("pixel/sec"));
        else if (sub == 1)
            both(wxS("#"));
        else if (sub == 2)
            both(_("pixel"));
        break;
    case 25:
        // RMS and ARV (0 and 1) keep these parameters and the source's units. Sub-functions 5 to 9
        // raise the first two parameters to 1000; of these, 5 to 7 are in Hz and 8 and 9 in the
        // source's units multiplied by themselves, so mV gives mV.mV.
        SetParameters(d, 100.0, 1.0, 0.0, 0.0);
        if (sub == 2)
            both(_("tke"));
        else if (sub == 3 || sub == 10)
            both(wxS("#"));
        else if (sub == 4)
            both(wxS("%"));
        else if (sub >= 5 && sub <= 9)
        {
            p[0] = 1000.0;
            p[1] = 1000.0;
            both(sub <= 7 ? wxString(wxS("Hz")) : sourceUnits + wxS(".") + sourceUnits);
        }
        break;
    // Types without a case, among them Raw and the online results 100 to 103, keep the parameters
    // of a new definition and the units Make has set.
    default:
        break;
    }
}
// Whether the function's values are the source's own, of the source's size:
// the raw copy, the formula "A", filters, smoothing, the time shift, the
// cyclic maximum, minimum, mean, RMS and envelope, the derived ECG leads, the
// EEG band filters, the EMG RMS and ARV.
bool KeepsSourceSize(int32_t type, int32_t sub)
{
    // The numbers are positions in FUNCTION_TABLE: for type 1, 3 to 5 are the cyclic maximum,
    // minimum and mean, 9 is the RMS and 16 the envelope. A name inserted into the middle of an
    // entry shifts them, and the ones in ApplyTypeDefaults as well.
    switch (type)
    {
    case 0:
    case 6:
    case 7:
    case 8:
    case 18: return true;
    case 1: return sub == 3 || sub == 4 || sub == 5 || sub == 9 || sub == 16;
    case 11: return sub >= 0 && sub <= 3;
    case 12: return sub >= 0 && sub <= 6;
    case 25: return sub == 0 || sub == 1;
    default: return false;
    }
}

// The range a new computed channel opens on: 0 to 3 for the QRS detector, 0 to 200
// for a rate in beats per minute, 0 to 100 for a percentage, the source's displayed range where the
// function keeps the source's values, for an integral what a second of the source at
// the ends of its range adds up to; any other channel's range comes from its first
// values.
void TakeNaturalRange(int32_t type, int32_t sub, const CChannelUnitsSettings& source, CChannelUnitsSettings& units)
{
    // Blanks around the units are stripped on both sides of the comparisons below, so " bpm" and
    // "bpm" count as equal.
    const wxString u = units.GetUnits().Strip(wxString::both);
    double top = 0.0;
    double bottom = 0.0;
    // NaN or infinite limits, and a range that is empty or upside down, cannot be passed on. An
    // integral or a size-keeping function then normally ends in the last branch, with its range
    // taken from the data.
    const bool sourceRange =
        std::isfinite(source.GetTop()) && std::isfinite(source.GetBottom()) && source.GetTop() > source.GetBottom();
    if (type == 2 && sourceRange)
    {
        // Its first values say little: an integral is 0 while its baseline is taken,
        // and grows for as long as it runs. The absolute and positive integrals stay
        // above 0, the negative one below.
        const double reach = std::max(std::fabs(source.GetTop()), std::fabs(source.GetBottom()));
        // For a source range of -5 to 10, reach is 10: Std. Int. (0) opens on -10 to 10, Abs. Int.
        // and Pos. Int. (1 and 2) on 0 to 10, and Neg. Int. (3) on -10 to 0.
        top = sub == 3 ? 0.0 : reach;
        bottom = sub == 1 || sub == 2 ? 0.0 : -reach;
    }
    else if (type == 11 && sub == 8)
        top = 3.0; // the QRS detector: beats rise through 1, artefacts far above
    else if (u == wxS("bpm") || u == _("bpm"))
        top = 200.0;
    else if (u == wxS("%"))
        top = 100.0;
    else if (u == source.GetUnits().Strip(wxString::both) && KeepsSourceSize(type, sub) && sourceRange)
    {
        // Equal units alone are not enough to get here. P.Max-Min keeps the units too, but it is a
        // difference: a source shown from 100 to 200 may yield 20, outside that range, so
        // KeepsSourceSize refuses it.
        top = source.GetTop();
        bottom = source.GetBottom();
    }
    else
    {
        // Returns before the setters below, so that the zeros in top and bottom never become a
        // displayed range.
        units.SetRangeFromData(true);
        return;
    }
    units.SetTop(top);
    units.SetBottom(bottom);
    units.SetRangeFromData(false);
}
} // namespace

wxString CComputedChannelDefaults::GetFunctionTableEntry(int32_t type)
{
    if (type < 0 || type >= FUNCTION_TABLE_SIZE)
        return wxString();
    return TranslatedTable()[static_cast<size_t>(type)];
}

int32_t CComputedChannelDefaults::GetCommandBase(int32_t type)
{
    // The table has one entry more than there are types, and that last entry is the end of type
    // 25.
    if (type < 0 || static_cast<size_t>(type) >= BOUNDARIES.size())
        return -1;
    return BOUNDARIES[static_cast<size_t>(type)];
}

bool CComputedChannelDefaults::DecodeCommand(int32_t command, int32_t& type, int32_t& subFunction)
{
    // Set before any test, so the caller gets defined values even when the identifier is unknown.
    type = -1;
    subFunction = 0;
    if (command >= FIRST_COMMAND && command < END_COMMAND)
    {
        // The boundaries ascend, so the first upper one above the command marks its type. Command
        // 20019 passes 20001 and 20018 and stops at 20022, which makes it type 2, sub-function 1,
        // "Abs. Int.".
        for (size_t t = 0; t + 1 < BOUNDARIES.size(); ++t)
            if (command < BOUNDARIES[t + 1])
            {
                type = static_cast<int32_t>(t);
                subFunction = command - BOUNDARIES[t];
                return true;
            }
    }
    for (const COnlineRange& range : ONLINE_RANGES)
        if (command >= range.first && command <= range.last)
        {
            type = range.type;
            // Counting starts at 1 because entry 0 of a published table is the time column: 22227
            // becomes type 100, column 1.
            subFunction = command - range.first + 1;
            return true;
        }
    return false;
}

const CChannelUnitsSettings* CComputedChannelDefaults::FindUnitsSettings(const CAcquisitionSettings& settings,
                                                                          int32_t channel)
{
    // A list may be shorter than its block of channel numbers; an index past its end gives null.
    const auto at = [](const std::vector<CChannelUnitsSettings>& list, int32_t index) -> const CChannelUnitsSettings* {
        return index >= 0 && static_cast<size_t>(index) < list.size() ? &list[static_cast<size_t>(index)] : nullptr;
    };
    if (channel < 0 || channel >= CAcquisitionSettings::CHANNEL_TABLE_SIZE)
        return nullptr;
    // The blocks are tested from the highest down, so each test needs only the block's first
    // number. Channel 130 is the entry with index 2 of the computed list, which starts at 128.
    if (channel >= CAcquisitionSettings::FIRST_COMPUTED_CHANNEL)
        return at(settings.m_comp_settings, channel - CAcquisitionSettings::FIRST_COMPUTED_CHANNEL);
    if (channel >= CAcquisitionSettings::FIRST_DIGITAL_INPUT_CHANNEL)
        return at(settings.m_din_settings, channel - CAcquisitionSettings::FIRST_DIGITAL_INPUT_CHANNEL);
    if (channel >= CAcquisitionSettings::FIRST_OUTPUT_CHANNEL)
        return at(settings.m_dac_settings, channel - CAcquisitionSettings::FIRST_OUTPUT_CHANNEL);
    return at(settings.m_ain_settings, channel);
}

CChannelUnitsSettings* CComputedChannelDefaults::FindUnitsSettings(CAcquisitionSettings& settings, int32_t channel)
{
    // The cast only takes back the const added for the call: the settings came in as non-const,
    // and the entry found is part of them.
    return const_cast<CChannelUnitsSettings*>(
        FindUnitsSettings(static_cast<const CAcquisitionSettings&>(settings), channel));
}

CCompChannelSettings CComputedChannelDefaults::Make(const CAcquisitionSettings& settings, int32_t command,
                                                    int32_t sourceChannel, CChannelUnitsSettings& units)
{
    static const CChannelUnitsSettings noSettings;
    const CChannelUnitsSettings* source = FindUnitsSettings(settings, sourceChannel);
    // The fallback lends its title, units and displayed range only; its channel number does not
    // enter the definition's source slots. Without any analog channel, a default-constructed entry
    // stands in, static so that the pointer stays valid.
    if (!source)
        source = settings.m_ain_settings.empty() ? &noSettings : &settings.m_ain_settings.front();
    const wxString sourceTitle = source->GetTitle();
    const wxString sourceUnits = source->GetUnits();

    CCompChannelSettings d;
    // A number outside the channel tables would index nothing: no source.
    const int32_t number = CCompChannelSettings::IsChannelNumber(sourceChannel) ? sourceChannel : -1;
    // All four slots name the picked channel, so a function that reads a second source, such as
    // the detection signal of the periodic analysis, starts on the same one.
    for (int32_t& s : d.m_sourceChannels)
        s = number;
    d.m_samplingRate = settings.m_speed;

    int32_t type = -1;
    int32_t sub = 0;
    // The result can be ignored: an unknown command leaves type -1, which matches neither the
    // function table nor the online columns, so the name stays empty.
    DecodeCommand(command, type, sub);
    wxString name;
    wxString columnUnits;
    const bool column = type >= 100 && OnlineColumn(type, sub, name, columnUnits);
    // Piece 0 is the type's own name, hence the + 1.
    if (type >= 0 && type < FUNCTION_TABLE_SIZE)
        name = Piece(GetFunctionTableEntry(type), sub + 1);
    d.m_functionType = type;
    d.m_functionOption = sub;
    d.m_channelName = name + wxS("(") + sourceTitle + wxS(")");
    d.m_expression = wxS("A");

    // The source's units are the starting point. Published column units replace them next, and the
    // type's defaults come last, so a call moved up would be overwritten by the later ones.
    units.SetUnits(sourceUnits);
    units.SetHardwareUnits(sourceUnits);
    if (column)
    {
        units.SetUnits(columnUnits);
        units.SetHardwareUnits(columnUnits);
    }
    ApplyTypeDefaults(d, type, sub, settings.m_speed, number, sourceUnits, units);
    TakeNaturalRange(type, sub, *source, units);
    return d;
}

// Replaces both lists of the type as a whole. Channels made earlier keep the name and units they
// were given; only later calls of Make see the new table.
void CComputedChannelDefaults::SetOnlineColumns(int32_t type, const wxArrayString& names, const wxArrayString& units)
{
    if (type < 100 || type > 103)
        return;
    COnlineColumns& c = OnlineColumns();
    std::lock_guard<std::mutex> guard(c.lock);
    c.names[static_cast<size_t>(type - 100)] = names;
    c.units[static_cast<size_t>(type - 100)] = units;
}

CCompChannelSettings CAcquisitionSettings::MakeCompChannelSettings(int32_t command, int32_t sourceChannel,
                                                                   CChannelUnitsSettings& units) const
{
    return CComputedChannelDefaults::Make(*this, command, sourceChannel, units);
}
