// The Hardware page of the preferences over a document that found a simulated
// recorder: what it shows for each recorder, the set-up word it reads and
// writes (and what the recorder then receives), and the buttons that act on
// the recorder at once, with their questions answered Yes, No or Escape.
// Expected words are worked out by hand from the recorders' firmware numbers
// and the bit table of the set-up word.
#include "../document/TempDocumentFixture.h"
#include "../frame/DialogAnswers.h"

#include "acquisition/AcquisitionModule.h"
#include "app/DeviceDialogs.h"
#include "app/Mu5DeviceHost.h"
#include "data/OnlineBlock.h"
#include "devices/mu5/kymMU5Device.h"
#include "frame/MainFrame.h"
#include "platform/usb/SimulatedMu5Recorder.h"
#include "prefs/HardwareSetupPanel.h"
#include "support/SimulatedUsb.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <chrono>
#include <thread>

namespace HardwareSetupPanelTestFile
{

namespace
{
using Panel = CHardwareSetupPanel;

// Keeps the log lines instead of showing them.
class CLogLines : public wxLog
{
public:
    CLogLines() : m_old(wxLog::SetActiveTarget(this)) {}
    ~CLogLines() override { wxLog::SetActiveTarget(m_old); }
    bool Said(const wxString& part) const
    {
        for (const wxString& line : m_lines)
            if (line.Contains(part))
                return true;
        return false;
    }

protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& text) override { m_lines.push_back(text); }

private:
    wxLog* m_old;
    std::vector<wxString> m_lines;
};

// Status byte 7 of the simulated recorder: wireless host firmware in the low
// nibble, peripheral in the high one.
constexpr uint8_t Wireless(int host, int peripheral)
{
    return static_cast<uint8_t>(host | (peripheral << 4));
}

class HardwareSetupPanelTest : public CTempDocumentFixture
{
protected:
    void SetUp() override
    {
        CTempDocumentFixture::SetUp();
        m_firmware = (m_dir.Path() / "firmware").string();
        ASSERT_TRUE(wxFileName::Mkdir(m_firmware));
        CkymMU5Device::SetFirmwareFolderForTesting(m_firmware);
        // No dfu-util of the machine's is ever run from a test.
        CkymMU5Device::SetDfuUtilForTesting((m_dir.Path() / "no-dfu-util").string());
        m_device_dialogs = std::make_unique<CDeviceDialogs>(false);
        m_device_dialogs->Install();
        m_mu5_host = std::make_unique<CMu5DeviceHost>(false);
    }
    void TearDown() override
    {
        if (m_dialog)
            m_dialog->Destroy();
        wxTheApp->ProcessIdle();
        if (m_doc)
            m_doc->Stop();
        m_mu5_host.reset();
        m_device_dialogs->Uninstall();
        m_device_dialogs.reset();
        CkymMU5Device::SetDfuUtilForTesting(wxString());
        CkymMU5Device::SetFirmwareFolderForTesting(wxString());
        CTempDocumentFixture::TearDown();
        m_usb.reset();
    }

    // Plugs in one simulated recorder and lets the document find it.
    void PlugRecorder(const std::string& entry, uint8_t wireless)
    {
        // The old set goes first: its end unplugs whatever is plugged in then.
        m_usb.reset();
        m_usb = std::make_unique<CScopedSimulatedUsb>(entry);
        ASSERT_EQ(m_usb->Recorders().size(), 1u);
        if (auto* mu5 = Mu5())
            mu5->SetStatusByte(7, wireless);
        wxArrayString lines;
        ASSERT_EQ(m_doc->FindHardware(lines, 1), 1);
    }
    CSimulatedMu5Recorder* Mu5() { return dynamic_cast<CSimulatedMu5Recorder*>(m_usb->Recorders().front().get()); }

    // The page in a dialog of its own, filled from the document.
    Panel* ShowPage()
    {
        if (m_dialog)
            m_dialog->Destroy();
        m_dialog = new wxDialog(nullptr, wxID_ANY, wxT("Hardware page"), wxDefaultPosition, wxDefaultSize,
                                wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
        m_page = new Panel(m_dialog);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_page, 1, wxEXPAND);
        m_dialog->SetSizer(sizer);
        m_page->ReadSettingsFromDocument(*m_doc);
        m_dialog->Fit();
        m_dialog->Show();
        wxTheApp->ProcessIdle();
        return m_page;
    }
    template <class T>
    T* Control(int id)
    {
        return dynamic_cast<T*>(wxWindow::FindWindowById(id, m_page));
    }
    wxStaticBox* BoxOf(int id) { return dynamic_cast<wxStaticBox*>(Control<wxWindow>(id)->GetParent()); }
    uint32_t DeviceWord()
    {
        int word = 0;
        Module().GetHardwareSetup(word);
        return static_cast<uint32_t>(word);
    }
    // The vendor requests of one code the recorder received, with their data.
    std::vector<Mu5Transfer> Received(uint8_t code)
    {
        std::vector<Mu5Transfer> sent;
        for (const Mu5Transfer& t : Mu5()->GetTransfers())
            if (t.setup.request == code)
                sent.push_back(t);
        return sent;
    }

    std::string m_firmware;
    std::unique_ptr<CScopedSimulatedUsb> m_usb;
    std::unique_ptr<CDeviceDialogs> m_device_dialogs;
    std::unique_ptr<CMu5DeviceHost> m_mu5_host;
    wxDialog* m_dialog = nullptr;
    Panel* m_page = nullptr;
};
}   // namespace

TEST_F(HardwareSetupPanelTest, ThePageShowsWhatTheRecorderOffers)
{
    struct SRow
    {
        const char* entry;
        uint8_t wireless;
        int page_mask;   // of the Preferences command for the recorder's word
        bool split, encoder, reset, firmware, host, peripheral;
    };
    const SRow rows[] = {
        // The wireless model: encoder and split; its wireless host (14) can be reset.
        {"mu5:clock=manual", Wireless(14, 10), 255, true, true, true, false, false, false},
        // Old USB firmware (9), wireless host 13 and peripheral 9: every update offered.
        {"mu5:firmware=9,clock=manual", Wireless(13, 9), 255, true, true, true, true, true, true},
        // Only the host's update: the box shows with the host's button alone.
        {"mu5:clock=manual", Wireless(13, 10), 255, true, true, true, false, true, false},
        // The wired model: byte 3 empty, byte 1 not: only the split's label.
        {"mu5su2:clock=manual", Wireless(14, 10), 255, false, false, false, false, false, false},
        // A recorder without a set-up word has no Hardware page at all.
        {"kym366:clock=manual", 0, 191, false, false, false, false, false, false},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(std::string(row.entry) + " " + std::to_string(row.wireless));
        ASSERT_NO_FATAL_FAILURE(PlugRecorder(row.entry, row.wireless));
        EXPECT_EQ(CMainFrame::PreferencePageMask(static_cast<int>(DeviceWord())), row.page_mask);
        ShowPage();
        auto shown = [&](int id) { return Control<wxWindow>(id)->IsShown(); };
        EXPECT_EQ(shown(Panel::ID_DIGITAL_IO), row.split);
        EXPECT_EQ(shown(Panel::ID_ENCODER_TYPE), row.encoder);
        EXPECT_EQ(shown(Panel::ID_INTENSITY_MAX), row.encoder);
        EXPECT_EQ(shown(Panel::ID_CONTROL_STEP), row.encoder);
        EXPECT_EQ(BoxOf(Panel::ID_ENCODER_TYPE)->IsShown(), row.encoder);
        EXPECT_EQ(shown(Panel::ID_RESET_WIRELESS), row.reset);
        EXPECT_EQ(BoxOf(Panel::ID_RESET_WIRELESS)->IsShown(), row.reset);
        EXPECT_EQ(shown(Panel::ID_UPDATE_FIRMWARE), row.firmware);
        EXPECT_EQ(BoxOf(Panel::ID_UPDATE_FIRMWARE)->IsShown(), row.firmware);
        EXPECT_EQ(shown(Panel::ID_UPDATE_HOST), row.host);
        EXPECT_EQ(shown(Panel::ID_UPDATE_PERIPHERAL), row.peripheral);
        EXPECT_EQ(BoxOf(Panel::ID_UPDATE_HOST)->IsShown(), row.host || row.peripheral);
        // The split's label stays, whatever the recorder offers.
        bool label = false;
        for (wxWindow* child : m_page->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child); text && text->GetLabel() == wxT("Digital I/O Setup"))
                label = text->IsShown();
        EXPECT_TRUE(label);
    }
}

TEST_F(HardwareSetupPanelTest, TheWordIsReadAndWrittenAndReachesTheRecorder)
{
    ASSERT_NO_FATAL_FAILURE(PlugRecorder("mu5:clock=manual", Wireless(14, 10)));
    ASSERT_EQ(DeviceWord(), 0x4D006400u);

    // Saved without a change: the word comes back as it was, also where a
    // field holds a value the page does not offer (16 outputs, maximum 255 or 0).
    for (const uint32_t word : {0x4D006400u, 0x4D3A7F02u, 0x4D00FF04u, 0x4DFF0009u})
    {
        SCOPED_TRACE(word);
        ASSERT_EQ(Module().SetHardwareSetup(static_cast<int>(word)), 0);
        ShowPage()->SaveSettingsToDocument(*m_doc);
        EXPECT_EQ(DeviceWord(), word);
    }
    ASSERT_EQ(Module().SetHardwareSetup(static_cast<int>(0x4D006400u)), 0);
    ShowPage();
    // What the page shows for 0x4D006400: 8 outputs, the intensity meter, 100, step 0.001.
    EXPECT_EQ(Control<wxChoice>(Panel::ID_DIGITAL_IO)->GetStringSelection(), wxT("8 Output and 8 Inputs"));
    EXPECT_EQ(Control<wxChoice>(Panel::ID_ENCODER_TYPE)->GetStringSelection(), wxT("Intensity Meter"));
    EXPECT_EQ(Control<wxSpinCtrl>(Panel::ID_INTENSITY_MAX)->GetValue(), 100);
    EXPECT_EQ(Control<wxChoice>(Panel::ID_CONTROL_STEP)->GetStringSelection(), wxT("0.001"));

    // The user's choices: 12 outputs (0), S2 amplitude (3), maximum 42, step 10
    // (4), with the recorder's own byte 0x4D kept: 0x4D 0x43 0x2A 0x01.
    Control<wxChoice>(Panel::ID_DIGITAL_IO)->SetStringSelection(wxT("12 Outputs and 4 Inputs"));
    Control<wxChoice>(Panel::ID_ENCODER_TYPE)->SetStringSelection(wxT("Control S2 Amplitude"));
    Control<wxSpinCtrl>(Panel::ID_INTENSITY_MAX)->SetValue(42);
    Control<wxChoice>(Panel::ID_CONTROL_STEP)->SetStringSelection(wxT("10"));
    m_page->SaveSettingsToDocument(*m_doc);
    EXPECT_EQ(DeviceWord(), 0x4D432A01u);

    // The recorder gets the split when a recording sets its input mode: the
    // first 12 of its 16 digital lines are outputs.
    Mu5()->ClearTransfers();
    ASSERT_EQ(m_doc->Start(RECORD_TO_FILE, wxString()), 0);
    for (int i = 0; i < 6000 && Received('=').empty(); ++i)
    {
        wxTheApp->ProcessIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(m_doc->Stop(), 0);
    const std::vector<Mu5Transfer> flags = Received('=');
    ASSERT_FALSE(flags.empty());
    ASSERT_EQ(flags.back().data.size(), 16u);
    const std::vector<uint8_t> twelve = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0};
    EXPECT_EQ(flags.back().data, twelve);
}

TEST_F(HardwareSetupPanelTest, TheDeviceButtonsActAtOnceOnlyWhenTheUserSaysYes)
{
    constexpr uint8_t NONE = 0;
    struct SRow
    {
        const char* what;
        int button;
        bool unplugged;
        std::vector<int> answers;
        std::vector<wxString> titles;   // of the dialogs shown, in order
        uint8_t request;                // the request the recorder should get, NONE: none at all
        uint8_t second;                 // its data's second byte (wireless updates)
        wxString status;                // beside the reset button afterwards
        bool looked_for_firmware = false;   // the main update went as far as its files
    };
    const wxString UPDATE = wxT("Update Firmware");
    const SRow rows[] = {
        {"reset", Panel::ID_RESET_WIRELESS, false, {}, {}, 'F', 0, wxT("NIVO connection reset")},
        {"reset, unplugged", Panel::ID_RESET_WIRELESS, true, {wxID_OK}, {wxT("Hardware")}, NONE, 0, wxString()},
        // The page's question, then the driver's own instructions.
        {"firmware, Yes", Panel::ID_UPDATE_FIRMWARE, false, {wxID_YES, wxID_OK}, {UPDATE, UPDATE}, NONE, 0, {}, true},
        {"firmware, Yes, instructions cancelled", Panel::ID_UPDATE_FIRMWARE, false, {wxID_YES, wxID_CANCEL},
         {UPDATE, UPDATE}, NONE, 0, {}},
        {"firmware, No", Panel::ID_UPDATE_FIRMWARE, false, {wxID_NO}, {UPDATE}, NONE, 0, {}},
        {"firmware, Escape", Panel::ID_UPDATE_FIRMWARE, false, {wxID_CANCEL}, {UPDATE}, NONE, 0, {}},
        // The driver's instructions, then its question.
        {"host, Yes", Panel::ID_UPDATE_HOST, false, {wxID_OK, wxID_YES}, {UPDATE, UPDATE}, 'H', '^', {}},
        {"host, No", Panel::ID_UPDATE_HOST, false, {wxID_OK, wxID_NO}, {UPDATE, UPDATE}, NONE, 0, {}},
        {"host, Escape", Panel::ID_UPDATE_HOST, false, {wxID_OK, wxID_CANCEL}, {UPDATE, UPDATE}, NONE, 0, {}},
        {"host, instructions cancelled", Panel::ID_UPDATE_HOST, false, {wxID_CANCEL}, {UPDATE}, NONE, 0, {}},
        {"peripheral, Yes", Panel::ID_UPDATE_PERIPHERAL, false, {wxID_OK, wxID_YES}, {UPDATE, UPDATE}, 'H', ']', {}},
        {"host, Yes, unplugged", Panel::ID_UPDATE_HOST, true, {wxID_OK, wxID_YES, wxID_OK},
         {UPDATE, UPDATE, wxT("Hardware")}, NONE, 0, {}},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(PlugRecorder("mu5:firmware=9,clock=manual", Wireless(13, 9)));
        ShowPage();
        Mu5()->ClearTransfers();
        if (row.unplugged)
            Mu5()->Disconnect();
        CDialogAnswers dialogs;
        for (int answer : row.answers)
            dialogs.answers.push_back(CDialogAnswers::Reply(answer));
        CLogLines log;
        ClickButton(m_page, row.button);
        // Without dfu-util and the firmware file the update stops at saying so.
        EXPECT_EQ(log.Said(wxT("Unable to find")), row.looked_for_firmware);
        EXPECT_EQ(dialogs.titles, row.titles);
        EXPECT_TRUE(dialogs.answers.empty());
        if (row.unplugged)
        {
            ASSERT_FALSE(dialogs.messages.empty());
            EXPECT_TRUE(dialogs.messages.back().StartsWith(wxT("The recorder did not answer")))
                << dialogs.messages.back();
        }
        const std::vector<Mu5Transfer> sent = Mu5()->GetTransfers();
        if (row.request == NONE)
            EXPECT_TRUE(sent.empty()) << sent.size();
        else
        {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].setup.request, row.request);
            EXPECT_EQ(sent[0].setup.value, 1);
            if (row.second != 0)
            {
                ASSERT_EQ(sent[0].data.size(), 8u);
                EXPECT_EQ(sent[0].data[0], '=');
                EXPECT_EQ(sent[0].data[1], row.second);
            }
        }
        EXPECT_EQ(Control<wxStaticText>(Panel::ID_RESET_STATUS)->GetLabel(), row.status);
        EXPECT_TRUE(Control<wxButton>(Panel::ID_RESET_WIRELESS)->IsShown());
    }
}

// A recorder that cannot reset a wireless connection answers so, and the
// page takes the button away without a message.
TEST_F(HardwareSetupPanelTest, AResetTheRecorderRefusesHidesTheButton)
{
    ASSERT_NO_FATAL_FAILURE(PlugRecorder("kym366:clock=manual", 0));
    ASSERT_EQ(Module().SetHardwareSetup(static_cast<int>(Panel::CAN_RESET_WIRELESS | 0x6400u)), 0);
    ShowPage();
    ASSERT_TRUE(Control<wxButton>(Panel::ID_RESET_WIRELESS)->IsShown());
    CDialogAnswers dialogs;
    ClickButton(m_page, Panel::ID_RESET_WIRELESS);
    EXPECT_TRUE(dialogs.titles.empty());
    EXPECT_FALSE(Control<wxButton>(Panel::ID_RESET_WIRELESS)->IsShown());
    EXPECT_TRUE(Control<wxStaticText>(Panel::ID_RESET_STATUS)->GetLabel().empty());
}

}   // namespace HardwareSetupPanelTestFile
