#include "devices/kym556/Kym55xDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <wx/intl.h>
#include <wx/utils.h>

#include "acquisition/DeviceEvents.h"
#include "channels/ChannelModeInfo.h"
#include "channels/OutputTimeSteps.h"
#include "devices/kym366/ClassicProtocol.h"
#include "devices/ostra/OstraDev.h"
#include "devices/ostra/OstraHelper.h"
#include "foundation/HtmlEscape.h"

namespace {

constexpr int K55_SYNC_FAMILY = 2;
constexpr int K55_LINEAR = 0;
constexpr int K55_FILTER = 101;
constexpr int K55_TEMPERATURE = 100;
constexpr int K55_DOUT = 109;
constexpr uint16_t K55_SLEEP_COMMAND = 10;
constexpr uint32_t K55_PENDING_WRITE = 1u << 0;
constexpr uint32_t K55_PENDING_REQUEST = 1u << 1;
constexpr double K55_SINE_STEP_MS = 0.05;

CKym55xDevice::KeyProbe g_k55TabHeld = nullptr;

// Point sets of the mode tables: maximum, minimum, value at raw (twice), hardware code.
struct K55Points
{
    float top;
    float bottom;
    double value1;
    double raw1;
    double value2;
    double raw2;
    int code;
};
constexpr K55Points K55_V{10, -10, 10, 65535, -10, 0, 0};
constexpr K55Points K55_HSM{10, -10, 10, 65535, -10, 0, 1};
constexpr K55Points K55_COUNTS{10, -10, 1, 1, 0, 0, 0};
constexpr K55Points K55_EM{1, 0, 1, 32767, 0, 0, 0};
constexpr K55Points K55_TEMP{50, 0, 0, 65535, -65535, 0, 5};

ChannelModeInfo K55Info(const K55Points& p)
{
    return ChannelModeInfo{p.top, p.bottom, p.value1, p.raw1, p.value2, p.raw2, 1, wxString(), wxString(), p.code};
}

DacOutputCapabilities K55Capability(float minimum, float maximum, float step, int f5, int f9, int points,
                                    int modes, uint32_t flags)
{
    DacOutputCapabilities c;
    c.maxDelay = 1000.0f;
    c.minAmplitude = minimum;
    c.maxAmplitude = maximum;
    c.amplitudeResolution = step;
    c.segmentLimit = f5;
    c.timeBase = 0.00005f;
    c.maxWidth = 3.275f;
    c.maxWidthMode1 = 3.275f;
    c.maxRepetitions = f9;
    c.maxInterTrain = 3.275f;
    c.segmentMemory = points;
    c.offeredModes = modes;
    c.flags = flags;
    return c;
}

// Whole ticks of a duration, with the tolerance of OutputTimeSteps.
int64_t K55Ticks(double seconds, double tick)
{
    if (!(tick > 0.0) || !(seconds > 0.0))
        return 0;
    const double t = OutputTimeSteps(seconds, tick);
    if (t >= 4.0e18)
        return std::numeric_limits<int64_t>::max() / 2;
    return static_cast<int64_t>(std::floor(t));
}

uint16_t K55Word16(int64_t v)
{
    return static_cast<uint16_t>(static_cast<uint64_t>(v) & 0xFFFF);
}

} // namespace

// ---------------------------------------------------------------------------
// Pure rules

int CKym55xDevice::FirmwareFromSerial(const wxString& serial)
{
    const int f = serial.Find('F', true);
    const wxString tail = f == wxNOT_FOUND ? serial : serial.Mid(static_cast<size_t>(f) + 1);
    return CClassicProtocol::LeadingNumber(tail);
}

wxString CKym55xDevice::SerialFromIdentity(const uint8_t* block, size_t length)
{
    // As the classic recorders lay it out, from byte 2: every byte is a character
    // (one above 127 too), and one that would break a line or a name:serial text
    // becomes '_'.
    return CClassicProtocol::ParseIdentificationAt(block, length, 2, 15, false).serial;
}

uint8_t CKym55xDevice::FrontEndCode(unsigned d)
{
    if (d <= 1)
        return 0;
    if (d == 2)
        return 1;
    if (d <= 4)
        return 2;
    if (d <= 10)
        return 3;
    if (d <= 20)
        return 4;
    if (d <= 40)
        return 5;
    return 6;
}

std::array<double, 4> CKym55xDevice::BarometerCoefficients(const uint8_t* r)
{
    auto word = [r](int hi, int lo) { return static_cast<double>(static_cast<int16_t>((r[hi] << 8) | r[lo])); };
    return {word(1, 2) * 0.125, word(3, 4) * std::ldexp(1.0, -13), word(5, 6) * std::ldexp(1.0, -14),
            word(7, 8) * std::ldexp(1.0, -24)};
}

bool CKym55xDevice::BarometerReading(const uint8_t* r, const std::array<double, 4>& c, int& mmHg,
                                     double& rawPressure, double& rawTemperature)
{
    const int kind = r[7];
    if (kind == 0)
    {
        const double p = (r[0] * 256.0 + r[1]) / 64.0;
        const double t = (r[2] * 256.0 + r[3]) / 64.0;
        rawPressure = p;
        rawTemperature = t;
        const double compensated = c[0] + (c[1] + c[3] * t) * p + c[2] * t;
        const double kPa = compensated * 65.0 / 1023.0 + 50.0;
        mmHg = static_cast<int>(kPa * 7.50061683);
        return true;
    }
    if (kind == 1 || kind == 2)
    {
        const double raw = (r[0] * 65536.0 + r[1] * 256.0 + r[2]) * 0.0625;
        rawPressure = raw;
        const float kPa = static_cast<float>(raw * 0.25 / 1000.0);
        mmHg = static_cast<int>(kPa * 7.50061561303);
        return true;
    }
    return false;
}

wxString CKym55xDevice::SelfTestLines(const uint8_t* result)
{
    static const char* const PASS[] = {
        "Digital Input, Output Test PASSED\n ", "Sync Test PASSED\n ", "Barometric Pressure Sensor Test PASSED\n ",
        "Polar Port Test PASSED\n ",           "UART1 Test PASSED\n ", "UART2 Test PASSED\n ",
        "SPI1 Test PASSED\n ",                 "SPI2 Test PASSED\n ",
    };
    static const char* const FAIL[] = {
        "Digital Input, Output Test FAILED:  Error: %x\n", "Sync Test FAILED: Error: %x\n",
        "Barometric Pressure Sensor Test FAILED: Error: %x\n", "Polar Port Test FAILED: Error: %x\n",
        "UART1 Test FAILED: Error: %x\n", "UART2 Test FAILED: Error: %x\n", "SPI Test FAILED: Error: %x\n",
        "SPI2 Test FAILED: Error: %x\n",
    };
    wxString text;
    for (size_t k = 0; k < 8; ++k)
        text += result[k] == 0 ? wxString(PASS[k]) : wxString::Format(FAIL[k], static_cast<unsigned>(result[k]));
    return text;
}

wxString CKym55xDevice::ModelName(int model)
{
    switch (model)
    {
    case MODEL_556: return wxS("QV-MU-556");
    case MODEL_SU171: return wxS("QV-SU-171");
    case MODEL_STENVAR171: return wxS("Stenvar 171");
    case MODEL_SU89: return wxS("QV-SU-89");
    default: return {};
    }
}

void CKym55xDevice::SetTabHeldProbe(KeyProbe probe)
{
    g_k55TabHeld = probe;
}

// ---------------------------------------------------------------------------
// Construction

CKym55xDevice::CKym55xDevice(int deviceIndex, bool is556)
    : CDevice(deviceIndex), m_is556(is556), m_output_points(OUTPUTS)
{
}

CKym55xDevice::~CKym55xDevice()
{
    COstraHelper::DeleteModules(m_ostra_modules);
}

void CKym55xDevice::Construct(int deviceIndex, int model)
{
    if (deviceIndex >= 0)
    {
        InitializeDevice();
        return;
    }
    CommonInitialization(model, true);
    const bool accepted = m_is556 ? Is556Model(model) : Is553Model(model);
    m_model = accepted ? model : -1;
}

bool CKym55xDevice::Request(uint8_t code, uint16_t value, uint16_t index)
{
    uint8_t reply[REPLY_BYTES] = {};
    return m_usb.UsbVendorCmdRead(code, value, index, REPLY_BYTES, reply);
}

bool CKym55xDevice::RequestInto(uint8_t code, uint16_t value, uint16_t index, uint16_t length, uint8_t* reply)
{
    return m_usb.UsbVendorCmdRead(code, value, index, length, reply);
}

void CKym55xDevice::WaitWhileRequestPending(int sleepMs)
{
    for (int i = 0; i < 10000 && (m_usb.GetPending() & K55_PENDING_REQUEST); ++i)
        wxMilliSleep(sleepMs);
}

void CKym55xDevice::WaitWhileWritePending(int sleepMs)
{
    for (int i = 0; i < 10000 && (m_usb.GetPending() & K55_PENDING_WRITE); ++i)
        wxMilliSleep(sleepMs);
}

// ---------------------------------------------------------------------------
// Calibration and identity

void CKym55xDevice::SetDefaultCalibration()
{
    m_gas_kind = 0;
    m_ppg_flag = false;
    m_stim_cal_zero = {0x8000, 0x8000};
    m_stim_cal_span = {0xC000, 0xC000};
    m_dac_gain = {1.0, 1.0};
    m_dac_offset = {0.0, 0.0};
    for (size_t k = 0; k < 8; ++k)
    {
        m_cal_x1[k] = 0;
        m_cal_x2[k] = 65535;
        m_cal_y1[k] = -10.0f;
        m_cal_y2[k] = 10.0f;
    }
    if (!m_is556)
        return;
    auto set = [this](size_t k, uint16_t x1, uint16_t x2, float y1, float y2) {
        m_cal_x1[k] = x1;
        m_cal_x2[k] = x2;
        m_cal_y1[k] = y1;
        m_cal_y2[k] = y2;
    };
    set(0, 32768, 58982, 0.0f, 8.0f);
    set(1, 13895, 19283, 760.0f, 860.0f);
    set(6, 33267, 43768, 0.0f, 1.6f);
    set(7, 47889, 40385, 4990.0f, 10000.0f);

    // The digital-output programme played while the output is Off: ten points
    // of 0.1 s at level 0.
    m_dout_settings = CDacChannelSettings();
    m_dout_settings.SetDefaults();
    m_dout_settings.m_capabilities = K55Capability(0.0f, 255.0f, 1.0f, 330, 30000, 256, 0x209, 0xFF6F);
    m_dout_settings.m_time_resolution = 4;
    m_dout_settings.m_repetitions = 0;
    m_dout_settings.m_train_count = 0;
    m_dout_settings.m_mode = CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE;
    m_dout_settings.m_custom_points.clear();
    for (int i = 0; i < 10; ++i)
    {
        m_dout_settings.m_custom_points.push_back(0.1f);
        m_dout_settings.m_custom_points.push_back(0.0f);
    }
}

void CKym55xDevice::ReadCalibrationBlock()
{
    m_cal_block.fill(0);
    RequestInto(REQ_CALIBRATION, 0, 0, BLOCK_BYTES, m_cal_block.data());
    if (m_cal_block[0] != 'Y')
        return;
    auto word = [this](size_t at) { return static_cast<uint16_t>(m_cal_block[at] | (m_cal_block[at + 1] << 8)); };
    const size_t pairs = m_is556 ? 7 : 8;
    for (size_t k = 0; k < pairs; ++k)
    {
        const uint16_t x1 = word(15 + 4 * k);
        const uint16_t x2 = word(17 + 4 * k);
        if (std::abs(static_cast<int>(x2) - static_cast<int>(x1)) > 1000)
        {
            m_cal_x2[k] = x2;
            if (x1 > 1000)
                m_cal_x1[k] = x1;
        }
    }
    if (m_is556)
    {
        const uint16_t x1 = word(43);
        const uint16_t x2 = word(45);
        const bool good = x1 >= 30001 && x1 <= 59999 && x2 >= 10001 && x2 <= 39999 && x1 - x2 > 3500;
        m_cal_x1[7] = good ? x1 : 47889;
        m_cal_x2[7] = good ? x2 : 40385;
    }
    m_stim_cal_zero = {word(48), word(52)};
    m_stim_cal_span = {word(50), word(54)};
    for (size_t o = 0; o < 2; ++o)
    {
        m_dac_gain[o] = (static_cast<double>(m_stim_cal_span[o]) - m_stim_cal_zero[o]) * std::ldexp(1.0, -14);
        m_dac_offset[o] = m_stim_cal_zero[o] - m_dac_gain[o] * 32768.0;
    }
}

void CKym55xDevice::ReadBarometricPressure()
{
    uint8_t reply[REPLY_BYTES] = {};
    // A reply that never came is no reading: kind 0xFF changes nothing.
    reply[7] = 0xFF;
    if (!RequestInto(REQ_BAROMETER, 0, 0, REPLY_BYTES, reply))
        return;
    int mmHg = 0;
    if (BarometerReading(reply, m_baro_coeff, mmHg, m_baro_raw_pressure, m_baro_raw_temperature))
        m_barometric_pressure = mmHg;
}

int CKym55xDevice::InitializeDevice()
{
    Log(m_is556 ? wxS("CKym556Device::InitializeDevice() entered\n") : wxS("CKym553Device::InitializeDevice() entered\n"));
    m_usb.CloseUsbDev();
    m_model = m_usb.OpenDevice(KYM_USB_VENDOR_ID, m_device_index);
    if (m_is556 ? !Is556Model(m_model) : !Is553Model(m_model))
        return RefuseModel();
    SetDefaultCalibration();
    wxMilliSleep(10);
    std::array<uint8_t, BLOCK_BYTES> identity{};
    if (!RequestInto(REQ_IDENTIFY, IDENTIFY_VALUE, 0, BLOCK_BYTES, identity.data()))
    {
        CommonInitialization(m_model, false);
        return AbandonIdentification();
    }
    SetSerial(SerialFromIdentity(identity.data(), identity.size()));
    m_firmware_version = FirmwareFromSerial(GetSerial());
    m_analog_mask = 0xFF;
    m_output_mask = 0;

    std::array<uint8_t, 16> coefficients{};
    const bool haveCoefficients = RequestInto(REQ_BARO_COEFFICIENTS, 0, 0, 16, coefficients.data());
    if (m_is556)
    {
        if (haveCoefficients)
            m_baro_coeff = BarometerCoefficients(coefficients.data());
        ReadBarometricPressure();
    }
    Request(REQ_INIT, 9, 0);
    COstraHelper::DetectDevices(m_ostra_modules, &m_usb, m_is556 ? 2 : 4, m_gas_kind, m_ppg_flag);
    if (m_is556)
        SendWirelessSleep();

    const wxString serial = EscapeHtml(GetSerial());
    if (m_is556)
    {
        ReadCalibrationBlock();
        m_description = wxS("<b>QV-MU-556 </b><br>Serial Number: ") + serial + wxS("<br>");
        CommonInitialization(m_model, false);
        m_description += COstraHelper::GetDeviceListHtml(m_ostra_modules);
    }
    else
    {
        ReadCalibrationBlock();
        CommonInitialization(m_model, false);
        m_description = wxS("<b>") + EscapeHtml(GetDeviceName()) + wxS("</b><br>Serial Number : ") + serial +
                        wxS("<br>") + COstraHelper::GetDeviceListHtml(m_ostra_modules);
    }
    if (m_firmware_version <= 9)
        for (size_t o = 0; o < 3 && o < m_output_channels.size(); ++o)
            m_output_channels[o].SetSegmentMemory(m_is556 ? 400 : 200);
    SetInputMode();
    m_usb.CloseUsbDev();
    return vgf::RESULT_OK;
}

void CKym55xDevice::SendWirelessSleep()
{
    if (!g_k55TabHeld || !g_k55TabHeld())
        return;
    int sent = 0;
    for (size_t p = 0; p < m_ostra_modules.size(); ++p)
    {
        if (!COstraHelper::IsWirelessEcgFlagSet())
            continue;
        Request(REQ_MODULE_COMMAND, K55_SLEEP_COMMAND, static_cast<uint16_t>(p));
        wxMilliSleep(110);
        ++sent;
    }
    if (sent == 0)
        return;
    const wxString text = sent == 1 ? _("Sleep command sent to Nivo") : _("Sleep command sent to both Nivo devices");
    Log(text + wxS("\n"));
    if (IDeviceUserInterface* ui = GetUserInterface())
        ui->ShowMessage(text, wxS("Message"));
}

int CKym55xDevice::SetInputMode()
{
    m_frontend_config[0] = FrontEndCode(m_rate_divider);
    int code = 0;
    if (!m_analog_channels.empty())
        m_analog_channels.front().GetModeHardwareCode(code);
    m_frontend_config[1] = static_cast<uint8_t>((0x08 & ~1u) | (static_cast<unsigned>(code) & 1u));
    m_frontend_config[2] = 0x87;
    m_frontend_config[3] = 0x0F;
    Request(REQ_FRONT_END, static_cast<uint16_t>(m_frontend_config[0] | (m_frontend_config[1] << 8)),
            static_cast<uint16_t>(m_frontend_config[2] | (m_frontend_config[3] << 8)));
    return vgf::RESULT_OK;
}

// ---------------------------------------------------------------------------
// Channel tables

void CKym55xDevice::ResetOutputTables()
{
    for (OutputTable& table : m_output_points)
        table.fill(TableEntry{});
    for (OutputHeader& header : m_output_headers)
        header = {0, 0, IDLE_LEVEL, 1, 1, IDLE_LEVEL, 1, 0};
}

int CKym55xDevice::CommonInitialization(int model, bool simulate)
{
    if (m_is556)
        Log(wxS("CKym556Device::CommonInitialization entered\n"));
    m_sync_family = K55_SYNC_FAMILY;
    m_start_word = 0;
    m_rate_divider = 1;
    m_bytes_per_second = 100;
    m_restart_index = 10;
    if (simulate)
    {
        SetDefaultCalibration();
        COstraHelper::CreateDummyDevice(m_ostra_modules, m_is556 ? 2 : 4, true);
    }
    if (m_is556)
        Log(wxS("CKym556Device::CommonInitialization Ostra done\n"));
    ResetOutputTables();
    const bool accepted = m_is556 ? Is556Model(model) : Is553Model(model);
    if (accepted)
    {
        BuildTables(model);
        for (COstraDev* module : m_ostra_modules)
            module->ConfigureChannels(m_analog_channels, m_output_channels);
        // " & " only joins names: a recorder without modules is named by its
        // model alone, with no "&" left over in the title and the menus.
        wxString name = m_is556 ? wxString(wxS("QV-MU")) : ModelName(model);
        for (COstraDev* module : m_ostra_modules)
            name += wxS(" & ") + module->GetName();
        SetDeviceName(name);
        m_max_rate = 100000.0f;
        // The first floor (m_min_hw_rate) and the second (m_single_base_rate), as listed.
        m_min_hw_rate = m_is556 ? 1000.0f : 10000.0f;
        m_single_base_rate = 1000.0f;
        m_max_rate_is_aggregate = false;
    }
    if (m_is556)
        Log(wxS("CKym556Device::CommonInitialization exit\n"));
    return vgf::RESULT_OK;
}

void CKym55xDevice::BuildTables(int model)
{
    m_din_channels.assign(1, CDigInputChannel());
    m_analog_channels.assign(10, CAnalogInChannel());
    m_num_digital_inputs = 8;
    m_num_digital_outputs = 8;
    m_bytes_per_sample = 2;

    auto add = [](CAnalogInChannel& ch, ChannelModeInfo info, const wxString& units, const wxString& name,
                  int p1 = -1, int p2 = -1, int p3 = 0, int converter = K55_LINEAR) {
        ch.AddMode(info, units, name, p1, p2, p3, converter);
    };
    auto cal = [this](size_t k, float top = 10.0f, float bottom = -10.0f, int code = 0) {
        return ChannelModeInfo{top, bottom, m_cal_y1[k], static_cast<double>(m_cal_x1[k]), m_cal_y2[k],
                               static_cast<double>(m_cal_x2[k]), 1, wxString(), wxString(), code};
    };
    const wxString volts = _("Volts");
    auto filterModes = [&](CAnalogInChannel& ch) {
        add(ch, K55Info(K55_V), volts, _("5Hz Filter"), -1, 5, 0, K55_FILTER);
        add(ch, K55Info(K55_V), volts, _("40Hz Filter"), -1, 40, 0, K55_FILTER);
    };
    auto qxh = [&](CAnalogInChannel& ch) {
        ch.SetModeCount(4, 0);
        add(ch, K55Info(K55_V), volts, _("QXH1"));
        filterModes(ch);
        add(ch, K55Info(K55_TEMP), wxS("°C"), wxS("MV-356"), -1, 1, 5, K55_TEMPERATURE);
    };
    std::vector<CAnalogInChannel>& a = m_analog_channels;
    if (m_is556)
    {
        a[0].SetModeCount(3, 0);
        add(a[0], cal(0), _("cmH2O"), _("Spirometer"));
        add(a[0], K55Info(K55_HSM), volts, _("Hearts Sounds"));
        add(a[0], K55Info(K55_COUNTS), wxS("#"), wxS("ADC"));
        a[1].SetModeCount(1, 0);
        add(a[1], cal(1, 10000.0f, 0.0f), _("mmHg"), _("Pressure"));
        for (size_t i = 2; i < 4; ++i)
        {
            a[i].SetModeCount(1, 0);
            add(a[i], K55Info(K55_V), volts, _("BNC"));
        }
        qxh(a[4]);
        qxh(a[5]);
        a[6].SetModeCount(1, 0);
        add(a[6], cal(6), _("nA"), _("DO2"));
        a[6].SetName(wxS("DO2"));
        a[7].SetModeCount(5, 0);
        add(a[7], cal(7, 10.0f, -10.0f, 0), _("ohm"), wxS("TV-556"), -1, 10, 0, K55_TEMPERATURE);
        add(a[7], cal(7, 10.0f, -10.0f, 1), wxS("°C"), wxS("MV-556"), -1, 10, 1, K55_TEMPERATURE);
        add(a[7], cal(7, 10.0f, -10.0f, 4), wxS("°C"), wxS("MV-553"), -1, 10, 4, K55_TEMPERATURE);
        add(a[7], K55Info(K55_COUNTS), wxS("#"), wxS("NT-556"));
        add(a[7], K55Info(K55_COUNTS), wxS("#"), wxS("ADC"));
        a[8].SetModeCount(1, 0);
        add(a[8], K55Info(K55_EM), wxS("#"), wxS("EM1"));
        a[9].SetModeCount(1, 0);
        add(a[9], K55Info(K55_EM), wxS("#"), wxS("EM2"));
    }
    else
    {
        for (size_t i = 0; i < 4; ++i)
        {
            a[i].SetModeCount(3, 0);
            add(a[i], K55Info(K55_V), volts, _("BNC"));
            filterModes(a[i]);
        }
        for (size_t i = 4; i < 8; ++i)
            qxh(a[i]);
        a[8].SetModeCount(1, 0);
        add(a[8], K55Info(K55_EM), wxS("#"), _("EM1"));
        a[9].SetModeCount(1, 0);
        add(a[9], K55Info(K55_EM), wxS("#"), _("EM2"));
    }
    a[8].SetName(wxS("EM1"));
    a[9].SetName(wxS("EM2"));
    for (CAnalogInChannel& ch : a)
        ch.SetMode(0);

    m_output_channels.assign(OUTPUTS, CDacChannel());
    const wxString record = _("Record");
    for (size_t o = 0; o < 2; ++o)
    {
        CDacChannel& out = m_output_channels[o];
        out.SetModeCount(1, 0);
        out.AddMode(ChannelModeInfo{15.0f, -15.0f, 7.5, static_cast<double>(m_stim_cal_span[o]), 0.0,
                                    static_cast<double>(m_stim_cal_zero[o]), 1, wxString(), wxString(), 0},
                    volts, record, -1, -1, 0, K55_LINEAR);
        out.SetOutputCapabilities(
            K55Capability(-15.0f, 15.0f, 0.001f, 330, 30000, 2240, o == 0 ? 0xEE1F : 0xFE1F, 0x6FF7F));
        out.SetName(o == 0 ? wxS("S1") : wxS("S2"));
    }
    CDacChannel& hvs = m_output_channels[2];
    hvs.SetModeCount(1, 0);
    const float hvsTop = m_is556 ? 20.0f : 1.0f;
    hvs.AddMode(ChannelModeInfo{hvsTop, 0.0f, hvsTop, 400.0, 0.0, 0.0, 1, wxString(), wxString(), 0}, _("mA"), record,
                -1, -1, 0, K55_LINEAR);
    if (m_is556)
        hvs.SetOutputCapabilities(K55Capability(0.0f, 20.0f, 0.05f, 65500, 65500, 2240, 0x8501, 0x72700));
    else if (model == MODEL_SU89)
        hvs.SetOutputCapabilities(K55Capability(0.0f, 20.0f, 0.0025f, 65500, 65500, 2240, 0x8501, 0x70300));
    else
        hvs.SetOutputCapabilities(K55Capability(0.0f, 1.0f, 0.0025f, 65500, 65500, 2240, 0x8501, 0x72700));
    hvs.SetName(wxS("HVS"));
    CDacChannel& dout = m_output_channels[3];
    dout.SetModeCount(1, 0);
    dout.AddMode(ChannelModeInfo{255.0f, 0.0f, 1.0, 1.0, 0.0, 0.0, 1, wxString(), wxString(), 0}, wxS("#"),
                 _("Digital Output"), -1, -1, 0, K55_DOUT);
    dout.SetOutputCapabilities(K55Capability(0.0f, 255.0f, 1.0f, 330, 30000, 256, 0x209, 0xFF6F));
    dout.SetName(wxS("Dout"));
    for (CDacChannel& out : m_output_channels)
        out.SetMode(0);
}

// ---------------------------------------------------------------------------
// Recording

size_t CKym55xDevice::ActiveWords() const
{
    return m_active_analog.size() + m_active_outputs.size() + m_active_dins.size();
}

int CKym55xDevice::PreStartSetup(wxStatusBar*)
{
    Log(m_is556 ? wxS("CKym556Device::PreStartSetup() entered\n") : wxS("CKym553Device::PreStartSetup() entered\n"));
    m_digital_output_state = 0;
    const int check = CheckDevice();
    if (check != 0)
        return check;
    const int hardwareRate = static_cast<int>(static_cast<float>(m_oversampling) * m_rate);
    if (hardwareRate < 1)
    {
        // No sampling rate: no divider can be made, nothing is sent.
        Log(wxS("CKym55xDevice::PreStartSetup: no sampling rate\n"));
        return vgf::ERR_DIVISION_BY_ZERO;
    }
    if (m_is556)
        ReadBarometricPressure();

    auto enable = [this](uint16_t bits, uint16_t group) {
        m_restart_index = bits;
        Request(REQ_CHANNEL_ENABLE, bits, group);
    };
    enable(static_cast<uint16_t>(m_analog_mask & 0xFFFF), 0);
    enable(static_cast<uint16_t>((m_analog_mask >> 16) & 0xFFFF), 1);
    if (!m_is556 && m_firmware_version > 9)
    {
        enable(static_cast<uint16_t>((m_analog_mask >> 32) & 0xFFFF), 2);
        enable(static_cast<uint16_t>((m_analog_mask >> 48) & 0xFFFF), 3);
    }
    enable(static_cast<uint16_t>(m_output_mask & 0xF), 16);
    enable(static_cast<uint16_t>(m_din_mask & 0x1), 32);

    const int divider = std::clamp(TIMER_CLOCK / hardwareRate, 1, 65536);
    m_rate_divider = static_cast<uint16_t>(std::min(divider, 65535));
    const uint16_t dividerWord = static_cast<uint16_t>(divider - 1);

    StopDacs(15);
    m_start_word = m_start_outputs;
    for (size_t i = 0; i < m_output_channels.size() && i < OUTPUTS; ++i)
    {
        // A programme the recorder refused: the recording does not start without its stimulus.
        if (SendDacParameters(static_cast<int>(i), 0, true, false) == vgf::ERR_STIM_BLOCK_WRITE)
            return vgf::ERR_STIM_BLOCK_WRITE;
        if (m_output_channels[i].GetSettings().m_mode == CDacChannelSettings::MODE_OFF)
            m_start_word = static_cast<uint16_t>(m_start_word & ~(1u << i));
    }
    if (m_is556)
        m_start_word |= 0x08;
    m_start_word |= 0x80;

    for (COstraDev* module : m_ostra_modules)
    {
        if (m_is556 && m_barometric_pressure < 400 && module->GetBarometricFlag() &&
            module->GetBarometricPressure() >= 401 && module->GetBarometricPressure() <= 999)
            m_barometric_pressure = module->GetBarometricPressure();
        module->PreStartSetup(hardwareRate, static_cast<int>(m_rate), m_analog_channels, m_output_channels,
                              static_cast<uint32_t>(m_analog_mask & 0xFFFFFFFF), m_output_mask);
    }
    if (COstraHelper::IsWirelessEcgFlagSet())
        wxMilliSleep(200);
    Request(REQ_SAMPLING, dividerWord, m_start_word);
    // Every enabled channel has its word in a sub-frame.
    m_bytes_per_second = hardwareRate * 2 * static_cast<int>(std::max<size_t>(ActiveWords(), 1));
    SetInputMode();
    std::array<uint8_t, DRAIN_BYTES> drain{};
    m_usb.UsbDataReadPipe(DRAIN_BYTES, drain.data());
    if (!m_is556)
    {
        wxMilliSleep(20);
        Request(REQ_SAMPLING, dividerWord, m_start_word);
        wxMilliSleep(1);
        m_usb.UsbDataReadPipe(DRAIN_BYTES, drain.data());
    }
    const uint16_t role = m_sync_enabled ? static_cast<uint16_t>(m_sync_mode) : 0;
    const bool started = Request(REQ_START, role, dividerWord);
    if (m_is556 && !started)
        return vgf::ERR_SENDING_COMMAND;
    return vgf::RESULT_OK;
}

int CKym55xDevice::StartAcquisition(int)
{
    return CheckAndStartReading(m_bytes_per_second);
}

int CKym55xDevice::ReadData(float* values, int capacity, int& frames, CDeviceMark*, const std::atomic<bool>* runFlag)
{
    const int words = static_cast<int>(ActiveWords());
    const int subFrames = std::max(m_oversampling, 1);
    const int frameBytes = words * 2 * subFrames;
    int take = 0;
    const int result = CClassicProtocol::TakeWantedFrames(m_usb, m_read_buffer, frameBytes, words, true, capacity,
                                                          frames, runFlag, take);
    if (result != vgf::RESULT_OK)
        return result;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(m_read_buffer.data());
    const size_t stride = 2 * static_cast<size_t>(words);
    // Each channel takes a slice of frames at once (its state is its own).
    for (int first = 0; first < take; first += CClassicProtocol::SLICE_SAMPLES)
    {
        const int n = std::min(CClassicProtocol::SLICE_SAMPLES, take - first);
        const uint8_t* slice = bytes + static_cast<size_t>(first) * static_cast<size_t>(frameBytes);
        float* out = values + static_cast<size_t>(first) * static_cast<size_t>(words);
        size_t j = 0;
        auto convert = [&](CHardwareChannel* channel) {
            channel->AddWordsAndTake(slice + 2 * j, stride, n, subFrames, out + j, static_cast<size_t>(words));
            ++j;
        };
        for (CAnalogInChannel* channel : m_active_analog)
            convert(channel);
        for (CDacChannel* channel : m_active_outputs)
            convert(channel);
        for (CDigInputChannel* channel : m_active_dins)
            convert(channel);
    }
    frames = take;
    return vgf::RESULT_OK;
}

int CKym55xDevice::Stop()
{
    Log(m_is556 ? wxS("CKym556Device::Stop() entered\n") : wxS("CKym553Device::Stop() entered\n"));
    m_start_word = 0;
    m_usb.Stop();
    if (m_usb.IsOpen())
    {
        for (COstraDev* module : m_ostra_modules)
            module->StopModule();
        if (!Request(REQ_STOP, STOP_VALUE, 0))
            return vgf::ERR_SENDING_COMMAND;
        Request(REQ_OUTPUT_LEVEL, m_stim_cal_zero[0], 0x300);
        Request(REQ_OUTPUT_LEVEL, m_stim_cal_zero[1], 0x301);
        wxMilliSleep(10);
    }
    m_usb.CloseUsbDev();
    m_read_buffer.clear();
    m_read_buffer.shrink_to_fit();
    return vgf::RESULT_OK;
}

int CKym55xDevice::StopSweep()
{
    return StopSweepWith([this] { Request(REQ_STOP, STOP_VALUE, 0); });
}

int CKym55xDevice::RestartSweep(int)
{
    return RestartSweepWith([this] { return Request(REQ_CHANNEL_ENABLE, m_restart_value, m_restart_index); });
}

int CKym55xDevice::StopOutputs()
{
    if (!m_usb.IsOpen())
        return 0;
    return Request(REQ_STOP, STOP_VALUE, 0) ? 1 : 0;
}

bool CKym55xDevice::ProbeSync(int level, int drive, int readOnly)
{
    CheckDevice();
    if (!m_usb.IsOpen())
        return false;
    uint16_t v = 0;
    if (!readOnly)
    {
        v = static_cast<uint16_t>(level + (drive ? 2 : 0));
        Request(REQ_SYNC_DRIVE, v, 0);
    }
    uint8_t reply[REPLY_BYTES] = {};
    RequestInto(REQ_SYNC_READ, v, 0, REPLY_BYTES, reply);
    return reply[0] != 0;
}

// ---------------------------------------------------------------------------
// Modules and report

int CKym55xDevice::GetPumpSpeed()
{
    return m_gas_kind != 0 ? COstraHelper::GetPumpSpeed(m_ostra_modules) : -1;
}

int CKym55xDevice::CalibrateGasAnalyzer()
{
    if (m_gas_kind != 0)
        for (COstraDev* module : m_ostra_modules)
            module->HardwareCalibration(0.0, 0.0);
    return vgf::RESULT_OK;
}

int CKym55xDevice::SetPumpState(int state)
{
    if (m_gas_kind != 0)
        for (COstraDev* module : m_ostra_modules)
            module->SetPumpState(state);
    return vgf::RESULT_OK;
}

int CKym55xDevice::SetPumpSpeed(double speed, int mode)
{
    if (m_gas_kind == 0)
        return -1;
    for (COstraDev* module : m_ostra_modules)
    {
        const int answer = module->SetPumpSpeed(speed, static_cast<uint8_t>(mode));
        if (answer > 0)
            return answer;
    }
    return -1;
}

int CKym55xDevice::GetDeviceReport(wxString& report)
{
    // Entries 8 and 9 are never loaded from the recorder: they read as zero.
    for (size_t k = 0; k < CAL_ENTRIES; ++k)
        report += wxString::Format(wxS("Channel %d, Y1 = %g, Y2 = %g, X1 = %d, X2 = %d\n"), static_cast<int>(k) + 1,
                                   static_cast<double>(m_cal_y1[k]), static_cast<double>(m_cal_y2[k]),
                                   static_cast<int>(m_cal_x1[k]), static_cast<int>(m_cal_x2[k]));
    for (COstraDev* module : m_ostra_modules)
        module->AppendDeviceInfo(report, true);
    return vgf::RESULT_OK;
}

// ---------------------------------------------------------------------------
// Self-test

int CKym55xDevice::TestHardware(int, int, int)
{
    const wxString title = wxS("Testing ") + (m_is556 ? wxString(wxS("QV-MU-556")) : ModelName(m_model)) + wxS(" \n ");
    SetTestReport(title);
    QueueEvent(new wxCommandEvent(EVT_DEVICE_TEST_REPORT, -1));
    wxMilliSleep(100);
    Request(REQ_SELF_TEST_RUN, 0, 0);
    wxMilliSleep(100);
    // A fresh reply each time: bytes the recorder did not send must never read
    // as results (zero would read "PASSED").
    m_reply.fill(0);
    uint32_t received = 0;
    const bool answered =
        m_usb.UsbVendorCmdTransfer(REQ_SELF_TEST_RESULT, 0, 0, BLOCK_BYTES, m_reply.data(), &received);
    if (!answered)
        received = 0;
    wxString lines = SelfTestLines(m_reply.data());
    if (received < 8)
    {
        // Only the bytes that came are results; the other tests did not report.
        static const char* const NAMES[] = {"Digital Input, Output", "Sync", "Barometric Pressure Sensor",
                                            "Polar Port", "UART1", "UART2", "SPI1", "SPI2"};
        wxArrayString parts = wxSplit(lines, '\n', '\0');
        lines.clear();
        for (size_t k = 0; k < 8; ++k)
        {
            if (k < received)
            {
                wxString line = parts[k];
                line.Trim(false);
                lines += (k ? wxS(" ") : wxS("")) + line + wxS("\n");
            }
            else
                lines += wxString::Format(wxS("%s%s Test FAILED: no result from the recorder\n"), k ? " " : "",
                                          NAMES[k]);
        }
    }
    SetTestReport(title + lines);
    QueueEvent(new wxCommandEvent(EVT_DEVICE_TEST_REPORT, -1));
    wxMilliSleep(100);
    return vgf::RESULT_OK;
}

// ---------------------------------------------------------------------------
// Outputs

uint16_t CKym55xDevice::LevelCode(int output, double x) const
{
    if (output < 0 || output > 2 || static_cast<size_t>(output) >= m_output_channels.size())
        return IDLE_LEVEL;
    const DacOutputCapabilities& cap = m_output_channels[static_cast<size_t>(output)].GetOutputCapabilities();
    const double span = static_cast<double>(cap.maxAmplitude) - cap.minAmplitude;
    if (!(span > 0.0))
        return 0;
    double code = 0.0;
    if (output == 2)
        code = x * (400.0 / span);
    else
    {
        const double g0 = 65535.0 / span;
        const double h = cap.minAmplitude - m_dac_offset[static_cast<size_t>(output)] / g0;
        code = (x - h) * m_dac_gain[static_cast<size_t>(output)] * g0;
    }
    if (!(code > 0.0))
        return 0;
    return static_cast<uint16_t>(std::min(code, 65535.0));
}

double CKym55xDevice::TickSeconds(const CDacChannelSettings& s) const
{
    return std::floor(s.GetUnitScale() + 1e-9) * static_cast<double>(s.m_capabilities.timeBase);
}

int CKym55xDevice::LevelPattern(int byte) const
{
    const int b = std::clamp(byte, 0, 255);
    return m_is556 ? (((b << 4) & 0xF0) | (b >> 4)) : b;
}

int CKym55xDevice::TransferOutput(size_t output, uint16_t headerIndex, uint16_t tableIndex, size_t entries,
                                  bool dout)
{
    auto wait = [&](int ms) {
        if (dout)
            WaitWhileRequestPending(ms);
        else
            WaitWhileWritePending(ms);
    };
    std::array<uint8_t, BLOCK_BYTES> header{};
    for (size_t w = 0; w < HEADER_WORDS; ++w)
    {
        header[2 * w] = static_cast<uint8_t>(m_output_headers[output][w] & 0xFF);
        header[2 * w + 1] = static_cast<uint8_t>(m_output_headers[output][w] >> 8);
    }
    wait(1);
    Request(REQ_BLOCK_ANNOUNCE, 16, headerIndex);
    wait(1);
    if (!m_usb.UsbDataWritePipeSent(BLOCK_BYTES, header.data()))
        return vgf::ERR_STIM_BLOCK_WRITE;
    wait(1);
    Request(REQ_BLOCK_END, 16, headerIndex);
    const uint16_t f = static_cast<uint16_t>(4 * entries);
    wait(1);
    Request(REQ_BLOCK_ANNOUNCE, f, tableIndex);
    const size_t bytes = std::min<size_t>((f / 64 + 1) * 64, TABLE_ENTRIES * 4);
    std::vector<uint8_t> table(bytes, 0);
    for (size_t i = 0; i < bytes / 4; ++i)
    {
        const TableEntry& e = m_output_points[output][i];
        table[4 * i] = static_cast<uint8_t>(e.level & 0xFF);
        table[4 * i + 1] = static_cast<uint8_t>(e.level >> 8);
        table[4 * i + 2] = static_cast<uint8_t>(e.count & 0xFF);
        table[4 * i + 3] = static_cast<uint8_t>(e.count >> 8);
    }
    wait(1);
    if (!m_usb.UsbDataWritePipeSent(static_cast<uint32_t>(bytes), table.data()))
        return vgf::ERR_STIM_BLOCK_WRITE;
    wait(m_is556 || dout ? 10 : 1);
    Request(REQ_BLOCK_END, f, tableIndex);
    return vgf::RESULT_OK;
}

int CKym55xDevice::SendDacParameters(int output, int, bool setup, bool start)
{
    if (output == 3)
        return SendDOUTParameters(setup, start);
    if (output < 0 || output > 2 || static_cast<size_t>(output) >= m_output_channels.size())
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    const size_t o = static_cast<size_t>(output);
    CDacChannelSettings& s = m_output_channels[o].GetSettings();
    if (s.m_delay < 0.0f)
        s.m_delay = 0.0f;
    const int type = s.m_mode;
    const double A = s.m_amplitude;
    if (type == 11)
    {
        Request(REQ_OUTPUT_LEVEL, static_cast<uint16_t>(s.m_source_channel), static_cast<uint16_t>(256 + output));
        return vgf::RESULT_OK;
    }
    if (type == 12)
    {
        Request(REQ_OUTPUT_LEVEL, 0, static_cast<uint16_t>(512 + output));
        return vgf::RESULT_OK;
    }
    int n = s.m_pulse_count;
    int repeat = s.m_repetitions;
    bool trailing = true;
    if (output == 2)
    {
        const double scale = m_is556 ? 400.0 / 20.6 : 400.0 / 1.03;
        Request(REQ_OUTPUT_LEVEL, K55Word16(static_cast<int64_t>(A * scale)), 2);
        if (n == 0)
        {
            n = 1;
            repeat = 0;
            trailing = false;
        }
    }
    if (!setup && type == CDacChannelSettings::MODE_CONSTANT)
    {
        if (output < 2)
            Request(REQ_OUTPUT_LEVEL, LevelCode(output, A), static_cast<uint16_t>(output));
        return vgf::RESULT_OK;
    }
    if (type == CDacChannelSettings::MODE_OFF && output == 2)
    {
        Request(REQ_OUTPUT_LEVEL, 0, 2);
        return vgf::RESULT_OK;
    }

    int M = static_cast<int>(std::floor(s.GetUnitScale() + 1e-9));
    double tick = TickSeconds(s);
    const size_t v = std::min<size_t>(static_cast<size_t>(std::max(s.m_capabilities.segmentMemory, 0)),
                                      TABLE_ENTRIES);
    if (!(tick > 0.0) || v < 4)
    {
        Log(wxS("CKym55xDevice::SendDacParameters: no time step or no table room\n"));
        return vgf::ERR_DIVISION_BY_ZERO;
    }
    const double f = s.m_frequency;
    if ((type == 13 || type == 14) && !(f > 0.0))
    {
        // A sine or square of no frequency has no period: refused, nothing sent.
        Log(wxS("CKym55xDevice::SendDacParameters: frequency 0\n"));
        return vgf::ERR_DIVISION_BY_ZERO;
    }
    OutputHeader& header = m_output_headers[o];
    OutputTable& table = m_output_points[o];
    size_t D = 0;
    auto put = [&](uint16_t level, int64_t count) {
        if (D < TABLE_ENTRIES)
            table[D++] = TableEntry{level, K55Word16(count)};
    };
    // A duration beyond one entry's 16-bit count is split into several entries.
    auto putLong = [&](uint16_t level, int64_t count) {
        while (count > 65535 && D < v)
        {
            put(level, 65535);
            count -= 65535;
        }
        if (count > 0 && D < v)
            put(level, count);
    };
    header[2] = type == CDacChannelSettings::MODE_OFF ? m_stim_cal_zero[o] : LevelCode(output, s.m_delay_level);
    // After its programme (and through its trailing time) the output returns to
    // the holding level: the stop amplitude is a step's last level, and a pulse
    // protocol's is its amplitude, which would hold the output at the pulse.
    header[5] = LevelCode(output, s.m_holding_level);
    header[4] = K55Word16(repeat);
    header[7] = 0;

    const double A2 = s.m_holding_level;
    const uint16_t baseline = LevelCode(output, s.m_time_off_level);
    const int64_t W = K55Ticks(s.m_pulse_width, tick);
    auto pulse = [&](double level) {
        if (s.m_bipolar)
        {
            const int64_t half = K55Word16(W) / 2;
            put(LevelCode(output, level), half);
            put(LevelCode(output, -level), half);
        }
        else
            put(LevelCode(output, level), W);
    };
    if (type == 13)
    {
        header[4] = 0;
        trailing = false;
        int64_t P = static_cast<int64_t>(1000.0 / f / K55_SINE_STEP_MS);
        int Mp = 1;
        if (P > static_cast<int64_t>(v))
        {
            Mp = static_cast<int>(P / static_cast<int64_t>(v) + 1);
            P = P / Mp;
        }
        if (Mp != 1)
        {
            M = Mp;
            tick = M * static_cast<double>(s.m_capabilities.timeBase);
        }
        P = std::max<int64_t>(P, 1);
        for (int64_t i = 0; i < P && D < v; ++i)
            put(LevelCode(output, A * std::sin(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(P)) + A2),
                1);
    }
    else if (type == 14)
    {
        header[4] = 0;
        trailing = false;
        const int64_t half = static_cast<int64_t>(0.5 / (f * tick));
        put(LevelCode(output, A + A2), half);
        put(LevelCode(output, A2 - A), half);
    }
    else if (type == CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE)
    {
        const std::vector<float>& pts = s.m_custom_points;
        const size_t pairs = pts.size() / 2;
        if (pairs > v)
            Log(wxString::Format(wxS("CKym55xDevice::SendDacParameters: %u points, the table holds %u\n"),
                                 static_cast<unsigned>(pairs), static_cast<unsigned>(v)));
        for (size_t i = 0; i < pairs && D < v; ++i)
            putLong(LevelCode(output, pts[2 * i + 1]), K55Ticks(pts[2 * i], tick));
    }
    else if (type == 15)
    {
        double gap = s.m_off_time;
        for (int t = 0; t < s.m_train_count && D < v - 3; ++t)
        {
            const double period = gap + s.m_pulse_width;
            const int64_t k = period > 0.0 ? static_cast<int64_t>(s.m_duration / period) : 0;
            for (int64_t i = 0; i < k && D < v - 3; ++i)
            {
                put(LevelCode(output, A), W);
                put(baseline, K55Ticks(gap, tick));
            }
            gap += s.m_extra_interval2 / 1000.0;
        }
    }
    else
    {
        double t = A;
        double last = A;
        const uint16_t gapTicks = K55Word16(K55Ticks(s.m_off_time, tick));
        for (int i = 0; i < n && D < v - 3; ++i)
        {
            pulse(t);
            if (gapTicks != 0)
                put(baseline, gapTicks);
            last = t;
            t += s.m_step_increment;
        }
        if (type == CDacChannelSettings::MODE_S1_S2_S3)
        {
            header[4] = 1;
            if (s.m_extra_interval1 > 0.0f && s.m_s2_pulse_count > 0 && D < v - 2)
            {
                if (D > 0)
                    --D;
                const int64_t i1 = K55Ticks(s.m_extra_interval1 * 0.001, tick);
                for (int i = 0; i < s.m_s2_pulse_count && D < v - 2; ++i)
                {
                    put(baseline, i1);
                    pulse(last);
                }
            }
            if (s.m_extra_interval2 > 0.0f && s.m_s3_pulse_count > 0)
            {
                const int64_t i2 = K55Ticks(s.m_extra_interval2 * 0.001, tick);
                for (int i = 0; i < s.m_s3_pulse_count && D < v - 2; ++i)
                {
                    put(baseline, i2);
                    put(LevelCode(output, last), W);
                }
            }
        }
    }
    if (trailing)
        putLong(header[5], K55Ticks(s.m_inter_train, tick));
    int64_t delay = K55Ticks(s.m_delay, tick);
    if (delay == 0)
        delay = 1;
    header[0] = K55Word16(delay >> 16);
    header[1] = K55Word16(delay);
    header[6] = K55Word16(M);
    header[3] = K55Word16(static_cast<int64_t>(D));

    const int sent = TransferOutput(o, static_cast<uint16_t>(256 * output), static_cast<uint16_t>(256 * output + 1),
                                    D, false);
    if (sent != vgf::RESULT_OK)
        return sent;
    if (start)
        Request(REQ_START_OUTPUTS, 0, static_cast<uint16_t>(1u << output));
    return vgf::RESULT_OK;
}

int CKym55xDevice::SendDOUTParameters(bool setup, bool start)
{
    if (m_output_channels.size() < OUTPUTS)
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    CDacChannelSettings* s = &m_output_channels[3].GetSettings();
    if (!setup && s->m_mode == CDacChannelSettings::MODE_CONSTANT)
    {
        Request(REQ_DIGITAL_OUT, static_cast<uint16_t>(LevelPattern(static_cast<int>(s->m_amplitude)) & 0xFF), 0);
        return vgf::RESULT_OK;
    }
    if (s->m_mode == CDacChannelSettings::MODE_OFF)
    {
        Request(REQ_DIGITAL_OUT, 0, 0);
        if (!m_is556)
            return vgf::RESULT_OK;
        s = &m_dout_settings;
        start = true;
    }
    const double tick = TickSeconds(*s);
    if (!(tick > 0.0))
        return vgf::ERR_DIVISION_BY_ZERO;
    const size_t v = TABLE_ENTRIES;
    OutputHeader& header = m_output_headers[3];
    OutputTable& table = m_output_points[3];
    size_t D = 0;
    auto put = [&](int level, int64_t count) {
        while (count > 65535 && D < v)
        {
            table[D++] = TableEntry{static_cast<uint16_t>(LevelPattern(level)), 65535};
            count -= 65535;
        }
        if (count > 0 && D < v)
            table[D++] = TableEntry{static_cast<uint16_t>(LevelPattern(level)), K55Word16(count)};
    };
    header[2] = static_cast<uint16_t>(std::clamp(static_cast<int>(s->m_delay_level), 0, 255));
    header[5] = static_cast<uint16_t>(std::clamp(static_cast<int>(s->m_stop_amplitude), 0, 255));
    header[4] = K55Word16(s->m_repetitions);
    header[7] = 0;
    if (s->m_mode == CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE)
    {
        const std::vector<float>& pts = s->m_custom_points;
        for (size_t i = 0; i + 1 < pts.size() && D < v; i += 2)
            put(static_cast<int>(pts[i + 1]), K55Ticks(pts[i], tick));
    }
    put(header[5], K55Ticks(s->m_inter_train, tick));
    int64_t delay = K55Ticks(s->m_delay, tick);
    if (delay == 0)
        delay = 1;
    header[0] = K55Word16(delay >> 16);
    header[1] = K55Word16(delay);
    header[6] = K55Word16(static_cast<int64_t>(std::floor(s->GetUnitScale() + 1e-9)));
    header[3] = K55Word16(static_cast<int64_t>(D));
    const int sent = TransferOutput(3, 4, 3, D, true);
    if (sent != vgf::RESULT_OK)
        return sent;
    if (start)
        Request(REQ_START_OUTPUTS, 0, 8);
    return vgf::RESULT_OK;
}

int CKym55xDevice::StartDacs(uint32_t mask, bool, bool custom)
{
    // The set-up flag of the output operations is the custom argument here.
    const bool setup = custom;
    if (!m_usb.IsOpen())
        return vgf::RESULT_OK;
    // A refused programme is the result; its output is not started (the others are).
    int result = vgf::RESULT_OK;
    const uint32_t started = SendOutputProgrammes(mask, 4, result, [&](int o) {
        return o < 3 ? SendDacParameters(o, 0, setup, false) : SendDOUTParameters(setup, false);
    }) & 7u;
    if (!setup && started != 0)
    {
        if (!m_is556)
            WaitWhileRequestPending(1);
        Request(REQ_START_OUTPUTS, 0, static_cast<uint16_t>(started));
    }
    return result;
}

int CKym55xDevice::StopDacs(uint32_t mask)
{
    if (!m_usb.IsOpen())
        return vgf::RESULT_OK;
    if (mask & 1u)
        Request(REQ_OUTPUT_LEVEL, STOP_VALUE, 0);
    if (mask & 2u)
        Request(REQ_OUTPUT_LEVEL, STOP_VALUE, 1);
    if ((mask & 4u) && m_output_channels.size() > 2)
    {
        CDacChannelSettings& hvs = m_output_channels[2].GetSettings();
        const float amplitude = hvs.m_amplitude;
        hvs.m_amplitude = 0.0f;
        SendDacParameters(2, 0, false, true);
        m_output_channels[2].GetSettings().m_amplitude = amplitude;
    }
    if (mask & 8u)
        Request(REQ_DIGITAL_OUT, 0, 0);
    return vgf::RESULT_OK;
}

int CKym55xDevice::SetDigitalOutputs(int bits)
{
    return SendDigitalOutputsWith(bits, 0xFF, m_digital_output_state, [this](uint16_t b) {
        const uint16_t swapped = static_cast<uint16_t>(((b << 4) & 0xF0) | (b >> 4));
        return Request(REQ_DIGITAL_OUT, swapped, 0);
    });
}

int CKym55xDevice::ChangeOutputCommand(const CSequenceMessage::Command& command)
{
    // Each output's step flags: a change that asks for a start sends and starts
    // its programme, a stop stops the output.
    for (size_t i = 0; i < m_output_channels.size() && i < OUTPUTS; ++i)
    {
        const int at = m_first_output + static_cast<int>(i);
        if (at < 0 || at >= CSequenceMessage::PARAMETER_COUNT)
            continue;
        const int32_t step = command.parameters[static_cast<size_t>(at)];
        if (step == 0)
            continue;
        const int result = m_output_channels[i].StepParameters(static_cast<uint32_t>(step));
        if (result > 0)
            StartDacs(1u << i, true, false);
        else if (result < 0)
            StopDacs(1u << i);
    }
    CClassicProtocol::ApplyDigitalOutputCommand(*this, command, m_first_digital_output, m_digital_output_state);
    return vgf::RESULT_OK;
}
