#pragma once
// Which text files a batch import reads from a folder tree and under which
// names it writes their data files: the output folder repeats the tree, two
// files of one folder that differ only in their extension ("a.txt", "a.csv")
// get different names, and a data file that is already there is never
// written over.
#include <wx/string.h>

#include <vector>

struct SBatchImportFile
{
    wxString source;      // the text file
    wxString target_base; // the data file's path without ".kymdata"
};

// The text files ("txt" or "csv", any case) of the folder and its subfolders,
// each folder's entries in name order. Subfolders whose name holds a dot, and
// links to folders, are not searched. The target of "<sub>/<stem>.<ext>" is
// "<output>/<sub>/<stem>", or "<output>/<sub>/<stem>_<ext>" when another text
// file of the same folder has the same stem. A folder that does not exist or
// cannot be listed gives nothing.
std::vector<SBatchImportFile> PlanBatchImport(const wxString& source_folder, const wxString& output_folder);

// "<base>.kymdata" when no such file (or folder) exists, else the first free of
// "<base> (2).kymdata", "<base> (3).kymdata", ...; empty when none is free up
// to a bound.
wxString FreeDataFilePath(const wxString& target_base);
