#pragma once
// A folder of the benchmark process's own: the plain and the spoilt run of one
// benchmark go side by side, and neither may find or remove the other's files.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// A folder of this run's own in the temporary folder; its "work" folder is the
// document's working folder. The caller removes it.
inline std::filesystem::path MakeRunFolder(const std::string& name)
{
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / (name + "." + std::to_string(getpid()));
    std::filesystem::create_directories(root / "work");
    setenv("VGF_WORKING_FOLDER", (root / "work").c_str(), 1);
    return root;
}
