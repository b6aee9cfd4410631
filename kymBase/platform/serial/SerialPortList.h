#pragma once
// The serial ports present on this computer, found from the device folder and
// the kernel's tty class in sysfs without opening any of them: opening a port
// raises DTR, which resets many microcontroller boards.
//
// Ports carry numbers so that a setting can name one: ttyS0 to ttyS63 are 1 to
// 64, ttyUSB0 to ttyUSB63 are 65 to 128 and ttyACM0 to ttyACM63 are 129 to 192.
// A number stays with its device while other devices come and go.
#include <wx/string.h>

#include <vector>

struct SSerialPortEntry
{
    int number = 0;     // 0 when the device's index lies beyond the numbered range
    wxString name;      // the device's name, e.g. "ttyUSB0"
    wxString path;      // the device node, e.g. "/dev/ttyUSB0"
};

// The ports present, ordered by number (ttyS, then ttyUSB, then ttyACM, each by
// index). A ttyS port counts only when sysfs reports a UART behind it (its
// "type" is not 0): the kernel makes ttyS nodes for absent UARTs too. Without a
// tty class folder every device node of the three families counts. The folders
// are parameters so that a test can lay out its own.
std::vector<SSerialPortEntry> FindSerialPorts(const wxString& deviceFolder = wxS("/dev"),
                                              const wxString& ttyClassFolder = wxS("/sys/class/tty"));

// The device name of a port number ("ttyUSB0" for 65); empty outside the numbered range.
wxString GetSerialPortDeviceName(int number);
// The number of a device name or path; 0 when it is none of the numbered ports.
int GetSerialPortNumber(const wxString& nameOrPath);
