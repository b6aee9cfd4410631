// Macro files and the resource files of the macro file folder.
#include "macros/MacroFiles.h"

#include "foundation/ZipMemberName.h"
#include "macros/MacroTrust.h"

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <sys/stat.h>

#include <string>

namespace
{
// The whole file, when it is a readable regular file of at most `limit` bytes.
bool ReadBytes(const wxString& path, size_t limit, std::string& bytes)
{
    wxLogNull quiet;
    wxFFile file;
    if (!file.Open(path, wxT("rb")))
        return false;
    const wxFileOffset length = file.Length();
    if (length < 0 || static_cast<unsigned long long>(length) > limit)
        return false;
    bytes.assign(static_cast<size_t>(length), '\0');
    return file.Read(bytes.data(), bytes.size()) == bytes.size();
}

enum class EEntry
{
    NONE,
    PLAIN,
    OTHER
};

// What the path names, without following a link.
EEntry EntryAt(const wxString& path)
{
    struct stat info{};
    if (::lstat(path.fn_str(), &info) != 0)
        return EEntry::NONE;
    return S_ISREG(info.st_mode) ? EEntry::PLAIN : EEntry::OTHER;
}
}   // namespace

bool ReadMacroFile(const wxString& path, CMacroVector& macro)
{
    wxString problem;
    return ReadMacroFile(path, macro, problem);
}

bool ReadMacroFile(const wxString& path, CMacroVector& macro, wxString& problem)
{
    problem.clear();
    std::string bytes;
    if (!ReadBytes(path, MAX_MACRO_FILE_BYTES, bytes) || bytes.empty())
        return false;
    const wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    wxArrayString lines = wxSplit(text, wxT('\n'), wxT('\0'));
    for (wxString& line : lines)
        if (line.EndsWith(wxT("\r")))
            line.RemoveLast();
    size_t pos = 0;
    CMacroVector read;
    // A damaged step would come in as another one (a kind that is no number
    // reads as 0, "Start Recording"): the whole file is refused.
    if (!read.ReadMacroVectorSettings(lines, pos, problem) || read.m_steps.empty() || !problem.empty())
        return false;
    macro = std::move(read);
    return true;
}

bool WriteMacroFile(const wxString& path, const CMacroVector& macro)
{
    wxArrayString lines;
    macro.WriteMacroVectorSettings(lines);
    return WriteMacroFileAtomically(path, MacroLinesToBytes(lines));
}

bool IsMacroResourceName(const wxString& name)
{
    return !name.empty() && !name.StartsWith(wxT(".")) && IsSafeZipFileName(name);
}

EMacroResourceCopy CopyMacroResource(const wxString& source, const wxString& folder)
{
    const wxString name = wxFileName(source).GetFullName();
    if (!IsMacroResourceName(name))
        return EMacroResourceCopy::BAD_NAME;
    std::string bytes;
    if (!ReadBytes(source, MAX_MACRO_RESOURCE_BYTES, bytes))
        return EMacroResourceCopy::UNREADABLE;
    const wxString target = wxFileName(folder, name).GetFullPath();
    // Writing through a link (or over a folder) would put the file elsewhere.
    if (EntryAt(target) == EEntry::OTHER || EntryAt(target + wxT(".tmp")) == EEntry::OTHER)
        return EMacroResourceCopy::LINKED_TARGET;
    return WriteMacroFileAtomically(target, bytes) ? EMacroResourceCopy::COPIED : EMacroResourceCopy::NOT_WRITTEN;
}

wxString MacroResourceCopyProblem(EMacroResourceCopy result)
{
    switch (result)
    {
    case EMacroResourceCopy::COPIED: return wxString();
    case EMacroResourceCopy::BAD_NAME:
        return _("its name is not a plain file name (hidden, or with separators or control characters)");
    case EMacroResourceCopy::UNREADABLE: return _("it cannot be read");
    case EMacroResourceCopy::LINKED_TARGET:
        return _("the macro file folder holds a link or folder of that name");
    case EMacroResourceCopy::NOT_WRITTEN: return _("the macro file folder does not take the copy");
    }
    return wxString();
}

bool DeleteMacroResource(const wxString& folder, const wxString& name)
{
    if (!IsMacroResourceName(name))
        return false;
    const wxString path = wxFileName(folder, name).GetFullPath();
    if (EntryAt(path) != EEntry::PLAIN)
        return false;
    wxLogNull quiet;
    return wxRemoveFile(path) && EntryAt(path) == EEntry::NONE;
}
