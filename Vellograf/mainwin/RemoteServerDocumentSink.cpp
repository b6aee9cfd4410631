/*
 * Answers the remote server's questions by forwarding each one to the document or its data module
 * at the moment of the call; nothing is cached, so successive answers can differ while a recording
 * runs.
 */
#include "mainwin/RemoteServerDocumentSink.h"

#include "document/VgfDocument.h"

void CRemoteServerDocumentSink::ShowStatusText(const wxString& text)
{
    // Calling an empty std::function throws, so texts shown before SetStatusFunction are dropped.
    if (m_show_status)
        m_show_status(text);
}

bool CRemoteServerDocumentSink::IsRecording()
{
    // Recording to file; a preview, a start delay and a stop under way do not count.
    const int state = m_document.GetDataModule().GetRecordState();
    return (state & RECORD_ACQUIRING) != 0 && (state & RECORD_TO_FILE) != 0 &&
           (state & (RECORD_STOP_REQUESTED | RECORD_START_DELAY)) == 0;
}

double CRemoteServerDocumentSink::GetSamplingRate() { return m_document.GetSamplingRate(); }

int32_t CRemoteServerDocumentSink::GetCurrentSample() { return m_document.GetDataModule().GetRecordedPointCount(); }

int32_t CRemoteServerDocumentSink::GetRecorderLatency()
{
    const COnlineBlock* block = m_document.GetDataModule().GetRecordingBlock();
    return block != nullptr ? block->GetDeviceLatency() : 0;
}

wxDateTime CRemoteServerDocumentSink::GetRecordingBlockStartTime()
{
    // Without a recording block the result is an invalid wxDateTime, for which RemoteSampleAt
    // gives no sample.
    const COnlineBlock* block = m_document.GetDataModule().GetRecordingBlock();
    return block != nullptr ? block->GetStartTime() : wxDateTime();
}

bool CRemoteServerDocumentSink::CanAddMarkNow() { return m_document.GetDataModule().IsMarkSlotFree(); }

int CRemoteServerDocumentSink::AddMarkAt(const wxString& text, int channel, int position, int kind)
{
    return m_document.AddMarkAt(text, channel, position, kind);
}
