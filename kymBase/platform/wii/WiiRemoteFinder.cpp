/*
 * Hands out the finder set as override, or else one shared finder that lists no remotes; a mutex
 * guards the override.
 */
#include "platform/wii/WiiRemoteFinder.h"

#include <mutex>

namespace
{
// No Wii remote support on this platform: nothing is ever found.
class CNoWiiRemotes : public CWiiRemoteFinder
{
public:
    std::vector<wxString> FindRemotes() override { return {}; }
};

std::mutex g_finder_mutex;
std::shared_ptr<CWiiRemoteFinder> g_finder_override;
} // namespace

std::shared_ptr<CWiiRemoteFinder> GetWiiRemoteFinder()
{
    std::lock_guard<std::mutex> lock(g_finder_mutex);
    if (g_finder_override)
        return g_finder_override;
    // Built by the first call that finds no override, then kept, so clearing an override brings
    // back the same object.
    static const std::shared_ptr<CWiiRemoteFinder> platform = std::make_shared<CNoWiiRemotes>();
    return platform;
}

void SetWiiRemoteFinderOverride(std::shared_ptr<CWiiRemoteFinder> finder)
{
    std::lock_guard<std::mutex> lock(g_finder_mutex);
    g_finder_override = std::move(finder);
}
