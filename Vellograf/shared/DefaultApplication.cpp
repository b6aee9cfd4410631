/*
 * Builds an argument vector for xdg-open and runs it asynchronously, either unobserved or through
 * a process object that reports the exit code. Open and OpenWatched first check that the file
 * exists, then hand the vector to a replaceable starter, falling back to wxExecute when none is
 * set. The two starters are separate, so replacing one leaves the other path as it was.
 */
#include "shared/DefaultApplication.h"

#include <wx/filename.h>
#include <wx/process.h>
#include <wx/utils.h>

namespace default_application
{
namespace
{
// Starts the program of the argument vector without a shell; its id, 0 when it
// did not start.
long Start(const std::vector<wxString>& arguments, wxProcess* process)
{
    if (arguments.empty())
        return 0;
    // Holds the converted strings while argv points into them; both must last until wxExecute
    // returns.
    std::vector<wxScopedCharBuffer> buffers;
    buffers.reserve(arguments.size());
    std::vector<const char*> argv;
    for (const wxString& argument : arguments)
    {
        buffers.push_back(argument.fn_str());
        argv.push_back(buffers.back().data());
    }
    argv.push_back(nullptr);
    return wxExecute(argv.data(), wxEXEC_ASYNC | wxEXEC_HIDE_CONSOLE, process);
}

bool StartDetached(const std::vector<wxString>& arguments)
{
    return Start(arguments, nullptr) > 0;
}

// Owns itself from the start until the toolkit reports the end of its program.
class CWatchedOpener : public wxProcess
{
public:
    explicit CWatchedOpener(Ended ended) : m_ended(std::move(ended)) {}
    void OnTerminate(int, int status) override
    {
        // The callback is moved to a local first, as `delete this` destroys the member; after that
        // nothing may touch the object.
        Ended ended = std::move(m_ended);
        delete this;
        if (ended)
            ended(status);
    }

private:
    Ended m_ended;
};

Starter& CurrentStarter()
{
    static Starter starter;
    return starter;
}

WatchedStarter& CurrentWatchedStarter()
{
    static WatchedStarter starter;
    return starter;
}
} // namespace

std::vector<wxString> Arguments(const wxString& path)
{
    wxFileName name(path);
    name.MakeAbsolute();
    return {wxS("xdg-open"), name.GetFullPath()};
}

bool Open(const wxString& path)
{
    if (!wxFileName::FileExists(path))
        return false;
    const std::vector<wxString> arguments = Arguments(path);
    const Starter& starter = CurrentStarter();
    return starter ? starter(arguments) : StartDetached(arguments);
}

void SetStarter(Starter starter)
{
    CurrentStarter() = std::move(starter);
}

void StartWatched(const std::vector<wxString>& arguments, Ended ended)
{
    // Copied, not moved: the failure branch below still has to call it.
    auto* process = new CWatchedOpener(ended);
    if (Start(arguments, process) > 0)
        return;
    // No program runs, so OnTerminate will not come to free the object.
    delete process;
    if (ended)
        ended(-1);
}

void OpenWatched(const wxString& path, Ended ended)
{
    if (!wxFileName::FileExists(path))
    {
        if (ended)
            ended(-1);
        return;
    }
    const std::vector<wxString> arguments = Arguments(path);
    const WatchedStarter& starter = CurrentWatchedStarter();
    if (starter)
        starter(arguments, std::move(ended));
    else
        StartWatched(arguments, std::move(ended));
}

void SetWatchedStarter(WatchedStarter starter)
{
    CurrentWatchedStarter() = std::move(starter);
}
} // namespace default_application
