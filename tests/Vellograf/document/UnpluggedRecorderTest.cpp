// A recorder pulled out while the program runs: a start or a new search then
// finds none (or a stand-in), and the program closes, writing its settings.
// No settings record, live or kept with a recorded block, may still name a
// channel of the dropped recorder: closing read and wrote through those.
#include "acquisition/AcquisitionModule.h"
#include "acquisition/Device.h"
#include "acquisition/PlaybackDevice.h"
#include "data/OnlineBlock.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"

#include "Vellograf/frame/ScriptedFrameFixture.h"
#include "kymBase/datamodule/RecordingOracle.h"
#include "support/SimulatedUsb.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace UnpluggedRecorderTestFile
{
namespace
{
// The user cancels the playback file dialog that Find Hardware offers when no
// recorder answers.
class CCancelledPlaybackFile : public IPlaybackFileChooser
{
public:
    CCancelledPlaybackFile() : m_previous(CKymFileDevice::GetFileChooser()) { CKymFileDevice::SetFileChooser(this); }
    ~CCancelledPlaybackFile() override { CKymFileDevice::SetFileChooser(m_previous); }
    CCancelledPlaybackFile(const CCancelledPlaybackFile&) = delete;
    CCancelledPlaybackFile& operator=(const CCancelledPlaybackFile&) = delete;
    bool ChooseFile(const wxString&, const wxString&, wxString&) override { return false; }

private:
    IPlaybackFileChooser* m_previous;
};

class UnpluggedRecorderTest : public CScriptedFrameFixture
{
protected:
    void TearDown() override
    {
        CScriptedFrameFixture::TearDown();
        m_usb.reset();
    }
    void PlugAndFind(const std::string& recorders)
    {
        // The old one first: it puts back what was plugged before it.
        m_usb.reset();
        m_usb = std::make_unique<CScopedSimulatedUsb>(recorders);
        wxArrayString lines;
        ASSERT_EQ(m_doc->FindHardware(lines, 1), 1);
    }
    // A short recording of the first input, so that a block keeps its own copy
    // of the settings.
    void RecordABlock()
    {
        CAcquisitionSettings& settings = Module().GetAcquisitionSettings();
        for (int i = 0; i < static_cast<int>(settings.m_ain_settings.size()); ++i)
            settings.SetChannelOption(i, i == 0 ? 1 : 0);
        settings.UpdateChannelMasks(false);
        ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
        const size_t before = Module().GetBlockList().size();
        ASSERT_EQ(m_doc->Start(RECORD_TO_FILE, wxString()), 0);
        ASSERT_TRUE(recording_oracle::WaitFor([&] {
            for (const auto& recorder : m_usb->Recorders())
                recorder->AdvanceClock(100 * 1000);
            return Module().GetRecordedPointCount() >= 10;
        }));
        ASSERT_EQ(m_doc->Stop(), 0);
        ASSERT_EQ(Module().GetBlockList().size(), before + 1);
    }
    // The entries that name a hardware channel no present device holds, as
    // "ain 3", "block 0 dac 1".
    std::vector<std::string> StaleEntries()
    {
        std::set<const CHardwareChannel*> present;
        CAcquisitionModule& acquisition = Module().GetAcquisitionModule();
        for (int i = 0; CDevice* device = acquisition.GetFoundDevice(i); ++i)
        {
            for (const CHardwareChannel& channel : device->GetAnalogChannels())
                present.insert(&channel);
            for (const CHardwareChannel& channel : device->GetOutputChannels())
                present.insert(&channel);
            for (const CHardwareChannel& channel : device->GetDigitalInputChannels())
                present.insert(&channel);
        }
        std::vector<std::string> stale;
        auto check = [&](const std::string& where, const CAcquisitionSettings& settings) {
            const std::pair<const char*, const std::vector<CChannelUnitsSettings>*> lists[] = {
                {"ain", &settings.m_ain_settings},
                {"dac", &settings.m_dac_settings},
                {"din", &settings.m_din_settings},
                {"comp", &settings.m_comp_settings}};
            for (const auto& [name, entries] : lists)
                for (size_t i = 0; i < entries->size(); ++i)
                {
                    const CHardwareChannel* channel = (*entries)[i].GetHardwareChannel();
                    if (channel && !present.count(channel))
                        stale.push_back(where + name + " " + std::to_string(i));
                }
        };
        check("", Module().GetAcquisitionSettings());
        int index = 0;
        for (const COnlineBlock& block : Module().GetBlockList())
            check("block " + std::to_string(index++) + " ", block.GetAcquisitionSettings());
        return stale;
    }
    std::unique_ptr<CScopedSimulatedUsb> m_usb;
};

TEST_F(UnpluggedRecorderTest, NoSettingsKeepTheChannelsOfAnUnpluggedRecorder)
{
    enum class EAfterUnplug
    {
        START,
        FIND_HARDWARE,
        // Find Hardware, then no playback file chosen instead.
        CANCEL_PLAYBACK,
    };
    struct SCase
    {
        const char* recorders;
        bool recordFirst;
        EAfterUnplug action;
    };
    const SCase cases[] = {
        {"ju366:clock=manual", false, EAfterUnplug::START},
        {"ju366:clock=manual", true, EAfterUnplug::START},
        {"ju366:clock=manual", true, EAfterUnplug::FIND_HARDWARE},
        {"kym551:clock=manual", false, EAfterUnplug::START},
        {"kym551:clock=manual", true, EAfterUnplug::FIND_HARDWARE},
        {"ju366:clock=manual", true, EAfterUnplug::CANCEL_PLAYBACK},
    };
    std::string previous;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.recorders) + (c.recordFirst ? ", a block recorded" : "") +
                     (c.action == EAfterUnplug::START           ? ", start"
                      : c.action == EAfterUnplug::FIND_HARDWARE ? ", find hardware"
                                                                : ", no playback file"));
        // A document recorded on one family records on no other: another
        // family gets a new document, as the user is told.
        if (!previous.empty() && previous != c.recorders)
            ASSERT_EQ(m_doc->NewFile(false), 0);
        previous = c.recorders;
        PlugAndFind(c.recorders);
        if (c.recordFirst)
            RecordABlock();
        m_usb->Unplug();
        if (c.action == EAfterUnplug::START)
        {
            EXPECT_NE(m_doc->Start(RECORD_TO_FILE, wxString()), 0);
            m_doc->Stop();
        }
        else
        {
            wxArrayString lines;
            EXPECT_EQ(m_doc->FindHardware(lines, 1), 0);
            if (c.action == EAfterUnplug::CANCEL_PLAYBACK)
            {
                CCancelledPlaybackFile cancelled;
                wxString file;
                EXPECT_NE(m_doc->ChoosePlaybackDevice(file), 0);
            }
        }
        EXPECT_EQ(StaleEntries(), std::vector<std::string>{});
        // Closing writes the working settings through every entry.
        EXPECT_EQ(m_doc->SaveWorkingSettings(), 0);
    }
}
} // namespace
} // namespace UnpluggedRecorderTestFile
