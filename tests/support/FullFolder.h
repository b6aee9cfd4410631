#pragma once
// A folder on a disk that is full: a small tmpfs filled to its last page where
// this process may mount one (root), otherwise an ordinary folder whose files
// the program's writer sends to /dev/full, which refuses every byte with ENOSPC.
#include "foundation/CheckedFile.h"

#include <wx/string.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/mount.h>
#include <utility>
#include <vector>

class CFullFolder
{
public:
    // `files` (name, bytes) are written before the disk fills; what the folder
    // held stays in it (copied onto the small disk, which needs `room` for it).
    explicit CFullFolder(const std::filesystem::path& folder,
                         const std::vector<std::pair<std::string, std::string>>& files = {},
                         const std::string& room = "64k")
        : m_path(folder)
    {
        namespace fs = std::filesystem;
        fs::create_directories(folder);
        const fs::path held = folder.string() + ".held";
        std::error_code ec;
        fs::remove_all(held, ec);
        fs::copy(folder, held, fs::copy_options::recursive, ec);
        const std::string options = "size=" + room + ",mode=0777";
        m_mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (m_mounted)
            fs::copy(held, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        fs::remove_all(held, ec);
        for (const auto& [name, bytes] : files)
            std::ofstream(folder / name, std::ios::binary) << bytes;
        if (m_mounted)
        {
            std::FILE* filler = std::fopen((folder / "filler").c_str(), "wb");
            const std::vector<char> block(4096, 'x');
            while (filler && std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
                   std::fflush(filler) == 0)
            {
            }
            if (filler)
                std::fclose(filler);
        }
        else
            CCheckedFile::SetFullFolderForTesting(wxString(folder.string()));
    }
    ~CFullFolder()
    {
        if (m_mounted)
            ::umount2(m_path.c_str(), MNT_DETACH);
        else
            CCheckedFile::SetFullFolderForTesting(wxString());
    }
    CFullFolder(const CFullFolder&) = delete;
    CFullFolder& operator=(const CFullFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string Str() const { return m_path.string(); }
    bool IsRealDisk() const { return m_mounted; }

private:
    std::filesystem::path m_path;
    bool m_mounted = false;
};
