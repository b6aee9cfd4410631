#pragma once
// What the MU5 recorders' driver asks of the person at the computer: the keys
// held while a recorder is identified, the progress windows of the wireless
// link wait and of firmware updates, and its questions and messages. Windows
// open only on the GUI thread and not in an unattended run; elsewhere nothing
// is held, progress goes to the log and questions are answered No.
#include "devices/mu5/kymMU5Device.h"

#include <memory>

class wxProgressDialog;

class CMu5DeviceHost : public IMu5Host
{
public:
    explicit CMu5DeviceHost(bool unattended);
    ~CMu5DeviceHost() override;
    CMu5DeviceHost(const CMu5DeviceHost&) = delete;
    CMu5DeviceHost& operator=(const CMu5DeviceHost&) = delete;

    bool IsKeyHeld(EKey key) override;
    void Wait(int milliseconds) override;
    void ProgressOpen(const wxString& title, const wxString& message, int maximum, bool canCancel) override;
    bool ProgressUpdate(int value, const wxString& message) override;
    void ProgressClose() override;
    EAnswer AskYesNoCancel(const wxString& text, const wxString& caption) override;
    void ShowMessage(const wxString& text, const wxString& caption) override;
    void LogMessage(const wxString& text) override;

private:
    bool CanAsk() const;

    bool m_unattended;
    std::unique_ptr<wxProgressDialog> m_progress;
};
