// Fingerprints of confirmed macro files, kept in the user's working folder.
#include "macros/MacroTrust.h"

#include "foundation/CheckedFile.h"
#include "foundation/DiagnosticLog.h"
#include "macros/Sha256.h"

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/log.h>

#include <algorithm>

// Holds one fingerprint per line, in the order in which they were confirmed, oldest first.
const wxString CMacroTrustStore::FILE_NAME = wxT("macro_trust.txt");

namespace
{
constexpr size_t MAX_FILE_BYTES = 1u << 20;

// The form of a SHA-256 value in hex: 32 bytes, two digits each. Capital letters are refused, so a
// value has a single spelling and can be compared as text.
bool IsFingerprint(const std::string& text)
{
    return text.size() == 64 &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}
}   // namespace

CMacroTrustStore::CMacroTrustStore(const wxString& path) : m_path(path)
{
    wxLogNull quiet;
    wxFFile file;
    if (path.empty() || !file.Open(path, wxT("rb")))
        return;
    const wxFileOffset length = file.Length();
    if (length <= 0 || static_cast<size_t>(length) > MAX_FILE_BYTES)
        return;
    std::string bytes(static_cast<size_t>(length), '\0');
    if (file.Read(bytes.data(), bytes.size()) != bytes.size())
        return;
    size_t start = 0;
    while (start < bytes.size())
    {
        size_t end = bytes.find('\n', start);
        // The last line may lack its line feed; start then passes the end and the loop stops.
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Other lines are skipped, and a repeated fingerprint keeps its first place in the order.
        if (IsFingerprint(line) && m_fingerprints.insert(line).second)
            m_order.push_back(line);
        start = end + 1;
    }
}

bool CMacroTrustStore::IsTrusted(const std::string& fingerprint) const
{
    return m_fingerprints.count(fingerprint) != 0;
}

bool CMacroTrustStore::Remember(const std::string& fingerprint)
{
    if (!IsFingerprint(fingerprint))
        return false;
    // The set answers look-ups and m_order keeps the age, so both must change together. Confirming
    // a known fingerprint again does not make it newer.
    if (m_fingerprints.insert(fingerprint).second)
        m_order.push_back(fingerprint);
    // A loop, because the constructor does not limit the number of entries it loads.
    while (m_order.size() > MAX_ENTRIES)
    {
        m_fingerprints.erase(m_order.front());
        m_order.erase(m_order.begin());
    }
    // False here means not saved: the fingerprint still counts as confirmed for the life of this
    // object.
    if (m_path.empty())
        return false;
    std::string text;
    for (const std::string& f : m_order)
        text += f + "\r\n";
    return WriteMacroFileAtomically(m_path, text);
}

bool WriteMacroFileAtomically(const wxString& path, const std::string& bytes)
{
    // An empty text means success.
    const wxString failure = CCheckedFile::ReplaceWhole(path, bytes);
    if (!failure.empty())
        WriteDiagnosticLog(failure + "\n");
    return failure.empty();
}

std::string MacroLinesToBytes(const wxArrayString& lines)
{
    std::string text;
    for (const wxString& line : lines)
    {
        const wxScopedCharBuffer utf8 = line.utf8_str();
        text.append(utf8.data(), utf8.length());
        text += "\r\n";
    }
    return text;
}

// Covers the whole list as its settings are written out. Another order of macros, one changed
// setting or a change to the written format gives another fingerprint, so the list has to be
// confirmed again.
std::string MacroListFingerprint(const std::vector<CMacroVector>& macros)
{
    wxArrayString lines;
    for (const CMacroVector& macro : macros)
        macro.WriteMacroVectorSettings(lines);
    return Sha256Hex(MacroLinesToBytes(lines));
}

bool IsGuardedMacroStep(const CMacroObject& step)
{
    // Programs, keys and network messages reach outside the program.
    if (step.m_kind == MACRO_APP || step.m_kind == MACRO_KEYBOARD || step.m_kind == MACRO_LSL_MESSAGE)
        return true;
    if (step.m_kind == MACRO_GENERAL && !step.m_intParams.empty())
    {
        const int32_t command = step.m_intParams[0];
        return command == 2 || command == 5 || command == 8;   // Save File, File Directory, Save Screenshot
    }
    // A stimulator settings file replaces a whole output protocol at once.
    if (step.m_kind == MACRO_STIMULATOR && step.m_intParams.size() >= 2)
        return step.m_intParams[1] == 2;   // Load from File
    return false;
}

// One such step is enough, in whichever macro it stands; an empty list has none.
bool HasGuardedMacroStep(const std::vector<CMacroVector>& macros)
{
    for (const CMacroVector& macro : macros)
        for (const CMacroObject& step : macro.m_steps)
            if (IsGuardedMacroStep(step))
                return true;
    return false;
}
