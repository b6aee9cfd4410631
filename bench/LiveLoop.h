#pragma once
// Pieces of the live-display benchmarks: the document's start-up questions
// answered as an unattended run would (messages to the terminal), and the
// toolkit's own event loop run for a time with a timer calling back, as the
// program's main loop runs (idle events only when the queue is empty).
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"

#include <wx/evtloop.h>
#include <wx/timer.h>

#include <cstdio>
#include <functional>
#include <memory>

class CQuietDocumentUi : public IVgfDocumentUi
{
public:
    ERecoverAnswer AskTryRecoverData() override { return ERecoverAnswer::No; }
    wxString ChooseWorkingFolder(const wxString&) override { return {}; }
    bool UpdateRecoveryProgress(int, const wxString&) override { return true; }
    void EndRecoveryProgress() override {}
    int ChooseRecoveryAction(int) override { return 2; }
    void ShowMessage(const wxString& text) override { std::fprintf(stderr, "%s\n", text.utf8_str().data()); }
};

// A fresh document on the recorder that the simulated USB has plugged in; none
// when exactly one recorder was not found.
inline std::unique_ptr<CVgfDocument> OpenRecorderDocument(IVgfDocumentUi& ui)
{
    auto doc = std::make_unique<CVgfDocument>();
    doc->SetUi(&ui);
    doc->Initialize();
    doc->GetDataModule().Reset();
    wxArrayString lines;
    if (doc->FindHardware(lines, 1) != 1)
        return nullptr;
    return doc;
}

// A timer that calls a function.
class CCallTimer : public wxTimer
{
public:
    explicit CCallTimer(std::function<void()> call) : m_call(std::move(call)) {}
    void Notify() override { m_call(); }

private:
    std::function<void()> m_call;
};

// Runs the event loop for the time, calling `tick` every `periodMs`.
inline void PumpFor(double seconds, int periodMs, const std::function<void()>& tick)
{
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    CCallTimer ticker(tick);
    CCallTimer end([&loop] { loop.Exit(); });
    ticker.Start(periodMs);
    end.StartOnce(static_cast<int>(seconds * 1000.0));
    loop.Run();
    ticker.Stop();
}
