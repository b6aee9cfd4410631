#include "shared/DefaultApplication.h"

#include <wx/filename.h>
#include <wx/utils.h>

namespace default_application
{
namespace
{
bool StartDetached(const std::vector<wxString>& arguments)
{
    if (arguments.empty())
        return false;
    std::vector<wxScopedCharBuffer> buffers;
    buffers.reserve(arguments.size());
    std::vector<const char*> argv;
    for (const wxString& argument : arguments)
    {
        buffers.push_back(argument.fn_str());
        argv.push_back(buffers.back().data());
    }
    argv.push_back(nullptr);
    return wxExecute(argv.data(), wxEXEC_ASYNC | wxEXEC_HIDE_CONSOLE) > 0;
}

Starter& CurrentStarter()
{
    static Starter starter;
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
} // namespace default_application
