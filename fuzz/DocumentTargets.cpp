#include "DocumentTargets.h"

#include "FuzzSupport.h"

#include "document/VgfDocument.h"

#include <cstdint>
#include <memory>

namespace vgf::fuzz
{
namespace
{
// Answers as an unattended run would; messages are dropped.
class CQuietUi : public IVgfDocumentUi
{
public:
    ERecoverAnswer AskTryRecoverData() override { return ERecoverAnswer::No; }
    wxString ChooseWorkingFolder(const wxString&) override { return {}; }
    bool UpdateRecoveryProgress(int, const wxString&) override { return true; }
    void EndRecoveryProgress() override {}
    int ChooseRecoveryAction(int) override { return 2; }
    void ShowMessage(const wxString&) override {}
};

std::unique_ptr<CVgfDocument> NewDocument(IVgfDocumentUi& ui)
{
    auto document = std::make_unique<CVgfDocument>();
    document->SetUi(&ui);
    document->Initialize();
    return document;
}

// What a refused file must leave as it was.
struct CDocumentPrint
{
    size_t blocks = 0;
    size_t views = 0;
    int32_t currentView = 0;
    double displayTime = 0.0;
    bool operator==(const CDocumentPrint&) const = default;
};

CDocumentPrint PrintOf(CVgfDocument& document)
{
    return {document.GetDataModule().GetBlockList().size(), document.GetViews().size(),
            document.GetDocumentKeys().currentView, document.GetDataModule().GetDisplayTime()};
}
} // namespace

void OpenDocument(const wxString& path)
{
    // One document for the whole run, as the program opens file after file:
    // making a document costs far more than a refused file. It is never
    // destroyed: its shutdown saves the working settings, at exit after
    // statics it needs may be gone.
    static CQuietUi ui;
    static CVgfDocument* const document = NewDocument(ui).release();
    const CDocumentPrint before = PrintOf(*document);
    bool commentMismatch = false;
    if (document->LoadFile(path, &commentMismatch, true, false) != 0 && !(PrintOf(*document) == before))
        Fail("a refused file changed the open document");
}

bool SaveNewDocument(const wxString& path)
{
    CQuietUi ui;
    auto document = NewDocument(ui);
    return document->SaveFile(path, false, true) == 0;
}
} // namespace vgf::fuzz
