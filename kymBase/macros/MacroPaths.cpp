// Confinement of macro file steps to the user's data folders.
#include "macros/MacroPaths.h"

#include <wx/filename.h>

#include <climits>
#include <cstdlib>
#include <memory>

wxString RealMacroPath(const wxString& path)
{
    if (path.empty())
        return wxString();
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.fn_str(), nullptr), &std::free);
    return real ? wxString(real.get(), *wxConvFileName) : wxString();
}

namespace
{
bool Inside(const wxString& path, const std::vector<wxString>& roots, bool mayBeRoot)
{
    for (const wxString& root : roots)
    {
        const wxString real = RealMacroPath(root);
        if (real.empty())
            continue;
        if (mayBeRoot && path == real)
            return true;
        const wxString prefix = real.EndsWith(wxT("/")) ? real : real + wxT("/");
        if (path.StartsWith(prefix) && path.length() > prefix.length())
            return true;
    }
    return false;
}

wxString Absolute(const wxString& name, const wxString& base)
{
    if (name.empty())
        return wxString();
    wxFileName fn(name);
    if (fn.IsRelative())
    {
        if (base.empty())
            return wxString();
        fn.MakeAbsolute(base);
    }
    return fn.GetFullPath();
}
}   // namespace

wxString ConfineMacroFile(const wxString& name, const wxString& base, const std::vector<wxString>& roots)
{
    const wxString full = Absolute(name, base);
    if (full.empty())
        return wxString();
    const wxFileName fn(full);
    if (fn.GetFullName().empty() || fn.GetFullName() == wxT(".") || fn.GetFullName() == wxT(".."))
        return wxString();
    const wxString folder = RealMacroPath(fn.GetPath());
    if (folder.empty())
        return wxString();
    wxString path = folder + wxT("/") + fn.GetFullName();
    if (wxFileName::Exists(path, wxFILE_EXISTS_SYMLINK | wxFILE_EXISTS_NO_FOLLOW) || wxFileName::Exists(path))
    {
        const wxString real = RealMacroPath(path);
        if (real.empty())
            return wxString();   // a dangling link: where it leads is unknown
        path = real;
    }
    return Inside(path, roots, false) ? path : wxString();
}

wxString ConfineMacroFolder(const wxString& name, const wxString& base, const std::vector<wxString>& roots)
{
    const wxString full = Absolute(name, base);
    const wxString real = RealMacroPath(full);
    if (real.empty() || !wxFileName::DirExists(real))
        return wxString();
    return Inside(real, roots, true) ? real : wxString();
}
