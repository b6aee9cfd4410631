#pragma once
// Static file, folder and path operations shared by the journal's writers and
// offered to the rest of the application.
//
// Paths use the platform's separator; the other separator ("\" here) is read
// as one too and turned into the platform's where an operation normalises a
// path. Prefix comparisons follow the file system's case rule, so on Linux
// "/Data" and "/data" are different folders.
//
// Saving never puts the old file at risk: a replacement is written beside the
// target and renamed over it, so the target holds either its old or its new
// content, never nothing.
#include <wx/arrstr.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>

class wxConfigBase;
class wxDataInputStream;
class wxFFile;
class wxFile;
class wxFileHistory;
class wxFileOutputStream;
class wxImage;
class wxInputStream;
class wxOutputStream;
class wxProgressDialog;
class wxWindow;
class wxZipEntry;
class wxZipInputStream;

class FileUtilities
{
public:
    FileUtilities() = delete;

    // ---- Locations and folders

    // The system's temporary folder without a trailing separator; never empty
    // ("/tmp" when the system names none).
    static wxString GetTempDirectory();
    // A new folder of this user's alone (mode 0700) inside the temporary
    // folder, named `prefix` and six random characters: scratch space no
    // other process or user can collide with or plant links in. Empty when it
    // cannot be made.
    static wxString MakePrivateTempDirectory(const wxString& prefix);
    // The user's documents folder (the desktop's XDG documents folder).
    static wxString GetDocumentsDirectory();
    // The per-user data folder of the application, created (one level) when
    // missing; the documents folder when the toolkit names none.
    static wxString GetUserDataDirectory();
    static bool DirectoryExists(const wxString& path);
    // As DirectoryExists, with a separator appended first; false for "".
    static bool FolderExists(const wxString& path);
    // Creates the folder and every missing folder above it; false at the first
    // folder that cannot be made (those made before it stay).
    static bool MakeDirectories(const wxString& path);
    // Deletes the folder with its files and sub-folders. A symbolic link inside
    // is removed as a link, never entered, so nothing outside the folder is
    // touched; a folder given as a link is not deleted. False when the folder
    // cannot be listed or is still there afterwards.
    static bool RemoveDirectoryTree(const wxString& path);
    // True when the file exists and this process may not write to it.
    static bool IsFileReadOnly(const wxString& path);

    // ---- Path names

    // base + separator + rest, the separator left out when base ends with one
    // or rest begins with one ("/" and "\" both count).
    static wxString AppendPath(const wxString& base, const wxString& rest,
                               const wxString& separator = wxString(wxFILE_SEP_PATH));
    static bool IsAbsolutePath(const wxString& path);
    // The path, separators normalised; a relative one is put under base.
    static wxString MakeAbsolutePath(const wxString& path, const wxString& base);
    // The path relative to base when it lies under base, else the path with
    // its separators normalised.
    static wxString MakeRelativePath(const wxString& path, const wxString& base);
    // Removes one trailing separator; always true.
    static bool RemoveTrailingSeparator(wxString& path);
    // Moves an absolute path that begins with oldBase under newBase. False,
    // `result` untouched, when it does not begin with oldBase (or a base is
    // empty, or oldBase is a single character); else whether the moved path
    // exists as a file (isFile) or a folder.
    static bool RemapPath(const wxString& path, wxString& result, const wxString& newBase, const wxString& oldBase,
                          bool isFile);
    // A name safe as a file name: separators, quotes and commas removed,
    // shell and wildcard characters and characters above 128 turned into "_"
    // (spaces and dots too, unless allowed).
    static wxString MakeSafeFileName(const wxString& name, bool allowSpaces, bool allowDots);
    static wxString GetExtension(const wxString& path);
    // Whether the extension equals `extension`, case ignored.
    static bool HasExtension(const wxString& path, const wxString& extension);
    // Cuts ".ext" off when there is an extension and `extensions` is empty or
    // holds it as a substring (case-sensitive); true when it cut.
    static bool StripExtension(wxString& path, const wxString& extensions = wxEmptyString);
    // Gives the path the extension unless it has it already (case ignored).
    static void SetExtension(wxString& path, const wxString& extension);
    // The toolkit's split; an extension holding a double quote, a space or a
    // "-" is returned empty (it was part of a name, not an extension).
    static bool SplitPath(const wxString& fullPath, wxString* folder, wxString* name, wxString* extension,
                          wxPathFormat format = wxPATH_NATIVE);
    static bool SplitVolume(const wxString& fullPath, wxString& path, wxString& volume);
    static bool GetVolume(const wxString& path, wxString& volume);

    // ---- Searches

    // The first match of `name` in the folders of PATH; empty when none.
    static wxString FindInPath(const wxString& name);
    // The folder of a program: the environment variable's value when set, the
    // folder of an absolute program name, the preferred folder when it holds
    // the program, else the folder PATH finds it in; empty when none.
    static wxString FindProgramFolder(const wxString& program, const wxString& preferredFolder,
                                      const wxString& environmentVariable);
    // Whether some file anywhere under the folder (hidden ones included) has
    // exactly this name.
    static bool FindFileInFolder(const wxString& folder, const wxString& fileName);
    // The mounted drives (mount points of block devices in the mount table);
    // with removableOnly, those the kernel reports as removable. Root paths
    // and display names are appended in step.
    static bool GetDrives(wxArrayString& rootPaths, wxArrayString& displayNames, bool removableOnly);
    // GetDrives on a given mount table text and block-device folder (tests).
    static bool GetDrivesFrom(const wxString& mountTable, const wxString& blockFolder, wxArrayString& rootPaths,
                              wxArrayString& displayNames, bool removableOnly);
    // Fills the recent-files list from "file1", "file2"... of the
    // configuration; a missing file found again under newBase is taken with
    // its moved name (written back), one found nowhere is dropped.
    static void LoadFileHistory(wxFileHistory& history, wxConfigBase& config, const wxString& newBase,
                                const wxString& oldBase);

    // ---- Copying, moving and safe saving

    // Copies source to destination; without bit 0 of `flags` an existing
    // destination is an error. Logs "Failed to copy the file '%s' to '%s'"
    // with the system's reason on failure.
    static bool CopyFileW(const wxString& source, const wxString& destination, int flags);
    // Copies source to a hidden file beside target and renames that over the
    // target, so the target holds its old or its new content, never a part of
    // either. Logs nothing; 0, or the system's error code.
    static int CopyFileOver(const wxString& source, const wxString& target);
    // Writes the file's bytes to the stream; false when the file cannot be
    // read whole or the stream does not take every byte.
    static bool CopyFileToStream(wxOutputStream& output, const wxString& path);
    // Copies `count` bytes; false when the input gives fewer or the output
    // takes fewer.
    static bool CopyStream(wxInputStream& input, wxOutputStream& output, uint64_t count);
    // Copies until the input ends; false on a read error or a short write.
    static bool CopyStream(wxInputStream& input, wxOutputStream& output);
    // Creates (or truncates) the file and copies `count` bytes into it.
    static bool CopyStreamToFile(wxInputStream& input, const wxString& path, uint64_t count);
    // Moves source to destination, copying when a rename cannot (another file
    // system). An existing destination is replaced only once the new content
    // is complete; on failure it stays as it was and "Could not rename %s to
    // %s." is logged.
    static bool RenameOrCopyFile(const wxString& source, const wxString& destination);
    // Puts the freshly written temporary file in the place of the target,
    // keeping the old target as `backup` when asked. The target is replaced
    // in one step; while it cannot be, the user is asked "Sorry, could not
    // write to %s.\nTry again?" (caption "File Saving"). No returns false with
    // the target and the temporary file as they were.
    static bool ReplaceFileWithRetry(const wxString& temporary, const wxString& target, const wxString& backup,
                                     bool keepBackup, wxWindow* parent);
    // Opens the file for writing, asking the user to try again while it cannot
    // be opened (message and caption default to "Sorry, could not write to
    // %s.\nTry again?" and "File Saving Problem"). On true `file` holds the
    // open file; on false it is empty.
    static bool OpenForWriting(std::unique_ptr<wxFFile>& file, const wxString& path, wxWindow* parent = nullptr,
                               const wxString& message = wxEmptyString, const wxString& caption = wxEmptyString);
    static bool OpenForWriting(std::unique_ptr<wxFile>& file, const wxString& path, wxWindow* parent = nullptr,
                               const wxString& message = wxEmptyString, const wxString& caption = wxEmptyString);
    // As above; the failed opens log nothing (the prompt says it).
    static bool OpenForWriting(std::unique_ptr<wxFileOutputStream>& stream, const wxString& path,
                               wxWindow* parent = nullptr, const wxString& message = wxEmptyString,
                               const wxString& caption = wxEmptyString);
    // Copies the files of `source` matching `pattern` to `destination`
    // (created when missing), and with wxDIR_DIRS in `flags` its sub-folders
    // too (symbolic links to folders are not followed). A missing source is
    // nothing to copy (true). False when any copy failed; the rest go on.
    static bool CopyDirectory(const wxString& source, const wxString& destination, bool skipExisting,
                              const wxString& pattern = wxEmptyString, int flags = wxDIR_FILES | wxDIR_DIRS);
    // Copies each file to the same place relative to `destination` as it has
    // relative to `baseFolder`, stepping the optional progress dialog ("Writing
    // %s"). A file outside baseFolder, a failed copy or Cancel stop with
    // false; the files copied before stay.
    static bool CopyFilesToFolder(const wxString& baseFolder, const wxArrayString& files,
                                  const wxString& destination, wxProgressDialog* progress = nullptr);
    // Whether both files can be read and hold the same bytes.
    static bool FilesAreEqual(const wxString& first, const wxString& second);

    // ---- Archives, links and file contents

    // Unpacks the archive's files under `destination` ("Writing %s" on the
    // optional progress dialog). Entry names are checked first: a name with a
    // ".." part (or a drive or a backslash) is refused and ends the extraction
    // with false, so nothing is written outside the folder; the toolkit's
    // reader already reads a leading "/" as a relative name. An archive that
    // cannot be opened or read is a failure too. The tar variant unpacks
    // regular files only (links are never made).
    static bool ExtractZipArchive(const wxString& archive, const wxString& destination,
                                  wxProgressDialog* progress = nullptr);
    static bool ExtractTarArchive(const wxString& archive, const wxString& destination,
                                  wxProgressDialog* progress = nullptr);
    // The first entry named exactly `name`; the reader stands after its
    // header. Null when there is none.
    static std::unique_ptr<wxZipEntry> FindZipEntry(wxZipInputStream& zip, const wxString& name);
    static bool ExtractZipEntry(wxZipInputStream& zip, wxZipEntry& entry, const wxString& path);
    // Number of entries in the zip's directory; 0 when it cannot be opened.
    static int GetZipEntryCount(const wxString& path);
    // Unpacks a zlib or gzip file; false when it cannot be read or written
    // whole.
    static bool DecompressFile(const wxString& source, const wxString& destination);
    static bool LoadImageFromLocation(const wxString& location, wxImage& image, int type);
    // A desktop link ("Type=Link" .desktop file) to `target`; the link file
    // gets the ".desktop" extension when it has none.
    static bool CreateShortcut(const wxString& target, const wxString& linkFile, const wxString& description);
    // The target of a desktop link (".desktop" tried when the name lacks it),
    // or of a symbolic link; empty when it cannot be read.
    static wxString ResolveShortcut(const wxString& linkFile);
    // Opens the folder in the desktop's file manager (xdg-open, the folder as
    // its own argument, never through a shell); nothing for an empty path.
    static bool ShowFolderInExplorer(const wxString& folder);
    // The encoding named by "encoding=" (or else "charset=") in the file's
    // first 1000 bytes; empty when none.
    static wxString DetectEncoding(const wxString& path);
    // Writes the file's bytes as a C array definition named after the file.
    static bool WriteFileAsCArray(const wxString& input, const wxString& output, bool constant, bool terminatingZero);
    // Splits a command line into arguments: quotes ("..." and '...') group,
    // a backslash takes the next character literally.
    static wxArrayString SplitCommandLine(const wxString& commandLine);
    // A 32-bit length and that many ISO-8859-1 bytes (empty when the data
    // ends first), or the reader's own string form.
    static wxString ReadDataString(wxDataInputStream& data, bool useStreamConversion);
};
