/*
 * Replaces a saved web page and its image folder on disk. SaveWebPage drives the other functions:
 * it rewrites the image paths, removes the old folder, writes the page, creates the folder anew
 * and then copies the pictures into it. The marker file ties the two folder functions together:
 * CreateFolder leaves it in a folder it made, and RemoveFolder asks before deleting a non-empty
 * folder that lacks it. The functions that take `error` fill it when they return false and leave
 * it alone otherwise.
 */
#include "analysis/MetabolicReportFiles.h"

#include "foundation/CheckedFile.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace MetabolicReportFiles
{
const char* const MARKER = ".vellograf-report";

namespace
{
fs::path ReportPath(const wxString& s)
{
    return fs::path(s.utf8_string());
}
} // namespace

bool RemoveFolder(const wxString& folder, const std::function<bool(const wxString&)>& askForeign, wxString& error)
{
    std::error_code ec;
    const fs::path p = ReportPath(folder);
    // symlink_status looks at the link itself. Following it would make a dangling link look like a
    // missing folder, and a link to a folder look like the folder.
    const fs::file_status st = fs::symlink_status(p, ec);
    if (ec || !fs::exists(st))
        return true;
    if (fs::is_symlink(st))
    {
        // The link goes, whatever it points to stays.
        if (!fs::remove(p, ec) || ec)
        {
            error = wxString::Format(_("Could not remove the link %s."), folder);
            return false;
        }
        return true;
    }
    if (!fs::is_directory(st))
    {
        error = wxString::Format(_("%s is not a folder; it was left as it is."), folder);
        return false;
    }
    if (!fs::exists(p / MARKER, ec))
    {
        // An empty folder holds nothing to lose, so it goes without a question. An absent
        // `askForeign` counts as a refusal.
        const bool empty = fs::is_empty(p, ec);
        if (!empty && (!askForeign || !askForeign(folder)))
        {
            error = wxString::Format(_("The folder %s was not written by this program; it was left as it is."),
                                     folder);
            return false;
        }
    }
    // remove_all does not follow symbolic links: a link inside goes, its target stays.
    fs::remove_all(p, ec);
    if (ec)
    {
        error = wxString::Format(_("Could not delete the folder %s: %s"), folder, wxString::FromUTF8(ec.message()));
        return false;
    }
    return true;
}

bool CreateFolder(const wxString& folder, wxString& error)
{
    std::error_code ec;
    const fs::path p = ReportPath(folder);
    // create_directories also makes missing parents and returns false when the folder was already
    // there; both the rights and the marker below depend on that result.
    const bool created = fs::create_directories(p, ec);
    // Readable by all, writable by the owner alone, whatever the umask; a folder
    // that was there keeps its own rights.
    if (created && !ec)
        fs::permissions(p, fs::perms(0755), fs::perm_options::replace, ec);
    if (ec || !fs::is_directory(p, ec))
    {
        error = wxString::Format(_("Could not create the folder %s."), folder);
        return false;
    }
    // Only a folder made here is marked as the program's: a folder of the user's
    // that was kept must never become one to delete without asking.
    if (!created)
        return true;
    const wxString failure =
        CCheckedFile::WriteWhole(wxString((p / MARKER).string()), "Written by Vellograf: report images.\n");
    // An empty text from the writer means success; otherwise it holds the reason, which goes on a
    // second line of the message.
    if (!failure.empty())
    {
        error = wxString::Format(_("Could not write into the folder %s."), folder) + "\n" + failure;
        return false;
    }
    return true;
}

bool WriteTextFile(const wxString& path, const wxString& text, wxString& error)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const wxString failure = CCheckedFile::ReplaceWhole(path, std::string_view(utf8.data(), utf8.length()));
    if (!failure.empty())
        error = wxString::Format(_("Could not write %s."), path) + "\n" + failure;
    return failure.empty();
}

bool IsImageFile(const wxString& path)
{
    std::ifstream in(ReportPath(path), std::ios::binary);
    unsigned char b[8] = {};
    in.read(reinterpret_cast<char*>(b), sizeof b);
    // Four bytes are what the longer of the two signatures needs. A file that cannot be opened
    // yields a count of 0 and ends here as well.
    if (in.gcount() < 4)
        return false;
    const bool jpeg = b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
    const bool png = b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G';
    return jpeg || png;
}

bool SaveWebPage(const wxString& htmlPath, const wxString& pageHtml, const wxString& imagesFolder,
                 const std::function<bool(const wxString&)>& askForeign, wxString& error)
{
    const wxFileName target(htmlPath);
    const wxString filesName = target.GetName() + wxS("_files");
    const wxString filesFolder = target.GetPathWithSep() + filesName;
    wxString page = pageHtml;
    // Saving as "run.html" turns "<imagesFolder>/a.jpg" into "run_files/a.jpg", so page and folder
    // can be moved together. The search uses the platform's separator, the result a "/" as links
    // need. `imagesFolder` must be spelled as in the page and come without a trailing separator,
    // or nothing matches.
    page.Replace(imagesFolder + wxFileName::GetPathSeparator(), filesName + wxS("/"));
    // The folder first: a page is not written beside a folder that stays someone else's.
    if (!RemoveFolder(filesFolder, askForeign, error) || !WriteTextFile(htmlPath, page, error) ||
        !CreateFolder(filesFolder, error))
        return false;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(ReportPath(imagesFolder), ec))
    {
        // Subfolders and files of other types stay behind; the extension is compared with case, so
        // ".JPG" is not copied.
        if (!e.is_regular_file(ec) || e.path().extension() != ".jpg")
            continue;
        fs::copy_file(e.path(), ReportPath(filesFolder) / e.path().filename(), fs::copy_options::overwrite_existing,
                      ec);
        if (ec)
        {
            error = wxString::Format(_("Could not copy %s."), wxString::FromUTF8(e.path().string()));
            return false;
        }
    }
    return true;
}
} // namespace MetabolicReportFiles
