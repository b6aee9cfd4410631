// The USB transport against simulated recorders plugged in through the
// environment variable, as discovery sees them: identification, vendor
// requests, streaming into the receive ring on a stepped clock, the ring's
// wrap-around and large counts, overrun, and injected faults.
#include "acquisition/USB.h"
#include "foundation/SampleStore.h"
#include "platform/usb/SimulatedClassicRecorder.h"
#include "platform/usb/SimulatedKym769Recorder.h"
#include "platform/usb/SimulatedKym9xxRecorder.h"
#include "platform/usb/SimulatedUsbRegistry.h"

#include "support/SimulatedUsb.h"
#include "support/TempDir.h"
#include "support/UsbRequestLog.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace USBTestFile
{

namespace {

constexpr const char* KYM366_SERIAL = "2021B55N123F5";

class USBTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Plug(std::string("kym366:serial=") + KYM366_SERIAL + ",clock=manual;kym366p:firmware=3,clock=manual");
    }

    void Plug(const std::string& text)
    {
        auto backend = m_usb.Plug(text);
        ASSERT_TRUE(backend);
        m_recorders = m_usb.Recorders();
    }

    CSimulatedClassicRecorder& Kym366() { return static_cast<CSimulatedClassicRecorder&>(*m_recorders.at(0)); }

    // Sets the recorder sampling as a KYM366 pre-start does: analog input 0,
    // the recorded output and digital input 0 at 10000 sub-frames/s.
    void StartSampling(CUSB& usb, uint16_t channelWord = 3)
    {
        uint8_t reply[8];
        ASSERT_EQ(17, usb.OpenDevice(KYM_USB_VENDOR_ID, 0));
        ASSERT_TRUE(usb.UsbVendorCmdRead(1, channelWord, 1, 8, reply));
        ASSERT_TRUE(usb.UsbVendorCmdRead(2, 0, 0xFFED, 8, reply));
        ASSERT_TRUE(Kym366().IsStreaming());
    }

    // The bytes of sub-frames [first, first + count).
    std::vector<uint8_t> Expected(uint64_t first, uint64_t count)
    {
        std::vector<uint8_t> bytes;
        for (uint64_t i = first; i < first + count; ++i)
        {
            const auto subFrame = Kym366().GetSubFrame(i);
            bytes.insert(bytes.end(), subFrame.begin(), subFrame.end());
        }
        return bytes;
    }

    // Counts USB_EVT_ERROR events that reach the transport.
    void CountErrors(CUSB& usb)
    {
        usb.Bind(USB_EVT_ERROR, [this](wxCommandEvent& event) {
            ++m_errorEvents;
            m_errorEventId = event.GetId();
        });
    }

    std::vector<std::shared_ptr<CSimulatedUsbRecorder>> m_recorders;
    int m_errorEvents = 0;
    int m_errorEventId = 0;

private:
    CScopedSimulatedUsb m_usb;
};

} // namespace

TEST_F(USBTest, DiscoveryFindsThePluggedInRecordersByIndex)
{
    CUSB usb;
    EXPECT_EQ(17, usb.FindUsbDev(KYM_USB_VENDOR_ID, 0, false));
    EXPECT_FALSE(usb.IsOpen()); // not kept open
    EXPECT_EQ(0, usb.GetDeviceIndex());
    EXPECT_EQ(30, usb.FindUsbDev(KYM_USB_VENDOR_ID, 1, false));
    EXPECT_EQ(-1, usb.FindUsbDev(KYM_USB_VENDOR_ID, 2, false));
    EXPECT_EQ(-1, usb.FindUsbDev(KYM_USB_VENDOR_ID, -1, false));
    EXPECT_EQ(-1, usb.FindUsbDev(0x0403, 0, false)); // another maker's vendor id

    EXPECT_EQ(17, usb.OpenDevice(KYM_USB_VENDOR_ID, 0));
    EXPECT_TRUE(usb.IsOpen());
    EXPECT_EQ(0x81, usb.GetInPipe());
    EXPECT_EQ(0x02, usb.GetOutPipe());
    EXPECT_TRUE(usb.CloseUsbDev());
    EXPECT_FALSE(usb.IsOpen());

    // A recorder that is unplugged is no longer found at its index.
    m_recorders[0]->Disconnect();
    EXPECT_EQ(30, usb.FindUsbDev(KYM_USB_VENDOR_ID, 0, false));
}

TEST_F(USBTest, IdentificationBlockArrivesByteForByte)
{
    CUSB usb;
    ASSERT_EQ(17, usb.OpenDevice(KYM_USB_VENDOR_ID, 0));
    uint8_t block[64];
    std::fill(std::begin(block), std::end(block), 0xAA);
    ASSERT_TRUE(usb.UsbVendorCmdRead(0, 0x0BF0, 0, 64, block));

    // Serial characters at bytes 4, 6, ..., 28 (low byte of each unit), every other byte 0.
    uint8_t expected[64] = {};
    for (int i = 0; i < 13; ++i)
        expected[4 + 2 * i] = static_cast<uint8_t>(KYM366_SERIAL[i]);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(expected[i], block[i]) << "byte " << i;

    const auto log = Kym366().GetRequestLog();
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(0xC0, log[0].requestType);
    EXPECT_EQ(0, log[0].request);
    EXPECT_EQ(0x0BF0, log[0].value);
    EXPECT_EQ(0, log[0].index);
    EXPECT_EQ(64, log[0].length);
}

TEST_F(USBTest, VendorRequestsGoOutInOrderAndOpenTheRecorderOnDemand)
{
    CUSB usb;
    ASSERT_EQ(17, usb.FindUsbDev(KYM_USB_VENDOR_ID, 0, false)); // found, then closed again
    ASSERT_FALSE(usb.IsOpen());

    // A KYM366 pre-start with reply length 8: stop, input mode, channels, timer, sync mode.
    const UsbSetupPacket sequence[] = {
        {0xC0, 3, 0x8000, 0x8000, 8}, {0xC0, 11, 3, 0x34, 8}, {0xC0, 1, 0x0003, 0x0001, 8},
        {0xC0, 2, 0, 0xFFED, 8},      {0xC0, 4, 0, 0, 8},
    };
    for (const auto& request : sequence)
    {
        uint8_t reply[8];
        ASSERT_TRUE(usb.UsbVendorCmdRead(request.request, request.value, request.index, request.length, reply));
    }
    EXPECT_TRUE(usb.IsOpen());

    const auto log = Kym366().GetRequestLog();
    ASSERT_EQ(std::size(sequence), log.size());
    for (size_t i = 0; i < log.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(sequence[i].requestType, log[i].requestType);
        EXPECT_EQ(sequence[i].request, log[i].request);
        EXPECT_EQ(sequence[i].value, log[i].value);
        EXPECT_EQ(sequence[i].index, log[i].index);
        EXPECT_EQ(sequence[i].length, log[i].length);
    }
    EXPECT_EQ(3, Kym366().GetLowPassIndex());
    EXPECT_EQ(0x34, Kym366().GetGainHighPassWord());
    EXPECT_EQ(0xFFED, Kym366().GetTimerWord());
    EXPECT_DOUBLE_EQ(10000.0, Kym366().GetSubFrameRate());
    EXPECT_EQ(6u, Kym366().GetSubFrameBytes());

    // Host-to-device requests carry type 0x40; a missing transferred count with a length is refused.
    const uint8_t payload[2] = {7, 9};
    uint8_t scratch[2];
    EXPECT_FALSE(usb.UsbVendorCmdWrite(5, 1, 0, 2, payload)); // the classic family refuses OUT requests
    EXPECT_EQ(0x40, Kym366().GetRequestLog().back().requestType);
    EXPECT_FALSE(usb.UsbVendorCmdTransfer(0, 0x0BF0, 0, 2, scratch, nullptr));
    uint32_t moved = 0;
    EXPECT_TRUE(usb.UsbVendorCmdTransfer(0, 0x0BF0, 0, 2, scratch, &moved));
    EXPECT_EQ(2u, moved);
}

TEST_F(USBTest, OnDemandOpenRefusesAnotherRecorderAtTheSameIndex)
{
    CUSB usb;
    ASSERT_EQ(17, usb.FindUsbDev(KYM_USB_VENDOR_ID, 0, false));
    // The KYM366 goes away; the KYM366P now answers at index 0.
    m_recorders[0]->Disconnect();
    uint8_t reply[8];
    EXPECT_FALSE(usb.UsbVendorCmdRead(3, 0x7FFF, 0, 8, reply));
    EXPECT_FALSE(usb.UsbVendorCmdRead(3, 0x7FFF, 0, 8, reply));
    EXPECT_FALSE(usb.IsOpen());
    EXPECT_EQ(17, usb.GetModel());
    EXPECT_TRUE(m_recorders[1]->GetRequestLog().empty());
}

TEST_F(USBTest, StreamsFramesOfASteppedClockIntoTheRing)
{
    CUSB usb;
    StartSampling(usb);
    usb.SetFrameBytes(6);
    ASSERT_EQ(0, usb.StartRecordingDataFromDevice(20000, 0));
    EXPECT_EQ(128, usb.GetChunk());
    EXPECT_EQ(128 / 6, CUSB::GetPublishedFramesPerRead());

    // Nothing sampled yet: the reader waits in its read and nothing arrives.
    ASSERT_TRUE(WaitUntil([&] { return Kym366().GetWaitingReads() > 0; }));
    EXPECT_EQ(0, usb.GetBytesAvailable());

    Kym366().AdvanceClock(10000); // 10 ms: 100 sub-frames of 6 bytes
    ASSERT_TRUE(WaitUntil([&] { return usb.GetBytesAvailable() == 600; }));
    std::vector<uint8_t> got(600);
    ASSERT_EQ(0, usb.ReadBuffer(got.data(), 600));
    EXPECT_EQ(Expected(0, 100), got);

    Kym366().AdvanceClock(5000);
    ASSERT_TRUE(WaitUntil([&] { return usb.GetBytesAvailable() == 300; }));
    got.resize(300);
    ASSERT_EQ(0, usb.ReadBuffer(got.data(), 300));
    EXPECT_EQ(Expected(100, 50), got);

    // One byte more than waiting: 20, nothing taken.
    Kym366().AdvanceClock(100);
    ASSERT_TRUE(WaitUntil([&] { return usb.GetBytesAvailable() == 6; }));
    EXPECT_EQ(CUSB::ERROR_NOT_ENOUGH_DATA, usb.ReadBuffer(got.data(), 7));
    EXPECT_EQ(6, usb.GetBytesAvailable());

    uint8_t reply[8];
    EXPECT_TRUE(usb.UsbVendorCmdRead(3, 0x8000, 0x8000, 8, reply)); // requests work while streaming
    CountErrors(usb);
    EXPECT_EQ(0, usb.Stop());
    EXPECT_TRUE(usb.IsThreadDone());
    EXPECT_FALSE(usb.IsRunning());
    EXPECT_TRUE(usb.IsRingGuardIntact());
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_EQ(0, m_errorEvents); // a stop is no error
    EXPECT_EQ(0, usb.GetError());
}

TEST_F(USBTest, TheRingStaysInMemoryWhileARecordingKeepsLargeStoresInFiles)
{
    // A recording sets its buffer folder for large stores; the ring, written round
    // and round, must not become one of them (its file would go to the disk and be
    // read back as the reader came round).
    CTempDir folder;
    CSampleStore::SetSpillFolder(folder.Str());
    const uint64_t before = CSampleStore::SpillBytes();
    CUSB usb;
    StartSampling(usb);
    usb.SetFrameBytes(6);
    ASSERT_EQ(0, usb.StartRecordingDataFromDevice(20000, 0));
    EXPECT_EQ(CSampleStore::SpillBytes(), before);
    Kym366().AdvanceClock(10000);
    ASSERT_TRUE(WaitUntil([&] { return usb.GetBytesAvailable() == 600; }));
    std::vector<uint8_t> got(600);
    ASSERT_EQ(0, usb.ReadBuffer(got.data(), 600));
    EXPECT_EQ(Expected(0, 100), got);
    EXPECT_EQ(0, usb.Stop());
    CSampleStore::SetSpillFolder("");
}

TEST_F(USBTest, StartOffsetDropsTheHeadOfTheStream)
{
    CUSB usb;
    StartSampling(usb);
    ASSERT_EQ(0, usb.StartRecordingDataFromDevice(20000, 12));
    Kym366().AdvanceClock(1000); // 10 sub-frames, 60 bytes
    ASSERT_TRUE(WaitUntil([&] { return usb.GetReceived() == 60; }));
    EXPECT_EQ(48, usb.GetBytesAvailable());
    std::vector<uint8_t> got(48);
    ASSERT_EQ(0, usb.ReadBuffer(got.data(), 48));
    EXPECT_EQ(Expected(2, 8), got);
    usb.Stop();
}

// The ring across its end and the counts across 2^24, 2^31 and 2^32: the
// counts start just before the boundary, as if that much had streamed.
TEST_F(USBTest, RingKeepsArrivalOrderAcrossWrapAndLargeCounts)
{
    const uint64_t starts[] = {0, (1ull << 24) - 300, (1ull << 31) - 1000, (1ull << 32) - 500, (1ull << 33) + 7};
    for (const uint64_t start : starts)
    {
        SCOPED_TRACE(start);
        Plug(std::string("kym366:serial=") + KYM366_SERIAL + ",clock=manual");
        CUSB usb;
        StartSampling(usb);
        usb.SetStreamCountsForTesting(start);
        ASSERT_EQ(0, usb.StartRecordingDataFromDevice(200000, 0));
        std::vector<uint8_t> all;
        // 3000 bytes arrive in pieces and are read in pieces of another size.
        for (int step = 0; step < 5; ++step)
        {
            Kym366().AdvanceClock(10000);
            const uint64_t target = start + 600 * static_cast<uint64_t>(step + 1);
            ASSERT_TRUE(WaitUntil([&] { return usb.GetReceived() == target; }));
            while (usb.GetBytesAvailable() > 0)
            {
                std::vector<uint8_t> piece(static_cast<size_t>(std::min<int64_t>(usb.GetBytesAvailable(), 251)));
                ASSERT_EQ(0, usb.ReadBuffer(piece.data(), static_cast<uint32_t>(piece.size())));
                all.insert(all.end(), piece.begin(), piece.end());
            }
        }
        EXPECT_EQ(start + 3000, usb.GetConsumed());
        EXPECT_EQ(Expected(0, 500), all);
        EXPECT_EQ(0, usb.Stop());
        EXPECT_FALSE(usb.IsOverrun());
    }
}

TEST_F(USBTest, OverrunOfUnreadDataEndsTheRecordingWithAnError)
{
    CUSB usb;
    CountErrors(usb);
    uint8_t reply[8];
    ASSERT_EQ(17, usb.OpenDevice(KYM_USB_VENDOR_ID, 0));
    ASSERT_TRUE(usb.UsbVendorCmdRead(1, 3, 1, 8, reply));
    ASSERT_TRUE(usb.UsbVendorCmdRead(2, 0, 0, 8, reply)); // 200000 sub-frames/s, 1.2 MB/s
    ASSERT_EQ(0, usb.StartRecordingDataFromDevice(1200000, 0));
    EXPECT_EQ(8192, usb.GetChunk());

    // Nobody reads: after 16 MiB the reader must stop rather than overwrite.
    for (int i = 0; i < 60 && !usb.IsThreadDone(); ++i)
    {
        const uint64_t before = usb.GetReceived();
        Kym366().AdvanceClock(500000);
        WaitUntil([&] { return usb.GetReceived() > before + 500000 || usb.IsThreadDone(); });
    }
    ASSERT_TRUE(WaitUntil([&] { return usb.IsThreadDone(); }));
    EXPECT_TRUE(usb.IsOverrun());
    EXPECT_EQ(CUSB::ERROR_USB, usb.GetError());
    EXPECT_EQ(static_cast<int64_t>(CUSB::RING_BYTES), usb.GetBytesAvailable());

    // What was received is intact: the oldest bytes were not overwritten.
    std::vector<uint8_t> head(600);
    ASSERT_EQ(0, usb.ReadBuffer(head.data(), 600));
    EXPECT_EQ(Expected(0, 100), head);

    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_EQ(1, m_errorEvents);
    EXPECT_EQ(-1, m_errorEventId);
    EXPECT_EQ(0, usb.Stop());
}

TEST_F(USBTest, FailedRequestReportsFailureAndLeavesTheReplyAlone)
{
    CUSB usb;
    ASSERT_EQ(17, usb.OpenDevice(KYM_USB_VENDOR_ID, 0));
    Kym366().FailNextRequests(1, 0);
    uint8_t block[64];
    std::fill(std::begin(block), std::end(block), 0xAA);
    EXPECT_FALSE(usb.UsbVendorCmdRead(0, 0x0BF0, 0, 64, block));
    for (uint8_t b : block)
        EXPECT_EQ(0xAA, b);
    EXPECT_TRUE(usb.UsbVendorCmdRead(0, 0x0BF0, 0, 64, block)); // only the next one failed
    EXPECT_EQ('2', block[4]);
}

TEST_F(USBTest, ShortReadsDeliverOnlyTheBytesThatArrived)
{
    CUSB usb;
    StartSampling(usb);
    // Two short packets, one of them empty, while streaming.
    Kym366().ShortenNextRead(0);
    ASSERT_EQ(0, usb.StartRecordingDataFromDevice(20000, 0));
    // The empty packet came back at once; the next read waits for data.
    ASSERT_TRUE(WaitUntil([&] { return Kym366().GetWaitingReads() > 0; }));
    EXPECT_EQ(0u, usb.GetReceived());
    Kym366().ShortenNextRead(5);
    Kym366().AdvanceClock(2000); // 20 sub-frames, 120 bytes
    ASSERT_TRUE(WaitUntil([&] { return usb.GetReceived() == 120; }));
    std::vector<uint8_t> got(120);
    ASSERT_EQ(0, usb.ReadBuffer(got.data(), 120));
    EXPECT_EQ(Expected(0, 20), got);
    usb.Stop();

    // A synchronous read that comes back short is not a block of data.
    Kym366().AdvanceClock(2000);
    Kym366().ShortenNextRead(10);
    std::vector<uint8_t> buffer(64, 0xEE);
    EXPECT_FALSE(usb.UsbDataReadPipe(64, buffer.data()));
    EXPECT_TRUE(usb.UsbDataReadPipe(30, buffer.data()));
}

TEST_F(USBTest, DisconnectPostsError17AndTheReaderEndsCleanly)
{
    CUSB usb;
    CountErrors(usb);
    StartSampling(usb);
    ASSERT_EQ(0, usb.StartRecordingDataFromDevice(20000, 0));
    Kym366().AdvanceClock(1000);
    ASSERT_TRUE(WaitUntil([&] { return usb.GetReceived() == 60; }));

    Kym366().Disconnect();
    ASSERT_TRUE(WaitUntil([&] { return usb.IsThreadDone(); }));
    EXPECT_FALSE(usb.IsRunning());
    EXPECT_EQ(17, usb.GetError());
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_EQ(1, m_errorEvents);
    EXPECT_EQ(-1, m_errorEventId);

    // What arrived before stays readable; the stop after the error is clean.
    std::vector<uint8_t> got(60);
    EXPECT_EQ(0, usb.ReadBuffer(got.data(), 60));
    EXPECT_EQ(Expected(0, 10), got);
    EXPECT_EQ(0, usb.Stop());
    EXPECT_FALSE(usb.UsbDataReadPipe(6, got.data())); // the recorder is gone
}

TEST_F(USBTest, BulkWritesArePaddedAndQueuedToTheRunningReader)
{
    CUSB usb;
    ASSERT_EQ(17, usb.OpenDevice(KYM_USB_VENDOR_ID, 0));
    const uint8_t block[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_TRUE(usb.UsbDataWritePipe(10, block)); // no reader: written at once
    auto writes = Kym366().GetBulkWrites();
    ASSERT_EQ(1u, writes.size());
    ASSERT_EQ(64u, writes[0].size());
    EXPECT_TRUE(std::equal(block, block + 10, writes[0].begin()));
    EXPECT_TRUE(std::all_of(writes[0].begin() + 10, writes[0].end(), [](uint8_t b) { return b == 0; }));

    Kym366().FailNextBulkWrites(1);
    EXPECT_FALSE(usb.UsbDataWritePipe(10, block));

    // With the reader waiting in a read, the first block is queued, a second
    // one cannot be and is refused rather than silently dropped.
    StartSampling(usb);
    ASSERT_EQ(0, usb.StartRecordingDataFromDevice(20000, 0));
    ASSERT_TRUE(WaitUntil([&] { return Kym366().GetWaitingReads() > 0; }));
    EXPECT_TRUE(usb.UsbDataWritePipe(3, block));
    EXPECT_EQ(1u, usb.GetPending() & 1u);
    EXPECT_FALSE(usb.UsbDataWritePipe(4, block));
    Kym366().AdvanceClock(100); // the read returns, the reader sends the queued block
    ASSERT_TRUE(WaitUntil([&] { return Kym366().GetBulkWrites().size() == 2; }));
    writes = Kym366().GetBulkWrites();
    EXPECT_EQ(64u, writes[1].size());
    EXPECT_EQ(1, writes[1][0]);
    EXPECT_EQ(0, writes[1][3]);
    EXPECT_EQ(0u, usb.GetPending());

    // Synchronous reads do not take the reader's pipe, and claim no data.
    uint8_t buffer[6];
    EXPECT_FALSE(usb.UsbDataReadPipe(6, buffer));
    usb.Stop();
}

TEST_F(USBTest, PauseAndResetRestartBothSidesAtTheRingStart)
{
    CUSB usb;
    StartSampling(usb);
    ASSERT_EQ(0, usb.StartRecordingDataFromDevice(20000, 0));
    Kym366().AdvanceClock(1000);
    ASSERT_TRUE(WaitUntil([&] { return usb.GetReceived() == 60; }));

    // End of a sweep: pause, stop sampling; next sweep: start sampling, reset.
    uint8_t reply[8];
    EXPECT_EQ(0, usb.PauseReading());
    EXPECT_TRUE(usb.UsbVendorCmdRead(3, 0x7FFF, 0, 8, reply));
    EXPECT_TRUE(usb.UsbVendorCmdRead(1, 3, 1, 8, reply));
    usb.ResetBuffer();
    EXPECT_FALSE(usb.IsPaused());
    EXPECT_EQ(0, usb.GetBytesAvailable());
    Kym366().AdvanceClock(500);
    ASSERT_TRUE(WaitUntil([&] { return usb.GetReceived() == 30; }));
    std::vector<uint8_t> got(30);
    ASSERT_EQ(0, usb.ReadBuffer(got.data(), 30));
    EXPECT_EQ(Expected(0, 5), got); // the new sweep's first sub-frames
    usb.Stop();
}

TEST(USBTransport, ReadChunkFollowsTheDataRate)
{
    struct Case
    {
        int bytesPerSecond;
        uint16_t minWriteLen;
        uint16_t chunk;
    };
    const Case cases[] = {
        {0, 64, 128},       {12800, 64, 128},  {25599, 64, 128},   {25600, 64, 256},   {51200, 64, 512},
        {64000, 64, 1024},  {115200, 64, 2048}, {409600, 64, 4096}, {422399, 64, 4096}, {422400, 64, 8192},
        {25600, 512, 512},  {12800, 512, 512}, {51200, 512, 512},  {409600, 512, 4096}, {-5, 64, 128},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.chunk, CUSB::ChooseReadChunk(c.bytesPerSecond, c.minWriteLen))
            << c.bytesPerSecond << " B/s, min write " << c.minWriteLen;
}

TEST(USBTransport, ACopyIsAFreshClosedTransportAndStopWithoutReaderReturns)
{
    CUSB usb;
    usb.SetMinWriteLen(512);
    usb.SetFrameBytes(40);
    const CUSB copy(usb);
    EXPECT_FALSE(copy.IsOpen());
    EXPECT_EQ(64, copy.GetMinWriteLen());
    EXPECT_EQ(0, copy.GetFrameBytes());
    EXPECT_EQ(-1, copy.GetModel());
    EXPECT_EQ(0, usb.Stop());
    EXPECT_TRUE(usb.IsThreadDone());

    // Nothing open: requests, writes and reads fail without touching a device.
    uint8_t buffer[8];
    EXPECT_FALSE(usb.UsbVendorCmdRead(0, 0, 0, 8, buffer));
    EXPECT_FALSE(usb.UsbDataWritePipe(8, buffer));
    EXPECT_FALSE(usb.UsbDataReadPipe(8, buffer));
    EXPECT_EQ(CUSB::ERROR_NOT_ENOUGH_DATA, usb.ReadBuffer(buffer, 1));
}

TEST(USBTransport, ProductTableMapsTheClassicFamily)
{
    ASSERT_NE(nullptr, CUSB::LookUpProduct(0x0109));
    EXPECT_EQ(17, CUSB::LookUpProduct(0x0109)->model);
    EXPECT_EQ(30, CUSB::LookUpProduct(0x0114)->model);
    EXPECT_EQ(31, CUSB::LookUpProduct(0x0115)->model);
    EXPECT_EQ(0x02, CUSB::LookUpProduct(0x0115)->outPipe);
    EXPECT_EQ(nullptr, CUSB::LookUpProduct(0x0001));
}

TEST(USBTransport, ProductTableGivesEachRecorderItsOwnModel)
{
    // The MU5 family's product ids, running and waiting for firmware, as the
    // recorders report them; then every model of the KYM769 and KYM9xx families
    // as their simulated recorders report it.
    std::vector<std::pair<uint16_t, int>> expected = {{0x0203, 47},    {0x0205, 48},    {0x0208, 49},
                                                      {0x0206, 10000}, {0x0207, 10001}, {0x0209, 10002}};
    for (int model : {7, 8, 9, 202, 203, 204, 206})
        expected.emplace_back(CSimulatedKym769Recorder::ProductIdOf(model), model);
    for (int model : {12, 13, 14, 15, 52, 53})
        expected.emplace_back(CSimulatedKym9xxRecorder::ProductIdOf(model), model);
    for (const auto& [productId, model] : expected)
    {
        SCOPED_TRACE(testing::Message() << "product id 0x" << std::hex << productId);
        const UsbProductRow* row = CUSB::LookUpProduct(productId);
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(model, row->model);
    }
}

}  // namespace USBTestFile
