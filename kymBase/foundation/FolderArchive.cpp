#include "foundation/FolderArchive.h"

#include "foundation/Folders.h"
#include "foundation/ZipMemberName.h"

#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/zipstrm.h>

#include <sys/stat.h>

#include <memory>
#include <vector>

namespace
{
constexpr size_t COPY_CHUNK = 65536;

bool CopyFileIntoEntry(wxZipOutputStream& zip, wxFFile& file)
{
    std::vector<char> buffer(COPY_CHUNK);
    for (;;)
    {
        const size_t n = file.Read(buffer.data(), buffer.size());
        if (n > 0)
        {
            zip.Write(buffer.data(), n);
            if (zip.LastWrite() != n || !zip.IsOk())
                return false;
        }
        if (n < buffer.size())
            return !file.Error();
    }
}

// Steps the progress (when there is one); its answer is the running result.
bool Step(const CArchiveProgress& progress, int32_t& step, bool running)
{
    if (!progress)
        return running;
    ++step;
    return progress(step);
}

bool Walk(wxZipOutputStream& zip, const wxString& folder, const wxString& relative, const CArchiveProgress& progress,
          int32_t step, int32_t depth)
{
    bool running = Step(progress, step, true);
    if (depth > CFolderArchive::MAX_DEPTH)
        return false;
    wxDir dir;
    {
        wxLogNull quiet;
        if (!wxDir::Exists(folder) || !dir.Open(folder))
            return false;
    }
    wxString name;
    bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    while (more && running)
    {
        const wxString full = JoinPath(folder, name);
        const wxString member = relative.empty() ? name : relative + "/" + name;
        running = Step(progress, step, running);
        struct stat st {};
        // lstat: a symbolic link is seen as a link and never followed, so nothing
        // outside the folder is packed and a link loop cannot recurse. Names that
        // would not be safe member names (a reader would refuse them) are left out.
        if (running && IsSafeZipFileName(name) && lstat(full.fn_str(), &st) == 0)
        {
            if (S_ISREG(st.st_mode))
            {
                wxLogNull quiet;
                wxFFile file(full, "rb");
                if (file.IsOpened())
                {
                    auto entry = std::make_unique<wxZipEntry>();
                    entry->SetName(member, wxPATH_UNIX);
                    entry->SetDateTime(wxDateTime(static_cast<time_t>(st.st_mtime)));
                    entry->SetSize(static_cast<wxFileOffset>(st.st_size));
                    if (!zip.PutNextEntry(entry.release()) || !CopyFileIntoEntry(zip, file) || !zip.CloseEntry())
                        return false;
                }
            }
            else if (S_ISDIR(st.st_mode))
            {
                auto entry = std::make_unique<wxZipEntry>();
                entry->SetName(member + "/", wxPATH_UNIX);
                entry->SetIsDir(true);
                entry->SetDateTime(wxDateTime::Now());
                if (!zip.PutNextEntry(entry.release()) || !zip.CloseEntry())
                    return false;
                // A failure or a cancel inside the sub-folder ends this walk too:
                // the archive would otherwise be reported complete without it.
                if (!Walk(zip, full, member, progress, step, depth + 1))
                    return false;
            }
        }
        more = dir.GetNext(&name);
    }
    return running;
}
} // namespace

bool CFolderArchive::AddFolderToZip(wxZipOutputStream& zip, const wxString& folder, const CArchiveProgress& progress,
                                    int32_t step)
{
    wxString root = folder;
    while (root.length() > 1 && wxFileName::IsPathSeparator(root.Last()))
        root.RemoveLast();
    return Walk(zip, root, wxString(), progress, step, 0);
}
