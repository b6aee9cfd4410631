#pragma once
// Lines of a text from outside (a template, find-settings, dose-response or
// occlusion file, an archive member) for the record readers of the analyses.
// Every bound is checked before memory is taken: a line longer than
// MAX_LINE_BYTES, a text longer than the reader's byte limit or a read error
// is a fault, reported once with a clear text, after which no more lines come.
// The readers also report their own bounds (counts of values) through Fail.
//
// Lines end at LF, CR or CR LF; their bytes are UTF-8 (a line that is not is
// taken as Latin-1, so that no byte is lost). Bytes read ahead are put back
// into the stream when the reader goes (unless it reads a whole file or
// archive member), so that the caller's next reader starts right after the
// last line taken.
#include <wx/stream.h>
#include <wx/string.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class wxCLocaleTextOutputStream;

class CTextLineReader
{
public:
    static constexpr size_t MAX_LINE_BYTES = size_t{1} << 20;
    static constexpr size_t DEFAULT_MAX_BYTES = size_t{256} << 20;

    enum Leftover
    {
        GIVE_BACK_UNREAD, // another reader goes on with the stream
        DROP_UNREAD,      // the stream is read to its end only by this reader
    };
    explicit CTextLineReader(wxInputStream& in, size_t maxBytes = DEFAULT_MAX_BYTES,
                             Leftover leftover = GIVE_BACK_UNREAD);
    ~CTextLineReader();
    CTextLineReader(const CTextLineReader&) = delete;
    CTextLineReader& operator=(const CTextLineReader&) = delete;

    // The next line without its line end; false at the end of the text or after a fault.
    bool Next(wxString& line);
    bool Failed() const { return m_failed; }
    const wxString& GetError() const { return m_error; }
    // Records a fault (the first one counts) and ends the lines.
    void Fail(const wxString& error);
    // Number of lines taken so far (the line of a fault is the next one).
    size_t GetLineNumber() const { return m_lineNumber; }

private:
    bool Fill();

    wxInputStream& m_in;
    size_t m_maxBytes;
    Leftover m_leftover;
    size_t m_total = 0;
    std::vector<char> m_buffer;
    size_t m_pos = 0;
    size_t m_lineNumber = 0;
    bool m_failed = false;
    wxString m_error;
};

// ---- pieces shared by the record readers and writers

// The key of a record line: the text before the first of the separators, so
// that a key written inside a value (a name, a mark text) is never taken for
// the line's own key.
bool LineHasKey(const wxString& line, const wxString& key, const wxString& separators);
// A text field as the writers put it: after a separator and one blank.
wxString WithoutWriterBlank(const wxString& piece);
// Piece i of a split line; empty beyond its end.
wxString PieceAt(const std::vector<wxString>& pieces, size_t i);

// Runs read on a reader over the stream (which goes on after the lines
// taken); error gets the reader's fault, empty when there was none.
bool ReadRecordText(wxInputStream& stream, wxString* error, const std::function<bool(CTextLineReader&)>& read);
// Writes through a C-locale text stream with CR LF line ends (UTF-8); false
// when the stream failed.
bool WriteRecordText(wxOutputStream& stream, const std::function<void(wxCLocaleTextOutputStream&)>& write);
// Writes a file beside its target and renames it over the target only when
// complete, so that a failed save keeps the old file. `failure`, when given,
// receives why a write failed, in the system's words and naming the target
// (empty when `write` gave up without a failed write).
bool SaveFileAtomically(const wxString& path, const std::function<bool(wxOutputStream&)>& write,
                        wxString* failure = nullptr);
// The text as UTF-8, written so; false with `error` naming the file, and why,
// when it could not be written.
bool SaveTextFileAtomically(const wxString& path, const wxString& text, wxString& error);
