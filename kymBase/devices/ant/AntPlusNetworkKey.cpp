/*
 * Parses, formats, loads and saves the ANT+ network key. Saving checks the text with the same
 * parser that loading uses and writes the key back in the form FormatAntNetworkKey gives, so
 * differently grouped entries end up alike in the file. Loading and saving silence the wxWidgets
 * log and report through their results.
 */
#include "devices/ant/AntPlusNetworkKey.h"

#include "foundation/CheckedFile.h"
#include "foundation/DiagnosticLog.h"

#include <sys/stat.h>

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "foundation/ResultCodes.h"

namespace
{
int AntKeyHexDigit(wxUniChar c)
{
    if (c >= '0' && c <= '9')
        return static_cast<int>(c.GetValue() - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c.GetValue() - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c.GetValue() - 'A' + 10);
    return -1;
}

bool AntKeyIsSeparator(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == ':' || c == '-' || c == ',';
}

wxString AntKeyPath(const wxString& folder)
{
    return folder + wxFileName::GetPathSeparator() + ANT_NETWORK_KEY_FILE;
}

constexpr size_t MAX_ANT_KEY_FILE_SIZE = 4096;
} // namespace

bool ParseAntNetworkKey(const wxString& text, AntNetworkKey& key, wxString& error)
{
    // Filled in place of key, which is assigned only once all eight bytes are read.
    AntNetworkKey read{};
    size_t bytes = 0;
    wxString trimmed = text;
    trimmed.Trim(true).Trim(false);
    for (size_t i = 0; i < trimmed.length();)
    {
        if (AntKeyIsSeparator(trimmed[i]))
        {
            ++i;
            continue;
        }
        const int high = AntKeyHexDigit(trimmed[i]);
        const int low = i + 1 < trimmed.length() ? AntKeyHexDigit(trimmed[i + 1]) : -1;
        // A separator inside a byte fails here, as in "7 F", where low is -1. So does a ninth
        // byte, before it could be written past the array.
        if (high < 0 || low < 0 || bytes == read.size())
        {
            error = _("The ANT+ network key must be 8 bytes written as 16 hexadecimal digits, for example "
                      "\"01 23 45 67 89 AB CD EF\".");
            return false;
        }
        // "7F" gives 7 * 16 + 15 = 127.
        read[bytes++] = static_cast<uint8_t>(high * 16 + low);
        i += 2;
    }
    // Too few digits, including an empty text, end the loop without an error and are caught here.
    if (bytes != read.size())
    {
        error = _("The ANT+ network key must be 8 bytes written as 16 hexadecimal digits, for example "
                  "\"01 23 45 67 89 AB CD EF\".");
        return false;
    }
    key = read;
    return true;
}

wxString FormatAntNetworkKey(const AntNetworkKey& key)
{
    wxString text;
    for (size_t i = 0; i < key.size(); ++i)
        text << (i ? wxS(" ") : wxS("")) << wxString::Format(wxS("%02X"), key[i]);
    return text;
}

bool LoadAntNetworkKey(const wxString& folder, AntNetworkKey& key)
{
    if (folder.empty())
        return false;
    const wxString path = AntKeyPath(folder);
    wxLogNull quiet;
    if (!wxFileExists(path))
        return false;
    wxFFile file(path, "rb");
    if (!file.IsOpened() || file.Length() > static_cast<wxFileOffset>(MAX_ANT_KEY_FILE_SIZE))
        return false;
    wxString text;
    if (!file.ReadAll(&text, wxConvUTF8))
        return false;
    wxString error;
    // Only the first line counts. The '\r' that SaveAntNetworkKey writes before '\n' is trimmed by
    // the parser, and the error text is dropped.
    return ParseAntNetworkKey(text.BeforeFirst('\n'), key, error);
}

int SaveAntNetworkKey(const wxString& folder, const wxString& text)
{
    if (folder.empty())
        return vgf::ERR_OPEN_FILE_WRITE;
    const wxString path = AntKeyPath(folder);
    wxLogNull quiet;
    wxString trimmed = text;
    trimmed.Trim(true).Trim(false);
    // Removing a key that is not stored counts as success.
    if (trimmed.empty())
        return !wxFileExists(path) || wxRemoveFile(path) ? vgf::RESULT_OK : vgf::ERR_OPEN_FILE_WRITE;
    AntNetworkKey key{};
    wxString error;
    if (!ParseAntNetworkKey(trimmed, key, error))
        return vgf::ERR_OPEN_FILE_WRITE;
    // The old key file stays untouched until the new one is completely written; a failure before
    // the rename removes at most the temporary file.
    const wxString temporary = path + wxS(".tmp");
    {
        // The inner block ends the file object's life before the rename.
        CCheckedFile file(temporary, "wb");
        if (!file.IsOpened())
            return vgf::ERR_OPEN_FILE_WRITE;
        ::chmod(temporary.fn_str(), S_IRUSR | S_IWUSR);
        file.Write(FormatAntNetworkKey(key) + wxS("\r\n"), wxConvUTF8);
        file.Flush();
        // The result of Close decides whether the new file may replace the old one.
        if (!file.Close())
        {
            WriteDiagnosticLog(file.GetErrorText() + "\n");
            wxRemoveFile(temporary);
            return vgf::ERR_OPEN_FILE_WRITE;
        }
    }
    if (!wxRenameFile(temporary, path, true))
    {
        wxRemoveFile(temporary);
        return vgf::ERR_OPEN_FILE_WRITE;
    }
    return vgf::RESULT_OK;
}
