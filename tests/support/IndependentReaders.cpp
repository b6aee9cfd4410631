/*
 * Turns an exported EDF, BDF or MAT file back into plain structs by way of three separate readers
 * that share no state. Two of them call a C library directly, and that code is compiled in only
 * when its VGF_HAVE_ macro is set; otherwise the function just returns false with a reason. The
 * third runs a Python script in a child process and parses the tagged lines it prints, with small
 * helpers for shell quoting, hex texts and numbers. Each reader writes the error text only when it
 * returns false.
 */
#include "support/IndependentReaders.h"

#if VGF_HAVE_BIOSIG
#include <biosig.h>
#endif
#if VGF_HAVE_MATIO
#include <matio.h>
#endif

#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sstream>

// Copies everything out of the biosig header before destructHDR frees it, so the result keeps no
// pointer into the library. Labels, units, rates and samples get one entry per channel and share
// the channel index.
bool ReadWithBiosig(const std::string& path, SBiosigFile& out, std::string& error)
{
#if VGF_HAVE_BIOSIG
    out = SBiosigFile();
    HDRTYPE* hdr = sopen(path.c_str(), "r", nullptr);
    if (hdr == nullptr)
    {
        error = "sopen failed";
        return false;
    }
    // sopen can return a header that carries an error, so a non-null pointer is not enough. The
    // message has to be taken before the header is destroyed.
    if (serror2(hdr))
    {
        error = biosig_get_errormsg(hdr) ? biosig_get_errormsg(hdr) : "biosig error";
        destructHDR(hdr);
        return false;
    }
    const long ns = biosig_get_number_of_channels(hdr);
    const size_t records = biosig_get_number_of_records(hdr);
    // With no buffer passed, the decoded samples stay with the header, and biosig_get_datablock
    // then gives access to them.
    sread(nullptr, 0, records, hdr);
    biosig_data_type* data = nullptr;
    size_t rows = 0, columns = 0;
    biosig_get_datablock(hdr, &data, &rows, &columns);
    for (long c = 0; c < ns; ++c)
    {
        CHANNEL_TYPE* channel = biosig_get_channel(hdr, static_cast<int>(c));
        out.labels.push_back(biosig_channel_get_label(channel));
        out.units.push_back(biosig_channel_get_physdim(channel) ? biosig_channel_get_physdim(channel) : "");
        out.rates.push_back(biosig_get_channel_samplerate(hdr, static_cast<int>(c)));
        // A channel without a column in the block still gets an empty vector, which keeps samples
        // in step with labels. Columns lie one after another: with 1000 rows, sample 5 of channel
        // 2 is at index 2005.
        std::vector<double> values;
        // The data block holds one column per channel read.
        if (static_cast<size_t>(c) < columns)
            for (size_t r = 0; r < rows; ++r)
                values.push_back(data[static_cast<size_t>(c) * rows + r]);
        out.samples.push_back(std::move(values));
    }
    const double eventRate = biosig_get_eventtable_samplerate(hdr);
    for (size_t n = 0; n < biosig_get_number_of_events(hdr); ++n)
    {
        uint16_t typ = 0, chn = 0;
        uint32_t pos = 0, dur = 0;
        gdf_time stamp = 0;
        const char* desc = nullptr;
        biosig_get_nth_event(hdr, n, &typ, &pos, &chn, &dur, &stamp, &desc);
        // Event positions count samples at the event table's rate: position 512 at 256 per second
        // gives an onset of 2.0 seconds.
        out.events.push_back({pos / eventRate, desc ? desc : ""});
    }
    struct tm t = {};
    biosig_get_startdatetime(hdr, &t);
    // struct tm counts years from 1900 and months from 0, so 124 and 1 become 2024 and 2.
    out.startYear = t.tm_year + 1900;
    out.startMonth = t.tm_mon + 1;
    out.startDay = t.tm_mday;
    out.startHour = t.tm_hour;
    out.startMinute = t.tm_min;
    out.startSecond = t.tm_sec;
    sclose(hdr);
    destructHDR(hdr);
    return true;
#else
    (void)path;
    (void)out;
    error = "libbiosig is not installed";
    return false;
#endif
}

// Walks the variables in file order. Numeric arrays fill values, structs fill time and text, and
// other classes keep just their name, class and dimensions.
bool ReadWithMatio(const std::string& path, std::vector<SMatVariable>& out, std::string& error)
{
#if VGF_HAVE_MATIO
    out.clear();
    mat_t* mat = Mat_Open(path.c_str(), MAT_ACC_RDONLY);
    if (mat == nullptr)
    {
        error = "Mat_Open failed";
        return false;
    }
    while (matvar_t* var = Mat_VarReadNext(mat))
    {
        SMatVariable v;
        v.name = var->name ? var->name : "";
        v.classType = var->class_type;
        for (int d = 0; d < var->rank; ++d)
            v.dims.push_back(var->dims[d]);
        if ((var->class_type == MAT_C_DOUBLE || var->class_type == MAT_C_SINGLE) && var->data != nullptr)
        {
            // Element count from the byte size: 80 bytes of 8-byte elements make 10.
            const size_t n = var->nbytes / var->data_size;
            // matio keeps the stored type; the header's count is an int32.
            for (size_t i = 0; i < n; ++i)
            {
                // The cast follows data_type, not class_type, because the pointer must step by the
                // width of the elements actually held in memory.
                if (var->data_type == MAT_T_DOUBLE)
                    v.values.push_back(static_cast<const double*>(var->data)[i]);
                else if (var->data_type == MAT_T_SINGLE)
                    v.values.push_back(static_cast<const float*>(var->data)[i]);
                else if (var->data_type == MAT_T_INT32)
                    v.values.push_back(static_cast<const int32_t*>(var->data)[i]);
                else if (var->data_type == MAT_T_UINT8)
                    v.values.push_back(static_cast<const uint8_t*>(var->data)[i]);
            }
        }
        if (var->class_type == MAT_C_STRUCT)
        {
            // Index 0 picks the first element of the struct array.
            if (matvar_t* time = Mat_VarGetStructFieldByName(var, "time", 0); time && time->data)
                v.time = *static_cast<const double*>(time->data);
            if (matvar_t* value = Mat_VarGetStructFieldByName(var, "value", 0); value && value->data)
            {
                const size_t n = value->nbytes / value->data_size;
                // Two-byte elements are taken over as UTF-16 units. Single bytes are widened
                // through unsigned char, so 0xE9 becomes U+00E9 and is not sign-extended to
                // 0xFFE9.
                if (value->data_size == 2)
                    v.text.assign(static_cast<const char16_t*>(value->data), n);
                else
                    for (size_t i = 0; i < n; ++i)
                        v.text.push_back(static_cast<const unsigned char*>(value->data)[i]);
            }
        }
        out.push_back(std::move(v));
        // Releases the struct's fields as well, so time and text must have been copied by now.
        Mat_VarFree(var);
    }
    Mat_Close(mat);
    return true;
#else
    (void)path;
    (void)out;
    error = "libmatio is not installed";
    return false;
#endif
}

namespace
{
// Prints what MNE read, one item a line; texts as hex of their UTF-8 bytes, so that
// no character of theirs can break a line.
const char* const MNE_SCRIPT = R"(
import sys, warnings
warnings.simplefilter('ignore')
import mne
read = mne.io.read_raw_bdf if sys.argv[1].lower().endswith('.bdf') else mne.io.read_raw_edf
raw = read(sys.argv[1], preload=True, verbose='error')
h = lambda t: t.encode('utf-8').hex() or '-'
print('RATE', repr(raw.info['sfreq']))
print('SAMPLES', raw.n_times)
start = raw.info['meas_date']
print('START', start.strftime('%Y-%m-%dT%H:%M:%S') if start is not None else '-')
scale = raw._raw_extras[0]['units']
# The units as the header gives them (MNE's raw keeps only the ones it knows).
try:
    from mne.io.edf.edf import _read_header
    units = _read_header(sys.argv[1], [], False, None)[1]
except Exception:
    units = getattr(raw, '_orig_units', None) or {}
data = raw.get_data()
for i, name in enumerate(raw.ch_names):
    print('CHANNEL', h(name), repr(scale[i]), h(units.get(name, '')))
    print('VALUES', ' '.join(repr(v / scale[i]) for v in data[i]))
for a in raw.annotations:
    print('ANNOTATION', repr(a['onset']), repr(a['duration']), h(a['description']))
print('END')
)";

std::string FromHex(const std::string& hex)
{
    // The script writes "-" for an empty text, since an empty word would vanish when the line is
    // split and shift the fields after it. Otherwise each pair of digits is one byte: "4543" gives
    // "EC".
    if (hex == "-")
        return {};
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// Numbers as Python's repr() writes them ("nan" and "inf" included), whatever the locale.
double Number(const std::string& text)
{
    // Stays 0 when the text does not parse.
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string ShellQuoted(const std::string& text)
{
    // Inside single quotes the shell takes everything literally except the quote itself, which is
    // closed, escaped and reopened: it's becomes 'it'\''s'. The script passed to -c contains both
    // quotes and line breaks.
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}
} // namespace

bool ReadWithMne(const std::string& path, SMneFile& out, std::string& error)
{
    out = SMneFile();
    // Standard error joins the same pipe, so a Python traceback ends up in the text used for the
    // error message.
    const std::string command =
        "/usr/bin/python3 -c " + ShellQuoted(MNE_SCRIPT) + " " + ShellQuoted(path) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        error = "python3 could not be started";
        return false;
    }
    std::string text;
    char buffer[65536];
    size_t got = 0;
    // Reads to the end before pclose and parses afterwards, since a chunk may end in the middle of
    // a line.
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, got);
    const int status = pclose(pipe);
    std::istringstream lines(text);
    std::string line;
    bool ended = false;
    while (std::getline(lines, line))
    {
        std::istringstream item(line);
        std::string key;
        item >> key;
        std::string first, second;
        // The word is extracted only once the key matches, so a branch that is passed over
        // consumes nothing from the line.
        if (key == "RATE" && item >> first)
            out.rate = Number(first);
        else if (key == "SAMPLES" && item >> first)
            out.samples = static_cast<int64_t>(Number(first));
        else if (key == "START" && item >> first)
            out.start = first == "-" ? std::string() : first;
        else if (key == "CHANNEL")
        {
            std::string label, scale, unit;
            // The order must match the script's CHANNEL print.
            item >> label >> scale >> unit;
            out.labels.push_back(FromHex(label));
            out.scales.push_back(Number(scale));
            out.units.push_back(FromHex(unit));
        }
        else if (key == "VALUES")
        {
            std::vector<double> values;
            std::string value;
            while (item >> value)
                values.push_back(Number(value));
            out.values.push_back(std::move(values));
        }
        else if (key == "ANNOTATION")
        {
            SMneAnnotation a;
            std::string description;
            item >> first >> second >> description;
            a.onset = Number(first);
            a.duration = Number(second);
            a.text = FromHex(description);
            out.annotations.push_back(a);
        }
        else if (key == "END")
            ended = true;
    }
    // END is the script's last print, so its presence shows that the output is complete. On
    // failure, out may already hold items parsed from earlier lines.
    if (status != 0 || !ended)
    {
        error = "MNE: " + text.substr(0, 2000);
        return false;
    }
    return true;
}
