// The online calculations' result stores by kind, and the result lines the
// main frame appends to the journal when a result bar reports new results.
#include "datamodule/DataModule.h"

#include "channels/ChannelRoles.h"
#include "computed/KymOnlineGenericCalcFn.h"
#include "foundation/CheckedFile.h"
#include "foundation/DiagnosticLog.h"

#include <cmath>

#include <wx/ffile.h>
#include <wx/intl.h>
#include <wx/log.h>

namespace
{
// Mixing-chamber analysis record of the analysis settings.
constexpr int32_t RESULT_STORES_MIXING_CHAMBER_ANALYSIS = 4;

// Keeps the order of the list, which matters because a name's position is its parameter number.
// The whole string is the lookup key, so the spaces in names such as " HR " belong to it: changing
// them loses the translation, and wxGetTranslation then returns the text as passed.
std::vector<wxString> TranslatedNames(std::initializer_list<const char*> names)
{
    std::vector<wxString> out;
    out.reserve(names.size());
    for (const char* name : names)
        out.push_back(wxGetTranslation(wxString::FromUTF8(name)));
    return out;
}

// Thresholds of a proposed blood-pressure calculation, in percent of the
// pressure channel's displayed range: between the diastolic and systolic
// levels of an arterial pressure shown from 40 to 160 mmHg (88 and 100).
constexpr double BP_PROPOSED_UPPER_PERCENT = 50.0;
constexpr double BP_PROPOSED_LOWER_PERCENT = 40.0;

// The percent sign is put on after the lookup, so the catalogue needs an entry for "Fat", not for
// "%Fat".
wxString PercentOf(const char* name)
{
    return wxS("%") + wxGetTranslation(wxString::FromUTF8(name));
}
} // namespace

// BuildResultsLine uses the numbers in m_selectedResults as positions in this list, so a name
// inserted in the middle would shift the headings of all that follow. Counting from 0, "  RER  "
// is 6 and the percentage of fat is 17. The list is built at the first call and keeps the language
// in force then.
const std::vector<wxString>& CDataModule::GetMetabolicCartNames()
{
    static const std::vector<wxString> names = [] {
        std::vector<wxString> n = TranslatedNames({"Sel", " Time ", "Abs.VO2", "Abs.VCO2", "Rel.VO2", "Rel.VCO2",
                                                   "  RER  ", "  REE  ", " METS ", "FeO2Min", "FeCO2Max", " TV ",
                                                   " RR ", " VI ", "VE", " Watts ", " HR "});
        n.push_back(PercentOf("Fat"));
        n.push_back(PercentOf("Carbs"));
        for (const wxString& tail : TranslatedNames({"Calories", "Cadence", "SMO2", "Mark"}))
            n.push_back(tail);
        return n;
    }();
    return names;
}

// The numbering differs from the metabolic cart's: the percentage of fat is 9 here, not 17. A
// selection made for one store therefore cannot be read with the names of the other.
const std::vector<wxString>& CDataModule::GetMixingChamberNames()
{
    static const std::vector<wxString> names = [] {
        std::vector<wxString> n = TranslatedNames(
            {"Sel", " Time ", "VO2", "VCO2", "Rel.VO2", "Rel.VCO2", "  RER  ", "  REE   ", "  METS "});
        n.push_back(PercentOf("Fat"));
        n.push_back(PercentOf("Carbs"));
        for (const wxString& tail : TranslatedNames({"Calories", "FeO2", "FeCO2", "  VE  ", " Watts ", " HR ", "Resp",
                                                     "Lactate", "Cadence", "SMO2", "Mark"}))
            n.push_back(tail);
        return n;
    }();
    return names;
}

// Ten names, matching the ten results that Reset gives the OSB record.
const std::vector<wxString>& CDataModule::GetOSBNames()
{
    static const std::vector<wxString> names =
        TranslatedNames({"#", "Time(min)", "Heart Rate", "RR (msec)", "ETCO2", "SpO2", "Pulse Amplitude",
                         "Resp. Rate", "HRV Low", "HRV High"});
    return names;
}

// Position 0 is a blank heading that holds the place, so "Time" is 1 and "Pmax" is 5.
const std::vector<wxString>& CDataModule::GetPVLoopNames()
{
    static const std::vector<wxString> names = TranslatedNames(
        {" ", "Time", " HR ", " ESP ", " EDP ", "Pmax", "Pmin", "dPmax", "dPmin", "Vmax", "Vmin", " ESV ", " EDV ",
         " SV  ", " CO  ", " EF  ", " SW  ", "maxPwr", "plPwr", "  EA   ", "  PVA  ", "  PE   ", "  Eff  ",
         "Tau Weiss", "Tau Logistic", "Tau Glantz", "Tau Mirsky", "P@dP/dt max", "P@dV/dt max", "P@dP/dt min",
         "P@dV/dt min"});
    return names;
}

CKymOnlineCalcData* CDataModule::GetOnlineCalcData(int kind)
{
    // The lookup is const, but this method is not and the stores belong to this object, so the
    // cast lets callers change them. A kind without a store falls back to the PV loop record, so
    // the result is not null.
    CKymOnlineCalcData* store = const_cast<CKymOnlineCalcData*>(FindOnlineCalcSet(kind));
    if (store == nullptr)
        store = &m_pvloop_calc;
    // The online mixing-chamber calculation works with the analysis settings of
    // the moment. While acquiring the worker reads the store's channels, so they
    // stay as the run began.
    if (kind == CKymOnlineCalcData::KIND_MIXING_CHAMBER && !IsAcquiring())
        store->m_channels = GetOfflineCalcData(RESULT_STORES_MIXING_CHAMBER_ANALYSIS).m_channels;
    return store;
}

// Fills in a starting calculation from the channels at hand. It refuses while acquiring and for an
// index outside the array, and returns true only when the record was written.
bool CDataModule::ProposeBPCalculation(int index)
{
    if (IsAcquiring() || index < 0 || index >= BP_CALC_COUNT)
        return false;
    CKymOnlineCalcData& record = m_bp_calc[index];
    const int32_t kind = CKymOnlineCalcData::KIND_BP_FIRST + index;
    // A calculation of this kind that is no longer marked as proposed is left alone; an earlier
    // proposal may be replaced, for instance after the channels have changed.
    if (record.m_kind == kind && !record.m_proposed)
        return false;
    std::vector<const CDisplayChannel*> candidates;
    for (const CDisplayChannel& channel : m_display_channels)
        if (channel.GetKind() == DISPLAY_KIND_ANALOG || channel.GetKind() == DISPLAY_KIND_COMPUTED)
            candidates.push_back(&channel);
    const CDisplayChannel* chosen = FindPressureChannel(candidates);
    // Fallback when no pressure channel was recognised: the first analog channel that has
    // settings. Once chosen is set the condition fails for the rest, so later channels do not
    // replace it.
    for (const CDisplayChannel& channel : m_display_channels)
        if (!chosen && channel.GetKind() == DISPLAY_KIND_ANALOG && channel.GetSettings())
            chosen = &channel;
    if (!chosen)
        return false;
    record.m_kind = kind;
    // The channel is stored by its mapped index, and the range settings come from the same channel
    // because the two thresholds are percentages of its range.
    record.m_channels = {chosen->GetMappedIndex()};
    record.m_parameters = {1.0, BP_PROPOSED_UPPER_PERCENT, BP_PROPOSED_LOWER_PERCENT};
    record.m_rangeSettings1 = chosen->GetSettings();
    record.m_window = 1;
    // Set so that the next call may overwrite this record; without it the check above would treat
    // the proposal as settled.
    record.m_proposed = true;
    return true;
}

// Works like the blood-pressure proposal but needs two channels. The record is written only after
// both are found, so a refusal leaves it as it was.
bool CDataModule::ProposePVLoopCalculation()
{
    CKymOnlineCalcData& record = m_pvloop_calc;
    if (IsAcquiring() || (record.m_kind == CKymOnlineCalcData::KIND_PV_LOOP && !record.m_proposed))
        return false;
    // Two lists, because the search also considers computed channels while the fallback for
    // pressure is limited to analog inputs with settings.
    std::vector<const CDisplayChannel*> inputs, candidates;
    for (const CDisplayChannel& channel : m_display_channels)
    {
        if (channel.GetKind() == DISPLAY_KIND_ANALOG && channel.GetSettings())
            inputs.push_back(&channel);
        if (channel.GetKind() == DISPLAY_KIND_ANALOG || channel.GetKind() == DISPLAY_KIND_COMPUTED)
            candidates.push_back(&channel);
    }
    const CDisplayChannel* pressure = FindPressureChannel(candidates);
    if (!pressure && !inputs.empty())
        pressure = inputs.front();
    // The chosen pressure channel is passed along to the volume search, so pressure has to be
    // settled first. Volume has no fallback: without a match nothing is proposed.
    const CDisplayChannel* volume = FindVolumeChannel(candidates, pressure);
    if (!pressure || !volume)
        return false;
    record.m_kind = CKymOnlineCalcData::KIND_PV_LOOP;
    // Pressure comes first and volume second, and the two range settings below follow the same
    // order.
    record.m_channels = {pressure->GetMappedIndex(), volume->GetMappedIndex()};
    record.m_parameters = {CKymCycleThresholds::MODE_LEARNED, 60.0, 40.0};
    record.m_rangeSettings1 = pressure->GetSettings();
    record.m_rangeSettings2 = volume->GetSettings();
    record.m_window = 1;
    record.m_proposed = true;
    return true;
}

// Gives one text line, preceded by a heading line when the store has just been switched on. For
// parameters 2 and 5 of the PV loop, a ", " separator and "%g", values of 72 and 118.5 give "72,
// 118.5, ". The format must contain one conversion for a double.
wxString CDataModule::BuildResultsLine(CKymOnlineCalcData& store, const std::vector<wxString>& names,
                                       const wxString& separator, const wxString& format)
{
    wxString text;
    // The state moves from 1 to 2 here, so the headings appear once, with the first line after
    // switching on. Calling this method therefore changes the store, even if the caller drops the
    // text.
    if (store.m_switched_on == 1)
    {
        store.m_switched_on = 2;
        for (int32_t parameter : store.m_selectedResults)
        {
            // A number without a name still gets its separator below, which keeps the headings
            // level with the values.
            if (parameter >= 0 && static_cast<size_t>(parameter) < names.size())
                text << names[static_cast<size_t>(parameter)];
            text << separator;
        }
        text << wxS("\n");
    }
    // The published row: the worker may be writing the next one meanwhile.
    std::vector<double> values;
    // The row is read once into a local vector, so all fields of the line come from the same
    // reading.
    store.ReadResults(values);
    for (int32_t parameter : store.m_selectedResults)
    {
        // A parameter the row does not hold leaves its field empty, so that the
        // columns stay under their names.
        if (parameter >= 0 && static_cast<size_t>(parameter) < values.size() &&
            !std::isnan(values[static_cast<size_t>(parameter)]))
            text << wxString::Format(format, values[static_cast<size_t>(parameter)]);
        text << separator;
    }
    text << wxS("\n");
    return text;
}

wxString CDataModule::GetMetabolicCartResultsLine()
{
    // "%f" writes six decimals, so 0.5 appears as "0.500000".
    return BuildResultsLine(m_metabolic_calc, GetMetabolicCartNames(), GetExportSeparator(), wxS("%f"));
}

wxString CDataModule::GetMixingChamberResultsLine()
{
    return BuildResultsLine(m_mixing_chamber_calc, GetMixingChamberNames(), GetExportSeparator(), wxS("%f"));
}

wxString CDataModule::GetOSBResultsLine()
{
    // After a reset the published OSB row is all NaN, so until results arrive the selected fields
    // come out empty, with their separators.
    return BuildResultsLine(m_osb_calc, GetOSBNames(), GetExportSeparator(), wxS("%f"));
}

// Returns the line for the journal, or writes it to the results file and returns an empty string,
// so that the journal receives nothing in file mode.
wxString CDataModule::GetPVLoopResultsLine()
{
    // Modes from EXPORT_FILE upwards count as file export. The file then has a fixed comma
    // separator, whatever the display settings say.
    const bool toFile = m_pvloop_calc.m_exportMode >= CKymOnlineCalcData::EXPORT_FILE;
    const wxString separator = toFile ? wxString(wxS(", ")) : GetExportSeparator();
    // "%g" keeps six significant digits and drops trailing zeros: 1234567 becomes "1.23457e+06".
    const wxString text = BuildResultsLine(m_pvloop_calc, GetPVLoopNames(), separator, wxS("%g"));
    if (!toFile)
        return text;
    // A results file that cannot be written loses the line; the diagnostic log says why.
    if (!m_pvloop_calc.m_exportFile.empty())
    {
        // The buffer is a named variable because the string_view below only points into it. Its
        // length counts UTF-8 bytes, not characters, which matters for translated headings.
        const wxScopedCharBuffer bytes = text.utf8_str();
        // Opened with "ab", so each line is added after the earlier ones and the line breaks are
        // written unchanged.
        const wxString failure = CCheckedFile::WriteWhole(wxString(m_pvloop_calc.m_exportFile),
                                                          std::string_view(bytes.data(), bytes.length()), "ab");
        if (!failure.empty())
            WriteDiagnosticLog(failure + "\n");
    }
    return wxString();
}
