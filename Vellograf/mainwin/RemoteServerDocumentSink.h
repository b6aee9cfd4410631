#pragma once
// Connects the remote-control server to the document: marks go through
// CVgfDocument::AddMarkAt, the recording state, rate and current sample come
// from its data module. The status line belongs to the frame, which sets the
// function that shows a text there.
#include "mainwin/RemoteServer.h"

#include <functional>

class CVgfDocument;

class CRemoteServerDocumentSink : public IRemoteServerSink
{
public:
    explicit CRemoteServerDocumentSink(CVgfDocument& document) : m_document(document) {}

    void SetStatusFunction(std::function<void(const wxString&)> show) { m_show_status = std::move(show); }

    void ShowStatusText(const wxString& text) override;
    bool IsRecording() override;
    double GetSamplingRate() override;
    int32_t GetCurrentSample() override;
    int32_t GetRecorderLatency() override;
    wxDateTime GetRecordingBlockStartTime() override;
    bool CanAddMarkNow() override;
    int AddMarkAt(const wxString& text, int channel, int position, int kind) override;

private:
    CVgfDocument& m_document;
    std::function<void(const wxString&)> m_show_status;
};
