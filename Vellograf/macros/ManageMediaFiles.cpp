// The media file manager of the macro page.
#include "macros/ManageMediaFiles.h"
#include "shared/FrameServices.h"

#include "document/VgfDocument.h"
#include "shared/DialogScale.h"
#include "wx/richtextodt/fileutils.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/file.h>

#include <sys/stat.h>

#include <cerrno>

namespace
{
// Runs a dialog that lists the document's media files, copies new ones into its media folder,
// deletes selected ones and exports the names. The button handlers just gather paths or names and
// pass them to ImportFiles, DeleteFiles and SaveMediaFilenames, which do the work. Import and
// delete act on the folder itself, then RefillList has the document read it again, so the list
// follows the disk. The document may be null, which each user of it checks.
const wxString MESSAGE_CAPTION = wxT("Message");

// The same file reached under two names: copying it onto itself would empty it.
bool IsSameFile(const wxString& source, const wxString& destination)
{
    // Device and inode must both match, since inode numbers are unique only within one file
    // system. If either path cannot be examined, for example because the destination does not
    // exist yet, the files count as different.
    struct stat from{}, to{};
    return ::stat(source.fn_str(), &from) == 0 && ::lstat(destination.fn_str(), &to) == 0 &&
           from.st_dev == to.st_dev && from.st_ino == to.st_ino;
}

// 1 for a regular file or a link at the path, 0 for nothing, -1 for
// something else (a folder) that no media file may replace.
int WhatIsAt(const wxString& path)
{
    struct stat info{};
    // lstat looks at a link itself, so a link whose target is gone still counts as 1. A failure of
    // the call is read as nothing being there.
    if (::lstat(path.fn_str(), &info) != 0)
        return 0;
    return S_ISREG(info.st_mode) || S_ISLNK(info.st_mode) ? 1 : -1;
}

wxString BadNameReason()
{
    // Shared by import and delete, which both refuse such names.
    return _("A media file name must not begin with \".\" nor hold \"/\", \"\\\", \":\" or control characters.");
}
}   // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CManageMediaFiles, wxDialog);

wxBEGIN_EVENT_TABLE(CManageMediaFiles, wxDialog)
    EVT_BUTTON(CManageMediaFiles::ID_IMPORT, CManageMediaFiles::OnImportFiles)
    EVT_BUTTON(CManageMediaFiles::ID_DELETE, CManageMediaFiles::OnDeleteSelectedFiles)
    EVT_BUTTON(CManageMediaFiles::ID_SAVE_NAMES, CManageMediaFiles::OnSaveMediaFilenames)
wxEND_EVENT_TABLE()

CManageMediaFiles::CManageMediaFiles()
{
    Init();
}

CManageMediaFiles::CManageMediaFiles(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                     const wxSize& size, long style, CVgfDocument* document)
{
    // Must come before Create, which sets the document and the list that Init resets to null.
    Init();
    // The size is scaled here and not in Create, so a direct caller of Create passes a size that
    // is already scaled.
    Create(parent, id, caption, pos, ScaledDialogSize(size), style, document);
}

bool CManageMediaFiles::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                               const wxSize& size, long style, CVgfDocument* document)
{
    m_document = document;
    // May still be null afterwards; importing then reports an error for each file.
    if (!m_document)
        m_document = IApplicationDocument::Get();
    // Set before the window is created; it keeps the dialog's command events from travelling on to
    // the parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style, wxT("dialog"));
    CreateControls();
    GetSizer()->SetSizeHints(this);
    // Fitting shrinks the dialog to its buttons' width, too narrow for
    // longer file names: it keeps at least the size asked for.
    wxSize shown = GetSize();
    // Raises width and height separately: a fitted 300 x 500 with 400 x 300 asked for becomes 400
    // x 500.
    shown.IncTo(size);
    SetSize(shown);
    Centre(wxBOTH);
    return true;
}

void CManageMediaFiles::Init()
{
    m_list = nullptr;
    m_document = nullptr;
    // Running total over all imports made while the dialog exists.
    m_imported = 0;
}

void CManageMediaFiles::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    const int flags = wxALIGN_CENTER_HORIZONTAL | wxALL;
    top->Add(new wxButton(this, ID_IMPORT, _("Import Files")), 0, flags, 5);
    // Extended selection allows several files to be deleted at once.
    m_list = new wxListBox(this, ID_LIST, wxDefaultPosition, wxSize(-1, ScaledPixels(400)),
                           CVgfDocument::GetMediaFileList(), wxLB_EXTENDED, wxDefaultValidator, wxT("listBox"));
    top->Add(m_list, 1, wxEXPAND | wxALL, 5);
    top->Add(new wxButton(this, ID_DELETE, _("Delete Selected Files")), 0, flags, 5);
    top->Add(new wxButton(this, ID_SAVE_NAMES, _("Save Media Filenames")), 0, flags, 5);
    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->Realize();
    top->Add(buttons, 0, flags, 5);
}

void CManageMediaFiles::RefillList()
{
    // The reload must come first: the names below are read from the document's list, which knows
    // nothing of files just copied or removed. Without a document the list is shown as it is.
    if (m_document)
        m_document->LoadMediaFileLists();
    m_list->Clear();
    const wxArrayString& names = CVgfDocument::GetMediaFileList();
    if (!names.empty())
        m_list->Append(names);
}

void CManageMediaFiles::ReportFailure(const wxString& text, const wxString& name, const wxString& reason)
{
    wxString message = text + wxT(": ") + name;
    // The reason gets a line of its own and is left out when none is known.
    if (!reason.empty())
        message += wxT("\n") + reason;
    wxMessageBox(message, MESSAGE_CAPTION, wxOK | wxICON_ERROR | wxCENTRE, this);
}

void CManageMediaFiles::OnImportFiles(wxCommandEvent&)
{
    wxFileDialog dialog(this, _("Import Media files"), wxEmptyString, wxEmptyString, wxFileSelectorDefaultWildcardStr,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE, wxDefaultPosition, wxDefaultSize,
                        wxT("filedlg"));
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxArrayString paths;
    dialog.GetPaths(paths);
    ImportFiles(paths);
}

// Takes the files one by one; a failure is reported and the rest still get their turn. Returns how
// many are in the media folder as a result, counting files chosen from that folder itself. Of
// three files with one replacement declined, it returns 2.
int CManageMediaFiles::ImportFiles(const wxArrayString& paths)
{
    const wxString copyError = _("Error!: Unable to copy the file");
    if (!m_document)
    {
        for (const wxString& path : paths)
            ReportFailure(copyError, wxFileName(path).GetFullName(), _("No document is open."));
        return 0;
    }
    const wxString folder = m_document->GetMediaFolderPath();
    wxString folderProblem;
    // The folder is made when first needed, with any missing parents. A failure is kept as text
    // and reported with each file it affects, instead of ending the import here.
    if (!wxFileName::DirExists(folder))
    {
        wxLogNull quiet;   // said below, with the files it keeps out
        if (!wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL))
            folderProblem = wxString::Format(_("The media folder %s cannot be created: %s"), folder,
                                             wxSysErrorMsgStr(errno));
    }
    int copied = 0;
    for (const wxString& path : paths)
    {
        // A file removed since it was chosen is passed over.
        if (!wxFileName::FileExists(path))
            continue;
        const wxString name = wxFileName(path).GetFullName();
        // Checked before the name is joined to the folder path.
        if (!CVgfDocument::IsFolderFileName(name))
        {
            ReportFailure(copyError, name, BadNameReason());
            continue;
        }
        if (!folderProblem.empty())
        {
            ReportFailure(copyError, name, folderProblem);
            continue;
        }
        const wxString destination = wxFileName(folder, name).GetFullPath();
        // Has to come before the replace question and the copy, as a file must not be copied onto
        // itself.
        if (IsSameFile(path, destination))
        {
            ++copied;   // chosen from the media folder itself: already there
            continue;
        }
        const int there = WhatIsAt(destination);
        if (there < 0)
        {
            ReportFailure(copyError, name, _("Something that is not a file has that name in the media folder."));
            continue;
        }
        // The question is asked only if something is there; any answer but yes passes the file
        // over without counting it.
        if (there > 0 && wxMessageBox(_("Replacing existing file with new version") + wxT(": ") + name + wxT("?"),
                                      MESSAGE_CAPTION, wxYES_NO | wxICON_QUESTION | wxCENTRE, this) != wxYES)
            continue;
        // Zero means success; any other result is a system error number, turned into text for the
        // message.
        if (const int error = FileUtilities::CopyFileOver(path, destination))
        {
            ReportFailure(copyError, name, wxSysErrorMsgStr(error));
            continue;
        }
        ++copied;
    }
    m_imported += copied;
    // Done even if nothing was copied, so changes made to the folder from elsewhere show up too.
    RefillList();
    return copied;
}

void CManageMediaFiles::OnDeleteSelectedFiles(wxCommandEvent&)
{
    wxArrayInt selected;
    m_list->GetSelections(selected);
    // Indexes are turned into names first, because the names are what identifies the files in the
    // folder.
    wxArrayString names;
    for (int index : selected)
        names.Add(m_list->GetString(static_cast<unsigned>(index)));
    DeleteFiles(names);
}

void CManageMediaFiles::DeleteFiles(const wxArrayString& names)
{
    // Without a document the folder is empty and the loop ends at its first name, deleting
    // nothing.
    const wxString folder = m_document ? m_document->GetMediaFolderPath() : wxString();
    for (const wxString& name : names)
    {
        if (folder.empty())
            break;
        const wxString deleteError = _("Error!: Unable to delete the file");
        // A name holding "/" could lead the joined path out of the media folder, so it is refused
        // before a path is built.
        if (!CVgfDocument::IsFolderFileName(name))
        {
            ReportFailure(deleteError, name, BadNameReason());
            continue;
        }
        const wxString path = wxFileName(folder, name).GetFullPath();
        // Passes over files already gone and anything that is not a file. The check matters
        // because remove() would also delete an empty folder.
        if (WhatIsAt(path) <= 0)
            continue;
        if (::remove(path.fn_str()) != 0)
            ReportFailure(deleteError, name, wxSysErrorMsgStr(errno));
    }
    RefillList();
}

void CManageMediaFiles::OnSaveMediaFilenames(wxCommandEvent&)
{
    // The dialog itself asks before an existing file is replaced; SaveMediaFilenames does not ask
    // again.
    wxFileDialog dialog(this, _("Choose a file"), wxEmptyString, _("Export Media Names"),
                        _("Comma Separated Text File (*.csv)|*.csv"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                        wxDefaultPosition, wxDefaultSize, wxT("filedlg"));
    if (dialog.ShowModal() != wxID_OK)
        return;
    SaveMediaFilenames(dialog.GetPath());
}

bool CManageMediaFiles::SaveMediaFilenames(const wxString& path)
{
    bool written = false;
    int error = 0;
    {
        wxLogNull quiet;   // the failure is said below, with the file's name
        // Writes to a temporary file that takes the target's place on Commit. If a step fails
        // before that, an existing file keeps its old contents.
        wxTempFile file;
        if (file.Open(path))
        {
            bool ok = true;
            for (const wxString& name : CVgfDocument::GetMediaFileList())
            {
                // The length is in bytes, not characters: "é" takes two in UTF-8.
                const wxScopedCharBuffer bytes = name.utf8_str();
                // After the first failed write, ok stays false and the remaining names are
                // skipped.
                ok = ok && file.Write(bytes.data(), bytes.length()) && file.Write("\r\n", 2);
            }
            written = ok && file.Flush() && file.Commit();
        }
        // errno is read inside this block, before the temporary file is cleaned up at its end,
        // which could change the value.
        if (!written)
            error = errno;
    }
    if (!written)
    {
        ReportFailure(_("Error!: Unable to write the file"), path, error ? wxSysErrorMsgStr(error) : wxString());
        return false;
    }
    wxMessageBox(wxT("Filename saved to file."), MESSAGE_CAPTION, wxOK | wxCENTRE, this);
    return true;
}
