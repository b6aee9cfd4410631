/*
 * Writes dose records as text blocks of '^'-separated fields and reads them back, one block from a
 * stream or many as members of a zip archive. WriteDataFile runs the block writer once per record,
 * and ReadDataFile opens a new line reader on each matching member and runs the block reader on
 * it. Both reading levels collect into local objects and hand them over at the very end, so a
 * failed read leaves the caller's data as it was. The writer and the reader share no table of keys
 * or field positions: a change to one has to be made in the other.
 */
#include "analysis/DoseResponseData.h"

#include "analysis/TextLineReader.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/MemberLines.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <memory>

namespace {

const wxString DOSE_RESPONSE_SEPARATORS = wxS("^");
const char* const MEMBER_NAME_KEY = "drdata";

bool HasDoseResponseKey(const wxString& line, const char* key)
{
    return LineHasKey(line, key, DOSE_RESPONSE_SEPARATORS);
}

double DoubleOrZero(const wxString& piece)
{
    // A field that does not parse becomes 0 here, whereas ReadIntKeep leaves the old value, so an
    // unreadable selected flag stays at its default of 1.
    double value = 0.0;
    return ParseMemberDouble(piece, value) ? value : 0.0;
}

void ReadIntKeep(const wxString& piece, int32_t& field)
{
    int32_t value = 0;
    if (ParseMemberInt(piece, value))
        field = value;
}

// Date, time of day and milliseconds, local time, as the writer splits them.
bool ParseStartTime(const std::vector<wxString>& pieces, wxDateTime& time)
{
    // Piece 0 is the key. The writer puts a blank after the first '^', which the strip removes
    // before the strict format is applied.
    wxString text = PieceAt(pieces, 1).Strip(wxString::both) + wxS(" ") + PieceAt(pieces, 2).Strip(wxString::both);
    wxDateTime parsed;
    wxString::const_iterator end;
    // The whole text has to be used up, so trailing characters make the time invalid. The caller's
    // time is then untouched and the record keeps the one from its reset.
    if (!parsed.ParseFormat(text, wxS("%Y-%m-%d %H:%M:%S"), &end) || end != text.end())
        return false;
    int32_t milliseconds = 0;
    // Milliseconds that are missing or outside 0 to 999 are ignored without rejecting the time:
    // 10:20:30 with 250 gives 10:20:30.250, with 1500 just 10:20:30.
    if (ParseMemberInt(PieceAt(pieces, 3), milliseconds) && milliseconds >= 0 && milliseconds < 1000)
        parsed += wxTimeSpan::Milliseconds(milliseconds);
    time = parsed;
    return true;
}

} // namespace

// The constructor runs this, and ReadFile relies on it for the value of every key that a block
// lacks.
void CDoseResponseData::Reset()
{
    m_trace.clear();
    m_start_sample = 0;
    m_concentration = 0.0;
    m_baseline = 0.0;
    m_response = 0.0;
    m_compound_name = _("drug");
    m_compound_units = _("uM");
    m_response_units = _("N");
    m_sampling_rate = 100.0;
    m_maximum = 0.0;
    m_minimum = 0.0;
    m_selected = 1;
    // The start time takes part in operator==, so two records reset at different moments can
    // compare unequal.
    m_start_time = wxDateTime::UNow();
    m_trace_colour = wxColour(0, 0, 255);
    m_second_colour = wxColour(192, 192, 192);
    m_mark_texts.clear();
    m_mark_positions.clear();
}

bool CDoseResponseData::WriteFile(wxOutputStream& stream) const
{
    // The lambda's argument type picks the text-stream overload below, which writes the actual
    // block.
    return WriteRecordText(stream, [this](wxCLocaleTextOutputStream& out) { WriteFile(out); });
}

void CDoseResponseData::WriteFile(wxCLocaleTextOutputStream& out) const
{
    out << "BEGIN_DOSERESPONSE_DATA\n";
    out << "  DRDATA_PARAM^ ";
    // Together with the next lines this fixes the positions the reader expects: 1 to 4 are these
    // doubles, 5 the start sample, 6 the selected flag, 7 the maximum and 8 the minimum.
    for (double value : {m_concentration, m_baseline, m_response, m_sampling_rate})
    {
        out.WriteDouble(value);
        out << "^ ";
    }
    out << m_start_sample << "^ " << m_selected << "^ ";
    for (double value : {m_maximum, m_minimum})
    {
        out.WriteDouble(value);
        out << "^ ";
    }
    out << "\n";
    out << "  DRDATA_CMPD_NAME^ " << m_compound_name << "^ \n";
    out << "  DRDATA_CMPD_UNITS^ " << m_compound_units << "^ \n";
    out << "  DRDATA_RESPONSE_UNITS^ " << m_response_units << "^ \n";
    // An invalid time cannot be formatted, so its line is left out; the reader then keeps the
    // moment of reading as the start time.
    if (m_start_time.IsValid())
        out << "DRDATA_STARTTIME^ " << m_start_time.Format(wxS("%Y-%m-%d^%H:%M:%S^%l")) << "\n";
    out << "DRDATA_BEGIN_MARK_STRING^\n";
    for (const wxString& text : m_mark_texts)
        out << text << "\n";
    out << "DRDATA_END_MARK_STRING^\n";
    // The positions share one line with their key, unlike the mark texts and the trace, which take
    // a line per entry up to an end key.
    out << "DRDATA_BEGIN_MARK_INT^ ";
    for (int32_t position : m_mark_positions)
        out << position << "^ ";
    out << "\n";
    out << "DRDATA_BEGIN_DATA_VECTOR^\n";
    for (double value : m_trace)
    {
        out.WriteDouble(value);
        out << "\n";
    }
    out << "DRDATA_END_DATA_VECTOR^\n";
    out << "END_DOSERESPONSE_DATA\n";
}

bool CDoseResponseData::ReadFile(wxInputStream& stream, wxString* error)
{
    return ReadRecordText(stream, error, [this](CTextLineReader& in) { return ReadFile(in); });
}

bool CDoseResponseData::ReadFile(CTextLineReader& in)
{
    // Starting from a fresh record keeps values of the old one from mixing with the new. The two
    // colours are not part of the block, so after a successful read they are back at their
    // defaults.
    CDoseResponseData record;
    wxString line;
    bool opened = false;
    // Lines ahead of the opening key are skipped. If it never comes, the main loop does not run
    // and the defaults are handed over.
    while (!opened && in.Next(line))
        opened = HasDoseResponseKey(line, "BEGIN_DOSERESPONSE_DATA");

    // A line whose key matches no branch is ignored, so a block with additional keys still reads.
    while (opened && in.Next(line) && !HasDoseResponseKey(line, "END_DOSERESPONSE_DATA"))
    {
        const std::vector<wxString> pieces = SplitFields(line, '^');
        if (HasDoseResponseKey(line, "DRDATA_PARAM"))
        {
            // Once this line is present its doubles are taken as they are: an unreadable sampling
            // rate becomes 0, not the default 100.
            record.m_concentration = DoubleOrZero(PieceAt(pieces, 1));
            record.m_baseline = DoubleOrZero(PieceAt(pieces, 2));
            record.m_response = DoubleOrZero(PieceAt(pieces, 3));
            record.m_sampling_rate = DoubleOrZero(PieceAt(pieces, 4));
            ReadIntKeep(PieceAt(pieces, 5), record.m_start_sample);
            ReadIntKeep(PieceAt(pieces, 6), record.m_selected);
            record.m_maximum = DoubleOrZero(PieceAt(pieces, 7));
            record.m_minimum = DoubleOrZero(PieceAt(pieces, 8));
        }
        else if (HasDoseResponseKey(line, "DRDATA_CMPD_NAME"))
            record.m_compound_name = WithoutWriterBlank(PieceAt(pieces, 1));
        else if (HasDoseResponseKey(line, "DRDATA_CMPD_UNITS"))
            record.m_compound_units = WithoutWriterBlank(PieceAt(pieces, 1));
        else if (HasDoseResponseKey(line, "DRDATA_RESPONSE_UNITS"))
            record.m_response_units = WithoutWriterBlank(PieceAt(pieces, 1));
        else if (HasDoseResponseKey(line, "DRDATA_STARTTIME"))
            ParseStartTime(pieces, record.m_start_time);
        else if (HasDoseResponseKey(line, "DRDATA_BEGIN_MARK_STRING"))
        {
            wxString text;
            while (in.Next(text) && !HasDoseResponseKey(text, "DRDATA_END_MARK_STRING"))
            {
                // The bound is tested before the push, so the vector cannot grow past MAX_MARKS
                // whatever the text holds. Fail leaves the verdict to the Failed test at the end.
                if (record.m_mark_texts.size() >= MAX_MARKS)
                    in.Fail(wxString::Format(_("The file is damaged: more than %zu mark texts."), MAX_MARKS));
                else
                    record.m_mark_texts.push_back(text);
            }
        }
        else if (HasDoseResponseKey(line, "DRDATA_BEGIN_MARK_INT"))
        {
            // Piece 0 is the key itself. Pieces that are not integers are passed over without an
            // error.
            for (size_t i = 1; i < pieces.size(); ++i)
            {
                int32_t position = 0;
                if (!ParseMemberInt(pieces[i], position))
                    continue;
                if (record.m_mark_positions.size() >= MAX_MARKS)
                {
                    in.Fail(wxString::Format(_("The file is damaged: more than %zu mark positions."), MAX_MARKS));
                    // This leaves the loop over the pieces only; the failure is acted on after the
                    // block.
                    break;
                }
                record.m_mark_positions.push_back(position);
            }
        }
        else if (HasDoseResponseKey(line, "DRDATA_BEGIN_DATA_VECTOR"))
        {
            wxString text;
            while (in.Next(text) && !HasDoseResponseKey(text, "DRDATA_END_DATA_VECTOR"))
            {
                double value = 0.0;
                // A bad line is an error here, unlike a bad mark position: dropping it would move
                // all later samples one place forward against the sampling rate.
                if (!ParseMemberDouble(text, value))
                    in.Fail(wxString::Format(_("The file is damaged: line %zu of the trace is not a number."),
                                             in.GetLineNumber()));
                else if (record.m_trace.size() >= MAX_TRACE_VALUES)
                    in.Fail(wxString::Format(_("The file is damaged: a trace of more than %zu values."),
                                             MAX_TRACE_VALUES));
                else
                    record.m_trace.push_back(value);
            }
        }
    }
    // All failures noted above meet in this one test, which has to come before the assignment so
    // that a damaged text leaves this record unchanged.
    if (in.Failed())
        return false;
    *this = record;
    return true;
}

bool CDoseResponseData::WriteDataFile(const wxString& path, const std::vector<CDoseResponseData>& records,
                                      wxString& error)
{
    const bool saved = SaveFileAtomically(path, [&records](wxOutputStream& file) {
        wxZipOutputStream zip(file);
        const wxDateTime now = wxDateTime::Now();
        bool ok = true;
        // Testing ok in the loop condition stops at the first record that fails. PutNextEntry
        // takes ownership of the new entry, so it is not deleted here.
        for (size_t i = 0; ok && i < records.size(); ++i)
            ok = zip.PutNextEntry(new wxZipEntry(wxString::Format(wxS("drdata,%zu"), i + 1), now)) &&
                 records[i].WriteFile(zip);
        // Close comes first in the expression so that the archive is finished even after a failed
        // record; with the operands swapped it would be skipped.
        return zip.Close() && ok;
    });
    if (!saved)
        error = wxString::Format(_("Error Saving Dose Response Data file: %s\n"), path);
    return saved;
}

bool CDoseResponseData::ReadDataFile(const wxString& path, std::vector<CDoseResponseData>& records, wxString& error)
{
    wxLogNull quiet; // the caller reports the result
    error.clear();
    const wxString failure = wxString::Format(_("Error Loading Dose Response Data file: %s\n\t "), path);
    wxFileInputStream file(path);
    if (!file.IsOk())
    {
        error = failure + _("The file cannot be opened.") + wxS("\n");
        return false;
    }
    wxZipInputStream zip(file);
    std::vector<CDoseResponseData> read;
    size_t traceValues = 0;
    // GetNextEntry hands over an entry that the caller owns. It returns null at the end of the
    // archive and also on an error, which is why the stream state is tested after the loop.
    for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry; entry.reset(zip.GetNextEntry()))
    {
        // Members with other names are skipped, so an archive without a matching one reads
        // successfully and adds no records.
        if (!entry->GetInternalName().Contains(MEMBER_NAME_KEY))
            continue;
        if (read.size() >= MAX_RECORDS)
        {
            error = failure + wxString::Format(_("The file is damaged: more than %zu records."), MAX_RECORDS) +
                    wxS("\n");
            return false;
        }
        CTextLineReader in(zip, MAX_MEMBER_BYTES, CTextLineReader::DROP_UNREAD);
        CDoseResponseData record;
        if (!record.ReadFile(in))
        {
            error = failure + in.GetError() + wxS("\n");
            return false;
        }
        // ReadFile bounds one trace, this sum bounds them all: two traces of 12 million values
        // pass singly but fail together against 20 million.
        traceValues += record.m_trace.size();
        if (traceValues > MAX_TRACE_VALUES)
        {
            error = failure +
                    wxString::Format(_("The file is damaged: traces of more than %zu values."), MAX_TRACE_VALUES) +
                    wxS("\n");
            return false;
        }
        read.push_back(std::move(record));
    }
    // Reaching the end of the archive may show as EOF, which is the normal way out; other error
    // states mean that the loop stopped early.
    const wxStreamError state = zip.GetLastError();
    if (state != wxSTREAM_EOF && state != wxSTREAM_NO_ERROR)
    {
        error = failure + _("The file is not a dose-response data file or is damaged.") + wxS("\n");
        return false;
    }
    // Records the caller already holds stay in front, and the new ones are added only after the
    // whole archive has been read.
    records.insert(records.end(), read.begin(), read.end());
    return true;
}
