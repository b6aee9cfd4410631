#pragma once
// What the ANT+ devices need of the program around them: the user's network
// key and the set-up dialog. The application installs one; without it there
// is no key (so no ANT+ device) and no dialog.
#include <wx/string.h>

#include "devices/ant/AntPlusNetworkKey.h"

class IAntPlusHost
{
public:
    virtual ~IAntPlusHost() = default;
    // The key the user entered; false when there is none.
    virtual bool GetNetworkKey(AntNetworkKey& key) = 0;
    // The set-up of one device: label shown by the Enable box, the stick's
    // port and the on switch, both in and out; true when the user confirmed
    // (only then are port and enabled changed).
    virtual bool EditDevice(const wxString& label, int& port, bool& enabled) = 0;
};
