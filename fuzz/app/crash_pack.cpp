// The buffer folder a crashed run left behind (block folders with their
// settings and buffer files, media and macro files), given as a member bundle of
// relative file names, packed into a data file as the next start does.
#include "FuzzSupport.h"

#include "document/CrashDataCollector.h"

#include <wx/mstream.h>

#include <cctype>
#include <filesystem>
#include <fstream>

namespace
{
// Only plain relative names become files: the target writes them itself.
bool SafeName(const std::string& name)
{
    if (name.empty() || name.size() > 100 || name.front() == '/' || name.back() == '/')
        return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-' || c == '/'))
            return false;
    return name.find("..") == std::string::npos && name.find("//") == std::string::npos;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    {
        vgf::fuzz::CFuzzFolder& folder = vgf::fuzz::CFuzzFolder::Get();
        const std::filesystem::path buffer = folder.Work() / "cur_file";
        std::filesystem::create_directories(buffer);
        std::string settings;
        for (const auto& [name, bytes] : vgf::fuzz::SplitBundle(data, size, "blk0/blk_setting.txt"))
        {
            // The settings container the document would hand over.
            if (name == "settings.kymset")
            {
                settings = bytes;
                continue;
            }
            if (!SafeName(name))
                continue;
            std::error_code ec;
            std::filesystem::create_directories((buffer / name).parent_path(), ec);
            if (std::filesystem::is_directory(buffer / name))
                continue;
            std::ofstream(buffer / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        wxMemoryOutputStream out;
        CCrashDataCollector::Write(out, wxString::FromUTF8(buffer.string()), settings);
    }
    vgf::fuzz::AfterCall();
    return 0;
}
