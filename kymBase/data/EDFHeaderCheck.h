#pragma once
// Reads the header of an EDF or BDF file and says which field of it is wrong. It
// walks the header as the format lays it out (256 bytes, then 256 bytes per
// signal, field by field) and names the first field that breaks the format, with
// its bytes, so that the user learns what to mend. Numbers, dates and times must
// be as the format writes them (blanks, or zero bytes after a number, pad them);
// text fields (identifications, labels, units, transducers, prefiltering) are
// taken as other writers fill them: UTF-8 where the bytes are UTF-8, Latin-1
// otherwise, a zero byte read as a blank.
#include <wx/string.h>

#include <cstdint>
#include <string>
#include <vector>

struct SEDFSignalHeader
{
    std::string label_bytes; // as in the file, blanks around it removed
    wxString label;          // the texts with their padding blanks removed
    wxString transducer;
    wxString physical_dimension;
    wxString prefiltering;
    double physical_minimum = 0.0;
    double physical_maximum = 0.0;
    int32_t digital_minimum = 0;
    int32_t digital_maximum = 0;
    int64_t samples_per_record = 0;
    bool annotations = false; // an EDF+ or BDF+ annotation signal
};

struct SEDFHeader
{
    bool bdf = false;
    bool plus = false; // EDF+ or BDF+
    wxString patient;
    wxString recording;
    // The start date and time as the file gives them, the year in full (the
    // "startdate" field's two digits by the 1985 rule, or EDF+'s "Startdate" of
    // the recording field).
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool discontinuous = false; // EDF+D or BDF+D: the records' own onsets say when each starts
    int64_t header_bytes = 0;
    // The whole data records there are to read: those the header announces, or as
    // many as the file holds when it holds fewer or announces -1 (a file still
    // being written).
    int64_t records = 0;
    int64_t declared_records = 0; // the header's "number of data records" as written
    int64_t record_bytes = 0;
    // Bytes of the file after the records read: a last record cut short, or bytes
    // after the records the header announces.
    int64_t unread_bytes = 0;
    double record_seconds = 0.0;
    std::string record_duration_text; // the field as written, blanks removed
    std::vector<SEDFSignalHeader> signals; // every signal in file order, annotation signals too
};

class CEDFHeaderCheck
{
public:
    // The first fault of a header held in memory (`fileBytes`: the file's size,
    // for the checks of its length); empty when none is found.
    static wxString FindFault(const std::string& header, int64_t fileBytes);
    // The same, with the header's fields in `out` when there is no fault.
    static wxString Read(const std::string& header, int64_t fileBytes, SEDFHeader& out);
    // Reads the fixed header and the signal headers it announces from the file;
    // false when the file cannot be opened (then `why` says so).
    static bool ReadHeaderBytes(const wxString& path, std::string& header, int64_t& fileBytes, wxString& why);
    // The bytes (counted from 1) of signal `signal`'s (from 0) "number of samples in
    // each data record" in a header of `signals` signals.
    static void SamplesFieldBytes(size_t signals, size_t signal, size_t& first, size_t& last);
    // A text of other writers: UTF-8 when its bytes are (a character cut off at the
    // end of its field is dropped), else Latin-1; control characters become "?".
    static wxString Text(const std::string& bytes);
};
