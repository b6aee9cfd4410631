// The QV-NIBP blood-pressure sensor against its simulated sensor: the
// reference block's bytes (worked out by hand from the pair, the date and the
// time), the questions of a calibration in their order, the progress it
// shows, the table read into the subject byte for byte, waiting for the
// sensor, abort from the progress window, a sensor that stops answering, a
// calibration that fails and says why, the blocks sent before a recording,
// and the sensor found by the hardware search.
#include "acquisition/AcquisitionModule.h"
#include "devices/ppg/kymPPGDevice.h"
#include "metabolic/Subject.h"
#include "platform/usb/SimulatedQvNibpSensor.h"

#include "support/RecorderDriverFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kymPPGDeviceTestFile
{

namespace {

using Bytes = std::vector<uint8_t>;

// The progress window as the driver drives it; abortAt: the update (1-based)
// at which the user presses abort, 0 for never.
class CProgressRecorder : public IDeviceUserInterface
{
public:
    bool AskYesNo(const wxString&, const wxString&) override { return false; }
    void ShowMessage(const wxString& text, const wxString&) override { m_messages.push_back(text); }
    bool ShowHtmlMessage(const wxString&, const wxString&) override { return false; }
    void BeginProgress(const wxString& title, const wxString& message, int range) override
    {
        m_begun.push_back(title + wxS("|") + message + wxS("|") + wxString::Format(wxS("%d"), range));
    }
    bool UpdateProgress(int value, const wxString& message) override
    {
        m_updates.emplace_back(value, message);
        return m_abort_at == 0 || static_cast<int>(m_updates.size()) < m_abort_at;
    }
    void EndProgress() override { ++m_ended; }

    int m_abort_at = 0;
    std::vector<wxString> m_begun;
    std::vector<std::pair<int, wxString>> m_updates;
    std::vector<wxString> m_messages;
    int m_ended = 0;
};

// The table byte j the simulated sensor is made to hand back: (7 j + 3) mod 256.
uint8_t SensorTableByte(size_t j) { return static_cast<uint8_t>((7 * j + 3) % 256); }

class kymPPGDeviceTest : public CRecorderDriverTest
{
protected:
    void SetUp() override
    {
        Plug("qvnibp:serial=NIBP0001,polls=5");
        CDevice::SetUserInterface(&m_ui);
        CkymPPGDevice::SetClock([this] { return m_now; });
        CkymPPGDevice::SetPause([this](int ms) { m_paused.push_back(ms); });
        m_previous_subject = g_current_subject.exchange(&m_subject);
        m_subject.m_bp_systolic = {123, 140, 150};
        m_subject.m_bp_diastolic = {81, 90, 95};
    }
    void TearDown() override
    {
        g_current_subject.store(m_previous_subject);
        CkymPPGDevice::SetPause({});
        CkymPPGDevice::SetClock({});
        CDevice::SetUserInterface(nullptr);
    }
    CSimulatedQvNibpSensor& Sensor() { return RecorderAt<CSimulatedQvNibpSensor>(0); }
    std::vector<uint8_t> Codes()
    {
        std::vector<uint8_t> codes;
        for (const UsbSetupPacket& setup : Sensor().GetRequestLog())
            codes.push_back(setup.request);
        return codes;
    }

    CProgressRecorder m_ui;
    CSubject m_subject;
    CSubject* m_previous_subject = nullptr;
    wxDateTime m_now{7, wxDateTime::Mar, 2026, 14, 5, 9};
    std::vector<int> m_paused;
};

Bytes Head(const CSimulatedQvNibpSensor::Block& block, size_t n) { return Bytes(block.begin(), block.begin() + n); }

bool RestIsZero(const CSimulatedQvNibpSensor::Block& block, size_t from)
{
    for (size_t i = from; i < block.size(); ++i)
        if (block[i] != 0)
            return false;
    return true;
}

} // namespace

TEST_F(kymPPGDeviceTest, TheReferenceBlockCarriesTheFirstPairTheDateAndTheTime)
{
    const struct
    {
        const char* what;
        wxDateTime now;
        int systolic;
        int diastolic;
        Bytes head; // the first 16 bytes, little-endian 32-bit words
    } rows[] = {
        // 2026 x 10000 + 2 x 100 + 7 = 20260207 = 0x0135256F; 14 x 10000 + 5 x 100 + 9 = 140509 = 0x000224DD
        {"7 March, afternoon", wxDateTime(7, wxDateTime::Mar, 2026, 14, 5, 9), 123, 81,
         {0x7B, 0, 0, 0, 0x51, 0, 0, 0, 0x6F, 0x25, 0x35, 0x01, 0xDD, 0x24, 0x02, 0x00}},
        // 20261131 = 0x0135290B; 235959 = 0x000399B7
        {"the last second of the year", wxDateTime(31, wxDateTime::Dec, 2026, 23, 59, 59), 200, 120,
         {0xC8, 0, 0, 0, 0x78, 0, 0, 0, 0x0B, 0x29, 0x35, 0x01, 0xB7, 0x99, 0x03, 0x00}},
        // January is month 0: 20260001 = 0x013524A1; midnight is 0
        {"new year's midnight", wxDateTime(1, wxDateTime::Jan, 2026, 0, 0, 0), 0, 500,
         {0, 0, 0, 0, 0xF4, 0x01, 0, 0, 0xA1, 0x24, 0x35, 0x01, 0, 0, 0, 0}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        m_subject.m_bp_systolic[0] = row.systolic;
        m_subject.m_bp_diastolic[0] = row.diastolic;
        m_now = row.now;
        CkymPPGDevice device(0);
        ASSERT_EQ(51, device.GetModel());
        const size_t before = Sensor().GetReferenceBlocks().size();
        ASSERT_EQ(0, device.CalibrateSensor());
        const auto blocks = Sensor().GetReferenceBlocks();
        ASSERT_EQ(before + 1, blocks.size());
        EXPECT_EQ(row.head, Head(blocks.back(), 16));
        EXPECT_TRUE(RestIsZero(blocks.back(), 16));
    }
}

TEST_F(kymPPGDeviceTest, CalibrationPollsTheSensorAndReadsItsTableIntoTheSubject)
{
    m_subject.m_bp_table.fill(0xEE);
    CkymPPGDevice device(0);
    Sensor().ClearRequestLog();
    ASSERT_EQ(0, device.CalibrateSensor());

    // '6', ready?, '7', then finished? and progress? until the fifth poll
    // finishes, then the eight table blocks.
    const std::vector<uint8_t> expected = {'6', 2, '7', 4, 3, 4, 3, 4, 3, 4, 3, 4, 5, 5, 5, 5, 5, 5, 5, 5};
    EXPECT_EQ(expected, Codes());
    const auto log = Sensor().GetRequestLog();
    for (uint16_t k = 0; k < 8; ++k)
    {
        EXPECT_EQ(k, log.at(12 + k).index);
        EXPECT_EQ(64, log.at(12 + k).length);
    }
    EXPECT_EQ(16, log.at(2).length);
    EXPECT_EQ(std::vector<int>(5, 100), m_paused);

    for (size_t j = 0; j < CSubject::BP_TABLE_SIZE; ++j)
        ASSERT_EQ(SensorTableByte(j), m_subject.m_bp_table[j]) << j;

    // Polls 1 and 2 report no progress (the waveform counter runs), 3 and 4
    // report 50 + 10 x (poll - 2).
    EXPECT_EQ(std::vector<wxString>{wxS("Calibrating|Configurating Sensor...|110")}, m_ui.m_begun);
    const std::vector<std::pair<int, wxString>> updates = {
        {0, wxS("Starting Calibration...")},       {1, wxS("Analyzing Pulse Waveform...")},
        {2, wxS("Analyzing Pulse Waveform...")},   {60, wxS("Calculating Parameters...")},
        {70, wxS("Calculating Parameters...")},    {105, wxS("Saving Calibration Table")},
        {110, wxS("Done Saving Calibration Table")},
    };
    EXPECT_EQ(updates, m_ui.m_updates);
    EXPECT_EQ(1, m_ui.m_ended);
    EXPECT_TRUE(m_ui.m_messages.empty());
}

TEST_F(kymPPGDeviceTest, TheWaveformCounterStartsAgainAfter101)
{
    // 212 polls: the first 106 report no progress.
    Plug("qvnibp:polls=212");
    CkymPPGDevice device(0);
    ASSERT_EQ(0, device.CalibrateSensor());
    std::vector<int> counter;
    for (const auto& [value, message] : m_ui.m_updates)
        if (message == wxS("Analyzing Pulse Waveform..."))
            counter.push_back(value);
    ASSERT_EQ(106u, counter.size());
    for (int i = 0; i < 101; ++i)
        EXPECT_EQ(i + 1, counter[static_cast<size_t>(i)]);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), std::vector<int>(counter.begin() + 101, counter.end()));
}

TEST_F(kymPPGDeviceTest, CalibrationWaitsUntilTheSensorIsReady)
{
    Sensor().SetReadyAfter(3);
    CkymPPGDevice device(0);
    Sensor().ClearRequestLog();
    ASSERT_EQ(0, device.CalibrateSensor());
    const std::vector<uint8_t> codes = Codes();
    ASSERT_GE(codes.size(), 6u);
    EXPECT_EQ((std::vector<uint8_t>{'6', 2, 2, 2, 2, '7'}), std::vector<uint8_t>(codes.begin(), codes.begin() + 6));
    EXPECT_EQ(4, Sensor().GetReadyQuestions());
    EXPECT_EQ(SensorTableByte(511), m_subject.m_bp_table[511]);
}

TEST_F(kymPPGDeviceTest, AbortStopsThePollingAndStillSavesTheTable)
{
    const struct
    {
        const char* what;
        int polls;
        int abort_at;
        int starts;   // '7' commands sent
        int finished; // finished? questions asked
    } rows[] = {
        {"while waiting for the sensor", 50, 1, 0, 0},
        {"while the waveform is analysed", 50, 2, 1, 1},
        // Polls 1 to 3 analyse the waveform, the fourth calculates.
        {"while the parameters are calculated", 6, 5, 1, 4},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        Plug("qvnibp:polls=" + std::to_string(row.polls));
        m_ui = CProgressRecorder();
        m_ui.m_abort_at = row.abort_at;
        m_subject.m_bp_table.fill(0);
        CkymPPGDevice device(0);
        ASSERT_EQ(0, device.CalibrateSensor());
        EXPECT_EQ(row.starts, Sensor().GetStartCommands());
        EXPECT_EQ(row.finished, Sensor().GetFinishedQuestions());
        EXPECT_EQ(8, Sensor().GetTableReads());
        EXPECT_EQ(SensorTableByte(300), m_subject.m_bp_table[300]);
        ASSERT_GE(m_ui.m_updates.size(), 2u);
        EXPECT_EQ(wxS("Done Saving Calibration Table"), m_ui.m_updates.back().second);
        EXPECT_EQ(1, m_ui.m_ended);
    }
}

TEST_F(kymPPGDeviceTest, ASensorThatStopsAnsweringKeepsTheSubjectsTable)
{
    const struct
    {
        const char* what;
        int request;
    } rows[] = {{"the reference block", '6'}, {"a progress question", 3}, {"a table block", 5}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        Plug("qvnibp:polls=5");
        m_ui = CProgressRecorder();
        m_subject.m_bp_table.fill(0x5A);
        CkymPPGDevice device(0);
        Sensor().FailNextRequests(1, row.request);
        EXPECT_EQ(17, device.CalibrateSensor());
        for (uint8_t byte : m_subject.m_bp_table)
            ASSERT_EQ(0x5A, byte);
        ASSERT_EQ(1u, m_ui.m_messages.size());
        EXPECT_NE(wxNOT_FOUND, m_ui.m_messages[0].Find(wxS("QV-NIBP")));
        EXPECT_EQ(1, m_ui.m_ended);
    }
}

// A calibration that cannot be made, or that the sensor refuses or stops
// answering, tells the user which of these it was, keeps the subject's table
// and returns its error; only one that got as far as the sensor opens the
// progress window.
TEST_F(kymPPGDeviceTest, AFailedCalibrationSaysWhatWentWrong)
{
    enum class EWay
    {
        StandIn,    // the no-hardware stand-in made for the sensor's model
        ThroughModule, // the same stand-in as the module's master device
        Unplugged,  // the sensor is gone before the calibration starts
        FailRequest, // the sensor fails one request at the transport
        Faulty,      // the simulated sensor's fault option
        NoSubject,
    };
    const struct
    {
        const char* what;
        EWay way;
        int request;        // for FailRequest
        const char* plugged; // what is plugged in
        int result;
        const char* says;
        bool progress;
    } rows[] = {
        {"no-hardware stand-in", EWay::StandIn, 0, "qvnibp:polls=5", 7, "No QV-NIBP sensor is connected", false},
        {"stand-in as the master device", EWay::ThroughModule, 0, "qvnibp:polls=5", 7,
         "No QV-NIBP sensor is connected", false},
        {"sensor unplugged", EWay::Unplugged, 0, "qvnibp:polls=5", 7, "The QV-NIBP sensor does not answer", false},
        {"reference block not taken", EWay::FailRequest, '6', "qvnibp:polls=5", 17, "refused the calibration", true},
        {"start command not taken", EWay::FailRequest, '7', "qvnibp:polls=5", 17, "refused the calibration", true},
        {"ready question not answered", EWay::FailRequest, 2, "qvnibp:polls=5", 17, "did not answer", true},
        {"finished question not answered", EWay::FailRequest, 4, "qvnibp:polls=5", 17, "did not answer", true},
        {"a sensor that refuses the start", EWay::Faulty, 0, "qvnibp:polls=5,fault=refuse", 17,
         "refused the calibration", true},
        {"a sensor that answers nothing", EWay::Faulty, 0, "qvnibp:polls=5,fault=silent", 17, "did not answer", true},
        {"no subject", EWay::NoSubject, 0, "qvnibp:polls=5", 5, "No subject is open", false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        Plug(row.plugged);
        m_ui = CProgressRecorder();
        m_subject.m_bp_table.fill(0x33);
        int result = -1;
        if (row.way == EWay::StandIn)
        {
            CkymPPGDevice device(-1, 51);
            ASSERT_EQ(51, device.GetModel());
            result = device.CalibrateSensor();
        }
        else if (row.way == EWay::ThroughModule)
        {
            CAcquisitionModule module;
            wxString playback;
            ASSERT_EQ(0, module.CreateDummyDevice({51}, playback));
            ASSERT_TRUE(module.SupportsBPCalibration()) << "the button is offered";
            result = module.CalibrateBPSensor();
        }
        else
        {
            CkymPPGDevice device(0);
            ASSERT_EQ(51, device.GetModel());
            if (row.way == EWay::Unplugged)
                Sensor().Disconnect();
            else if (row.way == EWay::FailRequest)
                Sensor().FailNextRequests(1, row.request);
            else if (row.way == EWay::NoSubject)
                g_current_subject.store(nullptr);
            result = device.CalibrateSensor();
            g_current_subject.store(&m_subject);
        }
        EXPECT_EQ(row.result, result);
        ASSERT_EQ(1u, m_ui.m_messages.size());
        EXPECT_NE(wxNOT_FOUND, m_ui.m_messages[0].Find(wxString::FromUTF8(row.says))) << m_ui.m_messages[0];
        EXPECT_EQ(row.progress ? 1u : 0u, m_ui.m_begun.size());
        EXPECT_EQ(row.progress ? 1 : 0, m_ui.m_ended);
        for (uint8_t byte : m_subject.m_bp_table)
            ASSERT_EQ(0x33, byte);
    }
}

TEST_F(kymPPGDeviceTest, BeforeARecordingTheSensorGetsTheReferenceAndTheTable)
{
    for (size_t j = 0; j < CSubject::BP_TABLE_SIZE; ++j)
        m_subject.m_bp_table[j] = static_cast<uint8_t>(255 - j % 251);
    CkymPPGDevice device(0);
    ASSERT_EQ(0, device.PreStartSetup(nullptr));
    const auto references = Sensor().GetReferenceBlocks();
    ASSERT_EQ(1u, references.size());
    EXPECT_EQ((Bytes{0x7B, 0, 0, 0, 0x51, 0, 0, 0, 0x6F, 0x25, 0x35, 0x01, 0xDD, 0x24, 0x02, 0x00}),
              Head(references[0], 16));
    const auto tables = Sensor().GetTableBlocks();
    ASSERT_EQ(8u, tables.size());
    for (uint16_t k = 0; k < 8; ++k)
    {
        EXPECT_EQ(k, tables[k].first);
        for (size_t i = 0; i < 64; ++i)
            ASSERT_EQ(static_cast<uint8_t>(255 - (k * 64 + i) % 251), tables[k].second[i]) << k << " " << i;
    }
    // The reference goes before the table.
    const std::vector<uint8_t> codes = Codes();
    ASSERT_EQ(9u, codes.size());
    EXPECT_EQ('6', codes[0]);
    EXPECT_EQ(0, Sensor().GetStartCommands());

    // Its samples are not read here: a start is refused as one without channels.
    EXPECT_EQ(14, device.StartAcquisition(0));
    EXPECT_FALSE(Sensor().IsStreaming());
}

TEST_F(kymPPGDeviceTest, TheHardwareSearchFindsTheSensorThatCanBeCalibrated)
{
    {
        CAcquisitionModule module;
        EXPECT_FALSE(module.SupportsBPCalibration());
        EXPECT_EQ(0, module.CalibrateBPSensor());
        ASSERT_EQ(0, module.FindDevices(0));
        ASSERT_EQ(1, module.GetDeviceCount());
        EXPECT_EQ(51, module.GetPrimaryModel());
        EXPECT_EQ(wxS("QV-NIBP"), module.GetPrimaryDeviceName());
        EXPECT_TRUE(module.SupportsBPCalibration());
        EXPECT_EQ(0, module.CalibrateBPSensor());
        EXPECT_EQ(SensorTableByte(64), m_subject.m_bp_table[64]);
    }
    Plug("kym366");
    CAcquisitionModule module;
    ASSERT_EQ(0, module.FindDevices(0));
    EXPECT_FALSE(module.SupportsBPCalibration());
    EXPECT_EQ(0, module.CalibrateBPSensor());
}

} // namespace kymPPGDeviceTestFile
