/*
 * Drives a family of gas analysers over USB vendor requests: it identifies the model, builds its
 * channel table, sets up sampling, converts the stream to averaged samples and runs the
 * calibration dialogue. CKymJU366Device holds the common flow, and CKymJU566Device supplies the
 * steps that differ on the models with a CO2 sensor. Replies share the buffer m_reply, so each
 * must be read before the next request. The status bytes taken from them steer warnings, warm-up
 * and calibration. InitializeDevice fills the tables, PreStartSetup must succeed before
 * StartAcquisition and ReadData, and Stop closes the device.
 */
#include "devices/ju366/KymJU366Device.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <wx/intl.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include "channels/ChannelModeInfo.h"
#include "devices/kym366/ClassicProtocol.h"

namespace {

constexpr int GAS_CONVERTER_LINEAR = 0;
constexpr int GAS_CONVERTER_TEMPERATURE = 100;
constexpr int GAS_CONVERTER_FILTERED = 101;
// PreStartSetup divides this by the total sampling rate to get the divisor it sends.
constexpr int GAS_SAMPLING_CLOCK = 200000;
// Place and length of the serial number in the identification block, handed to the parser in
// InitializeDevice.
constexpr size_t GAS_SERIAL_FIRST_BYTE = 2;
constexpr size_t GAS_SERIAL_CHARACTERS = 14;

// One row per supported model. The pro column decides which of the two classes accepts it; title
// is the HTML that opens the description, and name is the plain device name. always135FZ overrules
// the pump type the analyser reports, and turbine gives the flow channel a plain count in place of
// a pressure.
struct GasModelRow
{
    int model;
    bool pro;
    const char* title;
    const char* name;
    bool always135FZ;
    bool turbine;
    bool smallSpirometer; // 12.7 cmH2O at 29491 counts, else 20 at 13106
};

const GasModelRow GAS_MODELS[] = {
    {32, false, "<b>QV-Vesk </b>", "Kymra Vesk", false, false, false},
    {54, false, "<b>QV-Vesk </b>", "Kymra Vesk", false, true, false},
    {59, false, "<b>QV-Vesk 5 </b>", "Kymra Vesk 5", true, false, true},
    {33, true, "<b>QV-VeskPro </b><br>Serial Number: ", "Kymra VeskPro", false, false, false},
    {60, true, "<b>QV-Vesk 5 Pro </b><br>Serial Number: ", "Kymra Vesk 5 Pro", true, false, true},
};

// Null for a model not in the table, which includes the -1 that marks a refused model, so callers
// have to test it.
const GasModelRow* GasModel(int model)
{
    for (const GasModelRow& row : GAS_MODELS)
        if (row.model == model)
            return &row;
    return nullptr;
}

constexpr float O2_CHART_TOP = 25.0f;
constexpr float TEMPERATURE_CHART_TOP = 50.0f;
// The air pressure from sea level (760 mmHg) to about 3000 m.
constexpr float PRESSURE_CHART_TOP = 800.0f;
constexpr float PRESSURE_CHART_BOTTOM = 500.0f;

// A scale through zero: unitsHigh is the value at rawHigh counts, and zero counts give zero. With
// 5.0 and 100, as for O2, a raw 418 is 20.9 %.
ChannelModeInfo GasInfo(float top, float bottom, double unitsHigh, double rawHigh, int hardwareCode = 0)
{
    return ChannelModeInfo{top, bottom, unitsHigh, rawHigh, 0.0, 0.0, 1, wxString(), wxString(), hardwareCode};
}

// The status replies carry their numbers high byte first, unlike the sample stream, which ReadData
// reads low byte first.
uint16_t GasBigEndian(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

} // namespace

// ---------------------------------------------------------------------------
// Rules

wxString CKymJU366Device::DegreeCelsiusUnits()
{
    return wxString::FromUTF8("\xC3\x82\xC2\xB0" "C");
}

int CKymJU366Device::PressureMmHg(uint16_t hectoPascal)
{
    // The cast cuts the fraction: 1013 hPa is 759.8 and gives 759.
    return static_cast<int>(hectoPascal * 7.500617 / 10.0);
}

uint16_t CKymJU366Device::O2WireValue(float percent)
{
    // Twenty counts per percent, the scale on which ReadO2Status divides: 16 % is sent as 320. The
    // clamp comes before the cast because converting a float outside the target's range is
    // undefined.
    const float value = (percent * 10.0f) * 2.0f;
    return static_cast<uint16_t>(std::clamp(value, 0.0f, 65535.0f));
}

uint16_t CKymJU366Device::CO2WireValue(float percent)
{
    // A hundred counts per percent, as ReadCO2Status reads them: 4 % is sent as 400.
    const float value = percent * 100.0f;
    return static_cast<uint16_t>(std::clamp(value, 0.0f, 65535.0f));
}

int CKymJU366Device::StabilisationCount(uint16_t counter)
{
    // Fifty counter steps make one count, cut to a whole number: 7500 gives 150, and 15000 gives
    // the 300 at which the warm-up bar is full.
    return (static_cast<int>(counter) * 20) / 1000;
}

// Works out two things: sent, the value to transmit or -1 for nothing, and the result, the speed
// to remember. A negative speed asks for the stored one again. Speed 0 is transmitted in a form of
// its own but leaves the stored speed as it was, so a later negative request brings that speed
// back.
int CKymJU366Device::PumpSpeedRule(bool pump135FZ, int upperLimit, int stored, int speed, int& sent)
{
    sent = -1;
    if (speed < 0)
        speed = stored;
    if (pump135FZ)
    {
        if (speed == 0)
        {
            sent = 0;
            return stored;
        }
        // With an upper limit of 200, a request for 30 becomes 50 and one for 300 becomes 200; the
        // limited value is remembered too.
        sent = std::clamp(speed, 50, upperLimit);
        return sent;
    }
    if (speed == 0)
    {
        sent = 4000;
        return stored;
    }
    // For this pump a speed outside the range is not limited but ignored: 60 or 5000 sends nothing
    // and keeps the stored speed.
    if (speed >= 81 && speed <= 4999)
    {
        sent = speed;
        return speed;
    }
    return stored;
}

// ---------------------------------------------------------------------------
// Construction and tables

CKymJU366Device::CKymJU366Device(int deviceIndex) : CDevice(deviceIndex)
{
    InitializeDevice();
}

CKymJU366Device::CKymJU366Device(int deviceIndex, int model) : CDevice(deviceIndex)
{
    // With a real index the hardware names its model and the argument is not used. A negative
    // index builds the tables for the given model without opening a device.
    if (deviceIndex >= 0)
    {
        InitializeDevice();
        return;
    }
    CommonInitialization(model, true);
    m_model = AcceptsModel(model) ? model : -1;
}

// For the derived class, which calls InitializeDevice from its own constructor. Virtual calls made
// while this base is being constructed would reach this class's versions, so AcceptsModel would
// refuse the derived class's models.
CKymJU366Device::CKymJU366Device(int deviceIndex, const wxString& className) : CDevice(deviceIndex)
{
    m_class_name = className;
}

CKymJU366Device::~CKymJU366Device() = default;

bool CKymJU366Device::AcceptsModel(int model) const
{
    const GasModelRow* row = GasModel(model);
    return row && !row->pro;
}

bool CKymJU366Device::IsCalibrationGasInRange(float o2Percent, float co2Percent, wxString* why)
{
    // Written so that a value that is not a number fails too.
    const auto within = [](float value, float top) { return value >= 0.0f && value <= top; };
    wxString reason;
    if (!within(o2Percent, O2_RANGE_MAX))
        reason = wxString::Format(_("the calibration gas's O2 of %g %% lies outside the analyzer's range of 0 to %g %%."),
                                  static_cast<double>(o2Percent), static_cast<double>(O2_RANGE_MAX));
    else if (!within(co2Percent, CO2_RANGE_MAX))
        reason = wxString::Format(_("the calibration gas's CO2 of %g %% lies outside the analyzer's range of 0 to %g %%."),
                                  static_cast<double>(co2Percent), static_cast<double>(CO2_RANGE_MAX));
    // Also written on success, as an empty text, so a reason from an earlier check does not
    // linger.
    if (why)
        *why = reason;
    return reason.empty();
}

bool CKymJU366Device::IsGasAnalyserModel(int model)
{
    return GasModel(model) != nullptr;
}

// Stores the values unchecked; CalibrateGasAnalyzer tests their range before it uses them.
void CKymJU366Device::SetCalibrationGas(float o2Percent, float co2Percent)
{
    m_gas_o2 = o2Percent;
    m_gas_co2 = co2Percent;
}

void CKymJU366Device::Pause(int ms) const
{
    // A negative time would turn into a huge unsigned one, hence the floor at 0.
    wxMilliSleep(static_cast<unsigned long>(std::max(Seconds(ms), 0)));
}

// Sets the defaults and the channel table for a model without asking the device. A model that is
// unknown or belongs to the other class gets the defaults but keeps the old channels, and the
// result is RESULT_OK all the same, so callers judge the model by AcceptsModel.
int CKymJU366Device::CommonInitialization(int model, bool)
{
    Log(m_class_name + wxS("::CommonInitialization entered\n"));
    m_sync_family = 2;
    if (!IsPro())
        m_driver_flag_a = false; // no pulse-oximetry module on this recorder
    m_input_mode = 1;
    m_divisor = 1;
    m_bytes_per_second = 100;
    m_restart_word = 10;
    // Depends on the pump type, which InitializeDevice therefore reads before it calls here.
    m_pump_speed = m_pump_135fz ? 100 : 720;
    // No plug-in sensor module is supported yet: the ports stay empty.
    Log(m_class_name + wxS("::CommonInitialization Ostra done\n"));
    const GasModelRow* row = GasModel(model);
    if (!row || row->pro != IsPro())
    {
        if (IsPro())
            Log(wxS("CKymJU566Device::CommonInitialization exit\n"));
        return vgf::RESULT_OK;
    }

    m_din_channels.clear();
    m_num_digital_inputs = 0;
    m_num_digital_outputs = IsPro() ? 0 : 16;
    m_bytes_per_sample = 2;
    m_output_channels.clear();

    // The places in this table are fixed: entries 0 to 6 are flow, O2, CO2, marker, probe
    // temperature, pressure and inside temperature. PreStartSetup counts the built-in inputs with
    // the mask 0x7F, so a change in their number has to be made there too.
    m_analog_channels.assign(BUILT_IN_CHANNELS, CAnalogInChannel());
    // The spirometer's chart range and its raw scale belong together and are chosen by the same
    // flag.
    const float flowTop = row->smallSpirometer ? 12.7f : 20.0f;
    const double flowRaw = row->smallSpirometer ? 29491.0 : 13106.0;

    CAnalogInChannel& flow = m_analog_channels[0];
    if (IsPro())
    {
        // Two modes of one input, the filtered one first because mode 0 is selected below. The
        // other flow branches have a single mode.
        flow.SetModeCount(2, 0);
        flow.AddMode(GasInfo(flowTop, -flowTop, flowTop, flowRaw), wxS("cmH2O"), _("Flow Filtered"), 0, 10, 0,
                     GAS_CONVERTER_FILTERED);
        flow.AddMode(GasInfo(flowTop, -flowTop, flowTop, flowRaw), _("cmH2O"), _("Flow"), -1, -1, 0,
                     GAS_CONVERTER_LINEAR);
    }
    else if (row->turbine)
    {
        flow.SetModeCount(1, 0);
        ChannelModeInfo turbine{20.0f, -20.0f, 1.0, 1.0, 0.0, 0.0, 1, wxS("count"), wxS("Turbine"), 0};
        flow.AppendMode(turbine);
    }
    else
    {
        flow.SetModeCount(1, 0);
        flow.AddMode(GasInfo(flowTop, -flowTop, flowTop, flowRaw), _("cmH2O"), _("Spirometer"), -1, -1, 0,
                     GAS_CONVERTER_LINEAR);
    }
    flow.SetName(wxS("Flow"));

    // The O2 chart opens on 0 to 25 %: room air (20.9 %) and expired air (about
    // 15 %) lie inside it, where 0 to 10 % showed neither (as 0 to 10 showed no
    // temperature of a room or a body, nor a barometer's 760 mmHg).
    CAnalogInChannel& o2 = m_analog_channels[1];
    o2.SetModeCount(2, 0);
    o2.AddMode(GasInfo(O2_CHART_TOP, 0, 5.0, 100), wxS("%O2"), _("O2 Filtered"), 0, 1, 0, GAS_CONVERTER_FILTERED);
    o2.AddMode(GasInfo(O2_CHART_TOP, 0, 5.0, 100), wxS("%O2"), wxS("O2"), -1, -1, 0, GAS_CONVERTER_LINEAR);
    o2.SetName(wxS("O2"));

    CAnalogInChannel& co2 = m_analog_channels[2];
    co2.SetModeCount(2, 0);
    co2.AddMode(GasInfo(10, 0, 1.0, 1000), wxS("%CO2"), _("CO2 Filtered"), 0, 1, 0, GAS_CONVERTER_FILTERED);
    co2.AddMode(GasInfo(10, 0, 1.0, 1000), wxS("%CO2"), wxS("CO2"), -1, -1, 0, GAS_CONVERTER_LINEAR);
    co2.SetName(wxS("CO2"));

    CAnalogInChannel& marker = m_analog_channels[3];
    marker.SetModeCount(1, 0);
    ChannelModeInfo markerInfo{1.0f, 0.0f, 1.0, 1.0, 0.0, 0.0, 1, wxString(), wxString(), 0};
    marker.AddMode(markerInfo, wxS("#"), IsPro() ? _("PHR") : _("EM1"), -1, -1, 0, GAS_CONVERTER_LINEAR);
    marker.SetName(IsPro() ? wxS("PHR") : wxS("EM1"));

    CAnalogInChannel& probe = m_analog_channels[4];
    probe.SetModeCount(1, 0);
    probe.AddMode(GasInfo(TEMPERATURE_CHART_TOP, 0, 100.0, 100, 1), DegreeCelsiusUnits(), wxS("MV-556"), -1, 10, 1,
                  GAS_CONVERTER_TEMPERATURE);
    probe.SetName(wxS("Te"));

    CAnalogInChannel& pressure = m_analog_channels[5];
    pressure.SetModeCount(1, 0);
    // mmHg at 100 hPa, a single-precision value.
    pressure.AddMode(GasInfo(PRESSURE_CHART_TOP, PRESSURE_CHART_BOTTOM, static_cast<double>(75.006157f), 100),
                     wxS("mmHg"), _("Barometric Pressure"), -1, -1, 0, GAS_CONVERTER_LINEAR);
    pressure.SetName(wxS("P"));

    CAnalogInChannel& inside = m_analog_channels[6];
    inside.SetModeCount(1, 0);
    inside.AddMode(GasInfo(TEMPERATURE_CHART_TOP, 0, 1.0, 100), wxS("DegC"), _("Temp"), -1, -1, 0, GAS_CONVERTER_LINEAR);
    inside.SetName(wxS("Ti"));

    // Selects the first mode throughout, which for O2 and CO2 is the filtered one.
    for (CAnalogInChannel& channel : m_analog_channels)
        channel.SetMode(0);

    SetDeviceName(wxString::FromUTF8(row->name));
    m_max_rate = 1000.0f;
    m_max_rate_is_aggregate = false;
    m_single_base_rate = 1000.0f;
    m_min_hw_rate = 100.0f;
    if (IsPro())
        Log(wxS("CKymJU566Device::CommonInitialization exit\n"));
    return vgf::RESULT_OK;
}

// ---------------------------------------------------------------------------
// Requests and status

bool CKymJU366Device::Request(uint8_t code, uint16_t value, uint16_t index, uint16_t length)
{
    // The answer lands in the shared m_reply, so the next request may overwrite it. Callers that
    // read bytes from it clear it first, so that nothing from an earlier reply is taken for new.
    return m_usb.UsbVendorCmdRead(code, value, index, length, m_reply.data());
}

bool CKymJU366Device::ReadO2Status(float& percent, bool keepProBit)
{
    // A failed read leaves the stored status as it was: nothing new is known.
    m_reply.fill(0);
    if (!Request(REQ_O2, 0, O2_STATUS))
        return false;
    // Without keepProBit the extra bad-calibration bit is masked out before the status is stored,
    // so later tests of m_o2_status do not see it either.
    m_o2_status = keepProBit ? m_reply[0] : static_cast<uint8_t>(m_reply[0] & ~O2_BAD_CALIBRATION_PRO);
    // Bytes 1 and 2 hold twentieths of a percent: 0x01 0xA2 is 418, which gives 20.9.
    percent = static_cast<float>(GasBigEndian(&m_reply[1])) / 20.0f;
    return true;
}

// One reply carries several values: the status in byte 0, hundredths of a percent CO2 in bytes 1
// and 2, and the air pressure in hPa in bytes 5 and 6. WaitForWarmup takes its counter from bytes
// 3 and 4 of the same reply.
bool CKymJU366Device::ReadCO2Status(float& percent)
{
    m_reply.fill(0);
    if (!Request(REQ_CO2, 0, CO2_STATUS))
        return false;
    m_co2_status = m_reply[0];
    percent = static_cast<float>(GasBigEndian(&m_reply[1])) / 100.0f;
    m_barometric_pressure = PressureMmHg(GasBigEndian(&m_reply[5]));
    return true;
}

// A sensor error is logged and, with box set, also shown to the user; a bad calibration is just
// logged. Both can be reported in one call.
void CKymJU366Device::WarnO2(bool proBits, bool box)
{
    if (m_o2_status & O2_SENSOR_ERROR)
    {
        const wxString text = wxString::Format(_("Warning: Code %x: Oxygen Sensor Error !!!"), m_o2_status);
        Log(text + wxS("\n"));
        if (box)
            if (IDeviceUserInterface* ui = GetUserInterface())
                ui->ShowMessage(text, wxS("Message"));
    }
    const uint8_t bad = proBits ? (O2_BAD_CALIBRATION | O2_BAD_CALIBRATION_PRO) : O2_BAD_CALIBRATION;
    if (m_o2_status & bad)
        Log(wxString::Format(_("Warning: Code %x: Oxygen Sensor Bad Calibration !!!"), m_o2_status) + wxS("\n"));
}

// ---------------------------------------------------------------------------
// Identification

int CKymJU366Device::InitializeDevice()
{
    // Opens the device, reads its identity and pump type, builds the tables, reports the sensors'
    // state and closes the device again. What it learned stays in the members and the description.
    Log(m_class_name + wxS("::InitializeDevice() entered\n"));
    m_usb.CloseUsbDev();
    m_model = m_usb.OpenDevice(KYM_USB_VENDOR_ID, m_device_index);
    if (!AcceptsModel(m_model))
        return RefuseModel();
    const int model = m_model;
    const GasModelRow* row = GasModel(model);
    wxMilliSleep(10);
    std::array<uint8_t, IDENTIFY_LENGTH> block{};
    if (!m_usb.UsbVendorCmdRead(REQ_IDENTIFY, CClassicProtocol::IDENTIFY_VALUE, 0, IDENTIFY_LENGTH, block.data()))
    {
        // Even without an identification the channel table is built, so the object has its
        // channels when the attempt is abandoned.
        CommonInitialization(model, false);
        return AbandonIdentification();
    }
    const ClassicIdentification id = CClassicProtocol::ParseIdentificationAt(
        block.data(), block.size(), GAS_SERIAL_FIRST_BYTE, GAS_SERIAL_CHARACTERS, false);
    SetSerial(id.serial);
    // The firmware number follows the last 'F'; a serial without one is read whole.
    m_firmware_version = id.serial.Find('F', true) == wxNOT_FOUND ? CClassicProtocol::LeadingNumber(id.serial)
                                                                   : id.firmware;
    m_analog_mask = 0xFF;
    m_output_mask = 0;

    m_reply.fill(0);
    Request(REQ_PUMP_TYPE, 0, 0, IDENTIFY_LENGTH);
    // The table's flag wins whatever the reply says, so such a model counts as having this pump
    // even when the request fails.
    m_pump_135fz = m_reply[0] == PUMP_135FZ_CODE || row->always135FZ;

    // The Pro titles in GAS_MODELS already end with the serial number label; the others get it
    // here.
    if (IsPro())
        m_description = wxString::FromUTF8(row->title) + id.serial + wxS("<br>");
    else
        m_description = wxString::FromUTF8(row->title) + wxS("<br>Serial Number: ") + id.serial + wxS("<br>");
    CommonInitialization(model, false);
    CheckSensors();

    // Passes the default set by CommonInitialization through the pump's rule, which transmits it
    // and stores the speed to remember.
    SetPumpSpeed(m_pump_speed, 0);
    float o2 = 0.0f;
    if (ReadO2Status(o2, false))
        WarnO2(IsPro(), true);
    if (IsPro())
    {
        float co2 = 0.0f;
        ReadCO2Status(co2);
    }
    SetInputMode();
    // Added last, because the text shows the pump speed and the status bytes read in the steps
    // above.
    m_description += GetStatusHtml(wxString());
    m_name_sn_cache = m_description;
    m_usb.CloseUsbDev();
    return vgf::RESULT_OK;
}

// Transmits the remembered pump speed and nothing else. As SetPumpSpeed(0) leaves that speed
// stored, the call at the start of a recording sends it again.
int CKymJU366Device::SetInputMode()
{
    Log(m_class_name + wxS("::SetInputMode() entered\n"));
    Request(REQ_PUMP_SPEED, static_cast<uint16_t>(m_pump_speed), 0);
    return vgf::RESULT_OK;
}

// ---------------------------------------------------------------------------
// Recording

int CKymJU366Device::PreStartSetup(wxStatusBar*)
{
    Log(m_class_name + wxS("::PreStartSetup() entered\n"));
    // Cleared first, so a setup that fails before the count below leaves no number from an earlier
    // recording.
    m_built_in_count = 0;
    const int check = CheckDevice();
    if (check != 0)
        return check;
    if (IsPro())
    {
        float co2 = 0.0f;
        ReadCO2Status(co2);
    }
    // The mask is sent as two halves of 16 bits, so a channel above 31 could not be requested.
    if (m_analog_mask >> 32)
    {
        Log(m_class_name + wxS("::PreStartSetup: channel mask beyond 32 channels\n"));
        return vgf::ERR_INVALID_CHANNEL;
    }
    // The hardware samples at the recording rate times the oversampling; ReadData averages back
    // down. At 250 per second with an oversampling of 4 this is 1000.
    const int rate = static_cast<int>(static_cast<float>(m_oversampling) * m_rate);
    // No rate (or one above the clock) has no divisor: refuse before sampling starts.
    if (rate < 1 || rate > GAS_SAMPLING_CLOCK)
    {
        Log(m_class_name + wxS("::PreStartSetup: no sampling rate\n"));
        return vgf::ERR_DIVISION_BY_ZERO;
    }
    m_mask_low = static_cast<uint16_t>(m_analog_mask & 0xFFFF);
    m_mask_high = static_cast<uint16_t>((m_analog_mask >> 16) & 0xFFFF);
    // An analyser that did not take its channels or its rate would stream other
    // inputs, or at another rate, than the recording labels them with.
    m_restart_word = m_mask_low;
    // The index argument tells the halves apart: 0 for the low one, 1 for the high one. For the
    // mask 0xFF they are 0x00FF and 0.
    const bool low = Request(REQ_CHANNELS, m_mask_low, 0);
    m_restart_word = m_mask_high;
    if (!low || !Request(REQ_CHANNELS, m_mask_high, 1))
    {
        Log(m_class_name + wxS("::PreStartSetup: Failed to set the channels\n"));
        return vgf::ERR_SENDING_COMMAND;
    }
    const int enabled = std::popcount(m_analog_mask);
    // At a rate of 1000 the divisor is 200, and 199 is sent, since the request takes the divisor
    // less one.
    m_divisor = static_cast<uint16_t>(GAS_SAMPLING_CLOCK / rate);
    // Bits 0 to 6 are the built-in inputs. ReadData uses the count to tell signed words from
    // unsigned ones, which works because the built-in words come first in a frame.
    m_built_in_count = std::popcount(m_analog_mask & 0x7Fu);
    m_output_word = m_start_outputs;
    if (!Request(REQ_DIVISOR, static_cast<uint16_t>(m_divisor - 1), m_output_word))
    {
        Log(m_class_name + wxS("::PreStartSetup: Failed to set the sampling rate\n"));
        return vgf::ERR_SENDING_COMMAND;
    }
    // Data flow of the enabled channels: at 1000 per second, 2 bytes and 7 channels, 14000 bytes.
    // StartAcquisition passes it on when reading starts.
    m_bytes_per_second = rate * m_bytes_per_sample * enabled;
    SetInputMode();
    // No drain read of the pipe here: before request 5 the analyser sends
    // nothing, so such a read would only wait for the pipe's time-out.
    // An analyser that refuses or does not answer the start sends nothing:
    // the recording must not seem to run.
    if (!Request(REQ_START, 0, static_cast<uint16_t>(m_divisor - 1)))
    {
        Log(m_class_name + wxS("::PreStartSetup: Failed to Start Sampling\n"));
        return vgf::ERR_SENDING_COMMAND;
    }
    return vgf::RESULT_OK;
}

int CKymJU366Device::StartAcquisition(int)
{
    Log(m_class_name + wxS("::StartAcquisition() entered\n"));
    return CheckAndStartReading(m_bytes_per_second);
}

// Delivers up to capacity frames, one float per active channel in each, and reports their number
// in frames. With 2 channels and an oversampling of 4 a frame takes 2 * 2 * 4 = 16 bytes, and each
// of its two values is the average of four samples.
int CKymJU366Device::ReadData(float* values, int capacity, int& frames, CDeviceMark*,
                              const std::atomic<bool>* runFlag)
{
    const int words = m_active_analog_count;
    const int subFrames = std::max(m_oversampling, 1);
    const int frameBytes = words * m_bytes_per_sample * subFrames;
    // The loops below index m_active_analog by word, so list and word count have to agree.
    const bool channelsMatch = static_cast<int>(m_active_analog.size()) == words;
    int take = 0;
    const int result = CClassicProtocol::TakeWantedFrames(m_usb, m_read_buffer, frameBytes, words, channelsMatch,
                                                          capacity, frames, runFlag, take);
    if (result != vgf::RESULT_OK)
        return result;
    // The built-in inputs send signed words; plug-in modules' words are unsigned.
    const int signedWords = std::min(m_built_in_count, words);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(m_read_buffer.data());
    for (int sample = 0; sample < take; ++sample)
    {
        // The stream is interleaved: all channels of one sub-sample, then those of the next. The
        // averages are therefore taken after the last sub-sample, which also leaves the channels
        // ready for the next frame.
        for (int s = 0; s < subFrames; ++s)
            for (int w = 0; w < words; ++w)
            {
                const uint16_t word = CClassicProtocol::LittleEndianWord(bytes);
                CAnalogInChannel* channel = m_active_analog[static_cast<size_t>(w)];
                if (w < signedWords)
                    channel->AddSample(static_cast<int16_t>(word));
                else
                    channel->AddSample(word);
                bytes += 2;
            }
        for (int w = 0; w < words; ++w)
            *values++ = static_cast<float>(m_active_analog[static_cast<size_t>(w)]->TakeAverage());
    }
    frames = take;
    return vgf::RESULT_OK;
}

int CKymJU366Device::StopSweep()
{
    // The sampling stops while the mask halves and the divisor stay in their members, from which
    // RestartSweep works.
    return StopSweepWith([this] { Request(REQ_STOP, STOP_VALUE, 0); });
}

int CKymJU366Device::RestartSweep(int)
{
    // The channel mask halves as set up, then sampling again at the divisor;
    // the first request not taken ends the restart, as it ends the start.
    return RestartSweepWith([this] {
        return Request(REQ_CHANNELS, m_mask_low, 0) && Request(REQ_CHANNELS, m_mask_high, 1) &&
               Request(REQ_START, 0, static_cast<uint16_t>(m_divisor - 1));
    });
}

int CKymJU366Device::Stop()
{
    Log(m_class_name + wxS("::Stop() entered\n"));
    m_output_word = 0;
    m_usb.Stop();
    if (m_usb.IsOpen())
    {
        if (!Request(REQ_STOP, STOP_VALUE, 0))
            return vgf::ERR_SENDING_COMMAND;
        wxMilliSleep(10);
    }
    m_usb.CloseUsbDev();
    m_read_buffer.clear();
    // clear alone keeps the allocated memory; this asks for it to be given back between
    // recordings.
    m_read_buffer.shrink_to_fit();
    return vgf::RESULT_OK;
}

// The result is not an error code: 1 means the stop request was taken, 0 that the device is closed
// or refused it. The request is the one that Stop sends to end sampling.
int CKymJU366Device::StopOutputs()
{
    if (!m_usb.IsOpen())
        return 0;
    return Request(REQ_STOP, STOP_VALUE, 0) ? 1 : 0;
}

// The value is ignored; the result just tells whether the device is open.
int CKymJU366Device::SetDigitalOutputs(int)
{
    return m_usb.IsOpen() ? vgf::RESULT_OK : vgf::ERR_DEVICE_NOT_OPENED;
}

// This call and those below leave the hardware alone. They report success so that general code can
// call them on this device; ProbeSync answers that no sync was found.
int CKymJU366Device::ChangeOutputSetting(const OutputParamChange&) { return vgf::RESULT_OK; }
int CKymJU366Device::StartDacs(uint32_t, bool, bool) { return vgf::RESULT_OK; }
int CKymJU366Device::StopDacs(uint32_t) { return vgf::RESULT_OK; }
bool CKymJU366Device::ProbeSync(int, int, int) { return false; }
int CKymJU366Device::TestHardware(int, int, int) { return vgf::RESULT_OK; }
int CKymJU366Device::SetCalibrationValues(double, double, double, int) { return vgf::RESULT_OK; }

// ---------------------------------------------------------------------------
// Pump

int CKymJU366Device::SetPumpState(int state)
{
    // A state other than 1 switches the pump off. The outcome of the request is not reported.
    Request(REQ_PUMP, state == 1 ? 1 : 0, 0);
    return vgf::RESULT_OK;
}

int CKymJU366Device::SetPumpSpeed(double speed, int)
{
    int sent = -1;
    // Infinite or not-a-number input becomes -1, which the rule reads as "use the stored speed".
    // The clamp keeps the cast to int within its range.
    const int asked = std::isfinite(speed) ? static_cast<int>(std::clamp(speed, -1.0, 100000.0)) : -1;
    // The upper limit concerns the 135FZ alone: a request for 300 there stays 300 on a Pro and
    // becomes 200 on the other models.
    m_pump_speed = PumpSpeedRule(m_pump_135fz, IsPro() ? 400 : 200, m_pump_speed, asked, sent);
    if (sent >= 0)
        Request(REQ_PUMP_SPEED, static_cast<uint16_t>(sent), 0);
    return m_pump_speed;
}

// ---------------------------------------------------------------------------
// Calibration

int CKymJU366Device::CalibrateGasAnalyzer()
{
    return CalibrateGasAnalyzer(m_gas_o2, m_gas_co2);
}

// Runs the dialogue in a fixed order: range check, optional reset, question, warm-up, room air,
// then the calibration gas. A failed step skips the later ones, and its reason is left in
// m_last_failure. Declining a question is not a failure and returns RESULT_OK.
int CKymJU366Device::CalibrateGasAnalyzer(float o2Percent, float co2Percent)
{
    m_o2_readings.clear();
    m_co2_readings.clear();
    m_last_failure.clear();
    IDeviceUserInterface* ui = GetUserInterface();
    // Checked before anything is sent, so a refused gas leaves the analyser untouched.
    if (!IsCalibrationGasInRange(o2Percent, co2Percent, &m_last_failure))
    {
        if (ui)
            ui->ShowMessage(_("Hardware Gas Analyzer Calibration Failed: ") + m_last_failure, wxS("Message"));
        Log(m_class_name + wxS("::CalibrateGasAnalyzer: ") + m_last_failure + wxS("\n"));
        return CALIBRATION_GAS_OUT_OF_RANGE;
    }
    const wxString caption = _("Calibrate the Gas Analyzer?");
    // The reset is offered just when Shift is held, and the pause gives the analyser time for it
    // before further requests.
    if (ui && ui->IsShiftDown() && ui->AskYesNo(_("Reset Hardware Cal?"), caption))
    {
        Request(REQ_O2, 0, O2_RESET);
        Pause(5000);
    }
    if (!AskUser(caption, caption))
        return vgf::RESULT_OK;
    if (!IsPro())
        SetPumpState(1);
    if (!WaitForWarmup())
    {
        if (!IsPro())
            SetPumpState(0);
        if (m_last_failure.empty())
            m_last_failure = _("The gas analyzer did not warm up.");
        if (ui)
            ui->ShowMessage(m_last_failure, wxS("Message"));
        return IsPro() ? -10 : 10;
    }
    int result = CalibrateRoomAir();
    if (!IsPro())
        SetPumpState(0);
    if (result == vgf::RESULT_OK)
    {
        // Without a user interface nobody can connect the gas, so the calibration ends
        // successfully after room air.
        if (!ui || !ui->AskYesNo(_("Connect the Calibration Gas"), caption))
        {
            m_usb.NoteTestConnection(EUsbTestConnection::None);
            return vgf::RESULT_OK;
        }
        result = CalibrateWithGas(o2Percent, co2Percent);
    }
    // The calibration is over: the sample line goes back to the subject.
    m_usb.NoteTestConnection(EUsbTestConnection::None);
    if (ui)
        ui->ShowMessage(result == vgf::RESULT_OK ? _("Hardware Gas Analyzer Calibration Completed.")
                                                 : _("Hardware Gas Analyzer Calibration Failed: ") + m_last_failure,
                        wxS("Message"));
    Log(m_class_name + wxString::Format(wxS("::CalibrateGasAnalyzer: result %d %s\n"), result, m_last_failure));
    return result;
}

int CKymJU366Device::CalibrateRoomAir()
{
    return RunStep(true, 0.0f, 0.0f);
}

int CKymJU366Device::CalibrateWithGas(float o2Percent, float co2Percent)
{
    return RunStep(false, o2Percent, co2Percent);
}

// Does one calibration step: waits for settled readings, sends the command, then polls until the
// analyser reports that it has finished. The sensor-specific parts are the calls to TakeReading,
// Settled, SendCalibration, IsCalibrating and BadCalibration.
int CKymJU366Device::RunStep(bool roomAir, float o2Percent, float co2Percent)
{
    IDeviceUserInterface* ui = GetUserInterface();
    SetPumpState(roomAir ? 1 : 0);
    // The user has the line on room air or, having answered the question, on the gas.
    m_usb.NoteTestConnection(roomAir ? EUsbTestConnection::SampleRoomAir : EUsbTestConnection::SampleCalibrationGas);
    const wxString title = _("Calibrating");
    if (ui)
        ui->BeginProgress(title, roomAir ? _("Sampling Room Air...") : _("Sampling Calibration Gas..."),
                          CALIBRATION_RANGE);
    wxStopWatch watch;
    auto seconds = [&] { return static_cast<int>(watch.Time() / 1000); };
    // False means that the user cancelled; without a user interface the step cannot be cancelled.
    auto show = [&](int value, const wxString& text) { return !ui || ui->UpdateProgress(value, text); };
    int failedReads = 0;
    // One reading; a failure only counts towards the limit.
    auto read = [&](float& co2, float& o2) {
        if (TakeReading(co2, o2))
        {
            // A success clears the count, so the limit applies to failures in a row.
            failedReads = 0;
            return true;
        }
        ++failedReads;
        return false;
    };
    // Every return below goes through here, which closes the progress window and records the
    // reason, empty on success.
    auto end = [&](int result, const wxString& why) {
        if (ui)
            ui->EndProgress();
        m_last_failure = why;
        return result;
    };

    // Settling: room air until the readings hold still, the gas always ten passes.
    float lastCo2 = -1.0f;
    float lastO2 = -1.0f;
    int pass = 0;
    // Running out of passes is not an error: the calibration then starts with the readings as they
    // are.
    while (pass < MAX_SETTLING_PASSES)
    {
        if (!roomAir)
            Pause(1000);
        ++pass;
        float co2 = 0.0f;
        float o2 = 0.0f;
        const bool fresh = read(co2, o2);
        if (failedReads >= MAX_FAILED_READS)
            return end(CALIBRATION_READ_FAILED, _("the analyzer does not answer its status requests."));
        const bool settled = fresh && roomAir && Settled(std::fabs(co2 - lastCo2), std::fabs(o2 - lastO2));
        // After a failed read the old values stay, so the next good reading is compared with a
        // real one and not with the zeros set above.
        if (fresh)
        {
            lastCo2 = co2;
            lastO2 = o2;
        }
        if (!show(pass, ReadingText(roomAir ? wxS("Precal :  ") : wxS("Precal : "), lastCo2, lastO2, seconds())))
            return end(CALIBRATION_ABORTED, _("aborted by the user."));
        if (roomAir)
            Pause(1000);
        if (settled)
            break;
    }

    // For room air the bar goes on from the settling passes; for the gas it starts again at 0.
    int progress = roomAir ? pass + 1 : 0;
    if (!show(progress, roomAir ? _("Starting sensor room air calibration") : _("Starting Gas calibration")))
        return end(CALIBRATION_ABORTED, _("aborted by the user."));
    SendCalibration(roomAir, o2Percent, co2Percent);
    // Gives the analyser a second to take up the command before its running bits are first looked
    // at.
    Pause(1000);

    // The analyser works until it clears its calibration bits; a bounded wait.
    for (int wait = 0;; ++wait)
    {
        if (wait >= MAX_CALIBRATION_PASSES)
            return end(CALIBRATION_BAD, _("the analyzer did not finish its calibration."));
        float co2 = 0.0f;
        float o2 = 0.0f;
        if (read(co2, o2))
        {
            lastCo2 = co2;
            lastO2 = o2;
        }
        else if (failedReads >= MAX_FAILED_READS)
            return end(CALIBRATION_READ_FAILED, _("the analyzer does not answer its status requests."));
        ++progress;
        if (!show(progress, ReadingText(roomAir ? wxS("Calibrating : ") : wxS("Calibrating :  "), lastCo2, lastO2,
                                        seconds())))
            return end(CALIBRATION_ABORTED, _("aborted by the user."));
        Pause(1000);
        // A failed read leaves the old status bytes in place, so the end is believed only after a
        // fresh one.
        if (failedReads == 0 && !IsCalibrating())
            break;
    }
    // That the running bits are clear says nothing about success; the error bits of the last
    // status decide.
    const wxString bad = BadCalibration();
    if (!bad.empty())
        return end(CALIBRATION_BAD, bad);
    return end(vgf::RESULT_OK, wxString());
}

// This model has no CO2 sensor, so its value is set to 0 and has no part in settling or in the
// text shown.
bool CKymJU366Device::TakeReading(float& co2, float& o2)
{
    co2 = 0.0f;
    return ReadO2Status(o2, false);
}

wxString CKymJU366Device::ReadingText(const wxString& prefix, float, float o2, int seconds) const
{
    return prefix + wxString::Format(wxS("O2 = %g,  Time (sec) = %d"), static_cast<double>(o2), seconds);
}

bool CKymJU366Device::Settled(float, float o2Change) const
{
    return o2Change < 1.0f;
}

void CKymJU366Device::SendCalibration(bool roomAir, float o2Percent, float)
{
    // Room air is sent with a fixed value, the gas with its own O2 content: 16 % goes out as 320.
    if (roomAir)
        Request(REQ_O2, ROOM_AIR_O2_VALUE, O2_ROOM_AIR);
    else
        Request(REQ_O2, O2WireValue(o2Percent), O2_GAS);
}

bool CKymJU366Device::IsCalibrating() const
{
    return (m_o2_status & CALIBRATION_RUNNING) != 0;
}

// An empty text means a good calibration. The sensor error is tested first, so it is the one
// reported when both bits are set.
wxString CKymJU366Device::BadCalibration() const
{
    if (m_o2_status & O2_SENSOR_ERROR)
        return wxString::Format(_("the oxygen sensor reports an error (code %x)."), m_o2_status);
    if (m_o2_status & O2_BAD_CALIBRATION)
        return wxString::Format(_("the oxygen sensor reports a bad calibration (code %x)."), m_o2_status);
    return wxString();
}

// ---------------------------------------------------------------------------
// Warm-up, status text and report

bool CKymJU366Device::WaitForWarmup()
{
    if (!IsPro())
        return true;
    m_last_failure.clear();
    float co2 = 0.0f;
    // An analyser that is already warm returns here, before a progress window opens.
    if (ReadCO2Status(co2) && (m_co2_status & CO2_WARM))
        return true;
    IDeviceUserInterface* ui = GetUserInterface();
    if (ui)
        ui->BeginProgress(_("Calibrating"), _("Waiting For Gas Analyzer to Warmup"), WARMUP_RANGE);
    auto end = [&](bool ready, const wxString& why) {
        if (ui)
            ui->EndProgress();
        m_last_failure = why;
        return ready;
    };
    int progress = 0;
    int failedReads = 0;
    for (int pass = 1;; ++pass)
    {
        if (pass > MAX_WARMUP_PASSES)
            return end(false, _("the analyzer did not warm up within 65 minutes."));
        Pause(1000);
        if (ReadCO2Status(co2))
            failedReads = 0;
        else if (++failedReads >= MAX_FAILED_READS)
            return end(false, _("the analyzer does not answer its status requests."));
        wxString text;
        if (m_co2_status & CO2_FIRST_PHASE)
        {
            // This phase gives no measure of what is left, so the bar runs up to 390 and starts
            // again at 0.
            progress = progress + 1 > 390 ? 0 : progress + 1;
            text = wxString::Format(_("Warmup: Waiting For Gas Analyzer to Warmup...\n Code = %x"), m_co2_status);
        }
        else
        {
            // Takes the counter from the reply that ReadCO2Status left in m_reply; a request
            // placed in between would overwrite it.
            const int count = StabilisationCount(GasBigEndian(&m_reply[3]));
            progress = std::min(count, 300);
            text = wxString::Format(_("Extended Warmup: Waiting For Gas Analyzer to Stabilize...\n Code %x Count = %d out of 300"),
                                    m_co2_status, count);
        }
        if (ui && !ui->UpdateProgress(progress, text))
            return end(false, _("aborted by the user."));
        // Passes at which a line is logged. As a pass pauses for 1000 ms, pass 1200 stands for
        // about 20 minutes.
        static const struct
        {
            int pass;
            const char* when;
        } marks[] = {{1, " entered"}, {1200, " 20 min"}, {1800, " 30 min"}, {2400, " 40 min"}, {3600, " 60 min"}};
        for (const auto& mark : marks)
            if (pass == mark.pass)
                Log(wxString::Format(wxS("CKymJU566Device::WaitForWarmup()%s Code %x \n"), mark.when, m_co2_status));
        // Needs a fresh status: after a failed read m_co2_status still holds the previous one.
        if (failedReads == 0 && (m_co2_status & CO2_WARM))
            return end(true, wxString());
    }
}

wxString CKymJU366Device::GetStatusHtml(const wxString& text) const
{
    wxString html = text;
    html += m_pump_135fz ? wxS("Pump : 135FZ<br>") : wxS("Pump : V200<br>");
    html += wxString::Format(wxS("Pump Speed:%d<br>"), m_pump_speed);
    // The pressure comes with the CO2 status, which this class reads just for the Pro models, so
    // the line is left out when there is none.
    if (m_barometric_pressure >= 1)
        html += wxString::Format(wxS("Barometric Pressure:%d<br>"), m_barometric_pressure);
    html += wxString::Format(wxS("Oxygen Sensor Status: %d <br>"), m_o2_status);
    if (m_o2_status & O2_SENSOR_ERROR)
        html += _("Warning: Oxygen Sensor Error !!!  <br>");
    if (m_o2_status & O2_BAD_CALIBRATION)
        html += _("Warning: Oxygen sensor bad calibration !!!<br>");
    return html;
}

int CKymJU366Device::GetDeviceReport(wxString& report)
{
    // No plug-in sensor module is supported yet: only the status text.
    if (IsPro())
    {
        wxString status = GetStatusHtml(wxString());
        // The Pro report is plain text, so the HTML breaks become line ends; the other models'
        // report keeps them. Both add to what the report already holds.
        status.Replace(wxS("<br>"), wxS("\n"));
        report += status;
    }
    else
        report += GetStatusHtml(wxString());
    return vgf::RESULT_OK;
}

// ---------------------------------------------------------------------------
// The twin with its CO2 sensor

CKymJU566Device::CKymJU566Device(int deviceIndex) : CKymJU366Device(deviceIndex, wxS("CKymJU566Device"))
{
    // Called here and not by the base constructor, so that the overrides of this class take part
    // in the identification.
    InitializeDevice();
}

CKymJU566Device::CKymJU566Device(int deviceIndex, int model) : CKymJU366Device(deviceIndex, wxS("CKymJU566Device"))
{
    if (deviceIndex >= 0)
    {
        InitializeDevice();
        return;
    }
    CommonInitialization(model, true);
    m_model = AcceptsModel(model) ? model : -1;
}

bool CKymJU566Device::AcceptsModel(int model) const
{
    const GasModelRow* row = GasModel(model);
    return row && row->pro;
}

int CKymJU566Device::CheckSensors()
{
    m_reply.fill(0);
    // The block is copied at once because the status reads below reuse m_reply. A failed request
    // keeps the earlier block.
    if (Request(REQ_SENSOR_BLOCK, 0, 0, SENSOR_BLOCK_LENGTH))
        std::copy_n(m_reply.begin(), SENSOR_BLOCK_LENGTH, m_sensor_block.begin());
    float value = 0.0f;
    if (ReadO2Status(value, false))
        WarnO2(true, true);
    if (ReadCO2Status(value))
    {
        if (m_co2_status & CO2_SENSOR_ERROR)
        {
            const wxString text = wxString::Format(_("Warning: Code %x: CO2 Sensor Error !!!"), m_co2_status);
            Log(text + wxS("\n"));
            if (IDeviceUserInterface* ui = GetUserInterface())
                ui->ShowMessage(text, wxS("Message"));
        }
        if (m_co2_status & CO2_BAD_COMMAND)
            Log(wxString::Format(_("Warning: Code %x: CO2 Sensor"), m_co2_status) + wxS("\n"));
    }
    return vgf::RESULT_OK;
}

bool CKymJU566Device::TakeReading(float& co2, float& o2)
{
    // Both sensors are asked even when the first fails, so that both statuses are as new as they
    // can be. Readings are stored just as pairs, which keeps the two lists equally long.
    const bool co2Read = ReadCO2Status(co2);
    const bool o2Read = ReadO2Status(o2, true);
    if (!co2Read || !o2Read)
        return false;
    m_co2_readings.push_back(co2);
    m_o2_readings.push_back(o2);
    return true;
}

wxString CKymJU566Device::ReadingText(const wxString& prefix, float co2, float o2, int seconds) const
{
    wxString head = prefix;
    // Cuts the trailing blanks, which differ between the prefixes of the room air and gas steps;
    // the format brings its own single one.
    head.Trim();
    return head + wxString::Format(wxS(" Co2 = %g, O2 = %g,  Time (sec) = %d"), static_cast<double>(co2),
                                   static_cast<double>(o2), seconds);
}

bool CKymJU566Device::Settled(float co2Change, float o2Change) const
{
    // Both gases have to hold still, and CO2 within the narrower limit: changes of 0.6 in CO2 and
    // 0.1 in O2 mean another pass.
    return co2Change < 0.5f && o2Change < 1.0f;
}

void CKymJU566Device::SendCalibration(bool roomAir, float o2Percent, float co2Percent)
{
    if (roomAir)
    {
        // Each sensor gets its own command, with a short pause between the two. For a gas of 4 %
        // CO2 and 16 % O2 the values sent are 400 and 320.
        Request(REQ_CO2, 0, CO2_ROOM_AIR);
        wxMilliSleep(10);
        Request(REQ_O2, ROOM_AIR_O2_VALUE, O2_ROOM_AIR);
    }
    else
    {
        Request(REQ_CO2, CO2WireValue(co2Percent), CO2_GAS);
        wxMilliSleep(10);
        Request(REQ_O2, O2WireValue(o2Percent), O2_GAS);
    }
}

bool CKymJU566Device::IsCalibrating() const
{
    // The two sensors share one running bit, so the step goes on until neither reports it.
    return ((m_co2_status | m_o2_status) & CALIBRATION_RUNNING) != 0;
}

wxString CKymJU566Device::BadCalibration() const
{
    // Returns the first problem found, the CO2 sensor before the oxygen sensor. A rejected CO2
    // command counts as a bad calibration here.
    if (m_co2_status & CO2_SENSOR_ERROR)
        return wxString::Format(_("the CO2 sensor reports an error (code %x)."), m_co2_status);
    if (m_co2_status & (CO2_BAD_CALIBRATION | CO2_BAD_COMMAND))
        return wxString::Format(_("the CO2 sensor reports a bad calibration (code %x)."), m_co2_status);
    if (m_o2_status & O2_SENSOR_ERROR)
        return wxString::Format(_("the oxygen sensor reports an error (code %x)."), m_o2_status);
    if (m_o2_status & (O2_BAD_CALIBRATION | O2_BAD_CALIBRATION_PRO))
        return wxString::Format(_("the oxygen sensor reports a bad calibration (code %x)."), m_o2_status);
    return wxString();
}

wxString CKymJU566Device::GetStatusHtml(const wxString& text) const
{
    wxString html = text;
    // Of the two Pro models in GAS_MODELS this one can have either pump; the other is fixed to the
    // 135FZ, so its text leaves the line out.
    if (m_model == 33)
        html += m_pump_135fz ? wxS("Pump : 135FZ<br>") : wxS("Pump : V200<br>");
    html += wxString::Format(wxS("Pump Speed:%d<br>"), m_pump_speed);
    html += wxString::Format(wxS("Barometric Pressure:%d<br>"), m_barometric_pressure);
    html += wxString::Format(wxS("Oxygen Sensor Status: %d <br>"), m_o2_status);
    if (m_o2_status & O2_SENSOR_ERROR)
        html += _("Warning: Oxygen sensor error !!!  <br>");
    if (m_o2_status & (O2_BAD_CALIBRATION | O2_BAD_CALIBRATION_PRO))
        html += _("Warning: Oxygen sensor bad calibration !!!<br>");
    html += wxString::Format(wxS("CO2 sensor status: %d <br>"), m_co2_status);
    if (m_co2_status & CO2_SENSOR_ERROR)
        html += _("Warning: CO2 sensor error !!!  <br>");
    if (m_co2_status & CO2_BAD_CALIBRATION)
        html += _("Warning: CO2 sensor bad calibration !!!<br>");
    if (m_co2_status & CO2_BAD_COMMAND)
        html += _("Warning: CO2 sensor bad command !!!<br>");
    return html;
}
