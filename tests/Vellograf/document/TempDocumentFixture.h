#pragma once
// A document in a temporary working folder, without a recorder, whose UI keeps
// the messages shown to the user.
#include "document/VgfDocument.h"

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

// Answers the document's start-up questions as an unattended run would and
// keeps its messages for the test to read.
class CMessageKeepingUi : public IVgfDocumentUi
{
public:
    ERecoverAnswer AskTryRecoverData() override { return ERecoverAnswer::No; }
    wxString ChooseWorkingFolder(const wxString&) override { return {}; }
    bool UpdateRecoveryProgress(int, const wxString&) override { return true; }
    void EndRecoveryProgress() override {}
    int ChooseRecoveryAction(int) override { return 2; }
    void ShowMessage(const wxString& text) override { messages.push_back(text); }
    std::vector<wxString> messages;
};

class CTempDocumentFixture : public ::testing::Test
{
protected:
    using CMessageUi = CMessageKeepingUi;

    void SetUp() override
    {
        m_env.emplace("VGF_WORKING_FOLDER", (m_dir.Path() / "work").string());
        m_doc = std::make_unique<CVgfDocument>();
        m_doc->SetUi(&m_ui);
        m_doc->Initialize();
    }
    void TearDown() override
    {
        m_doc.reset();
        m_env.reset();
    }
    CDataModule& Module() { return m_doc->GetDataModule(); }

    CTempDir m_dir;
    std::optional<CScopedEnv> m_env;
    CMessageUi m_ui;
    std::unique_ptr<CVgfDocument> m_doc;
};
