/*
 * Drives a USB multi-channel recorder: identification, calibration, channel mode tables, starting
 * and stopping a recording, and unpacking its samples. InitializeDevice sets defaults, reads
 * status and calibration into members, and only then has CommonInitialization build the channel
 * lists, because the tables copy those values. PreStartSetup hands over to ConfigureAndStart,
 * which fills the set-up blocks from the selected modes and sends the start request;
 * StartAcquisition uses the byte rate computed there. The status bytes in m_identity are shared by
 * identification, calibration and the wait for the wireless link. Prompts, waits and progress go
 * through a replaceable host.
 */
#include "devices/mu5/kymMU5Device.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include <wx/intl.h>
#include <wx/utils.h>

#include "channels/ChannelModeInfo.h"
#include "devices/kym366/ClassicProtocol.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/HtmlEscape.h"


namespace {

constexpr int MU5_SYNC_FAMILY = 3;
constexpr uint16_t MU5_INFO_VALUE = 0x0BF0;
constexpr int MU5_SERIAL_CHARACTERS = 15;
constexpr uint32_t MU5_PENDING_WRITE = 1u << 0;
constexpr uint32_t MU5_PENDING_REQUEST = 1u << 1;
// Byte 3 of the hardware set-up word: bits 2 and 3 (encoder fitted, digital
// split selectable) come with the model; the others are the update flags
// that identification works out.
constexpr uint8_t MU5_MODEL_CAPABILITIES = 0x0C;
// The intensity meter's full scale a recorder starts with (byte 1).
constexpr uint8_t MU5_INTENSITY_MAXIMUM = 100;

// The prompts and waits when no one installed a host: nothing is held, waits
// sleep, progress is only logged and questions go through the device interface.
class CMu5DefaultHost final : public IMu5Host
{
public:
    // With no key ever held, InitializeDevice neither forces the update flags (Control) nor sends
    // the extra restart (Shift).
    bool IsKeyHeld(EKey) override { return false; }
    void Wait(int milliseconds) override
    {
        if (milliseconds > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
    void ProgressOpen(const wxString& title, const wxString& message, int, bool) override
    {
        WriteDiagnosticLog(title + wxS(": ") + message + wxS("\n"));
    }
    // True means "go on". ConfigureAndStart takes false as a cancel, so with this host the wait
    // for the wireless link ends by the link itself or by the update limit.
    bool ProgressUpdate(int, const wxString&) override { return true; }
    void ProgressClose() override {}
    EAnswer AskYesNoCancel(const wxString& text, const wxString& caption) override
    {
        // This host never answers Cancel, and without a user interface the answer is No, so a
        // question that nobody can see is declined.
        IDeviceUserInterface* ui = CDevice::GetUserInterface();
        return ui && ui->AskYesNo(text, caption) ? EAnswer::Yes : EAnswer::No;
    }
    void ShowMessage(const wxString& text, const wxString& caption) override
    {
        WriteDiagnosticLog(text + wxS("\n"));
        if (IDeviceUserInterface* ui = CDevice::GetUserInterface())
            ui->ShowMessage(text, caption);
    }
    void LogMessage(const wxString& text) override
    {
        WriteDiagnosticLog(text + wxS("\n"));
        if (IDeviceUserInterface* ui = CDevice::GetUserInterface())
            ui->ShowMessage(text, _("Message"));
    }
};

CMu5DefaultHost g_mu5_default_host;
// Null stands for the default host. The pointer is atomic so that a host can be installed from one
// thread while a device on another looks it up.
std::atomic<IMu5Host*> g_mu5_host{nullptr};

// One mode row of the tables: calibration raw1 -> value1 / raw2 -> value2.
struct Mu5Mode
{
    // The tables below fill this struct by position, so adding or moving a field shifts the
    // meaning of the rows. The order also differs from ChannelModeInfo, and Mu5AddModes does the
    // rearranging.
    const char* name;
    const char* units;
    float top;
    float bottom;
    double value1;
    double raw1;
    double value2;
    double raw2;
    // Travels to the channel as the last member of ChannelModeInfo. SetInputMode and
    // BuildPeripheralConfig ask for the hardware code of the selected mode to decide what the
    // recorder is told.
    int hw;
    int a;
    int b;
    int c;
    int conv;
    bool translate;
    // Comes last and has a default, so that rows can leave it out; only the first two rows of
    // Mu5FrontEndSet give another value.
    int range = 1;
};

constexpr double MU5_V16_HIGH = 10.0;

Mu5Mode Mu5Raw(const char* name, const char* units, float top, float bottom, int hw, int a, int b, int c, int conv,
            bool translate)
{
    // The points 1 -> 1 and 0 -> 0 make the calibration an identity, so the value shown is the raw
    // count, or whatever the conversion given in conv makes of it.
    return {name, units, top, bottom, 1.0, 1.0, 0.0, 0.0, hw, a, b, c, conv, translate};
}

Mu5Mode Mu5V16(const char* name, int b, int conv, bool translate)
{
    // Raw 0 is -10 V and raw 65535 is +10 V, so mid-scale is close to 0 V. The filter rows pass
    // their frequency as b together with conversion 101; the unfiltered rows pass -1 and 0.
    return {name, "Volts", 10, -10, MU5_V16_HIGH, 65535, -10, 0, 0, -1, b, 0, conv, translate};
}

void Mu5AddModes(CAnalogInChannel& channel, const std::vector<Mu5Mode>& modes)
{
    // The count has to be announced before the rows are added, and it must equal the number of
    // AddMode calls that follow.
    channel.SetModeCount(static_cast<int>(modes.size()), 0);
    for (const Mu5Mode& m : modes)
    {
        const wxString name = m.translate ? wxGetTranslation(m.name) : wxString::FromUTF8(m.name);
        const wxString rawUnits = wxString::FromUTF8(m.units);
        // These symbols read the same in each language and skip the translation lookup. Units are
        // decoded as UTF-8 first because the degree sign takes more than one byte.
        const bool plainUnits = rawUnits == wxS("#") || rawUnits == wxS("g") || rawUnits == wxString::FromUTF8("°C");
        const wxString units = plainUnits ? rawUnits : wxGetTranslation(rawUnits);
        ChannelModeInfo info{m.top, m.bottom, m.value1, m.raw1, m.value2, m.raw2, m.range, wxString(), wxString(), m.hw};
        channel.AddMode(info, units, name, m.a, m.b, m.c, m.conv);
    }
    // Row 0 becomes the selected mode, so the first row of a table is also the default of its
    // channel.
    channel.SetMode(0);
}

std::vector<Mu5Mode> Mu5BncSet()
{
    return {Mu5V16("BNC", -1, 0, true), Mu5V16("5Hz Filter", 5, 101, true), Mu5V16("40Hz Filter", 40, 101, true),
            Mu5Raw("ADC", "#", 10, -10, 0, -1, -1, 0, 0, false)};
}

std::vector<Mu5Mode> Mu5QxhSet(int mvB, bool translateAdc)
{
    // The two ports that use this set differ in the b parameter of the MV-356 row, 10 for the
    // first and 1 for the second. That row pairs value 1 with raw -1, which turns the sign of the
    // reading around.
    return {Mu5V16("QXH1", -1, 0, true),
            Mu5V16("5Hz Filter", 5, 101, true),
            Mu5V16("40Hz Filter", 40, 101, true),
            {"MV-356", "°C", 50, 0, 1, -1, 0, 0, 5, -1, mvB, 5, 100, false},
            Mu5Raw("ADC", "#", 10, -10, 0, -1, -1, 0, 0, translateAdc)};
}

std::vector<Mu5Mode> Mu5ResistanceSet()
{
    return {Mu5Raw("TV-556", "ohm", 10, -10, 0, -1, 10, 0, 101, false),
            Mu5Raw("MV-556", "°C", 10, -10, 1, -1, 10, 1, 100, false),
            Mu5Raw("MV-553", "°C", 10, -10, 1, -1, 10, 4, 100, false),
            Mu5Raw("GSR-756", "uS", 10, -10, 0, -1, 10, 0, 123, false),
            Mu5Raw("NT-556", "ohm", 10, -10, 0, -1, -1, 0, 0, false),
            Mu5Raw("Resistance", "ohm", 10, -10, 0, -1, -1, 0, 0, true)};
}

std::vector<Mu5Mode> Mu5FrontEndSet(bool ads1192)
{
    // The calibration runs downwards: raw 65535 is -full and raw 0 is +full. With ads1192 false, a
    // raw 0 in the "25mV" row therefore reads +50 mV and mid-scale reads about 0.
    const double full = ads1192 ? 200.0 : 50.0;
    const double ecg = ads1192 ? 200.0 : 25.0;
    const int r = ads1192 ? 1 : 2;
    // Picks the hardware code for the fitted chip. BuildPeripheralConfig later splits the code
    // into its low and high byte: 1632 is 0x0660 and gives 0x60 and 0x06, while 96 is 0x0060 and
    // gives 0x60 and 0.
    auto hw = [ads1192](int code1292, int code1192) { return ads1192 ? code1192 : code1292; };
    std::vector<Mu5Mode> modes = {
        {"25mV", "mV", 50, -50, -full, 65535, full, 0, hw(1632, 96), 0, 10000, 0, 126, true, r},
        {"50mV", "mV", 50, -50, -full, 65535, full, 0, hw(1632, 96), 0, 10000, 0, 126, true, r},
        {"ECG", "mV", 25, -25, -ecg, 65535, ecg, 0, hw(1376, 96), 500, 35, 1, 126, true},
        {"EMG", "mV", 25, -25, -ecg, 65535, ecg, 0, hw(1376, 96), 7000, 10000, 1, 126, true},
        Mu5Raw("ADC", "#", 25, -25, hw(1632, 96), -1, -1, 0, 0, false),
        Mu5Raw("Test Signal", "mV", 25, -25, hw(1381, 101), 0, 10000, 0, 113, true),
        Mu5Raw("GND", "#", 25, -25, 1377, -1, -1, 0, 0, true),
        Mu5Raw("RLD", "#", 25, -25, 1378, -1, -1, 0, 0, false),
        Mu5Raw("MVDD", "#", 25, -25, 1379, -1, -1, 0, 0, false),
        Mu5Raw("Temp", "#", 25, -25, 1380, -1, -1, 0, 0, true),
    };
    return modes;
}

Mu5Mode Mu5Calibrated(const char* name, const char* units, float top, float bottom, const CkymMU5Device::InputCalibration& cal,
                      int k, double highScale, int a, int b, int conv)
{
    // Only the upper point is multiplied by highScale. That is a correct unit change as long as
    // the lower value is 0, as it is for index 1: 100 mmHg times 0.0193368 gives 1.93368 PSI at
    // the same raw count.
    return {name, units, top, bottom, cal.lowValue[k], static_cast<double>(cal.lowRaw[k]),
            cal.highValue[k] * highScale, static_cast<double>(cal.highRaw[k]), 0, a, b, 0, conv, true};
}

void Mu5Put16(uint8_t* p, uint32_t v)
{
    // Low byte first, whatever the byte order of the host: 1010 (0x03F2) is stored as F2 03. Bits
    // above 16 are dropped.
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

uint16_t Mu5Get16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

} // namespace

// ---------------------------------------------------------------------------
// Host and folders

void CkymMU5Device::SetHost(IMu5Host* host)
{
    // The host is neither copied nor deleted here, so it must stay alive while devices may use it;
    // passing null brings the default host back. The release store pairs with the acquire load in
    // Host(), so a thread that sees the pointer also sees the finished object.
    g_mu5_host.store(host, std::memory_order_release);
}

IMu5Host& CkymMU5Device::Host()
{
    IMu5Host* host = g_mu5_host.load(std::memory_order_acquire);
    return host ? *host : g_mu5_default_host;
}

void CkymMU5Device::WaitMs(int milliseconds) const
{
    Host().Wait(milliseconds);
}

// ---------------------------------------------------------------------------
// Construction

CkymMU5Device::CkymMU5Device(int deviceIndex) : CDevice(deviceIndex)
{
    m_output_settings.resize(OUTPUTS);
    m_send_buffer.assign(TABLE_ENTRIES * 4 + BLOCK_BYTES, 0);
    // Talks to the recorder from within the constructor and drops the result code. A failed
    // identification shows as m_model being -1.
    InitializeDevice();
}

CkymMU5Device::CkymMU5Device(int deviceIndex, int model) : CDevice(deviceIndex)
{
    m_output_settings.resize(OUTPUTS);
    m_send_buffer.assign(TABLE_ENTRIES * 4 + BLOCK_BYTES, 0);
    // A negative index asks for a simulated recorder: the tables are built for the given model and
    // no USB call is made. Any other index ignores the model argument and identifies the real
    // device.
    if (deviceIndex >= 0)
    {
        InitializeDevice();
        return;
    }
    CommonInitialization(model, true);
    // CommonInitialization puts m_model back to its earlier value, so the simulated model has to
    // be stored here, after the call. An unknown model leaves -1 and no channel lists.
    m_model = (model == MODEL_MU_NIVO || model == MODEL_SU2 || model == MODEL_SU2T) ? model : -1;
}

CkymMU5Device::~CkymMU5Device() = default;

void CkymMU5Device::SetMemberDefaults()
{
    // Together with the values below, each index is a two-point calibration. Index 0 runs from raw
    // 27621 = 0 to raw 15000 = 8, index 1 from raw 32768 = 0 to raw 41349 = 100, and the others
    // span -10 to 10 over the full 16 bits. ReadCalibration replaces the raw counts and leaves the
    // values alone.
    static const uint16_t lowRaw[7] = {27621, 32768, 0, 0, 0, 0, 0};
    static const uint16_t highRaw[7] = {15000, 41349, 65535, 65535, 65535, 65535, 65535};
    static const float lowValue[7] = {0, 0, -10, -10, -10, -10, -10};
    static const float highValue[7] = {8.0f, 100.0f, 10, 10, 10, 10, 10};
    for (int k = 0; k < 7; ++k)
    {
        m_input_cal.lowRaw[k] = lowRaw[k];
        m_input_cal.highRaw[k] = highRaw[k];
        m_input_cal.lowValue[k] = lowValue[k];
        m_input_cal.highValue[k] = highValue[k];
    }
    // Raw codes for 0 V and 7.5 V on the first two outputs. The distance is 0x4000 = 16384 counts,
    // the divisor ReadCalibration uses, so these defaults correspond to a gain of 1 and an offset
    // of 0.
    m_stim_cal_zero = {0x8000, 0x8000};
    m_stim_cal_span = {0xC000, 0xC000};
    m_dac_gain = {1.0, 1.0};
    m_dac_offset = {0.0, 0.0};
    static const uint8_t inputMode[32] = {0x40, 0x02, 0x1F, 0x07, 0x01, 0x31, 0x02, 0x80, 0xFF, 0x00, 0xFF,
                                          0xDF, 0xFF, 0xAF, 0x00, 0x7F, 0xFF, 0x5F, 0x20, 0x4E, 0xE8, 0x03,
                                          0x00, 0x04, 0x10, 0x00, 0x00, 0x04, 0x04, 0x00, 0x04, 0x00};
    // The table covers the first 32 bytes, while 64 are sent. The rest must be cleared first, or
    // bytes from an earlier use would go out with them.
    m_input_mode.fill(0);
    std::memcpy(m_input_mode.data(), inputMode, sizeof inputMode);
    m_accelerometer_type = 'D';
    m_afe_is_ads1192 = false;
    m_peripheral_rev4 = false;
    for (CDacChannelSettings& s : m_output_settings)
        s.SetDefaults();
    m_last_simulation_file.clear();
    m_peripheral_firmware_file = wxS("MU5_PERuC_V15.bin");
    m_usb_firmware_files = {wxS("MU5_USBuC_V19.bin"), wxS("SU2_USBuC_V19.bin"), wxS("SU2T_USBuC_V19.bin")};
    // InitializeDevice compares what the recorder reports with these numbers. 19 and 15 match the
    // version in the file names above, so a new firmware file needs both its name and its number
    // changed together.
    m_latest_usb_version = 19;
    m_latest_m451_version = 15;
    m_latest_ble_host_version = 14;
    m_latest_ble_peripheral_version = 10;
}

wxString CkymMU5Device::ModelName() const
{
    switch (m_model)
    {
    case MODEL_MU_NIVO: return wxS("QV-MU-NIVO");
    case MODEL_SU2: return wxS("QV-SU2");
    case MODEL_SU2T: return wxS("QV-SU2T");
    default: return wxString();
    }
}

int CkymMU5Device::CommonInitialization(int model, bool simulated)
{
    m_simulated = simulated;
    m_sync_family = MU5_SYNC_FAMILY;
    m_rate_divider = 1;
    m_bytes_per_second = 100;
    m_channel_flags.fill(0);
    m_digital_output_state = 0;
    // A simulated recorder has no identification step, so the defaults are loaded here. For a real
    // one they must not be: InitializeDevice has already read the calibration, and a reset at this
    // point would lose it before the tables are built.
    if (simulated)
        SetMemberDefaults();
    for (auto& table : m_output_points)
        table.fill(0x00017FFFu); // level 0x7FFF, count 1
    for (auto& header : m_output_headers)
    {
        header.fill(0);
        const uint32_t words[7] = {0, 0x7FFF, 1, 1, 1, 0x7FFF, 0};
        std::copy(std::begin(words), std::end(words), header.begin());
    }
    const bool known = model == MODEL_MU_NIVO || model == MODEL_SU2 || model == MODEL_SU2T;
    if (known)
    {
        // ModelName() works from m_model, so the member is switched to the requested model while
        // the tables are built and restored at the end. The caller decides which model stays.
        const int saved = m_model;
        m_model = model;
        if (model == MODEL_MU_NIVO)
        {
            m_din_channels.assign(1, CDigInputChannel());
            m_num_digital_inputs = 16;
            m_num_digital_outputs = 16;
            // Sets the two model bits and leaves the update flags in the same byte untouched; the
            // other branch clears just those two bits.
            SetSetupByte(3, GetSetupByte(3) | MU5_MODEL_CAPABILITIES);
        }
        else
        {
            m_din_channels.clear();
            m_num_digital_inputs = 0;
            m_num_digital_outputs = 0;
            SetSetupByte(3, GetSetupByte(3) & static_cast<uint8_t>(~MU5_MODEL_CAPABILITIES));
        }
        SetSetupByte(1, MU5_INTENSITY_MAXIMUM);
        m_bytes_per_sample = 2;
        // Replaces the channel objects, so the selected modes fall back to row 0 and pointers
        // taken into the old lists must be fetched again. Calibration, accelerometer and front-end
        // members have to be final by now because the rows copy them.
        BuildInputs(model);
        BuildOutputs(model);
        // Plug-in modules on the sensor ports are not part of the program yet:
        // the module list stays empty, and the name has no module part.
        const wxString name = ModelName();
        m_device_info = wxS("Ostra Devices:") + _("None") + wxS("<br>");
        SetDeviceName(name);
        m_max_rate = 100000.0f;
        m_single_base_rate = 1000.0f;
        m_min_hw_rate = 1000.0f;
        m_max_rate_is_aggregate = false;
        m_model = saved;
    }
    PeripheralConfigPresets();
    return 0;
}

void CkymMU5Device::PeripheralConfigPresets()
{
    static const uint8_t config6[12] = {0x03, 0xA0, 0x10, 0x60, 0x60, 0x20, 0x00, 0x00, 0x02, 0x07, 0x04, 0x06};
    // Starts from zero each time, so nothing from the previous recording's configuration survives.
    // BuildPeripheralConfig then overwrites some of these bytes, among them 6, which receives the
    // high byte of the rate word.
    m_peripheral_config.fill(0);
    m_peripheral_config[0] = 0x20;
    m_peripheral_config[1] = 0x53;
    m_peripheral_config[2] = 1;
    std::memcpy(&m_peripheral_config[6], config6, sizeof config6);
    m_peripheral_config[18] = 6;
    m_peripheral_config[30] = 0x01;
    m_peripheral_config[31] = 0x0A;
}

void CkymMU5Device::BuildInputs(int model)
{
    // The position in this list is the channel's bit in m_analog_mask. On the 18-channel model
    // other code also relies on fixed positions: SetInputMode reads channels 0 and 7,
    // BuildPeripheralConfig reads 10 and 11, and mask bits 10 to 14 are the wireless channels.
    m_analog_channels.assign(model == MODEL_MU_NIVO ? 18 : 7, CAnalogInChannel());
    auto at = [this](int i) -> CAnalogInChannel& { return m_analog_channels[static_cast<size_t>(i)]; };
    const Mu5Mode adc = Mu5Raw("ADC", "#", 10, -10, 0, -1, -1, 0, 0, true);
    const Mu5Mode adcPlain = Mu5Raw("ADC", "#", 10, -10, 0, -1, -1, 0, 0, false);
    auto em = [&](int i, const char* name) {
        Mu5AddModes(at(i), {Mu5Raw(name, "#", 1, 0, 0, -1, -1, 0, 0, false)});
        at(i).SetName(wxString::FromUTF8(name));
    };
    if (model != MODEL_MU_NIVO)
    {
        // These seven entries are the same inputs as positions 2 to 6, 15 and 16 of the long list.
        // RecorderChannelMask does that renumbering, so the order here and the shifts there must
        // change together.
        Mu5AddModes(at(0), Mu5BncSet());
        Mu5AddModes(at(1), Mu5BncSet());
        Mu5AddModes(at(2), Mu5QxhSet(10, true));
        Mu5AddModes(at(3), Mu5QxhSet(1, false));
        Mu5AddModes(at(4), Mu5ResistanceSet());
        em(5, "EM1");
        em(6, "EM2");
        return;
    }
    const InputCalibration& cal = m_input_cal;
    // The hardware code tells the rows apart for the recorder: a non-zero code on this channel
    // makes SetInputMode change bytes 7 and 10 of the set-up block.
    Mu5AddModes(at(0), {Mu5Calibrated("Spirometer", "cmH2O", 10, -10, cal, 0, 1.0, 0, 10, 101),
                        {"Hearts Sounds", "Volts", 10, -10, 0, 32768, -32768, 0, 1, 0, -1, 0, 0, true},
                        adc,
                        {"HSM_ADC", "Volts", 10, -10, 10, 10, 0, 0, 1, 0, -1, 0, 0, false}});
    Mu5AddModes(at(1), {Mu5Calibrated("Pressure-mmHg", "mmHg", 10000, 0, cal, 1, 1.0, -1, -1, 0),
                        Mu5Calibrated("Pressure-PSI", "PSI", 10000, 0, cal, 1, 0.0193368, -1, -1, 0), adc});
    Mu5AddModes(at(2), Mu5BncSet());
    Mu5AddModes(at(3), Mu5BncSet());
    Mu5AddModes(at(4), Mu5QxhSet(10, true));
    Mu5AddModes(at(5), Mu5QxhSet(1, false));
    Mu5AddModes(at(6), Mu5ResistanceSet());
    // Codes 1 and 2 select the two variants that SetInputMode recognises. "ADC no AGC" shares code
    // 2 with "Pulse no AGC", so both put the recorder in the same state and differ in the
    // conversion.
    Mu5AddModes(at(7), {{"Pulse", "mV", 10, -10, 10, 10, 0, 0, 1, 0, -1, 0, 125, true},
                        {"Pulse no AGC", "mV", 10, -10, 10, 10, 0, 0, 2, 0, -1, 0, 125, true},
                        adc,
                        {"ADC no AGC", "#", 10, -10, 10, 10, 0, 0, 2, -1, -1, 0, 0, false}});
    at(7).SetName(wxS("PT"));
    Mu5AddModes(at(8), {Mu5Raw("SpO2", "#", 10, -10, 0, 0, 1, 0, 122, true), Mu5Raw("ADC", "#", 10, -10, 0, 0, 1, 0, 0, true),
                        Mu5Raw("DieTemp", "°C", 10, -10, 0, 0, 1, 0, 0, false)});
    at(8).SetName(wxS("SpO2"));
    // 12800 counts stand for 100 °C, or 128 counts per degree: a raw 4736 reads 37 °C.
    Mu5AddModes(at(9), {{"Temp", "°C", 10, -10, 100, 12800, 0, 0, 0, -1, -1, 0, 0, true}, adc});
    at(9).SetName(wxS("TEMP"));
    Mu5AddModes(at(10), Mu5FrontEndSet(m_afe_is_ads1192));
    at(10).SetName(wxS("R1"));
    Mu5AddModes(at(11), Mu5FrontEndSet(m_afe_is_ads1192));
    at(11).SetName(wxS("R2"));
    const char* acc[3] = {"AccX", "AccY", "AccZ"};
    const char* accShort[3] = {"Ax", "Ay", "Az"};
    for (int k = 0; k < 3; ++k)
    {
        // Full scale is ±g over 65536 counts with zero at 32768. At 8 g a raw 36864 is 36864 * 16
        // / 65536 - 8 = 1 g. The third axis has a wider scale when the peripheral is not rev4, so
        // that flag must be known before the tables are built.
        const double g = (k == 2 && !m_peripheral_rev4) ? 13.33 : 8.0;
        Mu5AddModes(at(12 + k), {{acc[k], "g", 10, -10, g, 65536, -g, 0, 0, 0, 10000, 0, 110, false}, adcPlain});
        at(12 + k).SetName(wxString::FromUTF8(accShort[k]));
    }
    em(15, "EM1");
    em(16, "EM2");
    // Value 1 at raw 2 halves the count, so a raw 10 reads 5.
    Mu5AddModes(at(17), {{"Encoder", "#", 10, -10, 1, 2, 0, 0, 0, -1, -1, 0, 0, true}, adc});
    at(17).SetName(wxS("En"));
}

void CkymMU5Device::BuildOutputs(int model)
{
    // The shorter models have the first two or three outputs of the same list, so an index means
    // the same output on each model and caps, shortNames and the OUTPUT_ cases can share it.
    const int count = model == MODEL_MU_NIVO ? 6 : (model == MODEL_SU2 ? 2 : 3);
    m_output_channels.assign(static_cast<size_t>(count), CDacChannel());
    struct Caps
    {
        float f1, f2, f3, f4;
        int f5;
        float f6, f7, f8;
        int f9;
        float f10;
        int f11;
        uint8_t f12[4];
        uint8_t f13[4];
    };
    static const Caps caps[6] = {
        {1000, -15, 15, 0.001f, 4000, 0.0001f, 6.55f, 6.55f, 30000, 6.55f, 2048, {0x1F, 0xEE, 0x08, 0}, {0x7F, 0xFF, 6, 0}},
        {1000, -15, 15, 0.001f, 330, 0.0001f, 6.55f, 6.55f, 30000, 6.55f, 2048, {0x1F, 0xFE, 0x08, 0}, {0x7F, 0xFF, 6, 0}},
        {1000, -20, 20, 0.01f, 4000, 0.00005f, 3.275f, 3.275f, 65500, 3.275f, 2048, {0x01, 0x85, 0x04, 0}, {0x10, 0x03, 7, 0}},
        {1000, 0, 255, 1, 330, 0.0001f, 6.55f, 6.55f, 30000, 6.55f, 2048, {0x09, 0x02, 0, 0}, {0x6F, 0xFF, 0, 0}},
        {1000, -16, 16, 0.05f, 65500, 0.0001f, 65500, 65500, 65500, 6.55f, 2048, {0x01, 0, 0x02, 0}, {0, 0, 0, 0}},
        {1000, 0, 64, 1, 330, 0.001f, 65.5f, 65.5f, 30000, 65.5f, 32, {0x01, 0x08, 0x01, 0}, {0x02, 0, 0, 0}},
    };
    static const char* shortNames[6] = {"S1", "S2", "HVS", "D_IO", "Sim", "Audio"};
    for (int n = 0; n < count; ++n)
    {
        CDacChannel& out = m_output_channels[static_cast<size_t>(n)];
        std::vector<ChannelModeInfo> modes;
        std::vector<std::array<int, 4>> params;
        std::vector<std::pair<wxString, wxString>> names;
        // Appends to the three lists in step. They are read back with a common index below, so a
        // mode must not be added to one of them alone.
        auto add = [&](ChannelModeInfo info, const wxString& units, const wxString& name, int a = -1, int b = -1,
                       int c = 0, int conv = 0) {
            modes.push_back(info);
            params.push_back({a, b, c, conv});
            names.emplace_back(units, name);
        };
        switch (n)
        {
        case OUTPUT_S1:
        case OUTPUT_S2:
            // Two calibrated points: the zero code is 0 V and the span code is 7.5 V. With the
            // default codes 0x8000 and 0xC000, 0x4000 counts make 7.5 V, and the 16-bit range
            // covers about ±15 V.
            add({15, -15, 7.5, static_cast<double>(m_stim_cal_span[n]), 0.0, static_cast<double>(m_stim_cal_zero[n]), 1,
                 wxString(), wxString(), 0},
                _("Volts"), _("Record"));
            break;
        case OUTPUT_HVS:
            // 100 counts per mA around 32768: 20 mA corresponds to raw 34768.
            add({20, -20, 1, 32868, 0, 32768, 1, wxString(), wxString(), 0}, _("mA"), wxS("HVS"));
            add({10, -10, 1, 1, 0, 0, 1, wxString(), wxString(), 0}, wxS("#"), wxS("ADC"));
            break;
        case OUTPUT_DIO: add({255, 0, 1, 1, 0, 0, 1, wxString(), wxString(), 0}, wxS("#"), _("Dig I/O")); break;
        case OUTPUT_SIM: add({16, -16, 16, 65535, -16, 0, 1, wxString(), wxString(), 0}, _("mV"), wxS("SimuLator")); break;
        default:
            add({8000, 0, 1, 1, 0, 0, 1, wxString(), wxString(), 0}, _("Hz"), wxS("Beep"), 0, 10000, 0, 124);
            add({10, -10, 10, 65535, -10, 0, 1, wxString(), wxString(), 0}, _("V"), wxS("Feedback"));
            break;
        }
        out.SetModeCount(static_cast<int>(modes.size()), 0);
        for (size_t k = 0; k < modes.size(); ++k)
            out.AddMode(modes[k], names[k].first, names[k].second, params[k][0], params[k][1], params[k][2],
                        params[k][3]);
        out.SetMode(0);
        const Caps& c = caps[n];
        // Copied by hand because the fields of Caps carry no names: f1 to f11 follow the order of
        // these assignments, and a column moved in the table must be moved here too.
        DacOutputCapabilities record;
        record.maxDelay = c.f1;
        record.minAmplitude = c.f2;
        record.maxAmplitude = c.f3;
        record.amplitudeResolution = c.f4;
        record.segmentLimit = c.f5;
        record.timeBase = c.f6;
        record.maxWidth = c.f7;
        record.maxWidthMode1 = c.f8;
        record.maxRepetitions = c.f9;
        record.maxInterTrain = c.f10;
        record.segmentMemory = c.f11;
        // The four bytes are copied as a memory image, with the first at the lowest address. The
        // target fields therefore have to be at least four bytes wide, and their numeric value
        // depends on the byte order of the machine.
        std::memcpy(&record.offeredModes, c.f12, 4);
        std::memcpy(&record.flags, c.f13, 4);
        out.SetOutputCapabilities(record);
        out.SetName(wxString::FromUTF8(shortNames[n]));
    }
}

// ---------------------------------------------------------------------------
// Requests

bool CkymMU5Device::Write(uint8_t request, uint16_t value, uint16_t index, uint16_t length, const uint8_t* data)
{
    return m_usb.UsbVendorCmdWrite(request, value, index, length, data);
}

bool CkymMU5Device::WriteByte(uint8_t request, uint16_t value, uint16_t index, uint8_t byte0)
{
    // Eight bytes go out although only the first is set here; the other seven are sent as
    // m_request_buffer holds them.
    m_request_buffer[0] = byte0;
    return Write(request, value, index, 8, m_request_buffer.data());
}

bool CkymMU5Device::Read(uint8_t request, uint16_t value, uint16_t index, uint16_t length, uint8_t* data)
{
    return m_usb.UsbVendorCmdRead(request, value, index, length, data);
}

void CkymMU5Device::WaitWhilePending(uint32_t bit, int pollMs) const
{
    // The transport serialises requests itself; this only waits out a queued
    // bulk write, with a limit so that a stuck transport cannot hang the caller.
    for (int waited = 0; (m_usb.GetPending() & bit) != 0 && waited < 10000; waited += pollMs)
        WaitMs(pollMs);
}

uint32_t CkymMU5Device::StatusWord(int k) const
{
    // k selects one of the four 32-bit words in the 16 status bytes, lowest byte first. Widening
    // each byte before the shift keeps the top one out of the sign bit of an int.
    const uint8_t* p = &m_identity[static_cast<size_t>(4 * k)];
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

void CkymMU5Device::CopyStatusFields()
{
    m_battery_level = m_identity[8];
    // The pressure is the low ten bits of word 1: bytes F8 02 give 0x2F8 = 760. Bit 10 of the same
    // word has its own meaning in ReadCalibration, so the mask must stay.
    m_barometric_pressure = static_cast<int>(StatusWord(1) & 0x3FF);
}

int CkymMU5Device::RefreshStatus(bool refresh)
{
    // With refresh set, the recorder is first asked to renew its block and given 50 ms to do so.
    // The link wait passes false and polls the block as it stands. The result tells about the read
    // alone.
    if (refresh)
    {
        WriteByte(REQ_REFRESH, 0, 0, 0);
        WaitMs(50);
    }
    const bool ok = Read(REQ_STATUS, 1, 0, 16, m_identity.data());
    CopyStatusFields();
    WaitMs(1);
    return ok ? 0 : vgf::ERR_HARDWARE_COMMUNICATION;
}

int64_t CkymMU5Device::FirmwareNumber(int f, int m, int hvs, int wh, int wp)
{
    // Two decimal digits for each part, the most significant first, so versions compare as plain
    // numbers while the parts stay below 100. 19, 15, 3, 14 and 10 give 1915031410. A first part
    // of 22 would overflow 32 bits, hence the wide type.
    return static_cast<int64_t>(f) * 100000000LL + static_cast<int64_t>(m) * 1000000LL +
           static_cast<int64_t>(hvs) * 10000LL + static_cast<int64_t>(wh) * 100LL + wp;
}

uint64_t CkymMU5Device::RecorderChannelMask(int model, uint64_t mask)
{
    // The long channel list already uses the recorder's own bit numbers and goes out unchanged.
    if (model == MODEL_MU_NIVO)
        return mask;
    // For the short list, bits 0 to 4 move to 2 to 6, bit 5 to 15, bit 6 to 16, and the bits from
    // 7 on start at 18. All seven built-in inputs, mask 0x7F, become 0x7C + 0x8000 + 0x10000 =
    // 0x1807C.
    uint64_t sent = (mask & 0x1F) << 2;
    sent |= ((mask >> 5) & 1) << 15;
    sent |= ((mask >> 6) & 1) << 16;
    sent |= ((mask >> 7) & ((uint64_t{1} << 39) - 1)) << 18;
    return sent;
}

// ---------------------------------------------------------------------------
// Identification

int CkymMU5Device::InitializeDevice()
{
    Log(wxS("CkymMU5Device::InitializeDevice() entered\n"));
    IMu5Host& host = Host();
    m_usb.CloseUsbDev();
    m_model = m_usb.OpenDevice(KYM_USB_VENDOR_ID, m_device_index);
    // One of these ids means the recorder is waiting for firmware. The defaults are loaded first
    // because they hold the firmware file names, and the device is opened again afterwards to
    // learn which model it now reports. If it still reports such an id, the check below ends in
    // ERR_NO_DEVICE.
    if (m_model == MODEL_DFU_MU_NIVO || m_model == MODEL_DFU_SU2 || m_model == MODEL_DFU_SU2T)
    {
        m_usb.CloseUsbDev();
        SetMemberDefaults();
        UpdateFirmware();
        m_usb.CloseUsbDev();
        m_model = m_usb.OpenDevice(KYM_USB_VENDOR_ID, m_device_index);
    }
    const bool ctrl = host.IsKeyHeld(IMu5Host::EKey::Control);
    if (host.IsKeyHeld(IMu5Host::EKey::Shift))
        WriteByte(REQ_RESTART, 0, 0, 0);
    if (m_model != MODEL_MU_NIVO && m_model != MODEL_SU2 && m_model != MODEL_SU2T)
    {
        m_model = -1;
        SetDeviceName(_("None"));
        WriteByte(REQ_RESTART, 0, 0, 0);
        m_usb.CloseUsbDev();
        return vgf::ERR_NO_DEVICE;
    }
    // Must come before ReadCalibration, which replaces just the entries it accepts and so depends
    // on defaults being in place.
    SetMemberDefaults();
    WriteByte(REQ_STOP, 0, 0, 0);
    WaitMs(10);
    std::array<uint8_t, 64> info{};
    if (!Read(REQ_INFO, MU5_INFO_VALUE, 0, 64, info.data()))
    {
        WriteByte(REQ_RESTART, 0, 0, 0);
        // The tables are still built so that the object has its channel lists, and this needs the
        // model number; m_model may become -1 only after it.
        CommonInitialization(m_model, false);
        Stop();
        WaitMs(2);
        m_usb.CloseUsbDev();
        WaitMs(2);
        m_model = -1;
        return vgf::ERR_RESTART_HARDWARE;
    }
    wxString serial;
    // The characters sit at every second byte, offsets 2, 4 and so on up to 30. A zero byte ends a
    // shorter serial number.
    for (int k = 0; k < MU5_SERIAL_CHARACTERS; ++k)
    {
        const uint8_t ch = info[static_cast<size_t>(2 + 2 * k)];
        if (ch == 0)
            break;
        serial += static_cast<wxChar>(ch);
    }
    const wxString name = ModelName();
    RefreshStatus(true);
    // A version of 0 or above 100 is taken as a block that was not ready yet. It is read once more
    // after a pause, and the second answer is used whatever it says.
    if (M() == 0 || M() > 100)
    {
        WaitMs(50);
        RefreshStatus(true);
    }
    // An implausible main version leads to a restart request. The message box holds the sequence
    // until the user has restarted the recorder, and then the status is read again.
    if (F() > 100)
    {
        WriteByte(REQ_RESTART, 0, 0, 0);
        host.ShowMessage(_("Please restart the ") + name + _("\n Then click ok"), _("Message"));
        RefreshStatus(true);
    }
    // Cleared first, so that a flag left by an earlier identification does not outlive an update.
    // With the latest version at 19, reports of 5 to 18 set it, and holding Control sets it in any
    // case.
    m_update_flags &= static_cast<uint8_t>(~0x02);
    if (ctrl || (F() > 4 && F() < m_latest_usb_version))
        m_update_flags |= 0x02;
    // The second firmware is updated only when the first is already current, and only from
    // versions 6 up to the one before the latest.
    if (F() == m_latest_usb_version && F() > 6 && M() >= 6 && M() < m_latest_m451_version)
    {
        updateM451Firmware();
        // The status block holds the new numbers when the recorder restarted.
    }
    // Read after the possible update, so that the name, the flags and the feature tests below work
    // with the new numbers.
    const int f = F(), m = M(), hvs = HvsFirmware(), wh = WH(), wp = WP();
    m_firmware_number = FirmwareNumber(f, m, hvs, wh, wp);
    m_firmware_version = f;
    m_peripheral_rev4 = wp > 3;
    m_afe_is_ads1192 = wp > 3;
    // Byte 9 carries two facts: bit 7 about the front end and the low seven bits as the
    // accelerometer letter. 0x41 gives 'A' and switches the ads1192 choice off, 0xC4 gives 'D' and
    // leaves it as wp decided. A zero byte says nothing about the front end, and any letter but
    // 'A' or 'D' counts as 'D'.
    if (m_identity[9] != 0 && (m_identity[9] & 0x80) == 0)
        m_afe_is_ads1192 = false;
    m_accelerometer_type = m_identity[9] & 0x7F;
    if (m_accelerometer_type != 'A' && m_accelerometer_type != 'D')
        m_accelerometer_type = 'D';
    m_battery_text = wxString::Format(wxS("%d"), static_cast<int>(m_identity[8]));
    m_encoder_text = wxString::Format(wxS("%d"), static_cast<int>(m_identity[2]));
    m_baro_text = wxString::Format(wxS("Barometric Pressure = %d mmHg"), static_cast<int>(StatusWord(1) & 0x3FF));
    if (m_model == MODEL_MU_NIVO)
    {
        auto setBit = [this](int bit, bool on) {
            m_update_flags = static_cast<uint8_t>(on ? (m_update_flags | (1u << bit)) : (m_update_flags & ~(1u << bit)));
        };
        setBit(6, f > 15);
        setBit(4, ctrl || (wh > 12 && wh < m_latest_ble_host_version));
        setBit(5, ctrl || (wp > 8 && wp < m_latest_ble_peripheral_version));
        // The same limit as in ResetWirelessConnection, which refuses versions up to 6.
        setBit(0, wh > 6);
        serial += wxString::Format(wxS("  F:%d:%d:%d   Nivo:%d:%d"), f, m, hvs, wh, wp);
        if (m_identity[2] != 100)
            serial += wxS(" Encoder: ") + m_encoder_text + wxS(":");
    }
    else
    {
        // Clears bits 0, 4, 5 and 6, the ones the wireless model works out above, because this
        // object may have identified such a recorder before.
        m_update_flags &= static_cast<uint8_t>(~(0x01 | 0x10 | 0x20 | 0x40));
        serial += wxString::Format(wxS("  F:%d:%d:%d"), f, m, hvs);
    }
    // Bits 2 and 3 are kept from the set-up byte and the rest comes from the update flags: a byte
    // of 0x0C with flags 0x42 gives 0x4E. CommonInitialization sets or clears bits 2 and 3
    // afterwards to suit the model.
    SetSetupByte(3, static_cast<uint8_t>((GetSetupByte(3) & MU5_MODEL_CAPABILITIES) |
                                         (m_update_flags & ~MU5_MODEL_CAPABILITIES)));
    SetSerial(serial);
    m_analog_mask = 0xFF;
    m_output_mask = 0;
    // Has to run before CommonInitialization, whose tables copy the calibration, and after the
    // status read, because it tests a bit of the status block.
    ReadCalibration();
    m_usb.SetMinWriteLen(BLOCK_BYTES);
    // Modules on the sensor ports are not part of the program yet (none found),
    // so the sleep command of Tab has no module to go to.
    wxString html = wxS("<b>") + EscapeHtml(name) + wxS("</b><br>Serial Number: ") + EscapeHtml(GetSerial()) +
                    wxS("<br>");
    Write(REQ_INPUT_MODE, MU5_INFO_VALUE, 0, 64, m_input_mode.data());
    WaitMs(10);
    CommonInitialization(m_model, false);
    // The identification text replaces the one the tables made.
    m_device_info = html;
    if (wp > 2)
    {
        m_device_info += wxString::Format(wxS("<br>Nivo Peripheral v%d<br>"), wp);
        // A battery level above 100 is not a percentage and is left out of the text.
        if (m_identity[8] < 101)
            m_device_info += wxS("<br>Nivo Battery: ") + m_battery_text + wxS("%") + wxS("<br>");
    }
    m_device_info += m_baro_text + wxS("<br>");
    if (m_identity[0] & 1)
        m_device_info += wxS("PT Sensor: PPG-756.<br>");
    if (f >= 8 && f < 11)
        m_device_info += wxS("<br><b>Firmware Update Available:</b> <a href='file:///") +
                         EscapeHtml(FirmwareFolder()) + wxS("/mu-nivo-firmware-update.htm'>details</a><br>");
    if (ctrl)
        GetStatusReport(m_device_info);
    // Each way out of this method closes the USB device, so identification does not keep the
    // recorder open.
    m_usb.CloseUsbDev();
    return vgf::RESULT_OK;
}

int CkymMU5Device::ReadCalibration()
{
    // Fallback numbers 111 and 1010, stored low byte first. They stay unless the block supplies
    // two non-zero replacements further down.
    m_hvs_header[14] = 111;
    m_hvs_header[15] = 0;
    Mu5Put16(&m_hvs_header[16], 1010);
    WaitMs(100);
    m_cal_block.fill(0);
    Read(REQ_CALIBRATION, 0, 0, 64, m_cal_block.data());
    // The first byte must be 'T' for the block to count as written. Otherwise the defaults from
    // SetMemberDefaults stay in force, including the output gain and offset.
    if (m_cal_block[0] != 'T')
        return 0;
    for (int k = 0; k < 7; ++k)
    {
        const uint16_t lo = Mu5Get16(&m_cal_block[static_cast<size_t>(1 + 4 * k)]);
        const uint16_t hi = Mu5Get16(&m_cal_block[static_cast<size_t>(3 + 4 * k)]);
        // Two points no more than 1000 counts apart cannot give a usable slope, so an empty or
        // spoilt pair leaves the default. The seven pairs take bytes 1 to 28, four bytes each.
        if (std::abs(static_cast<int>(lo) - static_cast<int>(hi)) > 1000)
        {
            if (lo > 1000)
                m_input_cal.lowRaw[k] = lo;
            m_input_cal.highRaw[k] = hi;
        }
    }
    // This status bit overrides whatever was accepted for index 0: 0 now lies at raw 32768 and 8
    // at raw 51345, so the reading rises with the count, whereas the default pair falls.
    if (StatusWord(1) & (1u << 10))
    {
        m_input_cal.lowRaw[0] = 0x8000;
        m_input_cal.highRaw[0] = 51345;
    }
    m_stim_cal_zero[0] = Mu5Get16(&m_cal_block[30]);
    m_stim_cal_span[0] = Mu5Get16(&m_cal_block[32]);
    m_stim_cal_zero[1] = Mu5Get16(&m_cal_block[34]);
    m_stim_cal_span[1] = Mu5Get16(&m_cal_block[36]);
    const uint16_t r1 = Mu5Get16(&m_cal_block[38]);
    const uint16_t r2 = Mu5Get16(&m_cal_block[40]);
    if (r1 > 0 && r2 > 0)
    {
        Mu5Put16(&m_hvs_header[14], r1);
        Mu5Put16(&m_hvs_header[16], r2);
    }
    for (int n = 0; n < 2; ++n)
    {
        // A straight line that takes the ideal codes 32768 and 49152 to the measured zero and span
        // codes. Zero 32800 and span 49600 give a gain of 16800 / 16384 = 1.025390625 and an
        // offset of 32800 - 33600 = -800.
        m_dac_gain[n] = (static_cast<double>(m_stim_cal_span[n]) - m_stim_cal_zero[n]) / 16384.0;
        m_dac_offset[n] = m_stim_cal_zero[n] - m_dac_gain[n] * 32768.0;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Recording

bool CkymMU5Device::WirelessConfigured() const
{
    // No wireless ECG module driver is part of the program yet.
    return false;
}

int CkymMU5Device::PreStartSetup(wxStatusBar*)
{
    Log(wxS("CkymMU5Device::PreStartSetup() entered\n"));
    m_digital_output_state = 0;
    const int check = CheckDevice();
    if (check != 0)
    {
        WaitMs(100);
        return check;
    }
    RefreshStatus(true);
    // Scans per second including oversampling: 4 times 1000 Hz gives 4000, and the divider below
    // becomes 25. The test that follows also guards the division against a rate or oversampling of
    // zero.
    const int a = static_cast<int>(static_cast<float>(m_oversampling) * m_rate);
    if (a <= 0)
    {
        Log(wxS("CkymMU5Device::PreStartSetup: no sampling rate\n"));
        return vgf::ERR_DIVISION_BY_ZERO;
    }
    // 100000 / A in 16 bits; a rate above the recorder's clock still gets a divider of 1.
    m_rate_divider = static_cast<uint16_t>(std::clamp(100000 / a, 1, 0xFFFF));
    return ConfigureAndStart(a);
}

int CkymMU5Device::ConfigureAndStart(int a)
{
    IMu5Host& host = Host();
    // Outputs are stopped before new programmes are sent.
    StopDacs(0xFF);
    const uint64_t sent = RecorderChannelMask(m_model, m_analog_mask);
    // Kept for BuildPeripheralConfig, which counts and copies the wireless channel bits; it must
    // be set before SetInputMode is called.
    m_sent_channel_mask = sent;
    uint16_t enable = m_start_outputs;
    m_output_enable = enable;
    for (size_t n = 0; n < m_output_channels.size(); ++n)
    {
        // A programme the recorder refused would leave the recording without its
        // stimulus: the recording does not start, and the refusal is the result.
        if (n < static_cast<size_t>(OUTPUTS) &&
            SendDacParameters(static_cast<int>(n), true, false) == vgf::ERR_STIM_BLOCK_WRITE)
            return vgf::ERR_STIM_BLOCK_WRITE;
        WaitMs(1);
        const CDacChannelSettings& s = m_output_channels[n].GetSettings();
        // An output that is switched off still has its parameters sent, but loses its bit in the
        // enable byte of the set-up block.
        if (s.m_mode == CDacChannelSettings::MODE_OFF)
            enable = static_cast<uint16_t>(enable & ~(1u << n));
    }
    // The stream's byte rate, for example 4000 scans of 3 words at 2 bytes each = 24000.
    // StartAcquisition passes it on, so this method has to run first.
    m_bytes_per_second = a * m_bytes_per_sample * m_active_total;
    m_acq_setup.fill(0);
    for (int k = 0; k < 6; ++k)
        m_acq_setup[static_cast<size_t>(k)] = static_cast<uint8_t>((sent >> (8 * k)) & 0xFF);
    // The low seven bits select the recorded outputs, and bit 7 adds the word of digital inputs to
    // each scan.
    m_acq_setup[8] = static_cast<uint8_t>((m_output_mask & 0x7F) | ((m_din_mask & 1) ? 0x80 : 0));
    m_acq_setup[9] = static_cast<uint8_t>(m_rate_divider & 0xFF);
    m_acq_setup[10] = static_cast<uint8_t>(enable & 0xFF);
    m_acq_setup[11] = 200;
    // Not just a request of its own: on the wireless model it also fills bytes 6 and 7 of
    // m_acq_setup and may set bit 7 of byte 10. It therefore has to come after the block is
    // cleared and bytes 0 to 11 are filled, and before the block is written.
    SetInputMode();
    Write(REQ_SETUP, 0, 0, 16, m_acq_setup.data());
    m_start_count = a / 10;
    WaitMs(10);
    if (WirelessConfigured())
        WaitMs(200);
    m_link_wait_updates = 0;
    // Bits 10 to 14 are the channels that arrive over the wireless link. A recording without them
    // starts without waiting.
    if (m_model == MODEL_MU_NIVO && (sent & (0x1Fu << 10)) != 0)
    {
        host.ProgressOpen(_("Waiting for NIVO Wireless"), _("Waiting to Connect to NIVO Wireless"), LINK_WAIT_UPDATES,
                          true);
        int i = 0;
        bool cancelled = false;
        while ((m_identity[11] & 1) == 0)
        {
            // The link bit is tested before the cancel flag, so a link that comes up in the same
            // round as a cancel still counts, and the recording starts.
            if (cancelled || i == LINK_WAIT_UPDATES)
                break;
            WaitMs(100);
            RefreshStatus(false);
            if (!host.ProgressUpdate(i, _("Waiting to Connect to NIVO Wireless")))
                cancelled = true;
            else
                ++i;
        }
        host.ProgressClose();
        m_link_wait_updates = i;
        if ((m_identity[11] & 1) == 0)
        {
            // Without the link the peripheral is unconfigured: starting would
            // record nothing meaningful, so the recording does not start.
            Log(wxS("CkymMU5Device::PreStartSetup: no wireless link\n"));
            host.LogMessage(_("The NIVO wireless peripheral did not connect; the recording was not started."));
            return ERR_WIRELESS_LINK;
        }
        WaitMs(2);
        // Sent only once the link is up. The contents were prepared earlier, when SetInputMode
        // called BuildPeripheralConfig.
        Write(REQ_PERIPHERAL_CONFIG, 0, 32, 64, m_peripheral_config.data());
        WaitMs(WP() >= 6 ? 4 : 8);
    }
    // The start request carries the sync mode as its value; 0 starts without sync.
    const uint16_t sync = m_sync_enabled ? static_cast<uint16_t>(m_sync_mode) : 0;
    if (!WriteByte(REQ_START, sync, 0, 0))
        return vgf::ERR_SENDING_COMMAND;
    WaitMs(100);
    return vgf::RESULT_OK;
}

int CkymMU5Device::SetInputMode()
{
    m_input_mode[12] = 0xFF;
    m_input_mode[13] = 0xAF;
    if (m_model == MODEL_MU_NIVO)
    {
        int code7 = 0;
        if (m_analog_channels.size() > 7)
            m_analog_channels[7].GetModeHardwareCode(code7);
        // The hardware code was filled in by reference and stays 0 if the channel is absent, so a
        // short list or a plain ADC mode takes neither branch.
        if (code7 == 1)
            m_input_mode[4] = 7;
        else if (code7 == 2)
        {
            m_input_mode[32] = 1;
            m_input_mode[4] = 7;
        }
        m_acq_setup[7] = 0x9E;
        int code0 = 0;
        if (!m_analog_channels.empty())
            m_analog_channels[0].GetModeHardwareCode(code0);
        // Channel 0 is in a mode with its own hardware code, such as "Hearts Sounds". The bit is
        // added with OR because byte 10 already holds the output enable bits.
        if (code0 != 0)
        {
            m_acq_setup[10] |= 0x80;
            m_acq_setup[7] = 0x1C;
        }
    }
    m_input_mode[18] = 0x14;
    m_input_mode[19] = 0x00;
    m_input_mode[20] = 0x32;
    m_input_mode[21] = 0x00;
    m_input_mode[22] = 0x07;
    m_input_mode[23] = 0x04;
    Write(REQ_INPUT_MODE, 0, 0, 64, m_input_mode.data());
    WaitMs(10);
    if (m_model == MODEL_MU_NIVO)
    {
        // The flags are sent at once, while the peripheral configuration is only built here;
        // ConfigureAndStart sends it after the link is up.
        SendChannelFlags();
        BuildPeripheralConfig();
    }
    return 0;
}

int CkymMU5Device::SendChannelFlags()
{
    // Set-up byte 0 chooses how many of the 16 flags are 1, counted from the first: a value of 1
    // gives twelve ones and then four zeros. Unknown values behave like 0, with eight ones.
    int k = 8;
    switch (GetSetupByte(0))
    {
    case 0: k = 8; break;
    case 1: k = 12; break;
    case 2: k = 4; break;
    case 3: k = 0; break;
    case 4: k = 16; break;
    default: k = 8; break;
    }
    for (int i = 0; i < 16; ++i)
        m_channel_flags[static_cast<size_t>(i)] = i < k ? 1 : 0;
    Write(REQ_CHANNEL_FLAGS, 0, 16, 16, m_channel_flags.data());
    WaitMs(10);
    return 0;
}

void CkymMU5Device::BuildPeripheralConfig()
{
    PeripheralConfigPresets();
    // A starting value that stands for rates from 1000 to 2000 Hz and for recordings without
    // wireless channels; the branches below replace it for other rates.
    m_acq_setup[6] = static_cast<uint8_t>(m_oversampling & 0xFF);
    const uint64_t mask = m_sent_channel_mask;
    int n = 0;
    for (int b = 10; b <= 14; ++b)
        n += static_cast<int>((mask >> b) & 1);
    m_wireless_channel_count = n;
    // Leaves the presets as they are. The early return also protects the division by n further
    // down.
    if (n == 0)
        return;
    uint8_t* c = m_peripheral_config.data();
    const bool typeA = m_accelerometer_type == 'A';
    if (typeA)
    {
        const uint8_t bytes[9] = {0x00, 0x00, 0x6F, 0x00, 0x08, 0x34, 0x00, 0x01, 0};
        std::memcpy(c + 19, bytes, 9);
    }
    else
    {
        const uint8_t bytes[9] = {0x00, 0x00, 0x94, 0x04, 0x00, static_cast<uint8_t>(m_peripheral_rev4 ? 0x20 : 0x04),
                                  0x01, 0x20, 0x20};
        std::memcpy(c + 19, bytes, 9);
    }
    const int r = static_cast<int>(m_rate);
    const int a = static_cast<int>(static_cast<float>(m_oversampling) * m_rate);
    if (r > 2000)
        m_acq_setup[6] = static_cast<uint8_t>(r / 1000);
    else if (r < 1000)
        m_acq_setup[6] = static_cast<uint8_t>(a / 1000);
    uint16_t rateWord = 0x0306;
    int p = 20;
    if (r >= 5000)
    {
        const int b = r * m_oversampling;
        // One or two channels leave room for the faster setting. At 10000 Hz without oversampling
        // byte 6 becomes 2 here, but 10 in the branch for more channels.
        if (n <= 2)
        {
            rateWord = 0x0508;
            m_acq_setup[6] = static_cast<uint8_t>(b / 5000);
            p = 120 / n;
        }
        else
        {
            rateWord = 0x0306;
            p = 20;
            m_acq_setup[6] = static_cast<uint8_t>(b / 1000);
        }
    }
    else if (r >= 2000)
    {
        rateWord = 0x0407;
        // Samples per channel are chosen so that p * n * 2 + 3, the length stored in c[4], never
        // exceeds 243: 40 with three channels, 30 with four and 24 with five each reach exactly
        // that. A larger p could overflow the byte.
        p = n == 4 ? 30 : (n == 5 ? 24 : 40);
    }
    c[21] = typeA ? 0x6F : 0x94;
    int code10 = 0, code11 = 0;
    if (m_analog_channels.size() > 11)
    {
        m_analog_channels[10].GetModeHardwareCode(code10);
        m_analog_channels[11].GetModeHardwareCode(code11);
    }
    // Both front-end variants of "Test Signal" end in this low byte: 1381 is 0x565 and 101 is
    // 0x65. Channel 10 decides for both channels, and bytes 17 and 18 then keep their presets.
    const bool testSignalE = (code10 & 0xFF) == 0x65;
    c[7] = testSignalE ? 0xA3 : 0xA0;
    if (testSignalE)
    {
        c[9] = 0x65;
        c[10] = 0x65;
    }
    else
    {
        c[9] = static_cast<uint8_t>(code11 & 0xFF);
        c[10] = static_cast<uint8_t>(code10 & 0xFF);
        c[17] = static_cast<uint8_t>((code10 >> 8) & 0xFF);
        c[18] = static_cast<uint8_t>((code11 >> 8) & 0xFF);
    }
    c[28] = 0;
    c[29] = testSignalE ? 3 : 2;
    c[2] = static_cast<uint8_t>((mask >> 10) & 0x1F);
    c[3] = static_cast<uint8_t>(p);
    c[4] = static_cast<uint8_t>((p * n * 2 + 3) & 0xFF);
    c[5] = static_cast<uint8_t>(rateWord & 0xFF);
    c[6] = static_cast<uint8_t>(rateWord >> 8);
}

int CkymMU5Device::StartAcquisition(int)
{
    // Needs the rate from ConfigureAndStart, so PreStartSetup must have succeeded before.
    return CheckAndStartReading(m_bytes_per_second);
}

int CkymMU5Device::ReadData(float* values, int capacity, int& frames, CDeviceMark*, const std::atomic<bool>* runFlag)
{
    const int words = m_active_total;
    const int subFrames = std::max(m_oversampling, 1);
    // One wanted frame is made of all oversampled scans: 3 words with an oversampling of 4 take 24
    // bytes. The lower limit of 1 keeps the size sound when no oversampling is set.
    const int frameBytes = words * 2 * subFrames;
    // The frame holds exactly the channels the set-up block announced: every
    // recorded analog input, every recorded output, then the recorded digital
    // inputs, in list order.
    const bool channelsMatch =
        static_cast<int>(m_active_analog.size() + m_active_outputs.size() + m_active_dins.size()) == words;
    int take = 0;
    const int result = CClassicProtocol::TakeWantedFrames(m_usb, m_read_buffer, frameBytes, words, channelsMatch,
                                                          capacity, frames, runFlag, take);
    // On any other result the values array is left untouched here, and the caller gets the code
    // unchanged.
    if (result != vgf::RESULT_OK)
        return result;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(m_read_buffer.data());
    // Bytes from one scan to the next. Each channel starts at its own word and steps by this
    // distance, and writes its results words apart, so values is interleaved with one column per
    // channel.
    const size_t stride = static_cast<size_t>(2 * words);
    size_t j = 0;
    for (CAnalogInChannel* channel : m_active_analog)
    {
        channel->AddWordsAndTake(bytes + 2 * j, stride, take, subFrames, values + j, static_cast<size_t>(words));
        ++j;
    }
    for (CDacChannel* channel : m_active_outputs)
    {
        channel->AddWordsAndTake(bytes + 2 * j, stride, take, subFrames, values + j, static_cast<size_t>(words));
        ++j;
    }
    // j continues from the loops above, so digital inputs take the last columns.
    for (size_t d = 0; d < m_active_dins.size(); ++d, ++j)
    {
        // The digital inputs are the low byte of their word.
        const uint8_t* p = bytes + 2 * j;
        for (int f = 0; f < take; ++f)
        {
            uint32_t bits = 0;
            // The oversampled scans are combined with OR, so a short pulse seen in any one of them
            // is kept: 01, 00 and 02 give 03. p is not reset between frames; after subFrames steps
            // it already points at the next frame.
            for (int s = 0; s < subFrames; ++s, p += stride)
                bits |= p[0];
            values[static_cast<size_t>(f) * static_cast<size_t>(words) + j] = static_cast<float>(bits);
        }
    }
    frames = take;
    if ((GetSetupByte(2) & 0x0F) != 0)
        ReadStimulatorControls();
    return vgf::RESULT_OK;
}

int CkymMU5Device::Stop()
{
    Log(wxS("CkymMU5Device::Stop() entered\n"));
    m_output_enable = 0;
    // The transport is stopped before the recorder is told to stop, and the device is closed after
    // that command, which still needs the connection.
    m_usb.Stop();
    if (m_usb.IsOpen())
    {
        if (!WriteByte(REQ_STOP, 0, 0, 0))
            return vgf::ERR_SENDING_COMMAND;
        WaitMs(10);
    }
    m_usb.CloseUsbDev();
    m_audio_sent_valid = false;
    m_read_buffer.clear();
    // Clearing alone keeps the capacity; this asks the library to give the memory of a long
    // recording back.
    m_read_buffer.shrink_to_fit();
    return vgf::RESULT_OK;
}

int CkymMU5Device::StopSweep()
{
    if (m_usb.IsOpen())
    {
        // Pauses reading and leaves the device open, unlike Stop, so that RestartSweep can go on
        // with the same connection.
        m_usb.PauseReading();
        WaitMs(1);
        WriteByte(REQ_STOP, 0, 0, 0);
    }
    return 0;
}

int CkymMU5Device::RestartSweep(int)
{
    // Supplies the start command as a callback and leaves the order of steps to RestartSweepWith.
    // The start goes out with a sync value of 0, whatever mode the recording began with.
    return RestartSweepWith([this] { return WriteByte(REQ_START, 0, 0, 0); });
}

bool CkymMU5Device::ProbeSync(int level, int drive, int)
{
    CheckDevice();
    if (!m_usb.IsOpen())
        return false;
    // Bit 0 is the level and bit 1 tells whether to drive the line: level 1 with any non-zero
    // drive gives 3. The same value goes to both requests.
    const uint16_t value = static_cast<uint16_t>((level & 1) | (drive ? 2 : 0));
    std::array<uint8_t, 8> zeros{};
    Write(REQ_SYNC_DRIVE, value, 0, 8, zeros.data());
    // Zeroed beforehand, so a read that fills nothing in returns false.
    std::array<uint8_t, 8> reply{};
    Read(REQ_SYNC_READ, value, 0, 8, reply.data());
    return reply[0] != 0;
}

int CkymMU5Device::ResetWirelessConnection()
{
    // Uses the version from the last status read, so the recorder must have been identified
    // before.
    if (WH() <= 6)
        return vgf::ERR_FUNCTION_NOT_SUPPORTED;
    // A recorder that no longer answers has not been reset.
    return WriteByte(REQ_WIRELESS_RESET, 1, 0, 0) ? vgf::RESULT_OK : vgf::ERR_HARDWARE_COMMUNICATION;
}

int CkymMU5Device::TestHardware(int, int, int)
{
    return 0;
}

// Plug-in gas modules are not part of the program yet: the module list is empty.
int CkymMU5Device::GetPumpSpeed()
{
    return -1;
}

int CkymMU5Device::SetPumpSpeed(double, int)
{
    return -1;
}

int CkymMU5Device::SetPumpState(int)
{
    return 0;
}
