/*
 * Opens two windows in different ways: the Wii set-up is modal and its answer goes to the data
 * module, while the serial monitor is modeless and is looked up among the parent's children, so no
 * pointer to it is kept.
 */
#include "peripherals/PeripheralCommands.h"

#include "datamodule/DataModule.h"
#include "peripherals/SerialMonitorDialog.h"
#include "peripherals/WiiSetupDialog.h"
#include "platform/wii/WiiRemoteFinder.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>

bool ShowWiiSetup(wxWindow* parent, CDataModule& module)
{
    const std::vector<wxString> remotes = GetWiiRemoteFinder()->FindRemotes();
    CWiiSetupDialog dialog(parent);
    // Only the first remote found is named; an empty name makes the dialog say that there is none.
    dialog.SetSettings(remotes.empty() ? wxString() : remotes.front(), module.GetOptionFlag(WII_REMOTE_DEVICE));
    if (dialog.ShowModal() != wxID_OK)
        return false;
    bool enable = false;
    dialog.GetSettings(enable);
    // The device list is the worker's while it records: the switch waits.
    if (enable != module.GetOptionFlag(WII_REMOTE_DEVICE) && module.ToggleExternalDevice(WII_REMOTE_DEVICE) != enable)
        wxMessageBox(_("Stop recording before switching the Wii remote on or off."), CWiiSetupDialog::DefaultTitle(),
                     wxOK | wxICON_INFORMATION, parent);
    return true;
}

CSerialMonitorDialog* FindSerialMonitor(wxWindow* parent)
{
    if (!parent)
        return nullptr;
    // A monitor already being deleted is passed over, so a new one opens instead of a vanishing
    // one being raised.
    for (wxWindow* child : parent->GetChildren())
        if (auto* monitor = dynamic_cast<CSerialMonitorDialog*>(child); monitor && !monitor->IsBeingDeleted())
            return monitor;
    return nullptr;
}

void ShowSerialMonitor(wxWindow* parent)
{
    if (CSerialMonitorDialog* open = FindSerialMonitor(parent))
    {
        open->Raise();
        return;
    }
    (new CSerialMonitorDialog(parent))->Show();
}
