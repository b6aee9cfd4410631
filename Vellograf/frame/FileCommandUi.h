#pragma once
// The questions and file choosers of the frame's file commands. The frame shows
// the real dialogs unless a replacement is set (tests answer them directly).
#include <wx/string.h>

#include <vector>

class wxWindow;
struct SEDFSignalSummary;

// Kinds of file the frame opens, decided by the first of "kymdata", "kymset",
// "kymply", "kymseq", "kyd" (and "edf", imported elsewhere) found in the
// extension, case-sensitively.
enum class EFileKind
{
    None,
    Data,       // "kymdata"
    Settings,   // "kymset"
    Playback,   // "kymply"
    Sequence,   // "kymseq"
    Version1,   // "kyd"
    Edf         // "edf"
};

// The kind of a file by its extension (the part after the last dot of the name).
EFileKind FileKindOfPath(const wxString& path);

// The answer to "Would you like to Save the Current File?".
enum class ESaveAnswer
{
    Yes,
    No,
    Cancel
};

class IFileCommandUi
{
public:
    virtual ~IFileCommandUi() = default;
    // The save question; Cancel is offered whenever the asking command can stop.
    virtual ESaveAnswer AskSaveChanges(wxWindow* parent) = 0;
    // The Open dialog ("Choose a file", file must exist): the chosen full path,
    // empty when cancelled.
    virtual wxString ChooseFileToOpen(wxWindow* parent, const wxString& folder, const wxString& filter) = 0;
    // The Save As dialog (confirms overwriting): the chosen full path, empty when
    // cancelled; filter_index receives the chosen filter entry.
    virtual wxString ChooseFileToSave(wxWindow* parent, const wxString& folder, const wxString& default_name,
                                      const wxString& filter, int& filter_index) = 0;
    // Tells that a file was refused and why (a message box with an OK button).
    virtual void ShowFileRefused(wxWindow* parent, const wxString& message, const wxString& caption);
    // A question of an import (a message box with the style's buttons): wxID_YES,
    // wxID_NO or wxID_CANCEL. A null parent centres it on the screen.
    virtual int AskImportQuestion(wxWindow* parent, const wxString& message, const wxString& caption, long style);
    // The signals to import of a recording that holds more than a document does
    // (`limit`), the first ones offered ticked: false when the user cancels, else
    // `chosen` holds the file's indexes ticked (the signal choice dialog).
    virtual bool ChooseImportSignals(wxWindow* parent, const wxString& path,
                                     const std::vector<SEDFSignalSummary>& signals, int limit,
                                     std::vector<int>& chosen);
    // The Export dialog: like Save As with its own message, starting in the folder;
    // filter_index comes in as the entry shown first and goes out as the chosen one.
    virtual wxString ChooseFileToExport(wxWindow* parent, const wxString& message, const wxString& folder,
                                        const wxString& default_name, const wxString& filter, int& filter_index)
    {
        (void)message;
        return ChooseFileToSave(parent, folder, default_name, filter, filter_index);
    }
};
