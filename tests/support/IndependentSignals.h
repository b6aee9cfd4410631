#pragma once
// Signals, conversions and files worked out by code that shares nothing with the
// program: a few lines of Debian's Python (/usr/bin/python3) with numpy and scipy.
//
// - Ecg, RealEcg: scipy's real electrocardiogram (scipy.misc.electrocardiogram: 5 minutes at
//   360 samples a second, in mV).
// - BandLimitedReference: x taken from one rate to another by
//   scipy.signal.resample_poly(x, up, down) with a windowed sinc of its own (a Kaiser
//   window, beta 14, 64 zero crossings a side, cut off at 97 % of the lower Nyquist
//   frequency) and the signal extended beyond its ends by the line through its first
//   and last samples (padtype "line").
// - EnergyAbove: the share of a signal's energy above a frequency, from numpy's FFT
//   of the signal under a Hann window.
// - WriteEdfByHand: an EDF (16-bit) or BDF (24-bit) file written byte by byte from the
//   format's description (header fields, then the data records, each sample the
//   nearest digital step of its signal's physical range).
#include "support/IndependentZipReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace independent_signals
{
// Runs the script with the arrays as in0.f64, in1.f64, ... (float64) in `scratch`
// and the words after the folder on its command line; the script's arrays
// out0.f64 ... come back. Empty, with what Python said in `error`, on failure.
inline std::vector<std::vector<double>> RunPython(const std::string& body, const std::vector<std::vector<double>>& inputs,
                                                  const std::vector<std::string>& words, size_t outputs,
                                                  const std::filesystem::path& scratch, std::string& error)
{
    static const char* const prelude = R"PY(
import os, sys, warnings
import numpy as np
warnings.simplefilter('ignore')
folder = sys.argv[1]
args = sys.argv[2:]
def load(i):
    return np.fromfile(os.path.join(folder, 'in%d.f64' % i), dtype='<f8')
def save(i, values):
    np.asarray(values, dtype='<f8').tofile(os.path.join(folder, 'out%d.f64' % i))
)PY";
    std::filesystem::create_directories(scratch);
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        std::ofstream out(scratch / ("in" + std::to_string(i) + ".f64"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(inputs[i].data()),
                  static_cast<std::streamsize>(inputs[i].size() * sizeof(double)));
    }
    for (size_t i = 0; i < outputs; ++i)
        std::filesystem::remove(scratch / ("out" + std::to_string(i) + ".f64"));
    const std::filesystem::path script = scratch / "signals.py";
    std::ofstream(script) << prelude << body;
    std::string command = "/usr/bin/python3 " + independent_zip::Quoted(script) + " " + independent_zip::Quoted(scratch);
    for (const std::string& word : words)
        command += " " + independent_zip::Quoted(word);
    int status = 0;
    const std::string said = independent_zip::CommandOutput(command + " 2>&1", status);
    if (status != 0)
    {
        error = said + "python3 exited with " + std::to_string(status);
        return {};
    }
    std::vector<std::vector<double>> results;
    for (size_t i = 0; i < outputs; ++i)
    {
        std::ifstream in(scratch / ("out" + std::to_string(i) + ".f64"), std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        std::vector<double> values(bytes.size() / sizeof(double));
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(double));
        results.push_back(std::move(values));
    }
    return results;
}

inline std::vector<double> First(std::vector<std::vector<double>> results)
{
    return results.empty() ? std::vector<double>() : std::move(results.front());
}

inline std::vector<double> Ecg(const std::filesystem::path& scratch, std::string& error)
{
    return First(RunPython("from scipy.misc import electrocardiogram\nsave(0, electrocardiogram())\n", {}, {}, 1,
                           scratch, error));
}

// The ECG, or none (and the test failed, naming why).
inline std::vector<double> RealEcg(const std::filesystem::path& scratch)
{
    std::string error;
    std::vector<double> ecg = Ecg(scratch, error);
    if (ecg.size() == 108000u)
        return ecg;
    ADD_FAILURE() << "scipy's ECG: " << ecg.size() << " samples; " << error;
    return {};
}

inline std::vector<double> BandLimitedReference(const std::vector<double>& x, int up, int down,
                                                const std::filesystem::path& scratch, std::string& error)
{
    static const char* const body = R"PY(
from scipy import signal
up, down = int(args[0]), int(args[1])
wide = max(up, down)
h = signal.firwin(2 * 64 * wide + 1, 0.97 / wide, window=('kaiser', 14.0))
save(0, signal.resample_poly(load(0), up, down, window=h, padtype='line'))
)PY";
    return First(RunPython(body, {x}, {std::to_string(up), std::to_string(down)}, 1, scratch, error));
}

// The share of the energy above `frequency`; a negative value when Python failed.
inline double EnergyAbove(const std::vector<double>& x, double rate, double frequency,
                          const std::filesystem::path& scratch, std::string& error)
{
    static const char* const body = R"PY(
x = load(0)
rate, frequency = float(args[0]), float(args[1])
power = np.abs(np.fft.rfft(x * np.hanning(len(x)))) ** 2
f = np.fft.rfftfreq(len(x), 1.0 / rate)
save(0, [power[f > frequency].sum() / power.sum()])
)PY";
    std::ostringstream r, f;
    r.precision(17);
    f.precision(17);
    r << rate;
    f << frequency;
    const std::vector<double> share = First(RunPython(body, {x}, {r.str(), f.str()}, 1, scratch, error));
    return share.size() == 1 ? share[0] : -1.0;
}

struct SHandSignal
{
    std::string label;
    std::string units;
    int perRecord = 0;        // samples in each data record
    std::string physicalMin;  // as the header writes them, at most 8 characters
    std::string physicalMax;
    std::vector<double> values; // a whole number of records
};

// The file at `path`; `duration` is the header's record duration field as written
// ("1", "0.5"). False with the reason in `error`.
inline bool WriteEdfByHand(const std::filesystem::path& path, bool bdf, const std::string& duration,
                           const std::vector<SHandSignal>& signals, const std::filesystem::path& scratch,
                           std::string& error)
{
    static const char* const body = R"PY(
path, bdf, duration = args[0], args[1] == '1', args[2]
described = [a.split('|') for a in args[3:]]
ns = len(described)
dmin, dmax = (-8388608, 8388607) if bdf else (-32768, 32767)
def field(text, width):
    text = str(text)
    assert len(text) <= width, text
    return text.ljust(width).encode('ascii')
values = [load(i) for i in range(ns)]
records = len(values[0]) // int(described[0][2])
head = (b'\xffBIOSEMI' if bdf else field('0', 8)) + field('X X X X', 80) + field('Startdate X X X X', 80)
head += field('01.02.24', 8) + field('10.20.30', 8) + field(256 * (ns + 1), 8)
head += field('24BIT' if bdf else '', 44) + field(records, 8) + field(duration, 8) + field(ns, 4)
for column, width in ((0, 16), (None, 80), (1, 8), (3, 8), (4, 8), ('dmin', 8), ('dmax', 8), (None, 80), (2, 8), (None, 32)):
    for d in described:
        text = '' if column is None else dmin if column == 'dmin' else dmax if column == 'dmax' else d[column]
        head += field(text, width)
data = bytearray()
digital = []
for d, x in zip(described, values):
    low, high = float(d[3]), float(d[4])
    digital.append(np.clip(np.round((x - low) / (high - low) * (dmax - dmin) + dmin), dmin, dmax).astype(np.int64))
for r in range(records):
    for d, q in zip(described, digital):
        n = int(d[2])
        part = q[r * n:(r + 1) * n]
        if bdf:
            u = (part & 0xFFFFFF).astype('<u4')
            data += np.stack([u & 0xFF, (u >> 8) & 0xFF, (u >> 16) & 0xFF], axis=1).astype(np.uint8).tobytes()
        else:
            data += part.astype('<i2').tobytes()
with open(path, 'wb') as f:
    f.write(head + bytes(data))
)PY";
    std::vector<std::vector<double>> inputs;
    std::vector<std::string> words = {path.string(), bdf ? "1" : "0", duration};
    for (const SHandSignal& s : signals)
    {
        inputs.push_back(s.values);
        words.push_back(s.label + "|" + s.units + "|" + std::to_string(s.perRecord) + "|" + s.physicalMin + "|" +
                        s.physicalMax);
    }
    RunPython(body, inputs, words, 0, scratch, error);
    return error.empty() && std::filesystem::exists(path);
}
} // namespace independent_signals
