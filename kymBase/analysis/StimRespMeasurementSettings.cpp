/*
 * Turns stimulus-response settings into a text block and back, and builds the lines that describe
 * each definition. FormatBlock sets the order of the fields and ReadBlock asks for them in that
 * order, so the two must change together. ReadFile and ReadTemplate only gather lines, from a
 * stream that goes on or from a whole file, and leave the parsing to ReadBlock. A refusal passes
 * through RefuseStimResp, which stores the reason and gives the error code to return.
 */
#include "analysis/StimRespMeasurementSettings.h"

#include "foundation/CFormat.h"
#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/ResultCodes.h"

#include <wx/intl.h>
#include <wx/mstream.h>
#include <wx/stream.h>

#include <climits>
#include <cmath>
#include <string>

namespace
{
// Names and masks are free text, so a control character ends each field; a comma or blank inside a
// name does not split it.
const wxChar SR_FIELD_END = wxChar(0x1D);
const wxString SR_BEGIN_KEY = wxS("BEGIN_StimRespMeasurementSettings");
const wxString SR_STIM_KEY = wxS("STIM_VECTOR_StimResponse");
const wxString SR_RESPONSE_KEY = wxS("RESPONSE_VECTOR_StimResponse");
const wxString SR_END_KEY = wxS("END_StimRespMeasurementSettings");

// The fields of a line; two separators in a row give an empty field, and the
// separator behind the last field gives no further one.
std::vector<wxString> SplitStimRespFields(const wxString& line)
{
    // With | for the separator, "K:|3||a|" gives "K:", "3", "" and "a". The empty third field
    // keeps "a" in its place.
    std::vector<wxString> fields;
    wxString field;
    for (wxChar c : line)
    {
        if (c == SR_FIELD_END)
        {
            fields.push_back(field);
            field.clear();
        }
        else
            field += c;
    }
    if (!field.empty())
        fields.push_back(field);
    return fields;
}

// Reads the fields of one line after its key; the first failure names itself.
class CStimRespFieldReader
{
public:
    CStimRespFieldReader(const wxString& line, size_t lineNumber) : m_fields(SplitStimRespFields(line)), m_line(lineNumber) {}

    // A missing field arrives as empty text, which does not convert, so a line that is too short
    // is refused instead of leaving a default number in place.
    bool Int(int32_t& value, const char* what)
    {
        const wxString text = Next().Strip(wxString::both);
        long parsed = 0;
        // Where long has 64 bits, 3000000000 parses; the range test stops it before the cast to
        // int32_t would change its value.
        if (!text.ToCLong(&parsed) || parsed < INT32_MIN || parsed > INT32_MAX)
            return Fail(what, text);
        value = static_cast<int32_t>(parsed);
        return true;
    }
    bool Double(double& value, const char* what)
    {
        const wxString text = Next().Strip(wxString::both);
        double parsed = 0.0;
        // The C-locale conversion expects a decimal point whatever the user's language. It can
        // accept "nan" or "inf" as numbers, so isfinite refuses those.
        if (!text.ToCDouble(&parsed) || !std::isfinite(parsed))
            return Fail(what, text);
        value = parsed;
        return true;
    }
    // A missing text field is empty.
    wxString Text() { return Next(); }

    const wxString& Error() const { return m_error; }

private:
    wxString Next()
    {
        // Counting up before reading skips field 0, so the first call gives field 1. Calls must
        // follow the order of the fields in the line.
        ++m_next;
        return m_next < m_fields.size() ? m_fields[m_next] : wxString();
    }
    bool Fail(const char* what, const wxString& text)
    {
        // The callers pass the field's name as a plain English literal; it is translated only
        // here, when a message is needed.
        m_error = wxString::Format(_("line %zu: the %s \"%s\" is not a number"), m_line, wxGetTranslation(what), text);
        return false;
    }

    std::vector<wxString> m_fields;
    size_t m_next = 0; // field 0 is the key
    size_t m_line;
    wxString m_error;
};

// Returning the code lets a caller store the reason and leave in one statement. A null error loses
// only the text, not the failure.
int32_t RefuseStimResp(wxString* error, const wxString& why)
{
    if (error)
        *error = why;
    return vgf::ERR_OPEN_FILE_READ;
}

bool IsBlankStimRespLine(const wxString& line)
{
    return wxString(line).Strip(wxString::both).empty();
}
} // namespace

// The default name is translated when the object is made. ReadBlock overwrites it with the name
// from the line, even an empty one.
CStimRespStimulus::CStimRespStimulus() : m_name(_("Stimulus")) {}

CStimRespResponse::CStimRespResponse() : m_name(_("Response")) {}

wxString CStimRespStimulus::GetDescription(const wxString& channelTitle) const
{
    return m_name + ", " + _("Match Mark") + ": " + m_mark_mask + ", " + _("Correct Response") + " " + _("Channel") +
           ": " + channelTitle + "\n";
}

wxString CStimRespResponse::GetDescription(const wxString& channelTitle) const
{
    // The kind is the index, so the order must follow StimRespMeasurementKind. The table ends at
    // 6; STIM_RESP_AREA, which is 7, lies beyond it and leaves the measurement empty.
    static const char* const kinds[] = {"Mean",        "Max",           "Min",
                                        "Time to Max", "Time to Min",   "Response Time",
                                        "Correct Response Time"};
    wxString line = _("Response") + ": " + m_name + ",";
    line += wxS("Channel: ") + channelTitle + ",";
    line += _("Measurement") + ": ";
    // Kinds the dialog does not offer have no text.
    if (m_kind >= 0 && m_kind < static_cast<int32_t>(std::size(kinds)))
        line += wxGetTranslation(kinds[m_kind]) + " ,";
    if (m_kind == STIM_RESP_RESPONSE_TIME || m_kind == STIM_RESP_CORRECT_RESPONSE_TIME)
        line += _("Threshold") + ": " + FormatCLocale("%g", m_threshold) + ",";
    // %g keeps six significant digits: 1.2345678 appears as 1.23457. The line is for reading; the
    // values are stored through FormatBlock.
    line += _("Selection Start") + FormatCLocale(": %g sec", m_from) + ",";
    line += _("Selection Stop") + FormatCLocale(": %g sec", m_to) + "\n";
    return line;
}

wxArrayString CStimRespMeasurementSettings::FormatBlock() const
{
    // Both helpers add the separator themselves, so a number cannot run into the field behind it.
    auto number = [](double d) { return wxCLocaleTextOutputStream::FormatDouble(d) + SR_FIELD_END; };
    auto whole = [](int32_t i) { return wxString::Format("%d", static_cast<int>(i)) + SR_FIELD_END; };
    wxArrayString lines;
    lines.Add(SR_BEGIN_KEY + ":" + SR_FIELD_END + whole(m_reposition_channel) + number(m_reposition_threshold) +
              number(m_max_offset));
    for (const CStimRespStimulus& s : m_stimuli)
        lines.Add(SR_STIM_KEY + ":" + SR_FIELD_END + whole(s.m_correct_response_channel) + s.m_name + SR_FIELD_END +
                  s.m_mark_mask + SR_FIELD_END);
    // Numbers come first and the name last, as ReadBlock takes them. Swapping two of the numbers
    // on one side only would still parse and put the values into the wrong members.
    for (const CStimRespResponse& r : m_responses)
        lines.Add(SR_RESPONSE_KEY + ":" + SR_FIELD_END + whole(r.m_channel) + whole(r.m_kind) + number(r.m_threshold) +
                  number(r.m_from) + number(r.m_to) + r.m_name + SR_FIELD_END);
    lines.Add(SR_END_KEY + ":");
    return lines;
}

int32_t CStimRespMeasurementSettings::WriteFile(wxOutputStream& stream) const
{
    // The "\n" written after each line becomes CR LF through wxEOL_DOS, whatever the platform.
    wxCLocaleTextOutputStream out(stream, wxEOL_DOS, wxConvUTF8);
    for (const wxString& line : FormatBlock())
        out << line << "\n";
    return stream.IsOk() ? vgf::RESULT_OK : vgf::ERR_OPEN_FILE_WRITE;
}

int32_t CStimRespMeasurementSettings::ReadBlock(const wxArrayString& lines, size_t& pos, wxString* error)
{
    // Read into a copy: a damaged block changes nothing.
    CStimRespMeasurementSettings read = *this;
    // The copy starts with the old definitions; without emptying the lists, those read would be
    // added behind them.
    read.m_stimuli.clear();
    read.m_responses.clear();
    for (size_t i = pos; i < lines.size(); ++i)
    {
        const wxString& line = lines[i];
        // Messages count lines from 1 at the start of the array, not from pos.
        const size_t number = i + 1;
        // The end line is tested before the other keys, and pos moves only here, so after a
        // refusal the caller still has the old position.
        if (line.Contains(SR_END_KEY))
        {
            *this = std::move(read);
            pos = i + 1;
            return vgf::RESULT_OK;
        }
        CStimRespFieldReader fields(line, number);
        if (line.Contains(SR_BEGIN_KEY))
        {
            // The || chain stops at the first field that fails, so the message names that one.
            if (!fields.Int(read.m_reposition_channel, "reposition channel") ||
                !fields.Double(read.m_reposition_threshold, "reposition threshold") ||
                !fields.Double(read.m_max_offset, "maximum allowed offset"))
                return RefuseStimResp(error, fields.Error());
        }
        else if (line.Contains(SR_STIM_KEY))
        {
            // Tested before the entry is added: with 1000 stored, the next stimulus line is
            // refused.
            if (read.m_stimuli.size() >= MAX_STIMULI)
                return RefuseStimResp(error, wxString::Format(_("more than %zu stimuli"), MAX_STIMULI));
            CStimRespStimulus s;
            if (!fields.Int(s.m_correct_response_channel, "correct-response channel"))
                return RefuseStimResp(error, fields.Error());
            s.m_name = fields.Text();
            s.m_mark_mask = fields.Text();
            read.m_stimuli.push_back(s);
        }
        else if (line.Contains(SR_RESPONSE_KEY))
        {
            if (read.m_responses.size() >= MAX_RESPONSES)
                return RefuseStimResp(error, wxString::Format(_("more than %zu responses"), MAX_RESPONSES));
            CStimRespResponse r;
            if (!fields.Int(r.m_channel, "channel") || !fields.Int(r.m_kind, "measurement") ||
                !fields.Double(r.m_threshold, "threshold") || !fields.Double(r.m_from, "window start") ||
                !fields.Double(r.m_to, "window end"))
                return RefuseStimResp(error, fields.Error());
            r.m_name = fields.Text();
            read.m_responses.push_back(r);
        }
    }
    return RefuseStimResp(error, _("the stimulus-response block has no end line (the file is cut short)"));
}

int32_t CStimRespMeasurementSettings::ReadFile(wxInputStream& stream, wxString* error)
{
    if (!stream.IsOk())
        return RefuseStimResp(error, _("the file cannot be read"));
    wxCLocaleTextInputStream in(stream, wxS(" \t"), wxConvUTF8);
    wxArrayString lines;
    // Only as far as the end line: the caller reads on behind it.
    while (stream.IsOk())
    {
        const wxString line = in.ReadLine();
        // Tested before the line is kept, since a read error can leave it incomplete.
        if (stream.GetLastError() == wxSTREAM_READ_ERROR)
            return RefuseStimResp(error, _("the file cannot be read"));
        lines.Add(line);
        if (line.Contains(SR_END_KEY))
            break;
        if (lines.size() > MAX_STIMULI + MAX_RESPONSES + 2)
            break; // longer than any block: ReadBlock reports the missing end
    }
    size_t pos = 0;
    return ReadBlock(lines, pos, error);
}

int32_t CStimRespMeasurementSettings::ReadTemplate(wxInputStream& stream, wxString* error)
{
    if (!stream.IsOk())
        return RefuseStimResp(error, _("the file cannot be read"));
    std::string bytes;
    char chunk[65536];
    while (true)
    {
        stream.Read(chunk, sizeof chunk);
        bytes.append(chunk, stream.LastRead());
        // Checked after each chunk, so a huge file is given up at most 65536 bytes past the limit
        // and is not read whole.
        if (bytes.size() > MAX_TEMPLATE_BYTES)
            return RefuseStimResp(error, _("the file is too large to be a stimulus-response template"));
        if (stream.GetLastError() == wxSTREAM_EOF || stream.LastRead() == 0)
            break;
        if (!stream.IsOk())
            return RefuseStimResp(error, _("the file cannot be read"));
    }
    // A UTF-8 byte order mark would otherwise stay as a character at the front of the first line.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    const wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    // FromUTF8 gives an empty string for invalid bytes, so empty text from bytes that are not
    // empty means a failed conversion. A file with no bytes goes on and is refused below for lack
    // of a block.
    if (text.empty() && !bytes.empty())
        return RefuseStimResp(error, _("the file is not UTF-8 text"));
    wxArrayString lines;
    wxString line;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const wxChar c = text[i];
        // CR LF counts as one line end: "a\r\nb" gives two lines, while "a\n\nb" gives three with
        // an empty one between. The line numbers in messages rest on this.
        if (c == '\r' || c == '\n')
        {
            lines.Add(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        }
        else
            line += c;
    }
    // The last line may lack a line end and still counts.
    if (!line.empty())
        lines.Add(line);
    size_t pos = 0;
    while (pos < lines.size() && IsBlankStimRespLine(lines[pos]))
        ++pos;
    // ReadBlock tests the end key first and does not insist on a begin line, so both are settled
    // here: a first line that holds both keys would otherwise pass as an empty block.
    if (pos == lines.size() || !lines[pos].Contains(SR_BEGIN_KEY) || lines[pos].Contains(SR_END_KEY))
        return RefuseStimResp(error, _("the file holds no stimulus-response block"));
    // ReadBlock replaces the object it is called on as soon as the block is complete, but text
    // behind the block can still refuse the template. The second copy keeps this record unchanged
    // until then.
    CStimRespMeasurementSettings read = *this;
    if (const int32_t code = read.ReadBlock(lines, pos, error); code != vgf::RESULT_OK)
        return code;
    for (; pos < lines.size(); ++pos)
        if (!IsBlankStimRespLine(lines[pos]))
            return RefuseStimResp(error, wxString::Format(_("line %zu: text after the end of the block"), pos + 1));
    *this = std::move(read);
    return vgf::RESULT_OK;
}

bool IsSafeStimulusFileName(const wxString& name)
{
    // Two dots in a row refuse the name wherever they stand: "a..b" fails, "a.b" passes.
    if (name.Contains(wxS("..")))
        return false;
    for (wxChar c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
            return false;
    return true;
}
