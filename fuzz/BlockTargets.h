#pragma once
// Shared by the targets that drive the block loader.
#include <wx/string.h>

namespace vgf::fuzz
{
// Loads the blocks of the archive at `path` into a folder below the working
// folder, and fails when the loader wrote anywhere else in it.
void LoadBlockArchive(const wxString& path);
} // namespace vgf::fuzz
