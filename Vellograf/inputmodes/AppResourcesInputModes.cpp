// The input-mode dialogs that the channel menus of every floor open.
#include "shared/AppResources.h"

#include "channels/ChannelUnitsSettings.h"
#include "channels/ChartMenus.h"
#include "inputmodes/InputManager551Bio.h"
#include "inputmodes/InputManagerKQW.h"

#include <wx/intl.h>

namespace
{
// Runs the dialog on the source's list; on OK the edits go to both settings.
template <class Dialog>
bool RunInputManager(wxWindow* parent, int kind, CChannelUnitsSettings& units, CChannelUnitsSettings& source)
{
    Dialog dialog(parent, CInputManagerFrame::ID_INPUT_MANAGER, _("Input Manager"), wxDefaultPosition,
                  wxSize(400, 300), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
    dialog.SetInputModes(source.GetModes(), units.GetModeIndex(), kind);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    dialog.GetInputModes(units, source);
    return true;
}
} // namespace

bool AppResources::ShowInputManager(wxWindow* parent, int kind, CChannelUnitsSettings* units,
                                    CChannelUnitsSettings* partner)
{
    if (!units)
        return false;
    CChannelUnitsSettings* source = partner ? partner : units;
    if (kind != CInputManagerKQW::KQW_CONVERTER)
        return RunInputManager<CInputManager551Bio>(parent, kind, *units, *source);
    // The partner's list serves only when it is a bio-potential channel too.
    if (CChartMenus::ConverterType(*source) != CInputManagerKQW::KQW_CONVERTER)
        source = units;
    return RunInputManager<CInputManagerKQW>(parent, kind, *units, *source);
}
