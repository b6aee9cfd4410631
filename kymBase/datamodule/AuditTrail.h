#pragma once
// The audit trail: a plain text file to which the operations that create or
// change data append one line each: who, when, what kind of object, a text.
// The four fields are separated by the group separator 0x1D; each line ends
// with CR LF; the text is UTF-8. A field never holds a separator or a line
// break (they become blanks), so no text can add a field or a line.
#include <wx/datetime.h>
#include <wx/string.h>

class CAuditTrail
{
public:
    static constexpr wxChar FIELD_SEPARATOR = 0x1D;
    static constexpr int FIELD_COUNT = 4;
    enum EKind : int
    {
        KIND_FILE = 0,
        KIND_BLOCK = 1,
        KIND_CHANNEL = 2,
        KIND_MARK = 3,
        KIND_SETTINGS = 4,
        KIND_COUNT = 5
    };

    // "File", "Block", "Channel", "Mark", "Settings" (never translated: the
    // file is read back in any language); empty outside 0..4.
    static wxString GetKindLabel(int kind);
    // The fixed 24-character form "Tue Mar  5 14:07:09 2024" with English
    // names, whatever the user's locale.
    static wxString FormatTime(const wxDateTime& when);
    // The text with every separator, CR, LF and other control character replaced by a blank.
    static wxString CleanField(const wxString& text);
    // One line without its line end: user, time, kind label and text, each cleaned.
    static wxString FormatLine(const wxString& user, const wxDateTime& when, int kind, const wxString& text);
    // Appends one line (opened, written in one piece and closed in this call).
    // False when the path is empty, the kind is outside 0..4, or the file cannot
    // be opened or written.
    static bool Append(const wxString& path, const wxString& user, int kind, const wxString& text,
                       const wxDateTime& when = wxDateTime::Now());
};
