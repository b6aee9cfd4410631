/*
 * Reads EDF and BDF recordings: Open checks the header and works out where each signal's bytes lie
 * in a data record, and the other methods use that layout until Close drops it. Signal numbers
 * count the data signals only; annotation signals are kept apart and m_data_signals leads back to
 * the header's own numbering. Samples and annotations both come through ReadRecords, which seeks
 * on the one shared file handle for each read. Samples are then scaled to physical values, while
 * annotation bytes are split into timed texts whose record onsets reveal gaps. CheckImportable
 * brings these together to decide whether an open file can be taken in, and its answer is empty
 * when it can.
 */
#include "data/EDFFile.h"

#include "foundation/CFormat.h"

#include <wx/intl.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace
{
// More annotations than this are not kept: a file could hold tens of millions.
constexpr size_t MOST_ANNOTATIONS = 1000000;
// Bytes of whole data records read at a time when only the annotations are wanted.
constexpr int64_t ANNOTATION_CHUNK_BYTES = int64_t{4} << 20;

// "+12.5" or "-0.25" (an onset: a sign first) or "2.5" (a duration: none), as TALs write them.
std::optional<double> TalNumber(const std::string& text, bool signedNumber)
{
    // Walks the text by hand first, because from_chars alone would also take exponents, "inf" or a
    // number followed by other characters.
    size_t at = 0;
    if (signedNumber)
    {
        if (text.empty() || (text[0] != '+' && text[0] != '-'))
            return std::nullopt;
        at = 1;
    }
    const size_t digits = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
        ++at;
    // At least one digit must stand before the point: "+.5" and a bare "+" are refused, and so is
    // an empty duration.
    if (at == digits)
        return std::nullopt;
    // Digits after the point are optional, so "12." passes as 12.
    if (at < text.size() && text[at] == '.')
        for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9';)
            ++at;
    if (at != text.size())
        return std::nullopt;
    double value = 0.0;
    // from_chars takes a leading minus but not a plus, so "+12.5" is handed over as "12.5" and
    // "-0.25" as it stands.
    const char* first = text.data() + (signedNumber && text[0] == '+' ? 1 : 0);
    // A number too large for a double ends here as well, reported as out of range.
    if (std::from_chars(first, text.data() + text.size(), value).ec != std::errc())
        return std::nullopt;
    return value;
}
} // namespace

CEDFFile::CEDFFile() = default;

CEDFFile::~CEDFFile()
{
    Close();
}

// Returns 0, or -1 with the reason in m_open_error. The members are filled only after the header
// has passed its check and the file is open, so a failed call leaves the object closed and empty.
int CEDFFile::Open(const wxString& path)
{
    // The layout vectors below are appended to, so what an earlier file left in them has to go
    // first.
    Close();
    m_open_error.clear();
    std::string bytes;
    int64_t fileBytes = 0;
    if (path.empty())
    {
        m_open_error = _("No file was named.");
        return -1;
    }
    if (!CEDFHeaderCheck::ReadHeaderBytes(path, bytes, fileBytes, m_open_error))
        return -1;
    SEDFHeader header;
    m_open_error = CEDFHeaderCheck::Read(bytes, fileBytes, header);
    if (!m_open_error.empty())
        return -1;
    std::FILE* raw = std::fopen(path.utf8_str().data(), "rb");
    if (raw == nullptr)
    {
        // Taken before the message is built, since the calls that build it may change errno.
        const int error = errno;
        m_open_error = wxString::Format(_("The file cannot be opened: %s."), wxString::FromUTF8(std::strerror(error)));
        return -1;
    }
    m_header = std::move(header);
    m_file_bytes = fileBytes;
    m_sample_bytes = m_header.bdf ? 3 : 2;
    int64_t offset = 0;
    // Signals lie one after another within a record, so each offset is the sum of the sizes before
    // it. With 256 samples of 2 bytes in signal 0, signal 1 starts at byte 512; in a BDF file, at
    // 3 bytes a sample, it starts at 768.
    for (size_t s = 0; s < m_header.signals.size(); ++s)
    {
        const SEDFSignalHeader& signal = m_header.signals[s];
        const int64_t bytesOfSignal = signal.samples_per_record * m_sample_bytes;
        if (signal.annotations)
            m_annotation_layout.push_back({offset, bytesOfSignal});
        else
        {
            SignalLayout l;
            l.offset = offset;
            l.samples = static_cast<int>(signal.samples_per_record);
            l.digital_min = signal.digital_minimum;
            l.digital_max = signal.digital_maximum;
            // EDFlib's scale, so that the values are the ones other programs read.
            l.bit_value = (signal.physical_maximum - signal.physical_minimum) /
                          static_cast<double>(signal.digital_maximum - signal.digital_minimum);
            // Chosen so that value = bit_value * (digital_offset + digital). For physical 0 to 100
            // over digital -1000 to 1000, bit_value is 0.05 and the offset is 100 / 0.05 - 1000 =
            // 1000; digital -1000 then gives 0 and digital 1000 gives 100.
            l.digital_offset = signal.physical_maximum / l.bit_value - signal.digital_maximum;
            m_layout.push_back(l);
            // Grows in step with m_layout. For header signals data, annotations, data it holds 0
            // and 2, so data signal 1 is header signal 2.
            m_data_signals.push_back(s);
        }
        offset += bytesOfSignal;
    }
    // Annotation signals count here too: this is the full distance from one record to the next.
    m_record_bytes = offset;
    m_read_positions.assign(m_layout.size(), 0);
    m_raw = raw;
    // Worked out last, because GetSignalRate answers 0 until the layout and header are in place.
    // TakeRecordOnset takes its tolerance from it.
    m_fastest_rate = 0.0;
    for (size_t s = 0; s < m_layout.size(); ++s)
        m_fastest_rate = std::max(m_fastest_rate, GetSignalRate(static_cast<int>(s)));
    return 0;
}

namespace
{
// "number of samples in each data record" of the signal and "duration of a data
// record", each with its own bytes, as a refusal names them.
wxString RateFields(size_t signals, size_t signal)
{
    // The position depends on the number of all header signals, annotation ones included, so
    // callers must pass header numbering and not a data signal number.
    size_t first = 0, last = 0;
    CEDFHeaderCheck::SamplesFieldBytes(signals, signal, first, last);
    return wxString::Format(_("the header fields \"number of samples in each data record\" of this signal, bytes %zu "
                              "to %zu, and \"duration of a data record\", bytes 245 to 252"),
                            first, last);
}
} // namespace

wxString CEDFFile::WhyNotImportable(int signal) const
{
    // Empty both for a number that is no signal and for a signal that can be imported, so an empty
    // answer alone does not prove the signal exists.
    if (!IsSignal(signal) || IsImportable(signal))
        return {};
    const int64_t perRecord = Header(signal).samples_per_record;
    return wxString::Format(wxPLURAL("Signal %d (\"%s\") has %lld sample in each data record of %s s (%s samples/s): "
                                     "less than one sample a second (%s).",
                                     "Signal %d (\"%s\") has %lld samples in each data record of %s s (%s samples/s): "
                                     "less than one sample a second (%s).",
                                     perRecord),
                            signal + 1, GetLabel(signal), static_cast<long long>(perRecord),
                            wxString::FromUTF8(m_header.record_duration_text), FormatCLocale("%g", GetSignalRate(signal)),
                            RateFields(m_header.signals.size(), m_data_signals[static_cast<size_t>(signal)]));
}

// Gives the first reason against importing the file, or an empty string. The cheap header checks
// run first; the search for gaps comes last because it may read all the data records.
wxString CEDFFile::CheckImportable()
{
    if (!IsOpen())
        return _("The file is not open.");
    const int signals = GetSignalCount();
    if (signals < 1)
        return _("The file holds annotations only: it has no signal to import.");
    // The header's counts come from outside: together they must fit into the
    // file, at two bytes a sample at least, before anything is sized by them.
    int64_t total = 0;
    int importable = 0;
    for (int s = 0; s < signals; ++s)
    {
        const int64_t count = GetSamplesInFile(s);
        total += std::max<int64_t>(count, 0);
        // The file size is halved rather than the total doubled, which keeps the comparison itself
        // from overflowing. Testing inside the loop names the signal at which the sum first
        // exceeds the file.
        if (count < 0 || total > m_file_bytes / 2)
            return wxString::Format(_("The header announces more samples (\"number of data records\" times the "
                                      "\"number of samples in each data record\" of signal %d, \"%s\") than the "
                                      "file holds."),
                                    s + 1, GetLabel(s));
        if (GetSignalRate(s) > 1e9)
            return wxString::Format(_("Signal %d (\"%s\") has %lld samples in each data record of %s s: more than "
                                      "1000000000 samples a second (%s)."),
                                    s + 1, GetLabel(s), static_cast<long long>(Header(s).samples_per_record),
                                    wxString::FromUTF8(m_header.record_duration_text),
                                    RateFields(m_header.signals.size(), m_data_signals[static_cast<size_t>(s)]));
        importable += IsImportable(s) ? 1 : 0;
    }
    // A signal slower than that is left out; a file of nothing else has nothing to import.
    if (importable == 0)
        return signals == 1 ? WhyNotImportable(0)
                            : WhyNotImportable(0) + wxT(" ") + _("No signal of the file has one sample a second or more.");
    // Only a file marked discontinuous is searched for gaps; the others are spared the pass over
    // the records.
    if (m_header.discontinuous)
    {
        SEDFAnnotations annotations;
        if (!ReadAnnotations(annotations))
            return _("The data records of the file cannot be read.");
        // gap_record counts from 0 and the message from 1, hence the + 1 below.
        if (annotations.gap_record >= 0)
            return wxString::Format(_("The file is marked discontinuous (\"%s\" in the header field \"reserved\", "
                                      "bytes 193 to 236), and its data record %lld starts at %s s, where the records "
                                      "before it end at %s s: a recording with gaps cannot be imported as one block."),
                                    m_header.bdf ? "BDF+D" : "EDF+D", static_cast<long long>(annotations.gap_record + 1),
                                    FormatCLocale("%.7g", annotations.gap_onset),
                                    FormatCLocale("%.7g", annotations.gap_expected));
    }
    return {};
}

// Gives one note at most, since the cases exclude each other: record count unknown, fewer whole
// records than announced, or bytes left over after the announced records.
std::vector<wxString> CEDFFile::GetReadingNotes() const
{
    std::vector<wxString> notes;
    if (!IsOpen())
        return notes;
    const auto records = static_cast<long long>(m_header.records);
    const auto unread = static_cast<long long>(m_header.unread_bytes);
    const wxString seconds = FormatCLocale("%g", static_cast<double>(m_header.records) * m_header.record_seconds);
    // Has to be tested first: -1 is never greater than the records found, so such a file would
    // otherwise get the note about bytes after the announced records.
    if (m_header.declared_records == -1)
    {
        wxString note = wxString::Format(_("The header gives the number of data records as -1 (a file still being "
                                           "written): %lld whole records (%s s) were counted from the file's size."),
                                         records, seconds);
        if (unread > 0)
            note += wxT(" ") + wxString::Format(_("The %lld bytes after them, a last record of %lld bytes cut short, "
                                                  "were left out."),
                                                unread, static_cast<long long>(m_header.record_bytes));
        notes.push_back(note);
    }
    else if (m_header.declared_records > m_header.records)
        notes.push_back(wxString::Format(_("The header announces %lld data records (the header field \"number of data "
                                           "records\", bytes 237 to 244), but the file holds %lld whole ones%s: %s s "
                                           "were imported."),
                                         static_cast<long long>(m_header.declared_records), records,
                                         unread > 0 ? wxString::Format(_(" and %lld bytes of the next, which was cut "
                                                                         "short and left out"),
                                                                       unread)
                                                    : wxString(),
                                         seconds));
    else if (unread > 0)
        notes.push_back(wxString::Format(_("The file holds %lld bytes after the %lld data records its header announces; "
                                           "they were not read."),
                                         unread, records));
    return notes;
}

bool CEDFFile::IsStatusSignal(int signal) const
{
    if (!IsSignal(signal))
        return false;
    // Only the first word counts, in any case: " Trigger In" becomes "trigger" and matches, while
    // "Triggered" does not. The dimension below is compared whole.
    const wxString label = GetLabel(signal).Strip(wxString::both).BeforeFirst(' ').Lower();
    return label == wxT("status") || label == wxT("trigger") || label == wxT("triggers") || label == wxT("trig") ||
           GetPhysicalDimension(signal).Strip(wxString::both).Lower() == wxT("boolean");
}

int32_t CEDFFile::GetDigitalMinimum(int signal) const
{
    // 0 for a number that is no signal is also a possible limit, so a caller that must tell them
    // apart has to check the number itself.
    return IsSignal(signal) ? m_layout[static_cast<size_t>(signal)].digital_min : 0;
}

int32_t CEDFFile::GetDigitalMaximum(int signal) const
{
    return IsSignal(signal) ? m_layout[static_cast<size_t>(signal)].digital_max : 0;
}

double CEDFFile::PhysicalValue(int signal, int32_t digital) const
{
    if (!IsSignal(signal))
        return 0.0;
    const SignalLayout& layout = m_layout[static_cast<size_t>(signal)];
    // The offset is in digital steps and is added before scaling; the order matters, since
    // digital_offset was derived for this form.
    return layout.bit_value * (layout.digital_offset + digital);
}

// Compares a record's own start time with the one expected from the first record. Records must
// arrive in ascending order, as ReadAnnotations passes them: record 0 sets the reference, and only
// the first gap is kept. Without a readable time in record 0 no gap is looked for.
void CEDFFile::TakeRecordOnset(int64_t record, double onset, SEDFAnnotations& into) const
{
    if (record == 0)
        into.first_record_onset = onset;
    if (!m_header.discontinuous || into.gap_record >= 0 || record == 0 || !into.first_record_onset)
        return;
    // Within half a sample of the fastest signal the samples lie where they would.
    const double fastest = m_fastest_rate;
    // Counted from the first record and not from the one before, so small deviations do not add up
    // unnoticed along the file.
    const double expected = *into.first_record_onset + static_cast<double>(record) * m_header.record_seconds;
    // At 200 samples/s half a sample is 0.0025 s. With 1 s records starting at 0.5 s, record 10 is
    // expected at 10.5 s: 10.502 passes and 10.51 is a gap. The second term leaves room for
    // rounding and grows with the time, to 0.0001 s at 100000 s.
    const double tolerance = (fastest > 0.0 ? 0.5 / fastest : 0.0) + 1e-9 * std::max(1.0, std::abs(expected));
    if (std::abs(onset - expected) > tolerance)
    {
        into.gap_record = record;
        into.gap_onset = onset;
        into.gap_expected = expected;
    }
}

int CEDFFile::GetSamplesPerRecord(int signal) const
{
    return IsSignal(signal) ? m_layout[static_cast<size_t>(signal)].samples : 0;
}

// Reads whole records into a buffer that must hold count * m_record_bytes bytes. A range beyond
// the last whole record is refused, and a short read counts as failure.
bool CEDFFile::ReadRecords(int64_t first, int64_t count, unsigned char* buffer)
{
    // Subtracting first, instead of adding it to count, cannot overflow once both are known not to
    // be negative.
    if (!HasRecordLayout() || first < 0 || count < 0 || count > m_header.records - first)
        return false;
    const auto bytes = static_cast<size_t>(count * m_record_bytes);
    // Seeks on each call, so reads of samples and of annotations may alternate without depending
    // on where the last one stopped.
    return fseeko(m_raw, static_cast<off_t>(m_header.header_bytes + first * m_record_bytes), SEEK_SET) == 0 &&
           std::fread(buffer, 1, bytes, m_raw) == bytes;
}

// Splits the annotation signals of one record into lists and the lists into texts. "+0", 0x14,
// 0x14, zero only gives the record's time; "+12.5", 0x15, "0.5", 0x14, "Blink", 0x14, zero gives
// one item at 12.5 s lasting 0.5 s. A list that cannot be read is counted and skipped, and the
// ones after it are still taken.
void CEDFFile::TakeAnnotations(int64_t record, const unsigned char* bytes, SEDFAnnotations& into) const
{
    for (size_t a = 0; a < m_annotation_layout.size(); ++a)
    {
        const auto* text = reinterpret_cast<const char*>(bytes + m_annotation_layout[a].offset);
        const auto size = static_cast<size_t>(m_annotation_layout[a].bytes);
        // The first list of a record's first annotation signal keeps the record's time.
        bool timeKeeping = a == 0;
        auto unreadable = [&] {
            if (into.unreadable++ == 0)
                into.first_unreadable_record = record;
        };
        for (size_t at = 0; at < size;)
        {
            // Lists end with a zero byte; zeros fill the signal after the last one.
            if (text[at] == '\0')
            {
                ++at;
                continue;
            }
            const char* end = static_cast<const char*>(std::memchr(text + at, '\0', size - at));
            // Without a closing zero there is no telling where a next list would begin, so the
            // rest of this signal's bytes in the record count as one unreadable list.
            if (end == nullptr)
            {
                unreadable();
                break;
            }
            const std::string list(text + at, end);
            at = static_cast<size_t>(end - text) + 1;
            const bool keepsTime = timeKeeping;
            // Cleared before the list is parsed: if the first list is damaged, a later one must
            // not pass for the record's time.
            timeKeeping = false;
            // Onset, then 0x15 and the duration where there is one, then 0x14 and
            // each text closed by 0x14.
            const size_t texts = list.find('\x14');
            const size_t split = list.find('\x15');
            // A missing marker is npos, the largest size_t, so the smaller of the two is the
            // marker that comes first. A 0x15 after the first 0x14 belongs to a text and starts no
            // duration.
            const size_t onsetEnd = std::min(texts, split);
            const std::optional<double> onset = TalNumber(list.substr(0, onsetEnd), true);
            std::string duration;
            // Stays 0 when the list has no duration; the empty duration text kept with the item
            // tells that apart from a written "0".
            std::optional<double> seconds = 0.0;
            if (split < texts)
            {
                duration = list.substr(split + 1, texts - split - 1);
                seconds = TalNumber(duration, false);
            }
            if (texts == std::string::npos || !onset || !std::isfinite(*onset) || !seconds || !std::isfinite(*seconds))
            {
                unreadable();
                continue;
            }
            // Each text of a list becomes an item of its own with the same onset and duration. The
            // loop runs up to from == size, where substr still gives an empty piece; one further
            // it would throw.
            size_t from = texts + 1;
            for (bool firstText = true; from <= list.size(); firstText = false)
            {
                size_t close = list.find('\x14', from);
                // A last text that lacks its closing 0x14 is still kept, up to the end of the
                // list.
                if (close == std::string::npos)
                    close = list.size();
                const std::string piece = list.substr(from, close - from);
                from = close + 1;
                if (piece.empty())
                {
                    // An empty first text is what marks a record's time. The other empty pieces,
                    // such as the one after the last 0x14, are dropped.
                    if (firstText && keepsTime)
                        TakeRecordOnset(record, *onset, into);
                    continue;
                }
                // Past the limit texts are only counted as unreadable, but parsing goes on, so
                // record onsets are still seen and gaps still found.
                if (into.items.size() >= MOST_ANNOTATIONS)
                {
                    unreadable();
                    continue;
                }
                into.items.push_back(
                    {*onset, *seconds, wxString::FromUTF8(duration), CEDFHeaderCheck::Text(piece), record});
            }
        }
    }
}

// Replaces what the caller's structure held. An open file without annotations succeeds with an
// empty result; after a failed read the structure keeps what the earlier chunks gave.
bool CEDFFile::ReadAnnotations(SEDFAnnotations& into)
{
    into = SEDFAnnotations();
    if (!HasAnnotations())
        return IsOpen();
    const int64_t records = m_header.records;
    // Whole records only, at least one even if a record is larger than the chunk, and no more than
    // the file has. Records of 6000 bytes give 4194304 / 6000 = 699 at a time; a file of 2000 is
    // then read as 699, 699 and 602.
    const int64_t chunk = std::clamp<int64_t>(ANNOTATION_CHUNK_BYTES / std::max<int64_t>(m_record_bytes, 1), 1, records);
    std::vector<unsigned char> raw(static_cast<size_t>(chunk * m_record_bytes));
    for (int64_t first = 0; first < records; first += chunk)
    {
        const int64_t n = std::min(chunk, records - first);
        if (!ReadRecords(first, n, raw.data()))
            return false;
        for (int64_t r = 0; r < n; ++r)
            TakeAnnotations(first + r, raw.data() + r * m_record_bytes, into);
    }
    return true;
}

// May be called on a closed object, as Open does. m_open_error is left alone, so the reason for a
// failed Open can still be read.
void CEDFFile::Close()
{
    if (m_raw != nullptr)
        std::fclose(m_raw);
    m_raw = nullptr;
    m_layout.clear();
    m_annotation_layout.clear();
    m_data_signals.clear();
    m_read_positions.clear();
    m_header = SEDFHeader();
    m_file_bytes = 0;
    m_record_bytes = 0;
    m_fastest_rate = 0.0;
}

// The guard before each index into m_layout, m_read_positions and m_data_signals, which are
// equally long.
bool CEDFFile::IsSignal(int signal) const
{
    return IsOpen() && signal >= 0 && static_cast<size_t>(signal) < m_layout.size();
}

int CEDFFile::GetSignalCount() const
{
    // -1 means no open file; 0 is an open file that holds annotations only.
    return IsOpen() ? static_cast<int>(m_layout.size()) : -1;
}

int CEDFFile::GetSampleRate(int signal) const
{
    if (!IsSignal(signal))
        return 1;
    // Rates beyond an int are no rate any block takes.
    return static_cast<int>(std::min(GetSignalRate(signal) + 0.5, static_cast<double>(std::numeric_limits<int>::max())));
}

double CEDFFile::GetSignalRate(int signal) const
{
    // Written as a negation so that a duration that is not a number is turned away along with zero
    // and negative ones.
    if (!IsSignal(signal) || !(m_header.record_seconds > 0.0))
        return 0.0;
    return static_cast<double>(m_layout[static_cast<size_t>(signal)].samples) / m_header.record_seconds;
}

// A negative number asks for the longest signal. Counts cover the whole records present, not the
// number the header announces.
int64_t CEDFFile::GetSamplesInFile(int signal) const
{
    if (!IsOpen())
        return -1;
    const auto signals = static_cast<int>(m_layout.size());
    if (signal < 0)
    {
        int64_t largest = 0;
        for (int i = 0; i < signals; ++i)
            largest = std::max<int64_t>(largest, GetSamplesInFile(i));
        return largest;
    }
    if (signals == 0)
        return 1;
    // An index past the signals is the caller's mistake; it gets no memory beyond the header.
    return signal < signals ? m_layout[static_cast<size_t>(signal)].samples * m_header.records : -1;
}

wxString CEDFFile::GetLabel(int signal) const
{
    return IsSignal(signal) ? Header(signal).label : wxString();
}

wxString CEDFFile::GetPhysicalDimension(int signal) const
{
    return IsSignal(signal) ? Header(signal).physical_dimension : wxString();
}

wxString CEDFFile::GetTransducer(int signal) const
{
    return IsSignal(signal) ? Header(signal).transducer : wxString();
}

wxDateTime CEDFFile::GetStartTime() const
{
    if (!IsOpen())
        return wxDateTime();
    // wxDateTime numbers its months from 0, the header from 1.
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(m_header.day),
                      static_cast<wxDateTime::Month>(m_header.month - 1), m_header.year,
                      static_cast<wxDateTime::wxDateTime_t>(m_header.hour),
                      static_cast<wxDateTime::wxDateTime_t>(m_header.minute),
                      static_cast<wxDateTime::wxDateTime_t>(m_header.second));
}

// Continues where the last call for this signal stopped; each signal has its own position. Returns
// the number of samples written, which is less than count near the end of the file and 0 at the
// end, or -1 for a bad argument or a failed read.
int CEDFFile::ReadPhysicalSamples(int signal, int count, double* buffer)
{
    if (!IsSignal(signal) || count < 0)
        return -1;
    const SignalLayout& layout = m_layout[static_cast<size_t>(signal)];
    int64_t& position = m_read_positions[static_cast<size_t>(signal)];
    // A signal with no samples per record has none in the file either, so wanted is 0 and the
    // divisions by layout.samples below are never reached.
    const int64_t wanted = std::min<int64_t>(count, GetSamplesInFile(signal) - position);
    std::vector<unsigned char> record(static_cast<size_t>(m_record_bytes));
    std::vector<double> values(static_cast<size_t>(layout.samples));
    int64_t done = 0;
    while (done < wanted)
    {
        // With 256 samples per record, position 200 and 100 wanted, the first pass takes 56
        // samples from record 0 and the second 44 from record 1, leaving the position at 300.
        const int64_t index = position / layout.samples;
        const int64_t within = position % layout.samples;
        if (!ReadRecords(index, 1, record.data()))
            return -1;
        SEDFOutside outside;
        // The whole record is converted even when only part of it is wanted, so values must have
        // room for layout.samples numbers.
        PhysicalSamples(signal, record.data(), values.data(), outside);
        const int64_t n = std::min<int64_t>(layout.samples - within, wanted - done);
        std::copy_n(values.begin() + within, n, buffer + done);
        done += n;
        position += n;
    }
    return static_cast<int>(done);
}
