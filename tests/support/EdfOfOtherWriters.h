#pragma once
// EDF and BDF files laid out byte by byte by a few lines of Python from the
// format's description, with the habits of other writers: any number of signals
// with their own rates and digital ranges, digital values as given (outside the
// declared range too), the header's text fields padded with blanks or zero bytes
// (numbers too, where asked), the record count written as given (-1 for a file
// still being written), the reserved field as given ("24BIT", "EDF+C", "EDF+D"),
// an annotation signal whose records keep the onsets given, and the file cut
// short or followed by bytes. Nothing of the program, nor EDFlib, writes them.
#include "support/EdfPlusByHand.h"
#include "support/IndependentSignals.h"

#include <filesystem>
#include <string>
#include <vector>

namespace edf_of_other_writers
{
struct SSignal
{
    std::string label, unit, transducer = ""; // the field's bytes, at most its width
    int perRecord = 1;
    std::string physicalMin = "-1000", physicalMax = "1000";
    std::string digitalMin, digitalMax;  // empty: the format's whole range
    std::vector<double> digital;         // the samples as written, records * perRecord of them
};

struct SFile
{
    bool bdf = false;
    std::string patient = "X X X X";
    std::string recording = "Startdate 01-JAN-2024 X X X";
    std::string date = "01.01.24", time = "10.00.00";
    std::string reserved;       // as written
    std::string records;        // as written; empty: the count of records written
    std::string duration = "1"; // of a data record, as written
    bool zeroPadded = false;    // text fields padded with zero bytes, not blanks
    bool numbersZeroPadded = false;
    // An annotation signal after the data signals, its first list in each record
    // the record's onset as written (empty: none).
    std::vector<std::string> onsets;
    int annotationSamples = 16;
    int records_written = 1;
    int cut = 0;   // bytes taken off the end
    int extra = 0; // bytes added after the records
    std::vector<SSignal> signals;
};

// False with the reason in `error`.
inline bool Write(const std::filesystem::path& path, const SFile& file, const std::filesystem::path& scratch,
                  std::string& error)
{
    static const char* const body = R"PY(
import json
spec = json.loads(args[0])
b = lambda h: bytes.fromhex(h)
bdf = spec['bdf']
width = 3 if bdf else 2
full = ('-8388608', '8388607') if bdf else ('-32768', '32767')
pad = b'\x00' if spec['zero_padded'] else b' '
numpad = b'\x00' if spec['numbers_zero_padded'] else b' '
def text(t, w):
    t = b(t)
    assert len(t) <= w, t
    return t.ljust(w, pad)
def number(t, w):
    t = t.encode('ascii')
    assert len(t) <= w, t
    return t.ljust(w, numpad)
signals = spec['signals']
values = [load(i) for i in range(len(signals))]
records = spec['records_written']
tal = len(spec['onsets']) > 0
every = list(signals)
if tal:
    every.append({'label': (b'BDF Annotations' if bdf else b'EDF Annotations').hex(), 'unit': '', 'transducer': '',
                  'per_record': spec['annotation_samples'], 'pmin': '-1', 'pmax': '1', 'dmin': '', 'dmax': ''})
ns = len(every)
head = (b'\xffBIOSEMI' if bdf else number('0', 8)) + text(spec['patient'], 80) + text(spec['recording'], 80)
head += spec['date'].encode() + spec['time'].encode() + number(str(256 * (ns + 1)), 8)
head += text(spec['reserved'], 44) + number(spec['records'] or str(records), 8) + number(spec['duration'], 8)
head += number(str(ns), 4)
for key, w, kind in (('label', 16, 't'), ('transducer', 80, 't'), ('unit', 8, 't'), ('pmin', 8, 'n'),
                     ('pmax', 8, 'n'), ('dmin', 8, 'n'), ('dmax', 8, 'n'), ('prefilter', 80, 't'),
                     ('per_record', 8, 'n'), ('reserved', 32, 't')):
    for s in every:
        if kind == 't':
            head += text(s.get(key, ''), w)
        else:
            v = str(s.get(key, ''))
            if key == 'dmin' and not v:
                v = full[0]
            if key == 'dmax' and not v:
                v = full[1]
            head += number(v, w)
data = bytearray()
for r in range(records):
    for s, x in zip(signals, values):
        n = s['per_record']
        q = np.round(x[r * n:(r + 1) * n]).astype(np.int64)
        if bdf:
            u = (q & 0xFFFFFF).astype('<u4')
            data += np.stack([u & 0xFF, (u >> 8) & 0xFF, (u >> 16) & 0xFF], axis=1).astype(np.uint8).tobytes()
        else:
            data += q.astype('<i2').tobytes()
    if tal:
        room = spec['annotation_samples'] * width
        lists = spec['onsets'][r].encode() + b'\x14\x14\x00'
        assert len(lists) <= room
        data += lists.ljust(room, b'\x00')
out = head + bytes(data)
if spec['cut']:
    out = out[:-spec['cut']]
out += b'\x55' * spec['extra']
with open(b(spec['path']), 'wb') as f:
    f.write(out)
)PY";
    const auto hex = &edf_by_hand::Hex;
    auto quoted = [](const std::string& text) { return "\"" + text + "\""; };
    std::string json = "{\"path\": " + quoted(hex(path.string())) + ", \"bdf\": " + (file.bdf ? "true" : "false") +
                       ", \"patient\": " + quoted(hex(file.patient)) + ", \"recording\": " +
                       quoted(hex(file.recording)) + ", \"date\": " + quoted(file.date) + ", \"time\": " +
                       quoted(file.time) + ", \"reserved\": " + quoted(hex(file.reserved)) + ", \"records\": " +
                       quoted(file.records) + ", \"duration\": " + quoted(file.duration) +
                       ", \"zero_padded\": " + (file.zeroPadded ? "true" : "false") +
                       ", \"numbers_zero_padded\": " + (file.numbersZeroPadded ? "true" : "false") +
                       ", \"annotation_samples\": " + std::to_string(file.annotationSamples) +
                       ", \"records_written\": " + std::to_string(file.records_written) +
                       ", \"cut\": " + std::to_string(file.cut) + ", \"extra\": " + std::to_string(file.extra) +
                       ", \"onsets\": [";
    for (size_t r = 0; r < file.onsets.size(); ++r)
        json += (r == 0 ? "" : ", ") + quoted(file.onsets[r]);
    json += "], \"signals\": [";
    std::vector<std::vector<double>> inputs;
    for (size_t s = 0; s < file.signals.size(); ++s)
    {
        const SSignal& signal = file.signals[s];
        json += (s == 0 ? "" : ", ") + std::string("{\"label\": ") + quoted(hex(signal.label)) +
                ", \"unit\": " + quoted(hex(signal.unit)) + ", \"transducer\": " + quoted(hex(signal.transducer)) +
                ", \"per_record\": " + std::to_string(signal.perRecord) + ", \"pmin\": " +
                quoted(signal.physicalMin) + ", \"pmax\": " + quoted(signal.physicalMax) + ", \"dmin\": " +
                quoted(signal.digitalMin) + ", \"dmax\": " + quoted(signal.digitalMax) + "}";
        inputs.push_back(signal.digital);
    }
    json += "]}";
    independent_signals::RunPython(body, inputs, {json}, 0, scratch, error);
    return error.empty() && std::filesystem::exists(path);
}
} // namespace edf_of_other_writers
