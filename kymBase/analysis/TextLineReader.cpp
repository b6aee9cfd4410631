/*
 * Splits a byte stream into lines within fixed bounds, and holds the helpers with which records
 * are read and files saved. Next takes bytes from a buffer that Fill renews chunk by chunk; the
 * first fault from either, or from a caller through Fail, ends the lines for good. What was read
 * ahead goes back to the stream in the destructor, so the stream must outlive the reader and
 * should not be read by others meanwhile. The save functions build on each other, with
 * SaveFileAtomically doing the replacing.
 */
#include "analysis/TextLineReader.h"

#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/CheckedFile.h"
#include "foundation/CheckedFileOutputStream.h"
#include "foundation/MemberLines.h"
#include "foundation/SavingFile.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/strconv.h>
#include <wx/wfstream.h>

#include <algorithm>

namespace {
constexpr size_t CHUNK_BYTES = 64 * 1024;
}

CTextLineReader::CTextLineReader(wxInputStream& in, size_t maxBytes, Leftover leftover)
    : m_in(in), m_maxBytes(maxBytes), m_leftover(leftover)
{
}

// If the buffer holds "ab\ncd\nefgh" and one line was taken, m_pos is 3 and the other 7 bytes go
// back.
CTextLineReader::~CTextLineReader()
{
    if (m_leftover == DROP_UNREAD || m_pos >= m_buffer.size())
        return;
    m_in.Ungetch(m_buffer.data() + m_pos, m_buffer.size() - m_pos);
    // Bytes put back after the end of the stream are still to be read.
    if (m_in.GetLastError() == wxSTREAM_EOF)
        m_in.Reset();
}

void CTextLineReader::Fail(const wxString& error)
{
    if (m_failed)
        return;
    m_failed = true;
    m_error = error;
}

// Call it only when the buffer is used up, since it discards what is there. False means the end or
// a fault; m_failed tells which.
bool CTextLineReader::Fill()
{
    m_buffer.clear();
    m_pos = 0;
    if (m_failed || m_in.Eof() || !m_in.IsOk())
        return false;
    // One byte beyond the limit tells a text that is too long from one that ends there.
    const size_t allowed = m_maxBytes - std::min(m_total, m_maxBytes);
    // With a limit of 100 and 100 bytes taken, allowed is 0 and one byte is requested: getting it
    // is a fault, getting none is the end.
    const size_t want = std::min(CHUNK_BYTES, allowed + 1);
    m_buffer.resize(want);
    m_in.Read(m_buffer.data(), want);
    const size_t got = m_in.LastRead();
    m_buffer.resize(got);
    const wxStreamError state = m_in.GetLastError();
    // The end of the stream is no error here, because the last chunk can arrive together with that
    // state.
    if (state != wxSTREAM_NO_ERROR && state != wxSTREAM_EOF)
    {
        m_buffer.clear();
        Fail(_("The file cannot be read to its end."));
        return false;
    }
    if (got > allowed)
    {
        m_buffer.clear();
        Fail(wxString::Format(_("The file is damaged: it is larger than %zu bytes."), m_maxBytes));
        return false;
    }
    m_total += got;
    return got > 0;
}

bool CTextLineReader::Next(wxString& line)
{
    if (m_failed)
        return false;
    std::string bytes;
    // Tells an empty line from the end of the text: "\n" gives one empty line, and the next call
    // gives false.
    bool any = false;
    for (;;)
    {
        if (m_pos >= m_buffer.size() && !Fill())
            break;
        const char* begin = m_buffer.data() + m_pos;
        const char* end = m_buffer.data() + m_buffer.size();
        const char* stop = std::find_if(begin, end, [](char c) { return c == '\n' || c == '\r'; });
        any = true;
        // Tested before appending, so the collected line stays within MAX_LINE_BYTES; a line of
        // exactly that length passes.
        if (bytes.size() + static_cast<size_t>(stop - begin) > MAX_LINE_BYTES)
        {
            Fail(wxString::Format(_("The file is damaged: line %zu is longer than %zu bytes."), m_lineNumber + 1,
                                  MAX_LINE_BYTES));
            return false;
        }
        bytes.append(begin, stop);
        m_pos += static_cast<size_t>(stop - begin);
        // No line end in this chunk: the line goes on in the next one, and its parts gather in
        // bytes.
        if (stop == end)
            continue;
        const char ending = *stop;
        ++m_pos;
        if (ending == '\r')
        {
            // A CR may be the last byte of a chunk with its LF first in the next. Without this
            // look ahead, that LF would count as an extra empty line.
            if (m_pos >= m_buffer.size())
                Fill();
            if (m_pos < m_buffer.size() && m_buffer[m_pos] == '\n')
                ++m_pos;
        }
        break;
    }
    if (m_failed || !any)
        return false;
    // Converted only when the line is whole, since a chunk can end in the middle of a UTF-8
    // character. An empty result from bytes that are not empty marks invalid UTF-8.
    line = wxString::FromUTF8(bytes.data(), bytes.size());
    if (line.empty() && !bytes.empty())
        line = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    ++m_lineNumber;
    return true;
}

bool LineHasKey(const wxString& line, const wxString& key, const wxString& separators)
{
    // Contains also matches a longer key that includes this one, so callers must test the longer
    // key first.
    return LineKey(line, separators).Contains(key);
}

wxString WithoutWriterBlank(const wxString& piece)
{
    // Only one blank goes: "  x" becomes " x", keeping a blank that belongs to the value.
    return piece.StartsWith(wxS(" ")) ? piece.Mid(1) : piece;
}

wxString PieceAt(const std::vector<wxString>& pieces, size_t i)
{
    return i < pieces.size() ? pieces[i] : wxString();
}

bool ReadRecordText(wxInputStream& stream, wxString* error, const std::function<bool(CTextLineReader&)>& read)
{
    CTextLineReader in(stream);
    const bool result = read(in);
    // The error is set even when read succeeds, which clears an old text. The result is that of
    // read alone.
    if (error)
        *error = in.Failed() ? in.GetError() : wxString();
    return result;
}

bool WriteRecordText(wxOutputStream& stream, const std::function<void(wxCLocaleTextOutputStream&)>& write)
{
    {
        wxCLocaleTextOutputStream out(stream, wxEOL_NATIVE, wxConvUTF8);
        write(out);
    }
    return stream.IsOk();
}

bool SaveFileAtomically(const wxString& path, const std::function<bool(wxOutputStream&)>& write, wxString* failure)
{
    wxLogNull quiet; // the caller reports the result
    const wxString temporary = CSavingFile::PathFor(path);
    const wxString mark = CSavingFile::MarkSave(path);
    bool made = false;
    wxString failed;
    {
        // A stream that keeps the system's reason (and that the zip layer survives).
        CCheckedFileOutputStream file(temporary, "wb");
        made = file.IsOk() && write(file);
        // Close stands first so that it runs even after a failed write; a failure on closing also
        // spoils the save. The error text is fetched after it for the same reason.
        made = file.Close() && made;
        failed = file.GetErrorText();
    }
    failed = CCheckedFile::FinishReplacing(temporary, path, made, failed);
    CSavingFile::UnmarkSave(mark);
    if (failure != nullptr)
        *failure = failed;
    // The text from FinishReplacing counts too: a complete temporary file is no success if that
    // step reports a failure.
    return made && failed.empty();
}

bool SaveTextFileAtomically(const wxString& path, const wxString& text, wxString& error)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    wxString failure;
    const bool written = SaveFileAtomically(
        path, [&bytes](wxOutputStream& out) { return out.WriteAll(bytes.data(), bytes.length()) && out.IsOk(); },
        &failure);
    // error is touched only on failure; the system's reason, if there is one, follows on a second
    // line.
    if (!written)
        error = wxString::Format(_("The file %s could not be written."), path) +
                (failure.empty() ? wxString() : "\n" + failure);
    return written;
}
