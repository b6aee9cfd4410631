/*
 * Checks the header of an EDF or BDF recording and turns it into an SEDFHeader, or into one
 * message that names the first field at fault. ReadHeaderBytes fetches the raw bytes and the
 * file's size; Read hands both to a CHeaderWalk, whose Run goes through the fixed 256 bytes, then
 * the signal headers, then the count of whole data records. Later steps rely on earlier ones:
 * sizes are confirmed before fields are cut out, and minima are stored before maxima are compared
 * with them. The small helpers up front parse single fields and report failure by an empty
 * optional or false, so the walk alone decides on the wording. An empty message means success, and
 * after a fault the result is blank rather than half filled.
 */
#include "data/EDFHeaderCheck.h"

#include "foundation/Utf8.h"

#include <edflib.h>
#include <wx/datetime.h>
#include <wx/ffile.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace
{
constexpr size_t FIXED_HEADER_BYTES = 256;
constexpr size_t SIGNAL_HEADER_BYTES = 256;

// A header field's text as the user may read it in a message (its characters as
// the file's text fields are read, blanks at the end dropped, at most 40 characters).
wxString Shown(const std::string& text)
{
    // Text comes first so that the limit counts decoded characters, not bytes; cutting the raw
    // bytes could split a UTF-8 character. An 80-byte field thus shows as its first 40 characters
    // and "...".
    wxString shown = CEDFHeaderCheck::Text(text);
    if (shown.length() > 40)
        shown = shown.Left(40) + "...";
    return shown;
}

// A field of numbers without the zero bytes that some writers pad it with.
std::string Unpadded(const std::string& field)
{
    // Only zero bytes at the very end go. One between characters stays and makes the field fail
    // the later checks, and a field of nothing but zero bytes becomes empty.
    const size_t end = field.find_last_not_of('\0');
    return end == std::string::npos ? std::string() : field.substr(0, end + 1);
}

// What a field of numbers, dates or times may hold: printable ASCII (zero bytes
// after it pad it).
bool Printable(const std::string& field)
{
    const std::string text = Unpadded(field);
    // Bytes from 0x80 up fail whether char is signed or not: as signed they are below 32, as
    // unsigned above 126. An empty field passes here and is refused later by the parser that needs
    // a value in it.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 32 && c <= 126; });
}

// A text field as it is read: zero bytes, which other writers pad with, are blanks.
std::string TextField(std::string field)
{
    std::replace(field.begin(), field.end(), '\0', ' ');
    return field;
}

// What a text field may hold: any character of a text, none that controls.
bool TextBytes(const std::string& field)
{
    // Zero bytes count as blanks wherever they stand, unlike in Printable, where one inside the
    // field is refused. The unsigned cast below lets bytes from 0x80 up through, which UTF-8 and
    // Latin-1 letters need.
    const std::string text = TextField(field);
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 32 && b != 127;
    });
}

std::string Trim(const std::string& text)
{
    // Blanks only: tabs and zero bytes are kept, so callers that expect zero padding run Unpadded
    // first. The test for npos is needed because substr throws on a start beyond the end.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A whole number (an optional minus sign, then digits), blanks around it allowed.
std::optional<int64_t> WholeNumber(const std::string& field)
{
    const std::string text = Trim(Unpadded(field));
    const size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
    // Refuses an empty field, a lone "-", a leading "+" and anything with a point or inner blank.
    // The limit of 18 characters keeps the value inside int64_t, so strtoll cannot overflow: "-1
    // " gives -1, while "1 0" gives nothing.
    if (text.size() <= digits || text.size() > 18 || text.find_first_not_of("0123456789", digits) != std::string::npos)
        return std::nullopt;
    return std::strtoll(text.c_str(), nullptr, 10);
}

// A decimal number (sign, digits, at most one point), blanks around it allowed.
std::optional<double> DecimalNumber(const std::string& field)
{
    const std::string text = Trim(Unpadded(field));
    // After an optional sign only digits and one point may follow, so exponents ("1e3") and words
    // such as "inf" or "nan", which strtod would accept, are refused.
    size_t at = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    bool digit = false, point = false;
    for (; at < text.size(); ++at)
    {
        if (text[at] >= '0' && text[at] <= '9')
            digit = true;
        else if (text[at] == '.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    // A sign or point alone is no number. "5." and ".5" have a digit and pass.
    if (!digit)
        return std::nullopt;
    // Only digits, sign and point: the C library reads it the same in every locale.
    return std::strtod(text.c_str(), nullptr);
}

// Why a field is no number: a decimal comma is named, since EDF writes a point.
wxString NotANumber(const std::string& field, const wxString& fault)
{
    std::string text = Trim(Unpadded(field));
    // The text differs from the field only if it held a comma, and the hint is added only if the
    // change makes it a number. "0,5" becomes "0.5" and gets the hint; "1,2,3" becomes "1.2.3",
    // which has two points, and gets the plain fault.
    std::replace(text.begin(), text.end(), ',', '.');
    if (text != Trim(Unpadded(field)) && DecimalNumber(text))
        return fault + _(" (it is written with a decimal comma, where EDF writes a point)");
    return fault;
}

// "dd.mm.yy" or "hh.mm.ss": three pairs of digits with points between; a pair
// that is not digits is -1 (EDF+ writes "yy" for a year after 2084).
bool DottedTriple(const std::string& text, int (&parts)[3])
{
    // False means the shape is wrong; true still allows a part of -1, which the caller must check.
    // "01.02.yy" gives 1, 2, -1, and "1.2.2003" fails because its points are not at positions 2
    // and 5.
    if (text.size() != 8 || text[2] != '.' || text[5] != '.')
        return false;
    for (int p = 0; p < 3; ++p)
    {
        const char high = text[static_cast<size_t>(3 * p)], low = text[static_cast<size_t>(3 * p + 1)];
        parts[p] = high >= '0' && high <= '9' && low >= '0' && low <= '9' ? (high - '0') * 10 + (low - '0') : -1;
    }
    return true;
}

bool ValidDate(int year, int month, int day)
{
    // The order matters: month is known to lie in 1 to 12 before it is cast to wxDateTime's
    // zero-based Month. Passing the year lets 29 February through in leap years only.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(month - 1), year);
}

// EDF+'s "Startdate dd-MMM-yyyy" at the beginning of the recording field; false
// where the field does not begin so or gives no date ("Startdate X").
bool RecordingStartDate(const std::string& recording, int& year, int& month, int& day)
{
    static const char* const MONTHS[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // 21 is the 10 characters of "Startdate " plus the 11 of the date. With fewer, the fixed
    // positions read below would not all exist.
    if (recording.compare(0, 10, "Startdate ") != 0 || recording.size() < 21)
        return false;
    const std::string date = recording.substr(10, 11);
    // In the 11 characters the day is at 0 and 1, the month name at 3 to 5 and the year at 7 to
    // 10. Whatever follows the date must be set off by a blank, so "02-MAR-2002x" is not taken as
    // a date.
    if (date[2] != '-' || date[6] != '-' || (recording.size() > 21 && recording[21] != ' '))
        return false;
    for (size_t i : {0, 1, 7, 8, 9, 10})
        if (date[i] < '0' || date[i] > '9')
            return false;
    // Stays 0 for an unknown month name, which ValidDate then refuses. The outputs may therefore
    // be changed although the result is false, so a caller must set all three again, as
    // StartDateAndTime does.
    month = 0;
    std::string name = date.substr(3, 3);
    for (char& c : name)
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    for (int m = 0; m < 12; ++m)
        if (name == MONTHS[m])
            month = m + 1;
    day = (date[0] - '0') * 10 + (date[1] - '0');
    year = std::atoi(date.c_str() + 7);
    return ValidDate(year, month, day);
}

bool AnnotationLabel(const std::string& label)
{
    // Compared exactly, case included, on the label without its outer blanks. Either spelling
    // counts in either format, so a BDF file with an "EDF Annotations" signal has an annotation
    // signal too.
    return label == "EDF Annotations" || label == "BDF Annotations";
}

// The walk over one header, field by field, in the order the format lays them out.
class CHeaderWalk
{
public:
    // Header and result are held by reference, so both must outlive the walk. The header may hold
    // fewer bytes than the file; fileBytes is the size of the whole file and is what the record
    // count is worked out from.
    CHeaderWalk(const std::string& header, int64_t fileBytes, SEDFHeader& out)
        : m_header(header), m_file_bytes(fileBytes), m_out(out)
    {
    }

    wxString Run()
    {
        m_out = SEDFHeader();
        // Every fixed field below is cut out by substr at a constant offset, which needs these 256
        // bytes to be there. A negative size is shown as 0.
        if (m_header.size() < FIXED_HEADER_BYTES)
            return wxString::Format(_("The file holds %lld bytes: less than the 256 bytes of an EDF or BDF header."),
                                    static_cast<long long>(std::max<int64_t>(m_file_bytes, 0)));
        const std::string version = m_header.substr(0, 8);
        // The literal is in two pieces because a hex escape takes every hex digit after it: in
        // "\xFFBIOSEMI" the B would become part of the number.
        m_bdf = version == std::string("\xFF") + "BIOSEMI";
        if (!m_bdf && Trim(Unpadded(version)) != "0")
            return Fixed(_("version"), 0, 8, _("is neither \"0\" (EDF) nor \"BIOSEMI\" (BDF)"));
        const struct
        {
            const char* name;
            size_t offset, width;
            bool text;
        } fields[] = {{wxTRANSLATE("patient identification"), 8, 80, true},
                      {wxTRANSLATE("recording identification"), 88, 80, true},
                      {wxTRANSLATE("start date"), 168, 8, false},
                      {wxTRANSLATE("start time"), 176, 8, false},
                      {wxTRANSLATE("number of bytes in the header"), 184, 8, false},
                      {wxTRANSLATE("reserved"), 192, 44, true},
                      {wxTRANSLATE("number of data records"), 236, 8, false},
                      {wxTRANSLATE("duration of a data record"), 244, 8, false},
                      {wxTRANSLATE("number of signals"), 252, 4, false}};
        // All fixed fields have their characters checked before one is parsed, so a stray byte is
        // reported as such and not as a bad number. The names in the table are only marked for
        // translation and are translated here, when a message needs them.
        for (const auto& f : fields)
        {
            const std::string value = m_header.substr(f.offset, f.width);
            if (f.text ? !TextBytes(value) : !Printable(value))
                return Fixed(wxGetTranslation(f.name), f.offset, f.width,
                             f.text ? _("holds a control character, which no text holds")
                                    : _("holds a character that is not printable ASCII"));
        }
        if (const wxString fault = StartDateAndTime(); !fault.empty())
            return fault;
        const std::optional<int64_t> headerBytes = WholeNumber(m_header.substr(184, 8));
        if (!headerBytes)
            return Fixed(_("number of bytes in the header"), 184, 8, _("is not a whole number"));
        const std::string reserved = TextField(m_header.substr(192, 44));
        // rfind with position 0 tests only the start of the field, so the marker must come first.
        // The version decides which marker counts: "EDF+" in a BDF file does not set m_plus. The
        // character after it, as in "EDF+D", tells discontinuous files apart.
        m_plus = reserved.rfind(m_bdf ? "BDF+" : "EDF+", 0) == 0;
        // Whether the records of an EDF+D file follow one another is read from their onsets.
        const bool discontinuous = m_plus && reserved.compare(4, 1, "D") == 0;
        const std::optional<int64_t> records = WholeNumber(m_header.substr(236, 8));
        if (!records)
            return Fixed(_("number of data records"), 236, 8, _("is not a whole number"));
        // A count of 0 is refused along with those below -1. -1 is kept for now and replaced
        // further down by the number of whole records the file's size allows.
        if (*records < 1 && *records != -1)
            return Fixed(_("number of data records"), 236, 8,
                         _("is neither -1 (a file still being written) nor above 0"));
        const std::optional<double> duration = DecimalNumber(m_header.substr(244, 8));
        if (!duration)
            return Fixed(_("duration of a data record"), 244, 8,
                         NotANumber(m_header.substr(244, 8), _("is not a number of seconds")));
        // Zero is refused as well, since a signal's rate is its samples in a record divided by
        // this duration.
        if (!(*duration > 0.0))
            return Fixed(_("duration of a data record"), 244, 8, _("is not a positive number of seconds"));
        const std::optional<int64_t> ns = WholeNumber(m_header.substr(252, 4));
        if (!ns)
            return Fixed(_("number of signals"), 252, 4, _("is not a whole number"));
        if (*ns < 1 || *ns > EDFLIB_MAXSIGNALS)
            return Fixed(_("number of signals"), 252, 4,
                         wxString::Format(_("is not between 1 and %d"), EDFLIB_MAXSIGNALS));
        m_signals = static_cast<size_t>(*ns);
        // The fixed part and one block of 256 bytes per signal: 3 signals need 256 + 3 x 256 =
        // 1024 bytes, and the header must state exactly that. The signal count is range-checked
        // first, so this product stays small.
        const auto needed = static_cast<int64_t>(FIXED_HEADER_BYTES + SIGNAL_HEADER_BYTES * m_signals);
        if (*headerBytes != needed)
            return Fixed(_("number of bytes in the header"), 184, 8,
                         wxString::Format(_("does not match the %zu signals, which need %lld bytes"), m_signals,
                                          static_cast<long long>(needed)));
        // Two sizes are tested because the bytes in hand may be fewer than the file's, for
        // instance after a short read. SignalFields cuts its fields out without further checks and
        // relies on this.
        if (m_file_bytes < needed || static_cast<int64_t>(m_header.size()) < needed)
            return wxString::Format(_("The file ends inside the headers of its %zu signals (%lld bytes of %lld)."),
                                    m_signals, static_cast<long long>(m_file_bytes), static_cast<long long>(needed));
        if (const wxString fault = SignalFields(); !fault.empty())
            return fault;
        const int64_t bytesPerSample = m_bdf ? 3 : 2;
        int64_t recordBytes = 0;
        for (const SEDFSignalHeader& signal : m_out.signals)
            recordBytes += signal.samples_per_record * bytesPerSample;
        // The whole records the file holds: a last one cut short (a recording that
        // ended unfinished) is left out, and one the header's count does not announce
        // is not read; a count of -1 is counted from the file's size.
        const int64_t data = m_file_bytes - needed;
        // With a signal present and each having at least one sample, recordBytes is already at
        // least 2; the lower limit of 1 keeps the division valid by itself. With 1000 bytes of
        // data and records of 300, whole is 3: a declared 5 or -1 gives 3 records used and 100
        // bytes unread, a declared 2 gives 2 used and 400 unread.
        const int64_t whole = data / std::max<int64_t>(recordBytes, 1);
        const int64_t used = *records == -1 ? whole : std::min(*records, whole);
        if (used < 1)
            return wxString::Format(_("The file holds %lld bytes after its header of %lld bytes: less than one whole "
                                      "data record of %lld bytes (the header field \"number of data records\", bytes "
                                      "237 to 244, holds \"%s\")."),
                                    static_cast<long long>(data), static_cast<long long>(needed),
                                    static_cast<long long>(recordBytes), Shown(m_header.substr(236, 8)));
        // Date, time and signals were stored on the way; the rest is filled in only now that no
        // check can fail. declared_records keeps the header's own count beside the usable one, so
        // the two can be compared later.
        m_out.bdf = m_bdf;
        m_out.plus = m_plus;
        m_out.discontinuous = discontinuous;
        m_out.patient = CEDFHeaderCheck::Text(m_header.substr(8, 80));
        m_out.recording = CEDFHeaderCheck::Text(m_header.substr(88, 80));
        m_out.header_bytes = needed;
        m_out.records = used;
        m_out.declared_records = *records;
        m_out.record_bytes = recordBytes;
        m_out.unread_bytes = data - used * recordBytes;
        m_out.record_seconds = *duration;
        m_out.record_duration_text = Trim(m_header.substr(244, 8));
        return {};
    }

private:
    // A field of the first 256 bytes: its name, its bytes (counted from 1), what it holds.
    wxString Fixed(const wxString& name, size_t offset, size_t width, const wxString& fault) const
    {
        // Offsets in the code count from 0 and those in messages from 1: offset 184 with width 8
        // reads "bytes 185 to 192". The value is cut from the header again, so the message shows
        // what the file holds and not a parsed form.
        return wxString::Format(_("The header field \"%s\" (bytes %zu to %zu) holds \"%s\": it %s."), name, offset + 1,
                                offset + width, Shown(m_header.substr(offset, width)), fault);
    }

    // A field of a signal's header: its name, the signal (from 1) and its label, the
    // field's own bytes (from 1), what it holds.
    wxString Signal(const wxString& name, size_t signal, size_t offset, size_t width, const std::string& value,
                    const wxString& fault) const
    {
        // The labels of all signals stand first after the fixed part, 16 bytes each, so signal s
        // has its label at 256 + 16 x s whichever field is at fault.
        return wxString::Format(_("The header field \"%s\" of signal %zu (\"%s\", bytes %zu to %zu) holds \"%s\": it "
                                  "%s."),
                                name, signal + 1, Shown(m_header.substr(FIXED_HEADER_BYTES + signal * 16, 16)),
                                offset + 1, offset + width, Shown(value), fault);
    }

    // "dd.mm.yy" and "hh.mm.ss"; the year in full from the 1985 rule, or from
    // EDF+'s "Startdate" in the recording field, which gives all four digits.
    wxString StartDateAndTime()
    {
        int date[3], time[3];
        if (!DottedTriple(m_header.substr(168, 8), date))
            return Fixed(_("start date"), 168, 8, _("is not a date written dd.mm.yy"));
        int year = 0, month = 0, day = 0;
        const std::string recording = TextField(m_header.substr(88, 80));
        // A full date in the recording field wins: day, month and year come from it, and the
        // dd.mm.yy field must only have digits for day and month. Its year may then be "yy", which
        // DottedTriple gives as -1.
        if (RecordingStartDate(recording, year, month, day))
        {
            if (date[0] < 0 || date[1] < 0)
                return Fixed(_("start date"), 168, 8, _("is not a date written dd.mm.yy"));
        }
        else
        {
            if (date[0] < 0 || date[1] < 0 || date[2] < 0)
                return Fixed(_("start date"), 168, 8, _("is not a date written dd.mm.yy"));
            day = date[0];
            month = date[1];
            // Two digits cover 1985 to 2084: 85 gives 1985, 99 gives 1999, 0 gives 2000 and 84
            // gives 2084.
            year = date[2] >= 85 ? 1900 + date[2] : 2000 + date[2];
            if (!ValidDate(year, month, day))
                return Fixed(_("start date"), 168, 8, _("is not a day of the calendar"));
        }
        if (!DottedTriple(m_header.substr(176, 8), time) || time[0] < 0 || time[1] < 0 || time[2] < 0)
            return Fixed(_("start time"), 176, 8, _("is not a time written hh.mm.ss"));
        if (time[0] > 23 || time[1] > 59 || time[2] > 59)
            return Fixed(_("start time"), 176, 8, _("is not a time of the day"));
        m_out.year = year;
        m_out.month = month;
        m_out.day = day;
        m_out.hour = time[0];
        m_out.minute = time[1];
        m_out.second = time[2];
        return {};
    }

    wxString SignalFields()
    {
        // The widths add up to 256, the size of one signal header, and the order is that of the
        // format. A changed width or order would shift every field after it, and SamplesFieldBytes
        // counts with the same widths.
        const struct
        {
            const char* name;
            size_t width;
            bool text;
        } fields[] = {{wxTRANSLATE("label"), 16, true},
                      {wxTRANSLATE("transducer type"), 80, true},
                      {wxTRANSLATE("physical dimension"), 8, true},
                      {wxTRANSLATE("physical minimum"), 8, false},
                      {wxTRANSLATE("physical maximum"), 8, false},
                      {wxTRANSLATE("digital minimum"), 8, false},
                      {wxTRANSLATE("digital maximum"), 8, false},
                      {wxTRANSLATE("prefiltering"), 80, true},
                      {wxTRANSLATE("number of samples in each data record"), 8, false},
                      {wxTRANSLATE("reserved"), 32, true}};
        const int64_t lowest = m_bdf ? -8388608 : -32768;
        // The limits of a signed 24-bit or 16-bit sample. A digital range beyond them could never
        // be reached by a stored value.
        const int64_t highest = m_bdf ? 8388607 : 32767;
        // More samples in a record than the file has bytes cannot be.
        const int64_t mostSamples = std::min<int64_t>(m_file_bytes, std::numeric_limits<int32_t>::max());
        std::vector<SEDFSignalHeader>& signals = m_out.signals;
        signals.assign(m_signals, SEDFSignalHeader());
        bool annotations = false;
        size_t offset = FIXED_HEADER_BYTES;
        // The format keeps each field together for all signals: all labels, then all transducer
        // types, and so on. Hence fields are the outer loop, and offset runs on through both loops
        // without a reset. It also means that a signal's annotations flag and its minima are known
        // before the fields that depend on them.
        for (const auto& f : fields)
        {
            const wxString name = wxGetTranslation(f.name);
            // The untranslated name picks the branch below; the translated one goes into messages
            // only, so the user's language does not affect the parsing. The "reserved" field
            // matches no branch and has just its characters checked.
            const std::string field = f.name;
            for (size_t s = 0; s < m_signals; ++s, offset += f.width)
            {
                SEDFSignalHeader& signal = signals[s];
                const std::string value = f.text ? TextField(m_header.substr(offset, f.width))
                                                 : m_header.substr(offset, f.width);
                // The message's own form for this field of this signal.
                const auto fault = [&](const wxString& what) { return Signal(name, s, offset, f.width, value, what); };
                if (f.text ? !TextBytes(value) : !Printable(value))
                    return fault(
                                  f.text ? _("holds a control character, which no text holds")
                                         : _("holds a character that is not printable ASCII"));
                if (field == "label")
                {
                    // Two forms are kept: the raw bytes, on which the annotation label is
                    // recognised, and the decoded text for display.
                    signal.label_bytes = Trim(value);
                    signal.label = CEDFHeaderCheck::Text(value);
                    signal.annotations = AnnotationLabel(signal.label_bytes);
                    annotations = annotations || signal.annotations;
                }
                else if (field == "transducer type")
                    signal.transducer = CEDFHeaderCheck::Text(value);
                else if (field == "physical dimension")
                    signal.physical_dimension = CEDFHeaderCheck::Text(value);
                else if (field == "prefiltering")
                    signal.prefiltering = CEDFHeaderCheck::Text(value);
                else if (field == "physical minimum" || field == "physical maximum")
                {
                    // The minimum has been stored for every signal when the first maximum is read.
                    // Only an equal pair is refused, since it leaves no span to scale by; a
                    // maximum below the minimum is accepted and stands for an inverted signal.
                    // Annotation signals, being text, are exempt.
                    const std::optional<double> number = DecimalNumber(value);
                    if (!number)
                        return fault(NotANumber(value, _("is not a number")));
                    if (field == "physical minimum")
                        signal.physical_minimum = *number;
                    else if (*number == signal.physical_minimum && !signal.annotations)
                        return fault(_("equals the physical minimum"));
                    else
                        signal.physical_maximum = *number;
                }
                else if (field == "digital minimum" || field == "digital maximum")
                {
                    const std::optional<int64_t> number = WholeNumber(value);
                    if (!number)
                        return fault(_("is not a whole number"));
                    // An annotation signal's bytes are text: its range says nothing.
                    if (signal.annotations)
                        continue;
                    // Unlike the physical pair, the digital maximum must lie strictly above the
                    // minimum, so a signal that passes spans at least one step.
                    if (*number < lowest || *number > highest)
                        return fault(wxString::Format(_("lies outside %lld to %lld"), static_cast<long long>(lowest),
                                                       static_cast<long long>(highest)));
                    if (field == "digital minimum")
                        signal.digital_minimum = static_cast<int32_t>(*number);
                    else if (*number <= signal.digital_minimum)
                        return fault(_("is not above the digital minimum"));
                    else
                        signal.digital_maximum = static_cast<int32_t>(*number);
                }
                else if (field == "number of samples in each data record")
                {
                    const std::optional<int64_t> number = WholeNumber(value);
                    if (!number)
                        return fault(_("is not a whole number"));
                    if (*number < 1)
                        return fault(_("is not above 0"));
                    // This also keeps the count within 32 bits, so it fits the int used for
                    // samples per record, and the sum of bytes over all signals stays far inside
                    // int64_t. The floor of 1 and this limit hold for annotation signals too.
                    if (*number > mostSamples)
                        return fault(_("is more than the file can hold"));
                    signal.samples_per_record = *number;
                }
            }
        }
        // Can only be judged once every label has been read. The reverse is allowed: a file
        // without the plus marker may have an annotation signal, which is flagged all the same.
        if (m_plus && !annotations)
            return wxString::Format(_("The header field \"reserved\" (bytes 193 to 236) says %s, but no signal is "
                                      "labelled \"%s\"."),
                                    m_bdf ? "BDF+" : "EDF+", m_bdf ? "BDF Annotations" : "EDF Annotations");
        return {};
    }

    const std::string& m_header;
    const int64_t m_file_bytes;
    SEDFHeader& m_out;
    bool m_bdf = false;
    bool m_plus = false;
    size_t m_signals = 0;
};
} // namespace

wxString CEDFHeaderCheck::Text(const std::string& bytes)
{
    std::string text = TextField(bytes);
    // For a text of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    bool utf8 = IsStrictUtf8(text.data(), text.size());
    // An unchanged size means that no trailing blank was dropped, so the text fills its field and
    // its end may have been cut off. A shorter text that is not UTF-8 is read as Latin-1 at once.
    if (!utf8 && text.size() == bytes.size())
    {
        // A field filled to its width may have its last character cut in two:
        // the bytes before that character are the text.
        for (size_t tail = 1; tail <= 3 && tail < text.size() && !utf8; ++tail)
        {
            // Takes the byte 1, 2 or 3 places from the end as a possible lead byte and reads from
            // it how long its character should be. A 16-byte label ending in 0xC2 has a lead byte
            // of a two-byte character with tail 1: 2 > 1, so it is incomplete, and the first 15
            // bytes are kept if they are strict UTF-8.
            const size_t cut = text.size() - tail;
            const auto lead = static_cast<unsigned char>(text[cut]);
            const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
            bool continued = length > tail;
            for (size_t k = cut + 1; k < text.size() && continued; ++k)
                continued = (static_cast<unsigned char>(text[k]) & 0xC0) == 0x80;
            if (continued && IsStrictUtf8(text.data(), cut))
            {
                text.resize(cut);
                utf8 = true;
            }
        }
    }
    wxString decoded = utf8 ? wxString::FromUTF8(text.data(), text.size())
                            : wxString(text.data(), wxConvISO8859_1, text.size());
    for (wxString::iterator c = decoded.begin(); c != decoded.end(); ++c)
    {
        // Bytes 0x80 to 0x9F pass TextBytes and become control characters when read as Latin-1; a
        // field quoted in a message may hold lower ones as well. Each is shown as a question mark.
        const wxUniChar::value_type code = static_cast<wxUniChar>(*c).GetValue();
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F))
            *c = '?';
    }
    return decoded.Trim(true);
}

void CEDFHeaderCheck::SamplesFieldBytes(size_t signals, size_t signal, size_t& first, size_t& last)
{
    // After label, transducer, dimension, the four ranges and prefiltering of every signal.
    const size_t before = 16 + 80 + 8 + 4 * 8 + 80;
    // The result counts bytes from 1, both ends included. With 2 signals, signal 1 (the second)
    // has 256 + 2 x 216 + 8 + 1 = 697 as first and 704 as last.
    first = FIXED_HEADER_BYTES + signals * before + signal * 8 + 1;
    last = first + 7;
}

wxString CEDFHeaderCheck::FindFault(const std::string& header, int64_t fileBytes)
{
    // For callers that want the verdict alone: the parsed header is thrown away.
    SEDFHeader parsed;
    return Read(header, fileBytes, parsed);
}

wxString CEDFHeaderCheck::Read(const std::string& header, int64_t fileBytes, SEDFHeader& out)
{
    // The walk writes into out while it checks, so a fault found late leaves dates or signals
    // behind; the reset below clears them.
    const wxString fault = CHeaderWalk(header, fileBytes, out).Run();
    if (!fault.empty())
        out = SEDFHeader();
    return fault;
}

bool CEDFHeaderCheck::ReadHeaderBytes(const wxString& path, std::string& header, int64_t& fileBytes, wxString& why)
{
    header.clear();
    fileBytes = 0;
    wxLogNull quiet; // said below, with the file's name
    wxFFile file(path, "rb");
    if (!file.IsOpened())
    {
        // Saved at once, because the translation and formatting calls that follow may change
        // errno.
        const int error = errno;
        why = wxString::Format(_("The file cannot be opened: %s."), wxString::FromUTF8(std::strerror(error)));
        return false;
    }
    fileBytes = file.Length();
    // The fixed part first, then as many signal headers as it announces (at most the limit).
    header.resize(FIXED_HEADER_BYTES);
    // The string shrinks to what was really read. A short file is no failure here: the function
    // still returns true, and Read then says that the header is incomplete.
    header.resize(file.Read(header.data(), header.size()));
    const std::optional<int64_t> ns =
        header.size() == FIXED_HEADER_BYTES ? WholeNumber(header.substr(252, 4)) : std::nullopt;
    // The count comes from the file, so it is limited before memory is reserved for it. If it is
    // unreadable or out of range, only the 256 bytes are returned, which is enough for Run: it
    // reports the count before it looks for signal headers.
    if (ns && *ns >= 1 && *ns <= EDFLIB_MAXSIGNALS)
    {
        std::string signals(static_cast<size_t>(*ns) * SIGNAL_HEADER_BYTES, '\0');
        signals.resize(file.Read(signals.data(), signals.size()));
        header += signals;
    }
    return true;
}
