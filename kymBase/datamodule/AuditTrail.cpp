#include "datamodule/AuditTrail.h"

#include "foundation/CheckedFile.h"

#include <wx/ffile.h>
#include <wx/log.h>

#include <iterator>

namespace {

const char* const KIND_LABELS[] = {"File", "Block", "Channel", "Mark", "Settings"};
static_assert(std::size(KIND_LABELS) == CAuditTrail::KIND_COUNT);

const char* const WEEKDAYS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

wxString CAuditTrail::GetKindLabel(int kind)
{
    if (kind < 0 || kind >= KIND_COUNT)
        return wxString();
    return wxString::FromAscii(KIND_LABELS[kind]);
}

wxString CAuditTrail::FormatTime(const wxDateTime& when)
{
    // Built by hand: strftime would give the user's locale's names.
    const wxDateTime::Tm tm = when.GetTm(wxDateTime::Local);
    const int weekday = static_cast<int>(when.GetWeekDay(wxDateTime::Local));
    const int month = static_cast<int>(tm.mon);
    return wxString::Format("%s %s %2d %02d:%02d:%02d %04d", WEEKDAYS[weekday % 7], MONTHS[month % 12],
                            static_cast<int>(tm.mday), static_cast<int>(tm.hour), static_cast<int>(tm.min),
                            static_cast<int>(tm.sec), tm.year);
}

wxString CAuditTrail::CleanField(const wxString& text)
{
    wxString clean(text);
    for (wxString::iterator it = clean.begin(); it != clean.end(); ++it)
    {
        const wxUniChar c = *it;
        // Control characters (the separator 0x1D, CR, LF, tab, ...) and the
        // Unicode line and paragraph separators would break the line apart.
        if (c < 0x20 || c == 0x7F || c == 0x2028 || c == 0x2029)
            *it = ' ';
    }
    return clean;
}

wxString CAuditTrail::FormatLine(const wxString& user, const wxDateTime& when, int kind, const wxString& text)
{
    wxString line = CleanField(user);
    line << FIELD_SEPARATOR << FormatTime(when) << FIELD_SEPARATOR << GetKindLabel(kind) << FIELD_SEPARATOR
         << CleanField(text);
    return line;
}

bool CAuditTrail::Append(const wxString& path, const wxString& user, int kind, const wxString& text,
                         const wxDateTime& when)
{
    if (path.empty() || kind < 0 || kind >= KIND_COUNT)
        return false;
    CCheckedFile file(path, "ab");
    if (!file.IsOpened())
        return false;
    // Kept in a variable: the UTF-8 buffer may point into the text's own storage.
    const wxString line = FormatLine(user, when, kind, text) + wxT("\r\n");
    const wxScopedCharBuffer bytes = line.utf8_str();
    // One write call: the line never reaches the file in pieces from this program.
    file.Write(bytes.data(), bytes.length());
    file.Flush();
    return file.Close();
}
