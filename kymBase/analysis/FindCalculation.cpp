/*
 * Keeps the settings of a two-cursor search and turns them into a colon-separated text record and
 * back. Saving runs from the file through the stream overload to the one that writes the lines;
 * loading parses into a separate object and takes its fields over only once the reader has
 * reported no failure. Copying between objects is deliberately narrower than loading: it leaves
 * the target's dialog mode alone and restarts the run counter. Writer and reader must agree on
 * keys and field order.
 */
#include "analysis/FindCalculation.h"

#include "analysis/TextLineReader.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/MemberLines.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <cmath>

namespace {

const wxString FIND_SEPARATORS = wxS(":");

bool HasFindKey(const wxString& line, const char* key)
{
    return LineHasKey(line, key, FIND_SEPARATORS);
}

// A piece that does not parse leaves the field at its earlier value, so a damaged number costs
// only itself, not the record.
void ReadInt(const std::vector<wxString>& pieces, size_t i, int32_t& field)
{
    int32_t value = 0;
    if (ParseMemberInt(PieceAt(pieces, i), value))
        field = value;
}

void ReadFloat(const std::vector<wxString>& pieces, size_t i, float& field)
{
    double value = 0;
    // Tested after narrowing: 1e39 is finite as a double but infinite as a float, and is refused.
    if (ParseMemberDouble(PieceAt(pieces, i), value) && std::isfinite(static_cast<float>(value)))
        field = static_cast<float>(value);
}

// The order here is the one ReadCursor indexes: the key is piece 0, the rule 1, and so on to the
// mark text at 6.
void WriteCursor(wxCLocaleTextOutputStream& out, const char* key, const CFindCalculation::Cursor& c)
{
    out << "  " << key << ": " << c.rule << ": ";
    out.WriteDouble(c.time);
    out << ": " << c.channel << ": ";
    out.WriteDouble(c.high_threshold);
    out << ": ";
    out.WriteDouble(c.low_threshold);
    out << ": " << c.mark_text << ": \n";
}

void ReadCursor(const std::vector<wxString>& pieces, CFindCalculation::Cursor& c)
{
    ReadInt(pieces, 1, c.rule);
    ReadFloat(pieces, 2, c.time);
    ReadInt(pieces, 3, c.channel);
    ReadFloat(pieces, 4, c.high_threshold);
    ReadFloat(pieces, 5, c.low_threshold);
    // A line that ends before the text keeps the text already in c.
    if (pieces.size() > 6)
        c.mark_text = WithoutWriterBlank(pieces[6]);
}

} // namespace

CFindCalculation::CFindCalculation(const CFindCalculation& other)
{
    // CopyFrom preserves the target's dialog mode, so that member needs a value first; a copy
    // therefore starts with mode 0, whatever the source has.
    SetDefaults();
    CopyFrom(other);
}

CFindCalculation& CFindCalculation::operator=(const CFindCalculation& other)
{
    // Self-assignment must do nothing, as CopyFrom would reset the run counter and raise negative
    // channels.
    if (this != &other)
        CopyFrom(other);
    return *this;
}

void CFindCalculation::CopyFrom(const CFindCalculation& other)
{
    const int32_t mode = m_dialog_mode;
    TakeFields(other);
    m_dialog_mode = mode;
    m_run_counter = 0;
    // A negative channel, such as -1, becomes 0 in the copy; loading a record does not do this.
    m_cursor1.channel = std::max(m_cursor1.channel, 0);
    m_cursor2.channel = std::max(m_cursor2.channel, 0);
}

// The plain transfer, with no exceptions for mode, counter or channels; CopyFrom and ReadSettings
// apply their own rules afterwards.
void CFindCalculation::TakeFields(const CFindCalculation& other)
{
    m_cursor1 = other.m_cursor1;
    m_cursor2 = other.m_cursor2;
    m_repeat_mode = other.m_repeat_mode;
    m_repeat_count = other.m_repeat_count;
    m_run_counter = other.m_run_counter;
    m_mark_label1 = other.m_mark_label1;
    m_mark_label2 = other.m_mark_label2;
    m_add_mark1 = other.m_add_mark1;
    m_add_mark2 = other.m_add_mark2;
    m_export_file_name = other.m_export_file_name;
    m_dialog_mode = other.m_dialog_mode;
}

void CFindCalculation::SetDefaults()
{
    m_cursor1 = Cursor();
    m_cursor2 = Cursor();
    m_repeat_mode = 0;
    m_repeat_count = 1;
    m_run_counter = 0;
    m_mark_label1.clear();
    m_mark_label2.clear();
    m_add_mark1 = false;
    m_add_mark2 = false;
    m_export_file_name.clear();
    m_dialog_mode = 0;
}

bool CFindCalculation::WriteSettings(wxOutputStream& stream) const
{
    return WriteRecordText(stream, [this](wxCLocaleTextOutputStream& out) { WriteSettings(out); });
}

void CFindCalculation::WriteSettings(wxCLocaleTextOutputStream& out) const
{
    out << "BEGIN_FIND_SETTING\n";
    WriteCursor(out, "FIND_CURSOR1", m_cursor1);
    WriteCursor(out, "FIND_CURSOR2", m_cursor2);
    out << "  FIND_REPEAT: " << m_repeat_mode << ": " << m_repeat_count << ": \n";
    // The line's presence stands for the flag when read back, so a label whose mark is off is not
    // saved.
    if (m_add_mark1 && !m_mark_label1.empty())
        out << "  FIND_MARK_CURSOR1: " << m_mark_label1 << ": \n";
    if (m_add_mark2 && !m_mark_label2.empty())
        out << "  FIND_MARK_CURSOR2: " << m_mark_label2 << ": \n";
    // The name has a line to itself and is read whole, so colons in a path do not split it.
    if (!m_export_file_name.empty())
        out << "FIND_EXPORTFILENAME\n" << m_export_file_name << "\n";
    out << "FIND_DIALOG_MODE:" << m_dialog_mode << ": \n";
    out << "END_FIND_SETTING\n";
}

bool CFindCalculation::ReadSettings(wxInputStream& stream, wxString* error)
{
    return ReadRecordText(stream, error, [this](CTextLineReader& in) { return ReadSettings(in); });
}

bool CFindCalculation::ReadSettings(CTextLineReader& in)
{
    // Filled in place of this object, which stays unchanged if reading fails. Lines with other
    // keys are skipped, and a repeated key overwrites the earlier values.
    CFindCalculation read;
    wxString line;
    while (in.Next(line))
    {
        if (HasFindKey(line, "END_FIND_SETTING"))
            break;
        const std::vector<wxString> pieces = SplitFields(line, ':');
        if (HasFindKey(line, "FIND_CURSOR1"))
            ReadCursor(pieces, read.m_cursor1);
        else if (HasFindKey(line, "FIND_CURSOR2"))
            ReadCursor(pieces, read.m_cursor2);
        else if (HasFindKey(line, "FIND_REPEAT"))
        {
            // "FIND_REPEAT: 1: 5: " gives mode 1 and count 5.
            ReadInt(pieces, 1, read.m_repeat_mode);
            ReadInt(pieces, 2, read.m_repeat_count);
        }
        else if (HasFindKey(line, "FIND_MARK_CURSOR1"))
        {
            read.m_mark_label1 = WithoutWriterBlank(PieceAt(pieces, 1));
            read.m_add_mark1 = true;
        }
        else if (HasFindKey(line, "FIND_MARK_CURSOR2"))
        {
            read.m_mark_label2 = WithoutWriterBlank(PieceAt(pieces, 1));
            read.m_add_mark2 = true;
        }
        else if (HasFindKey(line, "FIND_EXPORTFILENAME"))
        {
            wxString name;
            if (in.Next(name))
                read.m_export_file_name = name;
        }
        else if (HasFindKey(line, "FIND_DIALOG_MODE"))
            ReadInt(pieces, 1, read.m_dialog_mode);
    }
    if (in.Failed())
        return false;
    // Every field as read (an assignment would keep the dialog mode).
    TakeFields(read);
    m_run_counter = 0;
    return true;
}

bool CFindCalculation::SaveFile(const wxString& path, wxString& error) const
{
    // On success error is left as it was, whereas LoadFile clears it at the start.
    if (SaveFileAtomically(path, [this](wxOutputStream& out) { return WriteSettings(out); }))
        return true;
    error = wxString::Format(_("Error Saving Find Settings file: %s\n"), path);
    return false;
}

bool CFindCalculation::LoadFile(const wxString& path, wxString& error)
{
    wxLogNull quiet; // the caller reports the result
    error.clear();
    wxFileInputStream file(path);
    if (!file.IsOk())
    {
        error = wxString::Format(_("Error Loading Find Settings file: %s\n"), path);
        return false;
    }
    CTextLineReader in(file, MAX_FILE_BYTES);
    // The overload taking a reader is called directly, so that this reader's own error text can go
    // into the message.
    if (!ReadSettings(in))
    {
        error = _("Error Loading Find Settings file: \n\t ") + in.GetError() + wxS("\n");
        return false;
    }
    return true;
}
