#pragma once
// Opens a file with the desktop's default application for its type (xdg-open),
// without waiting for it. The file name is one argument of its own, never read by
// a shell. Tests replace the starter to see the argument vector instead.
//
// Starting the opener says nothing of the file being opened: xdg-open starts
// whenever it is installed and only its exit code tells that no application
// could be found. OpenWatched hands that code back when the opener has ended.
#include <wx/string.h>

#include <functional>
#include <vector>

namespace default_application
{
// Starts the program of the argument vector without waiting; true when it started.
using Starter = std::function<bool(const std::vector<wxString>& arguments)>;

// The argument vector that opens the file: "xdg-open" and the file's absolute
// path (absolute, so that a name beginning with "-" is no option).
std::vector<wxString> Arguments(const wxString& path);
// Opens the file; false when it does not exist or the opener did not start.
bool Open(const wxString& path);
// Replaces the starter; an empty one restores the real start of xdg-open.
void SetStarter(Starter starter);

// How a watched opener ended: its exit code (0 when it opened the file), or -1
// when it could not be started at all.
using Ended = std::function<void(int exitCode)>;
// Starts the program of the argument vector and calls `ended` on the GUI thread,
// from the event loop, once it has finished (at once when it did not start).
using WatchedStarter = std::function<void(const std::vector<wxString>& arguments, Ended ended)>;
// The real watched starter.
void StartWatched(const std::vector<wxString>& arguments, Ended ended);
// Opens the file as Open does; `ended` gets the opener's exit code, -1 at once
// when the file does not exist or the opener did not start.
void OpenWatched(const wxString& path, Ended ended);
// Replaces the watched starter; an empty one restores the real one.
void SetWatchedStarter(WatchedStarter starter);
} // namespace default_application
