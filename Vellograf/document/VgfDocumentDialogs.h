#pragma once
// The document's start-up questions asked with the toolkit's dialogs.
#include "document/VgfDocument.h"

#include <memory>

class wxProgressDialog;

class CVgfDocumentDialogs : public IVgfDocumentUi
{
public:
    CVgfDocumentDialogs();
    ~CVgfDocumentDialogs() override;

    bool AskTryRecoverData() override;
    bool AskSetFactoryDefaults() override;
    int ChooseLanguage(const wxArrayString& names) override;
    bool IsFactoryResetKeyDown() override;
    wxString ChooseWorkingFolder(const wxString& start) override;
    bool UpdateRecoveryProgress(int percent, const wxString& message) override;
    void EndRecoveryProgress() override;
    int ChooseRecoveryAction() override;
    void ShowMessage(const wxString& text) override;

private:
    std::unique_ptr<wxProgressDialog> m_progress;
};
