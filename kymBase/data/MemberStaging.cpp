/*
 * Collects new files in a staging folder and swaps them in by renames at Commit. m_ok gathers the
 * failures of the steps, from making the folder to the last write, and one failure is enough for
 * Commit to replace nothing. m_names lists the files in the order in which they are renamed.
 * Commit ends in Discard, as does the destructor when no commit took place.
 */
#include "data/MemberStaging.h"

#include "foundation/CheckedFileOutputStream.h"
#include "foundation/Folders.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/wfstream.h>

namespace
{
} // namespace

CMemberStaging::CMemberStaging(const wxString& folder)
    : m_folder(folder), m_staging(JoinPath(folder, ".staging"))
{
    if (wxDirExists(m_staging))
        wxFileName::Rmdir(m_staging, wxPATH_RMDIR_RECURSIVE); // left over from an interrupted edit
    m_ok = wxFileName::Mkdir(m_staging, wxS_DIR_DEFAULT);
}

CMemberStaging::~CMemberStaging()
{
    if (!m_done)
        Discard();
}

bool CMemberStaging::WriteFile(const wxString& name, const std::function<bool(wxOutputStream&)>& fill)
{
    if (!m_ok)
        return false;
    bool written = false;
    {
        CCheckedFileOutputStream out(JoinPath(m_staging, name), "wb");
        if (out.IsOk())
        {
            written = fill(out) && out.IsOk();
            // Close stands first in the condition so that it runs even after a failed fill. An
            // error that shows only at closing also fails the member.
            written = out.Close() && written;
        }
    }
    // The name is listed even when the write failed, so that Discard removes what was begun.
    m_names.push_back(name);
    m_ok = m_ok && written;
    return written;
}

bool CMemberStaging::WriteText(const wxString& name, const std::function<void(wxCLocaleTextOutputStream&)>& fill)
{
    return WriteFile(name, [&](wxOutputStream& out) {
        {
            wxCLocaleTextOutputStream text(out, wxEOL_DOS, wxConvUTF8);
            fill(text);
        }
        // The text stream is destroyed before this test, so an error while it finishes its output
        // is seen here.
        return out.IsOk();
    });
}

bool CMemberStaging::Commit()
{
    // Each target is moved aside before its replacement takes its place, so that a
    // rename failing half-way can put every earlier target back.
    struct CReplaced
    {
        wxString name;
        bool hadOld;
    };
    std::vector<CReplaced> replaced;
    bool ok = m_ok;
    for (size_t i = 0; ok && i < m_names.size(); ++i)
    {
        const wxString& name = m_names[i];
        const wxString target = JoinPath(m_folder, name);
        const wxString old = JoinPath(m_staging, name + ".old");
        const bool hadOld = wxFileExists(target);
        if (hadOld && !wxRenameFile(target, old, true))
        {
            ok = false;
            break;
        }
        if (!wxRenameFile(JoinPath(m_staging, name), target, true))
        {
            // This target is not in `replaced` yet, so the loop below would not put it back.
            if (hadOld)
                wxRenameFile(old, target, true);
            ok = false;
            break;
        }
        replaced.push_back({name, hadOld});
    }
    if (!ok)
    {
        for (auto it = replaced.rbegin(); it != replaced.rend(); ++it)
        {
            const wxString target = JoinPath(m_folder, it->name);
            // A target that had no earlier file is removed instead, which restores its absence.
            if (it->hadOld)
                wxRenameFile(JoinPath(m_staging, it->name + ".old"), target, true);
            else
                wxRemoveFile(target);
        }
    }
    // After a success the ".old" files are still in the staging folder and go with it.
    Discard();
    m_done = true;
    return ok;
}

void CMemberStaging::Discard()
{
    for (const wxString& name : m_names)
        if (wxFileExists(JoinPath(m_staging, name)))
            wxRemoveFile(JoinPath(m_staging, name));
    m_names.clear();
    if (wxDirExists(m_staging))
        wxFileName::Rmdir(m_staging, wxPATH_RMDIR_RECURSIVE);
}
