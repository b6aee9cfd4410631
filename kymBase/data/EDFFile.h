#pragma once
// One EDF, EDF+, BDF or BDF+ recording open for reading through EDFlib: the signal
// count and, per signal, its label, unit, rate, sample count and physical samples,
// as the EDF import needs them. Writing goes to EDFlib's writer directly.
#include <edflib.h>
#include <wx/string.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

class CEDFFile
{
public:
    CEDFFile();
    virtual ~CEDFFile();
    CEDFFile(const CEDFFile&) = delete;
    CEDFFile& operator=(const CEDFFile&) = delete;

    // 0 when the file is open, -1 otherwise (the wrapper then stays closed and
    // GetOpenError() names what is wrong). Annotations are not read.
    int Open(const wxString& path);
    // Why the last Open failed, naming the header field at fault where the
    // header shows one; empty after a successful Open.
    const wxString& GetOpenError() const { return m_open_error; }
    // Why the open file cannot be imported as it stands (no data signal, a
    // signal of less than one sample a second, sample counts the file cannot
    // hold); empty when it can.
    wxString CheckImportable() const;
    // Closes an open file; does nothing when none is open.
    void Close();
    bool IsOpen() const { return m_open_header != nullptr; }

    // Data signals (annotation signals excluded); -1 when not open.
    int GetSignalCount() const;
    // Samples per second, rounded to an integer; 1 when not open, without signals or
    // for an index outside the signals.
    int GetSampleRate(int signal) const;
    // Samples per second as the header gives them (samples in a data record over the
    // record's duration), not rounded; 0 when not open, for a record without
    // duration or for an index outside the signals.
    double GetSignalRate(int signal) const;
    // The signal's samples in the file (1 when the file has no signals); for a negative
    // index the largest count of all signals (0 without signals); -1 when not open.
    int64_t GetSamplesInFile(int signal) const;
    // Label and physical unit with their padding blanks removed; empty when not open
    // or for an index outside the signals.
    wxString GetLabel(int signal) const;
    wxString GetPhysicalDimension(int signal) const;
    // Reads up to `count` samples in physical units from the signal's read position;
    // the number read, or -1 (not open, or the library's error).
    int ReadPhysicalSamples(int signal, int count, double* buffer);
    // The size of the open file in bytes (0 when none is open), against which the
    // header's sample counts are checked before anything is allocated for them.
    int64_t GetFileBytes() const { return m_file_bytes; }

    // Whether the data records' layout was confirmed against the library's header, so
    // that every signal can be read in one pass over the file with ReadRecords.
    bool HasRecordLayout() const { return m_raw != nullptr; }
    int64_t GetRecordCount() const { return HasRecordLayout() ? m_records : 0; }
    int64_t GetRecordBytes() const { return HasRecordLayout() ? m_record_bytes : 0; }
    // Samples of the signal in each data record; 0 without a confirmed layout.
    int GetSamplesPerRecord(int signal) const;
    // Reads `count` whole data records, starting at record `first`, into `buffer`
    // (count x GetRecordBytes() bytes); false when they are not all there.
    bool ReadRecords(int64_t first, int64_t count, unsigned char* buffer);
    // The signal's samples in a record that ReadRecords read, in physical units, each
    // handed to `store` in order; the digital values are held to the header's digital
    // range as the library does.
    template <typename Store>
    void ForEachPhysicalSample(int signal, const unsigned char* record, Store&& store) const
    {
        const SignalLayout& layout = m_layout[static_cast<size_t>(signal)];
        const unsigned char* p = record + layout.offset;
        for (int k = 0; k < layout.samples; ++k, p += m_sample_bytes)
        {
            int32_t digital;
            if (m_sample_bytes == 3)
                digital = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                               static_cast<uint32_t>(p[2]) << 24) >> 8;
            else
                digital = static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
            digital = std::clamp(digital, layout.digital_min, layout.digital_max);
            store(layout.bit_value * (layout.digital_offset + digital));
        }
    }
    // The same stored from `out` on; returns the end of the values stored.
    double* PhysicalSamples(int signal, const unsigned char* record, double* out) const
    {
        ForEachPhysicalSample(signal, record, [&](double value) { *out++ = value; });
        return out;
    }

private:
    bool IsSignal(int signal) const;
    // Reads the header's record layout and keeps the file open for ReadRecords when it
    // agrees with what the library parsed; otherwise leaves the layout unconfirmed.
    void ConfirmRecordLayout(const wxString& path);

    struct SignalLayout
    {
        int64_t offset = 0; // bytes from the start of a record
        int samples = 0;
        int32_t digital_min = 0;
        int32_t digital_max = 0;
        double bit_value = 0.0;
        double digital_offset = 0.0;
    };

    edf_hdr_struct m_header{};
    edf_hdr_struct* m_open_header = nullptr;
    int64_t m_file_bytes = 0;
    std::FILE* m_raw = nullptr;
    std::vector<SignalLayout> m_layout;
    int64_t m_header_bytes = 0;
    int64_t m_record_bytes = 0;
    int64_t m_records = 0;
    int m_sample_bytes = 2;
    wxString m_open_error;
};
