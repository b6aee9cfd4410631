#pragma once
// Small chart menus and dialogs that several windows share: the graph menu of a
// channel panel, the colour chooser, the panel colour of a channel's kind and the
// set-scale dialog.
#include <wx/colour.h>
#include <wx/string.h>

class CDisplayChannel;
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
        ID_ARTIFACT_MENU = 11519
    };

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
