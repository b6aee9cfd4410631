#pragma once
// EDF+ and BDF+ files as other programs write them, laid out byte by byte by a
// few lines of Python from the EDF+ standard (not by EDFlib, nor by our
// exporter): any bytes in the text fields (Latin-1 or UTF-8), the start date and
// time as given, and an annotation signal whose time-keeping lists and
// annotation lists (onset, an optional duration, texts) are written per record.
#include "support/IndependentSignals.h"

#include <filesystem>
#include <string>
#include <vector>

namespace edf_by_hand
{
struct SSignal
{
    std::string label, unit, transducer; // the field's bytes, at most its width
    int perRecord = 0;
    std::string physicalMin = "-100", physicalMax = "100";
    std::vector<double> values; // physical, a whole number of records
};

// One annotation list in the annotation signal of `record`.
struct STal
{
    int record = 0;
    std::string onset;    // "+12.5", as written
    std::string duration; // "2.5", or empty for none
    std::vector<std::string> texts;
};

struct SFile
{
    bool bdf = false;
    std::string patient = "X X X X";
    std::string recording = "Startdate X X X X";
    std::string date = "01.01.94", time = "00.00.00";
    std::string duration = "1"; // of a data record, as written
    std::string firstOnset = "0"; // of the first record, seconds after the start time
    int annotationSamples = 64;   // of the annotation signal in each record
    std::vector<SSignal> signals;
    std::vector<STal> tals;
};

inline std::string Hex(const std::string& bytes)
{
    static const char* const digits = "0123456789abcdef";
    std::string out;
    for (const char c : bytes)
    {
        const auto b = static_cast<unsigned char>(c);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// False with the reason in `error`.
inline bool Write(const std::filesystem::path& path, const SFile& file, const std::filesystem::path& scratch,
                  std::string& error)
{
    static const char* const body = R"PY(
import json
from decimal import Decimal
spec = json.loads(args[0])
b = lambda h: bytes.fromhex(h)
bdf = spec['bdf']
dmin, dmax = (-8388608, 8388607) if bdf else (-32768, 32767)
width = 3 if bdf else 2
def field(text, w):
    if isinstance(text, str):
        text = text.encode('ascii')
    assert len(text) <= w, text
    return text.ljust(w, b' ')
signals = spec['signals']
values = [load(i) for i in range(len(signals))]
records = len(values[0]) // signals[0]['per_record']
ns = len(signals) + 1
head = (b'\xffBIOSEMI' if bdf else field('0', 8)) + field(b(spec['patient']), 80) + field(b(spec['recording']), 80)
head += field(spec['date'], 8) + field(spec['time'], 8) + field(str(256 * (ns + 1)), 8)
head += field('BDF+C' if bdf else 'EDF+C', 44) + field(str(records), 8) + field(spec['duration'], 8) + field(str(ns), 4)
annotation = {'label': b'BDF Annotations' if bdf else b'EDF Annotations', 'unit': b'', 'transducer': b'',
              'per_record': spec['annotation_samples'], 'pmin': '-1', 'pmax': '1'}
every = [dict(s, label=b(s['label']), unit=b(s['unit']), transducer=b(s['transducer'])) for s in signals] + [annotation]
for key, w in (('label', 16), ('transducer', 80), ('unit', 8), ('pmin', 8), ('pmax', 8), ('dmin', 8), ('dmax', 8),
               ('prefilter', 80), ('per_record', 8), ('reserved', 32)):
    for s in every:
        text = {'dmin': str(dmin), 'dmax': str(dmax), 'prefilter': b'', 'reserved': b''}.get(key, s.get(key))
        head += field(text if isinstance(text, bytes) else str(text), w)
digital = []
for s, x in zip(signals, values):
    low, high = float(s['pmin']), float(s['pmax'])
    digital.append(np.clip(np.round((x - low) / (high - low) * (dmax - dmin) + dmin), dmin, dmax).astype(np.int64))
def samples(q):
    if bdf:
        u = (q & 0xFFFFFF).astype('<u4')
        return np.stack([u & 0xFF, (u >> 8) & 0xFF, (u >> 16) & 0xFF], axis=1).astype(np.uint8).tobytes()
    return q.astype('<i2').tobytes()
data = bytearray()
first, step = Decimal(spec['first_onset']), Decimal(spec['duration'])
for r in range(records):
    for s, q in zip(signals, digital):
        n = s['per_record']
        data += samples(q[r * n:(r + 1) * n])
    tals = b'+' + str(first + r * step).encode() + b'\x14\x14\x00'
    for t in spec['tals']:
        if t['record'] == r:
            tals += t['onset'].encode() + ((b'\x15' + t['duration'].encode()) if t['duration'] else b'')
            tals += b'\x14' + b''.join(b(x) + b'\x14' for x in t['texts']) + b'\x00'
    room = spec['annotation_samples'] * width
    assert len(tals) <= room, (r, len(tals), room)
    data += tals.ljust(room, b'\x00')
with open(b(spec['path']), 'wb') as f:
    f.write(head + bytes(data))
)PY";
    auto quoted = [](const std::string& text) { return "\"" + text + "\""; };
    std::string json = "{\"path\": " + quoted(Hex(path.string())) + ", \"bdf\": " + (file.bdf ? "true" : "false") +
                       ", \"patient\": " + quoted(Hex(file.patient)) + ", \"recording\": " +
                       quoted(Hex(file.recording)) + ", \"date\": " + quoted(file.date) + ", \"time\": " +
                       quoted(file.time) + ", \"duration\": " + quoted(file.duration) + ", \"first_onset\": " +
                       quoted(file.firstOnset) + ", \"annotation_samples\": " +
                       std::to_string(file.annotationSamples) + ", \"signals\": [";
    std::vector<std::vector<double>> inputs;
    for (size_t s = 0; s < file.signals.size(); ++s)
    {
        const SSignal& signal = file.signals[s];
        json += (s == 0 ? "" : ", ") + std::string("{\"label\": ") + quoted(Hex(signal.label)) +
                ", \"unit\": " + quoted(Hex(signal.unit)) + ", \"transducer\": " + quoted(Hex(signal.transducer)) +
                ", \"per_record\": " + std::to_string(signal.perRecord) + ", \"pmin\": " +
                quoted(signal.physicalMin) + ", \"pmax\": " + quoted(signal.physicalMax) + "}";
        inputs.push_back(signal.values);
    }
    json += "], \"tals\": [";
    for (size_t t = 0; t < file.tals.size(); ++t)
    {
        const STal& tal = file.tals[t];
        json += (t == 0 ? "" : ", ") + std::string("{\"record\": ") + std::to_string(tal.record) +
                ", \"onset\": " + quoted(tal.onset) + ", \"duration\": " + quoted(tal.duration) + ", \"texts\": [";
        for (size_t k = 0; k < tal.texts.size(); ++k)
            json += (k == 0 ? "" : ", ") + quoted(Hex(tal.texts[k]));
        json += "]}";
    }
    json += "]}";
    independent_signals::RunPython(body, inputs, {json}, 0, scratch, error);
    return error.empty() && std::filesystem::exists(path);
}
} // namespace edf_by_hand
