#pragma once
// The document's start-up questions asked with the toolkit's dialogs.
#include "document/VgfDocument.h"

#include <wx/weakref.h>
#include <wx/window.h>

#include <memory>

class wxDialog;
class wxProgressDialog;
class wxSingleChoiceDialog;

class CVgfDocumentDialogs : public IVgfDocumentUi
{
public:
    CVgfDocumentDialogs();
    ~CVgfDocumentDialogs() override;

    // The window the dialogs belong to: the main frame once it exists (none
    // before). The dialogs then stay above it and centre on it.
    void SetParent(wxWindow* parent) { m_parent = parent; }
    wxWindow* GetParent() const { return m_parent.get(); }

    ERecoverAnswer AskTryRecoverData() override;
    bool AskSetFactoryDefaults() override;
    int ChooseLanguage(const wxArrayString& names) override;
    bool IsFactoryResetKeyDown() override;
    wxString ChooseWorkingFolder(const wxString& start) override;
    bool UpdateRecoveryProgress(int percent, const wxString& message) override;
    void EndRecoveryProgress() override;
    int ChooseRecoveryAction(int preselected) override;
    void ShowMessage(const wxString& text) override;
    bool AskPackElsewhere(const wxString& text) override;
    wxString ChooseCrashDataFolder(const wxString& start) override;

    // Makes the list of a single-choice dialog tall and wide enough that every
    // choice shows whole, without scrolling, and fits the dialog around it.
    static void FitChoices(wxSingleChoiceDialog& dialog, const wxArrayString& choices);

protected:
    // Shows the dialog modally and gives the id it ended with.
    virtual int RunModal(wxDialog& dialog);

private:
    wxWeakRef<wxWindow> m_parent;
    std::unique_ptr<wxProgressDialog> m_progress;
};
