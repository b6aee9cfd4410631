// The eye tracker's address as the working folder keeps it (a host line and a
// port line, "^"-separated), read when the eye tracker is attached; then
// written and read back, which must give the same address.
#include "FuzzSupport.h"

#include "peripherals/EyeTrackerSession.h"

#include "computed/GazePointData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    using vgf::fuzz::CFuzzFolder;
    CGazeDisplaySettings& settings = CGazePointData::DisplaySettings();
    settings.tracker_host = wxS("127.0.0.1");
    settings.tracker_port = CGazeDisplaySettings::DEFAULT_TRACKER_PORT;
    const wxString folder = CFuzzFolder::Get().WorkPath();
    CFuzzFolder::Get().WriteInput(CEyeTrackerSession::ADDRESS_FILE, data, size);
    CEyeTrackerSession::LoadAddress(wxString::FromUTF8(CFuzzFolder::Get().Input().string()));
    const wxString host = settings.tracker_host;
    const int port = settings.tracker_port;
    if (host.empty() || host.length() > 255)
        vgf::fuzz::Fail("a host of " + std::to_string(host.length()) + " characters");
    if (port < 1 || port > 65535)
        vgf::fuzz::Fail("a port outside 1 to 65535: " + std::to_string(port));
    if (!CEyeTrackerSession::SaveAddress(folder))
        vgf::fuzz::Fail("the address could not be written");
    settings.tracker_host = wxS("127.0.0.1");
    settings.tracker_port = CGazeDisplaySettings::DEFAULT_TRACKER_PORT;
    CEyeTrackerSession::LoadAddress(folder);
    if (settings.tracker_host != host || settings.tracker_port != port)
        vgf::fuzz::Fail("the address read back differs: \"" + settings.tracker_host.utf8_string() + "\" port " +
                        std::to_string(settings.tracker_port) + " for \"" + host.utf8_string() + "\" port " +
                        std::to_string(port));
    vgf::fuzz::AfterCall();
    return 0;
}
