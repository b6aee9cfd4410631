#pragma once
// One EDF, EDF+, BDF or BDF+ recording open for reading: the signal count and,
// per signal, its label, unit, rate, sample count and physical samples, the
// recording's start and its annotations, as the EDF import needs them. The
// header is read by CEDFHeaderCheck, which names any field at fault; the data
// records are read here. Writing is CEDFWriter's.
#include "data/EDFHeaderCheck.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

// One annotation of an EDF+ or BDF+ file: a text at an onset, with a duration or none.
struct SEDFAnnotation
{
    double onset = 0.0;    // seconds after the header's start time
    double seconds = 0.0;  // its duration; 0 for none
    wxString duration;     // the duration as the file writes it; empty for none
    wxString text;
    int64_t record = 0;  // the data record that holds it, from 0
};

// The annotations of a file as its records are read, in file order.
struct SEDFAnnotations
{
    std::vector<SEDFAnnotation> items;
    // The onset of the first data record (its time-keeping annotation), seconds
    // after the header's start time; none when the file gives none.
    std::optional<double> first_record_onset;
    // Annotation lists that do not follow the format and were left out.
    int64_t unreadable = 0;
    int64_t first_unreadable_record = -1;
    // In an EDF+D or BDF+D file, the first record that does not start where the
    // one before it ends (-1: none), its onset and where it would have started.
    int64_t gap_record = -1;
    double gap_onset = 0.0;
    double gap_expected = 0.0;
};

// Digital values of a signal outside the digital range its header declares, as
// its records are decoded: how many, and the lowest and highest.
struct SEDFOutside
{
    int64_t count = 0;
    int32_t lowest = 0;
    int32_t highest = 0;
    void Take(int32_t digital)
    {
        lowest = count == 0 ? digital : std::min(lowest, digital);
        highest = count == 0 ? digital : std::max(highest, digital);
        ++count;
    }
};

// A data signal of a file as an import offers it to the user.
struct SEDFSignalSummary
{
    int signal = 0; // from 0, annotation signals not counted
    wxString label;
    wxString unit;
    double rate = 0.0;  // samples a second
    wxString refusal;   // why it can be no channel; empty when it can
};

class CEDFFile
{
public:
    CEDFFile();
    virtual ~CEDFFile();
    CEDFFile(const CEDFFile&) = delete;
    CEDFFile& operator=(const CEDFFile&) = delete;

    // 0 when the file is open, -1 otherwise (the wrapper then stays closed and
    // GetOpenError() names what is wrong).
    int Open(const wxString& path);
    // Why the last Open failed, naming the header field at fault where the
    // header shows one; empty after a successful Open.
    const wxString& GetOpenError() const { return m_open_error; }
    // Why the open file cannot be imported as it stands (no data signal, none of
    // at least one sample a second, sample counts the file cannot hold, an EDF+D
    // recording with gaps between its records, whose annotations it reads);
    // empty when it can.
    wxString CheckImportable();
    // What the import leaves of the file as it stands, to be said: a last record
    // cut short, bytes after the records, a record count of -1 counted from the
    // file's size. Empty when the file is whole.
    std::vector<wxString> GetReadingNotes() const;
    // Closes an open file; does nothing when none is open.
    void Close();
    bool IsOpen() const { return m_raw != nullptr; }

    // Data signals (annotation signals excluded); -1 when not open.
    int GetSignalCount() const;
    // Samples per second, rounded to an integer; 1 when not open, without signals or
    // for an index outside the signals.
    int GetSampleRate(int signal) const;
    // Samples per second as the header gives them (samples in a data record over the
    // record's duration), not rounded; 0 when not open or for an index outside the signals.
    double GetSignalRate(int signal) const;
    // The signal's label, unit, rate and whether it can be a channel.
    SEDFSignalSummary GetSignalSummary(int signal) const
    {
        return {signal, GetLabel(signal), GetPhysicalDimension(signal), GetSignalRate(signal), WhyNotImportable(signal)};
    }
    // Whether the signal can become a channel: at least one sample a second.
    bool IsImportable(int signal) const { return IsSignal(signal) && GetSignalRate(signal) >= 1.0; }
    // Why a signal is no channel (less than one sample a second), naming the
    // header fields and their bytes; empty for one that can be.
    wxString WhyNotImportable(int signal) const;
    // Whether the signal carries codes rather than a waveform: a status or trigger
    // signal (its label's first word "Status", "Trigger", "Triggers" or "Trig", any
    // case, or its unit "Boolean"), whose values must stay the ones written.
    bool IsStatusSignal(int signal) const;
    // Bits of a sample: 16 (EDF) or 24 (BDF); 0 when not open.
    int GetSampleBits() const { return IsOpen() ? 8 * m_sample_bytes : 0; }
    // The digital range the header declares for the signal.
    int32_t GetDigitalMinimum(int signal) const;
    int32_t GetDigitalMaximum(int signal) const;
    // The physical value of a digital one, through the signal's scale.
    double PhysicalValue(int signal, int32_t digital) const;
    // The signal's samples in the file (1 when the file has no signals); for a negative
    // index the largest count of all signals (0 without signals); -1 when not open.
    int64_t GetSamplesInFile(int signal) const;
    // Label and physical unit with their padding blanks removed, read as UTF-8 where
    // they are, else as Latin-1; empty when not open or for an index outside the signals.
    wxString GetLabel(int signal) const;
    wxString GetPhysicalDimension(int signal) const;
    wxString GetTransducer(int signal) const;
    wxString GetPrefiltering(int signal) const { return IsSignal(signal) ? Header(signal).prefiltering : wxString(); }
    // The patient and recording identification fields, read as the labels are.
    wxString GetPatient() const { return m_header.patient; }
    wxString GetRecording() const { return m_header.recording; }
    // The start date and time the header gives (local time, whole seconds); invalid
    // when not open.
    wxDateTime GetStartTime() const;
    // Reads up to `count` samples in physical units from the signal's read position;
    // the number read, or -1 (not open, an index outside the signals, or a read error).
    int ReadPhysicalSamples(int signal, int count, double* buffer);
    // The size of the open file in bytes (0 when none is open), against which the
    // header's sample counts are checked before anything is allocated for them.
    int64_t GetFileBytes() const { return m_file_bytes; }

    // Whether the data records can be read, so that every signal can be read in one
    // pass over the file with ReadRecords: always so while the file is open.
    bool HasRecordLayout() const { return IsOpen(); }
    int64_t GetRecordCount() const { return HasRecordLayout() ? m_header.records : 0; }
    int64_t GetRecordBytes() const { return HasRecordLayout() ? m_record_bytes : 0; }
    // Samples of the signal in each data record; 0 without a confirmed layout.
    int GetSamplesPerRecord(int signal) const;
    // Reads `count` whole data records, starting at record `first`, into `buffer`
    // (count x GetRecordBytes() bytes); false when they are not all there.
    bool ReadRecords(int64_t first, int64_t count, unsigned char* buffer);
    // Whether the file has EDF+ or BDF+ annotation signals.
    bool HasAnnotations() const { return !m_annotation_layout.empty(); }
    // Adds the annotations of data record `record` (which ReadRecords read into
    // `bytes`) to `into`.
    void TakeAnnotations(int64_t record, const unsigned char* bytes, SEDFAnnotations& into) const;
    // All annotations of the file, read record by record; false on a read error.
    bool ReadAnnotations(SEDFAnnotations& into);
    // The signal's samples in a record that ReadRecords read, in physical units, each
    // handed to `store` in order. Every digital value goes through the same scale,
    // those outside the header's digital range too (other readers keep them so, and
    // the file's scale holds them); these are counted in `outside`.
    template <typename Store>
    void ForEachPhysicalSample(int signal, const unsigned char* record, Store&& store, SEDFOutside& outside) const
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
            if (digital < layout.digital_min || digital > layout.digital_max) [[unlikely]]
                outside.Take(digital);
            store(layout.bit_value * (layout.digital_offset + digital));
        }
    }
    // The same stored from `out` on; returns the end of the values stored.
    double* PhysicalSamples(int signal, const unsigned char* record, double* out, SEDFOutside& outside) const
    {
        ForEachPhysicalSample(signal, record, [&](double value) { *out++ = value; }, outside);
        return out;
    }

private:
    bool IsSignal(int signal) const;
    // Notes the record's onset where it keeps the time of an EDF+D file.
    void TakeRecordOnset(int64_t record, double onset, SEDFAnnotations& into) const;
    const SEDFSignalHeader& Header(int signal) const { return m_header.signals[m_data_signals[static_cast<size_t>(signal)]]; }

    struct SignalLayout
    {
        int64_t offset = 0; // bytes from the start of a record
        int samples = 0;
        int32_t digital_min = 0;
        int32_t digital_max = 0;
        double bit_value = 0.0;
        double digital_offset = 0.0;
    };
    struct AnnotationLayout
    {
        int64_t offset = 0;
        int64_t bytes = 0;
    };

    SEDFHeader m_header;
    std::vector<size_t> m_data_signals; // the header's index of each data signal
    int64_t m_file_bytes = 0;
    std::FILE* m_raw = nullptr;
    std::vector<SignalLayout> m_layout;
    std::vector<AnnotationLayout> m_annotation_layout;
    std::vector<int64_t> m_read_positions; // ReadPhysicalSamples' position in each signal
    int64_t m_record_bytes = 0;
    int m_sample_bytes = 2;
    double m_fastest_rate = 0.0;
    wxString m_open_error;
};
