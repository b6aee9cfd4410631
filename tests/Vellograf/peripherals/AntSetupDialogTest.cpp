// The ANT+ device set-up as the user meets it: the ports at which simulated
// sticks answer, the Enable switch, the network key the dialog refuses or
// keeps, and the External Devices menu's Setup, after which the heart-rate
// device records beside the recorder.
#include "../frame/DialogAnswers.h"
#include "../frame/MenuCommandFrameFixture.h"

#include "datamodule/DataModule.h"
#include "devices/ant/AntPlusNetworkKey.h"
#include "devices/ant/AntPlusSession.h"
#include "devices/ant/kymAntPlusHRDevice.h"
#include "peripherals/AntSetupDialog.h"
#include "platform/AntSerialLibrary.h"
#include "platform/AntSimulatedStick.h"

#include "../mainwin/ChartMenuChoice.h"
#include "charts/AxisPanel.h"
#include "data/OnlineBlock.h"

#include <wx/checkbox.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <array>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/textctrl.h>

namespace AntSetupDialogTestFile
{
namespace
{
// The process's ANT+ session over simulated sticks for one test.
class CScopedSticks
{
public:
    // The library is built from the stick and the session is handed a pointer to the library, so
    // this object has to stay in scope for as long as a dialog or recording in the test may use
    // the session.
    explicit CScopedSticks(const std::string& text) : m_stick(text), m_library(m_stick)
    {
        m_stick.SetInstantNaps(true);
        CAntPlusSession::Instance().UseLibrary(&m_library);
    }
    // The session is one for the whole process. The destructor body runs before the members are
    // destroyed, so the session's library is replaced by null while m_library still exists.
    ~CScopedSticks() { CAntPlusSession::Instance().UseLibrary(nullptr); }
    CAntSimulatedStick& Stick() { return m_stick; }

private:
    // Declared before m_library because members are initialised in this order and the library's
    // constructor takes the stick; swapped, it would be handed an object not yet built.
    CAntSimulatedStick m_stick;
    CAntSerialLibrary m_library;
};

// Keeps the combo's own order, so a comparison with an expected list checks the order of the ports
// as well as their names.
std::vector<wxString> Items(wxComboBox* combo)
{
    std::vector<wxString> items;
    for (unsigned i = 0; i < combo->GetCount(); ++i)
        items.push_back(combo->GetString(i));
    return items;
}

class AntSetupMenuTest : public CMenuCommandFrameFixture
{
protected:
    void SetUp() override
    {
        CMenuCommandFrameFixture::SetUp();
        InstallAntPlusSetup();
    }
    // The base fixture goes down first, while the ANT+ set-up is still installed; the uninstall
    // comes last, mirroring SetUp.
    void TearDown() override
    {
        CMenuCommandFrameFixture::TearDown();
        UninstallAntPlusSetup();
    }

    // External Devices > Ant+ HR Sensor > Setup: enabled with a key; then its
    // channel ticked on the Channel page. The heart-rate device.
    CkymAntPlusHRDevice* EnableHeartRate()
    {
        // Has to be in scope before Menu is called, as the dialog is opened and answered inside
        // that call.
        CDialogAnswers answers;
        answers.answers = {[](wxDialog* dialog) {
            auto* ant = dynamic_cast<CAntPlusDeviceSetupDialog*>(dialog);
            if (!ant)
                return static_cast<int>(wxID_CANCEL);
            ant->GetEnableCheck()->SetValue(true);
            ant->GetKeyCtrl()->SetValue(wxS("b9a521fbbd72c345"));
            return static_cast<int>(wxID_OK);
        }};
        Menu(ID_EXTERNAL_SETUP_FIRST + 0);
        const std::vector<CDevice*>& devices = Module().GetAcquisitionModule().GetDevices();
        // Entry 0 is the recorder, so PlugRecorder must have run before this. If the dialog was
        // cancelled, or the device was not added, the count is not 2 and the caller gets null.
        auto* hr = devices.size() == 2 ? dynamic_cast<CkymAntPlusHRDevice*>(devices[1]) : nullptr;
        if (!hr)
            return nullptr;
        CAcquisitionSettings& settings = Module().GetAcquisitionSettings();
        // at() throws on an index outside the settings, so a device without a channel cannot write
        // past the end of the vector.
        settings.m_ain_settings.at(static_cast<size_t>(hr->GetFirstAnalog())).SetModeIndex(0);
        settings.UpdateChannelMasks(false);
        // The masks are brought up to date before the module is told of the change. Any result but
        // 0 counts as a failure and is returned as null, which stops the calling test at its own
        // assertion.
        return Module().OnAcquisitionSettingsChanged(false) == 0 ? hr : nullptr;
    }
};
} // namespace

TEST(AntSetupDialogTest, ThePortListOffersTheNumbersThatAnswer)
{
    struct Case
    {
        const char* sticks;
        int stored;
        bool enabled;
        std::vector<wxString> items;
        wxString selected;
        int port;
    };
    // In the first row the stored port 2 answers and stays selected. In the second the stored port
    // 0 does not answer, so the only one that does, 3, is selected and returned. In the third
    // nothing answers: the list holds just a placeholder and the port comes back as 0, not as the
    // stored 1.
    const Case cases[] = {
        {"stick:port=0;stick:port=2", 2, true, {wxS("USB Port 0"), wxS("USB Port 2")}, wxS("USB Port 2"), 2},
        {"stick:port=3", 0, true, {wxS("USB Port 3")}, wxS("USB Port 3"), 3},
        {"", 1, false, {wxS("No Ant+ Device")}, wxS("No Ant+ Device"), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sticks);
        CScopedSticks sticks(c.sticks);
        auto* dialog = new CAntPlusDeviceSetupDialog(nullptr);
        EXPECT_EQ(dialog->GetTitle(), wxS("Ant+ Device Setup Dialog"));
        // Read before SetSettings, which overwrites the tick; the third row then shows that the
        // built state does not survive it.
        EXPECT_TRUE(dialog->GetEnableCheck()->GetValue()) << "built ticked";
        ASSERT_EQ(0, dialog->SetSettings(wxS("Ant+ Heart Rate Monitor"), c.stored, c.enabled));
        EXPECT_EQ(dialog->GetEnableCheck()->GetLabel(), wxS("Enable Ant+ Heart Rate Monitor"));
        EXPECT_EQ(dialog->GetEnableCheck()->GetValue(), c.enabled);
        EXPECT_EQ(Items(dialog->GetPortCombo()), c.items);
        EXPECT_EQ(dialog->GetPortCombo()->GetStringSelection(), c.selected);
        EXPECT_FALSE(sticks.Stick().IsOpen()) << "the probe leaves the stick closed";
        // Both variables start with values the row does not expect, so a GetSettings that returned
        // 0 without writing them would be noticed.
        int port = -1;
        bool enabled = !c.enabled;
        ASSERT_EQ(0, dialog->GetSettings(port, enabled));
        EXPECT_EQ(port, c.port);
        EXPECT_EQ(enabled, c.enabled);
        dialog->Destroy();
    }
    // wxWidgets returns null here when no class is registered under that name, and the cast then
    // yields null too. The object is never shown and belongs to the unique_ptr.
    std::unique_ptr<wxObject> byName(wxCreateDynamicObject(wxS("CAntPlusDeviceSetupDialog")));
    EXPECT_NE(dynamic_cast<CAntPlusDeviceSetupDialog*>(byName.get()), nullptr);
}

TEST(AntSetupDialogTest, AnOpenStickIsListedWithoutSilencingItsChannels)
{
    CScopedSticks sticks("stick:port=1");
    // The stick is opened at port 1 before the dialog exists, as it would be with a device already
    // using it.
    ASSERT_TRUE(CAntPlusSession::Instance().Acquire(1));
    auto* dialog = new CAntPlusDeviceSetupDialog(nullptr);
    dialog->SetSettings(wxS("Ant+ Bike Power Monitor"), 1, true);
    EXPECT_EQ(Items(dialog->GetPortCombo()), std::vector<wxString>{wxS("USB Port 1")});
    EXPECT_TRUE(sticks.Stick().IsOpen());
    // IsOpen alone would also hold if the probe had closed the stick and opened it again; a count
    // still at 1 rules that out.
    EXPECT_EQ(sticks.Stick().GetOpenCount(), 1);
    dialog->Destroy();
    // Pairs with the Acquire above, and comes before the sticks leave scope and take the library
    // away.
    CAntPlusSession::Instance().Release();
}

TEST(AntSetupDialogTest, OkIsRefusedWithoutAUsableKey)
{
    CScopedSticks sticks("stick");
    auto* dialog = new CAntPlusDeviceSetupDialog(nullptr);
    dialog->SetSettings(wxS("Ant+ Heart Rate Monitor"), 0, true);
    struct Case
    {
        const char* key;
        bool enabled;
        bool accepted;
    };
    // The first two rows differ only in the switch, which decides whether a key is needed at all.
    // "12 34" has four hexadecimal digits where the last row has sixteen, and "0123456789abcdez"
    // has the right length but ends in a letter that is no such digit. Spaces between the bytes
    // are accepted.
    const Case cases[] = {
        {"", true, false}, {"", false, true}, {"12 34", true, false}, {"0123456789abcdez", true, false},
        {"01 23 45 67 89 AB CD EF", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        // One dialog serves all rows, so each row sets both the key and the switch and depends on
        // nothing left by the row before.
        dialog->SetKeyText(wxString::FromUTF8(c.key));
        dialog->GetEnableCheck()->SetValue(c.enabled);
        EXPECT_EQ(dialog->Validate(), c.accepted);
        // The accepted second row follows a refused one, so this also checks that an old problem
        // text is cleared.
        EXPECT_EQ(dialog->GetProblemText().empty(), c.accepted) << dialog->GetProblemText();
    }
    dialog->Destroy();
}

TEST_F(AntSetupMenuTest, TheKeyEnteredInTheSetUpLetsTheHeartRateRecord)
{
    CScopedSticks sticks("stick:sensors=none");
    PlugRecorder();
    const wxString folder = Module().GetWorkingFolder();
    ASSERT_FALSE(folder.empty());
    AntNetworkKey key{};
    // The key is looked up by working folder. None may be there yet, or the successful load after
    // the dialog would not prove that the dialog stored it.
    ASSERT_FALSE(LoadAntNetworkKey(folder, key));

    CDialogAnswers answers;
    // The checks in here are EXPECTs because the function returns a value, and GoogleTest's ASSERT
    // macros can be used only in functions that return void.
    answers.answers = {[](wxDialog* dialog) {
        auto* ant = dynamic_cast<CAntPlusDeviceSetupDialog*>(dialog);
        if (!ant)
            return static_cast<int>(wxID_CANCEL);
        EXPECT_EQ(ant->GetEnableCheck()->GetLabel(), wxS("Enable Ant+ Heart Rate Monitor"));
        EXPECT_FALSE(ant->GetEnableCheck()->GetValue());
        EXPECT_TRUE(ant->GetKeyCtrl()->GetValue().empty());
        EXPECT_EQ(ant->GetPortCombo()->GetStringSelection(), wxS("USB Port 0"));
        ant->GetEnableCheck()->SetValue(true);
        ant->GetKeyCtrl()->SetValue(wxS("b9a521fbbd72c345"));
        EXPECT_TRUE(ant->Validate());
        return static_cast<int>(wxID_OK);
    }};
    Menu(ID_EXTERNAL_SETUP_FIRST + 0);
    // The handler is gone from the list once it has been used. Were it still there, no dialog
    // would have opened and none of the checks inside it would have run.
    ASSERT_TRUE(answers.answers.empty());
    EXPECT_TRUE(Module().GetOptionFlag(0));
    EXPECT_TRUE(Checked(ID_EXTERNAL_ENABLE_FIRST + 0));
    ASSERT_TRUE(LoadAntNetworkKey(folder, key));
    // The stored key is formatted as upper-case pairs with spaces, whatever way it was typed.
    EXPECT_EQ(FormatAntNetworkKey(key), wxS("B9 A5 21 FB BD 72 C3 45"));

    // The device follows the recorder with its one channel "HR".
    const std::vector<CDevice*>& devices = Module().GetAcquisitionModule().GetDevices();
    ASSERT_EQ(devices.size(), 2u);
    auto* hr = dynamic_cast<CkymAntPlusHRDevice*>(devices[1]);
    ASSERT_NE(hr, nullptr);
    CAcquisitionSettings& settings = Module().GetAcquisitionSettings();
    const int channel = hr->GetFirstAnalog();
    ASSERT_LT(channel, static_cast<int>(settings.m_ain_settings.size()));
    settings.m_ain_settings[static_cast<size_t>(channel)].SetModeIndex(0);
    settings.UpdateChannelMasks(false);
    ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);

    StartRecording();
    EXPECT_TRUE(sticks.Stick().GetChannel(0).open);
    ASSERT_TRUE(sticks.Stick().InjectPage(0, {0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x04, 0x10, 72}));
    // The rate has to reach the device before the clock moves on, since the loop below demands 72
    // of the very first sample too. The 72 is the last byte of the injected page.
    ASSERT_TRUE(Pump([&] { return hr->GetHeartRate() == 72; }));
    // The clock is moved in microseconds: 500 * 1000 is half a second, which gives the 500 points
    // awaited next at one point a millisecond.
    m_usb->Recorders().front()->AdvanceClock(500 * 1000);
    ASSERT_TRUE(Pump([&] { return Module().GetRecordedPointCount() >= 500; }));
    ASSERT_EQ(m_doc->Stop(), 0);
    EXPECT_FALSE(sticks.Stick().IsOpen()) << "the stop lets the stick go";
    ASSERT_FALSE(Module().GetBlockList().empty());
    const CDataChannel* recorded = Module().GetBlockList().back().FindDataChannel(channel);
    ASSERT_NE(recorded, nullptr);
    ASSERT_GE(recorded->GetSampleCount(), 500);
    for (int k = 0; k < recorded->GetSampleCount(); ++k)
        ASSERT_EQ(recorded->GetSample(k), 72.0f) << k;
    // Bit 0 stands for the same device as option flag 0 and the first entry of the menu's Setup
    // and Enable ids.
    EXPECT_EQ(Module().GetExternalDevices() & 1u, 1u);
}
// The heart rate as the user records it from the simulated stick: its chart
// says "bpm" and opens on 0 to 200, where a resting heart shows; AutoScale
// gives a range around the values; the saved file keeps the units. The
// sensor's pages follow the recorder's clock, four a second, so that the
// rate varies as the simulated heart's does (68 to 76 per minute).
TEST_F(AntSetupMenuTest, TheHeartRateIsDrawnInBpmOnARangeThatShowsIt)
{
    CScopedSticks sticks("stick:sensors=hr");
    // Only the pages injected below may arrive; pages sent by the stick itself would not keep step
    // with the recorder's clock.
    sticks.Stick().SetAutomaticPages(false);
    PlugRecorder();
    CkymAntPlusHRDevice* hr = EnableHeartRate();
    ASSERT_NE(hr, nullptr);
    const int channel = hr->GetFirstAnalog();
    ShowEveryChannel();
    const int slot = SlotOf(channel);
    ASSERT_GE(slot, 0);
    CMainChartPanel* panel = m_frame->GetProMainWindow()->GetChartPanel();

    StartRecording();
    constexpr int PAGES = 48; // 12 s
    std::vector<int> rates;
    for (int n = 0; n < PAGES; ++n)
    {
        // Page n is the one for 0.25 * n seconds, so the last, n = 47, belongs to 11.75 s.
        const std::array<uint8_t, 8> page = sticks.Stick().HeartRatePageAt(0.25 * n);
        ASSERT_TRUE(sticks.Stick().InjectPage(0, page));
        // Waits until the device holds this page's rate, so the quarter second recorded next
        // carries it.
        ASSERT_TRUE(Pump([&] { return hr->GetHeartRate() == page[7]; }));
        rates.push_back(page[7]);
        m_usb->Recorders().front()->AdvanceClock(250 * 1000);
        // Each step adds 250 points and the total is awaited before the next page goes in: 250
        // after the first, 12000 after the 48th.
        ASSERT_TRUE(Pump([&] { return Module().GetRecordedPointCount() >= 250 * (n + 1); })) << n;
    }
    const auto [lowest, highest] = std::minmax_element(rates.begin(), rates.end());
    ASSERT_GE(*lowest, 68);
    ASSERT_LE(*highest, 76);
    ASSERT_GE(*highest - *lowest, 3) << "the heart's rate changes with its breathing";

    // Live: the chart in bpm on 0 to 200 from the start.
    m_frame->GetProMainWindow()->DrawGraph(true);
    // The axes and the trace are read only once the pending redraw is done.
    Pump([&] { return !m_frame->GetProMainWindow()->IsRedrawNeeded(); });
    EXPECT_EQ(panel->GetAxis(slot)->GetTitle(), "bpm");
    EXPECT_EQ(panel->GetAxis(slot)->GetMaximum(), 200.0);
    EXPECT_EQ(panel->GetAxis(slot)->GetMinimum(), 0.0);
    EXPECT_GT(TraceRowsOfChannel(channel).columns, 0) << "the heart rate is drawn";

    // AutoScale of the live window (the last 10 s): a range around the rates
    // those seconds held, with the tenth of their span either side.
    panel->SetCurrentSlot(slot);
    const std::unique_ptr<wxMenu> menu(panel->BuildChartMenu(slot));
    ChooseChartMenuItem(*panel, *menu, "AutoScale");
    // Skips the first 8 pages, which are 2 s at four a second; the 40 that remain cover the last
    // 10 of the 12 s.
    const auto [windowLowest, windowHighest] = std::minmax_element(rates.begin() + 8, rates.end());
    const double span = *windowHighest - *windowLowest;
    // With rates from 68 to 76 the span is 8 and its tenth 0.8, so the minimum may lie from 66.2
    // to 68 and the maximum from 76 to 77.8. The extra 1.0 leaves room for rounding.
    EXPECT_LE(panel->GetAxis(slot)->GetMinimum(), *windowLowest);
    EXPECT_GE(panel->GetAxis(slot)->GetMinimum(), *windowLowest - 0.1 * span - 1.0);
    EXPECT_GE(panel->GetAxis(slot)->GetMaximum(), *windowHighest);
    EXPECT_LE(panel->GetAxis(slot)->GetMaximum(), *windowHighest + 0.1 * span + 1.0);

    ASSERT_EQ(m_doc->Stop(), 0);
    const CDataChannel* recorded = Module().GetBlockList().back().FindDataChannel(channel);
    ASSERT_NE(recorded, nullptr);
    for (int k = 0; k < recorded->GetSampleCount(); ++k)
        ASSERT_TRUE(recorded->GetSample(k) >= 68.0f && recorded->GetSample(k) <= 76.0f) << k;

    // The saved file's channel record: title HR, in bpm (units and hardware units).
    const wxString path = wxString::FromUTF8((m_dir.Path() / "heart.kymdata").string());
    ASSERT_EQ(m_doc->SaveFile(path, false, true), 0);
    wxFFileInputStream file(path);
    wxZipInputStream zip(file);
    std::string settingsText;
    // Each entry returned is owned by the caller, and null ends the loop. Its data must be read
    // before the next call, which moves the stream on to the following entry.
    for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry; entry.reset(zip.GetNextEntry()))
        if (entry->GetName() == "acq_setting.txt")
        {
            char buffer[4096];
            // Only the bytes just read are appended, as the last piece may be shorter than the
            // buffer, which has no terminating zero.
            while (zip.Read(buffer, sizeof buffer).LastRead() > 0)
                settingsText.append(buffer, zip.LastRead());
        }
    EXPECT_NE(settingsText.find("GENERAL: : HR: bpm: bpm: "), std::string::npos) << settingsText.substr(0, 2000);
}
} // namespace AntSetupDialogTestFile
