/*
 * Writes a block's marks, settings and channel buffers, or just the settings and channel buffers,
 * to a folder through a staging object. Both entry points share one helper that stages the
 * settings first and then the channels. Commit comes last and is reached only when every earlier
 * step succeeded, so a failure returns an error code without committing.
 */
#include "data/ImportedBlockFolder.h"

#include "data/MemberStaging.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/ParallelFor.h"
#include "foundation/SharedConstants.h"

#include <wx/filename.h>

#include <algorithm>
#include <vector>

namespace
{
// Stages "blk_setting.txt" and the channels' buffer files; false when one failed.
bool StageSettingsAndChannels(CMemberStaging& staging, const CAcquisitionSettings& settings,
                              const std::vector<const CDataChannel*>& channels, int32_t count,
                              const std::function<void(int)>& channel, const std::function<void(int)>& progress)
{
    staging.WriteFile(BLK_SETTING_FILE, [&](wxOutputStream& out) {
        return settings.WriteSettings(out, -1.0, 0, 0) == vgf::RESULT_OK;
    });
    if (!staging.Ok())
        return false;
    if (progress)
        progress(90);
    // Each channel writes its own file; they are written side by side.
    std::vector<wxString> paths;
    for (size_t p = 0; p < channels.size(); ++p)
    {
        // Reports the one-based position in the list, not the channel's own index, and does so
        // before any buffer is written: three channels give 1, 2, 3, then the parallel write
        // starts.
        if (channel)
            channel(static_cast<int>(p) + 1);
        const wxString name = CDataChannel::BufferFileName(channels[p]->GetChannelIndex());
        staging.Adopt(name);
        paths.push_back(wxFileName(staging.GetStagingFolder(), name).GetFullPath());
    }
    // One preallocated slot per channel lets each parallel task store its status without a lock;
    // `paths` is complete by now and only read.
    std::vector<int> results(channels.size(), vgf::RESULT_OK);
    ParallelFor(channels.size(), [&](size_t p) { results[p] = channels[p]->WriteRangeToFile(0, count, paths[p]); });
    // Failures are gathered here, after the parallel loop, so `staging` is not touched from its
    // tasks. An empty channel list yields no failure.
    if (std::any_of(results.begin(), results.end(), [](int r) { return r != vgf::RESULT_OK; }))
        staging.Fail();
    return staging.Ok();
}
} // namespace

int32_t WriteImportedBlockFolder(const CBlock& block, const wxString& folder, const std::function<void(int)>& channel,
                                 const std::function<void(int)>& progress)
{
    CMemberStaging staging(folder);
    if (!staging.WriteText(MARKS_FILE, [&](wxCLocaleTextOutputStream& out) { WriteMarks(out, block.GetMarks(), 0, 1); }))
    {
        WriteDiagnosticLog("COnlineBlock::SetupChannels: Error creating temporary mark file at: " +
                           wxFileName(folder, MARKS_FILE).GetFullPath());
        return vgf::ERR_BUFFER_FILE_WRITE;
    }
    const std::vector<const CDataChannel*> channels(block.GetChannels().begin(), block.GetChannels().end());
    if (!StageSettingsAndChannels(staging, block.GetAcquisitionSettings(), channels, block.GetPointCount(), channel,
                                  progress))
        return vgf::ERR_OPEN_FILE_WRITE;
    return staging.Commit() ? vgf::RESULT_OK : vgf::ERR_OPEN_FILE_WRITE;
}

int32_t WriteAddedChannels(const CAcquisitionSettings& settings, const std::vector<const CDataChannel*>& channels,
                           int32_t count, const wxString& folder, const std::function<void(int)>& channel)
{
    CMemberStaging staging(folder);
    // The empty progress function skips the 90 report, and no marks file is staged on this path.
    if (!StageSettingsAndChannels(staging, settings, channels, count, channel, {}))
        return vgf::ERR_OPEN_FILE_WRITE;
    return staging.Commit() ? vgf::RESULT_OK : vgf::ERR_OPEN_FILE_WRITE;
}
