#pragma once
// Rewrites a document container for tests of hostile and damaged files: members
// renamed, changed, dropped or added (names the zip layer would clean patched
// into the bytes afterwards), the comment the CRC total of the result or given.
#include "foundation/Crc32.h"
#include "support/FileBytes.h"

#include <wx/string.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Rewrites an archive: `edit` may change a member's name and bytes or drop it
// (false); `extra` members are added at the end. The comment is the CRC total of
// the result unless `comment` is given. `more` may write members of its own
// after them, adding their CRC to the total.
using MemberEdit = std::function<bool(wxString& name, std::string& bytes)>;
using MoreMembers = std::function<void(wxZipOutputStream& zip, uint32_t& total)>;
inline void RewriteArchive(const std::filesystem::path& from, const std::filesystem::path& to,
                           const MemberEdit& edit, const std::vector<std::pair<wxString, std::string>>& extra,
                           const wxString* comment = nullptr, bool stored = false, const MoreMembers& more = {})
{
    std::vector<std::pair<wxString, std::string>> members;
    {
        wxFFileInputStream file(from.string());
        wxZipInputStream zip(file);
        for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry; entry.reset(zip.GetNextEntry()))
        {
            std::string bytes;
            char buffer[65536];
            while (true)
            {
                zip.Read(buffer, sizeof buffer);
                if (zip.LastRead() == 0)
                    break;
                bytes.append(buffer, zip.LastRead());
            }
            wxString name = entry->GetInternalName();
            if (!edit || edit(name, bytes))
                members.emplace_back(name, std::move(bytes));
        }
    }
    members.insert(members.end(), extra.begin(), extra.end());
    wxFFileOutputStream file(to.string());
    wxZipOutputStream zip(file);
    uint32_t total = 0;
    for (const auto& [name, bytes] : members)
    {
        auto* entry = new wxZipEntry(name);
        if (stored)
            entry->SetMethod(wxZIP_METHOD_STORE);
        zip.PutNextEntry(entry);
        zip.Write(bytes.data(), bytes.size());
        total += Crc32(0, bytes.data(), bytes.size());
    }
    if (more)
        more(zip, total);
    zip.SetComment(comment ? *comment : wxString::Format("%u", total));
    zip.Close();
    file.Close();
    // The zip layer cleans the names it is given ("/a" becomes "a"); a hostile file
    // is not that polite. Names given with 'Q' in place of '/' and "QQ" in place
    // of ".." are patched into the bytes (the same length in header and directory).
    std::string bytes = test_files::ReadFile(to);
    for (const auto& [name, unused] : extra)
    {
        const std::string placeholder = name.ToStdString();
        if (placeholder.find('Q') == std::string::npos)
            continue;
        std::string real = placeholder;
        for (size_t at = real.find("QQ"); at != std::string::npos; at = real.find("QQ"))
            real.replace(at, 2, "..");
        std::replace(real.begin(), real.end(), 'Q', '/');
        for (size_t at = bytes.find(placeholder); at != std::string::npos; at = bytes.find(placeholder, at + 1))
            bytes.replace(at, placeholder.size(), real);
    }
    test_files::WriteFile(to, bytes);
}


// Writes `crc` as the member's CRC-32 into its local header and its central
// directory entry, so that its data no longer match it; a reader finds that out
// only at the member's end. False when the member is not found.
inline bool SetMemberCrc(const std::filesystem::path& archive, const std::string& name, uint32_t crc)
{
    std::string bytes = test_files::ReadFile(archive);
    const auto word = [&](size_t at, int size) {
        uint32_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(bytes.at(at + static_cast<size_t>(i)));
        return value;
    };
    const auto put = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes.at(at + static_cast<size_t>(i)) = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    const size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos)
        return false;
    size_t at = word(end + 16, 4);
    for (uint32_t n = word(end + 10, 2); n > 0; --n)
    {
        if (bytes.compare(at, 4, std::string("PK\x01\x02", 4)) != 0)
            return false;
        const size_t nameBytes = word(at + 28, 2);
        if (bytes.compare(at + 46, nameBytes, name) == 0 && nameBytes == name.size())
        {
            put(at + 16, crc);
            put(word(at + 42, 4) + 14, crc);
            test_files::WriteFile(archive, bytes);
            return true;
        }
        at += 46 + nameBytes + word(at + 30, 2) + word(at + 32, 2);
    }
    return false;
}
