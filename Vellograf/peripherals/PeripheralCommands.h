#pragma once
// The External Devices menu's windows of their own: the Wii remote's set-up
// behind its Setup item, and the serial monitor. The frame binds the commands;
// the windows need nothing of the frame but a parent.
#include <wx/window.h>

class CDataModule;
class CSerialMonitorDialog;

// The serial monitor's menu command.
constexpr int ID_SERIAL_MONITOR = 13798;
// The Wii remote's switch among the external devices (its Enable and Setup items).
constexpr int WII_REMOTE_DEVICE = 3;

// Shows the Wii-remote set-up over the switch's state, telling whether a remote
// was found, and keeps the switch after OK; true when the user pressed OK.
bool ShowWiiSetup(wxWindow* parent, CDataModule& module);

// Opens the serial monitor over the parent, or raises the one already open.
void ShowSerialMonitor(wxWindow* parent);
// The parent's open serial monitor; null when none is open.
CSerialMonitorDialog* FindSerialMonitor(wxWindow* parent);
