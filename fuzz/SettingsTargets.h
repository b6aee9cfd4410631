#pragma once
// Shared by the targets that drive the data module.
#include <wx/string.h>

class CDataModule;

namespace vgf::fuzz
{
// Points the module's working and temporary folders into the private folder.
void PrepareModule(CDataModule& module);
// The data module of the run (made once: making one costs far more than
// reading most inputs), its folders in the private folder; the targets that use
// it keep "work" between inputs.
CDataModule& Module();
// The run's data module reads the settings container at `path`; a refused
// container must leave its settings as they were.
void LoadSettingsContainer(const wxString& path);
} // namespace vgf::fuzz
