#pragma once
// A container member's text held in memory and read word by word or line by
// line, the way the settings readers walk it: a word skips blanks, tabs and
// line ends and ends at the next separator or line end (which it consumes); a
// line is the rest of the current line. Holding the member whole bounds every
// search by its size and lets a reader work on a copy of the state. The text is
// held as its UTF-8 bytes with a read position, and a word or line becomes a
// string only when it is read: memory is the member's size, and every read is
// linear in what it returns, however long a line is.
#include <wx/string.h>

#include <cstdint>
#include <string>
#include <vector>

class wxInputStream;

class CMemberText
{
public:
    // A text member larger than this is not a settings text.
    static constexpr size_t MAX_MEMBER_BYTES = 64u * 1024u * 1024u;

    CMemberText() = default;
    explicit CMemberText(const wxString& text);
    // Reads the stream to its end (UTF-8). False when it fails or exceeds
    // MAX_MEMBER_BYTES (the text is then empty).
    bool Load(wxInputStream& stream);
    // Reads a stream to its end; false when it fails or holds more than limit.
    static bool ReadBytes(wxInputStream& stream, std::string& bytes, size_t limit);
    // Reads the rest of a stream and drops it, at most `limit` bytes: DAMAGED when
    // it fails (a zip member whose data does not match its CRC-32 fails at its
    // end), TOO_LARGE as soon as more than `limit` bytes came (the rest is not
    // read: a member that inflates without end costs no more than the limit). A
    // text member a reader does not use is still checked this way, against the
    // bound its reader would hold it to.
    enum class ESkip
    {
        DONE,
        DAMAGED,
        TOO_LARGE
    };
    static ESkip Skip(wxInputStream& stream, uint64_t limit);
    void SetText(const wxString& text);
    // The text from UTF-8 bytes; false (and no text) when they are not UTF-8.
    bool SetUtf8(const std::string& bytes);

    bool AtEnd() const { return m_pos >= m_text.size(); }
    wxString ReadWord();
    wxString ReadLine();
    // The rest of the current line without reading it (empty at the end).
    wxString PeekLine() const;
    // After a word that ended at a separator: drops the rest of its line.
    void FinishLine();
    // The leading decimal number of the next word (0 when it has none).
    int32_t ReadInt();
    // Reads words until one contains key; false at the end of the text.
    bool FindWord(const wxString& key);
    // Reads lines until one contains key (returned in line); false at the end.
    bool FindLine(const wxString& key, wxString& line);

private:
    // Where the line at m_pos ends (at its line end or the end of the text).
    size_t LineEnd() const;
    // Moves past the line end at `end` (CR, LF or CR LF), if there is one.
    void PassLineEnd(size_t end);
    wxString Piece(size_t from, size_t to) const;

    std::string m_text;  // strict UTF-8
    size_t m_pos = 0;
    // The first line-end byte at or after m_lineEndFrom; a long line is searched once.
    mutable size_t m_lineEndFrom = std::string::npos;
    mutable size_t m_lineEnd = 0;
};
