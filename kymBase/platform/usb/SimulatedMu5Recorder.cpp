/*
 * Plays a recorder at the far end of the USB link, turning vendor requests and bulk blocks into
 * state and that state into sample words. OnVendorRequest logs each host-to-device request, then
 * updates the set-up, headers, downloads or output tracks, while OnBulkWrite fills the newest
 * announced download. A start request turns the set-up block into m_layout and opens the stream,
 * and the two fill methods then produce a word per layout entry from the ramps, the tracks or the
 * digital pattern. An output plays a table only once it is armed and has both a header and a
 * finished download. The public accessors that read or change this state take m_mutex, which is
 * not recursive, so the Locked helpers must not call them.
 */
#include "platform/usb/SimulatedMu5Recorder.h"
#include "platform/usb/SimulatedSine.h"

#include <algorithm>
#include <cstring>

namespace {

// The codes up to MU5SIM_MODULE are answered as device-to-host requests, the character codes from
// MU5SIM_SETUP on are handled as host-to-device ones. The characters travel as their ASCII values,
// so a set-up is request 0x32.
enum : uint8_t
{
    MU5SIM_INFO = 0,
    MU5SIM_SYNC_READ = 3,
    MU5SIM_STATUS = 5,
    MU5SIM_CALIBRATION = 6,
    MU5SIM_MODULE = 100,
    MU5SIM_SETUP = '2',
    MU5SIM_STOP = '5',
    MU5SIM_START = '6',
    MU5SIM_ANNOUNCE = 'C',
    MU5SIM_DONE = 'D',
};

// Used twice: the constructor cuts the serial to this length, and the identity block is built with
// the same limit.
constexpr int MU5SIM_SERIAL_CHARACTERS = 15;
constexpr uint8_t MU5SIM_OUTPUT_KIND = '9';
constexpr uint8_t MU5SIM_OUTPUT_START = ':';
constexpr uint8_t MU5SIM_OUTPUT_HEADER = ';';
constexpr uint8_t MU5SIM_OUTPUT_STOP = '<';
constexpr uint8_t MU5SIM_KIND_OFF = 0;
constexpr uint8_t MU5SIM_KIND_CONSTANT = 1;
constexpr uint8_t MU5SIM_KIND_TABLE = 4;
// Index of the output in m_tracks and m_armed, key of its header in m_headers, and bit number in
// the start and stop masks.
constexpr int MU5SIM_HVS = 2;
constexpr int MU5SIM_DIO = 3;
// The stimulators' and the digital port's clock period, and the high-voltage stimulator's.
constexpr double MU5SIM_STEP = 0.0001;
constexpr double MU5SIM_HVS_STEP = 0.00005;
// The high-voltage stimulator's monitor: 100 counts per mA around mid-scale.
constexpr double MU5SIM_HVS_ZERO = 32768.0;
constexpr double MU5SIM_HVS_COUNTS_PER_MA = 100.0;

// Reads a little-endian number of up to 4 bytes. Bytes past the end count as 0, so a short header
// gives zero fields instead of an out-of-range read: the two bytes 34 12 (hex) read as a 4-byte
// field give 0x1234.
uint32_t Mu5SimField(const std::vector<uint8_t>& b, size_t at, size_t bytes)
{
    uint32_t v = 0;
    for (size_t i = 0; i < bytes; ++i)
        if (at + i < b.size())
            v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
    return v;
}

// A DFU identity maps to the same model as its running counterpart. A product not listed,
// PRODUCT_MU_NIVO and its DFU identity included, counts as model 47.
int Mu5SimModel(uint16_t productId)
{
    switch (productId)
    {
    case CSimulatedMu5Recorder::PRODUCT_SU2:
    case CSimulatedMu5Recorder::PRODUCT_DFU_SU2: return 48;
    case CSimulatedMu5Recorder::PRODUCT_SU2T:
    case CSimulatedMu5Recorder::PRODUCT_DFU_SU2T: return 49;
    default: return 47;
    }
}

// Stores the low byte first, the order Mu5SimField reads back: 742 (0x02E6) becomes E6 02.
void Mu5SimPut16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>(v >> 8);
}

} // namespace

CSimulatedMu5Recorder::CSimulatedMu5Recorder(std::string family, uint16_t productId, std::string serial,
                                             int usbFirmware)
    : CSimulatedUsbRecorder(std::move(family), productId,
                            serial.size() > MU5SIM_SERIAL_CHARACTERS ? serial.substr(0, MU5SIM_SERIAL_CHARACTERS)
                                                                      : serial,
                            IN_PIPE, OUT_PIPE),
      m_model(Mu5SimModel(productId)),
      m_dfu(productId == PRODUCT_DFU_MU_NIVO || productId == PRODUCT_DFU_SU2 || productId == PRODUCT_DFU_SU2T)
{
    m_status[0] = 0x01;                                  // pulse transducer fitted
    m_status[2] = 100;                                   // encoder at rest
    m_status[3] = static_cast<uint8_t>(usbFirmware);     // USB controller firmware
    Mu5SimPut16(&m_status[4], 742);                      // barometric pressure, mmHg
    m_status[6] = 15;                                    // secondary controller firmware
    m_status[7] = static_cast<uint8_t>(14 | (10 << 4));  // wireless host 14, peripheral 10
    m_status[8] = 80;                                    // battery
    m_status[9] = 0x80 | 'D';                            // ADS1192 front end, accelerometer 'D'
    m_status[11] = 1;                                    // link up
    m_status[12] = 3;                                    // HVS firmware
    // The block is a tag byte, seven low/high pairs of 16-bit words from byte 1 to byte 28, and
    // then the stimulators' words from byte 30. The pairs therefore sit at odd offsets: pair 2 has
    // its low word at byte 9 and its high word at byte 11.
    m_cal[0] = 'T';
    const uint16_t lo[7] = {27000, 32000, 0, 0, 0, 0, 0};
    const uint16_t hi[7] = {15500, 42000, 65535, 65535, 65535, 65535, 65535};
    for (int k = 0; k < 7; ++k)
    {
        Mu5SimPut16(&m_cal[static_cast<size_t>(1 + 4 * k)], lo[k]);
        Mu5SimPut16(&m_cal[static_cast<size_t>(3 + 4 * k)], hi[k]);
    }
    // S1 rests at 0x8000 and reaches 7.5 V at 0xC000. S2's words lie 16 codes higher, so its
    // resting monitor can be told from S1's.
    Mu5SimPut16(&m_cal[30], 0x8000);
    Mu5SimPut16(&m_cal[32], 0xC000);
    Mu5SimPut16(&m_cal[34], 0x8010);
    Mu5SimPut16(&m_cal[36], 0xC010);
    // Must follow the calibration words, because the resting levels of S1 and S2 are read from
    // them.
    ResetOutputsLocked();
}

double CSimulatedMu5Recorder::IdleLevelLocked(int output) const
{
    // S1 and S2 rest at their calibrated zero, the current stimulator and the
    // ECG simulator at mid-scale, the digital port and audio at 0.
    switch (output)
    {
    // The level follows the calibration block in force, so it is worked out at each call and not
    // stored.
    case 0: return m_cal[30] | (m_cal[31] << 8);
    case 1: return m_cal[34] | (m_cal[35] << 8);
    case 2:
    case 4: return MU5SIM_HVS_ZERO;
    default: return 0.0;
    }
}

// The result is an analog input number as m_layout holds it, and both fill methods compare it with
// the layout codes.
int CSimulatedMu5Recorder::LoopbackInputLocked() const
{
    // The second BNC input.
    return m_model == 47 ? 3 : 1;
}

uint16_t CSimulatedMu5Recorder::LoopbackWordLocked(uint16_t s1) const
{
    // S1's code in volts by the recorder's calibration (7.5 V at its span), read
    // by the +-10 V input.
    const double zero = m_cal[30] | (m_cal[31] << 8);
    // With the constructor's calibration, code 0xC000 gives 7.5 V, 0x8000 gives 0 V and 0x4000
    // gives -7.5 V. A block whose zero and span are equal would divide by zero, so it reads as 0
    // V.
    const double span = m_cal[32] | (m_cal[33] << 8);
    const double volts = span != zero ? 7.5 * (s1 - zero) / (span - zero) : 0.0;
    return SimulatedInputCode(volts, -10.0, 10.0);
}

// Called wherever m_cal is written, in the constructor and in SetCalibrationBlock, so that the
// resting levels match the new zero words.
void CSimulatedMu5Recorder::ResetOutputsLocked()
{
    for (size_t n = 0; n < m_tracks.size(); ++n)
        m_tracks[n].Reset(IdleLevelLocked(static_cast<int>(n)));
}

const std::vector<uint8_t>* CSimulatedMu5Recorder::TableLocked(int output) const
{
    // A table download is recognised by its announce index, the output number in the high byte and
    // 1 in the low byte: 0x0201 for output 2.
    const uint16_t index = static_cast<uint16_t>((output << 8) + 1);
    // The search runs from the newest download back and skips unfinished ones, so the previous
    // table stays in use until the done request for its replacement. The returned pointer goes
    // into m_downloads and holds only until that vector next changes.
    for (auto it = m_downloads.rbegin(); it != m_downloads.rend(); ++it)
        if (it->index == index && it->done)
            return &it->bytes;
    return nullptr;
}

// Builds the program from the output's last header and newest finished table. On false the
// caller's program is left untouched, and the output has nothing to play.
bool CSimulatedMu5Recorder::ProgramLocked(int output, CSimulatedOutputProgram& program) const
{
    const auto found = m_headers.find(output);
    const std::vector<uint8_t>* table = TableLocked(output);
    if (found == m_headers.end() || table == nullptr)
        return false;
    const std::vector<uint8_t>& h = found->second;
    if (output == 0 || output == 1 || output == MU5SIM_DIO)
    {
        // S1, S2: 32-bit words (delay, delay level, entries, repeats, ticks per
        // step, holding level); the digital port the same in 16 bytes.
        const bool port = output == MU5SIM_DIO;
        // A zero tick field counts as 1, so a step never has zero length. A value of 5 makes steps
        // of 0.5 ms.
        const uint32_t ticks = port ? Mu5SimField(h, 12, 2) : Mu5SimField(h, 16, 4);
        program = CSimulatedOutputProgram(MU5SIM_STEP * (ticks > 0 ? ticks : 1));
        program.SetDelay(Mu5SimField(h, 0, 4), port ? Mu5SimField(h, 4, 2) : Mu5SimField(h, 4, 4));
        program.AddLevelCountTable(table->data(), table->size(), port ? Mu5SimField(h, 6, 2) : Mu5SimField(h, 8, 4));
        program.SetRepeats(port ? Mu5SimField(h, 8, 2) : Mu5SimField(h, 12, 4));
        program.SetEndLevel(port ? Mu5SimField(h, 10, 2) : Mu5SimField(h, 20, 4));
        return true;
    }
    // Outputs 4 to 6 have no table layout here, so they stay without a program even when a header
    // and a table were sent for them.
    if (output != MU5SIM_HVS)
        return false;
    // The high-voltage stimulator: pulse words of a count of steps (bit 31 a
    // pulse, bit 30 its positive polarity) at the header's amplitude (bits 0-11
    // of full scale, bit 14 the high range, the range words full scale x 10).
    const uint32_t amplitude = Mu5SimField(h, 8, 2);
    // The amplitude's bit 14 chooses the range word. Amplitude 0x4800 with 1000 at byte 16 means
    // 2048 / 4096 of 100.0 mA, which is 50 mA.
    const uint32_t range = Mu5SimField(h, (amplitude & 0x4000) ? 16 : 14, 2);
    const double milliamps = static_cast<double>(amplitude & 0x0FFF) * range / 10.0 / 4096.0;
    // The step factor is in tenths: 20 doubles the step to 100 us. A header too short to hold it,
    // or a zero, gives the plain 50 us.
    const uint32_t scale = h.size() > 10 ? h[10] : 10;
    program = CSimulatedOutputProgram(MU5SIM_HVS_STEP * (scale > 0 ? scale / 10.0 : 1.0));
    program.SetDelay(Mu5SimField(h, 0, 4), MU5SIM_HVS_ZERO);
    const size_t words = Mu5SimField(h, 4, 2);
    // Bounded by both the header's count and the whole words present: a count of 10 with a 22-byte
    // table plays 5 words and ignores the last 2 bytes.
    for (size_t k = 0; k < words && 4 * k + 4 <= table->size(); ++k)
    {
        // At 50 mA, word 0xC0000064 is 100 steps at 32768 + 5000 = 37768, and 0x80000064 is 100
        // steps at 27768. With bit 31 clear the same count is a pause at mid-scale, whatever bit
        // 30 says.
        const uint32_t word = Mu5SimField(*table, 4 * k, 4);
        double level = MU5SIM_HVS_ZERO;
        if (word & 0x80000000u)
            level += ((word & 0x40000000u) ? 1.0 : -1.0) * milliamps * MU5SIM_HVS_COUNTS_PER_MA;
        program.AddEntry(level, word & 0x3FFFFFFFu);
    }
    program.SetRepeats(Mu5SimField(h, 6, 2));
    program.SetEndLevel(MU5SIM_HVS_ZERO);
    return true;
}

void CSimulatedMu5Recorder::StartOutputsLocked(uint32_t mask)
{
    // The time is read once, so outputs started by the same mask share one start time.
    const double now = ChangeMicrosecondsLocked();
    for (int n = 0; n < static_cast<int>(m_tracks.size()); ++n)
    {
        CSimulatedOutputProgram program;
        // An output is left as it is unless its mask bit is set, it is armed and its program can
        // be built. Mask 0x05 therefore tries outputs 0 and 2 only.
        if ((mask & (1u << n)) && m_armed[static_cast<size_t>(n)] && ProgramLocked(n, program))
            m_tracks[static_cast<size_t>(n)].Play(now, std::move(program));
    }
}

void CSimulatedMu5Recorder::OutputKindLocked(int output, uint16_t value, uint8_t kind)
{
    // The number comes straight from the request's index field, so it is checked before it is used
    // to index the arrays.
    if (output < 0 || output >= static_cast<int>(m_tracks.size()))
        return;
    CSimulatedOutputTrack& track = m_tracks[static_cast<size_t>(output)];
    const double now = ChangeMicrosecondsLocked();
    const size_t n = static_cast<size_t>(output);
    switch (kind)
    {
    case MU5SIM_KIND_CONSTANT:
        // Disarmed so that a later start request does not replace the constant level with an
        // earlier table.
        m_armed[n] = false;
        track.Hold(now, value);
        break;
    case MU5SIM_KIND_TABLE:
        // For an armed high-voltage stimulator the value is a new amplitude word, not an entry
        // count. It is checked before the general table handling below, which would only arm the
        // output.
        if (output == MU5SIM_HVS && m_armed[n] && value != 0x8000)
        {
            // An amplitude alone: the pulses go on at the new current.
            auto header = m_headers.find(output);
            if (header != m_headers.end() && header->second.size() > 9)
            {
                // The amplitude is written into the stored header, where ProgramLocked reads it,
                // so later starts use it too. A header too short to hold it stays unchanged.
                header->second[8] = static_cast<uint8_t>(value & 0xFF);
                header->second[9] = static_cast<uint8_t>(value >> 8);
            }
            StartOutputsLocked(1u << MU5SIM_HVS);
            break;
        }
        // 0x8000 announces a new table; the entry count says it is loaded.
        m_armed[n] = value != 0x8000 || output == MU5SIM_HVS;
        // The output goes to rest while its new table is on the way. The high-voltage stimulator
        // rests too but remains armed, whereas the others need a second request with a value other
        // than 0x8000.
        if (value == 0x8000)
            track.Hold(now, IdleLevelLocked(output));
        break;
    default:
        // Off, and the routes of an input, which the simulation does not play.
        m_armed[n] = false;
        track.Hold(now, IdleLevelLocked(output));
        break;
    }
}

bool CSimulatedMu5Recorder::IsDfu() const
{
    return m_dfu;
}

std::array<uint8_t, 16> CSimulatedMu5Recorder::GetStatus() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // These are the stored bytes. The link bit of byte 11 is worked out separately for each status
    // request and is not written back here.
    return m_status;
}

void CSimulatedMu5Recorder::SetStatusByte(size_t index, uint8_t value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An index of 16 or more throws std::out_of_range. Bit 0 of byte 11 can be set here, but the
    // answer to a status request replaces it.
    m_status.at(index) = value;
}

void CSimulatedMu5Recorder::SetLinkAfterReads(int reads)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The count of reads so far is kept, so a new limit can take effect at the very next status
    // read, without another set-up block.
    m_linkAfter = reads;
}

void CSimulatedMu5Recorder::SetEncoder(uint8_t value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_status[2] = value;
}

void CSimulatedMu5Recorder::SetSwitch(bool pressed)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only bit 6 changes, so the transducer flag in bit 0 survives: 0x01 becomes 0x41 when
    // pressed.
    m_status[0] = static_cast<uint8_t>(pressed ? (m_status[0] | 0x40) : (m_status[0] & ~0x40));
}

void CSimulatedMu5Recorder::SetSyncInput(bool set)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_syncInput = set;
}

void CSimulatedMu5Recorder::SetCalibrationBlock(const std::array<uint8_t, 64>& block)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cal = block;
    ResetOutputsLocked();
}

std::array<uint8_t, 64> CSimulatedMu5Recorder::GetCalibrationBlock() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cal;
}

int CSimulatedMu5Recorder::GetStatusReads() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_statusReads;
}

std::vector<Mu5Transfer> CSimulatedMu5Recorder::GetTransfers() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_transfers;
}

void CSimulatedMu5Recorder::ClearTransfers()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Clears the ordered log alone. GetLastData still finds earlier requests, and the downloads,
    // and with them the loaded tables, remain.
    m_transfers.clear();
}

std::vector<uint8_t> CSimulatedMu5Recorder::GetLastData(uint8_t request) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_lastData.find(request);
    // An empty result means either that the request never came or that it came without data.
    // GetTransfers tells the two apart.
    return it == m_lastData.end() ? std::vector<uint8_t>() : it->second;
}

std::vector<Mu5Download> CSimulatedMu5Recorder::GetDownloads() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_downloads;
}

bool CSimulatedMu5Recorder::IsSampling() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sampling;
}

uint16_t CSimulatedMu5Recorder::GetDivider() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Byte 9 of the last set-up block, thus 0 to 255, and 0 before the first block. A divider of
    // 10 gives 10000 sub-frames a second.
    return m_setup[9];
}

uint32_t CSimulatedMu5Recorder::GetSubFrameWords() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The layout is rebuilt by a start request, so this is 0 before the first start and does not
    // follow a set-up block sent since.
    return static_cast<uint32_t>(m_layout.size());
}

uint16_t CSimulatedMu5Recorder::AnalogWord(int input, uint64_t subFrame)
{
    // The 64-bit sub-frame number keeps the sum from overflowing before the mask wraps it: input 2
    // at sub-frame 2000 gives 6000 + 74000 = 80000, sent as 14464.
    return static_cast<uint16_t>((3000u * static_cast<uint32_t>(input) + 37u * subFrame) & 0xFFFF);
}

uint16_t CSimulatedMu5Recorder::DigitalWord(uint64_t subFrame)
{
    return static_cast<uint16_t>(0xA500u | (subFrame & 0xFF));
}

// Turns the set-up block into the order of words on the wire. On model 47, byte 0 = 0x09 and byte
// 8 = 0x81 give the codes 0, 3, 100, 200, a sub-frame of 8 bytes.
void CSimulatedMu5Recorder::LayoutLocked()
{
    m_layout.clear();
    // Bytes 0 to 5 form a 48-bit input mask, lowest byte first, hence the 64-bit type.
    uint64_t mask = 0;
    for (int k = 0; k < 6; ++k)
        mask |= static_cast<uint64_t>(m_setup[static_cast<size_t>(k)]) << (8 * k);
    const int inputs = m_model == 47 ? 18 : 7;
    for (int c = 0; c < inputs; ++c)
    {
        // Models 48 and 49 take inputs 0-4 at bits 2-6, 5 at bit 15, 6 at bit 16.
        const int bit = m_model == 47 ? c : (c < 5 ? c + 2 : (c == 5 ? 15 : 16));
        if ((mask >> bit) & 1)
            m_layout.push_back(c);
    }
    // Byte 8 is shared: bits 0 to 6 select the outputs and bit 7 the digital input.
    for (int n = 0; n < 7; ++n)
        if ((m_setup[8] >> n) & 1)
            m_layout.push_back(100 + n);
    if (m_setup[8] & 0x80)
        m_layout.push_back(200);
}

bool CSimulatedMu5Recorder::OnVendorRequest(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred)
{
    if (m_dfu)
        return false; // the boot loader speaks DFU, not the recorder's requests
    if (setup.requestType == USB_REQUEST_TYPE_VENDOR_IN)
    {
        if (!BeginVendorIn(setup, data, transferred))
            return false;
        switch (setup.request)
        {
        case MU5SIM_INFO:
            Answer(SerialBlock(GetSerial(), 64, 2, MU5SIM_SERIAL_CHARACTERS), setup, data, transferred);
            return true;
        case MU5SIM_SYNC_READ:
            if (setup.length > 0)
                data[0] = m_syncInput ? 1 : 0;
            return true;
        case MU5SIM_STATUS:
        {
            ++m_statusReads;
            ++m_readsSinceSetup;
            // The link bit is set in a copy, so m_status keeps its own byte 11. The read is
            // counted before the test: with a limit of 2, the first two reads after a set-up show
            // the link down and the third shows it up.
            std::array<uint8_t, 16> status = m_status;
            const bool link = m_linkAfter >= 0 && m_readsSinceSetup > m_linkAfter;
            status[11] = static_cast<uint8_t>((status[11] & ~1) | (link ? 1 : 0));
            Answer(std::vector<uint8_t>(status.begin(), status.end()), setup, data, transferred);
            return true;
        }
        case MU5SIM_CALIBRATION:
            Answer(std::vector<uint8_t>(m_cal.begin(), m_cal.end()), setup, data, transferred);
            return true;
        case MU5SIM_MODULE: return true; // no module on either port
        default: return false;
        }
    }
    // A request that announces data but brings no buffer is refused before the copy below would
    // read from a null pointer.
    if (setup.requestType != USB_REQUEST_TYPE_VENDOR_OUT || (setup.length > 0 && !data))
        return false;
    Mu5Transfer transfer{setup, std::vector<uint8_t>(data, data + setup.length)};
    // Logged before the code is looked at, so requests the simulation does not act on are kept as
    // well.
    m_lastData[setup.request] = transfer.data;
    m_transfers.push_back(transfer);
    transferred = setup.length;
    switch (setup.request)
    {
    case MU5SIM_OUTPUT_HEADER:
        m_headers[setup.index] = transfer.data;
        // This header arms its output by its own byte 11. One shorter than 12 bytes reads as 0
        // there and disarms it. The other outputs are armed by the kind request instead.
        if (setup.index == MU5SIM_HVS)
            m_armed[MU5SIM_HVS] = Mu5SimField(transfer.data, 11, 1) != 0;
        return true;
    case MU5SIM_OUTPUT_KIND:
        // A request without data counts as kind 0, which puts the output to rest.
        OutputKindLocked(setup.index, setup.value, transfer.data.empty() ? 0 : transfer.data[0]);
        return true;
    case MU5SIM_OUTPUT_START: StartOutputsLocked(setup.index); return true;
    // The index is a mask of outputs. They go to rest but stay armed, so another start request
    // plays the same table again without a reload.
    case MU5SIM_OUTPUT_STOP:
        for (size_t n = 0; n < m_tracks.size(); ++n)
            if (setup.index & (1u << n))
                m_tracks[n].Hold(ChangeMicrosecondsLocked(), IdleLevelLocked(static_cast<int>(n)));
        return true;
    case MU5SIM_SETUP:
        // Cleared first, so a short block leaves no bytes of the previous one behind. Bytes beyond
        // the sixteenth are ignored.
        m_setup.fill(0);
        std::copy_n(transfer.data.begin(), std::min<size_t>(transfer.data.size(), m_setup.size()), m_setup.begin());
        // Each set-up starts the wireless link's count again, so the link is down until enough
        // status reads have followed.
        m_readsSinceSetup = 0;
        return true;
    case MU5SIM_START:
    {
        // Must come before the checks and the stream start, since both use the size of the new
        // layout.
        LayoutLocked();
        const int divider = m_setup[9];
        if (divider == 0 || m_layout.empty())
            return true; // nothing configured: nothing to send
        m_sampling = true;
        // Each layout entry is one 16-bit word. A divider of 10 with 4 entries streams 10000
        // sub-frames of 8 bytes a second.
        StartStreamLocked(CLOCK / divider, static_cast<uint32_t>(2 * m_layout.size()));
        // The outputs of the set-up's output-enable byte start with the sampling.
        StartOutputsLocked(m_setup[10]);
        return true;
    }
    case MU5SIM_STOP:
        m_sampling = false;
        StopStreamLocked();
        // Stopping the sampling stops the outputs.
        for (size_t n = 0; n < m_tracks.size(); ++n)
            m_tracks[n].Hold(ChangeMicrosecondsLocked(), IdleLevelLocked(static_cast<int>(n)));
        return true;
    case MU5SIM_ANNOUNCE:
    {
        Mu5Download download;
        download.value = setup.value;
        download.index = setup.index;
        download.announce = transfer.data;
        // The new entry becomes the one that bulk data goes to. If the download before it had no
        // done request, it stays unfinished and TableLocked skips it.
        m_downloads.push_back(std::move(download));
        m_downloading = true;
        return true;
    }
    case MU5SIM_DONE:
        // Only a download in progress is marked, so a done request without an announce leaves the
        // earlier entries as they were.
        if (m_downloading && !m_downloads.empty())
            m_downloads.back().done = true;
        m_downloading = false;
        return true;
    default: return true;
    }
}

bool CSimulatedMu5Recorder::OnBulkWrite(const uint8_t* data, uint32_t length)
{
    if (m_dfu)
        return false;
    // Blocks are joined in the order they arrive, so how the host splits a table does not matter.
    // Data outside a download is accepted and dropped.
    if (m_downloading && !m_downloads.empty())
        m_downloads.back().bytes.insert(m_downloads.back().bytes.end(), data, data + length);
    return true;
}

// Has to give the same words as FillSubFrame called for each index in turn, so a change to one
// belongs in both.
void CSimulatedMu5Recorder::FillSubFrames(uint64_t first, uint64_t count, uint8_t* out) const
{
    // Word by word down each column of the layout, the words moving on from one
    // sub-frame to the next as the word functions give them.
    const size_t stride = StreamSubFrameBytesLocked();
    for (size_t column = 0; column < m_layout.size(); ++column)
    {
        const int code = m_layout[column];
        // A column starts at its word's offset and steps by a whole sub-frame: with 4 words,
        // column 3 writes at bytes 6, 14, 22 and so on.
        uint8_t* at = out + 2 * column;
        // Tested first because the wired input's code is below 100 as well and would otherwise get
        // the ramp.
        if (code == LoopbackInputLocked())
            FillTrackColumnLocked(m_tracks[0], first, count, at, stride,
                                  [this](uint16_t word) { return LoopbackWordLocked(word); });
        else if (code < 100)
        {
            // (3000 input + 37 i) mod 2^16
            const uint16_t start = AnalogWord(code, first);
            simulated_columns::Fill16(at, stride, count, [start](uint64_t j) { return start + 37u * j; });
        }
        else if (code < 200)
            FillTrackColumnLocked(m_tracks[static_cast<size_t>(code - 100)], first, count, at, stride);
        else
            simulated_columns::Fill16(at, stride, count, [first](uint64_t j) { return DigitalWord(first + j); });
    }
}

void CSimulatedMu5Recorder::FillSubFrame(uint64_t index, uint8_t* out) const
{
    for (int code : m_layout)
    {
        // The tests run in the same order as in FillSubFrames, the wired input before the code
        // ranges. Tracks are read at the sub-frame's time, the ramp and the digital word by its
        // index.
        const uint16_t word = code == LoopbackInputLocked()
                                  ? LoopbackWordLocked(m_tracks[0].WordAt(SubFrameMicrosecondsLocked(index)))
                              : code < 100 ? AnalogWord(code, index)
                              : code < 200 ? m_tracks[static_cast<size_t>(code - 100)].WordAt(SubFrameMicrosecondsLocked(index))
                                           : DigitalWord(index);
        Mu5SimPut16(out, word);
        out += 2;
    }
}
