#pragma once
// The lines of a record whose owner (output sequences, EEG montages, macros,
// metabolic protocols, offline-analysis records, stimulus-response, IMU and
// eye-tracking settings, the setting information) is not part of this program
// yet. The data module keeps such a record as the text it read and writes that
// text back unchanged, so that a settings file passes through without loss.
#include <wx/arrstr.h>
#include <wx/string.h>

class CMemberText;
class wxCLocaleTextOutputStream;

class CStoredTextBlock
{
public:
    // Lines kept for one record are bounded; a longer record is a damaged file.
    static constexpr size_t MAX_LINES = 1000000;

    const wxArrayString& GetLines() const { return m_lines; }
    void SetLines(const wxArrayString& lines) { m_lines = lines; }
    void AddLine(const wxString& line) { m_lines.Add(line); }
    bool IsEmpty() const { return m_lines.IsEmpty(); }
    void Clear() { m_lines.Clear(); }

    // Writes every line with the stream's line end.
    void Write(wxCLocaleTextOutputStream& out) const;
    // Reads lines up to and including the first that contains endKey (with
    // keyOpensLine: that begins with it, blanks aside; a record whose lines hold
    // the user's texts uses that, so that no text ends it) and keeps that line as
    // the record's last. False when the stream ends before it or the record grows
    // beyond MAX_LINES; what was read stays in the record.
    bool ReadUntil(CMemberText& in, const wxString& endKey, bool keyOpensLine = false);
    // Whether the line begins with the key, blanks and tabs before it aside.
    static bool LineOpensWith(const wxString& line, const wxString& key);
    // Reads every line to the end of the stream (a member kept whole).
    bool ReadAll(CMemberText& in);

    bool operator==(const CStoredTextBlock& other) const;

private:
    wxArrayString m_lines;
};
