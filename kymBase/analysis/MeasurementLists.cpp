/*
 * Holds the measurement names offered for selection as delimited texts, one per category, and
 * serves them translated and split into a label and its names. The tables go through Texts and
 * BuildCategories to Split, and Category hands out the result by reference. Each list is built
 * once, on first use, and then kept, so the language must be set before the first call; a later
 * change does not reach it. A name is known only by its position, and FromCommand turns a command
 * id into that position through the base tables.
 */
#include "analysis/MeasurementLists.h"

#include <array>

#include <wx/intl.h>

namespace
{
using EList = CMeasurementLists::EList;

// Order matters: a name's place after the label is the position FromCommand yields, so Max in the
// first text is position 6. Inserting a name shifts all that follow it in its category.
const char* const PARAMETERS[] = {
    wxTRANSLATE("General;Value1,Value2,Time1,Time2,V2-V1,T2-T1,Max,Min,Mean,Max-Min,Mark,Unit,RMS,StdDev,"
                "Events-#Zero Crossings,Time @ Max,Time @ Min,Max-Baseline,Min-Baseline,Tmax-T1,Tmin-T1, Baseline"),
    wxTRANSLATE("Derivative;dV1/dt,dV2/dt,Max dV/dt,Min dV/dt,Mean dV/dt,"),
    wxTRANSLATE("Integral(Area);Area,Abs. Area,Int,Abs Int,Area-Cursors,Abs. Area-Cursors,"),
    wxTRANSLATE("NIBP;Systolic(V1),Mean(V2),Diastolic((3*V2-V1)/2),"),
};

// Same categories and names, same order, as PARAMETERS.
const char* const PARAMETER_HELP[] = {
    wxTRANSLATE("General;Value at Cursor1,Value at Cursor2,Time at Cursor1,Time at Cursor2,"
                "Value at Cursor2-Value at Cursor1,Time  at Cursor2-Time at Cursor1,Maximum value,Minimum value,"
                "Mean value,Max-Min,Mark,Unit,RMS,StdDev,Events-#Zero Crossings,Time @ Max,Time @ Min,"
                "Max-Baseline,Min-Baseline,Tmax-T1,Tmin-T1, Baseline"),
    wxTRANSLATE("Derivative;Derivative at Cursor1,Derivative at Cursor2,Max Derivative,Min Derivative,"
                "Mean Derivative,"),
    wxTRANSLATE("Integral(Area);Area wrt Baseline,Abs. Area wrt Baseline,Int-Area wrt Zero,"
                "Abs Int-Abs Area wrt Zero,Area wrt Cursors,Abs. Area wrt Cursors,"),
    wxTRANSLATE("NIBP;Systolic(V1),Mean(V2),Diastolic((3*V2-V1)/2),"),
};

// Split does not trim, so a space after a comma, as before Min Power, becomes part of the name.
const char* const SPECTRUM[] = {
    wxTRANSLATE("General;Power1,Power2,Freq1,Freq2,P2-P1,F2-F1,Max Power, Min Power,Mean Power, MaxP-MinP,"
                "Freq at Max Power,Freq at Min Power,Mean Freq.,Median Freq.,Dispersion,"),
    wxTRANSLATE("Integral(Area);Power between Cursors,"),
};

const char* const XY[] = {
    wxTRANSLATE("General;Y1,Y2,X1,X2,Y2-Y1,X2-X1,MaxY, MinY,MeanY, MaxY-MinY,MaxX,MinX,MeanX,MaxX-MinX,Length,"),
    wxTRANSLATE("Derivative; dy1/dx1,dy2/dx2,Max dy/dx,Min dy/dx,Mean dy/dx,"),
    wxTRANSLATE("Integral(Area);Area wrt Ymin,Area wrt zero,Area wrt Y1,Area Loop,"),
};

// Plain names, not split. The index is the kind that ChartFunction takes, and entry 0 is also its
// fallback.
const char* const CHART_FUNCTIONS[] = {wxTRANSLATE("V2-V1"), wxTRANSLATE("V1"),  wxTRANSLATE("V2"),
                                       wxTRANSLATE("Max"),   wxTRANSLATE("Min"), wxTRANSLATE("Mean"),
                                       wxTRANSLATE("Max-Min")};
// ChartFunction checks its argument against this constant, not the array, so a shorter array would
// be read past its end.
static_assert(std::size(CHART_FUNCTIONS) == CMeasurementLists::CHART_FUNCTION_COUNT);

const char* const CROSS_TIME[] = {wxTRANSLATE("Mean"),        wxTRANSLATE("Maximum"),     wxTRANSLATE("Minimum"),
                                  wxTRANSLATE("Time to Max"), wxTRANSLATE("Time to Min"), wxTRANSLATE("Peak Max"),
                                  wxTRANSLATE("Time to Peak")};
static_assert(std::size(CROSS_TIME) == CMeasurementLists::CROSS_TIME_COUNT);

// Each base table has one entry more than there are categories: the extra one is the end of the
// last category's id range.
static_assert(std::size(PARAMETERS) + 1 == std::size(CMeasurementLists::PARAMETER_BASES));
// Compares the number of categories only; the names inside the texts must be kept in step by hand.
static_assert(std::size(PARAMETER_HELP) == std::size(PARAMETERS));
static_assert(std::size(SPECTRUM) + 1 == std::size(CMeasurementLists::SPECTRUM_BASES));
static_assert(std::size(XY) + 1 == std::size(CMeasurementLists::XY_BASES));

struct CTexts
{
    const char* const* texts;
    int32_t count;
};

// A value outside the enumeration gives a count of 0, so loops over the result do not run.
CTexts Texts(EList list)
{
    switch (list)
    {
    case EList::Parameters: return {PARAMETERS, static_cast<int32_t>(std::size(PARAMETERS))};
    case EList::ParameterHelp: return {PARAMETER_HELP, static_cast<int32_t>(std::size(PARAMETER_HELP))};
    case EList::Spectrum: return {SPECTRUM, static_cast<int32_t>(std::size(SPECTRUM))};
    case EList::XY: return {XY, static_cast<int32_t>(std::size(XY))};
    }
    return {nullptr, 0};
}

// The text is translated whole and split afterwards, so a translation must keep the delimiters and
// the order of names, or positions no longer match the command ids.
std::vector<CMeasurementLists::CCategory> BuildCategories(EList list)
{
    const CTexts texts = Texts(list);
    std::vector<CMeasurementLists::CCategory> categories(static_cast<size_t>(texts.count));
    for (int32_t c = 0; c < texts.count; ++c)
        CMeasurementLists::Split(wxGetTranslation(texts.texts[c]), categories[static_cast<size_t>(c)].label,
                                 categories[static_cast<size_t>(c)].names);
    return categories;
}

std::vector<wxString> Translated(const char* const* texts, size_t count)
{
    std::vector<wxString> out;
    for (size_t k = 0; k < count; ++k)
        out.push_back(wxGetTranslation(texts[k]));
    return out;
}
} // namespace

int32_t CMeasurementLists::CategoryCount(EList list)
{
    return Texts(list).count;
}

const CMeasurementLists::CCategory& CMeasurementLists::Category(EList list, int32_t category)
{
    // Indexed by the numeric value of the list, so the order here must follow that of the
    // enumerators.
    static const std::array<std::vector<CCategory>, 4> lists = {
        BuildCategories(EList::Parameters), BuildCategories(EList::ParameterHelp),
        BuildCategories(EList::Spectrum), BuildCategories(EList::XY)};
    // Static because it is returned by reference: an unknown category yields an empty label and no
    // names.
    static const CCategory none;
    const std::vector<CCategory>& categories = lists[static_cast<size_t>(list)];
    if (category < 0 || static_cast<size_t>(category) >= categories.size())
        return none;
    return categories[static_cast<size_t>(category)];
}

// The help texts share the bases of the parameters, so one id finds both a name and its
// explanation.
const int32_t* CMeasurementLists::CommandBases(EList list)
{
    switch (list)
    {
    case EList::Parameters:
    case EList::ParameterHelp: return PARAMETER_BASES;
    case EList::Spectrum: return SPECTRUM_BASES;
    case EList::XY: return XY_BASES;
    }
    return PARAMETER_BASES;
}

// Ranges are half-open. With bases 100 and 122, id 105 is position 5 of the first category and 122
// opens the next. On false, category and position are left as they were.
bool CMeasurementLists::FromCommand(EList list, int32_t id, int32_t& category, int32_t& position)
{
    const int32_t* bases = CommandBases(list);
    for (int32_t c = 0; c < CategoryCount(list); ++c)
    {
        if (id >= bases[c] && id < bases[c + 1])
        {
            category = c;
            position = id - bases[c];
            return true;
        }
    }
    return false;
}

const std::vector<wxString>& CMeasurementLists::ChartFunctions()
{
    static const std::vector<wxString> names = Translated(CHART_FUNCTIONS, std::size(CHART_FUNCTIONS));
    return names;
}

// A kind out of range gives the first name, V2-V1, rather than an error.
const wxString& CMeasurementLists::ChartFunction(int32_t kind)
{
    const std::vector<wxString>& names = ChartFunctions();
    return names[static_cast<size_t>(kind >= 0 && kind < CHART_FUNCTION_COUNT ? kind : 0)];
}

const std::vector<wxString>& CMeasurementLists::CrossTimeMeasures()
{
    static const std::vector<wxString> names = Translated(CROSS_TIME, std::size(CROSS_TIME));
    return names;
}

// Both delimiters act alike; only the first one met ends the label. "NIBP;Systolic(V1),Mean(V2),"
// gives the label NIBP and two names, the final comma adding none. A text without delimiters is
// all label.
void CMeasurementLists::Split(const wxString& text, wxString& label, std::vector<wxString>& names)
{
    names.clear();
    label.clear();
    wxString piece;
    bool first = true;
    for (wxUniChar c : text)
    {
        if (c == ';' || c == ',')
        {
            // An empty piece between two delimiters is still stored as a name, which keeps the
            // positions after it unchanged.
            if (first)
                label = piece;
            else
                names.push_back(piece);
            first = false;
            piece.clear();
        }
        else
            piece += c;
    }
    // Delimiters at the very end give nothing.
    if (first)
        label = piece;
    else if (!piece.empty())
        names.push_back(piece);
}
