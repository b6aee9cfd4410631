#pragma once
// A temporary document with a simulated KYM366 (stepped clock) that records
// analog input, output and digital input.
#include "TempDocumentFixture.h"

#include "acquisition/AcquisitionModule.h"
#include "kymBase/datamodule/RecordingOracle.h"
#include "support/SimulatedUsb.h"

#include <wx/log.h>

#include <string>

class CRecordedDocumentFixture : public CTempDocumentFixture
{
protected:
    void SetUp() override
    {
        CTempDocumentFixture::SetUp();
        ASSERT_EQ(Module().Reset(), 0);
        // No keep-awake request goes to the system bus from a test.
        m_doc->GetSleepInhibitor().SetTakeFunctionForTesting(
            [](const wxString&, const wxString&, wxString&) { return -1; });
    }

    void TearDown() override
    {
        if (m_doc)
            m_doc->Stop();
        CTempDocumentFixture::TearDown();
        m_usb.reset();
    }

    void PlugRecorder()
    {
        static int run = 0;
        m_usb = std::make_unique<CScopedSimulatedUsb>("kym366:serial=2021D77E4D" + std::to_string(++run) +
                                                      "F5,clock=manual");
        ASSERT_EQ(m_usb->Recorders().size(), 1u);
        wxArrayString lines;
        ASSERT_EQ(m_doc->FindHardware(lines, 1), 1);
        recording_oracle::SelectThreeChannels(Module().GetAcquisitionSettings(), 1000.0);
    }

    void StartRecording()
    {
        ASSERT_EQ(m_doc->Start(RECORD_TO_FILE, wxString()), 0);
        ASSERT_TRUE(Module().IsAcquiring());
    }

    // Records the given seconds at 1000 samples per second, stops, and shows all
    // of it from the start.
    void RecordAndShowSeconds(int seconds)
    {
        ASSERT_NO_FATAL_FAILURE(StartRecording());
        m_usb->Recorders().front()->AdvanceClock(static_cast<uint64_t>(seconds) * 1000 * 1000);
        ASSERT_TRUE(recording_oracle::WaitFor([&] { return Module().GetRecordedPointCount() >= seconds * 1000; }));
        ASSERT_EQ(m_doc->Stop(), 0);
        m_doc->SetDisplayStartTime(0.0);
        ASSERT_EQ(m_doc->SetDisplayTime(seconds), 0);
    }

    // One second of the recorder's clock, and the worker has taken it in.
    void RecordOneSecond()
    {
        m_usb->Recorders().front()->AdvanceClock(1000 * 1000);
        ASSERT_TRUE(recording_oracle::WaitFor([&] { return Module().GetRecordedPointCount() >= 1000; }));
    }

    // One recorded block of a second from a freshly plugged recorder, stopped.
    void RecordOneBlock()
    {
        PlugRecorder();
        // The display channels of the recorded channels.
        ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
        StartRecording();
        RecordOneSecond();
        ASSERT_EQ(m_doc->Stop(), 0);
        ASSERT_EQ(Module().GetBlockList().size(), 1u);
    }

    wxLogNull m_no_log;
    std::unique_ptr<CScopedSimulatedUsb> m_usb;
};
