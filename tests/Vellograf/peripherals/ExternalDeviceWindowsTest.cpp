// The External Devices menu's own windows as the user reaches them: the serial
// monitor talking to a simulated device on a pseudo-terminal, and the Wii
// remote's set-up with its switch.
#include "../frame/DialogAnswers.h"
#include "../frame/MenuCommandFrameFixture.h"

#include "datamodule/DataModule.h"
#include "peripherals/PeripheralCommands.h"
#include "peripherals/SerialMonitorDialog.h"
#include "peripherals/WiiSetupDialog.h"
#include "platform/wii/WiiRemoteFinder.h"
#include "support/PseudoTerminal.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

namespace ExternalDeviceWindowsTestFile
{

namespace
{
class ExternalDeviceWindowsTest : public CMenuCommandFrameFixture
{
protected:
    wxMenu* ExternalDevicesMenu()
    {
        return m_frame->GetMenuBar()->GetMenu(static_cast<size_t>(m_frame->GetExternalDevicesMenuIndex()));
    }
};

// Always reports one remote, so the dialog's other wording can be tested without any hardware.
class COneRemote : public CWiiRemoteFinder
{
public:
    std::vector<wxString> FindRemotes() override { return {wxS("Nintendo RVL-CNT-01")}; }
};

// What the Wii set-up showed when it opened.
struct SWiiSeen
{
    // Copied out while the dialog is open, because the test compares these only after the menu
    // command has returned.
    wxString title, label, status;
    bool ticked = false;
    bool enterConfirms = false;
};
} // namespace

TEST_F(ExternalDeviceWindowsTest, SerialMonitorTalksToADeviceAndSaysWhenItGoesAway)
{
    wxMenuItem* item = ExternalDevicesMenu()->FindItem(ID_SERIAL_MONITOR);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetItemLabelText(), wxS("Serial Monitor..."));

    // The monitor is not modal: the command returns with the window open, so it is found through
    // the frame and needs no prepared answer.
    Menu(ID_SERIAL_MONITOR);
    auto* monitor = FindSerialMonitor(m_frame);
    ASSERT_NE(monitor, nullptr);
    EXPECT_TRUE(monitor->IsShown());
    Menu(ID_SERIAL_MONITOR);
    EXPECT_EQ(FindSerialMonitor(m_frame), monitor) << "one monitor, raised again";

    // The test holds the master side and plays the device; the monitor opens the slave side by its
    // path, like any serial port.
    CPseudoTerminal device;
    ASSERT_TRUE(device.IsOpen());
    auto* port = dynamic_cast<wxComboBox*>(monitor->FindWindow(CSerialMonitorDialog::ID_PORT));
    auto* speed = dynamic_cast<wxChoice*>(monitor->FindWindow(CSerialMonitorDialog::ID_SPEED));
    auto* sendText = dynamic_cast<wxTextCtrl*>(monitor->FindWindow(CSerialMonitorDialog::ID_SEND_TEXT));
    auto* lineEnd = dynamic_cast<wxChoice*>(monitor->FindWindow(CSerialMonitorDialog::ID_LINE_END));
    wxWindow* open = monitor->FindWindow(CSerialMonitorDialog::ID_OPEN);
    // Each cast gives null for a control that is missing or of another kind, so this one check
    // covers all five pointers before they are used.
    ASSERT_TRUE(port && speed && sendText && lineEnd && open);
    EXPECT_FALSE(sendText->IsEnabled()) << "nothing to send to before a port is open";

    port->SetValue(wxString::FromUTF8(device.SlavePath()));
    ASSERT_TRUE(speed->SetStringSelection(wxS("9600")));
    ClickButton(monitor, CSerialMonitorDialog::ID_OPEN);
    ASSERT_TRUE(monitor->IsPortOpen()) << monitor->GetStatusText();
    EXPECT_EQ(monitor->GetStatusText(), wxString::FromUTF8(device.SlavePath()) + wxS(" is open at 9600 baud."));
    // One button both opens and closes the port, and its label tells which comes next. The
    // ampersand marks the keyboard shortcut and is part of what GetLabel returns.
    EXPECT_EQ(open->GetLabel(), wxS("Cl&ose Port"));

    // Two readings with CR LF line ends: 8 + 7 bytes.
    ASSERT_TRUE(device.Send("T=37.0\r\nHR=72\r\n"));
    // The CR of each line end is not shown but is still counted: 13 characters appear for the 15
    // bytes received.
    ASSERT_TRUE(Pump([&] { return monitor->GetReceivedText() == wxS("T=37.0\nHR=72\n"); }))
        << monitor->GetReceivedText();
    ASSERT_TRUE(Pump([&] { return monitor->GetCountersText() == wxS("Received: 15 bytes    Sent: 0 bytes"); }))
        << monitor->GetCountersText();
    // A character whose two bytes arrive apart shows whole.
    ASSERT_TRUE(device.Send("\xC2"));
    // Waiting for the count to reach 16 makes sure the first byte has been read by itself. Sent
    // straight after each other, the two halves could arrive in one read and the split would go
    // untested.
    ASSERT_TRUE(Pump([&] { return monitor->GetCountersText().StartsWith(wxS("Received: 16 bytes")); }));
    ASSERT_TRUE(device.Send("\xB5V\n"));
    // The preceding line is part of the expected ending, so a substitute character shown for the
    // lone first byte would fail the check. These three bytes bring the total to 19.
    ASSERT_TRUE(Pump([&] { return monitor->GetReceivedText().EndsWith(wxString::FromUTF8("HR=72\n\xC2\xB5V\n")); }))
        << monitor->GetReceivedText();

    // A line typed and sent with the button, then one with Enter and CR LF.
    sendText->SetValue(wxS("START 5"));
    ClickButton(monitor, CSerialMonitorDialog::ID_SEND);
    // Seven characters and the LF that is sent unless another line end is chosen.
    EXPECT_EQ(device.Receive(8), "START 5\n");
    EXPECT_TRUE(sendText->GetValue().empty());
    // SetSelection sends no event, so the monitor has to read the chosen line end at the moment of
    // sending.
    lineEnd->SetSelection(3);
    sendText->SetValue(wxS("STOP"));
    // The Enter key is imitated by its event. Being a command event, it travels from the text
    // control up to the dialog if the control does not handle it.
    wxCommandEvent enter(wxEVT_TEXT_ENTER, CSerialMonitorDialog::ID_SEND_TEXT);
    enter.SetEventObject(sendText);
    sendText->ProcessWindowEvent(enter);
    EXPECT_EQ(device.Receive(6), "STOP\r\n");
    // 8 bytes for the first line and 6 for the second, "STOP" with CR LF, make 14.
    EXPECT_EQ(monitor->GetCountersText(), wxS("Received: 19 bytes    Sent: 14 bytes"));

    // The device goes away: the monitor says so and closes the port, keeping
    // what it showed.
    device.CloseMaster();
    // The monitor has to notice the loss by itself, so events are pumped until it has closed the
    // port.
    ASSERT_TRUE(Pump([&] { return !monitor->IsPortOpen(); }));
    EXPECT_TRUE(monitor->GetStatusText().Contains(wxS("is no longer available"))) << monitor->GetStatusText();
    EXPECT_TRUE(monitor->GetStatusText().Contains(wxString::FromUTF8(device.SlavePath())));
    EXPECT_EQ(open->GetLabel(), wxS("&Open"));
    EXPECT_FALSE(sendText->IsEnabled());
    EXPECT_TRUE(monitor->GetReceivedText().StartsWith(wxS("T=37.0\n")));
    EXPECT_EQ(monitor->GetCountersText(), wxS("Received: 19 bytes    Sent: 14 bytes"));

    // A port that cannot be opened is named with the reason.
    port->SetValue(wxS("/dev/ttyUSB-none"));
    ClickButton(monitor, CSerialMonitorDialog::ID_OPEN);
    EXPECT_FALSE(monitor->IsPortOpen());
    // The path is typed freely into the combo box, and the reason after the colon is the system's
    // own text for a missing file.
    EXPECT_EQ(monitor->GetStatusText(),
              wxS("The serial port /dev/ttyUSB-none cannot be opened: No such file or directory."));

    ClickButton(monitor, wxID_CLOSE);
    // The window is gone only after events have been processed, so its absence is awaited and not
    // checked at once.
    EXPECT_TRUE(Pump([&] { return FindSerialMonitor(m_frame) == nullptr; }));
}

TEST_F(ExternalDeviceWindowsTest, WiiSetupSaysNoRemoteWasFoundAndKeepsTheSwitch)
{
    const int device = WII_REMOTE_DEVICE;
    EXPECT_EQ(CMainFrame::GetExternalDeviceName(device), wxS("Wii Remote"));
    ASSERT_NE(ExternalDevicesMenu()->FindItem(ID_EXTERNAL_SETUP_FIRST + device), nullptr);
    ASSERT_NE(ExternalDevicesMenu()->FindItem(ID_EXTERNAL_ENABLE_FIRST + device), nullptr);
    // The switch has to start off, as the ticks and flags expected below all build on that.
    ASSERT_FALSE(Module().GetOptionFlag(device));

    std::vector<SWiiSeen> seen;
    // Looks at the dialog, sets its switch and ends it with the button.
    auto answer = [&seen](bool tick, int button) {
        // The tick and the button are copied because they are parameters of the outer function,
        // which has returned before a dialog opens. The list is taken by reference and has to
        // outlive the answers.
        return [&seen, tick, button](wxDialog* dialog) {
            auto* wii = dynamic_cast<CWiiSetupDialog*>(dialog);
            // Another dialog is cancelled and adds nothing to the list, so the size check below
            // fails.
            if (!wii)
                return static_cast<int>(wxID_CANCEL);
            SWiiSeen shown;
            shown.title = wii->GetTitle();
            shown.label = wii->GetEnableCheck()->GetLabel();
            shown.status = wii->GetDeviceStatusText();
            shown.ticked = wii->GetEnableCheck()->GetValue();
            // A dialog may have no default item, so the pointer is tested before its id is asked
            // for.
            shown.enterConfirms = wii->GetDefaultItem() && wii->GetDefaultItem()->GetId() == wxID_OK;
            seen.push_back(shown);
            // Changed only after the snapshot, so that ticked tells how the dialog opened and not
            // what the test set.
            wii->GetEnableCheck()->SetValue(tick);
            return button;
        };
    };
    CDialogAnswers answers;
    // Switch on with OK, off with Cancel, off with OK: the option flag is then true, still true,
    // and false.
    answers.answers = {answer(true, wxID_OK), answer(false, wxID_CANCEL), answer(false, wxID_OK)};

    Menu(ID_EXTERNAL_SETUP_FIRST + device);
    EXPECT_TRUE(Module().GetOptionFlag(device));
    EXPECT_TRUE(Checked(ID_EXTERNAL_ENABLE_FIRST + device)) << "the menu's switch follows";
    Menu(ID_EXTERNAL_SETUP_FIRST + device);
    EXPECT_TRUE(Module().GetOptionFlag(device)) << "Cancel keeps the switch";
    Menu(ID_EXTERNAL_SETUP_FIRST + device);
    EXPECT_FALSE(Module().GetOptionFlag(device));
    EXPECT_FALSE(Checked(ID_EXTERNAL_ENABLE_FIRST + device));

    // Checked before the entries are indexed; one is added for each time the dialog opened.
    ASSERT_EQ(seen.size(), 3u);
    for (const SWiiSeen& shown : seen)
    {
        EXPECT_EQ(shown.title, wxS("Vellograf Wii Device Setup Dialog"));
        EXPECT_EQ(shown.label, wxS("Enable"));
        EXPECT_EQ(shown.status, wxS("No Wii remote was found."));
        EXPECT_TRUE(shown.enterConfirms);
    }
    EXPECT_FALSE(seen[0].ticked);
    EXPECT_TRUE(seen[1].ticked);
    // The third opening still finds the tick, because the second one's change was cancelled.
    EXPECT_TRUE(seen[2].ticked);

    // Were a remote found, the switch would name it and nothing says none was.
    SetWiiRemoteFinderOverride(std::make_shared<COneRemote>());
    // The first three answers are used up, so the list is filled again. Ticking and then
    // cancelling must leave the flag off, which is checked at the end.
    answers.answers = {answer(true, wxID_CANCEL)};
    Menu(ID_EXTERNAL_SETUP_FIRST + device);
    // Put back before the next assertion, which on failure would leave the test with the override
    // still in place.
    SetWiiRemoteFinderOverride(nullptr);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[3].label, wxS("Enable Nintendo RVL-CNT-01"));
    EXPECT_EQ(seen[3].status, wxString());
    EXPECT_FALSE(Module().GetOptionFlag(device));

    // The dialog can also be made by its class name.
    std::unique_ptr<wxObject> byName(wxCreateDynamicObject(wxS("CWiiSetupDialog")));
    EXPECT_NE(dynamic_cast<CWiiSetupDialog*>(byName.get()), nullptr);
}

} // namespace ExternalDeviceWindowsTestFile
