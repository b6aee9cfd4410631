#pragma once
// Finding Wii remotes paired with this computer. The program talks to no Wii
// remote library: this interface is what the Wii-remote set-up asks, and on
// Linux the platform's finder reports that no remote is present. A driver for
// the remotes (for example on the kernel's hid-wiimote input devices) would
// come in behind this interface.
#include <wx/string.h>

#include <memory>
#include <vector>

class CWiiRemoteFinder
{
public:
    virtual ~CWiiRemoteFinder() = default;
    // Display names of the remotes present; empty when there is none.
    virtual std::vector<wxString> FindRemotes() = 0;
};

// The finder the program uses; safe from any thread.
std::shared_ptr<CWiiRemoteFinder> GetWiiRemoteFinder();
// Tests may put a finder of their own in place; null restores the platform's.
void SetWiiRemoteFinderOverride(std::shared_ptr<CWiiRemoteFinder> finder);
