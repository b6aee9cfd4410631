/*
 * Runs a USB bio-amplifier recorder by means of a setup block, vendor requests and a data pipe.
 * InitializeDevice opens, identifies and closes the recorder. PreStartCommon turns the rate and
 * the channel modes into m_setup_block, sends it, arms the recorder and keeps the arm words that
 * RestartSweep sends again. StartAcquisition then starts reading at the byte rate worked out
 * there, and ReadData turns the raw words into one averaged value per channel and sample. The
 * self-test borrows the same setup block and puts it back at the end.
 */
#include "devices/bioamp/kymBioAmpDevice.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <wx/intl.h>
#include <wx/utils.h>

#include "devices/kym366/ClassicProtocol.h"
#include "foundation/ResultCodes.h"

namespace {

// Serves both as the size of the self-test's buffer and as the cap on one capture: 1,048,575
// bytes.
constexpr uint32_t BIOAMP_TEST_BUFFER_BYTES = 0xFFFFF;

// Assembles a little-endian word byte by byte, so neither the host's byte order nor the alignment
// of p matters. The bytes 34 12 give 0x1234. Any size other than 4 is read as two bytes.
uint32_t BioAmpWord(const uint8_t* p, int bytes)
{
    if (bytes == 4)
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8);
}

} // namespace

// Picks the code by exclusive lower limits: 4001 gives 0xC2, while exactly 4000 falls to 0xC3.
// Rates of 500 and below share 0xC6.
uint8_t CkymBioAmpDevice::DataRateCode(int converterRate)
{
    if (converterRate > 8000)
        return 0xC1;
    if (converterRate > 4000)
        return 0xC2;
    if (converterRate > 2000)
        return 0xC3;
    if (converterRate > 1000)
        return 0xC4;
    if (converterRate > 500)
        return 0xC5;
    return 0xC6;
}

bool CkymBioAmpDevice::RateDivider(int converterRate, uint16_t& divider)
{
    // Keeps zero out of the division below. On false the divider is left untouched, and
    // PreStartCommon gives up the start.
    if (converterRate < 1)
        return false;
    divider = static_cast<uint16_t>(CONVERTER_CLOCK / converterRate);
    return true;
}

CkymBioAmpDevice::SetupBlock CkymBioAmpDevice::DefaultSetupBlock()
{
    // Bytes not set below stay zero. Several are only starting values: PreStartCommon replaces
    // byte 1 with the code of the actual rate, and ApplyChannelCodes replaces bytes 5 to 12 and 26
    // to 33 for the channels that exist.
    SetupBlock block{};
    block[1] = 0xC3;
    block[2] = 0x22;
    block[3] = 0xCE;
    block[4] = 0x03;
    for (size_t i = 5; i <= 12; ++i)
        block[i] = 0x60;
    block[20] = 0x0F;
    block[24] = 0x08;
    block[25] = 0xD1;
    for (size_t i = 26; i <= 33; ++i)
        block[i] = 0x08;
    return block;
}

CkymBioAmpDevice::CkymBioAmpDevice(int deviceIndex) : CDevice(deviceIndex) {}

int CkymBioAmpDevice::ConverterRate() const
{
    // Conversions per second on each channel: 4-fold oversampling at 250 Hz gives 1000. The cast
    // drops any fraction, so a product below 1 becomes 0, which RateDivider refuses.
    return static_cast<int>(static_cast<float>(m_oversampling) * m_rate);
}

void CkymBioAmpDevice::SetDeviceValues(int syncFamily, int bytesPerValue, float maxRate, float firstFloor,
                                       float secondFloor, bool rateShared)
{
    m_sync_family = syncFamily;
    m_bytes_per_sample = bytesPerValue;
    m_max_rate = maxRate;
    m_min_hw_rate = firstFloor;
    m_single_base_rate = secondFloor;
    m_max_rate_is_aggregate = rateShared;
    // This and the divider are starting values, which PreStartCommon replaces once the rate and
    // the channels are known.
    m_bytes_per_second = 100;
    m_rate_divider = 1;
    m_output_channels.clear();
    m_din_channels.clear();
    m_num_digital_inputs = 0;
    m_num_digital_outputs = 0;
}

void CkymBioAmpDevice::ResetAnalogChannels(size_t count)
{
    // Replaces all channels with fresh ones, so pointers to the earlier channels must not be used
    // afterwards.
    m_analog_channels.assign(count, CAnalogInChannel());
}

bool CkymBioAmpDevice::Request(uint8_t code, uint16_t value, uint16_t index, int length)
{
    // A negative length selects the family's m_reply_length, and an explicit one is capped at
    // IDENTIFY_LENGTH. Each reply overwrites the last one in m_reply, so a caller must read it
    // before the next request.
    const int bytes = length < 0 ? m_reply_length : std::min<int>(length, IDENTIFY_LENGTH);
    return m_usb.UsbVendorCmdRead(code, value, index, static_cast<uint16_t>(bytes), m_reply.data());
}

void CkymBioAmpDevice::DiscardAfterArm()
{
    // Takes the first bytes off the data pipe after arming and drops them, so that they do not
    // reach ReadData.
    std::array<uint8_t, DISCARD_BYTES> drain{};
    m_usb.UsbDataReadPipe(DISCARD_BYTES, drain.data());
}

int CkymBioAmpDevice::WriteSetupBlock()
{
    // Changes to m_setup_block have no effect on the recorder until the block is sent.
    // SETUP_SENT_BYTES sets how much of it goes out.
    m_usb.UsbDataWritePipe(SETUP_SENT_BYTES, m_setup_block.data());
    wxMilliSleep(1);
    return vgf::RESULT_OK;
}

uint16_t CkymBioAmpDevice::SyncRoleWord() const
{
    // A role left in m_sync_mode is not sent while synchronisation is off; the word is then 0.
    return m_sync_enabled ? static_cast<uint16_t>(m_sync_mode) : 0;
}

int CkymBioAmpDevice::InitializeDevice()
{
    Log(wxS("CkymBioAmpDevice::InitializeDevice() entered\n"));
    // Closes any handle left from an earlier call, so that the open below starts afresh.
    m_usb.CloseUsbDev();
    m_model = m_usb.OpenDevice(KYM_USB_VENDOR_ID, m_device_index);
    if (!AcceptsModel(m_model))
        return RefuseModel();
    CommonInitialization(m_model);
    const IdentifyStyle style = GetIdentifyStyle();
    if (style.stopBeforeIdentify)
    {
        // Where the family asks for it, a recorder that may still be sending is stopped and given
        // 100 ms before it is asked to identify itself.
        Request(REQ_STOP, 0, 0);
        wxMilliSleep(100);
    }
    else
        wxMilliSleep(10);
    std::array<uint8_t, IDENTIFY_LENGTH> block{};
    if (!m_usb.UsbVendorCmdRead(REQ_IDENTIFY, IDENTIFY_VALUE, 0, IDENTIFY_LENGTH, block.data()))
        return AbandonIdentification();
    // The serial is cleaned on the way in (no control characters), and the
    // firmware number is read without overflow.
    const ClassicIdentification id = CClassicProtocol::ParseIdentificationAt(
        block.data(), block.size(), style.serialFirstByte, style.serialCharacters, false);
    SetSerial(id.serial);
    m_firmware_version = id.firmware;
    // Selects all eight channels. PreStartCommon sends this mask when arming and counts its bits
    // for the byte rate.
    m_analog_mask = 0xFF;
    if (style.readInfoAfter)
        Request(REQ_INFO, 0, 0, IDENTIFY_LENGTH);
    // The handle is not kept after identification. PreStartCommon and ProbeSync call CheckDevice
    // before they talk to the recorder.
    m_usb.CloseUsbDev();
    return vgf::RESULT_OK;
}

void CkymBioAmpDevice::ApplyChannelCodes(const ChannelCodeRules& rules)
{
    // Bytes 13 and 14 are cleared only for families that use them, so the others keep what their
    // block already holds.
    if (rules.optionBits)
    {
        m_setup_block[13] = 0;
        m_setup_block[14] = 0;
    }
    // The loop only sets bits in these bytes. Without the clearing, a channel whose mode has
    // changed would keep its bit from the last start.
    m_setup_block[15] = 0;
    m_setup_block[16] = 0;
    // The block has eight bytes for each kind of input code and one bit per input in the masks, so
    // channels past the eighth are left out.
    const size_t channels = std::min<size_t>(m_analog_channels.size(), 8);
    for (size_t i = 0; i < channels; ++i)
    {
        const CAnalogInChannel& channel = m_analog_channels[i];
        int code = 0;
        channel.GetModeHardwareCode(code);
        if (i == 0)
        {
            // The first channel alone decides this flag. A code such as 0x10060 does not fit the
            // two code bytes, so byte 34 records that it went past 0xFFFF.
            m_high_code_flag = code > 0xFFFF;
            m_setup_block[34] = m_high_code_flag ? 1 : 0;
        }
        // The mode's code is split over two tables. For the third channel, code 0x0560 puts 0x60
        // into byte 7 and 0x05 into byte 28.
        m_setup_block[5 + i] = static_cast<uint8_t>(code & 0xFF);
        m_setup_block[26 + i] = static_cast<uint8_t>((code >> 8) & 0xFF);
        // One bit per input: the fourth channel has i = 3 and so 0x08.
        const uint8_t bit = static_cast<uint8_t>(1u << i);
        if (rules.impedanceConverter != 0 && channel.GetModeConverterType() == rules.impedanceConverter)
        {
            m_setup_block[15] |= bit;
            m_setup_block[16] |= bit;
            // Byte 4 exists once for the whole block, so a single channel with this converter type
            // is enough to change it.
            m_setup_block[4] = 0x13;
        }
        int p1 = 0, p2 = 0, gain = 0, option = 0;
        if (rules.optionBits && channel.GetModeParameters(p1, p2, gain, option) == 0 && option == 2)
        {
            m_setup_block[13] |= bit;
            m_setup_block[14] |= bit;
        }
    }
}

// Prepares a recording in a fixed order: rate and channel codes go into the block, the block is
// sent, and then the recorder is armed, so that it starts with the new settings. A failed device
// check or a rate below 1 ends the start before anything is sent here.
int CkymBioAmpDevice::PreStartCommon(const ChannelCodeRules& rules)
{
    m_digital_output_state = 0;
    const int check = CheckDevice();
    if (check != 0)
        return check;
    const int converterRate = ConverterRate();
    uint16_t divider = 0;
    if (!RateDivider(converterRate, divider))
    {
        Log(wxS("CkymBioAmpDevice::PreStartSetup: no sampling rate\n"));
        return vgf::ERR_DIVISION_BY_ZERO;
    }
    m_rate_divider = divider;
    m_setup_block[1] = DataRateCode(converterRate);
    ApplyChannelCodes(rules);
    WriteSetupBlock();
    // Kept for RestartSweep, which arms again with the same mask and divider and does not send the
    // setup block.
    m_restart_index = static_cast<uint16_t>(m_analog_mask & 0xFFFF);
    m_restart_value = m_rate_divider;
    // Four channels in the mask, 2 bytes per word and 1000 conversions per second give 8000 bytes
    // per second. The rate includes the oversampling, since averaging happens on the host.
    m_bytes_per_second = std::popcount(m_analog_mask) * m_bytes_per_sample * converterRate;
    Request(REQ_ARM, m_restart_value, m_restart_index);
    DiscardAfterArm();
    Request(REQ_SYNC_ROLE, SyncRoleWord(), 0);
    return vgf::RESULT_OK;
}

int CkymBioAmpDevice::StartAcquisition(int)
{
    Log(wxS("CkymBioAmpDevice::StartAcquisition() entered\n"));
    // The recorder was armed in PreStartCommon, which must have run first, as it also works out
    // the byte rate passed here.
    return CheckAndStartReading(m_bytes_per_second);
}

int CkymBioAmpDevice::ReadData(float* values, int capacity, int& frames, CDeviceMark*,
                               const std::atomic<bool>* runFlag)
{
    const int words = m_active_analog_count;
    const int subFrames = std::max(m_oversampling, 1);
    const int wordBytes = m_bytes_per_sample == 4 ? 4 : 2;
    // One output sample needs all its oversampled sub-frames: 4 channels of 2 bytes with 8-fold
    // oversampling take 64 bytes.
    const int frameBytes = words * wordBytes * subFrames;
    const bool channelsMatch = static_cast<int>(m_active_analog.size()) == words;
    int take = 0;
    // frames goes in as the number of samples wanted, and take comes back as the number to convert
    // now. On any other result nothing is converted.
    const int result = CClassicProtocol::TakeWantedFrames(m_usb, m_read_buffer, frameBytes, words, channelsMatch,
                                                          capacity, frames, runFlag, take);
    if (result != vgf::RESULT_OK)
        return result;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(m_read_buffer.data());
    if (wordBytes == 2)
    {
        // The shared converter also handles digital inputs. These recorders have none, so it gets
        // an empty list.
        const std::vector<CDigInputChannel*> none;
        CClassicProtocol::ConvertFrames(bytes, take, subFrames, m_active_analog, nullptr, none, values);
    }
    else
    {
        const bool isSigned = SignedWords();
        for (int sample = 0; sample < take; ++sample)
        {
            for (int s = 0; s < subFrames; ++s)
                for (int w = 0; w < words; ++w)
                {
                    const uint32_t word = BioAmpWord(bytes, 4);
                    CAnalogInChannel* channel = m_active_analog[static_cast<size_t>(w)];
                    // The argument's type chooses the AddSample overload. The word 0xFFFFFFFF
                    // counts as -1 when signed and as 4294967295 when unsigned.
                    if (isSigned)
                        channel->AddSample(static_cast<int32_t>(word));
                    else
                        channel->AddSample(word);
                    // Words lie channel after channel within a sub-frame, so bytes advances once
                    // per word and must not be moved anywhere else in these loops.
                    bytes += 4;
                }
            // Runs after all sub-frames of the sample, so each channel yields one value however
            // high the oversampling is.
            for (int w = 0; w < words; ++w)
                *values++ = static_cast<float>(m_active_analog[static_cast<size_t>(w)]->TakeAverage());
        }
    }
    frames = take;
    return vgf::RESULT_OK;
}

int CkymBioAmpDevice::Stop()
{
    Log(wxS("CkymBioAmpDevice::Stop() entered\n"));
    // Reading on the host ends first, and the pause comes before the recorder is told to stop.
    m_usb.Stop();
    wxMilliSleep(m_stop_pause_ms);
    // With the device closed there is nobody to tell, and the stop counts as done. When an open
    // device fails the request, the method returns early and the read buffer stays.
    if (m_usb.IsOpen() && !Request(REQ_STOP, STOP_VALUE, 0))
        return vgf::ERR_SENDING_COMMAND;
    m_read_buffer.clear();
    // clear() keeps the capacity; this asks the vector to give the memory back between recordings.
    m_read_buffer.shrink_to_fit();
    return vgf::RESULT_OK;
}

int CkymBioAmpDevice::StopSweep()
{
    // The base's helper runs the sweep's stop, and this supplies the family's stop request. The
    // request's result is not used here, unlike in RestartSweep.
    return StopSweepWith([this] { Request(REQ_STOP, STOP_VALUE, 0); });
}

int CkymBioAmpDevice::RestartSweep(int)
{
    // Depends on the arm words stored by PreStartCommon, so a start must have come before. The
    // request's result is handed to the helper.
    return RestartSweepWith([this] { return Request(REQ_ARM, m_restart_value, m_restart_index); });
}

bool CkymBioAmpDevice::ProbeSync(int level, int drive, int release)
{
    CheckDevice();
    if (!m_usb.IsOpen())
        return false;
    uint16_t value = 0;
    // Bit 0 carries the level and bit 1 the drive: both set give 3, and drive with a low level
    // gives 2. A release sends 0 whatever the other two arguments are.
    if (!release)
        value = static_cast<uint16_t>((level ? 1 : 0) | (drive ? 2 : 0));
    // Cleared first, so that a byte left by an earlier request is not taken for the line's level.
    m_reply[0] = 0;
    return SendSyncProbe(value, release != 0) && m_reply[0] != 0;
}

bool CkymBioAmpDevice::SendSyncProbe(uint16_t value, bool)
{
    // The release flag is ignored here, as the value is already 0 in that case.
    return Request(REQ_SYNC_PROBE, value, 0, REPLY_LENGTH);
}

int CkymBioAmpDevice::StopOutputs()
{
    if (!m_usb.IsOpen())
        return 0;
    return Request(REQ_STOP, STOP_VALUE, 0) ? 1 : 0;
}

// SetDeviceValues leaves these recorders without output channels, so the output calls have nothing
// to do and report success.
int CkymBioAmpDevice::ChangeOutputSetting(const OutputParamChange&) { return vgf::RESULT_OK; }
int CkymBioAmpDevice::SetDigitalOutputs(int) { return vgf::RESULT_OK; }
int CkymBioAmpDevice::StartDacs(uint32_t, bool, bool) { return vgf::RESULT_OK; }
int CkymBioAmpDevice::StopDacs(uint32_t) { return vgf::RESULT_OK; }

// ---------------------------------------------------------------------------
// Self-test

void CkymBioAmpDevice::Post(const wxString& text)
{
    // Replaces the whole report, where AppendReport adds to it. The pause keeps each text up for
    // at least 100 ms before the test goes on.
    SetTestReport(text);
    wxMilliSleep(100);
}

void CkymBioAmpDevice::AppendReport(const wxString& text)
{
    SetTestReport(GetTestReport() + text);
}

std::vector<CkymBioAmpDevice::InputStats> CkymBioAmpDevice::FamilyStatistics(const uint8_t* bytes,
                                                                             int wordsPerFrame, int wordBytes,
                                                                             double fullScale, int skipFrames,
                                                                             int analyseFrames, int inputs)
{
    // The buffer must hold skipFrames + analyseFrames complete frames, and analyseFrames must be
    // above zero because the sums are divided by it. The skipped frames leave out the start of the
    // capture.
    std::vector<InputStats> stats(static_cast<size_t>(inputs));
    const size_t frameBytes = static_cast<size_t>(wordsPerFrame) * static_cast<size_t>(wordBytes);
    for (int k = 0; k < inputs; ++k)
    {
        InputStats& s = stats[static_cast<size_t>(k)];
        auto value = [&](int frame) {
            const uint8_t* p = bytes + static_cast<size_t>(frame) * frameBytes + static_cast<size_t>(k * wordBytes);
            // Maps the raw word linearly to millivolts: 0 gives -200, half of fullScale gives 0
            // and fullScale gives +200. The word is taken as unsigned.
            return static_cast<double>(BioAmpWord(p, wordBytes)) * 400.0 / fullScale - 200.0;
        };
        double sum = 0;
        // Starts from a measured value. Starting from 0 would give a wrong minimum for an input
        // whose values all lie above it.
        s.max = s.min = value(skipFrames);
        for (int f = skipFrames; f < skipFrames + analyseFrames; ++f)
        {
            const double v = value(f);
            sum += v;
            s.max = std::max(s.max, v);
            s.min = std::min(s.min, v);
        }
        s.mean = sum / analyseFrames;
        double squares = 0;
        // Needs a second pass because the deviations are taken from the finished mean. The sum is
        // divided by the full count: the values 1 and 3 have mean 2 and deviation 1.
        for (int f = skipFrames; f < skipFrames + analyseFrames; ++f)
        {
            const double d = value(f) - s.mean;
            squares += d * d;
        }
        s.stddev = std::sqrt(squares / analyseFrames);
    }
    return stats;
}

bool CkymBioAmpDevice::CaptureForTest(uint32_t bytes, wxString& shortLine, int replyLength)
{
    // Starts at 0, so a read that delivers nothing is reported as short.
    uint32_t received = 0;
    m_usb.UsbDataReadPackets(bytes, m_test_buffer.data(), received);
    // Sent after a short read too, so that the recorder is not left sending. The next attempt
    // therefore has to arm it again.
    Request(REQ_STOP, STOP_VALUE, 0, replyLength);
    if (received >= bytes)
        return true;
    shortLine = wxString::Format(_("Short read: %u of %u bytes\n"), received, bytes);
    return false;
}

void CkymBioAmpDevice::RunFamilySelfTest(const SelfTestPlan& plan)
{
    m_test_buffer.assign(BIOAMP_TEST_BUFFER_BYTES, 0);
    // The test overwrites input codes and the test-signal byte, so the recording's block is put
    // aside and restored at the end.
    const SetupBlock saved = m_setup_block;
    // Bytes the statistics will look at: 100 skipped and 1000 analysed frames of 8 two-byte words
    // need 17,600.
    const uint32_t needed = static_cast<uint32_t>(plan.skipFrames + plan.analyseFrames) *
                            static_cast<uint32_t>(plan.wordsPerFrame * plan.wordBytes);
    // A plan that asks for less than the analysis needs is raised to that amount, and the result
    // is limited to the buffer's size.
    const uint32_t readBytes = std::min<uint32_t>(std::max(plan.readBytes, needed), BIOAMP_TEST_BUFFER_BYTES);
    auto setInputs = [&](uint8_t value) {
        for (size_t i = 0; i < 8; ++i)
            m_setup_block[plan.firstInputByte + i] = value;
    };
    auto writeAndSettle = [&] {
        m_usb.UsbDataWritePipe(SETUP_SENT_BYTES, m_setup_block.data());
        // Gives the inputs a full second to settle on the new setting before a capture is judged.
        wxMilliSleep(1000);
    };
    auto row = [](int input, const InputStats& s, const char* format) {
        return wxString::Format(format, input, s.mean, s.max, s.min, s.max - s.min, s.stddev);
    };
    // One phase: at most two attempts, each armed, captured and judged input by
    // input. A capture that comes back short fails its attempt: a silent
    // recorder must never pass. Sticky flags are set once, before the phase.
    auto runPhase = [&](const wxString& status, bool& pass, bool endAfterAnalysed, auto judge) {
        pass = true;
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            // Without sticky flags a good second attempt makes up for a bad first one. With them,
            // one failed attempt fails the phase, and the second run serves only the report.
            if (!plan.phaseFlagsSticky)
                pass = true;
            Request(REQ_ARM, plan.testDivider, plan.armIndex, plan.replyLength);
            if (plan.rateInRequest2)
                Request(REQ_INFO, 0, plan.request2Index, plan.replyLength);
            Request(REQ_SYNC_ROLE, 0, 0, plan.replyLength);
            Post(status);
            wxString shortLine;
            if (!CaptureForTest(readBytes, shortLine, plan.replyLength))
            {
                pass = false;
                Post(shortLine);
                // Goes on to the second attempt even when endAfterAnalysed is set, because nothing
                // has been analysed yet.
                continue;
            }
            const auto stats = FamilyStatistics(m_test_buffer.data(), plan.wordsPerFrame, plan.wordBytes,
                                                plan.fullScale, plan.skipFrames, plan.analyseFrames, plan.inputs);
            wxString text = wxS("All values in mV\nChannel\tMean\tMax\tMin\tMax-Min\tStdDev\n");
            for (int k = 0; k < plan.inputs; ++k)
                text += judge(k, stats[static_cast<size_t>(k)], pass);
            Post(text);
            if (endAfterAnalysed || pass)
                break;
        }
    };

    setInputs(0x61);
    writeAndSettle();
    // A test divider of 0 means the plan gives its rate through the second request, so that
    // request's index is recorded instead.
    m_rate_divider = plan.testDivider == 0 ? plan.request2Index : plan.testDivider;
    wxString title = plan.title;
    if (plan.serialLine)
        title += wxS("SN \t") + GetDeviceID() + wxS(" \n ");
    Post(title);

    // Shorted inputs: noise and offset.
    bool shortedPass = true;
    runPhase(wxS("Testing Input shorted Noise \n "), shortedPass, false,
             [&](int k, const InputStats& s, bool& pass) {
                 // A shorted input must be quiet, so the peak-to-peak span is judged. Under the
                 // model 24 rules input 1 must instead sit near 200 mV: mean 199 with span 0.05
                 // passes, while mean 0 fails. The other inputs need a mean within 1 mV of zero
                 // only if the plan sets that limit.
                 const double span = s.max - s.min;
                 const bool ok = plan.model24Rules && k == 0
                                     ? span < 0.1 && s.mean > 190.0 && s.mean < 210.0
                                     : span < plan.shortedSpan &&
                                           (!plan.shortedMeanLimit || (s.mean > -1.0 && s.mean < 1.0));
                 pass = pass && ok;
                 if (plan.shortedRowsWithColon)
                     return row(k + 1, s, ok ? "%d\t%g\t%g\t%g\t%g\t%g : PASSED\n" : "%d\t%g\t%g\t%g\t%g\t%g: FAILED\n");
                 return row(k + 1, s, ok ? "%d\t%g\t%g\t%g\t%g\t%g\t PASSED\n" : "%d\t%g\t%g\t%g\t%g\t%g\t FAILED\n");
             });

    // Internal test signal: gain. On the K7W, input 1 (skin conductance) has
    // its own limit and a failed row fails the shorted-input verdict instead.
    m_setup_block[plan.testSignalByte] = 0x30;
    setInputs(0x65);
    writeAndSettle();
    Post(wxS("Testing Input using internal test signal \n "));
    bool signalPass = true;
    // Under the model 24 rules the judge leaves pass alone, so signalPass can fail there only
    // through a short capture, and one analysed capture ends the phase.
    runPhase(wxS("Starting... \n "), signalPass, plan.model24Rules, [&](int k, const InputStats& s, bool& pass) {
        const double span = s.max - s.min;
        if (plan.model24Rules)
        {
            const bool first = k == 0;
            const bool ok = first ? span > -0.25 && span < 0.25 : span > plan.signalLow && span < plan.signalHigh;
            shortedPass = shortedPass && ok;
            return row(k + 1, s,
                       ok ? (first ? "%d\t%g\t%g\t%g\t%g\t%g \t PASSED\n" : "%d\t%g\t%g\t%g\t%g\t%g\t PASSED\n")
                          : "%d\t%g\t%g\t%g\t%g\t%g\t FAILED\n");
        }
        // The test signal must show up with the expected swing: a span too small or too large both
        // fail, and the limits themselves do not pass.
        const bool ok = span > plan.signalLow && span < plan.signalHigh;
        pass = pass && ok;
        return row(k + 1, s, ok ? "%d\t%g\t%g\t%g\t%g\t%g : PASSED\n" : "%d\t%g\t%g\t%g\t%g\t%g: FAILED\n");
    });

    // Both verdicts count, which is how a failed signal row under the model 24 rules, entered in
    // shortedPass, still fails the device.
    AppendReport(signalPass && shortedPass ? wxS("Congratulations!!!! Device Passed Test\n")
                                           : wxS("Device Failed Test\n"));
    m_usb.CloseUsbDev();
    // Restores the copy in memory only; the recorder gets these settings again when the next start
    // sends the block.
    m_setup_block = saved;
    m_test_buffer = {};
}
