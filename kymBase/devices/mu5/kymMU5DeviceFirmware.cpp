// The MU5 family's device report and its firmware updates: the main controller
// through dfu-util, the peripheral controller through the recorder's download
// exchange, and the start of the wireless updates.
#include "devices/mu5/kymMU5Device.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "foundation/Folders.h"
#include "foundation/HtmlEscape.h"
#include "platform/LineReadingProcess.h"

namespace {

std::mutex g_mu5_paths_mutex;
wxString g_mu5_dfu_util_override;
bool g_mu5_dfu_util_overridden = false;
wxString g_mu5_firmware_folder_override;
bool g_mu5_firmware_folder_overridden = false;

int Mu5Bit(uint32_t word, int bit)
{
    return static_cast<int>((word >> bit) & 1u);
}

// The device number of a dfu-util list line: the five characters after
// "devnum" and one more, cut at the first comma; -1 when there is none.
int Mu5DevNum(const wxString& line)
{
    const int at = line.Find(wxS("devnum"));
    if (at == wxNOT_FOUND)
        return -1;
    wxString field = line.Mid(static_cast<size_t>(at) + 7, 5);
    const int comma = field.Find(',');
    if (comma != wxNOT_FOUND)
        field = field.Left(static_cast<size_t>(comma));
    long number = -1;
    if (field.empty() || !field.ToCLong(&number) || number < 0)
        return -1;
    return static_cast<int>(number);
}

} // namespace

// ---------------------------------------------------------------------------
// Report

wxString& CkymMU5Device::GetStatusReport(wxString& text) const
{
    const uint32_t status = StatusWord(0);
    const uint32_t version = StatusWord(1);
    const uint32_t error = StatusWord(2);
    const uint32_t hvs = StatusWord(3);
    text += wxString::Format(wxS("Firmware:\tUSB: %d , m451: %d ,  HVS: %d , NivoH: %d, NivoPeri: %d<br>"),
                             static_cast<int>(status >> 24), static_cast<int>((version >> 16) & 0xFF),
                             static_cast<int>(hvs & 0xFF), static_cast<int>((version >> 24) & 0x0F),
                             static_cast<int>(version >> 28));
    text += wxString::Format(wxS("Encoder Value %d,\tSwitch %d\tChanged: %d<br>"), static_cast<int>((status >> 16) & 0xFF),
                             Mu5Bit(status, 6), Mu5Bit(status, 7));
    text += wxString::Format(wxS("Comm Status: USB_HighSpeed:%d \t m451_UART: %d\t HVS_UART: %d<br>"), Mu5Bit(status, 3),
                             Mu5Bit(status, 4), Mu5Bit(status, 5));
    if (Mu5Bit(status, 0) == 0)
        text += wxS("PPG_OK 0<br>");
    if (Mu5Bit(status, 1))
        text += wxS("Impedance_Error 1<br>");
    if (Mu5Bit(status, 2))
        text += wxS("Display_Error 1<br>");
    if (Mu5Bit(status, 8))
        text += wxS("Read Calibration Data Error 1<br>");
    text += wxString::Format(wxS("ble_accelerometer % d<br>"), static_cast<int>((error >> 8) & 0xFF));
    text += m_afe_is_ads1192 ? wxS("ble_afe ADS1192<br>") : wxS("ble_afe ADS1292R<br>");
    text += Mu5Bit(version, 10) ? wxS("DiffPressure Sensor: SP 110<br>") : wxS("DiffPressure Sensor: CP <br>");
    static const char* errors[8] = {"AbsPressure_Error", "BLE_Charge_Error", "P5VLDO_Error", "LP2951_Error",
                                    "BLE_Comm_Error",    "BaroPressure_Error", "DiffPressure_Error", "ADC_Error"};
    for (int k = 0; k < 8; ++k)
        if (Mu5Bit(error, 16 + k))
            text += wxString::FromUTF8(errors[k]) + wxS(" 1<br>");
    text += wxString::Format(wxS("BLE_Peripheral_present%d <br>"), Mu5Bit(error, 24));
    if (Mu5Bit(error, 25))
        text += wxS("m_VCC_VEE_ERR 1 <br>");
    if (Mu5Bit(error, 26))
        text += wxS("m_HVS_ERR 1 <br>");
    text += wxString::Format(wxS("HVS_Powersupply %d<br>"), Mu5Bit(hvs, 8));
    text += wxString::Format(wxS("HVS_Range %d <br>"), Mu5Bit(hvs, 9));
    text += wxString::Format(wxS("LM2665_Enable %d <br>"), Mu5Bit(hvs, 10));
    text += wxString::Format(wxS("LTC8635_Enable %d <br>"), Mu5Bit(hvs, 11));
    text += wxS("Baro Temp") + wxString::Format(wxString::FromUTF8(" %d °C<br>"),
                                                static_cast<int>((version >> 11) & 0x1F) * 2 + 15);
    return text;
}

int CkymMU5Device::GetDeviceReport(wxString& report)
{
    for (int k = 0; k < 7; ++k)
        report += wxString::Format(wxS("Channel %d, Y1 = %g, Y2 = %g, X1 = %d, X2 = %d\n"), k + 1,
                                   static_cast<double>(m_input_cal.lowValue[k]),
                                   static_cast<double>(m_input_cal.highValue[k]),
                                   static_cast<int>(m_input_cal.lowRaw[k]), static_cast<int>(m_input_cal.highRaw[k]));
    wxString status;
    GetStatusReport(status);
    status.Replace(wxS("<br>"), wxS("\n"));
    report += status;
    // Plug-in modules would append their reports here; none are part of the program yet.
    return 0;
}

// ---------------------------------------------------------------------------
// Folders and the outside program

void CkymMU5Device::SetDfuUtilForTesting(const wxString& path)
{
    std::lock_guard<std::mutex> lock(g_mu5_paths_mutex);
    g_mu5_dfu_util_override = path;
    g_mu5_dfu_util_overridden = !path.empty();
}

wxString CkymMU5Device::FindDfuUtil()
{
    {
        std::lock_guard<std::mutex> lock(g_mu5_paths_mutex);
        if (g_mu5_dfu_util_overridden)
            return g_mu5_dfu_util_override;
    }
    // Debian's dfu-util, from the system's own program folders only: never a
    // copy in a data folder or the current folder.
    static const char* folders[] = {"/usr/bin", "/bin", "/usr/sbin", "/sbin", "/usr/local/bin"};
    for (const char* folder : folders)
    {
        const wxString path = wxString::FromUTF8(folder) + wxS("/dfu-util");
        if (wxFileName::IsFileExecutable(path))
            return path;
    }
    return wxString();
}

void CkymMU5Device::SetFirmwareFolderForTesting(const wxString& folder)
{
    std::lock_guard<std::mutex> lock(g_mu5_paths_mutex);
    g_mu5_firmware_folder_override = folder;
    g_mu5_firmware_folder_overridden = true;
}

wxString CkymMU5Device::FirmwareFolder()
{
    {
        std::lock_guard<std::mutex> lock(g_mu5_paths_mutex);
        if (g_mu5_firmware_folder_overridden)
            return g_mu5_firmware_folder_override;
    }
    return GetFirmwareFolder();
}

Mu5ProgramRun CkymMU5Device::RunProgram(const std::vector<wxString>& argv, int limitSeconds)
{
    Mu5ProgramRun run;
    CLineReadingProcess process;
    if (!process.Start(argv))
        return run;
    run.started = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    for (;;)
    {
        for (wxString& line : process.ReadLines(100))
            run.lines.push_back(std::move(line));
        if (!process.IsRunning())
            break;
        if (std::chrono::steady_clock::now() > deadline)
        {
            run.timedOut = true;
            process.Kill();
            return run;
        }
    }
    run.exitCode = process.GetExitCode();
    return run;
}

wxString CkymMU5Device::MainFirmwareFile() const
{
    switch (m_model)
    {
    case MODEL_DFU_SU2:
    case MODEL_SU2: return m_usb_firmware_files[1];
    case MODEL_DFU_SU2T:
    case MODEL_SU2T: return m_usb_firmware_files[2];
    default: return m_usb_firmware_files[0];
    }
}

// ---------------------------------------------------------------------------
// Main controller

int CkymMU5Device::UpdateFirmware()
{
    IMu5Host& host = Host();
    const wxString folder = FirmwareFolder();
    if (folder.empty())
        return 0;
    if (m_model == MODEL_MU_NIVO || m_model == MODEL_SU2 || m_model == MODEL_SU2T)
    {
        wxString page = wxS("<html><body><ul>");
        page += _("<li>Power off the Recorder</li>\t\t\t<li>Locate the RESET button on the bottom of the Recorder</li>"
                  "\t\t\t<li>You will need a paper clip or something similar to press the reset button</li>\t\t\t"
                  "<li>If using a paperclip, straighten out the end of the paper clip</li>\t\t\t<li>Insert the "
                  "paperclip into the hole for the reset button and press gently.</li>\t\t\t<li>You will hear a "
                  "small click when the reset button is pressed.</li>\t\t\t<li>while pressing the button, turn on "
                  "the Recorder </li>");
        if (m_model == MODEL_MU_NIVO)
            page += _("<li>The screen will be blank and the NIVO Wireless Charger led will be on.</li></ul>\t\t\t"
                      "<img src='") +
                    EscapeHtml(folder) + wxS("/mu5_reset_button.png' >");
        page += wxS("</body>\t</html>");
        // The user who cancels the instructions has not put the recorder into
        // its download mode: nothing is sent.
        if (!ShowHtmlMessage(page, _("Update Firmware")))
            return 0;
    }
    const wxString dfu = FindDfuUtil();
    const wxString file = MainFirmwareFile();
    const wxString firmware = JoinPath(folder, file);
    bool missing = false;
    if (dfu.empty() || !wxFileName::IsFileExecutable(dfu))
    {
        host.LogMessage(_("Error: Unable to find") + wxS(" dfu-util ") + _("to update the firmware"));
        missing = true;
    }
    if (!wxFileName::FileExists(firmware))
    {
        host.LogMessage(_("Error: Unable to find") + wxS(" ") + firmware + wxS(" ") + _("to update the firmware"));
        missing = true;
    }
    if (missing)
        return vgf::ERR_OPEN_FILE_READ;
    // The file must be one that can be sent: readable, not empty, not larger
    // than any controller's memory.
    {
        wxFFile check(firmware, wxS("rb"));
        const wxFileOffset size = check.IsOpened() ? check.Length() : -1;
        if (size <= 0 || size > MAX_MAIN_FIRMWARE_BYTES)
        {
            host.LogMessage(wxString::Format(_("Error: the firmware file \"%s\" cannot be used (%lld bytes)."),
                                             firmware, static_cast<long long>(size)));
            return vgf::ERR_OPEN_FILE_READ;
        }
    }
    host.ProgressOpen(_("Kymra Recorder Update"), _("Updating the Main Microcontroller..."), 100, false);
    const Mu5ProgramRun list = RunProgram({dfu, wxS("-l")}, 60);
    wxString name;
    int devnum = -1;
    bool matched = false;
    const wxString vid = wxString::Format(wxS("%04x"), static_cast<unsigned>(KYM_USB_VENDOR_ID));
    static const std::pair<const char*, const char*> products[3] = {
        {"0206", "QV-MU-NIVO"}, {"0207", "QV-SU2"}, {"0209", "QV-SU2T"}};
    for (const wxString& line : list.lines)
    {
        for (const auto& product : products)
        {
            const int at = line.Find(wxS("[") + vid + wxS(":") + wxString::FromUTF8(product.first) + wxS("]"));
            if (at != wxNOT_FOUND && at > 0)
            {
                name = wxString::FromUTF8(product.second);
                matched = true;
            }
        }
        if (matched)
        {
            devnum = Mu5DevNum(line);
            break;
        }
    }
    if (!matched || devnum < 0)
    {
        host.ShowMessage((matched ? name + wxS(" ") : wxString()) +
                             _("Unable to enter Firmware update Mode. Firmware was not updated.\n"),
                         wxS("Message"));
        host.ProgressClose();
        return vgf::ERR_NO_DEVICE;
    }
    host.ProgressUpdate(10, name + wxS(" in DFU mode detected..."));
    const wxString downloading = _("Kymra Recorder: downloading") + wxS(" ") + file + wxS("...");
    host.ProgressUpdate(20, downloading);
    const Mu5ProgramRun download =
        RunProgram({wxFileName(dfu).GetFullPath(), wxS("-n"), wxString::Format(wxS("%d"), devnum), wxS("-D"),
                    wxFileName(firmware).GetFullPath()},
                   600);
    if (!download.started || download.timedOut || download.exitCode != 0)
    {
        wxString why = !download.started ? _("dfu-util did not start.")
                       : download.timedOut
                           ? _("dfu-util did not finish in time.")
                           : wxString::Format(_("dfu-util ended with exit code %d."), download.exitCode);
        if (!download.lines.empty())
            why += wxS("\n") + download.lines.back();
        host.ProgressClose();
        host.ShowMessage(file + wxS(" ") + _("could not be downloaded to the") + wxS(" ") + name + wxS(".\n") + why +
                             wxS("\n") + _("Firmware was not updated."),
                         wxS("Message"));
        return vgf::ERR_HARDWARE_COMMUNICATION;
    }
    for (int p = 30; p <= 90; p += 10)
    {
        host.ProgressUpdate(p, downloading);
        WaitMs(400);
    }
    host.ShowMessage(file + wxS(" ") + _("Firmware was downloaded.\nRestart the") + wxS(" ") + name + wxS(" ") +
                         _("to update the firmware\n and Then Click ok"),
                     wxS("Message"));
    const wxString waiting = _("Waiting for the") + wxS(" ") + name + wxS(" ") + _("to Restart");
    m_usb.CloseUsbDev();
    if (m_usb.OpenDevice(KYM_USB_VENDOR_ID, m_device_index) < 0)
    {
        for (int k = 1; k <= 9; ++k)
        {
            const int model = m_usb.OpenDevice(KYM_USB_VENDOR_ID, m_device_index);
            WaitMs(1000);
            host.ProgressUpdate(10 * k, waiting);
            if (model >= 0)
                break;
        }
    }
    for (int p = 50; p <= 90; p += 10)
    {
        host.ProgressUpdate(p, waiting);
        WaitMs(400);
    }
    host.ProgressClose();
    return 0;
}

// ---------------------------------------------------------------------------
// Peripheral controller

int CkymMU5Device::updateM451Firmware()
{
    IMu5Host& host = Host();
    const wxString folder = FirmwareFolder();
    if (folder.empty())
        return 0;
    const wxString path = JoinPath(folder, m_peripheral_firmware_file);
    if (!wxFileName::FileExists(path))
        return -1;
    wxFFile file(path, wxS("rb"));
    if (!file.IsOpened())
    {
        host.LogMessage(wxString::Format(wxS("Error: Unable to open firmware file: \"%s\""), path));
        return -1;
    }
    const wxFileOffset length = file.Length();
    // Checked before anything is sent: an empty file or one the recorder's
    // buffer cannot take is not announced at all.
    if (length <= 0 || length >= static_cast<wxFileOffset>(PERIPHERAL_FIRMWARE_LIMIT))
    {
        host.LogMessage(wxString::Format(_("Error: the firmware file \"%s\" cannot be used (%lld bytes)."), path,
                                         static_cast<long long>(length)));
        return -1;
    }
    const uint32_t n = static_cast<uint32_t>(length);
    std::vector<uint8_t> data((n + BLOCK_BYTES - 1) / BLOCK_BYTES * BLOCK_BYTES, 0);
    if (file.Read(data.data(), n) != n)
    {
        host.LogMessage(wxString::Format(wxS("Error: Unable to open firmware file: \"%s\""), path));
        return -1;
    }
    file.Close();
    if (host.AskYesNoCancel(_("Update the Peripheral Microcontroller?"), _("Update Firmware")) != IMu5Host::EAnswer::Yes)
        return 0;
    host.ProgressOpen(_("MU-NIVO Update"), _("Updating the Peripheral Microcontroller..."), 100, false);
    std::array<uint8_t, 64> block{};
    for (int k = 0; k < 4; ++k)
        block[static_cast<size_t>(k)] = static_cast<uint8_t>((n >> (8 * k)) & 0xFF);
    Write(REQ_ANNOUNCE, 0, 7, 64, block.data());
    host.ProgressUpdate(10, _("Updating the Peripheral Microcontroller..."));
    WaitWhilePending(2, 1);
    host.ProgressUpdate(20, _("Updating the Peripheral Microcontroller..."));
    if (WriteBlocks(n, data.data(), 10) != 0)
    {
        // A packet that did not arrive leaves the recorder with part of a
        // firmware: it is neither told that the upload is done nor to install it.
        host.ProgressClose();
        host.ShowMessage(_("The peripheral firmware could not be sent to the recorder. Nothing was installed."),
                         wxS("Message"));
        return -1;
    }
    host.ProgressUpdate(70, _("Updating the Peripheral Microcontroller..."));
    WaitWhilePending(2, 10);
    host.ProgressUpdate(80, _("Updating the Peripheral Microcontroller..."));
    WaitMs(1000);
    Write(REQ_DONE, 0, 7, 64, block.data());
    host.ProgressUpdate(90, _("Updating the Peripheral Microcontroller..."));
    const wxString installing = wxS("Updating the Peripheral microcontroller...");
    Write(REQ_INSTALL, 0, 0, 64, block.data());
    for (int p = 0; p <= 90; p += 5)
    {
        host.ProgressUpdate(p, installing);
        WaitMs(1000);
    }
    if (F() > 8)
    {
        const wxString restarting = _("Restarting the MU-NIVO...");
        host.ProgressUpdate(95, restarting);
        WriteByte(REQ_RESTART, 0, 0, 0);
        for (int p = 0; p <= 90; p += 5)
        {
            host.ProgressUpdate(p, restarting);
            WaitMs(500);
        }
        RefreshStatus(true);
    }
    else
        host.LogMessage(_("MU-NIVO peripheral microcontroller updated.\n Please restart the MU-NIVO \n"));
    host.ProgressClose();
    return -1;
}

// ---------------------------------------------------------------------------
// Wireless controllers

namespace {

// Shows the instructions and asks; true when the user went on past them and
// answered Yes.
bool Mu5WirelessUpdateConfirmed(CkymMU5Device& device, bool host_part, const wxString& folder)
{
    const wxString heading = host_part ? wxS("MU-NIVO Wireless Host Update Instructions")
                                       : wxS("MU-NIVO Wireless Peripheral Update Instructions");
    const wxString head = wxS("\t\t<html>\t\t\t<body>\t\t\t\t<h1>") + heading +
                          wxS("</h1>\t\t\t\t<b>Scan this QR code with your Android or Apple device to start the "
                              "upgrade process.</b>\t\t\t\t<br>\t\t\t\t<img src = '");
    const wxString tail = (host_part ? wxS("/kymra_QR_Code_Host_BLE.png") : wxS("/kymra_QR_Code_Peripheral_BLE.png")) +
                          wxString(wxS("' width=\"250\" height=\"250\">\t\t\t</body>\t\t</html>"));
    if (!device.ShowHtmlMessage(wxGetTranslation(head) + EscapeHtml(folder) + wxGetTranslation(tail),
                                _("Update Firmware")))
        return false;
    const wxString question = host_part ? _("Update the MU-NIVO BLE Host Microcontroller?")
                                        : _("Update the MU-NIVO BLE Peripheral Microcontroller?");
    return CkymMU5Device::Host().AskYesNoCancel(question, _("Update Firmware")) == IMu5Host::EAnswer::Yes;
}

} // namespace

int CkymMU5Device::UpdateHostFirmware()
{
    return StartWirelessUpdate(true);
}

int CkymMU5Device::UpdatePeripheralFirmware()
{
    return StartWirelessUpdate(false);
}

int CkymMU5Device::StartWirelessUpdate(bool hostPart)
{
    const wxString folder = FirmwareFolder();
    if (folder.empty() || !Mu5WirelessUpdateConfirmed(*this, hostPart, folder))
        return 0;
    m_request_buffer[0] = '=';
    m_request_buffer[1] = hostPart ? '^' : ']';
    // A recorder that no longer answers has not started its update.
    return Write(REQ_WIRELESS_UPDATE, 1, 2, 8, m_request_buffer.data()) ? 0 : vgf::ERR_HARDWARE_COMMUNICATION;
}
