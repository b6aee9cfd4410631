/*
 * Runs the block loader on one archive, with the folder check as the last step.
 */
#include "BlockTargets.h"

#include "FuzzSupport.h"

#include "data/BlockMembers.h"

#include <memory>
#include <vector>

namespace vgf::fuzz
{
void LoadBlockArchive(const wxString& path)
{
    CFuzzFolder& folder = CFuzzFolder::Get();
    std::vector<std::unique_ptr<CBlock>> blocks;
    CBlockMembers::LoadBlocks(path, folder.WorkPath() + "/blocks", blocks);
    // Destroyed before the check, so that it also covers anything the blocks' destructors write.
    blocks.clear();
    folder.CheckWritesOnlyIn({"blocks"});
}
} // namespace vgf::fuzz
