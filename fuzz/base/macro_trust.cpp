// The user's confirmed macro fingerprints as the working folder keeps them
// (one SHA-256 in hex a line), read at start; then one more remembered, which
// writes the file again, and read back.
// Input: byte 0 how many times 32 fingerprints of a long-used store open the
// file (so that a small input reaches the store's bound); then the rest of it.
#include "FuzzSupport.h"

#include "macros/MacroTrust.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace
{
bool IsFingerprint(const std::string& line)
{
    if (line.size() != 64)
        return false;
    for (char c : line)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// The fingerprints of the file's lines, as the format says (LF or CR LF ends).
std::set<std::string> Fingerprints(const std::string& bytes)
{
    std::set<std::string> found;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);)
        if (IsFingerprint(line.ends_with('\r') ? line.substr(0, line.size() - 1) : line))
            found.insert(line.substr(0, 64));
    return found;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    using vgf::fuzz::CFuzzFolder;
    if (size == 0)
    {
        vgf::fuzz::AfterCall();
        return 0;
    }
    std::string bytes;
    for (int n = 0; n < data[0] * 32; ++n)
    {
        char line[80];
        std::snprintf(line, sizeof line, "%064x\r\n", n * 2654435761u);
        bytes += line;
    }
    bytes.append(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::filesystem::path path = CFuzzFolder::Get().Work() / "macro_trust.txt";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    const wxString file = wxString::FromUTF8(path.string());
    const std::set<std::string> expected = Fingerprints(bytes);
    {
        CMacroTrustStore store(file);
        for (const std::string& fingerprint : expected)
            if (!store.IsTrusted(fingerprint))
                vgf::fuzz::Fail("a fingerprint of the file is not trusted: " + fingerprint);
        if (store.IsTrusted("") || store.IsTrusted(std::string(64, 'g')))
            vgf::fuzz::Fail("something that is no fingerprint is trusted");
        const std::string added(64, 'e');
        if (!store.Remember(added))
            vgf::fuzz::Fail("a fingerprint could not be remembered");
        std::string written(static_cast<size_t>(std::filesystem::file_size(path)), '\0');
        std::ifstream(path, std::ios::binary).read(written.data(), static_cast<std::streamsize>(written.size()));
        const std::set<std::string> kept = Fingerprints(written);
        if (kept.size() > CMacroTrustStore::MAX_ENTRIES)
            vgf::fuzz::Fail("more fingerprints written than the store keeps: " + std::to_string(kept.size()));
        if (written.size() != kept.size() * 66)
            vgf::fuzz::Fail("the written file holds more than its fingerprints, one a line");
        CMacroTrustStore again(file);
        if (!again.IsTrusted(added))
            vgf::fuzz::Fail("the fingerprint remembered is not trusted when read back");
        if (kept.size() < std::min(expected.size() + (expected.count(added) ? 0 : 1), CMacroTrustStore::MAX_ENTRIES))
            vgf::fuzz::Fail("fingerprints lost on the way: " + std::to_string(kept.size()) + " of " +
                            std::to_string(expected.size()));
    }
    vgf::fuzz::AfterCall();
    return 0;
}
