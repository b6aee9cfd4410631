#pragma once
// Small chart menus and dialogs that several windows share: the graph menu of a
// channel panel, the colour chooser, the panel colour of a channel's kind and the
// set-scale dialog.
#include <wx/colour.h>
#include <wx/string.h>

#include <functional>

#include "channels/ChartMenus.h"

class CAcquisitionSettings;
class CChannelUnitsSettings;
class CCompChannelSettings;
class CDisplayChannel;
class CDisplaySettings;
class CVgfDocument;
class Dspl_Channel_info;
class wxMenu;
class wxWindow;

class AppResources
{
public:
    // Command ids of the menus (the full table is CChartMenus').
    enum
    {
        ID_COPY_GRAPH = CChartMenus::ID_COPY_GRAPH,
        ID_SET_SCALE = CChartMenus::ID_SET_SCALE,
        ID_PREFERRED_SCALE = CChartMenus::ID_PREFERRED_SCALE,
        ID_ZOOM_IN = CChartMenus::ID_ZOOM_IN,
        ID_AUTOSCALE = CChartMenus::ID_AUTOSCALE,
        ID_ZOOM_OUT = CChartMenus::ID_ZOOM_OUT,
        ID_COLOUR = CChartMenus::ID_COLOUR,
        ID_INVERT = CChartMenus::ID_INVERT,
        ID_SCALE_MENU = CChartMenus::ID_SCALE_MENU,
        ID_ARTIFACT_MENU = CChartMenus::ID_ARTIFACT_MENU,
        ID_SETUP_FUNCTION = CChartMenus::ID_SETUP_FUNCTION,
        ID_ADD_FUNCTION_MENU = CChartMenus::ID_ADD_FUNCTION_MENU,
        ID_INPUT_MANAGER = CChartMenus::ID_INPUT_MANAGER,
        ID_PV_LOOP_TOOLBAR = 22226,
        ID_BP_TOOLBAR = 22247,
        ID_MIX_CHAMBER_TOOLBAR = 22279,
        ID_LAST_FUNCTION_COMMAND = 22310
    };

    // Opens the set-up of computed channel `channel` (128 or more) of the settings
    // as the function registry says (CFnSetupRegistry), editing the settings in
    // place. The definition always takes the settings' sampling speed first.
    // Document null: called from the preferences page, no raw display channel.
    static void OnFnSetup(CAcquisitionSettings* settings, int channel, wxWindow* parent, CVgfDocument* document);
    // Appends the channel-function catalogue to the menu: the positions the
    // visible-functions set shows, then a "..." submenu with the hidden ones and
    // the online-calculation result channels.
    static void BuildAddFunctionMenu(wxMenu& menu, const CDisplaySettings& display);
    // True for the command ids the Add Function menu sends.
    static bool IsAddFunctionCommand(int id);

    // ---- Menus (AppResourcesMenus.cpp), made from CChartMenus' item lists. ----
    // A new menu is the caller's to delete; a submenu goes with its parent.
    // The channel menu of a chart; the "Add Function" submenu only with display settings.
    static void BuildChannelMenu(wxMenu& menu, int kind, bool recording, bool inverted, bool mainChart,
                                 bool noQuickItems, const CDisplaySettings* display);
    static wxMenu* BuildUnitsMenu(bool inverted, bool compact);
    static wxMenu* BuildScaleMenu(bool betweenCursors);
    static wxMenu* BuildNormalizationMenu();
    static wxMenu* BuildArtifactMenu();
    static wxMenu* BuildAudioMenu();
    // "Invert" and "Copy Graph"; full adds "Color..." and the "Scale" submenu.
    static void BuildGraphMenu(wxMenu& menu, bool full, bool inverted);
    // A channel function button's menu (see CChartMenus::ChannelFunctionMenu);
    // the display settings fill the Add Function items of a computed channel.
    static wxMenu* BuildChannelFunctionMenu(const CCompChannelSettings* definition,
                                            const CChannelUnitsSettings* units, const CDisplaySettings* display);
    static wxMenu* BuildBarPanelMenu();
    // Pops the menu up over the window at the mouse; the chosen command reaches
    // the window as a menu event. A hook, when set, is shown the menu instead
    // (tests choose an item through it).
    static void PopupMenu(wxWindow& window, wxMenu& menu);
    static void SetPopupHook(std::function<void(wxWindow&, wxMenu&)> hook);
    // The Add Function menu (BuildAddFunctionMenu) popped up over the window;
    // without display settings every function is offered.
    static void PopupAddFunctionMenu(wxWindow& window, const CDisplaySettings* display);
    // The measurement parameters of the analysis, spectrum and XY windows' column menus.
    static void BuildParametersMenu(wxMenu& menu);
    static void BuildFFTParametersMenu(wxMenu& menu);
    static void BuildXYParametersMenu(wxMenu& menu);
    // Appends the items to the menu; the Add Function items only with display settings.
    static void AppendEntries(wxMenu& menu, const CMenuEntries& entries, const CDisplaySettings* display = nullptr);
    static wxMenu* MenuOf(const CMenuEntries& entries, const CDisplaySettings* display = nullptr);

    // ---- Launchers of the chart menus' dialogs ----
    // Tells the user that the window (its title) is not in this version, in the
    // plain message the function set-up dispatcher gives for such a set-up.
    static void ShowLater(wxWindow* parent, const wxString& window);
    static void ShowLaterText(wxWindow* parent, const wxString& text);
    // The input modes of a channel ("Input Manager"); the amplifier kind is the
    // units-converter type of the channel's current mode, the partner settings
    // offer their mode list (the channel's own when null). True when the user
    // confirmed: the edited modes and the chosen mode are then the channel's.
    static bool ShowInputManager(wxWindow* parent, int kind, CChannelUnitsSettings* units,
                                 CChannelUnitsSettings* partner);
    // Edits a meter entry with the meter set-up dialog (the channels offered are
    // those the parent's frame document has in use); true when the user
    // confirmed: the entry and the channel name are then set. Cancel leaves both.
    static bool ShowAddMeterDialog(wxWindow* parent, Dspl_Channel_info& meter, wxString& channelName);
    // The name of a display view ("Edit View Name Dialog", the name proposed);
    // false when the user cancels (the name is then untouched).
    static bool AskViewName(wxWindow* parent, wxString& name);
    // The document of the main frame the window belongs to; null outside one.
    static CVgfDocument* FindDocument(wxWindow* window);
    // The running program's document; null under another application object (tests).
    static CVgfDocument* ApplicationDocument();
    // "A1", "S1", "D1" or "C1" for the first analog input, output, digital
    // input and computed channel.
    static wxString GetChannelLabel(int32_t channel);
    // The colour dialog; the initial colour when the user cancels.
    static wxColour ChooseColour(wxWindow* parent, const wxColour& initial);
    // The display settings' bar colour of the channel's kind (raw, computed,
    // output, digital input); (200, 200, 255) without a channel.
    static wxColour ChannelTypeColour(const CDisplayChannel* channel);
    static void SetChannelTypeColour(wxWindow* window, const CDisplayChannel* channel);
    // False without a channel; otherwise asks for the channel's top and bottom,
    // applies them when the user accepts and returns true.
    static bool ShowChannelSetScaleDialog(wxWindow* parent, CDisplayChannel* channel);
    // A command of a chart's "Scale" submenu (Set Scale... to Zoom Out, and
    // AutoScale) on the channel; false for another id.
    static bool ApplyScaleCommand(wxWindow* parent, CDisplayChannel& channel, int id);
    // Asks for a displayed range; true with top and bottom set when the user
    // accepted two different numbers, false (both untouched) on cancel.
    static bool AskForRange(wxWindow* parent, const wxString& title, double& top, double& bottom);
    // The graph scale dialog ("Set Scale Dialog") for a chart's or an axis's
    // range: AskForRange on the two values.
    static bool ShowGraphSetScaleDialog(wxWindow* parent, double* maximum, double* minimum);
    // A number typed by the user: in the user's locale or with a decimal point.
    // False (value untouched) for anything else.
    static bool ParseUserNumber(const wxString& text, double& value);
};
