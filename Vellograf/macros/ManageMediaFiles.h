#pragma once
// "Manage Media Files": copies pictures, videos and sounds into the current
// document's media folder, where the Image & Media steps of macros find them,
// deletes them from it, and writes the list of their names to a file. The
// document's media file list is refilled after every import and delete.
#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/intl.h>

class CVgfDocument;
class wxListBox;

class CManageMediaFiles : public wxDialog
{
    wxDECLARE_DYNAMIC_CLASS(CManageMediaFiles);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 10000,
        ID_LIST = 10001,
        ID_IMPORT = 10002,
        ID_DELETE = 10003,
        ID_SAVE_NAMES = 10004
    };
    static constexpr long DEFAULT_STYLE = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL;

    CManageMediaFiles();
    // The size is multiplied by the user-interface scale factor. The document
    // is the application's when none is given.
    CManageMediaFiles(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = _("Manage Media Files"),
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                      long style = DEFAULT_STYLE, CVgfDocument* document = nullptr);
    bool Create(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = _("Manage Media Files"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = DEFAULT_STYLE, CVgfDocument* document = nullptr);
    void Init();
    void CreateControls();

    void OnImportFiles(wxCommandEvent& event);
    void OnDeleteSelectedFiles(wxCommandEvent& event);
    void OnSaveMediaFilenames(wxCommandEvent& event);

    // What the three buttons do once the user has chosen.
    // Copies each existing file into the media folder under its own name,
    // asking before it replaces a file there; a name that cannot be a media
    // file's, or a copy that fails, is reported and the rest go on. Returns
    // how many files are now in the folder as chosen.
    int ImportFiles(const wxArrayString& paths);
    // Removes the named files of the media folder (names of the list; one
    // that is not a plain name of that folder is refused).
    void DeleteFiles(const wxArrayString& names);
    // Writes the media file list, one name and CR LF a line, replacing the
    // file only once it is written whole. "Filename saved to file." on
    // success, else an error naming the file; returns which.
    bool SaveMediaFilenames(const wxString& path);

    // The files the imports of this dialog brought in, so that its opener
    // tells of new media files only when there are some.
    int GetImportedCount() const { return m_imported; }

    wxListBox* m_list;

private:
    // The document's media file list read again from the folder, and shown.
    void RefillList();
    void ReportFailure(const wxString& text, const wxString& name, const wxString& reason);

    CVgfDocument* m_document;
    int m_imported;
};
