// A new stimulator output table from the user interface: when idle its outputs
// start at once as the start mask asks; while recording the table and the start
// reach the recorder through the worker. Seen at the simulated KYM366's USB pipe.
#include "acquisition/AcquisitionModule.h"
#include "acquisition/PlaybackDevice.h"
#include "datamodule/DataModule.h"
#include "platform/usb/SimulatedUsbRegistry.h"
#include "support/SimulatedUsb.h"
#include "support/TempDir.h"
#include "RecordingOracle.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <memory>
#include <string>

namespace DataModuleOutputSettingsTestFile
{

namespace
{
using namespace recording_oracle;

class DataModuleOutputSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static int run = 0;
        m_usb = std::make_unique<CScopedSimulatedUsb>("kym366:serial=2021B55D7T" + std::to_string(++run) +
                                                      "F7,clock=manual");
        m_recorder = CSimulatedUsbRegistry::Instance().CurrentBackend()->GetRecorders().at(0);
        m_module = std::make_unique<CDataModule>();
        m_module->SetWorkingFolder(wxString::FromUTF8(m_dir.Str()));
        ASSERT_EQ(m_module->FindDevices(0), 0);
        SelectThreeChannels(m_module->GetAcquisitionSettings(), 1000.0);
        ASSERT_EQ(m_module->OnAcquisitionSettingsChanged(false), 0);
    }
    void TearDown() override
    {
        if (m_module && m_module->IsAcquiring())
            m_module->Stop(false);
    }
    // A pulse on the first output at the amplitude.
    std::vector<CDacChannelSettings> Table(float amplitude)
    {
        std::vector<CDacChannelSettings> table = m_module->GetDacSettings(true);
        EXPECT_FALSE(table.empty());
        if (!table.empty())
        {
            table[0].m_mode = CDacChannelSettings::MODE_PULSE;
            table[0].m_amplitude = amplitude;
        }
        return table;
    }
    size_t BulkWrites() const { return m_recorder->GetBulkWrites().size(); }
    // Fire (7) and output-off (6) requests the recorder heard.
    size_t Heard(uint8_t request) const
    {
        size_t n = 0;
        for (const UsbSetupPacket& setup : m_recorder->GetRequestLog())
            n += setup.request == request ? 1 : 0;
        return n;
    }
    static constexpr uint8_t REQUEST_FIRE = 7;
    static constexpr uint8_t REQUEST_OUTPUT_OFF = 6;

    CTempDir m_dir;
    std::unique_ptr<CScopedSimulatedUsb> m_usb;
    std::shared_ptr<CSimulatedUsbRecorder> m_recorder;
    std::unique_ptr<CDataModule> m_module;
};
} // namespace

namespace
{
// A file device that notes which outputs it was asked to start, and how.
class CStartNotingDevice : public CKymFileDevice
{
public:
    CStartNotingDevice() : CKymFileDevice(0, CKymFileDevice::MODEL_CODE) {}
    int StartDacs(uint32_t mask, bool fire, bool custom) override
    {
        starts.push_back({mask, fire, custom});
        return 0;
    }
    struct Start
    {
        uint32_t mask;
        bool fire, custom;
        bool operator==(const Start&) const = default;
    };
    std::vector<Start> starts;
};
} // namespace

TEST(DataModuleOutputSettingsIdleTest, IdleStartsTheOutputsTheMaskNames)
{
    wxLogNull quiet;
    CDataModule module;
    auto owned = std::make_unique<CStartNotingDevice>();
    CStartNotingDevice* device = owned.get();
    ASSERT_EQ(module.GetAcquisitionModule().AdoptDeviceForTesting(std::move(owned)), 0);
    // Set up as after a recording: the device is enabled.
    module.GetAcquisitionModule().GetDeviceAcquisitionSettings(module.GetAcquisitionSettings());
    SelectThreeChannels(module.GetAcquisitionSettings(), 1000.0);
    ASSERT_EQ(module.PrepareDevices(), 0);
    ASSERT_TRUE(device->IsEnabled());
    std::vector<CDacChannelSettings> table(2);
    table[1].m_amplitude = 1.5f;
    // Mask 0 starts nothing; masks 2 and 3 start those outputs at once, fired
    // and with their custom waveforms, whatever start request was held before.
    EXPECT_EQ(module.SetOutputSettings(table, 0, false), 0);
    EXPECT_TRUE(device->starts.empty());
    EXPECT_EQ(module.SetOutputSettings(table, 2, false), 0);
    EXPECT_EQ(module.SetOutputSettings(table, 3, true), 0);
    using S = CStartNotingDevice::Start;
    EXPECT_EQ(device->starts, (std::vector<S>{S{2, true, true}, S{3, true, true}}));
    EXPECT_FLOAT_EQ(module.GetAcquisitionSettings().m_output_settings[1].m_amplitude, 1.5f);
}

TEST_F(DataModuleOutputSettingsTest, WhileRecordingTheWorkerTakesTableAndStart)
{
    wxLogNull quiet;
    double width = 10.0;
    ASSERT_EQ(m_module->Start(RECORD_TO_FILE, width, false, wxString()), 0);
    const size_t before = BulkWrites();
    EXPECT_EQ(m_module->SetOutputSettings(Table(3.25f), 1, false), 0);
    // The worker sends the block at one of its next steps.
    ASSERT_TRUE(WaitFor([&] {
        m_recorder->AdvanceClock(10 * 1000);
        return BulkWrites() > before;
    }));
    EXPECT_EQ(m_module->Stop(false), 0);
    EXPECT_FLOAT_EQ(m_module->GetDacSettings(true)[0].m_amplitude, 3.25f);
}

TEST_F(DataModuleOutputSettingsTest, AStartLeftOverFromARecordingNeverFires)
{
    wxLogNull quiet;
    // A run whose steps take nothing: what the user asks for stays pending, as
    // when the recording ends before the worker's next step.
    m_module->SetStepOverrideForTesting([](CDataModule&) {
        wxMilliSleep(1);
        return -3;
    });
    ASSERT_EQ(m_module->RunWorkerForTesting(0), 0);
    ASSERT_TRUE(m_module->IsAcquiring());
    EXPECT_EQ(m_module->SetOutputSettings(Table(3.25f), 1, true), 0);
    m_module->RequestStopDacs(1);
    EXPECT_TRUE(m_module->HasPendingOutputRequests());
    m_recorder->ClearRequestLog();
    EXPECT_EQ(m_module->Stop(false), 0);
    EXPECT_FALSE(m_module->HasPendingOutputRequests());
    EXPECT_EQ(Heard(REQUEST_FIRE), 0u);
    EXPECT_EQ(Heard(REQUEST_OUTPUT_OFF), 0u);
    // The table applied last is what the outputs hold (the stop reads them back).
    EXPECT_FLOAT_EQ(m_module->GetDacSettings(true)[0].m_amplitude, 3.25f);

    // Outside a recording, an apply without a start starts nothing.
    EXPECT_EQ(m_module->SetOutputSettings(Table(1.0f), 0, false), 0);
    EXPECT_EQ(Heard(REQUEST_FIRE), 0u);

    // Nor does the next recording start the output at its first steps.
    m_module->SetStepOverrideForTesting(nullptr);
    double width = 10.0;
    ASSERT_EQ(m_module->Start(RECORD_TO_FILE, width, false, wxString()), 0);
    ASSERT_TRUE(WaitFor([&] {
        m_recorder->AdvanceClock(10 * 1000);
        return m_module->GetRecordedPointCount() >= 50;
    }));
    EXPECT_EQ(m_module->Stop(false), 0);
    EXPECT_EQ(Heard(REQUEST_FIRE), 0u);
    EXPECT_FLOAT_EQ(m_module->GetDacSettings(true)[0].m_amplitude, 1.0f);
}

}  // namespace DataModuleOutputSettingsTestFile
