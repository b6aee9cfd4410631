/*
 * Identifies the blood-pressure sensor, calibrates it against the current subject and gives the
 * stored result back before a recording. Calibration sends a reference block, polls the sensor
 * with one-byte questions and copies eight table blocks into the subject; set-up sends a reference
 * block and that table in the other direction. Both call CheckDevice before their first transfer
 * and close the USB device after the last. Time and waiting go through replaceable hooks, which
 * lets the polling run without real delays.
 */
#include "devices/ppg/kymPPGDevice.h"

#include <wx/intl.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include "metabolic/Subject.h"

namespace {

// A function-local static is built on first use, so the hook can be set even while other static
// objects are being constructed.
CkymPPGDevice::Clock& ClockHook()
{
    static CkymPPGDevice::Clock clock;
    return clock;
}

CkymPPGDevice::Pause& PauseHook()
{
    static CkymPPGDevice::Pause pause;
    return pause;
}

// Writes the lowest byte first whatever the byte order of the host. 140709 is 0x000225A5 and
// becomes A5 25 02 00; the unsigned copy keeps the shifts well defined for negative values.
void PutInt32(uint8_t* out, int32_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>((bits >> (8 * i)) & 0xFF);
}

// The progress window of the device user interface, closed on every way out.
class CProgress
{
public:
    // The interface pointer is taken once. When no interface is installed it is null, every call
    // does nothing, and Update answers true so that the work goes on.
    CProgress(const wxString& title, const wxString& message, int range) : m_ui(CDevice::GetUserInterface())
    {
        if (m_ui)
            m_ui->BeginProgress(title, message, range);
    }
    ~CProgress() { End(); }
    void End()
    {
        if (m_ui)
            m_ui->EndProgress();
        // Clearing the pointer keeps the destructor from closing the window a second time after an
        // explicit End.
        m_ui = nullptr;
    }
    // A copy would end the same progress window twice.
    CProgress(const CProgress&) = delete;
    CProgress& operator=(const CProgress&) = delete;
    // False once the user pressed abort.
    bool Update(int value, const wxString& message) { return !m_ui || m_ui->UpdateProgress(value, message); }

private:
    IDeviceUserInterface* m_ui;
};

} // namespace

CkymPPGDevice::CkymPPGDevice(int deviceIndex) : CDevice(deviceIndex)
{
    // A virtual call in a constructor stops at this class, so an override in a derived class would
    // not run here.
    InitializeDevice();
}

CkymPPGDevice::CkymPPGDevice(int deviceIndex, int model) : CDevice(deviceIndex)
{
    if (deviceIndex >= 0)
    {
        InitializeDevice();
        return;
    }
    CommonInitialization(model);
    // A simulated device of another model is marked with -1, the tables having been left unset by
    // CommonInitialization.
    m_model = model == MODEL_QV_NIBP ? model : -1;
}

CkymPPGDevice::~CkymPPGDevice() = default;

void CkymPPGDevice::SetClock(Clock clock) { ClockHook() = std::move(clock); }

void CkymPPGDevice::SetPause(Pause pause) { PauseHook() = std::move(pause); }

void CkymPPGDevice::Wait(int milliseconds)
{
    const Pause& pause = PauseHook();
    if (pause)
        pause(milliseconds);
    else
        wxMilliSleep(static_cast<unsigned long>(milliseconds));
}

wxDateTime CkymPPGDevice::Now() const
{
    const Clock& clock = ClockHook();
    return clock ? clock() : wxDateTime::Now();
}

int CkymPPGDevice::CommonInitialization(int model)
{
    m_sync_family = 0;
    // Another model is not an error here; the caller decides what m_model becomes.
    if (model != MODEL_QV_NIBP)
        return vgf::RESULT_OK;
    m_model = MODEL_QV_NIBP;
    SetDeviceName(wxS("QV-NIBP"));
    // No recording channels: the sensor is only calibrated from here.
    m_analog_channels.clear();
    m_output_channels.clear();
    m_din_channels.clear();
    m_num_digital_inputs = 0;
    m_num_digital_outputs = 0;
    m_driver_flag_a = true;
    return vgf::RESULT_OK;
}

int CkymPPGDevice::InitializeDevice()
{
    Log(wxS("CkymPPGDevice::InitializeDevice() entered\n"));
    // Identification can run again on the same object, so a handle from an earlier run is closed
    // before the next open.
    m_usb.CloseUsbDev();
    m_model = m_usb.OpenDevice(KYM_USB_VENDOR_ID, m_device_index);
    if (m_model != MODEL_QV_NIBP)
        return RefuseModel();
    CommonInitialization(MODEL_QV_NIBP);
    m_usb.CloseUsbDev();
    return vgf::RESULT_OK;
}

CkymPPGDevice::Block CkymPPGDevice::ReferenceBlock(const CSubject& subject, const wxDateTime& now)
{
    // The braces zero the whole block; the four numbers fill bytes 0 to 15 and the other 48 stay
    // zero.
    Block block{};
    const wxDateTime::Tm tm = now.GetTm(wxDateTime::Local);
    PutInt32(block.data(), subject.m_bp_systolic[0]);
    PutInt32(block.data() + 4, subject.m_bp_diastolic[0]);
    PutInt32(block.data() + 8, tm.year * 10000 + static_cast<int>(tm.mon) * 100 + tm.mday);
    PutInt32(block.data() + 12, tm.hour * 10000 + tm.min * 100 + tm.sec);
    return block;
}

bool CkymPPGDevice::AskByte(uint8_t request, uint8_t& answer)
{
    // Zero is also a valid answer, so callers must test the returned bool before they use the
    // byte.
    answer = 0;
    return m_usb.UsbVendorCmdRead(request, 0, 0, 1, &answer);
}

bool CkymPPGDevice::SendReference(const CSubject& subject)
{
    const Block block = ReferenceBlock(subject, Now());
    return m_usb.UsbVendorCmdWrite(CMD_REFERENCE, 0, 0, BLOCK_BYTES, block.data());
}

int CkymPPGDevice::FailCalibration(int result, const wxString& text)
{
    Log(wxS("CkymPPGDevice::CalibrateSensor: ") + text + wxS("\n"));
    if (IDeviceUserInterface* ui = GetUserInterface())
        ui->ShowMessage(text, _("Calibrating"));
    return result;
}

int CkymPPGDevice::CalibrateSensor()
{
    Log(wxS("CkymPPGDevice::CalibrateSensor() entered\n"));
    // The record is not owned and is written at the very end, so it must stay alive through the
    // whole polling.
    CSubject* subject = g_current_subject.load(std::memory_order_acquire);
    if (!subject)
        return FailCalibration(vgf::ERR_GENERIC, _("No subject is open: the calibration needs its reference pressures."));
    // The stand-in made when no hardware was found has the sensor's tables
    // but nothing to calibrate.
    if (m_device_index < 0)
        return FailCalibration(vgf::ERR_NO_DEVICE,
                               _("No QV-NIBP sensor is connected: the sensor was not calibrated."));
    const int check = CheckDevice();
    if (check != vgf::RESULT_OK)
        return FailCalibration(check, _("The QV-NIBP sensor does not answer: the sensor was not calibrated."));

    CProgress progress(_("Calibrating"), _("Configurating Sensor..."), PROGRESS_RANGE);
    // A command the sensor did not take is a refusal; a question it did not
    // answer, a sensor that stopped answering.
    bool refused = !SendReference(*subject);
    // A refusal also counts as a failure, which skips all later steps; the separate flag only
    // selects the message at the end.
    bool failed = refused;
    bool aborted = false;
    if (!failed)
    {
        aborted = !progress.Update(0, _("Starting Calibration..."));
        uint8_t ready = 0;
        // The order matters: after an abort no further question is sent, and the ready byte is
        // looked at only when the read succeeded. The assignment inside the condition keeps the
        // read's outcome for the steps below.
        while (!aborted && !(failed = !AskByte(REQ_READY, ready)) && ready == 0)
        {
            Wait(POLL_MS);
            aborted = !progress.Update(0, _("Starting Calibration..."));
        }
    }
    if (!failed && !aborted)
    {
        const std::array<uint8_t, START_BYTES> start{};
        refused = failed = !m_usb.UsbVendorCmdWrite(CMD_START_CALIBRATION, 0, 0, START_BYTES, start.data());
    }
    int counter = 0;
    while (!failed && !aborted)
    {
        Wait(POLL_MS);
        uint8_t finished = 0;
        // A failed read and a finished sensor leave through the same break; the failed flag tells
        // them apart afterwards.
        if ((failed = !AskByte(REQ_FINISHED, finished)) || finished != 0)
            break;
        uint8_t value = 0;
        if ((failed = !AskByte(REQ_PROGRESS, value)))
            break;
        // Zero means that the sensor has no progress figure yet. The window then shows a local
        // counter that runs from 1 to 101 and starts again at 1, so the bar keeps moving.
        if (value != 0)
        {
            aborted = !progress.Update(value, _("Calculating Parameters..."));
        }
        else
        {
            counter = counter >= WAVEFORM_COUNTER_TOP ? 1 : counter + 1;
            aborted = !progress.Update(counter, _("Analyzing Pulse Waveform..."));
        }
    }

    // A sensor that stopped answering leaves the subject's last good table.
    if (!failed)
    {
        progress.Update(PROGRESS_RANGE - 5, _("Saving Calibration Table"));
        // The blocks are collected in a local table, so a read that fails at block 5 leaves the
        // subject's table as it was. Block 7 fills bytes 448 to 511.
        std::array<uint8_t, CSubject::BP_TABLE_SIZE> table{};
        for (uint16_t k = 0; k < TABLE_BLOCKS && !failed; ++k)
            failed = !m_usb.UsbVendorCmdRead(REQ_TABLE_BLOCK, 0, k, BLOCK_BYTES, table.data() + k * BLOCK_BYTES);
        if (!failed)
        {
            subject->m_bp_table = table;
            progress.Update(PROGRESS_RANGE, _("Done Saving Calibration Table"));
        }
    }
    // Every path after a successful CheckDevice comes through here, so the device is closed before
    // a message can wait for the user.
    m_usb.CloseUsbDev();
    // The message goes over the program's window, not over the progress.
    progress.End();
    // Must be tested before the failed flag, which is set for a refusal too.
    if (refused)
        return FailCalibration(vgf::ERR_HARDWARE_COMMUNICATION,
                               _("The QV-NIBP sensor refused the calibration: the calibration was not saved."));
    if (failed)
        return FailCalibration(vgf::ERR_HARDWARE_COMMUNICATION,
                               _("The QV-NIBP sensor did not answer: the calibration was not saved."));
    return vgf::RESULT_OK;
}

int CkymPPGDevice::PreStartSetup(wxStatusBar* statusBar)
{
    Log(wxS("CkymPPGDevice::PreStartSetup() entered\n"));
    if (statusBar)
        statusBar->SetStatusText(_("Setting up hardware channels."), 0);
    const int check = CheckDevice();
    if (check != vgf::RESULT_OK)
        return check;
    // Stands in when no subject is open, so the sensor still gets a block and a table. It is
    // declared at function level because the reference below may bind to it.
    CSubject empty;
    const CSubject* current = g_current_subject.load(std::memory_order_acquire);
    const CSubject& subject = current ? *current : empty;
    bool sent = SendReference(subject);
    // The first refused block ends the loop, and the device is still closed before the error is
    // returned.
    for (uint16_t k = 0; k < TABLE_BLOCKS && sent; ++k)
        sent = m_usb.UsbVendorCmdWrite(CMD_TABLE_BLOCK, 0, k, BLOCK_BYTES, subject.m_bp_table.data() + k * BLOCK_BYTES);
    m_usb.CloseUsbDev();
    return sent ? vgf::RESULT_OK : vgf::ERR_SENDING_COMMAND;
}

int CkymPPGDevice::StartAcquisition(int)
{
    // The sensor's own samples are not read by this program; the start on the
    // sensor alone is refused before this, with the message the window shows.
    Log(wxS("CkymPPGDevice::StartAcquisition: the QV-NIBP sensor has no recording channels\n"));
    return vgf::ERR_NO_CHANNELS_SELECTED;
}

int CkymPPGDevice::Stop()
{
    m_usb.CloseUsbDev();
    return vgf::RESULT_OK;
}
