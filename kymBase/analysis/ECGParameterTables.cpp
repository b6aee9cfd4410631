// The ECG results vocabulary. Words are marked for the catalog but kept as written:
// the tables are fixed at start-up, before any language is chosen.
#include "analysis/ECGParameterTables.h"

#include <wx/intl.h>

namespace ECGParameters
{
namespace
{
// Builds the titles, short names, decimals and help text of the result parameters in one go and
// hands out const access to them. BuildTables fills a single SECGTables, Tables keeps it in a
// function-local static, and the accessors return pointers or references into that object, so
// whichever accessor runs first triggers the whole build. The three arrays share one index, the
// parameter's position in a results row. BlankIfMinusOne stands apart: it computes its mask from
// row positions and touches no table.
struct SECGTables
{
    wxString titles[COUNT];
    wxString shortNames[COUNT];
    int decimals[COUNT];
    wxString help;
};

// wxTRANSLATE only marks a literal for extraction and yields it unchanged, so what arrives here is
// the source text, not a translation.
wxString Word(const char* text) { return wxString::FromUTF8(text); }

SECGTables BuildTables()
{
    // The decimals array holds indeterminate values after this line; the loop over COUNT below
    // must reach every element before the struct is returned.
    SECGTables t;
    // Words used in several names are marked once and joined to their prefixes below: "Qb-R " plus
    // this one gives the title "Qb-R Interval".
    const wxString interval = Word(wxTRANSLATE("Interval"));
    const wxString duration = Word(wxTRANSLATE("Duration"));
    const wxString amplitude = Word(wxTRANSLATE("Amplitude"));
    const wxString amp = Word(wxTRANSLATE("Amp."));
    const wxString area = Word(wxTRANSLATE("Area"));
    const wxString delta = Word(wxTRANSLATE("Delta"));
    const wxString max = Word(wxTRANSLATE("Max"));
    struct SEntry
    {
        wxString title, shortName;
    };
    // Position is meaning here: entry i describes value i of a results row, so the order must
    // follow the header's enum (TP_DURATION = 13 is the "Tp " line, ISOELECTRIC = 36 the last).
    // One entry too many fails to compile, but a missing one only leaves empty names at the end,
    // and a swapped pair mislabels two columns without any error.
    const SEntry entries[COUNT] = {
        {Word(wxTRANSLATE("Beat #(#)")), wxS("#")},
        {Word(wxTRANSLATE("Time @R")), Word(wxTRANSLATE("Time @R"))},
        {Word(wxTRANSLATE("Heart Rate")), wxS("HR")},
        {wxS("R-R") + interval, wxS("R-R") + interval},
        {delta + wxS(" RR"), delta + wxS(" RR")},
        {Word(wxTRANSLATE("PR")), wxS("PR")},
        {Word(wxTRANSLATE("QRS")), wxS("QRS")},
        {Word(wxTRANSLATE("QT")), wxS("QT")},
        {Word(wxTRANSLATE("QTc")), wxS("QTc")},
        {Word(wxTRANSLATE("QR")), wxS("QR")},
        {Word(wxTRANSLATE("ST")), wxS("ST")},
        {wxS("T ") + duration, wxS("T ") + duration},
        {wxS("P ") + duration, wxS("P ") + duration},
        {wxS("Tp ") + duration, wxS("Tp ") + duration},
        {wxS("P ") + amplitude, wxS("P ") + amp},
        {wxS("Q ") + amplitude, wxS("Q ") + amp},
        {wxS("R ") + amplitude, wxS("R ") + amp},
        {wxS("S ") + amplitude, wxS("S ") + amp},
        {wxS("T ") + amplitude, wxS("T ") + amp},
        {wxS("ST ") + Word(wxTRANSLATE("Height")), wxS("ST Ht.")},
        {wxS("QR ") + amplitude, wxS("QR ") + amp},
        {wxS("T ") + area, wxS("T ") + area},
        {wxS("QAT"), wxS("QAT")},
        {wxS("QATN"), wxS("QATN")},
        {max + wxS(" dRdt"), max + wxS(" dRdt")},
        {wxS("Pb-R ") + interval, wxS("Pb-R")},
        {wxS("P-R ") + interval, wxS("P-R")},
        {wxS("Pe-R ") + interval, wxS("Pe-R")},
        {wxS("Qb-R ") + interval, wxS("Qb-R")},
        {wxS("Q-R ") + interval, wxS("Q-R")},
        {wxS("S-R ") + interval, wxS("S-R")},
        {wxS("Se-R ") + interval, wxS("Se-R")},
        {wxS("Tb-R ") + interval, wxS("Tb-R")},
        {wxS("T-R ") + interval, wxS("T-R")},
        {wxS("Te-R ") + interval, wxS("Te-R")},
        {wxS("Te-Tp ") + interval, wxS("Te-Tp ")},
        {Word(wxTRANSLATE("IsoElectric Amp")), Word(wxTRANSLATE("IsoAmp"))},
    };
    for (size_t i = 0; i < COUNT; ++i)
    {
        t.titles[i] = entries[i].title;
        t.shortNames[i] = entries[i].shortName;
        // The group number and the heart rate are shown as whole numbers; the other 35 parameters
        // get three decimals, whether they are times, amplitudes or areas.
        t.decimals[i] = (i == GROUP || i == HEART_RATE) ? 0 : 3;
    }

    struct SHelpRow
    {
        const char* label;
        const char* definition;
    };
    // Not tied to the entries above by index: QAT follows QT here although it is parameter 22, and
    // the length is free. A parameter added or redefined there needs its row edited here by hand.
    static const SHelpRow rows[] = {
        {"Time @R", "Time of the first included R peak of the group, s from the start of the analysed data"},
        {"R-R Interval", "Mean R-R interval of the included cycles of the group, ms"},
        {"HR", "Heart rate: 60000 / R-R interval, beats per minute"},
        {"Delta RR", "Change of the R-R interval between successive included cycles, ms"},
        {"PR", "Q begin - P begin, ms"},
        {"QRS", "S end - Q begin, ms"},
        {"QT", "T end - Q begin, ms"},
        {"QAT", "T peak - Q begin, ms"},
        {"QTc", "QT corrected for the R-R interval (Bazett, Fridericia, Framingham or Hodge), ms"},
        {"QR", "R peak - Q begin, ms"},
        {"ST", "T begin - S end, ms"},
        {"T Duration", "T end - T begin, ms"},
        {"P Duration", "P end - P begin, ms"},
        {"TP Duration", "T end to the P begin of the next group's average cycle, ms"},
        {"QATN", "Lowest point between S end and T end - Q low point, ms"},
        {"P Amplitude", "Level at the P peak - isoelectric level, channel units"},
        {"Q Amplitude", "Level at the Q low point - isoelectric level, channel units"},
        {"R Amplitude", "Level at the R peak - isoelectric level, channel units"},
        {"S Amplitude", "Level at the S low point - isoelectric level, channel units"},
        {"T Amplitude", "Level at the T peak - isoelectric level, channel units"},
        {"ST Height", "Level at the ST measuring point after the S low point - isoelectric level, channel units"},
        {"QR Amp.", "R amplitude - Q amplitude, channel units"},
        {"T Area", "Area between the curve and the isoelectric level from T begin to T end, channel units x ms"},
        {"Pb-R", "P begin - R peak, ms (negative before R)"},
        {"P-R", "P peak - R peak, ms"},
        {"Pe-R", "P end - R peak, ms"},
        {"Qb-R", "Q begin - R peak, ms"},
        {"Q-R", "Q low point - R peak, ms"},
        {"S-R", "S low point - R peak, ms"},
        {"Se-R", "S end - R peak, ms"},
        {"Tb-R", "T begin - R peak, ms"},
        {"T-R", "T peak - R peak, ms"},
        {"Te-R", "T end - R peak, ms"},
        {"IsoAmp", "Isoelectric level of the group's average cycle plus the chosen offset, channel units"},
    };
    wxString& h = t.help;
    h << wxS("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html><head>\n")
      << wxS("<meta http-equiv=\"content-type\" content=\"text/html; charset=windows-1252\">\n")
      << wxS("<title>ECG Algorithms</title></head><body>\n")
      << wxS("<p>Cycles are detected from the maximum values of the ECG channel; each group of cycles is "
             "averaged and the wave points of the average are measured.</p>\n")
      << wxS("<table width=\"100%\" border=\"1\" cellspacing=\"2\" cellpadding=\"2\">\n");
    // Label and definition go into the markup unescaped, so a row's text must not contain
    // characters such as < or &.
    for (const SHelpRow& row : rows)
        h << wxS("<tr><td>") << wxString::FromUTF8(row.label) << wxS("</td><td>")
          << wxString::FromUTF8(row.definition) << wxS("</td></tr>\n");
    h << wxS("</table></body></html>\n");
    return t;
}

// The words are never looked up, so building on first use gives the same tables as
// building at start-up.
const SECGTables& Tables()
{
    // Initialised by the first call and, by the language's rule for local statics, only once even
    // if threads arrive together. The pointers handed out below stay valid until static objects
    // are destroyed at exit.
    static const SECGTables tables = BuildTables();
    return tables;
}
} // namespace

// Points to the first of COUNT strings and carries no length. A results row is longer (ROW_LENGTH
// = 49), so a loop over a whole row must not use its index here: positions 37 to 48 have no title,
// short name or decimals.
const wxString* Titles() { return Tables().titles; }
const wxString* ShortNames() { return Tables().shortNames; }
const int* Decimals() { return Tables().decimals; }
const wxString& HelpPage() { return Tables().help; }

// Starts from all 256 bits set and clears seven, 14 to 20, leaving 249. Bits beyond the last
// parameter therefore stay set as well.
std::bitset<256> BlankIfMinusOne()
{
    std::bitset<256> mask;
    mask.set();
    // An amplitude or height can truly measure -1 channel units, so blanking on that value would
    // drop real data. The upper end is a bare 20 because the QR amplitude has no name in the enum;
    // moving parameters in the row means adjusting both ends.
    for (size_t i = P_AMPLITUDE; i <= 20; ++i)
        mask.reset(i);
    return mask;
}
} // namespace ECGParameters
