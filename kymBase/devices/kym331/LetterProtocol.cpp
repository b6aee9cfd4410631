/*
 * Turns rates, times and voltages into the recorders' wire values, sends the letter requests, and
 * converts streamed words into values. The number helpers keep no state and hold bad input within
 * range before casting. ReadScans takes whole scans from the transport, strips the trigger flags
 * from output words, and only then lets the channels convert.
 */
#include "devices/kym331/LetterProtocol.h"

#include <algorithm>
#include <cmath>

#include <wx/intl.h>

#include "acquisition/Device.h"
#include "devices/kym366/ClassicProtocol.h"
#include "foundation/ResultCodes.h"

int CLetterProtocol::ConversionRate(int oversampling, float rate)
{
    const float c = static_cast<float>(oversampling) * rate;
    // Written negated so that NaN also gives 0, which TimerDivisor then refuses.
    if (!(c >= 1.0f))
        return 0;
    // 2147483520 is the largest float below 2^31; casting anything larger to int would be
    // undefined.
    return c >= 2147483520.0f ? 2147483520 : static_cast<int>(c);
}

bool CLetterProtocol::TimerDivisor(int conversionRate, int channels, uint16_t& word)
{
    if (conversionRate < 1)
        return false;
    word = static_cast<uint16_t>(TIMER_CLOCK / conversionRate - channels + 1);
    return true;
}

void CLetterProtocol::Count24(int64_t value, uint8_t* out)
{
    const int64_t v = std::max<int64_t>(value, 0);
    const uint8_t low = static_cast<uint8_t>(v & 0xFF);
    // A low byte of 0 is sent as 1, so 256 and 257 look alike on the wire. For 2000 (0x7D0) the
    // bytes are 0xD0, 0x08, 0x01.
    out[0] = low == 0 ? 1 : low;
    out[1] = static_cast<uint8_t>(((v >> 8) & 0xFF) + 1);
    out[2] = static_cast<uint8_t>(((v >> 16) & 0xFF) + 1);
}

uint16_t CLetterProtocol::LevelCode331(float volts)
{
    // 0 V gives 2048, the ZERO_VOLT_CODE; +10 V would give 4096, one past the 12 bits, hence the
    // limit.
    const float code = (volts + 10.0f) * 4096.0f / 20.0f;
    if (!(code > 0.0f))
        return 0;
    return code >= 4095.0f ? 4095 : static_cast<uint16_t>(code);
}

uint16_t CLetterProtocol::LevelCode539(float volts)
{
    const double code = static_cast<double>(volts + 5.0f) * 409.5;
    if (!(code > 0.0))
        return 0;
    return code >= 4095.0 ? 4095 : static_cast<uint16_t>(code);
}

bool CLetterProtocol::Read(CUSB& usb, uint8_t letter, uint16_t value, uint16_t index, std::array<uint8_t, 8>& reply)
{
    // Callers reuse one reply buffer, so it is cleared to keep an earlier answer from passing for
    // this one.
    reply.fill(0);
    return usb.UsbVendorCmdRead(letter, value, index, REPLY_LENGTH, reply.data());
}

bool CLetterProtocol::Write(CUSB& usb, uint8_t letter, uint16_t value, uint16_t index)
{
    return usb.UsbVendorCmdWrite(letter, value, index, 0, nullptr);
}

int CLetterProtocol::ReadScans(CUSB& usb, std::vector<uint16_t>& buffer, const std::vector<CHardwareChannel*>& channels,
                               size_t firstOutput, size_t outputs, int subFrames, float* values, int capacity,
                               int& scans, CDeviceMark* mark, const std::atomic<bool>* runFlag)
{
    // `scans` is the request on entry and the result on return; zeroing it now makes each early
    // return report no scans.
    const int wanted = scans;
    scans = 0;
    const int words = static_cast<int>(channels.size());
    const int sub = std::max(subFrames, 1);
    const int scanBytes = words * 2 * sub;
    if (words <= 0)
        return vgf::ERR_NO_CHANNELS_SELECTED;
    int taken = 0;
    const int result = CClassicProtocol::TakeFrames(usb, buffer, scanBytes, words, capacity, wanted, runFlag, taken);
    if (result != vgf::RESULT_OK)
        return result;

    uint8_t* bytes = reinterpret_cast<uint8_t*>(buffer.data());
    const size_t stride = 2 * static_cast<size_t>(words);
    if (outputs > 0)
    {
        // A mark that is already set is kept, yet the flags must still be cleared or bit 15 would
        // distort the converted value.
        bool marked = mark && mark->IsSet();
        for (int scan = 0; scan < taken; ++scan)
            for (int s = 0; s < sub; ++s)
            {
                uint8_t* frame = bytes + (static_cast<size_t>(scan) * sub + s) * stride;
                for (size_t k = firstOutput; k < firstOutput + outputs && k < channels.size(); ++k)
                {
                    // Words arrive low byte first, so bit 15 of word k is the top bit of byte 2k +
                    // 1.
                    uint8_t& high = frame[2 * k + 1];
                    if (!(high & 0x80))
                        continue;
                    high = static_cast<uint8_t>(high & 0x7F);
                    if (mark && !marked)
                    {
                        mark->Set(scan, _("Trigger"));
                        marked = true;
                    }
                }
            }
    }
    // Each channel's state is its own: a channel takes its whole column at once.
    for (size_t j = 0; j < channels.size(); ++j)
        channels[j]->AddWordsAndTake(bytes + 2 * j, stride, taken, sub, values + j, channels.size());
    scans = taken;
    return vgf::RESULT_OK;
}
