#pragma once
// What a saved data file holds, worked out by code that shares nothing with the
// program: Python (Debian's /usr/bin/python3).
//
// - ReadSavedChannels: every channel file ("blkN/CHnnn.dat") of a saved data file,
//   read by Python's zipfile and decoded from the 10-byte big-endian extended
//   numbers after the 128-byte header by hand.
#include "support/IndependentZipReader.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace independent_import
{
inline std::vector<double> ParseNumbers(std::istringstream& words)
{
    std::vector<double> values;
    for (std::string word; words >> word;)
    {
        double v = 0.0;
        if (word == "inf")
            v = std::numeric_limits<double>::infinity();
        else
            std::from_chars(word.data(), word.data() + word.size(), v);
        values.push_back(v);
    }
    return values;
}

// Member name ("blk0/CH001.dat") to its samples, each stored value repeated as the
// file's decimation factor says; empty with the reason in `error` when the file
// could not be read.
inline std::map<std::string, std::vector<double>> ReadSavedChannels(const std::filesystem::path& file,
                                                                    const std::filesystem::path& scratch,
                                                                    std::string& error)
{
    static const char* const script = R"PY(
import math, re, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    for info in z.infolist():
        if not re.fullmatch(r'blk\d+/CH\d{3}\.dat', info.filename):
            continue
        data = z.read(info)
        factor = int.from_bytes(data[0:4], 'little', signed=True)
        values = []
        for i in range(128, len(data) - 9, 10):
            b = data[i:i + 10]
            exponent = ((b[0] & 0x7F) << 8) | b[1]
            significand = int.from_bytes(b[2:10], 'big')
            if exponent == 0x7FFF:
                v = math.inf
            else:
                v = math.ldexp(significand, exponent - 16383 - 63)
            if b[0] & 0x80:
                v = -v
            values.extend([v] * max(factor, 1))
        print('CHANNEL', info.filename, ' '.join(repr(v) for v in values))
print('DONE')
)PY";
    std::map<std::string, std::vector<double>> channels;
    std::filesystem::create_directories(scratch);
    const std::filesystem::path scriptFile = scratch / "read_channels.py";
    std::ofstream(scriptFile) << script;
    int status = 0;
    std::istringstream output(independent_zip::CommandOutput(
        "/usr/bin/python3 " + independent_zip::Quoted(scriptFile) + " " + independent_zip::Quoted(file) + " 2>&1",
        status));
    bool done = false;
    for (std::string line; std::getline(output, line);)
    {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "CHANNEL")
        {
            std::string name;
            words >> name;
            channels[name] = ParseNumbers(words);
        }
        else if (kind == "DONE")
            done = true;
        else
            error += line + "\n";
    }
    if (!done || status != 0)
    {
        error += "python3 exited with " + std::to_string(status);
        channels.clear();
    }
    return channels;
}
} // namespace independent_import
