#pragma once
// The constant lists of measurements the windows offer and the engines compute
// by position: the measurement parameters of the analysis, spectrum and XY
// windows (a category and a position in it), the value kinds of a channel's
// value display and the measurements of a cross-time channel. Positions are
// stored in settings files and read back by the computing code: never reorder.
//
// A category text is its label, ";", then the names separated by ","; both
// delimiters split alike, a piece keeps its blanks and delimiters at the very
// end give nothing.
#include <cstdint>
#include <vector>

#include <wx/string.h>

class CMeasurementLists
{
public:
    enum class EList
    {
        Parameters,    // short names: column labels and menu items
        ParameterHelp, // the long names of the same parameters, the items' help texts
        Spectrum,
        XY
    };

    struct CCategory
    {
        wxString label;
        std::vector<wxString> names;
    };

    // The command ids of the parameter menus: category c takes the ids from
    // base c to base c + 1 - 1; the last base is the bound of the list.
    static constexpr int32_t PARAMETER_BASES[5] = {20116, 20217, 20317, 20417, 20818};
    static constexpr int32_t SPECTRUM_BASES[3] = {21524, 21725, 22226};
    static constexpr int32_t XY_BASES[4] = {20820, 20921, 21021, 21522};
    // "Parameters" of the parameter menu (the analysis window's parameter set-up).
    static constexpr int32_t ID_PARAMETERS = 20115;

    // Value kinds of a channel's value display, positions of ChartFunctions().
    enum EChartFunction : int32_t
    {
        CHART_V2_MINUS_V1,
        CHART_V1,
        CHART_V2,
        CHART_MAX,
        CHART_MIN,
        CHART_MEAN,
        CHART_MAX_MINUS_MIN,
        CHART_FUNCTION_COUNT
    };
    // What a cross-time channel measures in a window, positions of CrossTimeMeasures().
    enum ECrossTime : int32_t
    {
        CROSS_MEAN,
        CROSS_MAXIMUM,
        CROSS_MINIMUM,
        CROSS_TIME_TO_MAX,
        CROSS_TIME_TO_MIN,
        CROSS_PEAK_MAX,
        CROSS_TIME_TO_PEAK,
        CROSS_TIME_COUNT
    };

    static int32_t CategoryCount(EList list);
    // Category `category` of the list (translated); an empty one outside it.
    static const CCategory& Category(EList list, int32_t category);
    // The list's command-id bases (CategoryCount + 1 values, the bound last);
    // the help list has those of the parameters.
    static const int32_t* CommandBases(EList list);
    // The category and name position a command id of the list stands for
    // (base c <= id < base c + 1, position = id - base c); false outside the list.
    // The position may lie beyond the category's names.
    static bool FromCommand(EList list, int32_t id, int32_t& category, int32_t& position);

    // The seven value kinds of a value display ("V2-V1" first), translated.
    static const std::vector<wxString>& ChartFunctions();
    // Name of value kind `kind`; kinds outside the list give the first.
    static const wxString& ChartFunction(int32_t kind);
    // The seven cross-time measurements ("Mean" first), translated.
    static const std::vector<wxString>& CrossTimeMeasures();

    // Splits a category text (or a catalogue entry) into its label and names.
    static void Split(const wxString& text, wxString& label, std::vector<wxString>& names);
};
