// The preference file "vellograf.ini": what belongs to the user and the
// machine rather than to an experiment. Read once at start-up, written once
// when the data module ends.
#include "datamodule/DataModule.h"

#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/MemberLines.h"
#include "foundation/SharedConstants.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include <algorithm>

namespace {

const wxString BEGIN_PATH_VALUES = wxT("BEGIN_PATH_VALUES");
const wxString END_PATH_VALUES = wxT("END_PATH_VALUES");
const wxString KEY_CURRENT_LIST = wxT("CURRENT_LIST");
const wxString KEY_USERNAME = wxT("USERNAME");
const wxString KEY_USEREMAIL = wxT("USEREMAIL");
const wxString KEY_LASTSETTINGPATH = wxT("LASTSETTINGPATH");
const wxString KEY_EXT_DEVICES = wxT("EXT_DEVICES_AVAILABLE");
const wxString BEGIN_FILE_HISTORY = wxT("BEGIN_FILE_HISTORY");
const wxString END_FILE_HISTORY = wxT("END_FILE_HISTORY");
const wxString BEGIN_SCRIPTING_INFO = wxT("BEGIN_SCRIPTING_INFO");
const wxString END_SCRIPTING_INFO = wxT("END_SCRIPTING_INFO");
constexpr char CARET = '^';
constexpr int EXT_DEVICE_BITS = 32;

// A value written on one line: a line break in it would start a line the
// reader takes for a key of its own.
wxString OneLine(const wxString& text)
{
    wxString safe(text);
    safe.Replace(wxT("\r"), wxT(" "));
    safe.Replace(wxT("\n"), wxT(" "));
    return safe;
}

// The scripting block's first line when its fields are escaped. Blocks written
// before escaping start with the bare key and are read verbatim, as they always were.
const wxString ESCAPED_SCRIPTS = wxT("^ESCAPED");

// A script field on one line of the escaped block: a caret would shift every later
// field and a line break would end the entry, so both (and the escape character
// itself) are written as %XX and read back unchanged.
wxString EscapeScriptField(const wxString& text)
{
    wxString safe;
    safe.reserve(text.length());
    for (const wxUniChar c : text)
    {
        if (c == '%')
            safe += wxT("%25");
        else if (c == CARET)
            safe += wxT("%5E");
        else if (c == '\r')
            safe += wxT("%0D");
        else if (c == '\n')
            safe += wxT("%0A");
        else
            safe += c;
    }
    return safe;
}

// Undoes EscapeScriptField; any other "%" stays as it stands.
wxString UnescapeScriptField(const wxString& text)
{
    if (!text.Contains(wxT("%")))
        return text;
    wxString plain;
    plain.reserve(text.length());
    for (size_t i = 0; i < text.length(); ++i)
    {
        const wxString code = text[i] == '%' ? text.Mid(i + 1, 2).Upper() : wxString();
        const wxChar* decoded = code == wxT("25")   ? wxT("%")
                                : code == wxT("5E") ? wxT("^")
                                : code == wxT("0D") ? wxT("\r")
                                : code == wxT("0A") ? wxT("\n")
                                                    : nullptr;
        if (decoded != nullptr)
        {
            plain += decoded;
            i += 2;
        }
        else
            plain += text[i];
    }
    return plain;
}

wxString SecondPiece(const wxString& line)
{
    const std::vector<wxString> pieces = SplitFields(line, CARET);
    return pieces.size() > 1 ? pieces[1] : wxString();
}

// The 0/1 digits of the external-device bits, the last digit bit 0. False for
// a value that holds anything else or more than 32 digits.
bool ParseDeviceBits(const wxString& text, uint32_t& bits)
{
    const wxString digits = wxString(text).Trim(true).Trim(false);
    if (digits.empty() || digits.length() > EXT_DEVICE_BITS)
        return false;
    uint32_t value = 0;
    for (const wxUniChar c : digits)
    {
        if (c != '0' && c != '1')
            return false;
        value = (value << 1) | (c == '1' ? 1u : 0u);
    }
    bits = value;
    return true;
}

wxString FormatDeviceBits(uint32_t bits)
{
    wxString text;
    for (int bit = EXT_DEVICE_BITS - 1; bit >= 0; --bit)
        text << (((bits >> bit) & 1u) != 0 ? '1' : '0');
    return text;
}

ScriptingInfo ParseScript(const wxString& line, bool escaped)
{
    const std::vector<wxString> fields = SplitFields(line, CARET);
    auto field = [&fields, escaped](size_t n) {
        const wxString text = n < fields.size() ? fields[n] : wxString();
        return escaped ? UnescapeScriptField(text) : text;
    };
    ScriptingInfo script;
    int32_t value = 0;
    if (ParseMemberInt(field(0), value) && value >= 0 && value < CDataModule::SCRIPT_EXPORT_MODE_COUNT)
        script.m_exportMode = value;
    if (ParseMemberInt(field(1), value) && value >= 0)
        script.m_numPoints = value;
    script.m_menuText = field(2);
    script.m_programPath = field(3);
    script.m_parameters = field(4);
    script.m_reservedPath = field(5);
    script.m_exportFilePath = field(6);
    return script;
}

// Reads lines up to the one holding the end key (or the end of the stream);
// every other line, trimmed and not empty, goes to take().
template <typename Take>
void ReadListBlock(wxCLocaleTextInputStream& in, const wxString& endKey, Take&& take)
{
    wxInputStream& stream = in.GetInputStream();
    while (stream.IsOk())
    {
        wxString line = in.ReadLine();
        if (line.Contains(endKey))
            return;
        line.Trim(true).Trim(false);
        if (!line.empty())
            take(line);
    }
}

} // namespace

wxString CDataModule::GetPreferenceFilePath() const
{
    if (m_working_folder.empty())
        return wxString();
    return m_working_folder + wxFileName::GetPathSeparator() + CONFIG_FILE;
}

void CDataModule::AddFileToHistory(const wxString& path)
{
    if (path.empty())
        return;
    std::erase(m_recent_files, path);
    m_recent_files.push_front(path);
    while (m_recent_files.size() > static_cast<size_t>(MAX_RECENT_FILES))
        m_recent_files.pop_back();
}

int CDataModule::WritePrefFile(wxOutputStream& stream) const
{
    wxCLocaleTextOutputStream out(stream, wxEOL_NATIVE, wxConvUTF8);
    out << BEGIN_PATH_VALUES << "\n";
    for (const wxString& value : m_path_values)
        out << OneLine(value) << "\n";
    out << END_PATH_VALUES << "\n";
    out << KEY_CURRENT_LIST << CARET << OneLine(m_settings_group_path) << "\n";
    out << KEY_USERNAME << CARET << OneLine(m_user_name) << "\n";
    out << KEY_USEREMAIL << CARET << OneLine(m_user_email) << "\n";
    out << KEY_LASTSETTINGPATH << CARET << OneLine(m_last_settings_path) << "\n";
    out << KEY_EXT_DEVICES << CARET << FormatDeviceBits(GetExternalDevices()) << "\n";
    out << BEGIN_FILE_HISTORY << "\n";
    size_t written = 0;
    for (const wxString& file : m_recent_files)
        if (written++ < static_cast<size_t>(MAX_RECENT_FILES))
            out << OneLine(file) << "\n";
    out << END_FILE_HISTORY << "\n";
    if (!m_scripts.empty())
    {
        out << BEGIN_SCRIPTING_INFO << ESCAPED_SCRIPTS << "\n";
        for (const ScriptingInfo& script : m_scripts)
        {
            wxString line;
            line << script.m_exportMode << CARET << script.m_numPoints << CARET;
            for (const wxString* text : {&script.m_menuText, &script.m_programPath, &script.m_parameters,
                                         &script.m_reservedPath, &script.m_exportFilePath})
                line << EscapeScriptField(*text) << CARET;
            out << line << "\n";
        }
        out << END_SCRIPTING_INFO << "\n";
    }
    return stream.IsOk() ? vgf::RESULT_OK : vgf::ERR_OPEN_FILE_WRITE;
}

int CDataModule::ReadPrefFile(wxInputStream& stream)
{
    m_path_values.clear();
    m_scripts.clear();
    m_recent_files.clear();
    wxCLocaleTextInputStream in(stream, wxT(" \t"), wxConvUTF8);

    bool found = false;
    while (!found && stream.IsOk())
        found = in.ReadLine().Contains(BEGIN_PATH_VALUES);
    if (!found)
        return vgf::RESULT_OK;
    ReadListBlock(in, END_PATH_VALUES, [this](const wxString& line) {
        if (m_path_values.size() < MAX_PATH_VALUES)
            m_path_values.Add(line);
    });

    while (stream.IsOk())
    {
        const wxString line = in.ReadLine();
        // Keys are tested in this order: the first one the line holds decides.
        if (line.Contains(KEY_CURRENT_LIST))
            m_settings_group_path = SecondPiece(line);
        else if (line.Contains(KEY_USERNAME))
            m_user_name = SecondPiece(line);
        else if (line.Contains(KEY_USEREMAIL))
            m_user_email = SecondPiece(line);
        else if (line.Contains(KEY_LASTSETTINGPATH))
            m_last_settings_path = SecondPiece(line);
        else if (line.Contains(KEY_EXT_DEVICES))
        {
            uint32_t bits = GetExternalDevices();
            ParseDeviceBits(SecondPiece(line), bits);   // a damaged value keeps the bits as they were
            SetExternalDevices(bits & ~EXT_DEVICE_NOT_KEPT_BIT);
        }
        else if (line.Contains(BEGIN_FILE_HISTORY))
            ReadListBlock(in, END_FILE_HISTORY, [this](const wxString& file) {
                if (m_recent_files.size() < static_cast<size_t>(MAX_RECENT_FILES))
                    m_recent_files.push_back(file);
            });
        else if (line.Contains(BEGIN_SCRIPTING_INFO))
        {
            const bool escaped = line.Contains(BEGIN_SCRIPTING_INFO + ESCAPED_SCRIPTS);
            ReadListBlock(in, END_SCRIPTING_INFO, [this, escaped](const wxString& entry) {
                if (m_scripts.size() < MAX_SCRIPTS)
                    m_scripts.push_back(ParseScript(entry, escaped));
            });
        }
    }
    return vgf::RESULT_OK;
}

int CDataModule::ReadPreferenceFile()
{
    const wxString path = GetPreferenceFilePath();
    wxLogNull quiet;   // a missing or unreadable file is not reported
    if (path.empty() || !wxFileExists(path))
        return vgf::ERR_OPEN_FILE_READ;
    const wxULongLong size = wxFileName::GetSize(path);
    if (size == wxInvalidSize || size.GetValue() > MAX_PREFERENCE_FILE_SIZE)
        return vgf::ERR_OPEN_FILE_READ;
    wxFFileInputStream file(path, "rb");
    if (!file.IsOk())
        return vgf::ERR_OPEN_FILE_READ;
    {
        wxCLocaleTextInputStream in(file, wxT(" \t"), wxConvUTF8);
        m_display_settings.ReadSettings(in);
    }
    return ReadPrefFile(file);
}

int CDataModule::WritePreferenceFile()
{
    const wxString path = GetPreferenceFilePath();
    if (path.empty())
        return vgf::ERR_OPEN_FILE_WRITE;
    // Written beside the target and renamed over it only when complete, so an
    // interrupted or failed write keeps the previous file.
    wxLogNull quiet;
    wxTempFileOutputStream file(path);
    if (!file.IsOk())
        return vgf::ERR_OPEN_FILE_WRITE;
    {
        wxCLocaleTextOutputStream out(file, wxEOL_NATIVE, wxConvUTF8);
        m_display_settings.WriteSettings(out);
    }
    if (WritePrefFile(file) != vgf::RESULT_OK || !file.IsOk() || !file.Commit())
    {
        file.Discard();
        return vgf::ERR_OPEN_FILE_WRITE;
    }
    return vgf::RESULT_OK;
}
