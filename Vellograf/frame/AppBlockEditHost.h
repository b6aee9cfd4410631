#pragma once
// The application's side of the data module's block, sweep and artifact editing:
// the cursors come from the shared display state and the questions are the
// toolkit's dialogs over the frame. Unattended runs answer every question with
// its cautious answer and send messages to the log.
#include "datamodule/BlockEditHost.h"

class CDataModule;
class wxWindow;

class CAppBlockEditHost : public CBlockEditHost
{
public:
    // Neither is owned; both outlive the host.
    CAppBlockEditHost(wxWindow* parent, CDataModule& module) : m_parent(parent), m_module(module) {}

    void SetUnattended(bool unattended) { m_unattended = unattended; }
    bool IsUnattended() const { return m_unattended; }

    void GetCursorIndexRange(int& first, int& second) const override;
    float GetDisplayRate() const override;
    void ShowInfo(const wxString& text) override;
    void ShowMessage(const wxString& text, const wxString& caption) override;
    EAnswer AskYesNoCancel(const wxString& text, const wxString& caption) override;
    bool Confirm(const wxString& text, const wxString& caption) override;
    int ChooseOne(const wxString& text, const wxString& caption, const wxArrayString& choices) override;
    bool AskText(const wxString& text, const wxString& caption, wxString& value) override;
    void SetBusy(bool busy) override;

private:
    wxWindow* m_parent;
    CDataModule& m_module;
    bool m_unattended = false;
    int m_busy_depth = 0;
};
