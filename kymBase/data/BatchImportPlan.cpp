/*
 * Walks a folder tree, pairs the text files it finds with the paths their data files should get,
 * and finds an unused file name for such a path. Planning only reads the disk: no folder or file
 * is created, so the output folders have to be made before anything is written into them. A
 * folder's own files come in the plan before those of its subfolders.
 */
#include "data/BatchImportPlan.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace
{
// Deep trees are a sign of a loop the link check did not catch; stop there.
constexpr int BATCH_PLAN_MAX_DEPTH = 64;
constexpr int BATCH_PLAN_MAX_COPIES = 10000;

bool BatchPlanIsTextFile(const wxString& extension)
{
    return extension.IsSameAs(wxT("txt"), false) || extension.IsSameAs(wxT("csv"), false);
}

// Looks at the link itself, not at its target. With the error code passed in, a failed check does
// not throw and counts as no link.
bool BatchPlanIsLink(const wxString& path)
{
    std::error_code error;
    return std::filesystem::is_symlink(std::filesystem::path(path.utf8_string()), error);
}

void BatchPlanFolder(const wxString& folder, const wxString& output, int depth, std::vector<SBatchImportFile>& plan)
{
    if (depth > BATCH_PLAN_MAX_DEPTH || !wxDir::Exists(folder))
        return;
    wxLogNull quiet;
    wxDir dir(folder);
    if (!dir.IsOpened())
        return;
    std::vector<wxString> files;
    std::vector<wxString> folders;
    wxString name;
    // A name without a dot has an empty stem too, so a file called just "txt" is left out,
    // although AfterLast returns its whole name.
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN); more;
         more = dir.GetNext(&name))
    {
        const wxString path = folder + wxFileName::GetPathSeparator() + name;
        if (wxDir::Exists(path))
        {
            // wxDir::Exists follows links, so a linked folder gets this far; entering it could
            // lead back up the tree.
            if (!name.Contains(wxT(".")) && !BatchPlanIsLink(path))
                folders.push_back(name);
        }
        else if (!name.BeforeLast('.').empty() && BatchPlanIsTextFile(name.AfterLast('.')))
            files.push_back(name);   // a name that is only ".txt" has no stem to name the data file
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());

    // Stems are counted before any target is named, so that both files of a pair carry their
    // extension: a.csv, a.txt and b.txt become a_csv, a_txt and b.
    std::map<wxString, int> stems;
    for (const wxString& file : files)
        ++stems[file.BeforeLast('.')];
    for (const wxString& file : files)
    {
        const wxString stem = file.BeforeLast('.');
        wxString base = stem;
        if (stems[stem] > 1)
            base << wxT("_") << file.AfterLast('.');
        plan.push_back({folder + wxFileName::GetPathSeparator() + file,
                        output + wxFileName::GetPathSeparator() + base});
    }
    for (const wxString& sub : folders)
        BatchPlanFolder(folder + wxFileName::GetPathSeparator() + sub, output + wxFileName::GetPathSeparator() + sub,
                        depth + 1, plan);
}
} // namespace

std::vector<SBatchImportFile> PlanBatchImport(const wxString& source_folder, const wxString& output_folder)
{
    std::vector<SBatchImportFile> plan;
    if (source_folder.empty() || output_folder.empty())
        return plan;
    // DirName takes the whole string as a folder; otherwise its last part could be split off as a
    // file name.
    wxFileName source = wxFileName::DirName(source_folder);
    wxFileName output = wxFileName::DirName(output_folder);
    source.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    output.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    BatchPlanFolder(source.GetPath(), output.GetPath(), 0, plan);
    return plan;
}

wxString FreeDataFilePath(const wxString& target_base)
{
    if (target_base.empty())
        return wxString();
    for (int copy = 1; copy <= BATCH_PLAN_MAX_COPIES; ++copy)
    {
        const wxString path =
            copy == 1 ? target_base + wxT(".kymdata") : wxString::Format(wxT("%s (%d).kymdata"), target_base, copy);
        // Nothing is reserved here: the same base gives the same name until something exists under
        // it.
        if (!wxFileName::Exists(path, wxFILE_EXISTS_ANY))
            return path;
    }
    return wxString();
}
