#pragma once
// What an imported text file must become and what a saved data file holds, worked
// out by code that shares nothing with the program: Python with numpy and scipy
// (Debian's /usr/bin/python3).
//
// - ReferenceTextImport: the samples of one column of a text file at one rate taken
//   into a block of another rate. Python steps the tick counter as the import is
//   described (a line read when the read threshold lies below the tick, then the
//   current line emitted when the emit threshold does, both rates rid of their
//   common factors 2 and 5), and a block faster than the file passes the repeated
//   lines through scipy.signal.firwin's 51-tap Hamming low-pass at half the file's
//   rate, centred on each sample (numpy.convolve over the samples with the first
//   and the last repeated 25 times beyond the ends).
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

// The block samples of `lines` (one value a line) at `fileRate` into `blockRate`;
// empty with the reason in `error` when Python could not work them out.
inline std::vector<double> ReferenceTextImport(const std::vector<double>& lines, int fileRate, int blockRate,
                                               const std::filesystem::path& scratch, std::string& error)
{
    static const char* const script = R"PY(
import sys
import numpy as np
from scipy import signal
file_rate, block_rate = int(sys.argv[1]), int(sys.argv[2])
lines = [float(v) for v in sys.argv[3:]]
o, l = file_rate, block_rate
while o % 2 == 0 and l % 2 == 0:
    o //= 2; l //= 2
while o % 5 == 0 and l % 5 == 0:
    o //= 5; l //= 5
read_step, emit_step = l, o
if l * o > 1000000:
    read_step, emit_step = 1000000 // o, 1000000 // l
if read_step == emit_step:
    read_step = emit_step = 1
read_at, emit_at = read_step, emit_step
held, current, n, t = [], None, 0, 0
while True:
    t += 1
    if read_at < t:
        read_at += read_step
        if n == len(lines):
            break
        current = lines[n]; n += 1
    if emit_at < t:
        emit_at += emit_step
        if current is not None:
            held.append(current)
x = np.array(held, dtype=float)
if file_rate < block_rate and file_rate // 2 >= 1:
    cutoff = float(np.float32(np.float32(2.0) * np.float32(file_rate // 2) / np.float32(block_rate)))
    h = signal.firwin(51, cutoff, window='hamming')
    if len(x) > 0:
        x = np.convolve(np.pad(x, 25, mode='edge'), h, mode='valid')
print('VALUES', ' '.join(repr(float(v)) for v in x))
)PY";
    std::filesystem::create_directories(scratch);
    const std::filesystem::path scriptFile = scratch / "reference_import.py";
    std::ofstream(scriptFile) << script;
    std::string command = "/usr/bin/python3 " + independent_zip::Quoted(scriptFile) + " " +
                          std::to_string(fileRate) + " " + std::to_string(blockRate);
    for (const double v : lines)
    {
        std::ostringstream number;
        number.imbue(std::locale::classic());
        number.precision(17);
        number << v;
        command += " " + number.str();
    }
    int status = 0;
    std::istringstream output(independent_zip::CommandOutput(command + " 2>&1", status));
    for (std::string line; std::getline(output, line);)
    {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "VALUES")
            return ParseNumbers(words);
        error += line + "\n";
    }
    error += "python3 exited with " + std::to_string(status);
    return {};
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
