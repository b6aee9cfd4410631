/*
 * Builds the two column tables of the metabolic results and hands out references to them. Each
 * builder fills parallel vectors by position, so entry n of the titles, short names, units and
 * decimals describes the same column, and then sets the named indices that point into them.
 * MetabolicRowFromSegment takes its row length from the table and moves engine slots to their
 * column positions.
 */
#include "analysis/MetabolicColumns.h"

#include <wx/intl.h>

namespace
{
// The text is its own catalogue key and comes back unchanged when no translation exists. Blanks
// belong to the key, so " Time " and "Time" are looked up as separate messages.
wxString ColumnText(const char* text) { return wxGetTranslation(text); }
wxString ColumnWords(const char* a, const char* b) { return ColumnText(a) + wxS(" ") + ColumnText(b); }

CMetabolicColumns BuildBreathByBreath()
{
    CMetabolicColumns c;
    c.titles = {ColumnText("Sel"),      ColumnText("Time"),     ColumnText("Abs.VO2"),        ColumnText("Abs.VCO2"),         ColumnText("Rel.VO2"),
                ColumnText("Rel.VCO2"), ColumnText("RER"),      ColumnText("REE"),            ColumnText("METS"),             ColumnWords("Min", "O2"),
                ColumnWords("Max", "CO2"), ColumnText("TV"), ColumnText("RR"),             ColumnWords("Inspired", "Volume"), ColumnText("Expired Volume"),
                ColumnText("Watts"),    ColumnText("Heart Rate (HR)"), ColumnText("Fat") + wxS("%"), ColumnText("Carbs") + wxS("%"), ColumnText("Calories"),
                ColumnText("Cadence"),  ColumnText("SMO2"),     ColumnText("Mark")};
    c.short_names = {ColumnText("Sel"),      ColumnText(" Time "),  ColumnText("Abs.VO2"),  ColumnText("Abs.VCO2"), ColumnText("Rel.VO2"), ColumnText("Rel.VCO2"),
                     ColumnText("  RER  "),  ColumnText("  REE  "), ColumnText(" METS "),   ColumnText("FeO2Min"),  ColumnText("FeCO2Max"), ColumnText(" TV "),
                     ColumnText(" RR "),     ColumnText(" VI "),    ColumnText("VE"),       ColumnText(" Watts "),  ColumnText(" HR "),     ColumnText("Fat") + wxS("%"),
                     ColumnText("Carbs") + wxS("%"), ColumnText("Calories"), ColumnText("Cadence"), ColumnText("SMO2"), ColumnText("Mark")};
    c.units = {wxS("#"),   ColumnText("sec"),  wxS("L/min"), wxS("L/min"), wxS("ml/kg/min"), wxS("ml/kg/min"),
               wxS("#"),   ColumnText("kcal/24hrs"), wxS("#"), wxS("%"), wxS("%"), ColumnText("L"), ColumnText("bpm"), ColumnText("L/min"),
               ColumnText("L/min"), ColumnText(" Watts "), ColumnText("bpm"), wxS("%"), wxS("%"), ColumnText("kCal/min"), wxS("#"), wxS("#"),
               wxString()};
    c.decimals = {0, 3, 3, 3, 3, 3, 2, 2, 2, 1, 1, 2, 2, 2, 2, 2, 0, 1, 1, 1, 0, 0, 0};
    // Has to equal the length of the vectors above: result rows are sized from it, and the indices
    // below count from 0, so the last column is 22.
    c.count = 23;
    c.fat = 17;
    c.carbs = 18;
    c.calories = 19;
    c.cadence = 20;
    c.smo2 = 21;
    c.mark = 22;
    c.tv = 11;
    return c;
}

// Fat, carbs and calories stand at 9 to 11 here instead of 17 to 19, and lactate is added at 18.
// tv is left at -1, as this table has no such column. Time, watts and hr are not set either, so
// their columns must stay at the struct's default positions.
CMetabolicColumns BuildMixingChamber()
{
    CMetabolicColumns c;
    c.titles = {ColumnText("Sel"),     ColumnText("Time"),     ColumnText("Abs.VO2"),      ColumnText("Abs.VCO2"),     ColumnText("Rel.VO2"),  ColumnText("Rel.VCO2"),
                ColumnText("RER"),     ColumnText("REE"),      ColumnText("METS"),         ColumnText("Fat") + wxS("%"), ColumnText("Carbs") + wxS("%"),
                ColumnText("Calories"), ColumnWords("Min", "O2"), ColumnWords("Max", "CO2"), ColumnText("Expired Vol."), ColumnText("Watts"),
                ColumnText("Heart Rate (HR)"), ColumnText("Resp Rate"), ColumnText("Lactate"), ColumnText("Cadence"), ColumnText("SMO2"), ColumnText("Mark")};
    c.short_names = {ColumnText("Sel"),   ColumnText(" Time "),   ColumnText("VO2"),     ColumnText("VCO2"),     ColumnText("Rel.VO2"), ColumnText("Rel.VCO2"),
                     ColumnText("  RER  "), ColumnText("  REE   "), ColumnText("  METS "), ColumnText("Fat") + wxS("%"), ColumnText("Carbs") + wxS("%"),
                     ColumnText("Calories"), ColumnText("FeO2"),   ColumnText("FeCO2"),   ColumnText("  VE  "),   ColumnText(" Watts "), ColumnText(" HR "),
                     ColumnText("Resp"),  ColumnText("Lactate"),  ColumnText("Cadence"), ColumnText("SMO2"),     ColumnText("Mark")};
    c.units = {wxS("#"),  ColumnText("sec"),     ColumnText("L/min"), ColumnText("L/min"), ColumnText("mL/kg/min"), ColumnText("mL/kg/min"), wxS("#"),
               ColumnText("kcal/day"), wxS("#"), wxS("%"),   wxS("%"),   ColumnText("kCal/min"),  wxS("%"), wxS("%"),
               ColumnText("L/min"), ColumnText("Watts"),  ColumnText("bpm"),   ColumnText("bpm"),   wxS("#"),       wxS("#"), wxS("#"), wxString()};
    c.decimals = {0, 0, 2, 2, 2, 2, 2, 0, 2, 1, 1, 1, 2, 2, 1, 1, 0, 0, 1, 0, 0, 0};
    c.count = 22;
    c.fat = 9;
    c.carbs = 10;
    c.calories = 11;
    c.cadence = 19;
    c.smo2 = 20;
    c.mark = 21;
    c.lactate = 18;
    return c;
}
} // namespace

const CMetabolicColumns& MetabolicColumns(bool breathByBreath)
{
    // Both tables are built on the first call, whichever mode is asked for, and hold the
    // translations in force then; a later change of language does not reach them.
    static const CMetabolicColumns breaths = BuildBreathByBreath();
    static const CMetabolicColumns chamber = BuildMixingChamber();
    return breathByBreath ? breaths : chamber;
}

std::vector<double> MetabolicRowFromSegment(const std::vector<double>& segment, bool breathByBreath)
{
    const CMetabolicColumns& c = MetabolicColumns(breathByBreath);
    std::vector<double> row(static_cast<size_t>(c.count), 0.0);
    for (size_t i = 0; i < row.size() && i < segment.size(); ++i)
        row[i] = segment[i];
    if (breathByBreath)
    {
        // Overwrites what the plain copy put here: with 23 slots, segment[21] goes to column 20
        // and segment[22] to column 21. A segment of 22 slots still fills cadence but leaves SmO2
        // at 0.
        row[20] = segment.size() > 21 ? segment[21] : 0.0;
        row[21] = segment.size() > 22 ? segment[22] : 0.0;
        // The copy had put slot 22, the SmO2 value, into the mark column; it is cleared so that
        // the value does not appear twice.
        row[22] = 0.0;
    }
    return row;
}
