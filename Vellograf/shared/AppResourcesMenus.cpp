// The chart, graph, result-bar and measurement-parameter menus: toolkit menus
// made from the item lists of CChartMenus. A builder only builds; the caller
// pops the menu up and handles its commands.
#include "shared/AppResources.h"

#include "channels/ChartMenus.h"
#include "channels/DisplaySettings.h"

#include <wx/menu.h>
#include <wx/window.h>

namespace
{
// Holds the one hook shared by the whole program. Returning a reference lets SetPopupHook assign
// through it, and the local static is constructed on first use, whatever the order in which other
// globals are set up.
std::function<void(wxWindow&, wxMenu&)>& PopupHook()
{
    static std::function<void(wxWindow&, wxMenu&)> hook;
    return hook;
}
} // namespace

// Adds the entries in list order after whatever the menu already holds, calling itself for
// submenus.
void AppResources::AppendEntries(wxMenu& menu, const CMenuEntries& entries, const CDisplaySettings* display)
{
    for (const CMenuEntry& e : entries)
    {
        switch (e.kind)
        {
        case CMenuEntry::EKind::Item: menu.Append(e.id, e.label, e.help); break;
        case CMenuEntry::EKind::Check:
            menu.AppendCheckItem(e.id, e.label, e.help);
            // The check mark is set by id, so the item must be in the menu first.
            menu.Check(e.id, e.checked);
            break;
        case CMenuEntry::EKind::Separator: menu.AppendSeparator(); break;
        case CMenuEntry::EKind::Submenu:
        {
            // The display settings go down with the recursion, so Add Function items inside a
            // submenu are filled too. Once appended, the submenu belongs to its parent and must
            // not be deleted separately.
            auto* sub = new wxMenu;
            AppendEntries(*sub, e.items, display);
            menu.Append(e.id, e.label, sub, e.help);
            break;
        }
        case CMenuEntry::EKind::AddFunctionItems:
            if (display)
                BuildAddFunctionMenu(menu, *display);
            break;
        }
    }
}

wxMenu* AppResources::MenuOf(const CMenuEntries& entries, const CDisplaySettings* display)
{
    auto* menu = new wxMenu;
    AppendEntries(*menu, entries, display);
    return menu;
}

void AppResources::BuildChannelMenu(wxMenu& menu, int kind, bool recording, bool inverted, bool mainChart,
                                    bool noQuickItems, const CDisplaySettings* display)
{
    // The display settings are used twice: their presence tells ChannelMenu whether to offer the
    // Add Function entry, and the pointer lets AppendEntries fill it.
    AppendEntries(menu,
                  CChartMenus::ChannelMenu(kind, recording, inverted, mainChart, noQuickItems, display != nullptr),
                  display);
}

wxMenu* AppResources::BuildUnitsMenu(bool inverted, bool compact)
{
    return MenuOf(CChartMenus::UnitsMenu(inverted, compact));
}

wxMenu* AppResources::BuildScaleMenu(bool betweenCursors)
{
    return MenuOf(CChartMenus::ScaleMenu(betweenCursors));
}

wxMenu* AppResources::BuildNormalizationMenu()
{
    return MenuOf(CChartMenus::NormalizationMenu());
}

wxMenu* AppResources::BuildArtifactMenu()
{
    return MenuOf(CChartMenus::ArtifactMenu());
}

wxMenu* AppResources::BuildAudioMenu()
{
    return MenuOf(CChartMenus::AudioMenu());
}

void AppResources::BuildGraphMenu(wxMenu& menu, bool full, bool inverted)
{
    AppendEntries(menu, CChartMenus::GraphMenu(full, inverted));
}

wxMenu* AppResources::BuildChannelFunctionMenu(const CCompChannelSettings* definition,
                                               const CChannelUnitsSettings* units, const CDisplaySettings* display)
{
    return MenuOf(CChartMenus::ChannelFunctionMenu(definition, units), display);
}

void AppResources::PopupMenu(wxWindow& window, wxMenu& menu)
{
    // With a hook set, nothing is shown on screen and the window gets no menu event from here; the
    // hook acts in place of the user.
    if (PopupHook())
        PopupHook()(window, menu);
    else
        window.PopupMenu(&menu);
}

void AppResources::SetPopupHook(std::function<void(wxWindow&, wxMenu&)> hook)
{
    // An empty function removes the hook and brings the real popup back.
    PopupHook() = std::move(hook);
}

void AppResources::PopupAddFunctionMenu(wxWindow& window, const CDisplaySettings* display)
{
    // Default settings stand in when the caller has none.
    const CDisplaySettings every;
    wxMenu menu;
    BuildAddFunctionMenu(menu, display ? *display : every);
    // The menu lives on the stack, which works because wxWindow::PopupMenu returns after the menu
    // has closed. A hook must likewise not keep the reference beyond its call.
    PopupMenu(window, menu);
}

wxMenu* AppResources::BuildBarPanelMenu()
{
    return MenuOf(CChartMenus::BarPanelMenu());
}

void AppResources::BuildParametersMenu(wxMenu& menu)
{
    // The three parameter builders differ in the measurement list they name; a new kind of column
    // menu needs its own list value.
    AppendEntries(menu, CChartMenus::ParametersMenu(CMeasurementLists::EList::Parameters));
}

void AppResources::BuildFFTParametersMenu(wxMenu& menu)
{
    AppendEntries(menu, CChartMenus::ParametersMenu(CMeasurementLists::EList::Spectrum));
}

void AppResources::BuildXYParametersMenu(wxMenu& menu)
{
    AppendEntries(menu, CChartMenus::ParametersMenu(CMeasurementLists::EList::XY));
}
