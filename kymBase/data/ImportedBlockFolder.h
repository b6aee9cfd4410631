#pragma once
// The block folder of an imported block, as a recording leaves it: "marks.txt" with
// its header line, "blk_setting.txt" and one buffer file per channel of the block's
// samples. The files are staged and replace the folder's old ones together.
#include "data/Block.h"

#include <functional>

// `progress` hears 90 after the settings and, before each channel's file, that
// channel's position (from 1) through `channel`. 0; 28 the marks file (logged); 15
// another file.
int32_t WriteImportedBlockFolder(const CBlock& block, const wxString& folder, const std::function<void(int)>& channel,
                                 const std::function<void(int)>& progress);
