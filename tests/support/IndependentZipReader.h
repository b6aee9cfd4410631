#pragma once
// Zip archives read by readers that share no code with ours: Python's zipfile
// (Debian's /usr/bin/python3, which checks every member's CRC-32 as it reads and
// computes the CRC-32 of the bytes again with zlib.crc32) and Info-ZIP's
// `unzip -t`. What they report is what the tests expect our files to hold.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace independent_zip
{
struct CMember
{
    std::string name;     // as the reader decoded it
    int method = -1;      // 0 stored, 8 deflated
    uint32_t flags = 0;   // general-purpose bits
    uint32_t crc = 0;     // zlib.crc32 of the bytes read
    std::string bytes;
};

struct CArchive
{
    bool read = false;          // the reader opened the archive and every member's CRC held
    std::string error;          // what the reader said otherwise
    std::vector<CMember> members;
    std::string comment;
    uint32_t crcTotal = 0;      // the sum of the members' zlib.crc32, modulo 2^32
};

inline std::string CommandOutput(const std::string& command, int& status)
{
    std::string text;
    status = -1;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, n);
        status = pclose(pipe);
    }
    return text;
}

inline std::string Quoted(const std::filesystem::path& path)
{
    std::string text = "'";
    for (const char c : path.string())
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

// Reads every member with Python's zipfile; the member bytes land in `scratch`
// (one file per member, by position) and are read back from there.
inline CArchive ReadWithPython(const std::filesystem::path& archive, const std::filesystem::path& scratch)
{
    static const char* const script = R"PY(
import os, sys, zipfile, zlib
archive, out = sys.argv[1], sys.argv[2]
try:
    with zipfile.ZipFile(archive) as z:
        total = 0
        for n, info in enumerate(z.infolist()):
            data = z.read(info)  # raises on a CRC-32 that does not match
            crc = zlib.crc32(data) & 0xFFFFFFFF
            if crc != info.CRC:
                raise Exception('CRC of ' + info.filename)
            total = (total + crc) & 0xFFFFFFFF
            with open(os.path.join(out, str(n)), 'wb') as f:
                f.write(data)
            print('MEMBER', info.compress_type, info.flag_bits, crc, info.filename.encode('utf-8').hex())
        print('COMMENT', z.comment.hex())
        print('TOTAL', total)
except Exception as e:
    print('ERROR', str(e).encode('utf-8').hex())
)PY";
    CArchive result;
    std::filesystem::create_directories(scratch);
    const std::filesystem::path scriptFile = scratch / "read.py";
    std::ofstream(scriptFile) << script;
    int status = 0;
    std::istringstream lines(
        CommandOutput("/usr/bin/python3 " + Quoted(scriptFile) + " " + Quoted(archive) + " " + Quoted(scratch), status));
    const auto fromHex = [](const std::string& hex) {
        std::string text;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            text.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        return text;
    };
    bool total = false;
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "MEMBER")
        {
            CMember member;
            std::string name;
            words >> member.method >> member.flags >> member.crc >> name;
            member.name = fromHex(name);
            std::ifstream in(scratch / std::to_string(result.members.size()), std::ios::binary);
            member.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            result.members.push_back(std::move(member));
        }
        else if (kind == "COMMENT")
        {
            std::string hex;
            words >> hex;
            result.comment = fromHex(hex);
        }
        else if (kind == "TOTAL")
        {
            words >> result.crcTotal;
            total = true;
        }
        else if (kind == "ERROR")
        {
            std::string hex;
            words >> hex;
            result.error = fromHex(hex);
        }
    }
    result.read = status == 0 && total && result.error.empty();
    if (!result.read && result.error.empty())
        result.error = "python3 exited with " + std::to_string(status);
    return result;
}

// Info-ZIP's test of every member (it inflates each and checks its CRC-32):
// true when it found no error; `report` gets what it printed.
inline bool TestWithUnzip(const std::filesystem::path& archive, std::string& report)
{
    int status = 0;
    report = CommandOutput("unzip -t " + Quoted(archive) + " 2>&1", status);
    return status == 0;
}
} // namespace independent_zip
