/*
 * Locates, names, copies, replaces, unpacks and inspects files and folders on a POSIX system. The
 * helpers in fileutils_detail do the low-level work and report errno values, which the
 * FileUtilities methods turn into booleans, log messages or a retry question. Where a finished
 * file has to replace another, the bytes go to a temporary name beside the target and a rename
 * puts them in place. Zip and tar archives run through one template that checks an entry's name,
 * creates its folder and then streams its content. Nothing is remembered between calls: results
 * travel through return values and reference arguments.
 */
#include "wx/richtextodt/fileutils.h"

#include "foundation/CheckedFileOutputStream.h"
#include "foundation/Folders.h"
#include "foundation/SavingFile.h"
#include "foundation/ZipMemberName.h"

#include <wx/app.h>
#include <wx/config.h>
#include <wx/datstrm.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/file.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/stdpaths.h>
#include <wx/tarstrm.h>
#include <wx/textfile.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>
#include <wx/zstream.h>

#include <algorithm>
#include <cstring>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileutils_detail
{

// Buffer size in bytes for the stream and file loops; CopyBytes takes 64 of these at once, 65536
// bytes.
constexpr size_t CHUNK = 1024;

// The separator the platform does not use. Normalised replaces just this character, so separators
// already in the platform's form stay as they are.
wxChar ForeignSeparator() { return wxFILE_SEP_PATH == '/' ? wxChar('\\') : wxChar('/'); }

// Accepts both separators whatever the platform, so a path can be trimmed or joined before it has
// been normalised.
bool IsSeparator(wxUniChar c) { return c == '/' || c == '\\'; }

// Both separators become the platform's.
wxString Normalised(const wxString& path)
{
    // Works on a copy, so the caller's path keeps its spelling. With a slash as the platform's
    // separator, "a\b/c" becomes "a/b/c".
    wxString result = path;
    result.Replace(wxString(ForeignSeparator()), wxString(wxFILE_SEP_PATH));
    return result;
}

// Whether `path` begins with the folder `base` by the file system's case rule,
// and the base ends there at a folder boundary ("/data" is no prefix of
// "/database/x").
bool StartsWithFolder(const wxString& path, const wxString& base)
{
    // An empty base is refused, since it would otherwise be a prefix of whatever path is given.
    // The length test also keeps the index in the last line within the path.
    if (base.empty() || base.length() > path.length())
        return false;
    const wxString head = path.Left(base.length());
    const bool same = wxFileName::IsCaseSensitive() ? head == base : head.CmpNoCase(base) == 0;
    if (!same)
        return false;
    // The boundary holds in three cases: the path is the base itself, the base brings its own
    // separator ("/data/" with "/data/x"), or the next character of the path is one ("/data" with
    // "/data/x", where index 5 is the slash).
    return path.length() == base.length() || IsSeparator(base.Last()) || IsSeparator(path[base.length()]);
}

// Copies the bytes of `source` to `destination`. Without `overwrite` an
// existing destination fails (created exclusively, so there is no window in
// which another file can appear). A destination this call created is removed
// again when the copy fails. 0, or the system's error code.
int CopyBytes(const wxString& source, const wxString& destination, bool overwrite)
{
    // O_CLOEXEC keeps the descriptor from being inherited by a program that is started while the
    // copy runs.
    const int in = ::open(source.fn_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    struct stat info{};
    // Just regular files are copied. A folder, pipe or device stops here, before the destination
    // is opened and possibly truncated.
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode))
    {
        // The result must not be 0, because the caller would take that for a finished copy; EINVAL
        // stands in when errno holds nothing.
        const int error = S_ISDIR(info.st_mode) ? EISDIR : (errno ? errno : EINVAL);
        ::close(in);
        return error;
    }
    // Has to be asked before the open below, which creates the file. The answer decides at the end
    // whether a failed copy may be deleted.
    const bool existed = wxFileExists(destination);
    // The new file gets the source's permission bits, less the process's umask. A file that
    // already exists keeps its own, because the mode counts only on creation.
    const int out = ::open(destination.fn_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (overwrite ? O_TRUNC : O_EXCL),
                           info.st_mode & 0777);
    if (out < 0)
    {
        // Saved at once, since closing the source may change errno.
        const int error = errno;
        ::close(in);
        return error;
    }
    int error = 0;
    char buffer[64 * CHUNK];
    for (;;)
    {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0)
        {
            // A signal interrupted the call before it read anything; that is no error, so the read
            // is repeated.
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        if (got == 0)
            break;
        ssize_t done = 0;
        // write may accept fewer bytes than offered. If 65536 were read and 40000 written, the
        // next turn offers the remaining 25536 from buffer + 40000.
        while (done < got)
        {
            const ssize_t put = ::write(out, buffer + done, static_cast<size_t>(got - done));
            if (put < 0)
            {
                if (errno == EINTR)
                    continue;
                error = errno;
                break;
            }
            done += put;
        }
        if (error)
            break;
    }
    ::close(in);
    // Some file systems report a failed write only on close, so this result counts too. An earlier
    // error is kept, as it is nearer to the cause.
    if (::close(out) != 0 && !error)
        error = errno;
    // When the destination existed before, a failed copy leaves what was written so far. CopyOver
    // keeps its target clear of this by copying to a temporary name first.
    if (error && !existed)
        ::unlink(destination.fn_str());
    return error;
}

// Writes a copy of `source` beside `target` and renames it over the target,
// so the target changes in one step or not at all. 0 or the error code.
int CopyOver(const wxString& source, const wxString& target)
{
    CSavingFile::RemoveStale(target);
    // Lying beside the target, the temporary file is normally on the same file system, which
    // rename needs; across file systems it fails with EXDEV.
    const wxString temporary = CSavingFile::PathFor(target);
    // Overwriting is allowed so that a leftover of the same name does not stop the copy. CopyBytes
    // would not remove such a leftover after a failure, so the unlink here does.
    if (const int error = CopyBytes(source, temporary, true))
    {
        ::unlink(temporary.fn_str());
        return error;
    }
    if (::rename(temporary.fn_str(), target.fn_str()) != 0)
    {
        // Saved before unlink, which can set errno itself.
        const int error = errno;
        ::unlink(temporary.fn_str());
        return error;
    }
    return 0;
}

// rename(2): replaces an existing target in one step. 0 or the error code.
int RenameOver(const wxString& source, const wxString& target)
{
    // When source and target lie on different file systems this yields EXDEV; RenameOrCopyFile and
    // ReplaceFileWithRetry answer a failure with a full copy.
    return ::rename(source.fn_str(), target.fn_str()) == 0 ? 0 : errno;
}

// Without an application object the result is null, and the message box then opens without a
// parent.
wxWindow* ParentOrTop(wxWindow* parent) { return parent ? parent : (wxTheApp ? wxTheApp->GetTopWindow() : nullptr); }

// Opens with `open` until it works or the user says No.
template <class T, class Open>
bool OpenWithRetry(std::unique_ptr<T>& place, const wxString& path, wxWindow* parent, const wxString& message,
                   const wxString& caption, Open open)
{
    // The text is used as a format string with the path as its one argument, so a message passed
    // by the caller needs a single %s and a doubled percent sign for a literal one.
    const wxString text = message.empty() ? _("Sorry, could not write to %s.\nTry again?") : message;
    const wxString title = caption.empty() ? _("File Saving Problem") : caption;
    parent = ParentOrTop(parent);
    for (;;)
    {
        // Whatever the caller's pointer held before is released here, after the new attempt to
        // open. When the user gives up, the pointer is left null.
        place = open();
        if (place)
            return true;
        if (wxMessageBox(wxString::Format(text, path), title, wxYES_NO | wxICON_QUESTION, parent) != wxYES)
            return false;
    }
}

// The unescaped form of a mount table field ("\040" stands for a space).
wxString UnescapeMountField(const wxString& field)
{
    wxString result;
    for (size_t i = 0; i < field.length(); ++i)
    {
        // A backslash counts as an escape only with three octal digits after it; otherwise it is
        // copied like an ordinary character.
        if (field[i] == '\\' && i + 3 < field.length() && field.Mid(i + 1, 3).find_first_not_of("01234567") == wxString::npos)
        {
            // The three digits are one octal number: "\040" gives 0 * 64 + 4 * 8 + 0 = 32, the
            // space.
            result += wxUniChar((field[i + 1].GetValue() - '0') * 64 + (field[i + 2].GetValue() - '0') * 8 +
                                (field[i + 3].GetValue() - '0'));
            // Moves to the last digit; the loop's own step then goes past it.
            i += 3;
        }
        else
            result += field[i];
    }
    return result;
}

// Whether the kernel reports the block device (or, for a partition, its
// disk) as removable.
bool IsRemovableDevice(const wxString& device, const wxString& blockFolder)
{
    wxString name = device.AfterLast('/');
    // The first round tries the name as it stands, the second the disk that is left once a
    // partition number has been cut off.
    for (int attempt = 0; attempt < 2 && !name.empty(); ++attempt)
    {
        const wxString flag = blockFolder + "/" + name + "/removable";
        if (wxFileExists(flag))
        {
            // The kernel ends the digit with a line break, so the text is trimmed before it is
            // compared.
            wxFFile file(flag, "r");
            wxString text;
            return file.IsOpened() && file.ReadAll(&text) && text.Trim().Trim(false) == "1";
        }
        // A partition: sdb1 -> sdb, mmcblk0p1 -> mmcblk0, nvme0n1p2 -> nvme0n1.
        const size_t digits = name.find_last_not_of("0123456789");
        // A name without a trailing number is no partition, and one made of digits alone leaves no
        // disk name. Either way there is nothing further to look up.
        if (digits == wxString::npos || digits + 1 == name.length())
            return false;
        name.Truncate(digits + 1);
        // The "p" belongs to the partition number only after a digit: "mmcblk0p1" is cut to
        // "mmcblk0p" and then "mmcblk0", while "sdp1" is cut to "sdp" and stays so.
        if (name.length() > 1 && name.Last() == 'p' && wxIsdigit(name[name.length() - 2]))
            name.RemoveLast();
    }
    return false;
}

} // namespace fileutils_detail


// ---- Locations and folders

wxString FileUtilities::GetTempDirectory()
{
    // The trailing separator is dropped so callers can append to the result in one way. The length
    // test keeps a bare "/" from turning into an empty path.
    wxString folder = wxFileName::GetTempDir();
    if (folder.length() > 1 && fileutils_detail::IsSeparator(folder.Last()))
        folder.RemoveLast();
    return folder.empty() ? wxString("/tmp") : folder;
}

// Creates a new folder, open to the current user alone, and returns its path, or an empty string
// on failure. The prefix passes through MakeSafeFileName and so cannot add folder levels: "my
// app/" becomes "my_app". Deleting the folder is up to the caller.
wxString FileUtilities::MakePrivateTempDirectory(const wxString& prefix)
{
    std::string pattern = AppendPath(GetTempDirectory(), MakeSafeFileName(prefix, false, true)).fn_str().data();
    // mkdtemp demands six X characters at the end and replaces them in place, which is why the
    // pattern is a writable std::string.
    pattern += "XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return wxString();
    // Turns the bytes back with the file name conversion, the counterpart of fn_str above, so that
    // names outside ASCII survive.
    return wxString(pattern.c_str(), *wxConvFileName);
}

// Takes the first that applies: the system's answer, an existing "My Documents", "Documents"
// (created if necessary), then the home folder itself.
wxString FileUtilities::GetDocumentsDirectory()
{
    const wxString documents = wxStandardPaths::Get().GetDocumentsDir();
    if (!documents.empty())
        return documents;
    const wxString home = wxGetHomeDir();
    if (wxDirExists(home + "/My Documents"))
        return home + "/My Documents";
    const wxString folder = home + "/Documents";
    if (wxDirExists(folder) || wxMkdir(folder))
        return folder;
    return home;
}

// Creates the folder on first use, one level deep. The path is returned whether or not that
// succeeded, so a caller that depends on the folder finds out when it writes there.
wxString FileUtilities::GetUserDataDirectory()
{
    wxString folder = wxStandardPaths::Get().GetUserDataDir();
    if (folder.empty())
        folder = GetDocumentsDirectory();
    if (!wxDirExists(folder))
        wxMkdir(folder);
    return folder;
}

bool FileUtilities::DirectoryExists(const wxString& path) { return wxDirExists(path); }

bool FileUtilities::FolderExists(const wxString& path)
{
    // Settled first, because Last() below needs at least one character.
    if (path.empty())
        return false;
    return wxDirExists(fileutils_detail::IsSeparator(path.Last()) ? path : path + wxFILE_SEP_PATH);
}

// Creates the missing folders from the top down. Folders made before a failure stay, and a path
// that already exists counts as success.
bool FileUtilities::MakeDirectories(const wxString& path)
{
    if (wxDirExists(path))
        return true;
    // A leading separator yields an empty first piece, so "/a/b" is built as "/a" and then "/a/b",
    // while "a/b" starts with the folder "a".
    wxStringTokenizer pieces(path, "/\\");
    // The first piece is a drive on systems that have them; here a relative
    // path's first folder is a folder like any other.
    wxString built = pieces.GetNextToken();
    if (!built.empty() && !wxDirExists(built) && !wxMkdir(built))
        return false;
    while (pieces.HasMoreTokens())
    {
        const wxString piece = pieces.GetNextToken();
        // Doubled and trailing separators give empty pieces: "/a//b/" creates the same folders as
        // "/a/b".
        if (piece.empty())
            continue;
        built += wxFILE_SEP_PATH;
        built += piece;
        if (!wxDirExists(built) && !wxMkdir(built))
            return false;
    }
    return true;
}

bool FileUtilities::RemoveDirectoryTree(const wxString& path)
{
    if (path.empty() || !wxDirExists(path))
        return false;
    // Success takes both a zero from DeleteDirectoryTree and a second look that finds no folder
    // under the name.
    return DeleteDirectoryTree(path) == 0 && !wxFileName::Exists(path, wxFILE_EXISTS_DIR | wxFILE_EXISTS_NO_FOLLOW);
}

bool FileUtilities::IsFileReadOnly(const wxString& path)
{
    // A missing file is not reported as read-only. access asks the system about the current user,
    // so group rights and read-only mounts count as well as the file's own bits.
    return wxFileExists(path) && ::access(path.fn_str(), W_OK) != 0;
}

// ---- Path names

wxString FileUtilities::AppendPath(const wxString& base, const wxString& rest, const wxString& separator)
{
    wxASSERT(!base.empty());
    // One separator on either side is enough: "a/" with "b" and "a" with "/b" both give "a/b". The
    // test for an empty base repeats the assertion, which may be compiled out.
    if ((!base.empty() && fileutils_detail::IsSeparator(base.Last())) || (!rest.empty() && fileutils_detail::IsSeparator(rest[0])))
        return base + rest;
    return base + separator + rest;
}

// Normalising first makes "\data" count as absolute too.
bool FileUtilities::IsAbsolutePath(const wxString& path) { return !path.empty() && wxIsAbsolutePath(fileutils_detail::Normalised(path)); }

// Relative "docs\a.txt" with base "/data" gives "/data/docs/a.txt". The base is used as given and
// a separator is added after it, so it should not end in one. An empty path stays empty instead of
// becoming the base.
wxString FileUtilities::MakeAbsolutePath(const wxString& path, const wxString& base)
{
    const wxString normalised = fileutils_detail::Normalised(path);
    if (!normalised.empty() && !IsAbsolutePath(normalised))
        return base + wxFILE_SEP_PATH + normalised;
    return normalised;
}

// Shortens a path inside the base: "/data/a/b.txt" with "/data" leaves "/a/b.txt" after the cut
// and "a/b.txt" without its separator. A path outside the base comes back normalised but whole; no
// ".." steps are made up.
wxString FileUtilities::MakeRelativePath(const wxString& path, const wxString& base)
{
    if (path.empty())
        return path;
    const wxString normalised = fileutils_detail::Normalised(path);
    const wxString folder = fileutils_detail::Normalised(base);
    // The strict length comparison leaves a path equal to the base unshortened, as it would
    // otherwise become empty.
    if (IsAbsolutePath(normalised) && folder.length() < normalised.length() && fileutils_detail::StartsWithFolder(normalised, folder))
    {
        wxString rest = normalised.Mid(folder.length());
        if (!rest.empty() && rest[0] == wxFILE_SEP_PATH)
            rest.Remove(0, 1);
        return rest;
    }
    return normalised;
}

bool FileUtilities::RemoveTrailingSeparator(wxString& path)
{
    // Removes one separator at most, and a lone "/" becomes empty. The result is true in either
    // case and says nothing about whether something was removed.
    if (!path.empty() && fileutils_detail::IsSeparator(path.Last()))
        path.RemoveLast();
    return true;
}

// Moves a path from one base folder to another: "/old/docs/a.txt" with "/old" and "/new" becomes
// "/new/docs/a.txt". The return value tells whether a file, or a folder when isFile is false,
// exists there. Once the bases fit, result is filled in even if the answer is false.
bool FileUtilities::RemapPath(const wxString& path, wxString& result, const wxString& newBase,
                              const wxString& oldBase, bool isFile)
{
    // An old base shorter than two characters, such as "/", is refused because it would match
    // practically any absolute path.
    if (path.empty() || !IsAbsolutePath(path) || newBase.empty() || oldBase.length() < 2 ||
        !fileutils_detail::StartsWithFolder(path, oldBase))
        return false;
    wxString rest = path.Mid(oldBase.length());
    if (!rest.empty() && fileutils_detail::IsSeparator(rest[0]))
        rest.Remove(0, 1);
    result = fileutils_detail::Normalised(AppendPath(newBase, rest, wxString(wxFILE_SEP_PATH)));
    return isFile ? wxFileExists(result) : wxDirExists(result);
}

// Drops separators, quotes and commas, and turns other awkward characters into one underscore
// each. With spaces and dots both disallowed, "a/b: c.txt" becomes "ab__c_txt". Different names
// can end up the same, and a name made of dropped characters ends up empty, so callers that need a
// unique name must see to it themselves.
wxString FileUtilities::MakeSafeFileName(const wxString& name, bool allowSpaces, bool allowDots)
{
    wxString result;
    result.reserve(name.length());
    static const wxString removed = "\\/\"',";
    static const wxString replaced = "()*?%$!{}[]+~#:;@<>|&^`";
    for (const wxUniChar c : name)
    {
        if (removed.Find(c) != wxNOT_FOUND)
            continue;
        if ((c == ' ' && !allowSpaces) || (c == '.' && !allowDots) || replaced.Find(c) != wxNOT_FOUND ||
            c.GetValue() > 128)
            result += '_';
        else
            result += c;
    }
    return result;
}

// The part after the last dot, without the dot: "a.tar.gz" gives "gz". wxFileName treats a dot at
// the very start of a name as part of the name, so ".profile" has no extension.
wxString FileUtilities::GetExtension(const wxString& path)
{
    wxString extension;
    wxFileName::SplitPath(path, nullptr, nullptr, &extension);
    return extension;
}

// Ignores case on both sides. The extension is passed without its dot.
bool FileUtilities::HasExtension(const wxString& path, const wxString& extension)
{
    return GetExtension(path).Lower() == extension.Lower();
}

// Cuts the extension and its dot, or returns false and leaves the path alone. With an extensions
// list, the path's extension has to occur in that text in the same case, as "txt" does in
// "txt,html"; an empty list accepts whatever extension is there.
bool FileUtilities::StripExtension(wxString& path, const wxString& extensions)
{
    const wxString extension = GetExtension(path);
    if (extension.empty() || (!extensions.empty() && !extensions.Contains(extension)))
        return false;
    // One more character goes for the dot: "a.txt" has 5 characters, and 5 - 3 - 1 leaves "a".
    path.Truncate(path.length() - extension.length() - 1);
    return true;
}

void FileUtilities::SetExtension(wxString& path, const wxString& extension)
{
    if (path.empty())
        return;
    const wxString current = GetExtension(path);
    // The argument is compared as given, so it is expected in lower case; "A.TXT" then keeps its
    // spelling when "txt" is asked for.
    if (!current.empty() && current.Lower() == extension)
        return;
    StripExtension(path);
    path += "." + extension;
}

bool FileUtilities::SplitPath(const wxString& fullPath, wxString* folder, wxString* name, wxString* extension,
                              wxPathFormat format)
{
    wxFileName::SplitPath(fullPath, folder, name, extension, format);
    // A dot inside ordinary text can look like the start of an extension. In "v1.2 - draft" it
    // would be "2 - draft", which is treated as no extension because of its blanks and hyphen.
    if (extension && extension->find_first_of("\" -") != wxString::npos)
        extension->clear();
    return true;
}

// Both results are cleared before fullPath is read, so it must not be the same string as either of
// them. A one-letter volume gets its colon back ("C" becomes "C:"); a longer one is left alone.
bool FileUtilities::SplitVolume(const wxString& fullPath, wxString& path, wxString& volume)
{
    volume.clear();
    path.clear();
    wxFileName::SplitVolume(fullPath, &volume, &path);
    if (volume.length() == 1)
        volume += ":";
    return true;
}

// Gives a one-letter volume the same form with a colon as SplitVolume does. False means that the
// path names no volume, and the string is then empty.
bool FileUtilities::GetVolume(const wxString& path, wxString& volume)
{
    volume = wxFileName(path).GetVolume();
    if (volume.length() == 1)
        volume += ":";
    return !volume.empty();
}

// ---- Searches

wxString FileUtilities::FindInPath(const wxString& name)
{
    wxPathList folders;
    folders.AddEnvList("PATH");
    return folders.FindValidPath(name);
}

// Asks in a fixed order: the environment variable, the folder of an absolute program path, the
// preferred folder, then PATH. The variable's value is returned without looking for the program
// there, so a user's setting overrides the search. Empty when nothing is found.
wxString FileUtilities::FindProgramFolder(const wxString& program, const wxString& preferredFolder,
                                          const wxString& environmentVariable)
{
    wxString value;
    if (!environmentVariable.empty() && wxGetEnv(environmentVariable, &value) && !value.empty())
        return value;
    if (IsAbsolutePath(program))
        return wxPathOnly(program);
    if (!preferredFolder.empty())
    {
        const wxString candidate = AppendPath(preferredFolder, program);
        if (wxFileExists(candidate))
            return wxPathOnly(candidate);
    }
    wxPathList folders;
    folders.AddEnvList("PATH");
    const wxString found = folders.FindAbsoluteValidPath(program);
    return found.empty() ? wxString() : wxPathOnly(found);
}

bool FileUtilities::FindFileInFolder(const wxString& folder, const wxString& fileName)
{
    if (!wxDirExists(folder))
        return false;
    wxArrayString files;
    // Links to folders are not followed: a link loop cannot make the walk endless.
    wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN | wxDIR_NO_FOLLOW);
    // The whole tree has been listed by now, and the first file with this exact name ends the
    // search. Case matters even on a file system that ignores it.
    for (const wxString& file : files)
        if (wxFileName(file).GetFullName() == fileName && wxFileExists(file))
            return true;
    return false;
}

bool FileUtilities::GetDrives(wxArrayString& rootPaths, wxArrayString& displayNames, bool removableOnly)
{
    // Stays empty when the mount table cannot be read; GetDrivesFrom then adds nothing and still
    // returns true.
    wxString table;
    wxFFile mounts("/proc/mounts", "r");
    if (mounts.IsOpened())
        mounts.ReadAll(&table);
    return GetDrivesFrom(table, "/sys/block", rootPaths, displayNames, removableOnly);
}

// Appends to both arrays in step, so an index means the same drive in each, and leaves earlier
// entries in place. The table and the block folder are parameters, so the parsing does not depend
// on the running system.
bool FileUtilities::GetDrivesFrom(const wxString& mountTable, const wxString& blockFolder, wxArrayString& rootPaths,
                                  wxArrayString& displayNames, bool removableOnly)
{
    wxArrayString seen;
    // The '\0' turns off wxSplit's own backslash handling, which would otherwise touch escapes
    // like "\040" before UnescapeMountField sees them.
    for (const wxString& line : wxSplit(mountTable, '\n', '\0'))
    {
        wxStringTokenizer fields(line, " \t");
        const wxString device = fileutils_detail::UnescapeMountField(fields.GetNextToken());
        const wxString mountPoint = fileutils_detail::UnescapeMountField(fields.GetNextToken());
        // Drives are block devices; pseudo file systems and loop images are not.
        if (!device.StartsWith("/dev/") || device.StartsWith("/dev/loop") || mountPoint.empty() ||
            seen.Index(mountPoint) != wxNOT_FOUND)
            continue;
        if (removableOnly && !fileutils_detail::IsRemovableDevice(device, blockFolder))
            continue;
        // Remembers the mount points of this call, since one folder can appear several times when
        // something is mounted over it.
        seen.Add(mountPoint);
        rootPaths.Add(mountPoint);
        // "/media/stick" is shown as "stick". The root has no text after its last slash and is
        // shown as "/".
        displayNames.Add(mountPoint == "/" ? mountPoint : mountPoint.AfterLast('/'));
    }
    return true;
}

// Reads the keys file1, file2 and so on up to the first gap. A file that is gone is looked up
// under the new base, and a hit is also written back to the configuration. Other missing files are
// left out of the history, but their keys are not changed.
void FileUtilities::LoadFileHistory(wxFileHistory& history, wxConfigBase& config, const wxString& newBase,
                                    const wxString& oldBase)
{
    wxArrayString kept;
    // Both counters advance together, so missing files also use up places of the history's
    // maximum.
    for (int n = 1, read = 0; read < static_cast<int>(history.GetMaxFiles()); ++n, ++read)
    {
        const wxString key = wxString::Format("file%d", n);
        wxString name;
        if (!config.Read(key, &name) || name.empty())
            break;
        if (wxFileExists(name))
        {
            kept.Add(name);
            continue;
        }
        wxString moved;
        if (IsAbsolutePath(name) && RemapPath(name, moved, newBase, oldBase, true))
        {
            kept.Add(moved);
            config.Write(key, moved);
        }
    }
    // AddFileToHistory puts its file at the top, so the list is added from its end: for a, b, c
    // the calls are c, b, a and a ends up first again.
    for (size_t i = kept.size(); i-- > 0;)
        history.AddFileToHistory(kept[i]);
}

// ---- Copying, moving and safe saving

bool FileUtilities::CopyFileW(const wxString& source, const wxString& destination, int flags)
{
    // The lowest bit of flags means overwrite; the other bits have no effect here.
    const int error = fileutils_detail::CopyBytes(source, destination, (flags & 1) != 0);
    if (error == 0)
        return true;
    // The code is handed over explicitly because errno may have changed since the copy failed.
    if (wxLog::IsEnabled())
        wxLogSysError(error, _("Failed to copy the file '%s' to '%s'"), source, destination);
    return false;
}

int FileUtilities::CopyFileOver(const wxString& source, const wxString& target)
{
    return fileutils_detail::CopyOver(source, target);
}

bool FileUtilities::CopyFileToStream(wxOutputStream& output, const wxString& path)
{
    wxFile file;
    if (!file.Open(path, wxFile::read))
        return false;
    // The length is measured once. A file that grows meanwhile is copied up to this length, and
    // one that shrinks makes a short read and fails.
    const wxFileOffset length = file.Length();
    if (length < 0)
        return false;
    char buffer[fileutils_detail::CHUNK];
    for (wxFileOffset left = length; left > 0;)
    {
        // The last piece is whatever remains: 2500 bytes go out as 1024, 1024 and 452.
        const size_t want = static_cast<size_t>(std::min<wxFileOffset>(left, fileutils_detail::CHUNK));
        const ssize_t got = file.Read(buffer, want);
        if (got <= 0 || static_cast<size_t>(got) != want)
            return false;
        if (!output.Write(buffer, want).IsOk() || output.LastWrite() != want)
            return false;
        left -= got;
    }
    return true;
}

// Copies exactly count bytes or returns false. A count of 0 succeeds without touching either
// stream.
bool FileUtilities::CopyStream(wxInputStream& input, wxOutputStream& output, uint64_t count)
{
    char buffer[fileutils_detail::CHUNK];
    while (count > 0)
    {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(count, fileutils_detail::CHUNK));
        input.Read(buffer, want);
        const size_t got = input.LastRead();
        // A short piece is not written, so after a failure the output holds whole chunks at most
        // and the input has moved past them.
        if (got != want)
            return false;
        if (output.Write(buffer, got).LastWrite() != got)
            return false;
        count -= got;
    }
    return true;
}

bool FileUtilities::CopyStream(wxInputStream& input, wxOutputStream& output)
{
    char buffer[fileutils_detail::CHUNK];
    for (;;)
    {
        input.Read(buffer, fileutils_detail::CHUNK);
        const size_t got = input.LastRead();
        // Written before the end is tested, because the read that reaches the end can still
        // deliver bytes: with 1500 bytes of input the second read brings 476 and sets Eof.
        if (got > 0 && output.Write(buffer, got).LastWrite() != got)
            return false;
        if (input.Eof())
            return true;
        // Neither at the end nor usable means a read error; the output then holds the part copied
        // so far.
        if (!input.IsOk())
            return false;
    }
}

bool FileUtilities::CopyStreamToFile(wxInputStream& input, const wxString& path, uint64_t count)
{
    wxFileOutputStream file(path);
    if (!file.IsOk())
        return false;
    // Closing is part of the result, as a write error may show up only then. After a failure the
    // incomplete file remains at the path.
    return CopyStream(input, file, count) && file.Close();
}

bool FileUtilities::RenameOrCopyFile(const wxString& source, const wxString& destination)
{
    // The destination is replaced by the rename itself, or by a complete copy
    // renamed over it, never deleted first.
    int error = fileutils_detail::RenameOver(source, destination);
    // If the source itself is missing a copy cannot help, and the error from the rename stands.
    if (error != 0 && wxFileExists(source))
    {
        error = fileutils_detail::CopyOver(source, destination);
        // The source goes only after its copy is complete under the new name, so a failure in
        // between leaves the original where it was.
        if (error == 0)
            wxRemoveFile(source);
    }
    if (error == 0)
        return true;
    wxLogError(_("Could not rename %s to %s."), source, destination);
    return false;
}

// Puts the finished temporary file in the target's place. On false the target still has its old
// content and the temporary file still holds the new one, so the caller can try elsewhere.
bool FileUtilities::ReplaceFileWithRetry(const wxString& temporary, const wxString& target, const wxString& backup,
                                         bool keepBackup, wxWindow* parent)
{
    // The backup is a copy: the target itself stays in place until the new
    // content replaces it.
    if (!keepBackup && !backup.empty() && wxFileExists(backup))
        wxRemoveFile(backup);
    // Without a complete backup the replacement is not started. CopyOver also keeps an older
    // backup intact until the new one is ready.
    if (keepBackup && !backup.empty() && wxFileExists(target))
    {
        if (const int error = fileutils_detail::CopyOver(target, backup))
        {
            wxLogSysError(error, _("Failed to copy the file '%s' to '%s'"), target, backup);
            return false;
        }
    }
    // The usual way, in one step. If it fails, for instance across file systems, the loop below
    // copies instead and asks the user after each failed attempt.
    if (fileutils_detail::RenameOver(temporary, target) == 0)
        return true;
    for (;;)
    {
        if (fileutils_detail::CopyOver(temporary, target) == 0)
        {
            // Unlike a rename, the copy leaves the temporary file behind.
            wxRemoveFile(temporary);
            return true;
        }
        if (wxMessageBox(wxString::Format(_("Sorry, could not write to %s.\nTry again?"), target), _("File Saving"),
                         wxYES_NO | wxICON_QUESTION, fileutils_detail::ParentOrTop(parent)) != wxYES)
            return false;
    }
}

bool FileUtilities::OpenForWriting(std::unique_ptr<wxFFile>& file, const wxString& path, wxWindow* parent,
                                   const wxString& message, const wxString& caption)
{
    // The null pointer returned for a file that did not open is what makes OpenWithRetry ask
    // again. The path may be captured by reference, as the lambda runs only during this call. Mode
    // "w" empties an existing file as soon as it opens.
    return fileutils_detail::OpenWithRetry(file, path, parent, message, caption, [&path]() {
        auto opened = std::make_unique<wxFFile>(path, "w");
        return opened->IsOpened() ? std::move(opened) : nullptr;
    });
}

bool FileUtilities::OpenForWriting(std::unique_ptr<wxFile>& file, const wxString& path, wxWindow* parent,
                                   const wxString& message, const wxString& caption)
{
    return fileutils_detail::OpenWithRetry(file, path, parent, message, caption, [&path]() {
        auto opened = std::make_unique<wxFile>(path, wxFile::write);
        return opened->IsOpened() ? std::move(opened) : nullptr;
    });
}

bool FileUtilities::OpenForWriting(std::unique_ptr<wxFileOutputStream>& stream, const wxString& path,
                                   wxWindow* parent, const wxString& message, const wxString& caption)
{
    // Silences wxWidgets' own messages while the attempts run, leaving the retry question to tell
    // the user. The overloads for wxFFile and wxFile do not do this.
    wxLogNull quiet;
    return fileutils_detail::OpenWithRetry(stream, path, parent, message, caption, [&path]() {
        auto opened = std::make_unique<wxFileOutputStream>(path);
        return opened->IsOk() ? std::move(opened) : nullptr;
    });
}

// Copies one folder level per call and goes down by calling itself. A failed file or subfolder
// makes the result false, but the others are still copied. A missing source counts as success and
// leaves an empty destination folder.
bool FileUtilities::CopyDirectory(const wxString& source, const wxString& destination, bool skipExisting,
                                  const wxString& pattern, int flags)
{
    if (!wxDirExists(destination))
        wxMkdir(destination, 0777);
    if (!wxDirExists(source))
        return true;
    bool ok = true;
    wxArrayString files;
    // Without wxDIR_DIRS the listing stays in this folder. That matters because the target is
    // formed from the bare file name below; files from deeper levels would all land in one folder.
    wxDir::GetAllFiles(source, &files, pattern, (flags & ~wxDIR_DIRS) | wxDIR_FILES);
    for (const wxString& file : files)
    {
        const wxString target = AppendPath(destination, wxFileName(file).GetFullName());
        if (skipExisting && wxFileExists(target))
            continue;
        if ((flags & wxDIR_DIRS) && !wxDirExists(wxPathOnly(target)))
            MakeDirectories(wxPathOnly(target));
        if (!CopyFileW(file, target, 3))
            ok = false;
    }
    if (flags & wxDIR_DIRS)
    {
        // The pattern filters files, while folders are listed with "*", so a subfolder is created
        // at the destination even if none of its files match.
        wxDir folder(source);
        wxString name;
        // A link to a folder is not entered: it could lead out of the tree or
        // back into it.
        for (bool more = folder.IsOpened() && folder.GetFirst(&name, "*", (flags & ~wxDIR_FILES) | wxDIR_NO_FOLLOW);
             more; more = folder.GetNext(&name))
        {
            const wxString from = AppendPath(source, name);
            if (!wxFileName::Exists(from, wxFILE_EXISTS_DIR | wxFILE_EXISTS_NO_FOLLOW))
                continue;
            if (!CopyDirectory(from, AppendPath(destination, name), skipExisting, pattern, flags))
                ok = false;
        }
    }
    return ok;
}

// Keeps the files' layout below the base folder: with base "/data", "/data/a/b.txt" goes to
// "a/b.txt" in the destination. The first failure or a cancel ends the work, and files already
// copied remain.
bool FileUtilities::CopyFilesToFolder(const wxString& baseFolder, const wxArrayString& files,
                                      const wxString& destination, wxProgressDialog* progress)
{
    for (size_t i = 0; i < files.size(); ++i)
    {
        wxFileName relative(files[i]);
        // A file elsewhere comes out with leading ".." parts, or still absolute if no relative
        // form exists; the test below looks for both.
        relative.MakeRelativeTo(baseFolder);
        const wxString relativePath = relative.GetFullPath();
        // A file outside the base folder would land outside the destination.
        if (relative.IsAbsolute() || relativePath == ".." || relativePath.StartsWith(".." + wxString(wxFILE_SEP_PATH)))
        {
            wxLogError(_("The file %s is not inside the folder %s."), files[i], baseFolder);
            return false;
        }
        // The file's index is the progress value, so the dialog's maximum must be no smaller than
        // the last index. Update returns false once the user cancels.
        if (progress && !progress->Update(static_cast<int>(i), wxString::Format(_("Writing %s"), relativePath)))
            return false;
        const wxString target = AppendPath(destination, relativePath);
        if (!wxDirExists(wxPathOnly(target)))
            MakeDirectories(wxPathOnly(target));
        if (!wxCopyFile(files[i], target, true))
            return false;
    }
    return true;
}

// Compares content byte by byte. A file that cannot be opened or read counts as different, so
// false does not prove that the contents differ.
bool FileUtilities::FilesAreEqual(const wxString& first, const wxString& second)
{
    wxFile a, b;
    {
        // Quiet just for the opening; errors during the reads below are still logged.
        wxLogNull quiet;
        if (!a.Open(first) || !b.Open(second))
            return false;
    }
    if (a.Length() != b.Length())
        return false;
    char left[fileutils_detail::CHUNK], right[fileutils_detail::CHUNK];
    for (;;)
    {
        const ssize_t got = a.Read(left, fileutils_detail::CHUNK);
        // The lengths matched, so both files should deliver equally long pieces; anything else
        // means a read error or a file that changed meanwhile.
        if (got < 0 || b.Read(right, fileutils_detail::CHUNK) != got)
            return false;
        if (got == 0)
            return true;
        if (memcmp(left, right, static_cast<size_t>(got)) != 0)
            return false;
    }
}

// ---- Archives, links and file contents

namespace fileutils_detail
{

// An entry name with its leading "./" parts dropped (tar writes them for
// "tar -C folder ."); every other "." or ".." part stays and is refused.
wxString WithoutLeadingDot(wxString name)
{
    while (name.StartsWith("./"))
        name.Remove(0, 2);
    return name;
}

// Unpacks every entry `wanted` accepts. False when the archive cannot be
// opened or read whole, an entry's name would lead outside `destination`, a
// file cannot be written, or the user cancels.
template <class Reader, class Entry, class Wanted>
bool ExtractArchive(const wxString& archive, const wxString& destination, wxProgressDialog* progress, Wanted wanted)
{
    // Declared before the reader, which reads through it, so that it is destroyed after the
    // reader.
    wxFFileInputStream file(archive, "rb");
    if (!file.IsOk())
        return false;
    Reader reader(file);
    if (!reader.IsOk())
        return false;
    int number = 0;
    // GetNextEntry hands over ownership, hence the unique_ptr. The number also counts entries that
    // are skipped, so progress follows the position in the archive.
    for (std::unique_ptr<Entry> entry(reader.GetNextEntry()); entry; entry.reset(reader.GetNextEntry()), ++number)
    {
        if (!wanted(*entry))
            continue;
        const wxString name = WithoutLeadingDot(entry->GetInternalName());
        if (progress && !progress->Update(number, wxString::Format(_("Writing %s"), name)))
            return false;
        wxString path;
        // The path is used only if the name was accepted here, so this test has to come before the
        // folder and the file are created.
        if (!JoinZipMemberPath(destination, name, path))
        {
            wxLogError(_("The archive %s holds the entry \"%s\", which would be written outside the folder %s."),
                       archive, entry->GetInternalName(), destination);
            return false;
        }
        // Folder entries are skipped by both callers, so folders come into being here as files
        // need them; an empty folder in the archive is not recreated.
        if (!wxDirExists(wxPathOnly(path)) && !FileUtilities::MakeDirectories(wxPathOnly(path)))
            return false;
        wxFileOutputStream out(path);
        // The reader reports the end at the end of the current entry, so copying until the end
        // takes this entry's content and no more.
        if (!out.IsOk() || !FileUtilities::CopyStream(reader, out) || !out.Close())
            return false;
    }
    // The walk ends at the end of the archive, or early at damage.
    return reader.GetLastError() == wxSTREAM_EOF || reader.GetLastError() == wxSTREAM_NO_ERROR;
}

// The text after `key=` on a line of a desktop entry's [Desktop Entry] group,
// with the format's escapes undone; empty when missing.
wxString DesktopEntryValue(const wxArrayString& lines, const wxString& key)
{
    bool inGroup = false;
    for (wxString line : lines)
    {
        line.Trim(false);
        if (line.StartsWith("["))
        {
            // Keys of the same name may stand in other groups, such as those for extra actions, so
            // lines count only while the main group is open.
            inGroup = line.Trim() == "[Desktop Entry]";
            continue;
        }
        if (!inGroup || !line.StartsWith(key))
            continue;
        wxString rest = line.Mid(key.length()).Trim(false);
        // The key has to be followed by "=", with blanks allowed between. "Name" therefore does
        // not match "Name[de]=...", and the search goes on.
        if (!rest.StartsWith("="))
            continue;
        rest = rest.Mid(1).Trim(false).Trim();
        wxString value;
        for (size_t i = 0; i < rest.length(); ++i)
        {
            // A backslash at the very end has no character to escape and is kept.
            if (rest[i] != '\\' || i + 1 == rest.length())
            {
                value += rest[i];
                continue;
            }
            const wxUniChar c = rest[++i];
            // "a\sb" gives "a b". A character without a special meaning stands for itself, which
            // also turns a doubled backslash into one.
            value += c == 's' ? wxUniChar(' ') : c == 'n' ? wxUniChar('\n') : c == 't' ? wxUniChar('\t')
                     : c == 'r' ? wxUniChar('\r') : c;
        }
        return value;
    }
    return wxString();
}

// A value as a desktop entry writes it (backslash, line breaks and tabs escaped).
wxString DesktopEntryEscape(const wxString& value)
{
    // A raw line break would end the value and let its remainder be read as another line of the
    // entry. DesktopEntryValue undoes these escapes.
    wxString result;
    for (const wxUniChar c : value)
    {
        if (c == '\\')
            result += "\\\\";
        else if (c == '\n')
            result += "\\n";
        else if (c == '\r')
            result += "\\r";
        else if (c == '\t')
            result += "\\t";
        else
            result += c;
    }
    return result;
}

} // namespace fileutils_detail

bool FileUtilities::ExtractZipArchive(const wxString& archive, const wxString& destination,
                                      wxProgressDialog* progress)
{
    return fileutils_detail::ExtractArchive<wxZipInputStream, wxZipEntry>(archive, destination, progress,
                                                        [](const wxZipEntry& entry) { return !entry.IsDir(); });
}

bool FileUtilities::ExtractTarArchive(const wxString& archive, const wxString& destination,
                                      wxProgressDialog* progress)
{
    // Besides folders this leaves out links and device entries, so the unpacked tree holds regular
    // files alone.
    return fileutils_detail::ExtractArchive<wxTarInputStream, wxTarEntry>(
        archive, destination, progress, [](const wxTarEntry& entry) { return entry.GetTypeFlag() == wxTAR_REGTYPE; });
}

// Searches forward from the stream's current position, so an entry already passed is not found
// again. On success the stream stands at the entry and its content can be read at once. The name
// must match the archive's internal form, with forward slashes.
std::unique_ptr<wxZipEntry> FileUtilities::FindZipEntry(wxZipInputStream& zip, const wxString& name)
{
    for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry; entry.reset(zip.GetNextEntry()))
        if (entry->GetInternalName() == name)
            return entry;
    return nullptr;
}

bool FileUtilities::ExtractZipEntry(wxZipInputStream& zip, wxZipEntry& entry, const wxString& path)
{
    // Moves the stream to this entry wherever it stood before; the copy then ends at the end of
    // the entry.
    if (!zip.OpenEntry(entry))
        return false;
    wxFileOutputStream out(path);
    return out.IsOk() && CopyStream(zip, out) && out.Close();
}

// Folder entries are counted as well. The result 0 stands both for an empty archive and for one
// that cannot be opened.
int FileUtilities::GetZipEntryCount(const wxString& path)
{
    wxFFileInputStream file(path, "rb");
    if (!file.IsOk())
        return 0;
    wxZipInputStream zip(file);
    return zip.IsOk() ? zip.GetTotalEntries() : 0;
}

bool FileUtilities::DecompressFile(const wxString& source, const wxString& destination)
{
    wxFFileInputStream file(source, "rb");
    if (!file.IsOk())
        return false;
    // wxZLIB_AUTO recognises a zlib or a gzip header by itself.
    wxZlibInputStream unpacked(file, wxZLIB_AUTO);
    CCheckedFileOutputStream out(destination, "wb");
    // The result is kept rather than returned, so that the output is closed and its error reported
    // on either outcome.
    const bool copied = out.IsOk() && CopyStream(unpacked, out);
    if (!out.Close())
    {
        wxLogError("%s", out.GetErrorText());
        return false;
    }
    return copied;
}

// The location goes through wxFileSystem, so it may also name something other than a disk file if
// a handler for it is registered, such as "memory:" pictures. The stream belongs to the wxFSFile,
// which therefore has to live until the image is loaded.
bool FileUtilities::LoadImageFromLocation(const wxString& location, wxImage& image, int type)
{
    wxFileSystem system;
    std::unique_ptr<wxFSFile> file(system.OpenFile(location, wxFS_READ));
    if (!file || !file->GetStream())
        return false;
    return image.LoadFile(*file->GetStream(), static_cast<wxBitmapType>(type), -1);
}

// Writes a desktop entry of type Link. "x.lnk" and a bare "x" both become "x.desktop", while
// another extension is kept. The entry's displayed name comes from the link file, not from the
// target.
bool FileUtilities::CreateShortcut(const wxString& target, const wxString& linkFile, const wxString& description)
{
    wxString path = linkFile;
    if (GetExtension(path).empty() || HasExtension(path, "lnk"))
        SetExtension(path, "desktop");
    // A file URL needs the full path, which also keeps the link valid when the program runs from a
    // different folder.
    const wxString absoluteTarget = wxFileName(target).GetAbsolutePath();
    wxString text = "[Desktop Entry]\nVersion=1.0\nType=Link\n";
    text += "Name=" + fileutils_detail::DesktopEntryEscape(wxFileName(path).GetName()) + "\n";
    if (!description.empty())
        text += "Comment=" + fileutils_detail::DesktopEntryEscape(description) + "\n";
    text += "URL=" + fileutils_detail::DesktopEntryEscape(wxFileName::FileNameToURL(absoluteTarget)) + "\n";
    // The entry is written in full under this name and then renamed, so an existing link is
    // replaced whole or stays as it was.
    const wxString temporary = CSavingFile::PathFor(path);
    {
        const wxScopedCharBuffer bytes = text.utf8_str();
        // An empty text means success. The view points into bytes, which has to outlive the call.
        const wxString failure = CCheckedFile::WriteWhole(temporary, std::string_view(bytes.data(), bytes.length()));
        if (!failure.empty())
        {
            ::unlink(temporary.fn_str());
            wxLogError("%s", failure);
            return false;
        }
    }
    if (fileutils_detail::RenameOver(temporary, path) != 0)
    {
        ::unlink(temporary.fn_str());
        return false;
    }
    return true;
}

// Returns the target of a symbolic link or of a desktop entry. For a Link entry that is a path or
// a non-file URL, for an Application entry its command line. An unreadable file or another type
// gives an empty string.
wxString FileUtilities::ResolveShortcut(const wxString& linkFile)
{
    if (wxFileName::Exists(linkFile, wxFILE_EXISTS_SYMLINK | wxFILE_EXISTS_NO_FOLLOW))
    {
        wxFileName link(linkFile);
        link.DontFollowLink();
        const wxFileName resolved = link.ResolveLink();
        return resolved.IsOk() ? resolved.GetFullPath() : wxString();
    }
    wxString path = linkFile;
    // A name without the ending is completed, so "menu" finds the "menu.desktop" that
    // CreateShortcut writes for it.
    if (!path.Lower().Contains(".desktop"))
        path += ".desktop";
    wxFFile file(path, "rb");
    wxString content;
    if (!file.IsOpened() || !file.ReadAll(&content, wxConvUTF8))
        return wxString();
    // wxSplit must leave backslashes alone here, as DesktopEntryValue undoes the escapes itself.
    wxArrayString lines = wxSplit(content, '\n', '\0');
    for (wxString& line : lines)
        if (line.EndsWith("\r"))
            line.RemoveLast();
    const wxString type = fileutils_detail::DesktopEntryValue(lines, "Type");
    if (type == "Link")
    {
        const wxString url = fileutils_detail::DesktopEntryValue(lines, "URL");
        // Undoes the FileNameToURL of CreateShortcut; a URL with another scheme is passed on
        // unchanged.
        return url.StartsWith("file:") ? wxFileName::URLToFileName(url).GetFullPath() : url;
    }
    if (type == "Application")
    {
        // The command with its arguments; the launcher's field codes (%f, %u...) are no part of it.
        wxString command = fileutils_detail::DesktopEntryValue(lines, "Exec");
        static const wxString codes = "fFuUdDnNickvm";
        wxString result;
        for (size_t i = 0; i < command.length(); ++i)
        {
            // A known code vanishes, "%%" becomes one percent sign, and an unknown pair is kept:
            // "view %% %f" turns into "view % " and is trimmed to "view %". A percent sign at the
            // very end is copied as it is.
            if (command[i] == '%' && i + 1 < command.length())
            {
                if (command[i + 1] == '%')
                    result += '%';
                else if (codes.Find(command[i + 1]) == wxNOT_FOUND)
                    result += command.Mid(i, 2);
                ++i;
                continue;
            }
            result += command[i];
        }
        return result.Trim();
    }
    return wxString();
}

bool FileUtilities::ShowFolderInExplorer(const wxString& folder)
{
    // With no folder there is nothing to show, and this is not treated as a failure.
    if (folder.empty())
        return true;
    // The folder is one argument of its own: no shell reads it, so no quote or
    // "$" in its name can run anything.
    const wxScopedCharBuffer name = folder.fn_str();
    // The list holds bare pointers, so name has to stay alive until wxExecute returns. The null
    // marks its end.
    const char* arguments[] = {"xdg-open", name.data(), nullptr};
    // Does not wait for the program, so the true below means that the request was made, not that a
    // window opened.
    wxExecute(arguments, wxEXEC_ASYNC);
    return true;
}

wxString FileUtilities::DetectEncoding(const wxString& path)
{
    wxFFile file(path, "r");
    if (!file.IsOpened())
        return wxString();
    char bytes[1000];
    const size_t got = file.Read(bytes, sizeof bytes);
    // ISO 8859-1 gives a character for every byte, so this conversion cannot fail, whatever the
    // file's real encoding; the searched words are plain ASCII.
    const wxString text(bytes, wxConvISO8859_1, got);
    // "encoding=" is preferred to "charset=" even if it stands later in the bytes read. The 9 and
    // 8 added below are the lengths of these words.
    int at = text.Find("encoding=");
    size_t start = 0;
    if (at != wxNOT_FOUND)
        start = static_cast<size_t>(at) + 9;
    else if ((at = text.Find("charset=")) != wxNOT_FOUND)
        start = static_cast<size_t>(at) + 8;
    else
        return wxString();
    // Skips an opening quote or blanks, so encoding="UTF-8" yields UTF-8. The value then runs to
    // the next quote, blank or semicolon.
    while (start < text.length() && (text[start] == '"' || text[start] == '\'' || text[start] == ' '))
        ++start;
    size_t end = start;
    while (end < text.length() && text[end] != '"' && text[end] != '\'' && text[end] != ' ' && text[end] != ';')
        ++end;
    return text.Mid(start, end - start);
}

bool FileUtilities::WriteFileAsCArray(const wxString& input, const wxString& output, bool constant,
                                      bool terminatingZero)
{
    wxFFile in(input, "rb");
    if (!in.IsOpened())
        return false;
    // AfterLast returns the whole string when the character is missing, so an unchanged name means
    // that there was no slash and the backslash is tried.
    wxString name = input.AfterLast('/');
    if (name == input)
        name = input.AfterLast('\\');
    // Makes an identifier of the file name: "icon-1.png" becomes "icon_1_png".
    for (wxString::iterator it = name.begin(); it != name.end(); ++it)
        if (!(wxIsascii(*it) && wxIsalnum(*it)))
            *it = '_';
    wxString text = wxString::Format("static %sunsigned char %s[] = {\n", constant ? "const " : "", name);
    int column = 1;
    auto value = [&](unsigned byte) {
        // A value takes 6 characters. Starting from 1, the column is 67 before the twelfth value
        // and 73 after it, so the thirteenth begins a new line.
        if (column >= 72)
        {
            text += "\n";
            column = 1;
        }
        text += wxString::Format("0x%.2x, ", byte);
        column += 6;
    };
    unsigned char buffer[fileutils_detail::CHUNK];
    for (size_t got; (got = in.Read(buffer, sizeof buffer)) > 0;)
        for (size_t i = 0; i < got; ++i)
            value(buffer[i]);
    // A read of 0 bytes ends the loop at the end of the file and on an error alike. Asked before
    // the output is written, this leaves an existing output file untouched after a failed read.
    if (in.Error())
        return false;
    if (terminatingZero)
        value(0);
    text += "\n};\n";
    const wxScopedCharBuffer bytes = text.utf8_str();
    const wxString failure = CCheckedFile::WriteWhole(output, std::string_view(bytes.data(), bytes.length()));
    if (!failure.empty())
        wxLogError("%s", failure);
    return failure.empty();
}

// Splits at white space. A quote counts only as an argument's first character and then runs to its
// partner, or to the end if there is none; the quotes themselves are dropped. Thus "my file" x
// gives my file and x, and an empty pair of quotes gives an empty argument.
wxArrayString FileUtilities::SplitCommandLine(const wxString& commandLine)
{
    wxArrayString arguments;
    const size_t length = commandLine.length();
    size_t i = 0;
    for (;;)
    {
        while (i < length && wxIsspace(commandLine[i]))
            ++i;
        if (i >= length)
            break;
        wxUniChar quote = 0;
        if (commandLine[i] == '"' || commandLine[i] == '\'')
            quote = commandLine[i++];
        wxString argument;
        while (i < length)
        {
            const wxUniChar c = commandLine[i++];
            if (c == '\\')
            {
                // A backslash at the very end has nothing to protect and is dropped.
                if (i < length)
                    argument += commandLine[i++];
                continue;
            }
            if (quote ? c == quote : wxIsspace(c))
                break;
            argument += c;
        }
        arguments.Add(argument);
    }
    return arguments;
}

// With stream conversion the data stream decodes the string by its own settings. Otherwise a
// 32-bit length is followed by that many bytes, one character each.
wxString FileUtilities::ReadDataString(wxDataInputStream& data, bool useStreamConversion)
{
    if (useStreamConversion)
        return data.ReadString();
    const wxUint32 length = data.Read32();
    std::string bytes;
    // The length comes from a file: the bytes are taken as they come, so a
    // length beyond the data ends the read instead of reserving memory for
    // it. A string cut short by the end of the data is no string.
    for (wxUint32 left = length; left > 0; --left)
    {
        const wxUint8 byte = data.Read8();
        // With a length of 5 and just 3 bytes left, the fourth read fails and the result is empty,
        // which looks the same as a stored length of 0.
        if (!data.IsOk())
            return wxString();
        bytes += static_cast<char>(byte);
    }
    return wxString(bytes.data(), wxConvISO8859_1, bytes.size());
}
