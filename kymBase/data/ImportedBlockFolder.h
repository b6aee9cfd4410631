#pragma once
// The block folder of an imported block, as a recording leaves it: "marks.txt" with
// the block's marks, "blk_setting.txt" and one buffer file per channel of the block's
// samples. The files are staged and replace the folder's old ones together.
#include "data/Block.h"

#include <functional>
#include <vector>

// `progress` hears 90 after the settings and, before each channel's file, that
// channel's position (from 1) through `channel`. 0; 28 the marks file (logged); 15
// another file.
int32_t WriteImportedBlockFolder(const CBlock& block, const wxString& folder, const std::function<void(int)>& channel,
                                 const std::function<void(int)>& progress);

// Channels added to a block that has its folder already: "blk_setting.txt" from the
// settings and the buffer files of the channels (samples [0, count)), replaced
// together; the marks and the other channels' files stay. 0; 15 a file.
int32_t WriteAddedChannels(const CAcquisitionSettings& settings, const std::vector<const CDataChannel*>& channels,
                           int32_t count, const wxString& folder, const std::function<void(int)>& channel);
