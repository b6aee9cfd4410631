/*
 * Holds the fixed table of montages and turns its rows into montage records. A row gives a name, a
 * type and a list of trace texts; the type decides whether a text is split into two electrodes or
 * paired with a common reference. ResetToBuiltInMontages builds every row in table order through
 * one scratch record and copies each into the caller's list. The traces carry electrode names
 * only, so BindMontageElectrodes has to run before they have channels.
 */
#include "eeg/BuiltInMontages.h"

#include <array>
#include <initializer_list>

namespace {

// The initializer_list does not own its strings; it refers to an array that lives as long as the
// object it was braced into. Rows must therefore be written directly inside the static table. A
// BuiltIn filled in a function and copied out would refer to an array that is gone.
struct BuiltIn
{
    const char* name;
    int32_t type;
    // "A-B" pairs for the bipolar montages; active names alone for the
    // referential ones, whose reference follows from the type.
    std::initializer_list<const char*> traces;
};

// The referential montages' actives, shared by the Cz and the Ref rows.
#define R18_1 {"F7", "T3", "T5", "FP1", "F3", "C3", "P3", "O1", "Fz", "Pz", "FP2", "F4", "C4", "P4", "O2", "F8", "T4", "T6"}
// The three R18 lists hold the same eighteen electrodes in different order: this one starts with
// the midline and then goes in left-right pairs, R18_1 runs from the left side to the right, and
// R18_3 puts the outer pairs first and the midline last. None holds Cz, so no trace of the Cz rows
// is Cz against itself.
#define R18_2 {"Fz", "Pz", "FP1", "FP2", "F3", "F4", "C3", "C4", "P3", "P4", "O1", "O2", "F7", "F8", "T3", "T4", "T5", "T6"}
#define R18_3 {"F7", "F8", "T3", "T4", "T5", "T6", "FP1", "FP2", "F3", "F4", "C3", "C4", "P3", "P4", "O1", "O2", "Fz", "Pz"}
// The R16 lists are the R18 lists without Fz and Pz, each in the order of its namesake.
#define R16_1 {"F7", "T3", "T5", "FP1", "F3", "C3", "P3", "O1", "FP2", "F4", "C4", "P4", "O2", "F8", "T4", "T6"}
#define R16_2 {"FP1", "FP2", "F3", "F4", "C3", "C4", "P3", "P4", "O1", "O2", "F7", "F8", "T3", "T4", "T5", "T6"}
#define R16_3 {"F7", "F8", "T3", "T4", "T5", "T6", "FP1", "FP2", "F3", "F4", "C3", "C4", "P3", "P4", "O1", "O2"}

constexpr int32_t BIPOLAR = CEEGMontage::TYPE_BIPOLAR;
constexpr int32_t WRT_CZ = CEEGMontage::TYPE_REFERENTIAL_CZ;
constexpr int32_t WRT_REF = CEEGMontage::TYPE_REFERENTIAL_REF;

// The position of a row is its montage index, so moving a row renumbers montages. The number of
// rows must equal EEG_BUILTIN_MONTAGE_COUNT: an extra row does not compile, but a missing one does
// and leaves an empty last entry with a null name.
const std::array<BuiltIn, EEG_BUILTIN_MONTAGE_COUNT> BUILT_INS = {{
    {"Longitudinal Bipolar Montage: LB-18.1", BIPOLAR,
     {"FP1-F7", "F7-T3", "T3-T5", "T5-O1", "FP1-F3", "F3-C3", "C3-P3", "P3-O1", "Fz-Cz", "Cz-Pz", "FP2-F4", "F4-C4",
      "C4-P4", "P4-O2", "FP2-F8", "F8-T4", "T4-T6", "T6-O2"}},
    {"Longitudinal Bipolar Montage: LB-18.2", BIPOLAR,
     {"Fz-Cz", "Cz-Pz", "FP1-F3", "F3-C3", "C3-P3", "P3-O1", "FP2-F4", "F4-C4", "C4-P4", "P4-O2", "FP1-F7", "F7-T3",
      "T3-T5", "T5-O1", "FP2-F8", "F8-T4", "T4-T6", "T6-O2"}},
    {"Longitudinal Bipolar Montage: LB-18.3", BIPOLAR,
     {"FP1-F7", "F7-T3", "T3-T5", "T5-O1", "FP2-F8", "F8-T4", "T4-T6", "T6-O2", "FP1-F3", "F3-C3", "C3-P3", "P3-O1",
      "FP2-F4", "F4-C4", "C4-P4", "P4-O2", "Fz-Cz", "Cz-Pz"}},
    {"Longitudinal Bipolar Montage: LB-16.1", BIPOLAR,
     {"FP1-F7", "F7-T3", "T3-T5", "T5-O1", "FP1-F3", "F3-C3", "C3-P3", "P3-O1", "FP2-F4", "F4-C4", "C4-P4", "P4-O2",
      "FP2-F8", "F8-T4", "T4-T6", "T6-O2"}},
    {"Longitudinal Bipolar Montage: LB-16.2", BIPOLAR,
     {"FP1-F3", "F3-C3", "C3-P3", "P3-O1", "FP2-F4", "F4-C4", "C4-P4", "P4-O2", "FP1-F7", "F7-T3", "T3-T5", "T5-O1",
      "FP2-F8", "F8-T4", "T4-T6", "T6-O2"}},
    {"Longitudinal Bipolar Montage: LB-16.3", BIPOLAR,
     {"FP1-F7", "F7-T3", "T3-T5", "T5-O1", "FP2-F8", "F8-T4", "T4-T6", "T6-O2", "FP1-F3", "F3-C3", "C3-P3", "P3-O1",
      "FP2-F4", "F4-C4", "C4-P4", "P4-O2"}},
    {"Transverse Bipolar Montage: TB-18.1", BIPOLAR,
     {"F7-FP1", "FP1-FP2", "FP2-F8", "F7-F3", "F3-Fz", "Fz-F4", "F4-F8", "T3-C3", "C3-Cz", "Cz-C4", "C4-T4", "T5-P3",
      "P3-Pz", "Pz-P4", "P4-T6", "T5-O1", "O1-O2", "O2-T6"}},
    {"Transverse Bipolar Montage: TB-18.2", BIPOLAR,
     {"FP1-FP2", "F7-F3", "F3-Fz", "Fz-F4", "F4-F8", "A1-T3", "T3-C3", "C3-Cz", "Cz-C4", "C4-T4", "T4-A2", "T5-P3",
      "P3-Pz", "Pz-P4", "P4-T6", "O1-O2", "Fz-Cz", "Cz-Pz"}},
    {"Transverse Bipolar Montage: TB-16.1", BIPOLAR,
     {"F7-FP1", "FP1-FP2", "FP2-F8", "F7-F3", "F3-Fz", "Fz-F4", "F4-F8", "T3-C3", "C3-Cz", "Cz-C4", "C4-T4", "T5-P3",
      "P3-Pz", "Pz-P4", "P4-T6", "O1-O2"}},
    {"Transverse Bipolar Montage: TB-16.2", BIPOLAR,
     {"FP1-FP2", "F7-F3", "F3-Fz", "Fz-F4", "F4-F8", "A1-T3", "T3-C3", "C3-Cz", "Cz-C4", "C4-T4", "T4-A2", "T5-P3",
      "P3-Pz", "Pz-P4", "P4-T6", "O1-O2"}},
    {"Transverse Bipolar Montage: TB-16.3", BIPOLAR,
     {"F7-FP1", "FP2-F8", "F7-F3", "F3-Fz", "Fz-F4", "F4-F8", "T3-C3", "C3-Cz", "Cz-C4", "C4-T4", "T5-P3", "P3-Pz",
      "Pz-P4", "P4-T6", "T5-O1", "O2-T6"}},
    {"Referential Montage: R-18.1 wrt Cz", WRT_CZ, R18_1},
    {"Referential Montage: R-18.2 wrt Cz", WRT_CZ, R18_2},
    {"Referential Montage: R-18.3 wrt Cz", WRT_CZ, R18_3},
    {"Referential Montage: R-16.1 wrt Cz", WRT_CZ, R16_1},
    {"Referential Montage: R-16.2 wrt Cz", WRT_CZ, R16_2},
    {"Referential Montage: R-16.3 wrt Cz", WRT_CZ, R16_3},
    {"Referential Montage: R-18.1 wrt Ref", WRT_REF, R18_1},
    {"Referential Montage: R-18.2 wrt Ref", WRT_REF, R18_2},
    {"Referential Montage: R-18.3 wrt Ref", WRT_REF, R18_3},
    {"Referential Montage: R-16.1 wrt Ref", WRT_REF, R16_1},
    {"Referential Montage: R-16.2 wrt Ref", WRT_REF, R16_2},
    {"Referential Montage: R-16.3 wrt Ref", WRT_REF, R16_3},
}};

#undef R18_1
#undef R18_2
#undef R18_3
#undef R16_1
#undef R16_2
#undef R16_3

} // namespace

bool BuildBuiltInMontage(int index, CEEGMontage& montage)
{
    // Checked before the record is touched; a negative index would become a huge one in the cast
    // below.
    if (index < 0 || index >= EEG_BUILTIN_MONTAGE_COUNT)
        return false;
    const BuiltIn& entry = BUILT_INS[static_cast<size_t>(index)];
    montage.m_name = wxString::FromAscii(entry.name);
    montage.m_type = entry.type;
    montage.m_yaxis_range = CEEGMontage::DEFAULT_RANGE;
    montage.m_channels.clear();
    montage.m_channels.reserve(entry.traces.size());
    for (const char* trace : entry.traces)
    {
        const wxString text = wxString::FromAscii(trace);
        // "FP1-F7" is cut at its first hyphen into active FP1 and reference F7, so no electrode
        // name in the table may contain a hyphen. In a referential row the whole text is the
        // active: "F7" becomes F7 against Cz or F7 against Ref.
        if (entry.type == CEEGMontage::TYPE_BIPOLAR)
            montage.m_channels.emplace_back(text.BeforeFirst('-'), text.AfterFirst('-'));
        else
            montage.m_channels.emplace_back(text, entry.type == CEEGMontage::TYPE_REFERENTIAL_CZ ? wxS("Cz") : wxS("Ref"));
    }
    return true;
}

void ResetToBuiltInMontages(CEEGMontageList& montages)
{
    montages.clear();
    montages.reserve(EEG_BUILTIN_MONTAGE_COUNT);
    CEEGMontage scratch;
    for (int i = 0; i < EEG_BUILTIN_MONTAGE_COUNT; ++i)
    {
        // The result needs no check because the loop stays inside the valid range. Reusing scratch
        // is harmless, since push_back stores a copy and the next build replaces every field.
        BuildBuiltInMontage(i, scratch);
        montages.push_back(scratch);
    }
}
