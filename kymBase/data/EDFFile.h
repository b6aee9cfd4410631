#pragma once
// One EDF, EDF+, BDF or BDF+ recording open for reading through EDFlib: the signal
// count and, per signal, its label, unit, rate, sample count and physical samples,
// as the EDF import needs them. Writing goes to EDFlib's writer directly.
#include <edflib.h>
#include <wx/string.h>

#include <cstdint>

class CEDFFile
{
public:
    CEDFFile();
    virtual ~CEDFFile();
    CEDFFile(const CEDFFile&) = delete;
    CEDFFile& operator=(const CEDFFile&) = delete;

    // 0 when the file is open, -1 otherwise (the wrapper then stays closed).
    // Annotations are not read.
    int Open(const wxString& path);
    // Closes an open file; does nothing when none is open.
    void Close();
    bool IsOpen() const { return m_open_header != nullptr; }

    // Data signals (annotation signals excluded); -1 when not open.
    int GetSignalCount() const;
    // Samples per second, rounded to an integer; 1 when not open, without signals or
    // for an index outside the signals.
    int GetSampleRate(int signal) const;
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

private:
    bool IsSignal(int signal) const;

    edf_hdr_struct m_header{};
    edf_hdr_struct* m_open_header = nullptr;
    int64_t m_file_bytes = 0;
};
