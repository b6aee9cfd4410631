#pragma once
// The installation folder and the folders derived from it, and the column
// separators of text exports.
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <optional>

// The folder the program is installed in, without a final slash: the
// executable's folder, or "<prefix>/share/vellograf" when the executable sits
// in "<prefix>/bin" and that folder exists. Tests may override it.
wxString GetInstallationFolder();
// Replaces the installation folder for the whole process (tests); an empty
// text restores the folder found from the executable.
void SetInstallationFolderOverride(const wxString& folder);

// Sets the installation folder for the lifetime of the object, then restores the previous one.
class CScopedInstallationFolder
{
public:
    explicit CScopedInstallationFolder(const wxString& folder);
    ~CScopedInstallationFolder();
    CScopedInstallationFolder(const CScopedInstallationFolder&) = delete;
    CScopedInstallationFolder& operator=(const CScopedInstallationFolder&) = delete;

private:
    wxString m_previous;
};

// The first existing folder of: installation folder + "/firmware", the
// installation folder itself; empty when neither exists.
wxString GetFirmwareFolder();
// Installation folder + "/sim_files" (not checked for existence; never empty).
wxString GetSimulationFilesFolder();

// The path of `name` inside `folder`: the two joined by the platform's separator.
wxString JoinPath(const wxString& folder, const wxString& name);

// Column separators of text exports, indexed by the display settings' data
// separator choice: four blanks, tab, ", ", "; ", ": ".
inline constexpr int DATA_SEPARATOR_COUNT = 5;
inline constexpr int DEFAULT_DATA_SEPARATOR = 1;
extern const wxString DATA_SEPARATORS[DATA_SEPARATOR_COUNT];
// DATA_SEPARATORS[choice] for a valid choice, the default (tab) for a choice
// read from a file that lies outside the table.
const wxString& GetDataSeparator(int choice);

// Deletes the folder with everything in it, deepest first. A symbolic link is
// removed as a link; its target is never entered or deleted; a folder given as
// a symbolic link is not deleted at all (48). A file that cannot be deleted is
// tried again for about a second. 0 when the folder is gone (or never
// existed); 48 (ERR_DELETING_FOLDER) when it cannot be listed or removed: what
// could be deleted is gone, the rest stays.
int DeleteDirectoryTree(const wxString& folder);
// Deletes what is inside the folder, as DeleteDirectoryTree does, except the
// entries whose names `keep` accepts; the folder itself stays. A folder given
// as a symbolic link is not entered (48). 0 when all but the kept entries are
// gone; 48 when something could not be listed or removed.
int DeleteFolderContents(const wxString& folder, const std::function<bool(const wxString& name)>& keep);
// True when the folder exists and the system grants the current user write
// access to it (an access test, no trial file).
bool IsFolderWritable(const wxString& folder);
// Room for new files, in bytes, on the file system that holds the folder, as
// the current user may use it; none when the system cannot tell.
std::optional<uint64_t> FreeDiskRoom(const wxString& folder);
// The size of the allocation unit of the file system that holds the folder
// (a file takes whole units of it); none when the system cannot tell.
std::optional<uint64_t> DiskBlockSize(const wxString& folder);
// The room the folder itself takes on its disk, as a new folder there would:
// a unit on most disks, none where folders take no data (tmpfs).
uint64_t FolderRoom(const wxString& folder);
// A number of bytes as the messages about disk room give it ("52.4 MB").
wxString DiskRoomText(uint64_t bytes);
