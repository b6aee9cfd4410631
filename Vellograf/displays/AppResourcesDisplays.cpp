// The meter dialog that the channel menus of every floor open.
#include "shared/AppResources.h"

#include "displays/AddVoltmeterDialog.h"
#include "document/VgfDocument.h"

#include <wx/intl.h>

#include <map>

// Changes meter and channelName only after OK; on Cancel both stay as they were and the result is
// false. Without a document the title map is empty, so OK then yields channel -1 and an empty
// name.
bool AppResources::ShowAddMeterDialog(wxWindow* parent, Dspl_Channel_info& meter, wxString& channelName)
{
    std::map<int, wxString> titles;
    if (CVgfDocument* document = FindDocument(parent))
        document->GetChannelTitleMap(titles);
    CAddVoltmeterDialog dialog(parent, CAddVoltmeterDialog::ID_DIALOG, _("Add Meter Dialog"), wxDefaultPosition,
                               wxSize(400, 300), wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX);
    dialog.SetSettings(meter, titles);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    wxString title = channelName;
    // Copies the entry out of the dialog before the dialog is destroyed.
    meter = dialog.GetSettings(title);
    channelName = title;
    return true;
}
