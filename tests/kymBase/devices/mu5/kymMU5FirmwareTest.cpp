// The MU5 device report and firmware updates: report lines worked out by hand
// from the status bits; the main update against a stand-in dfu-util script
// (which records its arguments and answers with a listing or an exit code);
// the peripheral update's announce, upload, done and install requests; the
// wireless updates' start request.
#include "devices/mu5/kymMU5Device.h"
#include "platform/usb/SimulatedMu5Recorder.h"

#include "support/RecorderDriverFixture.h"
#include "Mu5TestHost.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/textfile.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace kymMU5FirmwareTestFile
{

namespace {

// Takes the place of the user at the HTML instruction pages: keeps each page's text and answers
// with m_page_answer, so a test can go on or cancel at that point.
class CHtmlRecorder : public IDeviceUserInterface
{
public:
    bool AskYesNo(const wxString&, const wxString&) override { return false; }
    void ShowMessage(const wxString&, const wxString&) override {}
    bool ShowHtmlMessage(const wxString& html, const wxString&) override
    {
        m_pages.push_back(html);
        return m_page_answer;
    }
    std::vector<wxString> m_pages;
    bool m_page_answer = true; // false: the page was cancelled
};

// Gives every test its own firmware folder and page recorder. The m_host member installs itself
// before SetUp runs, and TearDown runs while m_host and m_ui still exist, so the driver is
// detached from m_ui before that object goes away.
class Mu5FirmwareTest : public CRecorderDriverTest
{
protected:
    void SetUp() override
    {
        // CreateTempFileName makes a real file to reserve a unique name. It has to be removed
        // before a folder can be made under the same name.
        m_folder = wxFileName::CreateTempFileName(wxS("mu5fw"));
        wxRemoveFile(m_folder);
        ASSERT_TRUE(wxFileName::Mkdir(m_folder));
        CkymMU5Device::SetFirmwareFolderForTesting(m_folder);
        CDevice::SetUserInterface(&m_ui);
    }
    void TearDown() override
    {
        CDevice::SetUserInterface(nullptr);
        CkymMU5Device::SetFirmwareFolderForTesting(wxString());
        wxFileName::Rmdir(m_folder, wxPATH_RMDIR_RECURSIVE);
    }
    CSimulatedMu5Recorder& Recorder() { return RecorderAt<CSimulatedMu5Recorder>(0); }

    // Fills the file with a pattern a test can recompute: byte i is (7i + 1) mod 256, so byte 0 is
    // 1 and byte 999 is 6994 mod 256 = 82. Mode "wb" replaces an earlier file of the same name,
    // and a size of 0 leaves an empty file.
    void WriteFile(const wxString& name, size_t bytes)
    {
        wxFFile file(m_folder + wxS("/") + name, wxS("wb"));
        std::vector<uint8_t> data(bytes);
        for (size_t i = 0; i < bytes; ++i)
            data[i] = static_cast<uint8_t>(i * 7 + 1);
        file.Write(data.data(), data.size());
    }

    // A stand-in dfu-util: "-l" prints the listing file; anything else appends
    // its arguments to a log and exits with the code in the "exit" file.
    wxString FakeDfuUtil(const wxString& listing, int downloadExit)
    {
        const wxString bin = m_folder + wxS("/bin");
        if (!wxDirExists(bin))
            wxFileName::Mkdir(bin);
        {
            wxFFile list(bin + wxS("/listing"), wxS("w"));
            list.Write(listing);
        }
        {
            wxFFile code(bin + wxS("/exit"), wxS("w"));
            code.Write(wxString::Format(wxS("%d"), downloadExit));
        }
        const wxString script = bin + wxS("/dfu-util");
        {
            // The inner block closes the file before the script is used: buffered text would
            // otherwise not be on disk, and Linux refuses to execute a file still open for
            // writing.
            wxFFile file(script, wxS("w"));
            // Arguments are logged before "-l" is looked at, so a listing call leaves its lines
            // too. Each argument takes one line and "--" ends a call. The log is appended to, so
            // calls add up until ForgetArguments.
            file.Write(wxS("#!/bin/sh\n"
                           "here=$(dirname \"$0\")\n"
                           "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$here/args\"; done\n"
                           "echo -- >> \"$here/args\"\n"
                           "if [ \"$1\" = \"-l\" ]; then cat \"$here/listing\"; exit 0; fi\n"
                           "echo \"Download done\"\n"
                           "exit $(cat \"$here/exit\")\n"));
        }
        // Without the execute bits the script could not be started as a program.
        chmod(script.utf8_str(), 0755);
        CkymMU5Device::SetDfuUtilForTesting(script);
        return script;
    }

    void ForgetArguments()
    {
        if (wxFileExists(m_folder + wxS("/bin/args")))
            wxRemoveFile(m_folder + wxS("/bin/args"));
    }

    // One entry per log line. A missing log gives an empty list, which tests read as "dfu-util was
    // not run since the log was last removed".
    std::vector<wxString> DfuArguments()
    {
        std::vector<wxString> lines;
        wxTextFile file(m_folder + wxS("/bin/args"));
        if (file.Exists() && file.Open())
            for (size_t i = 0; i < file.GetLineCount(); ++i)
                lines.push_back(file.GetLine(i));
        return lines;
    }

    // Matches a part of any text, so a test can check the telling words without repeating a whole
    // message.
    bool Said(const std::vector<wxString>& texts, const wxString& part)
    {
        for (const auto& t : texts)
            if (t.Find(part) != wxNOT_FOUND)
                return true;
        return false;
    }

    CMu5TestHost m_host;
    CHtmlRecorder m_ui;
    wxString m_folder;
};

// The listing of a recorder in DFU mode. Its devnum, 12, is what the download call must pass after
// "-n".
const wxString LISTING = wxS("dfu-util 0.11\n"
                             "Found DFU: [2bb7:0206] ver=0200, devnum=12, cfg=1, intf=0, path=\"1-2\", alt=0, "
                             "name=\"@Internal Flash\", serial=\"UNKNOWN\"\n");

} // namespace

TEST_F(Mu5FirmwareTest, DeviceReportLines)
{
    // Index -1 with a model number builds the device from its tables without a plugged recorder,
    // so the report shows table values.
    CkymMU5Device simulated(-1, 47);
    wxString report;
    // Y1 belongs to X1 and Y2 to X2: channel 3 reads -10 at raw 0 and 10 at raw 65535.
    EXPECT_EQ(0, simulated.GetDeviceReport(report));
    EXPECT_TRUE(report.StartsWith(wxS("Channel 1, Y1 = 0, Y2 = 8, X1 = 27621, X2 = 15000\n"
                                      "Channel 2, Y1 = 0, Y2 = 100, X1 = 32768, X2 = 41349\n"
                                      "Channel 3, Y1 = -10, Y2 = 10, X1 = 0, X2 = 65535\n")))
        << report;
    EXPECT_NE(wxNOT_FOUND, report.Find(wxS("Channel 7, ")));
    // Channels are counted from 1 and the list ends at the seventh, although model 47 has more
    // analog inputs.
    EXPECT_EQ(wxNOT_FOUND, report.Find(wxS("Channel 8, ")));
    // An identity of zeros: the pulse sensor line shows 0, the CP sensor, 15 degrees.
    EXPECT_NE(wxNOT_FOUND, report.Find(wxS("PPG_OK 0\n")));
    EXPECT_NE(wxNOT_FOUND, report.Find(wxS("DiffPressure Sensor: CP \n")));
    EXPECT_TRUE(report.EndsWith(wxString::FromUTF8("Baro Temp 15 °C\n"))) << report;
    // This report breaks lines with a newline, while GetStatusReport below uses the HTML break.
    EXPECT_EQ(wxNOT_FOUND, report.Find(wxS("<br>")));

    // A recorder with the pulse sensor fitted and no error bits: only the lines
    // that are always there.
    Plug("mu5:clock=manual");
    // Set before the device is built, because construction reads the status. The byte comes to 2 +
    // 40 + 4 = 46; temperature code 5 shows as 25 °C, where code 0 above showed 15 °C.
    Recorder().SetStatusByte(5, 0x02 | (5 << 3) | (1 << 2)); // baro temp code 5, SP 110 sensor
    Recorder().SetStatusByte(13, 0x05);                       // HVS supply on, LM2665 on
    CkymMU5Device device(0);
    wxString status;
    device.GetStatusReport(status);
    const wxString expected = wxString::FromUTF8(
        "Firmware:\tUSB: 19 , m451: 15 ,  HVS: 3 , NivoH: 14, NivoPeri: 10<br>"
        "Encoder Value 100,\tSwitch 0\tChanged: 0<br>"
        "Comm Status: USB_HighSpeed:0 \t m451_UART: 0\t HVS_UART: 0<br>"
        "ble_accelerometer  196<br>"
        "ble_afe ADS1192<br>"
        "DiffPressure Sensor: SP 110<br>"
        "BLE_Peripheral_present1 <br>"
        "HVS_Powersupply 1<br>HVS_Range 0 <br>LM2665_Enable 1 <br>LTC8635_Enable 0 <br>"
        "Baro Temp 25 °C<br>");
    EXPECT_EQ(expected, status);
    // Error bits show their lines.
    Recorder().SetStatusByte(0, 0x06);
    Recorder().SetStatusByte(10, 0x81);
    Recorder().SetStatusByte(11, 0x07);
    // Identification closes the connection when it ends, so the test opens it again before asking
    // for a fresh status.
    ASSERT_GE(device.GetUsb().OpenDevice(KYM_USB_VENDOR_ID, 0), 0);
    // The changed bytes are in the recorder; the device goes on reporting the status it read
    // earlier until it is refreshed.
    device.RefreshStatus(false);
    status.clear();
    device.GetStatusReport(status);
    for (const char* line : {"PPG_OK 0<br>", "Impedance_Error 1<br>", "Display_Error 1<br>", "AbsPressure_Error 1<br>",
                             "ADC_Error 1<br>", "m_VCC_VEE_ERR 1 <br>", "m_HVS_ERR 1 <br>"})
        EXPECT_NE(wxNOT_FOUND, status.Find(wxString::FromUTF8(line))) << line;
}

TEST_F(Mu5FirmwareTest, NoFirmwareFolderDoesNothing)
{
    Plug("mu5:clock=manual");
    CkymMU5Device device(0);
    // SetUp had set a folder. Emptying the path now takes it away from a device that is already
    // identified.
    CkymMU5Device::SetFirmwareFolderForTesting(wxString());
    ASSERT_GE(device.GetUsb().OpenDevice(KYM_USB_VENDOR_ID, 0), 0);
    // Cleared after opening, so that a request found later can come from nothing but the four
    // update calls.
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.UpdateFirmware());
    EXPECT_EQ(0, device.updateM451Firmware());
    EXPECT_EQ(0, device.UpdateHostFirmware());
    EXPECT_EQ(0, device.UpdatePeripheralFirmware());
    EXPECT_TRUE(Recorder().GetRequestLog().empty());
    EXPECT_TRUE(m_host.m_questions.empty());
    EXPECT_TRUE(m_ui.m_pages.empty());
    EXPECT_EQ(0, m_host.m_progress_opened);
}

TEST_F(Mu5FirmwareTest, MainUpdateRunsDfuUtilWithArguments)
{
    // The firmware file and the script must be ready before the device is built, since
    // construction itself runs the update when the recorder waits in DFU mode.
    WriteFile(wxS("MU5_USBuC_V19.bin"), 3000);
    const wxString dfu = FakeDfuUtil(LISTING, 0);
    // A recorder waiting in DFU mode: no page; dfu-util lists, then downloads.
    Plug("mu5dfu:clock=manual");
    CkymMU5Device device(0);
    EXPECT_EQ(-1, device.GetModel()); // still the boot loader afterwards
    EXPECT_TRUE(m_ui.m_pages.empty());
    // Two calls: the listing, then the download to device 12 taken from LISTING. With the two end
    // marks that makes seven lines.
    const std::vector<wxString> expected = {wxS("-l"), wxS("--"), wxS("-n"), wxS("12"), wxS("-D"),
                                            m_folder + wxS("/MU5_USBuC_V19.bin"), wxS("--")};
    EXPECT_EQ(expected, DfuArguments());
    EXPECT_TRUE(Said(m_host.m_messages, wxS("MU5_USBuC_V19.bin Firmware was downloaded.\nRestart the QV-MU-NIVO to "
                                            "update the firmware\n and Then Click ok")));
    EXPECT_TRUE(Said(m_host.m_progress, wxS("QV-MU-NIVO in DFU mode detected...")));
    // Every progress window opened must be closed again, whichever way the update ends.
    EXPECT_EQ(m_host.m_progress_opened, m_host.m_progress_closed);
    // The recorder answered at the first reopening: no waits of a second between attempts.
    EXPECT_EQ(7 * 400 + 5 * 400, m_host.m_waited);
}

// Cancelling the reset instructions of a running recorder ends the update
// there: dfu-util is not run and no progress opens.
TEST_F(Mu5FirmwareTest, CancelledInstructionsStartNoUpdate)
{
    // File and script are both usable, so the cancelled page is what keeps the update from
    // running.
    WriteFile(wxS("MU5_USBuC_V19.bin"), 3000);
    FakeDfuUtil(LISTING, 0);
    Plug("mu5:clock=manual");
    CkymMU5Device device(0);
    m_ui.m_page_answer = false;
    // Cancelling counts as the user's choice and returns 0, unlike the failures in the next test.
    EXPECT_EQ(0, device.UpdateFirmware());
    EXPECT_EQ(1u, m_ui.m_pages.size());
    EXPECT_TRUE(DfuArguments().empty());
    EXPECT_EQ(0, m_host.m_progress_opened);
    EXPECT_TRUE(m_host.m_messages.empty());
}

TEST_F(Mu5FirmwareTest, MainUpdateFailuresAreReported)
{
    WriteFile(wxS("MU5_USBuC_V19.bin"), 3000);
    Plug("mu5:clock=manual");
    CkymMU5Device device(0);
    // The argument count shows how far a run got: 2 lines are the listing call alone, 7 are the
    // listing followed by a download. The last case also shows that the product number in the
    // listing picks the name in the message.
    const struct
    {
        const char* listing;
        int exit;
        const char* said;
        size_t arguments; // lines of the argument log
    } cases[] = {
        // dfu-util fails: its failure, not "downloaded".
        {"Found DFU: [2bb7:0206] ver=0200, devnum=3, cfg=1\n", 3, "dfu-util ended with exit code 3.", 7},
        // No recorder in DFU mode.
        {"Found Runtime: [1d6b:0002] devnum=1,\n", 0, "Unable to enter Firmware update Mode. Firmware was not updated.", 2},
        // The vendor and product at the very first character do not count.
        {"[2bb7:0206] devnum=4,\n", 0, "Unable to enter Firmware update Mode.", 2},
        // A listed recorder without a device number.
        {"Found DFU: [2bb7:0209] ver=0200\n", 0, "QV-SU2T Unable to enter Firmware update Mode.", 2},
    };
    for (const auto& c : cases)
    {
        // The log and the recorded texts carry over from case to case, so they are emptied first;
        // otherwise an earlier message could satisfy a later check.
        ForgetArguments();
        m_host.m_messages.clear();
        m_ui.m_pages.clear();
        FakeDfuUtil(wxString::FromUTF8(c.listing), c.exit);
        EXPECT_NE(0, device.UpdateFirmware()) << c.listing;
        EXPECT_EQ(1u, m_ui.m_pages.size()); // the reset instructions for a running recorder
        EXPECT_TRUE(Said(m_host.m_messages, wxString::FromUTF8(c.said))) << c.listing;
        EXPECT_FALSE(Said(m_host.m_messages, wxS("Firmware was downloaded"))) << c.listing;
        EXPECT_EQ(c.arguments, DfuArguments().size()) << c.listing;
        EXPECT_EQ(m_host.m_progress_opened, m_host.m_progress_closed);
    }
    EXPECT_NE(wxNOT_FOUND, m_ui.m_pages.back().Find(wxS("/mu5_reset_button.png' >")));

    // A missing or empty firmware file: nothing runs.
    ForgetArguments();
    // This script would list a recorder and succeed, so an empty argument log at the end shows
    // that the file is checked before even the listing call.
    FakeDfuUtil(LISTING, 0);
    wxRemoveFile(m_folder + wxS("/MU5_USBuC_V19.bin"));
    EXPECT_NE(0, device.UpdateFirmware());
    EXPECT_TRUE(Said(m_host.m_log, wxS("Error: Unable to find ") + m_folder + wxS("/MU5_USBuC_V19.bin to update the firmware")));
    // Now the file exists but has no bytes, which must be refused just like a missing one.
    WriteFile(wxS("MU5_USBuC_V19.bin"), 0);
    EXPECT_NE(0, device.UpdateFirmware());
    EXPECT_TRUE(DfuArguments().empty());

    // dfu-util is looked for in the system's program folders, never elsewhere.
    CkymMU5Device::SetDfuUtilForTesting(wxString());
    const wxString found = CkymMU5Device::FindDfuUtil();
    // An empty result is accepted because the machine running the test may not have dfu-util
    // installed.
    EXPECT_TRUE(found.empty() || found.StartsWith(wxS("/usr/")) || found.StartsWith(wxS("/bin/")) ||
                found.StartsWith(wxS("/sbin/")))
        << found;
}

TEST_F(Mu5FirmwareTest, PeripheralUpdateSendsTheFileInPackets)
{
    Plug("mu5:clock=manual");
    CkymMU5Device device(0);
    ASSERT_GE(device.GetUsb().OpenDevice(KYM_USB_VENDOR_ID, 0), 0);
    WriteFile(wxS("MU5_PERuC_V15.bin"), 1000);

    // No: nothing sent.
    m_host.m_answer = IMu5Host::EAnswer::No;
    Recorder().ClearRequestLog();
    // Declining returns 0. The calls below return -1 after a complete update as well as after a
    // failed one, so the tests tell those apart by requests and messages, not by the result.
    EXPECT_EQ(0, device.updateM451Firmware());
    EXPECT_TRUE(Recorder().GetRequestLog().empty());

    // Yes: announce, two packets, done, install, restart and a new status read.
    m_host.m_answer = IMu5Host::EAnswer::Yes;
    Recorder().ClearTransfers();
    EXPECT_EQ(-1, device.updateM451Firmware());
    std::vector<uint8_t> codes;
    for (const auto& t : Recorder().GetTransfers())
        codes.push_back(t.setup.request);
    // In order: announce, done, install, restart, status. The file's packets travel as bulk writes
    // and so do not appear among these requests.
    EXPECT_EQ((std::vector<uint8_t>{'C', 'D', '[', '?', '4'}), codes);
    const auto downloads = Recorder().GetDownloads();
    ASSERT_FALSE(downloads.empty());
    const auto& d = downloads.back();
    EXPECT_EQ(7, d.index);
    EXPECT_EQ(0, d.value);
    ASSERT_EQ(64u, d.announce.size());
    // The announced size is sent low byte first: 1000 is 0xE8 + 3 x 256.
    EXPECT_EQ(1000, d.announce[0] | (d.announce[1] << 8));
    // 1000 bytes need two packets of 512, so 1024 arrive. The remainder is filled with zeros: byte
    // 1000 is 0, where the file's pattern would have gone on with 89.
    ASSERT_EQ(1024u, d.bytes.size());
    EXPECT_EQ(1, d.bytes[0]);
    EXPECT_EQ(static_cast<uint8_t>(999 * 7 + 1), d.bytes[999]);
    EXPECT_EQ(0, d.bytes[1000]);
    EXPECT_TRUE(d.done);

    // A packet that fails stops the sequence: neither done nor install.
    Recorder().ClearTransfers();
    // The announce is a control request and still gets through; the first data packet is the one
    // that fails.
    Recorder().FailNextBulkWrites(1);
    m_host.m_messages.clear();
    EXPECT_EQ(-1, device.updateM451Firmware());
    codes.clear();
    for (const auto& t : Recorder().GetTransfers())
        codes.push_back(t.setup.request);
    EXPECT_EQ((std::vector<uint8_t>{'C'}), codes);
    EXPECT_TRUE(Said(m_host.m_messages, wxS("Nothing was installed")));

    // 511999 bytes: 1000 packets. 512000: nothing at all, with the reason logged.
    WriteFile(wxS("MU5_PERuC_V15.bin"), 511999);
    // The bulk log still holds earlier packets, so the difference is compared rather than the
    // total.
    const size_t before = Recorder().GetBulkWrites().size();
    EXPECT_EQ(-1, device.updateM451Firmware());
    EXPECT_EQ(before + 1000, Recorder().GetBulkWrites().size());
    // 512000 bytes would also fit exactly 1000 packets, so the refusal depends on the file size
    // and comes before the announce.
    WriteFile(wxS("MU5_PERuC_V15.bin"), 512000);
    Recorder().ClearTransfers();
    EXPECT_EQ(-1, device.updateM451Firmware());
    EXPECT_TRUE(Recorder().GetTransfers().empty());
    EXPECT_TRUE(Said(m_host.m_log, wxS("512000 bytes")));

    // Main firmware 8: no restart request; the user is asked to restart.
    WriteFile(wxS("MU5_PERuC_V15.bin"), 100);
    Plug("mu5:firmware=8,clock=manual");
    CkymMU5Device old(0);
    ASSERT_GE(old.GetUsb().OpenDevice(KYM_USB_VENDOR_ID, 0), 0);
    Recorder().ClearTransfers();
    EXPECT_EQ(-1, old.updateM451Firmware());
    for (const auto& t : Recorder().GetTransfers())
        EXPECT_NE('?', t.setup.request);
    // The request to restart by hand goes to the log, not to a message box.
    EXPECT_TRUE(Said(m_host.m_log, wxS("Please restart the MU-NIVO")));
}

TEST_F(Mu5FirmwareTest, IdentificationOffersThePeripheralUpdate)
{
    WriteFile(wxS("MU5_PERuC_V15.bin"), 100);
    // With No the question is still recorded, but no update follows that would add its own
    // requests to the identification.
    m_host.m_answer = IMu5Host::EAnswer::No;
    const struct
    {
        // The peripheral firmware number in status byte 6. 12 is offered the update; 15 is not,
        // nor is 5, although it is lower still.
        uint8_t m;
        bool asked;
    } cases[] = {{12, true}, {5, false}, {15, false}};
    for (const auto& c : cases)
    {
        Plug("mu5:clock=manual");
        Recorder().SetStatusByte(6, c.m);
        // The first case does ask. Its question would otherwise still be there and make the later
        // cases look as if they had asked too.
        m_host.m_questions.clear();
        CkymMU5Device device(0);
        EXPECT_EQ(c.asked, Said(m_host.m_questions, wxS("Update the Peripheral Microcontroller?"))) << int(c.m);
    }
}

TEST_F(Mu5FirmwareTest, WirelessUpdatesStartOnYes)
{
    Plug("mu5:clock=manual");
    CkymMU5Device device(0);
    ASSERT_GE(device.GetUsb().OpenDevice(KYM_USB_VENDOR_ID, 0), 0);
    // The instructions are shown first and the question follows, so answering No leaves one page
    // recorded and nothing sent.
    m_host.m_answer = IMu5Host::EAnswer::No;
    Recorder().ClearTransfers();
    EXPECT_EQ(0, device.UpdateHostFirmware());
    EXPECT_TRUE(Recorder().GetTransfers().empty());
    ASSERT_EQ(1u, m_ui.m_pages.size());
    EXPECT_NE(wxNOT_FOUND, m_ui.m_pages[0].Find(wxS("MU-NIVO Wireless Host Update Instructions")));
    EXPECT_NE(wxNOT_FOUND, m_ui.m_pages[0].Find(wxS("/kymra_QR_Code_Host_BLE.png'")));
    // Instructions cancelled: not even asked.
    m_ui.m_page_answer = false;
    // The No answer above left a question behind; without this the emptiness check below would
    // fail.
    m_host.m_questions.clear();
    EXPECT_EQ(0, device.UpdatePeripheralFirmware());
    EXPECT_TRUE(m_host.m_questions.empty());
    EXPECT_TRUE(Recorder().GetTransfers().empty());
    m_ui.m_page_answer = true;
    m_host.m_answer = IMu5Host::EAnswer::Yes;
    const struct
    {
        // Both parts use the same 'H' request and differ in the second data byte: '^' for the
        // host, ']' for the peripheral.
        bool hostPart;
        uint8_t second;
    } cases[] = {{true, '^'}, {false, ']'}};
    for (const auto& c : cases)
    {
        Recorder().ClearTransfers();
        EXPECT_EQ(0, c.hostPart ? device.UpdateHostFirmware() : device.UpdatePeripheralFirmware());
        const auto sent = Mu5Sent(Recorder(), 'H');
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ(1, sent[0].setup.value);
        EXPECT_EQ(2, sent[0].setup.index);
        // Stops the test on a short block before its bytes are indexed.
        ASSERT_EQ(8u, sent[0].data.size());
        EXPECT_EQ('=', sent[0].data[0]);
        EXPECT_EQ(c.second, sent[0].data[1]);
    }
}

}  // namespace kymMU5FirmwareTestFile
