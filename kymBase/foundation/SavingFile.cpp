/*
 * Names the temporary file a save goes through and finds what ended processes left behind, with
 * the process id in each name linking the two. Cleaning lists a folder, reads the id out of each
 * candidate's name, passes over ids that may still be running under this program's name, and
 * unlinks only what also passes the owner and file type test. Marks work alongside: MarkSave
 * leaves a symbolic link to the target's folder, UnmarkSave removes it, and MarksOfEndedSaves
 * reports the links whose process is gone. The mark folder sits behind a mutex because saves may
 * read it from several threads.
 */
#include "foundation/SavingFile.h"

#include "foundation/DiagnosticLog.h"
#include "foundation/Folders.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <csignal>
#include <mutex>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
const wxString SAVING_INFIX = ".saving-";
const wxString MARK_PREFIX = ".saving-folder-";

std::mutex g_mark_lock;
wxString g_mark_folder;
std::atomic<unsigned> g_mark_count{0};

// Hands out a copy, so that the lock is not held while a caller works on the disk.
wxString MarkFolder()
{
    std::lock_guard<std::mutex> lock(g_mark_lock);
    return g_mark_folder;
}

// The name the kernel keeps for a process ("" when it cannot be read).
std::string ProcessName(const std::string& process)
{
    std::ifstream in("/proc/" + process + "/comm");
    std::string name;
    std::getline(in, name);
    return in || in.eof() ? name : std::string();
}
} // namespace

wxString CSavingFile::PathFor(const wxString& target)
{
    return PathFor(target, wxGetProcessId());
}

wxString CSavingFile::PathFor(const wxString& target, unsigned long processId)
{
    const wxFileName name(target);
    wxString folder = name.GetPath();
    if (folder.empty())
        folder = ".";
    // The temporary file shares the target's folder, so renaming it over the target stays within
    // one file system. Target /d/a.kym and process 412 give /d/.a.kym.saving-412.
    return JoinPath(folder, "." + name.GetFullName() + SAVING_INFIX + wxString::Format("%lu", processId));
}

bool CSavingFile::IsLiveProcessOfOurs(unsigned long processId)
{
    // An id that does not survive the cast and back would probe some other process, and kill()
    // takes 0 and negative ids for process groups, so both are refused first.
    const auto pid = static_cast<pid_t>(processId);
    if (pid <= 0 || static_cast<unsigned long>(pid) != processId)
        return false;
    // Signal 0 delivers nothing and only tests for existence; EPERM means that the process exists
    // but belongs to another user.
    if (::kill(pid, 0) != 0 && errno != EPERM)
        return false; // no such process
    const std::string theirs = ProcessName(std::to_string(processId));
    // A process whose name cannot be read may be ours: its file stays.
    return theirs.empty() || theirs == ProcessName("self");
}

namespace
{
// The process id of a partial file's name, 0 when the name is not one: with a
// prefix, exactly prefix + digits; without, "." + a name + ".saving-" + digits.
unsigned long PartialFileProcess(const wxString& entry, const wxString& prefix)
{
    size_t at = 0;
    if (!prefix.empty())
    {
        if (!entry.StartsWith(prefix))
            return 0;
        at = prefix.length();
    }
    else
    {
        // The last infix counts, because the target's own name may contain ".saving-" too. In
        // ".a.kym.saving-412" it is found at 6, so the digits start at 14; a position below 2
        // would leave no name after the dot.
        const size_t infix = entry.rfind(SAVING_INFIX);
        if (entry.length() < 2 || entry[0] != '.' || infix == wxString::npos || infix < 2)
            return 0;
        at = infix + SAVING_INFIX.length();
    }
    const wxString digits = entry.Mid(at);
    unsigned long pid = 0;
    // PathFor writes the id as a plain decimal, so a leading zero marks a foreign name; ToULong
    // also refuses a number too large for its type.
    if (digits.empty() || digits[0] == '0' || digits.find_first_not_of("0123456789") != wxString::npos ||
        !digits.ToULong(&pid))
        return 0;
    return pid;
}

int RemoveStaleMatching(wxString folder, const wxString& prefix)
{
    if (folder.empty())
        folder = ".";
    std::vector<wxString> stale;
    {
        wxLogNull quiet; // a folder that cannot be listed has nothing to clean
        if (!wxDir::Exists(folder))
            return 0;
        wxDir dir(folder);
        if (!dir.IsOpened())
            return 0;
        wxString entry;
        // The wildcard only narrows the listing. A "*" or "?" in the target's name would match
        // other files here, and PartialFileProcess then compares the prefix literally.
        const wxString pattern = prefix.empty() ? "." + wxString("*") + SAVING_INFIX + "*" : prefix + "*";
        for (bool more = dir.GetFirst(&entry, pattern, wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&entry))
        {
            const unsigned long pid = PartialFileProcess(entry, prefix);
            if (pid == 0 || pid == wxGetProcessId() || CSavingFile::IsLiveProcessOfOurs(pid))
                continue;
            const wxString path = JoinPath(folder, entry);
            struct stat info{};
            // Only a plain file of this user: never a link, a folder or another user's file.
            if (::lstat(path.fn_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid())
                continue;
            stale.push_back(path);
        }
    }
    int removed = 0;
    // Unlinking waits until the listing is closed, so the folder does not change under it. A file
    // that cannot be removed is just not counted.
    for (const wxString& path : stale)
        if (::unlink(path.fn_str()) == 0)
            ++removed;
    return removed;
}
} // namespace

int CSavingFile::RemoveStale(const wxString& target)
{
    const wxFileName name(target);
    return RemoveStaleMatching(name.GetPath(), "." + name.GetFullName() + SAVING_INFIX);
}

int CSavingFile::RemoveStaleInFolder(const wxString& folder)
{
    // The empty prefix accepts any target's name. A mark such as ".saving-folder-412-1" is not
    // taken for a partial file: its infix stands at 0, where a name would have to come first.
    return RemoveStaleMatching(folder, wxString());
}

void CSavingFile::SetMarkFolder(const wxString& folder)
{
    std::lock_guard<std::mutex> lock(g_mark_lock);
    g_mark_folder = folder;
}

wxString CSavingFile::MarkSave(const wxString& target)
{
    const wxString marks = MarkFolder();
    if (marks.empty())
        return wxString();
    wxFileName folder = wxFileName::DirName(wxFileName(target).GetPath());
    folder.MakeAbsolute();
    wxFileName own = wxFileName::DirName(marks);
    own.MakeAbsolute();
    // The mark folder itself is cleaned at every start.
    if (folder.SameAs(own))
        return wxString();
    // The atomic count keeps the marks of one process apart, even when several threads save at
    // once.
    const wxString mark =
        JoinPath(marks, MARK_PREFIX + wxString::Format("%lu-%u", wxGetProcessId(), ++g_mark_count));
    errno = 0;
    if (::symlink(folder.GetPath().fn_str(), mark.fn_str()) != 0)
    {
        WriteDiagnosticLog(wxString::Format("The folder of the save of %s could not be marked in %s: %s\n", target,
                                            marks, wxSysErrorMsgStr(errno)));
        return wxString();
    }
    return mark;
}

void CSavingFile::UnmarkSave(const wxString& mark)
{
    if (!mark.empty())
        ::unlink(mark.fn_str());
}

std::vector<std::pair<wxString, wxString>> CSavingFile::MarksOfEndedSaves()
{
    std::vector<std::pair<wxString, wxString>> ended;
    const wxString marks = MarkFolder();
    if (marks.empty())
        return ended;
    const std::string prefix(MARK_PREFIX.utf8_str());
    std::error_code ec;
    for (std::filesystem::directory_iterator it(std::string(marks.fn_str()), ec), end; !ec && it != end;
         it.increment(ec))
    {
        const std::string entry = it->path().filename().string();
        if (entry.compare(0, prefix.size(), prefix) != 0)
            continue;
        // ".saving-folder-" + process id + "-" + count.
        const std::string rest = entry.substr(prefix.size());
        unsigned long pid = 0;
        // A rest of "412-3" gives process 412. Marks of this process are passed over, since their
        // saves may still be under way.
        if (!wxString(rest.substr(0, rest.find('-'))).ToULong(&pid) || pid == 0 || pid == wxGetProcessId() ||
            IsLiveProcessOfOurs(pid))
            continue;
        struct stat info{};
        if (::lstat(it->path().c_str(), &info) != 0 || !S_ISLNK(info.st_mode) || info.st_uid != ::getuid())
            continue;
        const std::filesystem::path folder = std::filesystem::read_symlink(it->path(), ec);
        if (ec || folder.empty())
        {
            // The loop's condition also tests ec, so the error of one unreadable link must not end
            // the search for the others.
            ec.clear();
            continue;
        }
        ended.emplace_back(wxString(it->path().c_str(), wxConvFile), wxString(folder.c_str(), wxConvFile));
    }
    return ended;
}
