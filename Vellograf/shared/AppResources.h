#pragma once
// Small chart menus and dialogs that several windows share: the graph menu of a
// channel panel, the colour chooser, the panel colour of a channel's kind and the
// set-scale dialog.
#include <wx/colour.h>
#include <wx/string.h>

class CAcquisitionSettings;
class CDisplayChannel;
class CDisplaySettings;
class CVgfDocument;
class wxMenu;
class wxWindow;

class AppResources
{
public:
    // Command ids of the graph menu.
    enum
    {
        ID_COPY_GRAPH = 11107,
        ID_SET_SCALE = 11221,
        ID_PREFERRED_SCALE = 11222,
        ID_ZOOM_IN = 11223,
        ID_AUTOSCALE = 11224,
        ID_ZOOM_OUT = 11226,
        ID_COLOUR = 11232,
        ID_INVERT = 11233,
        ID_SCALE_MENU = 11516,
        ID_ARTIFACT_MENU = 11519,
        ID_SETUP_FUNCTION = 11524,
        ID_ADD_FUNCTION_MENU = 11525,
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

    // Appends "Invert" (checked when inverted), "Copy Graph", "Color..." (only
    // with the colour item) and the "Scale" submenu.
    static void BuildGraphMenu(wxMenu& menu, bool colourItem, bool inverted);
    // A new menu of the six artifact commands (ids 11234 to 11239, the main chart
    // panel's); the caller owns it.
    static wxMenu* BuildArtifactMenu();
    // The colour dialog; the initial colour when the user cancels.
    static wxColour ChooseColour(wxWindow* parent, const wxColour& initial);
    // The display settings' bar colour of the channel's kind (raw, computed,
    // output, digital input); (200, 200, 255) without a channel.
    static wxColour ChannelTypeColour(const CDisplayChannel* channel);
    static void SetChannelTypeColour(wxWindow* window, const CDisplayChannel* channel);
    // False without a channel; otherwise asks for the channel's top and bottom,
    // applies them when the user accepts and returns true.
    static bool ShowChannelSetScaleDialog(wxWindow* parent, CDisplayChannel* channel);
    // Asks for a displayed range; true with top and bottom set when the user
    // accepted two different numbers, false (both untouched) on cancel.
    static bool AskForRange(wxWindow* parent, const wxString& title, double& top, double& bottom);
    // A number typed by the user: in the user's locale or with a decimal point.
    // False (value untouched) for anything else.
    static bool ParseUserNumber(const wxString& text, double& value);
};
