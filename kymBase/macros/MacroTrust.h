#pragma once
// The user's confirmations of macro files: macros arrive inside shared data
// and settings files, so steps that act on the computer (start programs, type
// keys, send network messages, change the file folder, write files, load an
// output protocol from a file) run only for macros whose exact
// content the user has confirmed once. Each confirmation is kept as the
// fingerprint of that content in a file of the user's own working folder,
// which no data or settings file can replace.
#include "macros/MacroVector.h"

#include <wx/string.h>

#include <set>
#include <string>
#include <vector>

class CMacroTrustStore
{
public:
    // More fingerprints than this are not kept (the oldest go first).
    static constexpr size_t MAX_ENTRIES = 5000;
    static const wxString FILE_NAME;   // "macro_trust.txt"

    // Reads the fingerprints of the file (missing: none).
    explicit CMacroTrustStore(const wxString& path);
    bool IsTrusted(const std::string& fingerprint) const;
    // Keeps the fingerprint and writes the file (atomically); false when the
    // file could not be written (the confirmation then holds for this run only).
    bool Remember(const std::string& fingerprint);
    const wxString& GetPath() const { return m_path; }

private:
    wxString m_path;
    std::vector<std::string> m_order;
    std::set<std::string> m_fingerprints;
};

// Writes the bytes to a temporary file beside the path, then renames it over
// the path: a failed write keeps the old file. False when nothing was written.
bool WriteMacroFileAtomically(const wxString& path, const std::string& bytes);
// The lines as UTF-8 with CR LF line ends.
std::string MacroLinesToBytes(const wxArrayString& lines);

// Fingerprint of a macro list: SHA-256 of its written blocks.
std::string MacroListFingerprint(const std::vector<CMacroVector>& macros);
// Whether the step starts a program, types keys, sends a network message,
// changes the file folder, writes a file or loads an output protocol from a file.
bool IsGuardedMacroStep(const CMacroObject& step);
bool HasGuardedMacroStep(const std::vector<CMacroVector>& macros);
