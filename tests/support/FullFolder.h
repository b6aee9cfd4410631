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
    // `files` (name, bytes) are written before the disk fills.
    explicit CFullFolder(const std::filesystem::path& folder,
                         const std::vector<std::pair<std::string, std::string>>& files = {})
        : m_path(folder)
    {
        std::filesystem::create_directories(folder);
        m_mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k,mode=0777") == 0;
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
