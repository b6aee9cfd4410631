/*
 * Describes context menus as plain data: each public function returns a fresh list of entries,
 * nested by value for submenus, from which a window builds its toolkit menu. Small local helpers
 * fill in one entry each, and the public functions put these together, calling one another where
 * one menu sits inside another. All choices come from the arguments, so no state is kept between
 * calls. Labels are translated while a list is built, so a list has to be built again to follow a
 * change of language.
 */
#include "channels/ChartMenus.h"

#include "analysis/CompChannelSettings.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/HardwareChannel.h"

#include <wx/intl.h>

namespace
{
using EKind = CMenuEntry::EKind;

CMenuEntry Item(int32_t id, const wxString& label, const wxString& help = wxString())
{
    CMenuEntry e;
    e.id = id;
    e.label = label;
    e.help = help;
    return e;
}

// Starts as a plain item and then changes the kind. The tick is a snapshot of the state at the
// moment the list is built.
CMenuEntry Check(int32_t id, const wxString& label, bool checked)
{
    CMenuEntry e = Item(id, label);
    e.kind = EKind::Check;
    e.checked = checked;
    return e;
}

CMenuEntry Separator()
{
    CMenuEntry e;
    e.kind = EKind::Separator;
    e.id = -2; // the toolkit's separator id
    return e;
}

// The child list is taken by value and moved in, so a list made for the call is handed over and
// not copied once more.
CMenuEntry Submenu(int32_t id, const wxString& label, CMenuEntries items)
{
    CMenuEntry e = Item(id, label);
    e.kind = EKind::Submenu;
    e.items = std::move(items);
    return e;
}

// Only the kind is set: the id stays 0 and the label empty, so code that builds the toolkit menu
// has to look at the kind before it uses either.
CMenuEntry AddFunctionItems()
{
    CMenuEntry e;
    e.kind = EKind::AddFunctionItems;
    return e;
}
} // namespace

// Recording removes the entries that change or rearrange the chart. With recording and
// noQuickItems true and a chart that is not the main one, only Invert and Scale remain.
CMenuEntries CChartMenus::ChannelMenu(int32_t kind, bool recording, bool inverted, bool mainChart,
                                      bool noQuickItems, bool addFunction)
{
    CMenuEntries m;
    if (!noQuickItems)
    {
        m.push_back(Item(ID_AUTOSCALE, _("AutoScale")));
        if (addFunction)
            m.push_back(Submenu(ID_ADD_FUNCTION_MENU, _("Add Function"), {AddFunctionItems()}));
        m.push_back(Separator());
    }
    m.push_back(Check(ID_INVERT, _("Invert"), inverted));
    if (!recording)
    {
        m.push_back(Item(ID_COPY_GRAPH, _("Copy Graph")));
        m.push_back(Item(ID_HIDE, _("Hide")));
        m.push_back(Item(ID_MINIMIZE, _("Minimize")));
        m.push_back(Item(ID_RESTORE_SIZE, _("Restore Size")));
        if (kind == KIND_COMPUTED)
            m.push_back(Item(ID_DELETE, _("Delete")));
        m.push_back(Item(ID_TITLE, _("Title") + wxS("...")));
        m.push_back(Item(ID_COLOUR, _("Color...")));
        // The compact list has its own Invert entry with the same id and tick, so both places send
        // one command.
        m.push_back(Submenu(ID_UNITS_MENU, _("Units"), UnitsMenu(inverted, true)));
    }
    m.push_back(Submenu(ID_SCALE_MENU, _("Scale"), ScaleMenu(mainChart)));
    // Each group brings its separator in front of it, so the menu does not end on a separator when
    // the groups are left out.
    if (mainChart && !recording)
    {
        m.push_back(Separator());
        m.push_back(Submenu(ID_NORMALIZATION_MENU, _("Normalization"), NormalizationMenu()));
        m.push_back(Separator());
        m.push_back(Submenu(ID_ARTIFACT_MENU, _("Artifact"), ArtifactMenu()));
        m.push_back(Separator());
        m.push_back(Submenu(ID_AUDIO_MENU, _("Audio"), AudioMenu()));
    }
    return m;
}

CMenuEntries CChartMenus::UnitsMenu(bool inverted, bool compact)
{
    CMenuEntries m;
    if (!compact)
    {
        const std::vector<wxString>& kinds = CMeasurementLists::ChartFunctions();
        // The list position is the command: the name at position 2 gets 11240 + 2 = 11242, so
        // reordering the names changes which command each of them sends.
        for (size_t k = 0; k < kinds.size(); ++k)
            m.push_back(Item(ID_FIRST_CHART_FUNCTION + static_cast<int32_t>(k), kinds[k]));
        m.push_back(Item(ID_ADD_METER, _("Add Meter")));
        m.push_back(Separator());
    }
    m.push_back(Check(ID_INVERT, _("Invert"), inverted));
    m.push_back(Item(ID_UNITS_SIMPLE, _("Simple")));
    m.push_back(Item(ID_UNITS_ADVANCED, _("Advanced")));
    m.push_back(Item(ID_UNITS_SET_OFFSET, _("Set Offset...")));
    m.push_back(Item(ID_UNITS_OFF, _("Off (all blocks)")));
    return m;
}

CMenuEntries CChartMenus::ScaleMenu(bool betweenCursors)
{
    CMenuEntries m = {Item(ID_SET_SCALE, _("Set Scale...")), Item(ID_PREFERRED_SCALE, _("Preferred Scale")),
                      Item(ID_ZOOM_IN, _("Zoom In")), Item(ID_AUTOSCALE, _("AutoScale"))};
    // Entries appear in list order, so this one has to be added here to stand between AutoScale
    // and Zoom Out.
    if (betweenCursors)
        m.push_back(Item(ID_AUTOSCALE_CURSORS, _("AutoScale Between Cursors")));
    m.push_back(Item(ID_ZOOM_OUT, _("Zoom Out")));
    return m;
}

CMenuEntries CChartMenus::NormalizationMenu()
{
    return {Item(ID_NORMALIZATION_ADD_POINT, _("Add Point")), Item(ID_NORMALIZATION_CALCULATE, _("Calculate"))};
}

CMenuEntries CChartMenus::ArtifactMenu()
{
    return {Item(ID_ADD_ARTIFACT, _("Add Artifact Region to Channel")),
            Item(ID_ADD_ARTIFACT_ALL, _("Add Artifact Region to All Channels")),
            Item(ID_REMOVE_ARTIFACT, _("Remove Artifact Region from Channel")),
            Item(ID_REMOVE_ARTIFACT_ALL, _("Remove Artifact Region from All Channels")),
            Separator(),
            Item(ID_AUTO_ADD_ARTIFACTS, _("Auto. Add Artifact Region to Channel...")),
            Separator(),
            Item(ID_DELETE_ALL_ARTIFACTS, _("Delete All Marked Artifacts"))};
}

CMenuEntries CChartMenus::AudioMenu()
{
    return {Item(ID_PLAY_AUDIO, _("Play Audio")), Item(ID_EXPORT_WAV, _("Export Wav File"))};
}

CMenuEntries CChartMenus::JournalMenu()
{
    return {Item(ID_ADD_CH_DATA_TO_JOURNAL, _("Add Ch. Data to Journal")),
            Item(ID_ADD_TITLE_TO_JOURNAL, _("Add Title to Journal \tCtrl+T")),
            Item(ID_ADD_ALL_DATA_TO_JOURNAL, _("Add All Data to Journal \tCtrl+D"))};
}

CMenuEntries CChartMenus::CalculationsMenu()
{
    return {Submenu(ID_CALCULATIONS_MENU, _("Calculations"),
                    {Item(ID_CALC_SPIROMETRY, _("Spirometry")), Item(ID_CALC_ECG, _("ECG")),
                     Item(ID_CALC_BLOOD_PRESSURE, _("Blood Pressure")),
                     Item(ID_CALC_PEAK_ANALYSIS, _("Peak Analysis"))})};
}

CMenuEntries CChartMenus::GraphMenu(bool full, bool inverted)
{
    CMenuEntries m = {Check(ID_INVERT, _("Invert"), inverted), Item(ID_COPY_GRAPH, _("Copy Graph"))};
    if (full)
    {
        m.push_back(Item(ID_COLOUR, _("Color...")));
        m.push_back(Submenu(ID_SCALE_MENU, _("Scale"), ScaleMenu(false)));
    }
    return m;
}

int32_t CChartMenus::ConverterType(const CChannelUnitsSettings& units)
{
    // The 0 for a channel without hardware lies outside the range that ChannelFunctionMenu tests,
    // so such a channel gets no Input Manager entry.
    const CHardwareChannel* hardware = units.GetHardwareChannel();
    return hardware ? hardware->GetModeConverterType() : 0;
}

// A definition takes precedence: when both pointers are given, the units are not looked at. Either
// may be null.
CMenuEntries CChartMenus::ChannelFunctionMenu(const CCompChannelSettings* definition,
                                              const CChannelUnitsSettings* units)
{
    CMenuEntries m;
    if (definition)
    {
        // Derivative and EEG have nothing to set up.
        if (definition->m_functionType != 3 && definition->m_functionType != 12)
        {
            m.push_back(Item(ID_SETUP_FUNCTION, _("Setup Function")));
            m.push_back(Separator());
        }
        m.push_back(AddFunctionItems());
        return m;
    }
    if (!units)
        return m;
    const wxArrayString& options = units->GetOptionNames();
    // Option p is mode p - 1; position 0 is "Off".
    const int32_t checked = units->GetModeIndex() + 1;
    // Mode index -1 ticks position 0, and mode index 2 ticks position 3, whose id is 11526 + 3 =
    // 11529. An index that matches no position leaves every option unticked. The ids up to
    // ID_LAST_OPTION cover positions 0 to 24.
    for (size_t p = 0; p < options.size(); ++p)
        m.push_back(Check(ID_FIRST_OPTION + static_cast<int32_t>(p), options[p],
                          static_cast<int32_t>(p) == checked));
    const int32_t converter = ConverterType(*units);
    if (converter >= 1 && converter <= 99)
    {
        m.push_back(Separator());
        m.push_back(Item(ID_INPUT_MANAGER, _("Input Manager")));
    }
    return m;
}

CMenuEntries CChartMenus::BarPanelMenu()
{
    return {Item(ID_BAR_SETUP, _("Setup")), Item(ID_BAR_AUTOSIZE, _("AutoSize")),
            Item(ID_BAR_FONT_SIZE, _("Set Font Size"))};
}

CMenuEntries CChartMenus::ParametersMenu(CMeasurementLists::EList list)
{
    using Lists = CMeasurementLists;
    CMenuEntries m;
    // The bases run parallel to the categories, one first id for each. They have to lie far enough
    // apart that the items of one category do not reach the ids of the next.
    const int32_t* bases = Lists::CommandBases(list);
    for (int32_t c = 0; c < Lists::CategoryCount(list); ++c)
    {
        const Lists::CCategory& category = Lists::Category(list, c);
        // The long names are the short names' help, piece by piece; a missing one is empty.
        const std::vector<wxString> none;
        // Help is matched by category and by position, so both lists have to keep the same order.
        // The named empty vector gives the reference something to bind to for the other lists.
        const std::vector<wxString>& help =
            list == Lists::EList::Parameters ? Lists::Category(Lists::EList::ParameterHelp, c).names : none;
        CMenuEntries items;
        for (size_t k = 0; k < category.names.size(); ++k)
            items.push_back(Item(bases[c] + static_cast<int32_t>(k), category.names[k],
                                 k < help.size() ? help[k] : wxString()));
        // The submenu has the same id as its first item, since both start at the base of the
        // category.
        m.push_back(Submenu(bases[c], category.label, std::move(items)));
    }
    if (list == Lists::EList::Parameters)
    {
        m.push_back(Separator());
        m.push_back(Item(Lists::ID_PARAMETERS, _("Parameters")));
    }
    return m;
}
