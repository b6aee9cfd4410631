#pragma once
// What the context menus of the charts, the measurement grids and the result
// bars hold, item by item, before a toolkit menu is made of it: the windows
// build their menus from these lists, and the command ids are the ones their
// handlers know. What does not apply to a channel or window is left out, never
// disabled. Labels are translated, except those taken from the constant lists
// (measurement lists, function catalogue, a channel's option list).
#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "analysis/MeasurementLists.h"

class CChannelUnitsSettings;
class CCompChannelSettings;

struct CMenuEntry
{
    enum class EKind
    {
        Item,
        Check,
        Separator,
        Submenu,
        // Stands for the items of the "Add Function" menu, built where the
        // display settings are known.
        AddFunctionItems
    };
    EKind kind = EKind::Item;
    int32_t id = 0;
    wxString label;
    wxString help;
    bool checked = false;
    std::vector<CMenuEntry> items; // a submenu's
};
using CMenuEntries = std::vector<CMenuEntry>;

class CChartMenus
{
public:
    enum : int32_t
    {
        ID_COPY_GRAPH = 11107,
        // The journal commands of the analysis and scope windows' charts (the
        // frame handles them for the channel whose menu was opened).
        ID_ADD_CH_DATA_TO_JOURNAL = 11108,
        ID_ADD_ALL_DATA_TO_JOURNAL = 11109,
        ID_ADD_TITLE_TO_JOURNAL = 11110,
        ID_NORMALIZATION_ADD_POINT = 11162,
        ID_NORMALIZATION_CALCULATE = 11163,
        ID_UNITS_SIMPLE = 11216,
        ID_UNITS_ADVANCED = 11217,
        ID_UNITS_SET_OFFSET = 11218,
        ID_UNITS_OFF = 11219,
        ID_SET_SCALE = 11221,
        ID_PREFERRED_SCALE = 11222,
        ID_ZOOM_IN = 11223,
        ID_AUTOSCALE = 11224,
        ID_AUTOSCALE_CURSORS = 11225,
        ID_ZOOM_OUT = 11226,
        ID_HIDE = 11227,
        ID_MINIMIZE = 11228,
        ID_RESTORE_SIZE = 11229,
        ID_DELETE = 11230,
        ID_TITLE = 11231,
        ID_COLOUR = 11232,
        ID_INVERT = 11233,
        ID_ADD_ARTIFACT = 11234,
        ID_REMOVE_ARTIFACT = 11235,
        ID_ADD_ARTIFACT_ALL = 11236,
        ID_REMOVE_ARTIFACT_ALL = 11237,
        ID_AUTO_ADD_ARTIFACTS = 11238,
        ID_DELETE_ALL_ARTIFACTS = 11239,
        ID_FIRST_CHART_FUNCTION = 11240, // + value kind, to 11246
        ID_ADD_METER = 11511,
        ID_UNITS_MENU = 11515,
        ID_SCALE_MENU = 11516,
        ID_ADD_FUNCTION_MENU = 11517,
        ID_NORMALIZATION_MENU = 11518,
        ID_ARTIFACT_MENU = 11519,
        ID_AUDIO_MENU = 11520,
        ID_PLAY_AUDIO = 11521,
        ID_EXPORT_WAV = 11522,
        ID_SETUP_FUNCTION = 11524,
        ID_INPUT_MANAGER = 11525,
        ID_FIRST_OPTION = 11526, // + option position
        ID_LAST_OPTION = 11550,  // the handlers' last option command
        ID_CALCULATIONS_MENU = 13485,
        ID_CALC_SPIROMETRY = 13486,
        ID_CALC_ECG = 13487,
        ID_CALC_BLOOD_PRESSURE = 13488,
        ID_CALC_PEAK_ANALYSIS = 13489,
        ID_BAR_SETUP = 13598,
        ID_BAR_AUTOSIZE = 13599,
        ID_BAR_FONT_SIZE = 13600
    };
    // Channel kinds of a display channel.
    static constexpr int32_t KIND_COMPUTED = 3;

    // A chart's channel menu. addFunction: an "Add Function" submenu is wanted
    // (the display settings are there to fill it).
    static CMenuEntries ChannelMenu(int32_t kind, bool recording, bool inverted, bool mainChart, bool noQuickItems,
                                    bool addFunction);
    // Compact: without the value kinds and "Add Meter" (the channel menu's submenu).
    static CMenuEntries UnitsMenu(bool inverted, bool compact);
    static CMenuEntries ScaleMenu(bool betweenCursors);
    static CMenuEntries NormalizationMenu();
    static CMenuEntries ArtifactMenu();
    static CMenuEntries AudioMenu();
    // "Add Ch. Data to Journal", "Add Title to Journal" and "Add All Data to
    // Journal" (their accelerators shown behind a tab).
    static CMenuEntries JournalMenu();
    // The "Calculations" submenu of an analysis window's chart: the advanced
    // calculations of the chart's channel.
    static CMenuEntries CalculationsMenu();
    // Full: with "Color..." and the scale submenu.
    static CMenuEntries GraphMenu(bool full, bool inverted);
    // The function button's menu: a computed channel's set-up and the Add
    // Function items, or a channel's input-mode options; empty with neither.
    static CMenuEntries ChannelFunctionMenu(const CCompChannelSettings* definition,
                                            const CChannelUnitsSettings* units);
    static CMenuEntries BarPanelMenu();
    // One submenu per category of a measurement parameter list (id base c, the
    // names as items, the long names as help texts for the parameters); the
    // parameter list ends with a separator and "Parameters".
    static CMenuEntries ParametersMenu(CMeasurementLists::EList list);

    // The units-converter type of the channel's hardware in its current mode (0 without).
    static int32_t ConverterType(const CChannelUnitsSettings& units);
};
