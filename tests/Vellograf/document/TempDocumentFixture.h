#pragma once
// A document in a temporary working folder, without a recorder, whose UI keeps
// the messages shown to the user.
#include "document/VgfDocument.h"

#include "support/ScopedEnv.h"
#include "support/SimulatedUsb.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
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

// The same with simulated recorders plugged in first (`entry` as VGF_SIMULATED_USB
// takes it) and the document reset; a recording still running stops before the
// document goes.
class CRecorderDocumentFixture : public CTempDocumentFixture
{
protected:
    explicit CRecorderDocumentFixture(std::string entry) : m_entry(std::move(entry)) {}

    void SetUp() override
    {
        m_usb = std::make_unique<CScopedSimulatedUsb>(m_entry);
        CTempDocumentFixture::SetUp();
        ASSERT_EQ(Module().Reset(), 0);
    }
    void TearDown() override
    {
        if (m_doc)
            Module().Stop(false);
        CTempDocumentFixture::TearDown();
        m_usb.reset();
    }

    std::unique_ptr<CScopedSimulatedUsb> m_usb;

private:
    std::string m_entry;
};
