/*
 * Lets a test run CkymMU5Device without a screen, a keyboard or real delays. Constructing a
 * CMu5TestHost installs it through a static setter, so it has to exist before the device under
 * test is built. The driver then calls the overrides, which answer from the public fields and
 * store what they were told there, and the test reads those fields back. Mu5Sent serves the
 * recorder's side by filtering its transfer log.
 */
#pragma once
// The MU5 driver's host for tests: keys held as the test says, waits that only
// add up, progress and messages recorded, questions answered as the test says.
#include "devices/mu5/kymMU5Device.h"
#include "platform/usb/SimulatedMu5Recorder.h"

#include <set>
#include <string>
#include <vector>

class CMu5TestHost : public IMu5Host
{
public:
    CMu5TestHost() { CkymMU5Device::SetHost(this); }
    ~CMu5TestHost() override
    {
        // Both settings are static and outlive this object: left in place, they would give the
        // next test a dangling host and this test's dfu-util path.
        CkymMU5Device::SetHost(nullptr);
        CkymMU5Device::SetDfuUtilForTesting(wxString());
    }
    CMu5TestHost(const CMu5TestHost&) = delete;
    CMu5TestHost& operator=(const CMu5TestHost&) = delete;

    bool IsKeyHeld(EKey key) override { return m_keys.count(key) != 0; }
    void Wait(int milliseconds) override { m_waited += milliseconds; }
    void ProgressOpen(const wxString& title, const wxString& message, int, bool) override
    {
        ++m_progress_opened;
        m_progress.push_back(title + wxS("|") + message);
    }
    bool ProgressUpdate(int value, const wxString& message) override
    {
        ++m_updates;
        m_progress_values.push_back(value);
        m_progress.push_back(message);
        // The count is raised first, so with m_cancel_after at 10 updates 1 to 10 return true and
        // the 11th cancels. A negative value never cancels.
        return m_cancel_after < 0 || m_updates <= m_cancel_after;
    }
    void ProgressClose() override { ++m_progress_closed; }
    EAnswer AskYesNoCancel(const wxString& text, const wxString&) override
    {
        m_questions.push_back(text);
        return m_answer;
    }
    void ShowMessage(const wxString& text, const wxString&) override { m_messages.push_back(text); }
    void LogMessage(const wxString& text) override { m_log.push_back(text); }

    std::set<EKey> m_keys;
    long long m_waited = 0;
    int m_progress_opened = 0;
    int m_progress_closed = 0;
    int m_updates = 0;
    int m_cancel_after = -1;
    std::vector<int> m_progress_values;
    std::vector<wxString> m_progress;
    EAnswer m_answer = EAnswer::Yes;
    std::vector<wxString> m_questions;
    std::vector<wxString> m_messages;
    std::vector<wxString> m_log;
};

// Host-to-device requests of one code the recorder kept, in order.
inline std::vector<Mu5Transfer> Mu5Sent(const CSimulatedMu5Recorder& recorder, uint8_t code)
{
    std::vector<Mu5Transfer> out;
    for (const auto& t : recorder.GetTransfers())
        if (t.setup.request == code)
            out.push_back(t);
    return out;
}
